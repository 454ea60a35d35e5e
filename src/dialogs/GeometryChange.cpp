#include "dialogs/GeometryChange.h"

#include "program/MainHost.h"
#include "picturefiles/PictureBudget.h"
#include "documentwindow/fImage.h"
#include "filters/DocumentCommands.h"
#include "filters/cBitFilter.h"
#include "platform/Ports.h"

#include <QGuiApplication>

#include <new>

namespace tq {
namespace {

struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The document window stays on screen (hiding a window of the document area
// would make another document the active one) but shows nothing of the work
// until it is let go, when it repaints from its pixels.
class HeldWindow {
public:
    explicit HeldWindow(fImage& doc) : doc_(&doc) { doc.setUpdatesEnabled(false); }
    ~HeldWindow() { release(); }
    HeldWindow(const HeldWindow&) = delete;
    HeldWindow& operator=(const HeldWindow&) = delete;
    void release()
    {
        if (!doc_) return;
        doc_->setUpdatesEnabled(true);
        doc_->UpdateImage();
        doc_ = nullptr;
    }

private:
    QPointer<fImage> doc_;
};

} // namespace

void reportGeometryFailure(GeometryOutcome outcome)
{
    using namespace platform;
    if (outcome == GeometryOutcome::Done) return;
    if (outcome == GeometryOutcome::OverBudget) {
        tellPictureTooLarge(outcome.width, outcome.height);
        return;
    }
    MsgBox(outcome == GeometryOutcome::TooLarge ? kMaximumSizeText : kNoMemoryText, MsgButtons::OK,
           MsgIcon::Exclamation);
}

bool checkPictureSize(int64_t W, int64_t H)
{
    using namespace platform;
    if (W < 2 || H < 2) {
        MsgBox(kMinimumSizeText, MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    if (W > kMaxPictureSide || H > kMaxPictureSide) {
        MsgBox(kMaximumSizeText, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return mayMakePicture(W, H);
}

GeometryChange::GeometryChange(fImage& doc, const std::string& label) : doc_(&doc), label_(label)
{
    try {
        source_ = doc.document().Bits();
        captured_ = source_.allocated();
    } catch (const std::bad_alloc&) {
        captured_ = false;
    }
}

bool GeometryChange::apply(const Compute& compute, bool pumpFirst, bool report)
{
    EngineHost* host = engineHost();
    DocumentAreaHost* area = documentAreaHost();
    if (!host || !area) return false;
    if (pumpFirst) platform::DoEvents();
    // Closed while the messages ran: there is nothing left to change.
    fImage* doc = doc_.data();
    if (!doc || !doc->PictureExists()) return false;
    if (!captured_) {
        if (report) reportGeometryFailure(GeometryOutcome::NoMemory);
        return false;
    }

    HeldWindow held(*doc);
    GeometryOutcome outcome = GeometryOutcome::NoMemory;
    {
        WaitCursor wait;
        outcome = changeGeometry(doc->document(), host->engine(), std::move(source_), compute, *doc, label_);
    }
    if (outcome != GeometryOutcome::Done) {
        held.release();
        // The engine may hold part of the work: it mirrors a document again.
        fImage* current = area->currentDocument();
        try {
            mirrorDocumentInEngine((current ? *current : *doc).document());
        } catch (const std::bad_alloc&) {
        }
        // A picture refused for its memory is always named to the user.
        if (report || outcome == GeometryOutcome::OverBudget) reportGeometryFailure(outcome);
        return false;
    }

    doc->showNewPicture();
    held.release();
    if (ToolWindowHost* tools = toolWindowHost()) tools->fPanView_UpdateImage();
    followCurrentDocument(doc);
    return true;
}

} // namespace tq
