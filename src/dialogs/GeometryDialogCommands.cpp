#include "dialogs/GeometryDialogCommands.h"

#include "dialogs/fCanvas.h"
#include "dialogs/fNew.h"
#include "dialogs/fOrientation.h"
#include "dialogs/fRotate.h"
#include "dialogs/fSize.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "widgets/WidgetHelpers.h"

#include <QPointer>

#include <memory>

namespace tq {
namespace {

// The dialogs of one main window, made when first opened.
struct GeometryDialogs {
    QPointer<fSize> size;
    QPointer<fCanvas> canvas;
    QPointer<fOrientation> orientation;
    QPointer<fRotate> rotate;
    QPointer<fNew> fresh;
};

// Shows the dialog modally for the whole program, making it first when it
// does not exist yet. The call returns at once: the dialog's own OK does the
// work, and nothing follows it here, so no nested event loop is needed (and
// a run without a user, which never answers it, is never held up).
template <class Dialog>
void showModal(QPointer<Dialog>& dialog, const std::string& label)
{
    if (!dialog) {
        DialogHost* host = dialogHost();
        dialog = new Dialog(host ? host->mainWidget() : nullptr);
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    dialog->setStepLabel(label);
    bringForward(dialog);
}

} // namespace

void registerGeometryDialogCommands(CommandRegistry& registry)
{
    auto dialogs = std::make_shared<GeometryDialogs>();
    // The dispatcher runs these only with an active document ("NEW" also
    // without one).
    using Label = const std::string&;
    registry.registerCommand("cmdImageSize", [dialogs](Label, Label label) { showModal(dialogs->size, label); });
    registry.registerCommand("cmdCanvasSize", [dialogs](Label, Label label) { showModal(dialogs->canvas, label); });
    registry.registerCommand("cmdImageOrientation",
                             [dialogs](Label, Label label) { showModal(dialogs->orientation, label); });
    registry.registerCommand("cmdImageRotate", [dialogs](Label, Label label) { showModal(dialogs->rotate, label); });
    registry.registerCommand("cmdNew", [dialogs](Label, Label label) { showModal(dialogs->fresh, label); });
}

} // namespace tq
