// Every member gives the same bytes, leaves the same Bits and raises the same
// progress reports whatever number of threads the engine may use, with or
// without the wide vector rows and whether or not its result is streamed;
// the reports are raised on the calling thread, in increasing order.
#include "RandomCases.h"

#include "filters/Kernels.h"
#include "filters/Palette.h"
#include "filters/PixelWalks.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

// Each entry pairs the label printed in failure messages with a callable that makes one call on
// the engine it is given and hands back that call's result, or an empty result when the call
// fails.
struct Member {
    std::string name;
    std::function<FilterResult(cBitFilter&)> run;
};

// Fills a side by side mask from v in reading order: entry i goes to first index i / side and
// second index i % side, so for side 3 the sixth value (i = 5) lands at (1, 2). v must hold at
// least side * side values.
KernelMask kernel(int side, std::vector<int> v)
{
    KernelMask k(side);
    for (int i = 0; i < side * side; ++i) k(i / side, i % side) = v[static_cast<size_t>(i)];
    return k;
}

// One call of every member, failing ones among them, on a picture about
// 200 x 170.
const std::vector<Member>& members()
{
    // Built once from the fixed seed 3, so every run of Texturize and TileMask, on any thread
    // count, gets the same 7 x 5 texture with the same margin bytes.
    static const BitsBuffer texture = [] {
        std::mt19937 g(3);
        return randomcases::noisePicture(7, 5, g);
    }();
    // Filled once, on the first call of members(); the order of the add calls is the order in
    // which the tests run the members and report them.
    static const std::vector<Member> all = [] {
        std::vector<Member> m;
        auto add = [&](std::string n, std::function<FilterResult(cBitFilter&)> f) { m.push_back({n, f}); };
        add("BRIGHTNESS", [](cBitFilter& f) { return f.BRIGHTNESS(40); });
        add("Contrast", [](cBitFilter& f) -> FilterResult { return f.Contrast(60); });
        add("GammaCorrection", [](cBitFilter& f) -> FilterResult { return f.GammaCorrection(50); });
        add("GreyScale", [](cBitFilter& f) -> FilterResult { return f.GreyScale(); });
        add("Invert", [](cBitFilter& f) { return f.Invert(); });
        add("SATURATION", [](cBitFilter& f) -> FilterResult { return f.SATURATION(70); });
        add("COLORIZE", [](cBitFilter& f) { return f.COLORIZE(2.5f, 0.6f, 0.9f); });
        // Entries labelled as failing or out of range are listed so that failures are compared
        // too: the reference and every other run must agree that no result comes back, and must
        // leave the same Bits.
        add("COLORIZE fails", [](cBitFilter& f) { return f.COLORIZE(7.5f, 0.6f, 0.9f); });
        add("Threshold", [](cBitFilter& f) -> FilterResult { return f.Threshold(120); });
        add("Reduction", [](cBitFilter& f) { return f.Reduction(30); });
        add("Equalize", [](cBitFilter& f) -> FilterResult { return f.Equalize(); });
        add("SwapBanks", [](cBitFilter& f) { return f.SwapBanks(3); });
        add("SwapRGB", [](cBitFilter& f) -> FilterResult { return f.SwapRGB(3, 0, 1, -1, 0, 0, 0, 0, -1); });
        add("ShiftRGB", [](cBitFilter& f) -> FilterResult { return f.ShiftRGB(20, -20, 90); });
        add("KillChannel", [](cBitFilter& f) -> FilterResult { return f.KillChannel(-1, 0, 0); });
        // Packs the three lightness readings into channels 0 to 2 of a 1 x 1 buffer so that they
        // are compared byte for byte like any picture; the cast keeps the low eight bits, and an
        // empty median reads as 7.
        add("GetL", [](cBitFilter& f) -> FilterResult {
            BitsBuffer b(1, 1);
            b.at(0, 0, 0) = static_cast<uint8_t>(f.GetLMax());
            b.at(1, 0, 0) = static_cast<uint8_t>(f.GetLMin());
            b.at(2, 0, 0) = static_cast<uint8_t>(f.GetLMed().value_or(7));
            return b;
        });
        // REPLACE, ReplaceHS, ReplaceL, Shift and ISOLATE all aim at the same colour, so one
        // picture exercises all of them alike.
        add("REPLACE", [](cBitFilter& f) -> FilterResult { return f.REPLACE(rgbColor(120, 130, 140), 0xFF00FF, 150); });
        add("ReplaceHS", [](cBitFilter& f) { return f.ReplaceHS(rgbColor(120, 130, 140), 0xFF00FF, 40, 60, 150); });
        add("ReplaceL", [](cBitFilter& f) { return f.ReplaceL(rgbColor(120, 130, 140), 0xFF00FF, 40, 150); });
        add("Shift", [](cBitFilter& f) -> FilterResult { return f.Shift(rgbColor(120, 130, 140), -50, 150); });
        add("ISOLATE", [](cBitFilter& f) { return f.ISOLATE(rgbColor(120, 130, 140), 0x123456, 120); });
        add("RotateH", [](cBitFilter& f) { return f.RotateH(40, 80); });
        add("RotateL", [](cBitFilter& f) { return f.RotateL(13, 27); });
        add("StretchH", [](cBitFilter& f) -> FilterResult { return f.StretchH(30, 70, 45); });
        add("ClassyColors", [](cBitFilter& f) { return f.ClassyColors(7); });
        add("OLDPHOTO", [](cBitFilter& f) -> FilterResult { return f.OLDPHOTO(); });
        add("THERMIQUE", [](cBitFilter& f) -> FilterResult { return f.THERMIQUE(); });
        add("XBLACK", [](cBitFilter& f) -> FilterResult { return f.XBLACK(); });
        add("PHOTOCOP", [](cBitFilter& f) -> FilterResult { return f.PHOTOCOP(); });
        add("SpecialColors", [](cBitFilter& f) -> FilterResult { return f.SpecialColors(-1, 0, -1); });
        // Writes a 16-entry palette into the shared CurrentPalette before each call, so every run
        // starts from identical entries: entry i is (i * 17, 255 - i * 17, (i * 97) & 0xFF), so
        // entry 3 is (51, 204, 35) since 291 & 255 = 35.
        add("PaletteApply", [](cBitFilter& f) {
            PaletteRecord p;
            for (int i = 0; i < 16; ++i) p.entries.push_back({i * 17, 255 - i * 17, (i * 97) & 0xFF});
            p.Count = 16;
            CurrentPalette() = p;
            return f.PaletteApply(CurrentPalette());
        });
        add("StuckiBW", [](cBitFilter& f) -> FilterResult { return f.StuckiBW(10); });
        add("MaskFilter blur", [](cBitFilter& f) {
            return f.MaskFilter(kernel(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}), 9, 0, 0, 0, false);
        });
        add("MaskFilter signed", [](cBitFilter& f) {
            return f.MaskFilter(kernel(3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}), -3, 128, 300, -400, false);
        });
        add("MaskFilter 5 x 5", [](cBitFilter& f) {
            return f.MaskFilter(kernel(5, {1, 2, 3, 2, 1, 2, -4, 6, -4, 2, 3, 6, -9, 6, 3, 2, -4, 6, -4, 2, 1, 2, 3, 2, 1}),
                                13, 1, 2, 3, true);
        });
        // Weights of 100000 times a byte reach 25,500,000, so these sums need far more than 16
        // bits on every path, threaded or wide.
        add("MaskFilter wide sums", [](cBitFilter& f) {
            return f.MaskFilter(kernel(3, {100000, 1, 1, 1, -100000, 1, 1, 1, 7}), 37, 5, 5, 5, false);
        });
        add("MaskFilter fails", [](cBitFilter& f) {
            return f.MaskFilter(kernel(3, {2000000000, 1, 1, 1, 1, 1, 1, 1, 2000000000}), 3, 0, 0, 0, false);
        });
        add("Blurs", [](cBitFilter& f) { return f.Blurs(2); });
        add("SOFTEN", [](cBitFilter& f) { return f.SOFTEN(50); });
        add("SOFTEN out of range", [](cBitFilter& f) { return f.SOFTEN(120); });
        add("SHARPEN", [](cBitFilter& f) { return f.SHARPEN(50); });
        add("EDGEENHANCE", [](cBitFilter& f) { return f.EDGEENHANCE(3); });
        add("RELIEF", [](cBitFilter& f) -> FilterResult { return f.RELIEF(); });
        add("EMBOSS", [](cBitFilter& f) -> FilterResult { return f.EMBOSS(30); });
        add("Engrave", [](cBitFilter& f) -> FilterResult { return f.Engrave(45); });
        add("CONTOUR", [](cBitFilter& f) { return f.CONTOUR(128, 0x123456); });
        add("DILATE", [](cBitFilter& f) -> FilterResult { return f.DILATE(); });
        add("ERODE", [](cBitFilter& f) -> FilterResult { return f.ERODE(); });
        add("RankFilterN4", [](cBitFilter& f) { return f.RankFilterN4(0); });
        add("RankFilterND", [](cBitFilter& f) { return f.RankFilterND(1); });
        add("PAINTING", [](cBitFilter& f) -> FilterResult { return f.PAINTING(); });
        add("Dissolve", [](cBitFilter& f) -> FilterResult { return f.Dissolve(); });
        add("DIFFUSE", [](cBitFilter& f) -> FilterResult { return f.DIFFUSE(10, 6); });
        add("NOISE", [](cBitFilter& f) -> FilterResult { return f.NOISE(40); });
        add("NOISE equalized", [](cBitFilter& f) -> FilterResult { return f.NOISE(20, true); });
        add("SKETCH", [](cBitFilter& f) -> FilterResult { return f.SKETCH(128); });
        add("HALFTONE", [](cBitFilter& f) { return f.HALFTONE(3, 20, 20); });
        add("PIXELIZE", [](cBitFilter& f) { return f.PIXELIZE(7); });
        add("Texturize", [](cBitFilter& f) { return f.Texturize(texture); });
        add("TileMask", [](cBitFilter& f) { return f.TileMask(texture, -3, -7, true, 40, -1); });
        add("TileMask fails", [](cBitFilter& f) { return f.TileMask(texture, 1, 1, true, 300, -1); });
        add("TILE", [](cBitFilter& f) -> FilterResult { return f.TILE(4); });
        add("Grid", [](cBitFilter& f) { return f.Grid(3, 4, true, 0x00FF00, 128); });
        add("Scanlines", [](cBitFilter& f) -> FilterResult { return f.Scanlines(30); });
        add("BEND", [](cBitFilter& f) -> FilterResult { return f.BEND(50); });
        add("FOLD", [](cBitFilter& f) -> FilterResult { return f.FOLD(30, -20, true); });
        add("STRETCH", [](cBitFilter& f) -> FilterResult { return f.STRETCH(10, -30, false); });
        add("TWIRL", [](cBitFilter& f) -> FilterResult { return f.TWIRL(20, 45); });
        add("WAVES", [](cBitFilter& f) -> FilterResult { return f.WAVES(30, 40, 10); });
        add("LENS", [](cBitFilter& f) -> FilterResult { return f.LENS(0.4f, 0.6f, 0.4f, 100); });
        add("ROTATE", [](cBitFilter& f) -> FilterResult { return f.ROTATE(33); });
        add("RotateSmooth", [](cBitFilter& f) -> FilterResult { return f.RotateSmooth(33); });
        // Five styles times four variants add 20 entries; the lambda captures the style pointer
        // and v by value, so each entry keeps its own pair after the loop moves on.
        for (const char* style : {"slanting", "vertical", "horizontal", "squary", "curtain"})
            for (int16_t v = 0; v < 4; ++v)
                add(std::string("GLASS ") + style + " " + std::to_string(v),
                    [style, v](cBitFilter& f) -> FilterResult { return f.GLASS(style, v); });
        add("GradientLinear", [](cBitFilter& f) -> FilterResult {
            return f.GradientLinear(3, 2, 120, 90, 255, 16711680, 80, 3);
        });
        add("GradientCircular", [](cBitFilter& f) -> FilterResult {
            return f.GradientCircular(100, 80, 150, 100, 255, -1, 80, 1);
        });
        add("Light", [](cBitFilter& f) { return f.Light(0.5f, 0.4f, 0.4f, 120, 30); });
        add("Light fails", [](cBitFilter& f) { return f.Light(0.5f, 0.5f, 0.3f, 2147483647, 200); });
        add("Flip", [](cBitFilter& f) -> FilterResult { return f.Flip(true, true); });
        add("NewDoc", [](cBitFilter& f) { return f.NewDoc(1, 2, 300); });
        // Members that return nothing are given a result of their own: the Bits they leave, so
        // their effect is compared like any other.
        add("BitsBlack", [](cBitFilter& f) -> FilterResult {
            f.BitsBlack();
            return f.Bits();
        });
        // The copy taken first is the source handed to the call, which then replaces Bits with the
        // cropped picture.
        add("BitsCropMasked", [](cBitFilter& f) -> FilterResult {
            const BitsBuffer s = f.Bits();
            f.BitsCropMasked(s, 5, 3, 190, 160);
            return f.Bits();
        });
        // A false return becomes an empty result, so a resampling that fails must fail in the same
        // way on every thread count.
        add("BitsResample", [](cBitFilter& f) -> FilterResult {
            if (!f.BitsResample(f.Bits(), 233, 181)) return std::nullopt;
            return f.Bits();
        });
        add("BitsResize", [](cBitFilter& f) -> FilterResult {
            if (!f.BitsResize(f.Bits(), 251, 123)) return std::nullopt;
            return f.Bits();
        });
        add("BitsRotate90", [](cBitFilter& f) -> FilterResult {
            const BitsBuffer s = f.Bits();
            if (!f.BitsRotate90(s)) return std::nullopt;
            return f.Bits();
        });
        return m;
    }();
    return all;
}

// What a call leaves behind.
struct Outcome {
    // Empty when the member failed; then only the Bits and the reports are compared.
    FilterResult result;
    // The engine's Bits after the call, compared even when the call failed.
    BitsBuffer bits;
    // Every progress value in the order received, so both the count and the order of reports must
    // match.
    std::vector<int32_t> reports;
    // Cleared when any report arrives on a thread other than the one that made the call.
    bool onCallingThread = true;
};

// Runs one member on a fresh engine with a manual clock that starts at 1000 and moves 11 ms a
// reading. The thread count is set through the static setter, so it holds for every engine until
// changed. The program's random generator is seeded with 11 right before the call, so members that
// draw random numbers draw the same ones on every run.
Outcome runOnce(const Member& m, const BitsBuffer& pic, const Region& rg, int threads)
{
    ManualClock clock(1000, 11);   // every row reports
    cBitFilter f(clock);
    cBitFilter::setThreadCount(threads);
    Outcome o;
    const std::thread::id caller = std::this_thread::get_id();
    // The report arrives by reference; the callback only reads it.
    f.onProgress([&](int32_t& p) {
        o.reports.push_back(p);
        if (std::this_thread::get_id() != caller) o.onCallingThread = false;
    });
    f.setBits(pic);
    // The region is set after the picture, in the same order as in every other test here.
    f.setBitsRegion(&rg);
    programRandom().seed(11);
    o.result = m.run(f);
    o.bits = f.Bits();
    return o;
}

// The ASSERT ends this function when only one run has a result, before any empty result is
// dereferenced.
void expectSame(const Outcome& want, const Outcome& got, const std::string& what)
{
    ASSERT_EQ(want.result.has_value(), got.result.has_value()) << what;
    if (want.result) {
        EXPECT_EQ(randomcases::firstDifference(*want.result, *got.result), "") << what;
    }
    EXPECT_EQ(randomcases::firstDifference(want.bits, got.bits), "") << what << ": Bits";
    EXPECT_EQ(want.reports, got.reports) << what << ": progress";
}

// Restores the thread count to 0 (every core), the wide rows and the streamed-result threshold of
// 16 << 20 = 16,777,216 bytes, so a failing test leaves no setting behind for the next one.
class ThreadCount : public testing::Test {
protected:
    void TearDown() override
    {
        cBitFilter::setThreadCount(0);
        allowWideVectors(true);
        setStreamedResultBytes(size_t(16) << 20);
    }
};

// The single-thread run is the reference each other count is held to; the third region reaches
// past the picture on the left, right and bottom, since 203 x 167 is exceeded by its edges at -5,
// 210 and 170.
TEST_F(ThreadCount, EveryMemberGivesTheSameResultOnAnyNumberOfThreads)
{
    randomcases::SeededRound seeded(31, 0);
    const BitsBuffer pic = randomcases::noisePicture(203, 167, seeded.gen);
    const Region regions[] = {Region::rect(0, 0, 203, 167), randomcases::anySelection(203, 167, seeded.gen),
                              Region::fromRects({RectI{-5, 10, 120, 90}, RectI{60, 50, 210, 170}})};
    for (const Member& m : members())
        for (const Region& rg : regions) {
            const Outcome one = runOnce(m, pic, rg, 1);
            for (int threads : {2, 5, 8}) {
                const Outcome many = runOnce(m, pic, rg, threads);
                expectSame(one, many, m.name + " on " + std::to_string(threads) + " threads");
                EXPECT_TRUE(many.onCallingThread) << m.name;
            }
            // A finished walk ends with 100; a failing one raises none.
            if (one.result && !one.reports.empty()) {
                EXPECT_EQ(one.reports.back(), 100) << m.name;
            }
        }
}

// Three runs per member: without wide rows on one thread as the reference, with wide rows on one
// thread, and with a streaming threshold of 0 on four threads; the threshold goes back to 16 MiB
// after each member so only one run is streamed.
TEST_F(ThreadCount, WideRowsAndStreamedResultsGiveThePlainBytes)
{
    randomcases::SeededRound seeded(37, 0);
    const BitsBuffer pic = randomcases::noisePicture(211, 163, seeded.gen);
    const Region rg = randomcases::anySelection(211, 163, seeded.gen);
    for (const Member& m : members()) {
        allowWideVectors(false);
        const Outcome plain = runOnce(m, pic, rg, 1);
        allowWideVectors(true);
        expectSame(plain, runOnce(m, pic, rg, 1), m.name + " with wide rows");
        setStreamedResultBytes(0);
        expectSame(plain, runOnce(m, pic, rg, 4), m.name + " streamed");
        setStreamedResultBytes(size_t(16) << 20);
    }
}

// Eight threads share one walk of 200 rows, yet the reports must come in the one-thread order and
// pace.
TEST_F(ThreadCount, ProgressOfAWalkSharedAmongThreadsIsPacedByTheCallersClock)
{
    // With a clock that stands still no row reports, only the end; with one
    // that moves 11 ms a reading every row of the picture reports once, in
    // order, as on one thread.
    const BitsBuffer pic(300, 200);
    const Region rg = Region::rect(0, 0, 300, 200);
    for (uint32_t step : {0u, 11u}) {
        // A step of 0 keeps the clock standing at 0; a step of 11 starts it at 1000.
        ManualClock clock(step == 0 ? 0 : 1000, step);
        cBitFilter f(clock);
        cBitFilter::setThreadCount(8);
        std::vector<int32_t> reports;
        f.onProgress([&](int32_t& p) { reports.push_back(p); });
        f.setBits(pic);
        f.setBitsRegion(&rg);
        f.Invert();
        std::vector<int32_t> want;
        if (step != 0)
            for (int32_t y = 0; y < 200; ++y) want.push_back(y * 100 / 199);
        want.push_back(100);
        EXPECT_EQ(reports, want) << "step " << step;
    }
}

// Allowed to write its result over the pixels it reads (the document's,
// which the result is about to replace), every member gives the bytes and
// reports it gives otherwise. The document's pixels are then either that
// result itself, with no second block made, or exactly as they were: never
// half changed. The point filters take the block; with any other holder of
// it (the snapshot writer), or for a block that is not the owner's, none does.
TEST_F(ThreadCount, ResultsWrittenOverBitsAreTheSameBytesAndNothingElseChanges)
{
    randomcases::SeededRound seeded(41, 0);
    const BitsBuffer pic = randomcases::noisePicture(197, 171, seeded.gen);
    const Region regions[] = {Region::rect(0, 0, 197, 171), randomcases::anySelection(197, 171, seeded.gen)};
    // These ten members must write their result into the document's block when allowed; for the
    // rest, taking it or not are both accepted.
    const std::set<std::string> pointwise = {"BRIGHTNESS", "Contrast", "GammaCorrection", "GreyScale", "Invert",
                                             "SATURATION", "Threshold", "ShiftRGB", "REPLACE", "XBLACK"};
    for (const Region& rg : regions)
        for (const Member& m : members())
            for (int threads : {1, 4}) {
                const std::string what = m.name + " on " + std::to_string(threads) + " threads";
                // The reference comes from an engine given its own copy of the picture, with no
                // permission to write over it.
                const Outcome want = runOnce(m, pic, rg, threads);

                ManualClock clock(1000, 11);
                cBitFilter f(clock);
                cBitFilter::setThreadCount(threads);
                std::vector<int32_t> reports;
                f.onProgress([&](int32_t& p) { reports.push_back(p); });
                // The engine shares the owner's block rather than copying it, and is allowed to
                // put its result there; the permission is withdrawn right after the call.
                BitsBuffer owner = pic;
                f.shareBits(owner);
                f.setBitsRegion(&rg);
                f.allowResultInBits(&owner);
                // Same seed as in runOnce, so random members match the reference.
                programRandom().seed(11);
                const FilterResult got = m.run(f);
                f.allowResultInBits(nullptr);

                ASSERT_EQ(want.result.has_value(), got.has_value()) << what;
                EXPECT_EQ(want.reports, reports) << what;
                if (!got) {
                    // A failed call must leave the shared block exactly as the picture was.
                    EXPECT_EQ(randomcases::firstDifference(pic, owner), "") << what << ": owner after a failure";
                    continue;
                }
                EXPECT_EQ(randomcases::firstDifference(*want.result, *got), "") << what;
                // The result took the block when it points at the owner's pixels; then the owner
                // must hold the result, and otherwise it must hold the untouched picture, so no
                // half-written state passes.
                const bool tookBlock = got->allocated() && got->data() == owner.data();
                if (tookBlock) {
                    EXPECT_EQ(randomcases::firstDifference(*got, owner), "") << what;
                } else {
                    EXPECT_EQ(randomcases::firstDifference(pic, owner), "") << what << ": owner changed";
                }
                if (pointwise.count(m.name)) {
                    EXPECT_TRUE(tookBlock) << what << " made a second block";
                }
            }

    // Another holder of the block, or an owner whose block the engine does
    // not hold: a new block, and both untouched.
    const Region whole = Region::rect(0, 0, 197, 171);
    for (int threads : {1, 4}) {
        cBitFilter f;
        cBitFilter::setThreadCount(threads);
        BitsBuffer owner = pic;
        f.shareBits(owner);
        f.setBitsRegion(&whole);
        // A second holder of the block: with it alive, Invert must produce a new block and leave
        // the owner's bytes as they were.
        const BitsBuffer writer = owner.share();
        f.allowResultInBits(&owner);
        const BitsBuffer shared = *f.Invert();
        EXPECT_NE(shared.data(), owner.data());
        EXPECT_EQ(randomcases::firstDifference(pic, owner), "");

        BitsBuffer other = pic;
        // Now the engine holds the picture's block while permission names other, a block it does
        // not hold, so the result must be apart from both.
        f.shareBits(pic);
        f.allowResultInBits(&other);
        const BitsBuffer apart = *f.Invert();
        EXPECT_NE(apart.data(), other.data());
        EXPECT_NE(apart.data(), pic.data());
        EXPECT_EQ(randomcases::firstDifference(pic, other), "");
        // Both calls invert the same picture, so the two results must match even though neither
        // reused a block.
        EXPECT_EQ(randomcases::firstDifference(shared, apart), "");
    }
}

TEST(EngineThreads, TheCountIsEveryCoreUnlessSetAndOneForEveryEngine)
{
    // hardware_concurrency may return 0; max makes that count as one core.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    cBitFilter f, g;
    EXPECT_EQ(f.threadCount(), cores);
    // The count is shared by all engines: setting it through the class changes f and g alike, and
    // 0 goes back to the core count.
    cBitFilter::setThreadCount(3);
    EXPECT_EQ(f.threadCount(), 3);
    EXPECT_EQ(g.threadCount(), 3);
    cBitFilter::setThreadCount(0);
    EXPECT_EQ(f.threadCount(), cores);
    EXPECT_EQ(g.threadCount(), cores);
}

// The items of a job apart from any picture (the effects library's rows,
// columns and rings) are shared in bands that cover each of them once; a
// job too small to share, or one thread, is a single band on the calling
// thread. What a band throws reaches the caller, from any thread.
TEST(EngineThreads, ItemBandsCoverEveryItemOnceAndBringBackWhatABandThrows)
{
    struct Case {
        // The items run from first to last inclusive.
        int32_t first, last;
        // Pixels of work per item, which together with the thread count decides whether the job is
        // split.
        int64_t itemPixels;
        int threads;
        // Whether more than one band is expected; when false, exactly one band must run, on the
        // calling thread.
        bool shared;
    };
    const Case cases[] = {
        {0, 0, int64_t(1) << 20, 8, false},   // a single item
        {0, 9, 1, 8, false},                  // ten pixels' worth
        {0, 2999, 4000, 1, false},            // one thread
        {0, 2999, 4000, 8, true},
        {-2, 40, 100000, 5, true},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.first) + ".." + std::to_string(c.last) + " on " +
                                 std::to_string(c.threads) + " threads";
        cBitFilter::setThreadCount(c.threads);
        // One counter per item, indexed from first: -2..40 gives 43 counters, item -2 at index 0.
        std::vector<int> visits(static_cast<size_t>(c.last - c.first + 1), 0);
        // Bands may run at once on different threads, so the counters and flags are updated under
        // this lock.
        std::mutex m;
        int bands = 0;
        bool elsewhere = false;
        shareItems(c.first, c.last, c.itemPixels, [&](int32_t y0, int32_t y1) {
            const std::lock_guard<std::mutex> lock(m);
            ++bands;
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            for (int32_t y = y0; y <= y1; ++y) ++visits[static_cast<size_t>(y - c.first)];
        });
        // Each item visited exactly once means the bands leave no gap and do not overlap.
        EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](int n) { return n == 1; })) << what;
        if (c.shared) {
            EXPECT_GT(bands, 1) << what;
        } else {
            EXPECT_EQ(bands, 1) << what;
            EXPECT_FALSE(elsewhere) << what;
        }

        // The item whose band throws lies two thirds of the way in: 0..2999 gives 1999, -2..40
        // gives -2 + 28 = 26, and a single item 0 gives 0.
        const int32_t failing = c.first + (c.last - c.first) * 2 / 3;
        // Only the band holding the failing item throws; the exception must reach this thread
        // whichever thread ran that band.
        EXPECT_THROW(shareItems(c.first, c.last, c.itemPixels,
                                [&](int32_t y0, int32_t y1) {
                                    if (y0 <= failing && failing <= y1) throw std::bad_alloc();
                                }),
                     std::bad_alloc)
            << what;
    }
    // This test has no fixture, so it restores the thread count itself.
    cBitFilter::setThreadCount(0);
}

} // namespace
} // namespace tq
