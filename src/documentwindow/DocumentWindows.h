// What the program shares about its document windows, kept with the window
// class so that the folders below it know no window: the guarded reference
// to a window, the active document, the windows alive, and the main
// window's document area (its piece of the host, MainHost.h). The state
// lives in the program context in use (ProgramContext::documentWindows),
// made when first asked for, so a fresh context (ScopedContext) starts with
// no active document and no windows.
#pragma once

#include "program/ProgramContext.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tq {

class fImage;

// A guarded reference to a document window: it turns null when its window
// is destroyed.
using DocumentRef = QPointer<fImage>;

struct DocumentWindowState {
    // The document window commands act on; refreshed by mBitmap::GetActiveImage.
    DocumentRef ActiveImage;
    // The document windows alive now, in the order they were made.
    std::vector<fImage*> documents;
};

// The state of the context in use.
DocumentWindowState& documentWindowState();

inline DocumentRef& ActiveImage() { return documentWindowState().ActiveImage; }

// The document windows: the current one (nullptr when none), making one the
// current one, making a new one, and the room the documents have.
class DocumentAreaHost {
public:
    virtual ~DocumentAreaHost() = default;
    virtual fImage* currentDocument() const = 0;
    virtual void activateDocument(fImage* doc) = 0;
    // Makes a new document window: fill gives it its picture and selection
    // (false: no window is made), it is named Module3::UniqueDocName(name)
    // when a name is given, captioned `caption` when that is not empty (else
    // with its name's file title), added, shown and made the current child.
    // nullptr when no window was made.
    virtual fImage* newDocumentWindow(const std::function<bool(fImage&)>& fill,
                                      const std::optional<std::string>& name, const std::string& caption) = 0;
    // Opens a picture file as a new document window, as the main window's
    // own opener does (fMain.loadBitmap): a file already open is refused
    // with its message, a failed decode reported. ext is the path's
    // extension as written.
    virtual void openPictureFile(const std::string& /*path*/, const std::string& /*ext*/) {}
    virtual int32_t documentAreaWidth() const = 0;    // pixels
    virtual int32_t documentAreaHeight() const = 0;   // pixels
    virtual bool mainMinimized() const = 0;
};

} // namespace tq
