// What the windows of the program need of the main window, as a few small
// interfaces the main window implements, one for each kind of need: the
// owner of dialogs, the shared engine's mirror, the document area, the tool
// windows a document tells, the tool bar, and the command dispatchers.
// Document windows, tools, dialogs and tool windows reach the main window
// only through these (the accessors in ProgramContext.h), never through its
// class, each through the piece it needs; so no lower folder depends on the
// main window's, and a test can give a window a stand-in of its own.
#pragma once

#include "program/CanvasInput.h"
#include "core/BitsBuffer.h"
#include "core/Region.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>

class QWidget;

namespace tq {

class cBitFilter;
class Document;
// The document area's piece is the document window's to state
// (documentwindow/DocumentWindows.h): it speaks of its windows.
class DocumentAreaHost;

// The main window as a widget: the owner of dialogs and tool windows.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual QWidget* mainWidget() = 0;
};

// The one shared filter engine, mirroring the active document.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    // The engine itself (its type is known only from filters/ up).
    virtual cBitFilter& engine() = 0;
    // The mirror as the document window sets it, without naming the engine:
    // pixels and walk region. The engine holds the document's pixel block
    // itself, nothing copied.
    virtual void mirrorDocument(const BitsBuffer& bits, const Region* region) = 0;
};

// The tool windows that follow the documents: the navigator and the colour
// window.
class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;
    // The navigator.
    virtual void fPanView_UpdateImage() = 0;
    virtual void fPanView_UpdateClipRct() = 0;
    virtual void fPanView_Clear() = 0;
    // The colour window: the box a picked colour goes into (0 the first, 1
    // the second), and a colour taken from a picture (the "GetColor" tool),
    // after the settings have taken it, for the window to show in its
    // selected box and its editor. Nothing without a colour window.
    virtual int16_t SelectedColorIndex() const { return 0; }
    virtual void colourPicked(int32_t /*colour*/) {}
};

// The tool bar and the painting tools it chooses.
class ToolBarHost {
public:
    virtual ~ToolBarHost() = default;
    virtual bool HandScrollButtonPressed() const = 0;
    virtual void EnableMouseScrolling() = 0;
    // The painting tools of a document window, made the first time its
    // canvas needs them: they change `doc` and show through `display`;
    // nullptr leaves the canvas without tools.
    virtual std::unique_ptr<CanvasInput> makeCanvasInput(Document& /*doc*/, CanvasDisplay& /*display*/)
    {
        return nullptr;
    }
};

// The two command dispatchers.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    virtual void MenuExec(const std::string& key) = 0;
    virtual void MenuStatic(const std::string& key) = 0;
};

// The pieces as the program context holds them; each is null without a
// main window.
struct MainHost {
    DialogHost* dialogs = nullptr;
    EngineHost* engine = nullptr;
    DocumentAreaHost* documents = nullptr;
    ToolWindowHost* toolWindows = nullptr;
    ToolBarHost* toolBar = nullptr;
    CommandHost* commands = nullptr;

    // Every piece from the one object that implements them all (the main
    // window, or a test's stand-in).
    template <class All>
    static MainHost of(All& all)
    {
        return MainHost{&all, &all, &all, &all, &all, &all};
    }
    // Whether `all` is the object the pieces came from.
    template <class All>
    bool isOf(const All& all) const
    {
        return engine == static_cast<const EngineHost*>(&all);
    }
};

} // namespace tq
