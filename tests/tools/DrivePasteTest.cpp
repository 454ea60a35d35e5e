// A picture pasted from another program costs what opening its file costs:
// the driver's process, run once to open a picture and once to paste the
// same bytes (Create From Clipboard), holds at its peak no more than a tenth
// over the open's. Memory, which no machine's speed moves. Two pictures: a
// grey scan whose PNG is a few kB, where a copy of the bytes costs nothing
// to speak of, and a photo with camera grain, whose PNG is most of the
// picture's size, where every copy of the bytes the paste keeps shows.
#include "DriveFixture.h"

#include <QFileInfo>

#include <cstdint>
#include <functional>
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

// Grey, as a scan comes: each band of 16 rows one level.
QImage greyScan(int w, int h)
{
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) std::memset(grey.scanLine(y), (y / 16) & 0xFF, size_t(w));
    return grey;
}

// A smooth colour gradient with grain over it, as a sensor gives: every
// sample moved by 0 to 19 levels, from a fixed seed.
QImage grainPhoto(int w, int h)
{
    QImage photo(w, h, QImage::Format_RGB888);
    uint32_t state = 0x2545F491u;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int(state % 20);
    };
    for (int y = 0; y < h; ++y) {
        uchar* row = photo.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(40 + 150 * x / w + noise());
            row[3 * x + 1] = uchar(60 + 100 * y / h + noise());
            row[3 * x + 2] = uchar(80 + 60 * (x + y) / (w + h) + noise());
        }
    }
    return photo;
}

TEST_F(DriveFixture, APastedPictureCostsWhatItsOpenCosts)
{
    const struct {
        const char* name;
        std::function<QImage()> make;
        double leastOfThePicture;   // the PNG's share of the 24-bit picture, at least
        long long documentKb;       // the document's block: the open's peak is above it
    } pictures[] = {
        {"grey.png", [] { return greyScan(4000, 4000); }, 0.0, 4000LL * 4000 * 4 / 1024},
        {"grain.png", [] { return grainPhoto(3000, 2000); }, 0.6, 3000LL * 2000 * 4 / 1024},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const QImage picture = p.make();
        ASSERT_TRUE(picture.save(path(p.name), "PNG"));
        ASSERT_GE(double(QFileInfo(path(p.name)).size()), p.leastOfThePicture * 3 * picture.width() * picture.height());

        const DriveRun opened = drive({"--open", path("in.png"), "--open-file", path(p.name), "--peak-memory"});
        ASSERT_EQ(opened.exitCode, 0) << opened.err;
        const DriveRun pasted = drive({"--open", path("in.png"), "--paste-file", path(p.name), "--peak-memory"});
        ASSERT_EQ(pasted.exitCode, 0) << pasted.err;
        const long long open = peakOf(opened), paste = peakOf(pasted);
        ASSERT_GT(open, p.documentKb) << opened.err;
        EXPECT_LE(paste, open + open / 10) << "open " << open << " kB, paste " << paste << " kB";
    }
}

} // namespace
} // namespace tq
