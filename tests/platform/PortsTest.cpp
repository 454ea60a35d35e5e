#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/FileFilters.h"
#include "support/TestPorts.h"
#include "support/QtBoxAnswer.h"
#include "support/TypesNames.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QMetaObject>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ScopedEnv.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tq::platform {

TEST(MessageBoxPort, DoubleAnswersInOrderAndRecordsWhatWasShown)
{
    TestPorts tp;
    tp.messageBoxes.answers = {MsgResult::No, MsgResult::Cancel};
    EXPECT_EQ(MsgBox("Save changes?", MsgButtons::YesNoCancel, MsgIcon::Question, "Doc"), MsgResult::No);
    EXPECT_EQ(MsgBox("Again?", MsgButtons::YesNoCancel), MsgResult::Cancel);
    // No answer queued: the first button.
    EXPECT_EQ(MsgBox("Minimum size: 2 x 2"), MsgResult::OK);
    EXPECT_EQ(MsgBox("Go on?", MsgButtons::YesNo), MsgResult::Yes);
    tp.messageBoxes.defaultAnswer = MsgResult::No;
    EXPECT_EQ(MsgBox("Go on?", MsgButtons::YesNo), MsgResult::No);

    ASSERT_EQ(tp.messageBoxes.shown.size(), 5u);
    EXPECT_EQ(tp.messageBoxes.shown[0],
              (MessageBoxRequest{"Save changes?", MsgButtons::YesNoCancel, MsgIcon::Question, "Doc"}));
    EXPECT_EQ(tp.messageBoxes.shown[2].text, "Minimum size: 2 x 2");
    EXPECT_EQ(tp.messageBoxes.shown[2].buttons, MsgButtons::OK);
}

// The real box keeps each line of its message whole where the screen has
// room: Qt's own wraps a line wider than 500 pixels at any break it finds,
// after a slash or a hyphen of a path among them, so that the folder a
// message names would read as two.
TEST(MessageBoxPort, TheQtBoxKeepsALineAndThePathInItWhole)
{
    const QString line =
        QStringLiteral("The folder /home/someone/summer-pictures/Temp cannot be written: No space left on device.");
    const std::string text = "Undo steps cannot be saved.\r\n\r\n" + line.toStdString();
    const auto look = [&](QMessageBox& box) {
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        if (label) {
            const int wide = label->fontMetrics().horizontalAdvance(line);
            EXPECT_GT(wide, 500) << "a line Qt's own box would wrap";
            EXPECT_LT(wide, box.screen()->availableGeometry().width() * 3 / 4) << "a line the screen has room for";
            EXPECT_FALSE(label->wordWrap());
            EXPECT_GE(label->width(), wide);
            EXPECT_GE(box.width(), label->width());
        }
    };
    EXPECT_TRUE(testing::showInQtBoxAndPressOk({text, MsgButtons::OK, MsgIcon::Exclamation, ""}, look));
}

TEST(FileDialogPort, DoubleReturnsPathOrCancel)
{
    TestPorts tp;
    tp.fileDialogs.answerPath("/tmp/x/a.png", 2);
    tp.fileDialogs.answerCancel();
    FileDialogRequest rq;
    rq.title = "Save As";
    rq.filter = "Bitmap|*.bmp|PNG|*.png";
    const auto a = ports().fileDialogs->save(rq);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->path, "/tmp/x/a.png");
    EXPECT_EQ(a->filterIndex, 2);
    EXPECT_FALSE(ports().fileDialogs->open(rq));
    // Nothing queued: cancelled.
    EXPECT_FALSE(ports().fileDialogs->open(rq));
    EXPECT_EQ(tp.fileDialogs.saveRequests.size(), 1u);
    EXPECT_EQ(tp.fileDialogs.openRequests.size(), 2u);
    EXPECT_EQ(tp.fileDialogs.saveRequests[0].title, "Save As");
}

TEST(Ports, ScopedPortsPutThePreviousPortsBack)
{
    MessageBoxes* before = ports().messageBoxes;
    Clipboard* clipBefore = ports().clipboard;
    {
        FakeMessageBoxes fake;
        ScopedPorts scope(Ports{&fake, nullptr, nullptr, nullptr});
        EXPECT_EQ(ports().messageBoxes, &fake);
        EXPECT_EQ(ports().clipboard, clipBefore);   // a null member keeps the port
    }
    EXPECT_EQ(ports().messageBoxes, before);

    PrinterSetup* printerBefore = ports().printerSetup;
    ASSERT_NE(printerBefore, nullptr);
    {
        TestPorts tp;
        tp.printerSetup.confirm = false;
        EXPECT_FALSE(ports().printerSetup->show());
        EXPECT_EQ(tp.printerSetup.shown, 1);
    }
    EXPECT_EQ(ports().printerSetup, printerBefore);
}

TEST(DoEvents, NestedCallReturnsAtOnce)
{
    TestPorts tp;
    int nestedRuns = -1;
    tp.pump.onRun = [&] {
        EXPECT_TRUE(insideDoEvents());
        DoEvents();   // from inside an event: must not run the pump again
        nestedRuns = tp.pump.runs;
    };
    DoEvents();
    EXPECT_EQ(nestedRuns, 1);
    EXPECT_EQ(tp.pump.runs, 1);
    EXPECT_FALSE(insideDoEvents());
    tp.pump.onRun = [] { throw 1; };
    EXPECT_ANY_THROW(DoEvents());
    EXPECT_FALSE(insideDoEvents());   // the guard is released on the way out
    tp.pump.onRun = nullptr;
    DoEvents();
    EXPECT_EQ(tp.pump.runs, 3);
}

TEST(DoEvents, QtPumpRunsQueuedEvents)
{
    QtMessagePump pump;
    ScopedPorts scope(Ports{.pump = &pump});
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    DoEvents();
    EXPECT_TRUE(ran);
}

// A 3 x 2 picture whose bytes are all different, with a marker byte set that
// no copy may hand out.
BitsBuffer clipboardPicture()
{
    BitsBuffer b(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) b.at(c, x, y) = static_cast<uint8_t>(40 * y + 10 * x + c + 1);
    b.at(3, 1, 1) = 255;
    return b;
}

// The clipboard hands pictures back as bytes, never as a picture it decoded:
// this program's own as the BMP file of its pixels (margin and marker left
// out), another program's as the bytes of the first type asked for that it
// offers, untouched (here bytes no reader would take).
TEST(ClipboardPort, DoubleHandsBackBytes)
{
    TestPorts tp;
    Clipboard& clip = *ports().clipboard;
    EXPECT_FALSE(clip.hasBitmap());
    EXPECT_FALSE(clip.encodedPicture({"image/png", kOwnClipboardType}));
    const BitsBuffer pixels = clipboardPicture();
    EXPECT_TRUE(clip.setBitmap(pixels));
    EXPECT_EQ(clip.encodedPicture({"image/png", kOwnClipboardType}),
              (ClipboardPicture{kOwnClipboardType, bmpFileOf(DibRecord::fromPixels(pixels))}));
    const ClipboardPicture other{"image/png", {1, 2, 3}};
    tp.clipboard.fromAnotherProgram = other;
    EXPECT_EQ(clip.encodedPicture({"image/png", kOwnClipboardType}), other);
    EXPECT_FALSE(clip.encodedPicture({"image/jpeg"}));
    EXPECT_FALSE(clip.setBitmap(BitsBuffer{}));
    clip.clear();
    EXPECT_FALSE(clip.hasBitmap());
}

// Qt's clipboard holds this program's copy as a share of the picture's
// block, nothing copied, and keeps the picture as it was copied while its
// source goes on changing (copied first by the holder that changes it);
// each read gets a file made from the rows, which the reader keeps for as
// long as it holds it, and the copy lets the block go once another program
// takes the clipboard. Another program's bytes are those Qt holds, never a
// copy of its own.
TEST(ClipboardPort, QtClipboardHandsBackWhatItHolds)
{
    QtClipboard clip;
    BitsBuffer pixels = clipboardPicture();
    const BitsBuffer copied = pixels;
    const BitsBuffer watch = pixels.share();
    ASSERT_TRUE(clip.setBitmap(pixels));
    ASSERT_TRUE(clip.hasBitmap());
    EXPECT_EQ(pixels.holders(), 3) << "the copy holds the block itself";

    // The source changed in place, as its holders change it.
    pixels.fill(7);
    EXPECT_EQ(watch.holders(), 2) << "the source changed the block in place";
    std::optional<ClipboardPicture> first = clip.encodedPicture({"image/png", kOwnClipboardType});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (ClipboardPicture{kOwnClipboardType, bmpFileOf(DibRecord::fromPixels(copied))}));
    const QByteArray png = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"));
    const QImage read = QImage::fromData(png, "PNG");
    ASSERT_EQ(read.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(read.pixel(x, y) & 0xFFFFFF, qRgb(copied.at(2, x, y), copied.at(1, x, y), copied.at(0, x, y)) &
                                                       0xFFFFFFu)
                << x << "," << y;

    auto* another = new QMimeData;
    another->setData(QStringLiteral("image/png"), QByteArray("\x89PNG not quite", 15));
    QGuiApplication::clipboard()->setMimeData(another);
    EXPECT_EQ(watch.holders(), 1) << "the copy kept the block after another program took the clipboard";
    EXPECT_EQ(*first, (ClipboardPicture{kOwnClipboardType, bmpFileOf(DibRecord::fromPixels(copied))}))
        << "a reader keeps the bytes it was given";
    first.reset();
    ASSERT_TRUE(clip.hasBitmap());
    const auto bytes = clip.encodedPicture({"image/tiff", "image/png"});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->type, "image/png");
    EXPECT_EQ(std::string(bytes->bytes.begin(), bytes->bytes.end()), std::string("\x89PNG not quite", 15));
    EXPECT_EQ(bytes->bytes.data(),
              reinterpret_cast<const uint8_t*>(QGuiApplication::clipboard()->mimeData()->data("image/png").constData()))
        << "Qt's own bytes, not a copy of them";
    EXPECT_FALSE(clip.setBitmap(BitsBuffer{}));
    clip.clear();
}

TEST(FileDialogPort, FilterPairsBecomeTypesWithTheirPatterns)
{
    const struct {
        const char* pairs;
        std::vector<DialogFilter> filters;
    } cases[] = {
        {"", {}},
        {"Bitmap|*.bmp", {{"Bitmap", {"*.bmp"}}}},
        {"Bitmap (*.bmp)|*.bmp|All files|*.*", {{"Bitmap (*.bmp)", {"*.bmp"}}, {"All files", {"*.*"}}}},
        {"JPEG|*.jpg; *.jpeg", {{"JPEG", {"*.jpg", "*.jpeg"}}}},
        {"JPEG (*.JPG;*.JPEG)|*.jpg;*.jpeg;", {{"JPEG (*.JPG;*.JPEG)", {"*.jpg", "*.jpeg"}}}},
        {"Koala| *.koa", {{"Koala", {"*.koa"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(dialogFilters(c.pairs), c.filters) << c.pairs;
}

// The patterns list a file whatever the case of its name (the selection
// dialogs' filter shows "SEL.QSF" as well as "sel.qsf"), and whatever bytes
// it holds: a name that is no UTF-8 matches by its bytes.
TEST(FileDialogPort, PatternsMatchEveryCaseAndEveryByte)
{
    const struct {
        std::string name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"sel.qsf", "*.qsf", true},
        {"SEL.QSF", "*.qsf", true},
        {"Sel.Qsf", "*.QSF", true},
        {"sel.qsfx", "*.qsf", false},
        {"sel.qs", "*.qsf", false},
        {".qsf", "*.qsf", true},
        {"\xFF\xFE.png", "*.png", true},
        {"\xFF\xFE.PNG", "*.png", true},
        {"photo.\xFFpng", "*.png", false},
        {"\xC3\x89T\xC3\x89.png", "*.png", true},   // UTF-8 "ETE" with accents
        {"a.b.c", "*.*", true},
        {"abc", "*.*", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a.png.png", "*.png", true},
        {"", "*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    EXPECT_TRUE(matchesFilter("x.tif", {"TIFF", {"*.tiff", "*.tif"}}));
    EXPECT_FALSE(matchesFilter("x.png", {"TIFF", {"*.tiff", "*.tif"}}));
    EXPECT_TRUE(matchesFilter("x.png", {"Anything", {}}));
}

// File dialogs read several quoted names typed in the name box as several
// files; the program's dialog takes one: such a choice is refused with a
// word, the dialog stays open, and the one name typed next is the answer,
// whether a file is opened or saved.
TEST(FileDialogPort, TheDialogTakesOneName)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char* name : {"a.pal", "b.pal"}) QFile(folder + "/" + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
    struct Case {
        bool saving;
        std::vector<QString> typed;
        std::string answer;   // "" for none
        size_t refusals;
    };
    const Case cases[] = {
        {false, {"\"a.pal\" \"b.pal\"", "b.pal"}, "b.pal", 1},
        {false, {"\"a.pal\" \"b.pal\" \"a.pal\"", "\"a.pal\""}, "a.pal", 1},
        {false, {"a.pal"}, "a.pal", 0},
        {true, {"\"c.pal\" \"d.pal\"", "c.pal"}, "c.pal", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front().toStdString());
        TestPorts tp;
        QtFileDialogs dialogs;
        FileDialogRequest rq;
        rq.title = "Palette";
        rq.filter = "Palette Files (*.pal)|*.pal";
        rq.initialDir = folder.toStdString();
        testing::TypesNames user(c.typed);
        const std::optional<FileDialogAnswer> a = c.saving ? dialogs.save(rq) : dialogs.open(rq);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->path, (folder + "/").toStdString() + c.answer);
        EXPECT_EQ(user.entered, static_cast<int>(c.typed.size()));
        EXPECT_EQ(tp.messageBoxes.shown,
                  std::vector<MessageBoxRequest>(c.refusals, {kOneFileText, MsgButtons::OK, MsgIcon::Exclamation, ""}));
    }
}

namespace {

// A program of the test's own, "name" in the folder, made executable.
void writeScript(const QTemporaryDir& dir, const char* name, const std::string& body)
{
    const std::string path = dir.filePath(QString::fromUtf8(name)).toStdString();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

} // namespace

// The outside-programs port runs a program found on PATH with its
// arguments and gives its exit code; one that is still running at the time
// limit is stopped and counts as failed.
TEST(ProcessesPort, ExitCodesAndAProgramThatHangsIsStoppedAtTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pids = dir.filePath(QStringLiteral("pids")).toStdString();
    writeScript(dir, "tq-exits", "exit \"$1\"");
    writeScript(dir, "tq-hangs", "echo $$ >> '" + pids + "'\nexec sleep 60");
    const char* path = std::getenv("PATH");
    ScopedEnv onPath("PATH", dir.path().toStdString() + ":" + (path ? path : "/usr/bin:/bin"));

    // A program that ends is given all the time a busy machine may need to
    // start it; only the one that hangs meets a short limit.
    QtProcesses patient(600000);
    QtProcesses hasty(300);
    const struct {
        QtProcesses& processes;
        const char* program;
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {patient, "tq-exits", {"0"}, 0},
        {patient, "tq-exits", {"3"}, 3},
        {patient, "tq-no-such-program", {}, -1},
        {hasty, "tq-hangs", {}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.processes.run(c.program, c.args), c.code) << c.program;

    // The hung program is gone, not left sleeping.
    std::ifstream in(pids);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid);
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(QtProcesses().run("tq-exits", {"0"}), 0);
    EXPECT_EQ(kProcessTimeLimitMs, 5000);
}

// A repeating timer is made stopped; started, it ticks on the event loop
// until it is stopped or destroyed, and a restart keeps its interval.
TEST(TimersPort, QtTickerTicksOnlyWhileStarted)
{
    QtTimers timers;
    int ticks = 0;
    std::unique_ptr<Ticker> ticker = timers.ticker(1, [&] { ++ticks; });
    EXPECT_FALSE(ticker->isActive());
    EXPECT_EQ(ticker->interval(), 1);
    ticker->start();
    EXPECT_TRUE(ticker->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 10000)) << "it repeats";
    ticker->stop();
    EXPECT_FALSE(ticker->isActive());
    const int stoppedAt = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, stoppedAt);
    ticker->start();
    ticker->start();
    EXPECT_EQ(ticker->interval(), 1);
    ticker.reset();   // destroyed while running: no tick reaches the action
    QTest::qWait(20);
    EXPECT_EQ(ticks, stoppedAt);
}

// The double's timers tick only when the test steps them, in the order they
// were made; one stopped or destroyed by an earlier tick does not tick.
TEST(TimersPort, DoubleTicksWhatRunsWhenTheTestSteps)
{
    TestPorts tp;
    std::vector<std::string> ticked;
    std::unique_ptr<Ticker> second;
    std::unique_ptr<Ticker> first = makeTicker(500, [&] {
        ticked.push_back("first");
        second.reset();
    });
    second = makeTicker(250, [&] { ticked.push_back("second"); });
    std::unique_ptr<Ticker> third = makeTicker(100, [&] { ticked.push_back("third"); });
    EXPECT_TRUE(tp.timers.running().empty());
    third->start();
    second->start();
    first->start();
    EXPECT_EQ(tp.timers.running(), (std::vector<int>{500, 250, 100}));
    tp.timers.tick();
    EXPECT_EQ(ticked, (std::vector<std::string>{"first", "third"}));
    third->stop();
    tp.timers.tick();
    EXPECT_EQ(ticked, (std::vector<std::string>{"first", "third", "first"}));
    EXPECT_EQ(tp.timers.running(), std::vector<int>{500});
}

TEST(Ports, TwipsPerPixelAreFixed)
{
    EXPECT_EQ(TwipsPerPixelX(), 15);
    EXPECT_EQ(TwipsPerPixelY(), 15);
}

} // namespace tq::platform

namespace tq::platform {

// The desktop's opener is a script of the test's own on PATH: one that says
// no program handles the page, one that hands it over and ends, one that
// keeps running with the page shown. Each writes the address it was given.
TEST(BrowserPort, SaysWhenTheDesktopCannotOpenThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto opener = [&](const char* body) {
        writeScript(dir, "xdg-open", "printf '%s' \"$1\" > '" + dir.filePath("asked").toStdString() + "'\n" + body);
    };
    const auto asked = [&] {
        QFile f(dir.filePath("asked"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    ScopedEnv path("PATH", dir.path().toStdString());
    // An opener that ends is waited for as long as a busy machine may take
    // to start it; only the one that keeps running meets the short wait.
    QtBrowser patient(600000);
    QtBrowser hasty(300);
    const std::string page = "/opt/quarlend/Help/default.htm";

    const struct {
        QtBrowser& browser;
        const char* body;
        bool opened;
    } cases[] = {
        {patient, "exit 3", false},     // no program handles it
        {patient, "exit 0", true},      // handed over to a running browser
        {hasty, "/bin/sleep 1", true},  // the browser runs under the opener
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        opener(c.body);
        EXPECT_EQ(c.browser.open(page), c.opened);
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked() == page; }, 600000));
        QFile::remove(dir.filePath("asked"));
    }
    // An address goes over as it is.
    opener("exit 0");
    const std::string address = "https://example.invalid/x?a=1&b=2";
    EXPECT_TRUE(patient.open(address));
    EXPECT_EQ(asked(), address);

    // No opener and nothing else to start.
    QFile::remove(dir.filePath("xdg-open"));
    EXPECT_FALSE(patient.open(page));
}

} // namespace tq::platform
