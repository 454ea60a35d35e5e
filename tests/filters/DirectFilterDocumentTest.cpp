// The document half of a direct filter (applyDirectFilter) on a document no
// window shows: the member runs over the document's selection in an engine
// of the test's own, its progress reaches the sink, and the result is one
// undo step under the label it is given; a member that fails leaves the
// document as it was.
#include "FileBytes.h"
#include "document/LoneDocument.h"
#include "filters/DirectFilters.h"
#include "filters/DocumentCommands.h"
#include "filters/Kernels.h"
#include "platform/Random.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

TEST_F(LoneDocument, InvertIsOneUndoStepOverTheSelection)
{
    makePicture(3, 2);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    // Columns 0 and 1 selected; column 2 stays.
    doc.BitsRegion.CreateRect(0, 0, 2, 2, 2, false);
    seen.calls.clear();

    const auto* invert = findDirectFilter<cBitFilter>("INVERT");
    ASSERT_NE(invert, nullptr);
    ASSERT_TRUE(applyDirectFilter(doc, engine, *invert, progress, "Invert"));

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(doc.Bits().at(c, x, y), x < 2 ? 255 - before.at(c, x, y) : before.at(c, x, y))
                    << x << "," << y << " channel " << c;
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Invert");
    EXPECT_TRUE(doc.Changed);
    // The views show the change before its step is recorded.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown", "snapshot Invert"}));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 100);
    EXPECT_EQ(engine.Bits(), doc.Bits());

    // The step undoes to the picture of before.
    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);
}

// Each row runs its member on the engine, then fails (or throws) as a member
// that runs out of memory half-way does.
template <FilterResult (*Member)(cBitFilter&), bool Throws>
FilterResult failsAfter(cBitFilter& e)
{
    (void)Member(e);
    if constexpr (Throws)
        throw std::bad_alloc();
    else
        return std::nullopt;
}
FilterResult invert(cBitFilter& e) { return e.Invert(); }
FilterResult flipV(cBitFilter& e) { return e.Flip(false, true); }
FilterResult sepia(cBitFilter& e) { return e.COLORIZE(0.5f, 0.25f, 1.0f); }

const DirectFilterRow<cBitFilter> kFailingRows[] = {
    {"INVERT", true, failsAfter<invert, false>},   {"FLIPV", false, failsAfter<flipV, false>},
    {"SEPIATONE", true, failsAfter<sepia, false>}, {"INVERT", true, failsAfter<invert, true>},
    {"FLIPV", false, failsAfter<flipV, true>},     {"SEPIATONE", true, failsAfter<sepia, true>},
};

TEST_F(LoneDocument, AFailingMemberRecordsNothingAndLeavesTheDocumentAsItWas)
{
    makePicture(5, 4);
    doc.recordStep("Original");
    doc.Changed = false;
    const BitsBuffer before = doc.Bits();
    seen = {};
    for (const auto& row : kFailingRows) {
        SCOPED_TRACE(row.key);
        progress.reports.clear();
        EXPECT_FALSE(applyDirectFilter(doc, engine, row, progress, "Failed"));
        EXPECT_FALSE(progress.reports.empty()) << "the member ran";
        EXPECT_EQ(seen.snapshots, 0);
        EXPECT_FALSE(doc.Changed);
        EXPECT_EQ(doc.Undopos(), 1);
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(engine.Bits(), doc.Bits());
    }
}

// A point filter writes over the document's pixels; when the member then
// fails and the shown step's snapshot is gone, what the pixels hold is
// recorded as a step rather than left unrecorded.
TEST_F(LoneDocument, PixelsWrittenOverWithNoSnapshotToReloadAreRecorded)
{
    makePicture(5, 4);
    doc.recordStep("Original");
    doc.Changed = false;
    const BitsBuffer before = doc.Bits();
    std::filesystem::remove(doc.undoStore().snapshotPath(0));
    ASSERT_TRUE(applyDirectFilter(doc, engine, kFailingRows[0], progress, "Invert"));
    EXPECT_EQ(seen.label, "Invert");
    EXPECT_TRUE(doc.Changed);
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(doc.Bits().at(0, 4, 3), 255 - before.at(0, 4, 3));
    EXPECT_EQ(engine.Bits(), doc.Bits());
}

// A filter straight after a step, while the step's snapshot is still being
// written from the very pixels a point filter writes its result over: the
// filter follows the writer, so the snapshot keeps every old byte, whatever
// the filter and however many threads share its rows. The writer here is
// slowed at every piece, as a busy disk slows it, so a filter that changed a
// row before the snapshot held it would leave changed bytes in the file.
TEST_F(LoneDocument, AFilterNeverOvertakesTheSnapshotBeingWrittenOfItsPixels)
{
    // 1.3 MB: more than one piece of the writer's, the first ending inside
    // a row.
    constexpr int32_t kW = 1030;
    constexpr int32_t kH = 300;
    // The pattern is made once: each filter's two documents copy it.
    std::vector<uint8_t> pattern;
    const auto paint = [&pattern](Document& d) {
        ASSERT_TRUE(d.CreateBlank(kW, kH));
        BitsBuffer& b = d.paintBits();
        if (pattern.empty()) {
            pattern.resize(b.byteSize());
            for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        }
        ASSERT_EQ(pattern.size(), b.byteSize());
        std::copy(pattern.begin(), pattern.end(), b.data());
        d.BitsRegion.Init(0, 0, kW, kH);
    };
    auto writer = std::make_shared<SnapshotWriter>();
    writer->setPace([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    const int threadsBefore = cBitFilter::threadCount();
#if defined(__SANITIZE_ADDRESS__)
    // Every filter twice over a paced writer is minutes of instrumented
    // code: the sanitizers watch the many threads, the plain build both.
    const std::vector<int> threadCounts = {8};
#else
    const std::vector<int> threadCounts = {1, 8};
#endif
    for (const int threads : threadCounts) {
        cBitFilter::setThreadCount(threads);
        for (const auto& row : directFilterTable<cBitFilter>()) {
            SCOPED_TRACE(std::string(row.key) + " on " + std::to_string(threads) + " threads");
            // The same filter on a document whose snapshot is written before
            // its step returns: the bytes a filter gives today.
            Document plain{UndoPlace{folder.path(), nullptr, nullptr}, 41};
            paint(plain);
            plain.recordStep("Original");
            cBitFilter plainEngine;
            programRandom().seed(5);
            ASSERT_TRUE(applyDirectFilter(plain, plainEngine, row, progress, row.key));

            Document followed{UndoPlace{folder.path(), nullptr, writer}, 42};
            paint(followed);
            const BitsBuffer before = followed.Bits();
            followed.recordStep("Original");
            cBitFilter followingEngine;
            programRandom().seed(5);
            ASSERT_TRUE(applyDirectFilter(followed, followingEngine, row, progress, row.key));
            EXPECT_TRUE(followed.Bits() == plain.Bits()) << "the result as without the writer";

            followed.settleSnapshots();
            const std::vector<uint8_t> file = testing::readFile(followed.undoStore().snapshotPath(0));
            ASSERT_EQ(file.size(), BitsHeader::kSize + before.byteSize());
            EXPECT_TRUE(std::equal(before.data(), before.data() + before.byteSize(), file.begin() + BitsHeader::kSize))
                << "the snapshot holds the pixels of before the filter";
            ASSERT_TRUE(followed.UndoBits());
            EXPECT_TRUE(followed.Bits() == before);
            followed.DeleteUndoFiles();
            plain.DeleteUndoFiles();
        }
    }
    cBitFilter::setThreadCount(threadsBefore);
}

// Pixels held by another holder besides the document and the engine (a
// copy on the clipboard holds a share of the block) stay as they were: a
// point filter writes over the document's pixels only when no one but the
// snapshot being written of them holds them too, with the writer still at
// work and with none.
TEST_F(LoneDocument, AFilterNeverWritesOverPixelsSomeoneElseHolds)
{
    auto writer = std::make_shared<SnapshotWriter>();
    writer->setPace([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    const auto* invert = findDirectFilter<cBitFilter>("INVERT");
    ASSERT_NE(invert, nullptr);
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "with the step's snapshot written" : "while the step's snapshot is written");
        Document held{UndoPlace{folder.path(), nullptr, writer}, 43};
        // 2.2 MB: more than one piece of the writer's.
        ASSERT_TRUE(held.CreateBlank(1030, 520));
        BitsBuffer& b = held.paintBits();
        for (size_t i = 0; i < b.byteSize(); ++i) b.data()[i] = static_cast<uint8_t>(i * 7 + i / 4099);
        held.BitsRegion.Init(0, 0, 1030, 520);
        held.recordStep("Original");
        if (written) held.settleSnapshots();
        const BitsBuffer before = held.Bits();
        const BitsBuffer copy = held.Bits().share();
        cBitFilter own;
        ASSERT_TRUE(applyDirectFilter(held, own, *invert, progress, "Invert"));
        EXPECT_FALSE(held.Bits() == before) << "the filter ran";
        EXPECT_TRUE(copy == before) << "the other holder's pixels changed";
        held.settleSnapshots();
        held.DeleteUndoFiles();
    }
}

TEST_F(LoneDocument, WithoutAPictureNothingRuns)
{
    const auto* invert = findDirectFilter<cBitFilter>("INVERT");
    EXPECT_FALSE(applyDirectFilter(doc, engine, *invert, progress, "Invert"));
    EXPECT_TRUE(progress.reports.empty());
    EXPECT_EQ(doc.Undopos(), 0);
    EXPECT_FALSE(doc.Changed);
}

// Bump mapping is the embossing preset convolved over the selection: one
// step under its label, its progress reported, undone to the picture of
// before; without a picture nothing runs.
TEST_F(LoneDocument, BumpMappingEmbossesTheSelectionAsOneStep)
{
    makePicture(6, 5);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    doc.BitsRegion.CreateRect(1, 1, 5, 4, 2, false);
    seen.calls.clear();

    // What the kernel gives on its own over the same selection.
    cBitFilter reference;
    reference.setBits(before);
    reference.setBitsRegion(doc.BitsRegion.walkRegion());
    KernelRecord kernel;
    ASSERT_TRUE(mBitmap::GetPresetKernel(kernel, 7));
    const FilterResult want = reference.MaskFilter(kernel.Mask, kernel.Weight, 0, 0, 0, true);
    ASSERT_TRUE(want.has_value());
    ASSERT_NE(*want, before);   // the fixture is one the kernel changes

    ASSERT_TRUE(applyBumpMapping(doc, engine, progress, "Bump Mapping..."));
    EXPECT_EQ(doc.Bits(), *want);
    EXPECT_EQ(engine.Bits(), doc.Bits());
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Bump Mapping...");
    EXPECT_TRUE(doc.Changed);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown", "snapshot Bump Mapping..."}));
    ASSERT_FALSE(progress.reports.empty());
    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);

    Document empty{UndoPlace{folder.path(), &programHistory(), nullptr}, 4};
    progress.reports.clear();
    EXPECT_FALSE(applyBumpMapping(empty, engine, progress, "Bump Mapping..."));
    EXPECT_EQ(empty.Undopos(), 0);
    EXPECT_TRUE(progress.reports.empty());
}

} // namespace
} // namespace tq
