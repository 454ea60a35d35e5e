/*
 * Keeps one static table of five tool-window slots, each tying a window name and its "&Windows"
 * menu index to the Settings members that hold its flags and geometry, plus a factory and a
 * roll-up callback that registration fills in later. Both lookups walk the table in order and
 * return a pointer into it, so a slot pointer stays valid for the whole run. The closed-by-user
 * handler is stored in the program context rather than here, and calling it before one is
 * installed does nothing.
 */
#include "toolwindows/ToolWindowRegistry.h"

#include "program/ProgramContext.h"

#include <array>

namespace tq {

namespace {

std::array<ToolWindowSlot, 5>& windowSlots()
{
    using S = Settings;
    // A function-local static is built on the first call and shared by every later one. Its row
    // order is the start-up showing order. Colour and Textures have no width or height members and
    // all three start-up flags false. History gets only its saved height at start-up.
    static std::array<ToolWindowSlot, 5> s = {{
        {"fToolColor", 4, &S::ColorBoxVisible, &S::ColorBoxCollapsed, &S::ColorBoxLeft, &S::ColorBoxTop,
         nullptr, nullptr, false, false, false, {}, {}},
        {"fToolTextures", 5, &S::TexturesBoxVisible, &S::TexturesBoxCollapsed, &S::TexturesBoxLeft,
         &S::TexturesBoxTop, nullptr, nullptr, false, false, false, {}, {}},
        {"fPaste", 6, &S::HistoryBoxVisible, &S::HistoryBoxCollapsed, &S::HistoryBoxLeft, &S::HistoryBoxTop,
         &S::HistoryBoxWidth, &S::HistoryBoxHeight, false, true, false, {}, {}},
        {"fPanView", 7, &S::PanoramicBoxVisible, &S::PanoramicBoxCollapsed, &S::PanoramicBoxLeft,
         &S::PanoramicBoxTop, &S::PanoramicBoxWidth, &S::PanoramicBoxHeight, true, true, true, {}, {}},
        {"fToolBrowser", 8, &S::BrowserBoxVisible, &S::BrowserBoxCollapsed, &S::BrowserBoxLeft,
         &S::BrowserBoxTop, &S::BrowserBoxWidth, &S::BrowserBoxHeight, true, true, true, {}, {}},
    }};
    return s;
}

// Indexes into the slot table: entry 3 is 4 and entry 4 is 3, so Browser (slot 4) is loaded before
// Panoramic (slot 3).
constexpr std::array<int, 5> kLoadOrder = {0, 1, 2, 4, 3};

// Returns a reference, so assigning through it replaces the handler held in the program context
// itself.
std::function<void(const std::string&)>& closedHandler() { return programContext().ToolWindowClosed; }

} // namespace

std::span<ToolWindowSlot> toolWindowSlots() { return windowSlots(); }
std::span<const int> toolWindowLoadOrder() { return kLoadOrder; }

ToolWindowSlot* toolWindowForMenuIndex(int viewsIndex)
{
    // Linear search that returns the first slot with that menu index; any index from 0 to 3, or
    // above 8, gives nullptr.
    for (ToolWindowSlot& s : windowSlots())
        if (s.viewsIndex == viewsIndex) return &s;
    return nullptr;
}

ToolWindowSlot* toolWindowByName(const std::string& name)
{
    for (ToolWindowSlot& s : windowSlots())
        if (name == s.name) return &s;
    return nullptr;
}

bool registerToolWindow(const std::string& name, std::function<QWidget*(QWidget* owner)> create,
                        std::function<void(QWidget* window)> rollUp)
{
    // The name must match one of the five table names exactly; otherwise the callbacks are dropped
    // and false is returned.
    ToolWindowSlot* s = toolWindowByName(name);
    if (!s) return false;
    // Passing empty functions clears the slot, which is how unregistering works.
    s->create = std::move(create);
    s->pMm_Click = std::move(rollUp);
    return true;
}

void toolWindowClosedByUser(const std::string& name)
{
    // An empty handler is skipped, so a close before start-up installs one is ignored.
    if (closedHandler()) closedHandler()(name);
}

void setToolWindowClosedHandler(std::function<void(const std::string& name)> handler)
{
    closedHandler() = std::move(handler);
}

} // namespace tq
