// A picture pasted from another program costs what opening its file costs:
// the driver's process, run once to open a 4000 x 4000 picture and once to
// paste the same bytes (Create From Clipboard), holds at its peak no more
// than a tenth over the open's. Memory, which no machine's speed moves.
#include "DriveFixture.h"

#include <regex>

namespace tq {
namespace {

// The peak the run wrote (--peak-memory), in kB; -1 when it wrote none.
long long peakOf(const DriveRun& run)
{
    std::smatch m;
    static const std::regex said("tq-drive: peak memory: ([0-9]+) kB");
    return std::regex_search(run.err, m, said) ? std::stoll(m[1]) : -1;
}

TEST_F(DriveFixture, APastedPictureCostsWhatItsOpenCosts)
{
    // Grey, as a scan comes: 64 MB as a document, a few kB as a PNG.
    QImage grey(4000, 4000, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) std::memset(grey.scanLine(y), (y / 16) & 0xFF, size_t(grey.width()));
    ASSERT_TRUE(grey.save(path("grey.png"), "PNG"));

    const DriveRun opened = drive({"--open", path("in.png"), "--open-file", path("grey.png"), "--peak-memory"});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    const DriveRun pasted = drive({"--open", path("in.png"), "--paste-file", path("grey.png"), "--peak-memory"});
    ASSERT_EQ(pasted.exitCode, 0) << pasted.err;
    const long long open = peakOf(opened), paste = peakOf(pasted);
    ASSERT_GT(open, 64000) << opened.err;
    EXPECT_LE(paste, open + open / 10) << "open " << open << " kB, paste " << paste << " kB";
}

} // namespace
} // namespace tq
