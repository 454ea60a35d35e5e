/*
 * Resolves each platform service (message boxes, dialogs, clipboard, printing, timers and more)
 * through the Ports of the context in use. The Qt implementations are statics made once;
 * makeQtPorts copies them and swaps in any default picture dialogs or colour picker set since.
 * ScopedPorts and the setDefault functions edit that same Ports in place, and MsgBox, DoEvents and
 * the timer helpers call through it.
 */
#include "platform/Ports.h"

#include "platform/DesktopWallpaper.h"
#include "platform/PlatformContext.h"
#include "platform/QtPorts.h"

#include <algorithm>

namespace tq::platform {
namespace {

// A slot, null until setDefaultPictureDialogs fills it; makeQtPorts prefers it to the Qt dialogs.
FileDialogs*& defaultPictureDialogs()
{
    static FileDialogs* d = nullptr;
    return d;
}

ColourPicker*& defaultColourPicker()
{
    static ColourPicker* p = nullptr;
    return p;
}

// The platform's own implementations, made once for the run.
const Ports& plainQtPorts()
{
    static QtMessageBoxes messageBoxes;
    static QtFileDialogs fileDialogs;
    static QtClipboard clipboard;
    static QtMessagePump pump;
    static QtPrinterSetup printerSetup;
    static QtPrinter printer;
    static QtBrowser browser;
    static QtScreenGrab screenGrab;
    static QtProcesses processes;
    static QtColourPicker colourPicker;
    static QtTimers timers;
    static QtBell bell;
    static DesktopWallpaper wallpaper;
    static QtPointerConfinement pointerConfinement;
    // The one QtFileDialogs object serves as both the file dialogs and the picture dialogs.
    static const Ports p{&messageBoxes, &fileDialogs, &fileDialogs,  &clipboard, &pump,
                         &printerSetup, &printer,     &browser,      &screenGrab, &processes,
                         &colourPicker, &timers,      &wallpaper,    &pointerConfinement, &bell};
    return p;
}

Ports makeQtPorts()
{
    Ports p = plainQtPorts();
    if (defaultPictureDialogs()) p.pictureDialogs = defaultPictureDialogs();
    if (defaultColourPicker()) p.colourPicker = defaultColourPicker();
    return p;
}

} // namespace

HeldBytes::HeldBytes(std::vector<uint8_t> bytes)
{
    // The bytes move to the heap under a shared owner, so view_ points into a buffer that lives as
    // long as owner_ and every copy of it.
    auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    view_ = std::span<const uint8_t>(kept->data(), kept->size());
    owner_ = std::move(kept);
}

PlatformContext defaultPlatformContext()
{
    PlatformContext c;
    c.ports = makeQtPorts();
    return c;
}

Ports& ports()
{
    Ports& p = platformContext().ports;
    // The run's first context starts with none (PlatformContext.cpp): it
    // has the Qt ones from the first time they are asked for.
    if (!p.messageBoxes) p = makeQtPorts();
    return p;
}

// saved_ is a copy of the whole Ports, taken before any slot changes, so nested scopes restore in
// reverse order.
ScopedPorts::ScopedPorts(const Ports& replacement) : saved_(ports())
{
    Ports& p = ports();
    // A null slot in the replacement leaves the current port in place, so a test swaps only the
    // ports it names.
    auto take = [](auto*& slot, auto* with) {
        if (with) slot = with;
    };
    take(p.messageBoxes, replacement.messageBoxes);
    take(p.fileDialogs, replacement.fileDialogs);
    take(p.pictureDialogs, replacement.pictureDialogs);
    take(p.clipboard, replacement.clipboard);
    take(p.pump, replacement.pump);
    take(p.printerSetup, replacement.printerSetup);
    take(p.printer, replacement.printer);
    take(p.browser, replacement.browser);
    take(p.screenGrab, replacement.screenGrab);
    take(p.processes, replacement.processes);
    take(p.colourPicker, replacement.colourPicker);
    take(p.timers, replacement.timers);
    take(p.wallpaper, replacement.wallpaper);
    take(p.pointerConfinement, replacement.pointerConfinement);
    take(p.bell, replacement.bell);
}

ScopedPorts::~ScopedPorts() { ports() = saved_; }

void setDefaultPictureDialogs(FileDialogs* dialogs)
{
    FileDialogs*& d = defaultPictureDialogs();
    FileDialogs*& slot = ports().pictureDialogs;
    // A test's double stays in place; only the default is replaced.
    if (slot == (d ? d : plainQtPorts().pictureDialogs)) slot = dialogs ? dialogs : plainQtPorts().pictureDialogs;
    d = dialogs;
}

void setDefaultColourPicker(ColourPicker* picker)
{
    ColourPicker*& d = defaultColourPicker();
    ColourPicker*& slot = ports().colourPicker;
    if (slot == (d ? d : plainQtPorts().colourPicker)) slot = picker ? picker : plainQtPorts().colourPicker;
    d = picker;
}

int resolutionForQuality(std::vector<int> supported, PrintQuality quality)
{
    // The list is cleaned first so that repeats and non-positive values do not shift the steps.
    std::erase_if(supported, [](int dpi) { return dpi <= 0; });
    std::sort(supported.begin(), supported.end());
    supported.erase(std::unique(supported.begin(), supported.end()), supported.end());
    if (supported.empty()) return 0;
    // Step q of 0..3 lands on q thirds of the list, nearest entry.
    const size_t last = supported.size() - 1;
    const size_t q = static_cast<size_t>(quality);
    // This is round(q·last/3). For example, {1200,150,300,600,150} becomes {150,300,600,1200} with
    // last 3, and q 0..3 give 150, 300, 600 and 1200. With five entries, q 1 gives index (8+3)/6 =
    // 1 and q 2 gives (16+3)/6 = 3.
    return supported[(q * last * 2 + 3) / 6];
}

std::unique_ptr<Ticker> makeTicker(int ms, std::function<void()> action)
{
    return ports().timers->ticker(ms, std::move(action));
}

std::unique_ptr<DescriptorWatch> watchDescriptors(const std::vector<int>& fds, std::function<void()> action)
{
    return ports().timers->whenReadable(fds, kLookAgainMs, std::move(action));
}

Browser& browser() { return *ports().browser; }

MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    return ports().messageBoxes->show(MessageBoxRequest{text, buttons, icon, title});
}

void DoEvents()
{
    bool& running = platformContext().insideDoEvents;
    // A nested call returns at once instead of pumping events from inside an event handler.
    if (running) return;
    running = true;
    // The flag is cleared on every way out, a throwing processPending included, so a later
    // DoEvents is not refused.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running};
    ports().pump->processPending();
}

bool insideDoEvents() { return platformContext().insideDoEvents; }

} // namespace tq::platform
