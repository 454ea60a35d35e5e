// Another program reading a large picture this program copied, on an X
// server of the test's own: the BMP file of the copy is read whole, and
// the PNG is encoded off the window's thread, once, while the
// window's event loop runs, so the window keeps painting and its menus
// answer. The verdict asks no time: the encoding holds until the window's
// zero timer has fired twice after it began, which it can only do while the
// event loop runs beside it; the bytes read are the picture.
#include "platform/HeapTuning.h"
#include "platform/QtPorts.h"

#include "TempFolder.h"
#include "XvfbServer.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <poll.h>

using namespace tq;
using namespace std::chrono_literals;

namespace {

// Every pixel its own: 0xRRGGBB = (x & 255) << 16 | (y & 255) << 8 | (x + y) & 255.
BitsBuffer patternPicture(int w, int h)
{
    BitsBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b.at(0, x, y) = uint8_t(x + y);
            b.at(1, x, y) = uint8_t(y);
            b.at(2, x, y) = uint8_t(x);
        }
    return b;
}

// The next event, or false once `until` has passed.
bool nextEvent(Display* d, XEvent& e, std::chrono::steady_clock::time_point until)
{
    while (!XPending(d)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, int(left.count()));
    }
    XNextEvent(d, &e);
    return true;
}

// The property's whole value, deleted once read; its type in `type`.
std::vector<uint8_t> takeProperty(Display* d, Window w, Atom property, Atom& type)
{
    std::vector<uint8_t> out;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        out.assign(data, data + count * size_t(format / 8));
    }
    if (data) XFree(data);
    return out;
}

// Another program's read of the clipboard in `type`, through the
// incremental transfer when the owner chooses it; nothing after 60 s.
std::optional<std::vector<uint8_t>> readClipboard(const std::string& display, const char* type)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return std::nullopt;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom target = XInternAtom(d, type, False);
    const Atom property = XInternAtom(d, "TQ_READ", False);
    const Atom incr = XInternAtom(d, "INCR", False);
    XConvertSelection(d, clipboard, target, property, w, CurrentTime);
    XFlush(d);
    const auto until = std::chrono::steady_clock::now() + 60s;
    std::optional<std::vector<uint8_t>> read;
    XEvent e;
    while (nextEvent(d, e, until)) {
        if (e.type != SelectionNotify) continue;
        if (e.xselection.property == None) break;
        Atom got = None;
        std::vector<uint8_t> bytes = takeProperty(d, w, property, got);
        if (got != incr) {
            read = std::move(bytes);
            break;
        }
        // Piece by piece, each taken (deleted) before the next comes; an
        // empty one ends it.
        bytes.clear();
        while (nextEvent(d, e, until)) {
            if (e.type != PropertyNotify || e.xproperty.atom != property || e.xproperty.state != PropertyNewValue)
                continue;
            const std::vector<uint8_t> piece = takeProperty(d, w, property, got);
            if (piece.empty()) {
                read = std::move(bytes);
                break;
            }
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
        break;
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return read;
}

// This process's proportional set size, in MiB.
double ownPssMb()
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> kb;
            break;
        }
        in.ignore(1 << 20, '\n');
    }
    return double(kb) / 1024.0;
}

// Another program's read of the copy in type (xclip, a process of its
// own, as a user's other program), while the window's event loop runs (the
// program answers it there): how many bytes it read, -1 for none.
qint64 readByAnotherProgram(const char* type)
{
    const tq::testing::TempFolder temp("tq-clipboard-read");
    const QString out = QString::fromStdString((temp / "read").string());
    QProcess xclip;
    xclip.setStandardOutputFile(out);
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", QString::fromLatin1(type)});
    if (!xclip.waitForStarted()) return -1;
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 60000)) return -1;
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) return -1;
    return QFileInfo(out).size();
}

} // namespace

// What another program read of a copy goes back to the system once the
// transfer is over, and the copy's memory once another program takes the
// clipboard, though the program keeps freed blocks for its next pictures:
// its memory comes back to what it held before the copy (the picture).
TEST(ClipboardUnderX11, WhatAnotherProgramReadGoesBackToTheSystem)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const XvfbServer server;
        EXPECT_TRUE(runCaseOnTheServer(server, "ClipboardUnderX11.WhatAnotherProgramReadGoesBackToTheSystem"));
        return;
    }
    // The heap as the program has it.
    platform::keepLargeBlocksInHeap();
    QWidget window;
    window.resize(32, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // 4000 x 3000: a BMP of 46 MiB, far more than the figures' slack.
    const BitsBuffer picture = patternPicture(4000, 3000);
    constexpr double kSlackMb = 12;
    const double before = ownPssMb();
    // AddressSanitizer's allocator keeps what is freed for a while, to see
    // it used after: the memory is judged by the plain build alone.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kJudged = false;
#else
    constexpr bool kJudged = true;
#endif
    const auto backToBefore = [&] { return !kJudged || ownPssMb() < before + kSlackMb; };
    platform::QtClipboard clip;
    ASSERT_TRUE(clip.setBitmap(picture));
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(::testing::Message() << "read " << read);
        ASSERT_EQ(readByAnotherProgram("image/bmp"), 54 + 4 * 4000 * 3000) << "(xclip comes with scripts/install-deps)";
        // The toolkit lets the bytes go once its transfer has ended.
        EXPECT_TRUE(QTest::qWaitFor(backToBefore, 20000)) << ownPssMb() - before << " MiB more than before";
    }

    // Another program takes the clipboard.
    Display* other = XOpenDisplay(display.c_str());
    ASSERT_NE(other, nullptr);
    const Window owner = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(other, XInternAtom(other, "CLIPBOARD", False), owner, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    EXPECT_TRUE(QTest::qWaitFor(backToBefore, 20000)) << ownPssMb() - before << " MiB more than before";
    XDestroyWindow(other, owner);
    XCloseDisplay(other);
}

TEST(ClipboardUnderX11, AnotherProgramReadsALargeCopyWhileTheWindowAnswers)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const XvfbServer server;
        EXPECT_TRUE(runCaseOnTheServer(server, "ClipboardUnderX11.AnotherProgramReadsALargeCopyWhileTheWindowAnswers"));
        return;
    }
    // A window shown gives the program the server's time, which owning the
    // clipboard needs.
    QWidget window;
    window.resize(32, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    // 1500 x 1000: 6 MB as a BMP, more than one property holds, so the
    // transfer goes in pieces.
    const DibRecord picture = DibRecord::fromPixels(patternPicture(1500, 1000));
    platform::QtClipboard clip;
    ASSERT_TRUE(clip.setBitmap(patternPicture(1500, 1000)));

    // The window's loop, counted.
    std::atomic<int> ticks{0};
    QTimer zero;
    zero.setInterval(0);
    QObject::connect(&zero, &QTimer::timeout, [&] { ++ticks; });
    zero.start();

    struct Encoded {
        bool offTheWindowsThread = false;
        bool windowAnswered = false;
    };
    std::mutex m;
    std::vector<Encoded> encodings;
    const std::thread::id windowsThread = std::this_thread::get_id();
    platform::setClipboardEncodingHook([&] {
        Encoded e;
        e.offTheWindowsThread = std::this_thread::get_id() != windowsThread;
        // Held until the window's timer fires twice more; on the window's
        // own thread that never comes, and the hold gives up after 20 s.
        const int from = ticks.load();
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (ticks.load() < from + 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        e.windowAnswered = ticks.load() >= from + 2;
        const std::lock_guard lock(m);
        encodings.push_back(e);
    });

    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (const char* type : {"image/bmp", "image/png"}) {
        SCOPED_TRACE(type);
        std::optional<std::vector<uint8_t>> read;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            read = readClipboard(display, type);
            done = true;
        });
        while (!done) QTest::qWait(5);
        reader.join();
        ASSERT_TRUE(read) << "nothing read";
        if (std::string(type) == "image/bmp") {
            EXPECT_TRUE(*read == bmpFileOf(picture));
        } else {
            const QImage png = QImage::fromData(read->data(), int(read->size()), "PNG");
            ASSERT_EQ(png.width(), picture.width);
            ASSERT_EQ(png.height(), picture.height);
            for (int y = 0; y < picture.height; y += 7)
                for (int x = 0; x < picture.width; x += 5)
                    ASSERT_EQ(png.pixel(x, y) & 0xFFFFFF,
                              uint32_t(picture.row(y)[4 * x + 2]) << 16 | uint32_t(picture.row(y)[4 * x + 1]) << 8 |
                                  picture.row(y)[4 * x])
                        << x << "," << y;
        }
        // Read again: the encoding kept answers, none made anew.
        if (std::string(type) == "image/png") {
            done = false;
            std::thread again([&] {
                read = readClipboard(display, type);
                done = true;
            });
            while (!done) QTest::qWait(5);
            again.join();
            EXPECT_TRUE(read && !read->empty());
        }
    }
    platform::setClipboardEncodingHook({});
    clip.clear();

    const std::lock_guard lock(m);
    ASSERT_EQ(encodings.size(), 1u) << "one encoding, of the PNG";
    for (const Encoded& e : encodings) {
        EXPECT_TRUE(e.offTheWindowsThread);
        EXPECT_TRUE(e.windowAnswered);
    }
}
