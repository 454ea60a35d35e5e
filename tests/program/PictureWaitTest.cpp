// A read a window waits for holds the window up nowhere: with no decoder
// ready and the launcher stopped, asking for the read returns at once, the
// wait box shows as for a slow decode, and Cancel ends the read. A read the
// user watches has no wall-clock limit, only a limit on its work.
#include "CancelledWaits.h"
#include "DyingDecoder.h"
#include "DecoderProcesses.h"
#include "program/PictureWait.h"
#include "program/ProgramContext.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/formats/SavePicture.h"
#include "support/TestPorts.h"

#include "picturefiles/PictureFixtures.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

using namespace std::chrono_literals;
using testing::makePicture;
using testing::PictureTempDir;

// The processor time the doubles below are given (the least a limit can
// be: the system counts it in whole seconds), and the wall-clock limit of
// a read nobody watches in their pool.
constexpr std::chrono::seconds kProcessorTime{1};
constexpr std::chrono::seconds kUnwatchedLimit{1};

// Spins on a file whose name says so, taking processor time; sleeps on
// one whose name says so, twice that processor time and past the limit of
// a read nobody watches, taking none; decodes any file as the program does.
OpenedPixels slowDecode(const PictureRequest& r, const PictureFile& file, const PixelsMaker& make)
{
    const std::string name = std::filesystem::path(r.path).filename().string();
    if (name.find("spins") != std::string::npos)
        for (volatile bool spinning = true; spinning;) {
        }
    if (name.find("sleeps") != std::string::npos)
        std::this_thread::sleep_for(std::max(kProcessorTime, kUnwatchedLimit) + 1s);
    return decodePictureFile(r, file, make);
}
const NamedPictureDecode slow{"slow-in-a-wait", &slowDecode};

TEST(PictureWait, AStoppedLauncherShowsTheWaitBoxAndCancelEndsTheRead)
{
    ScopedContext context;
    platform::TestPorts ports;
    PictureTempDir dir;
    const std::string file = dir.path("picture.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(file, "png", makePicture(4, 3)));

    const std::vector<pid_t> before = testing::childrenNow();
    DecoderPool pool;
    const ScopedPictureDecoders placed(pool);
    ASSERT_TRUE(readPictureAnswering({file, "png", {}}).value_or(OpenedPixels{}).ok);
    std::vector<pid_t> launchers = testing::decoderLaunchers();
    std::erase_if(launchers, [&before](pid_t p) { return std::count(before.begin(), before.end(), p) > 0; });
    ASSERT_EQ(launchers.size(), 1u);
    // No decoder ready: those made ahead are killed, and their launcher,
    // stopped, makes no other.
    ::kill(launchers[0], SIGSTOP);
    const std::vector<pid_t> made = testing::childrenOf(launchers[0]);
    for (const pid_t pid : made) ::kill(pid, SIGKILL);
    const auto ended = [](pid_t pid) { return testing::stateOf(pid) == 'Z' || testing::stateOf(pid) == 0; };
    for (int tries = 0; tries < 500 && !std::all_of(made.begin(), made.end(), ended); ++tries)
        std::this_thread::sleep_for(10ms);

    {
        testing::CancelWaits cancel(ports.timers);
        EXPECT_FALSE(readPictureAnswering({file, "png", {}})) << "the read was cancelled";
        EXPECT_EQ(cancel.boxes, 1);
    }
    // A window that waited on the launcher would have waited until the
    // launcher's limit had it replaced: the box came and went with the
    // launcher still stopped, and still the pool's own.
    std::vector<pid_t> now = testing::decoderLaunchers();
    std::erase_if(now, [&before](pid_t p) { return std::count(before.begin(), before.end(), p) > 0; });
    EXPECT_EQ(now, launchers) << "the window waited until the launcher was replaced";
    EXPECT_EQ(testing::stateOf(launchers[0]), 'T') << "the launcher went on meanwhile";

    ::kill(launchers[0], SIGCONT);
    const std::optional<OpenedPixels> o = readPictureAnswering({file, "png", {}});
    ASSERT_TRUE(o && o->ok) << (o ? o->errorText : "cancelled");
    EXPECT_EQ(o->pixels.width(), 4);
}

// A read the user watches runs until it ends or the user cancels: a decode
// slow in the wall clock's time is read whole, however long past its
// processor time it sleeps; one that spins is ended when it has taken its
// processor time, and the user is told that limit ended it, not that the
// file is damaged.
TEST(PictureWait, AWatchedReadIsEndedByItsWorkNotTheWallClock)
{
    ScopedContext context;
    platform::TestPorts ports;
    PictureTempDir dir;
    DecoderPool::Options options;
    options.decode = "slow-in-a-wait";
    options.processorTime = kProcessorTime;
    options.unwatchedLimit = kUnwatchedLimit;
    DecoderPool pool(options);
    const ScopedPictureDecoders placed(pool);
    for (const char* name : {"sleeps.png", "spins.png"})
        ASSERT_TRUE(mBitmap::SaveImageFile(dir.path(name), "png", makePicture(4, 3)));

    const std::optional<OpenedPixels> slept = readPictureAnswering({dir.path("sleeps.png"), "png", {}});
    ASSERT_TRUE(slept && slept->ok) << (slept ? slept->errorText : "cancelled");
    EXPECT_EQ(slept->pixels.width(), 4);

    const std::optional<OpenedPixels> spun = readPictureAnswering({dir.path("spins.png"), "png", {}});
    ASSERT_TRUE(spun);
    EXPECT_FALSE(spun->ok);
    tellPictureNotRead(*spun);
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, tookTooLongText(kProcessorTime.count()));
}

// The wait box of a read names the file read: its name, without the
// folders it is in, shown as plain text whatever bytes it holds.
TEST(PictureWait, TheBoxNamesTheFileRead)
{
    ScopedContext context;
    platform::TestPorts ports;
    PictureTempDir dir;
    tq::testing::HeldDecoders decoders;
    const std::string file = dir.path("a-held-\xff\xfe.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(file, "png", makePicture(4, 3)));

    QString named;
    bool cancelled = false;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (cancelled || !platform::waiting()) return;
        ports.timers.tick();
        QDialog* box = testing::shownWaitBox();
        if (!box) return;
        if (const auto* label = box->findChild<QLabel*>(QString::fromLatin1(platform::kWaitFileName)))
            named = label->text();
        cancelled = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    look.start();
    EXPECT_FALSE(readPictureAnswering({file, "png", {}})) << "the read was cancelled";
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(named, QStringLiteral(u"a-held-\uFFFD\uFFFD.png"));
}

} // namespace
} // namespace tq

