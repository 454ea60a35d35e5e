#include "platform/OneFileDialog.h"

#include "platform/Ports.h"

#include <QLineEdit>

#include <utility>

namespace tq::platform {
namespace {

// How many names the dialog reads from its name box: the text as one name,
// or, when it holds quotes, each name between a pair of them.
qsizetype typedNameCount(const QString& text)
{
    if (!text.contains(QLatin1Char('"'))) return text.isEmpty() ? 0 : 1;
    return text.split(QLatin1Char('"')).size() / 2;
}

} // namespace

OneFileDialog::OneFileDialog(QWidget* parent, const QString& caption, const QString& folder, std::string refusal)
    : QFileDialog(parent, caption, folder), refusal_(std::move(refusal))
{
}

void OneFileDialog::accept()
{
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if ((name && typedNameCount(name->text()) > 1) || selectedFiles().size() > 1) {
        MsgBox(refusal_, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    QFileDialog::accept();
}

} // namespace tq::platform
