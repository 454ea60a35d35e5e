/*
 * Binds the five built window classes to their registry slots by name, and gives the main window
 * helpers that reach its tool windows. Each helper finds its window among the main window's direct
 * children by object name. When a window is missing, its helper skips the call or falls back:
 * navigator calls do nothing, cut and copy go through the plain clip functions, and the colour
 * index reads 0.
 */
#include "toolwindows/ToolWindows.h"

#include "toolwindows/fToolBrowser.h"
#include "toolwindows/SelectionClip.h"
#include "toolwindows/ToolWindowRegistry.h"
#include "toolwindows/fPanView.h"
#include "toolwindows/fToolColor.h"
#include "toolwindows/fPaste.h"
#include "toolwindows/fToolTextures.h"

namespace tq {

namespace {

void rollUp(QWidget* window)
{
    // qobject_cast yields null for a widget that is not a FloatingToolWindow, so such a widget is
    // left alone.
    if (auto* w = qobject_cast<FloatingToolWindow*>(window)) w->pMm_Click();
}

template <class Window>
Window* ownedWindow(QWidget* main, const char* name)
{
    if (!main) return nullptr;
    // Only direct children are searched, so a tool window parented anywhere else counts as absent.
    return main->findChild<Window*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

} // namespace

void registerBuiltToolWindows()
{
    // Return values are ignored. All five names exist in the registry table, so each call fills
    // its slot.
    registerToolWindow("fToolColor", [](QWidget* owner) -> QWidget* { return new fToolColor(owner); }, rollUp);
    registerToolWindow("fPanView", [](QWidget* owner) -> QWidget* { return new fPanView(owner); }, rollUp);
    registerToolWindow("fPaste", [](QWidget* owner) -> QWidget* { return new fPaste(owner); }, rollUp);
    registerToolWindow("fToolTextures", [](QWidget* owner) -> QWidget* { return new fToolTextures(owner); }, rollUp);
    registerToolWindow("fToolBrowser", [](QWidget* owner) -> QWidget* { return new fToolBrowser(owner); }, rollUp);
}

void unregisterBuiltToolWindows()
{
    // Empty functions overwrite the factory and roll-up of each slot, leaving the slots as they
    // were before registration.
    registerToolWindow("fToolColor", {}, {});
    registerToolWindow("fPanView", {}, {});
    registerToolWindow("fPaste", {}, {});
    registerToolWindow("fToolTextures", {}, {});
    registerToolWindow("fToolBrowser", {}, {});
}

void navigatorUpdateImage(QWidget* main)
{
    if (fPanView* nav = ownedWindow<fPanView>(main, "fPanView")) nav->UpdateImage();
}

void navigatorUpdateClipRct(QWidget* main)
{
    fPanView* nav = ownedWindow<fPanView>(main, "fPanView");
    // A hidden navigator skips the clip-rectangle update; it is not redrawn until it is shown.
    if (nav && nav->isVisible()) nav->UpdateClipRct();
}

void navigatorClear(QWidget* main)
{
    if (fPanView* nav = ownedWindow<fPanView>(main, "fPanView")) nav->Clear();
}

bool cutToClipHistory(QWidget* main, const std::string& label)
{
    if (fPaste* history = ownedWindow<fPaste>(main, "fPaste")) return history->CutBits(label);
    // Without a history window, the cut goes straight to cutSelectionToClip with the same undo
    // label.
    return cutSelectionToClip(label);
}

bool copyToClipHistory(QWidget* main)
{
    if (fPaste* history = ownedWindow<fPaste>(main, "fPaste")) return history->CopyBits();
    return copySelectionToClip();
}

void colourWindowPicked(QWidget* main, int32_t colour)
{
    if (fToolColor* window = ownedWindow<fToolColor>(main, "fToolColor")) window->PickColour(colour);
}

int16_t colourWindowSelectedIndex(QWidget* main)
{
    const fToolColor* window = ownedWindow<fToolColor>(main, "fToolColor");
    // With no colour window, the result is 0, the first box.
    return window ? window->SelectedColorIndex() : 0;
}

} // namespace tq
