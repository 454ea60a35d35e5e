// The common end of a change (fMain::Update, reached through the test seam
// applyToDocument): what the document's views are told and in which order,
// the step and its label, the progress bar, the navigator following the
// change, and the engine's progress reaching the active document.
#include "program/ProgramContext.h"
#include "documentwindow/WindowRecording.h"
#include "documentwindow/fImage.h"
#include "filters/DocumentCommands.h"
#include "mainwindow/fMain.h"
#include "platform/Clock.h"
#include "support/MainWindowSeams.h"
#include "toolwindows/fPanView.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <memory>

#include <gtest/gtest.h>

namespace tq {
namespace {

using testing::recorded;
using Calls = std::vector<std::string>;

// Writes down, with each snapshot, whether the document already carried the
// changed mark when it was taken.
struct StepOrderView : testing::RecordingView {
    // Left null, snapshots are written down plain; ArgumentPairs points it at the watched
    // document, and since no expected list there carries the suffix, a suffix would mean the
    // changed mark came before the snapshot.
    const Document* doc = nullptr;
    void snapshotTaken(const std::string& name) override
    {
        // The base writes the snapshot's entry first, so back() below is that entry and the suffix
        // lands on it.
        RecordingView::snapshotTaken(name);
        if (doc && doc->Changed) calls.back() += " (marked changed first)";
    }
};

// Each case gets a fresh, shown main window; documents come from openDocument, and the checks read
// either the recording each document carries or the StepOrderView.
class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<fMain>();
        main->show();
    }
    // The main window goes in TearDown, before the fixture's members, so the context declared
    // first still exists while it is destroyed.
    void TearDown() override { main.reset(); }
    fImage* openDocument()
    {
        auto* doc = new fImage;
        // The recording is attached before the picture is made, so the views' calls from opening
        // are in it; cases clear it before what they check.
        recorded(doc);
        doc->CreateBlank(4, 4);
        main->addDocument(doc);
        // The newest document becomes the active one; cases with two documents set the second
        // active again themselves.
        ActiveImage() = doc;
        return doc;
    }
    Calls& calls(fImage* doc) { return recorded(doc).calls; }

    ScopedContext context;
    StepOrderView order;   // outlives the windows it watches
    std::unique_ptr<fMain> main;
};

} // namespace

// Every combination of the two arguments: only UndoStep::Record adds a snapshot and sets Changed,
// and only Repaint::OnCanvasAlready tells the view the picture was not repainted.
TEST_F(UpdateFixture, ArgumentPairs)
{
    fImage* doc = openDocument();
    order.doc = &doc->document();
    doc->document().addView(&order);
    const struct {
        Repaint repaint;
        UndoStep step;
        Calls calls;
        bool changed;
    } cases[] = {
        {Repaint::OnCanvasAlready, UndoStep::Skip, {"shown, picture not repainted"}, false},
        {Repaint::Picture, UndoStep::Skip, {"shown"}, false},
        {Repaint::OnCanvasAlready, UndoStep::Record, {"shown, picture not repainted", "snapshot Step"}, true},
        {Repaint::Picture, UndoStep::Record, {"shown", "snapshot Step"}, true},
    };
    // Each case starts from a bar at 60, a zoom flag set and no changed mark, so every combination
    // is shown to empty the bar and clear the flag.
    for (const auto& c : cases) {
        order.calls.clear();
        doc->Changed = false;
        doc->cFilterProgress->setValue(60);
        doc->image_is_zoomed = true;
        main->Update(doc->document(), c.repaint, c.step, "Step");
        // The first expected call and the changed flag name the case in a failure.
        EXPECT_EQ(order.calls, c.calls) << c.calls.front() << c.changed;
        EXPECT_EQ(doc->Changed, c.changed) << c.calls.front() << c.changed;
        EXPECT_EQ(doc->cFilterProgress->value(), 0);
        EXPECT_FALSE(doc->image_is_zoomed);
    }
    // The view is taken off the document before the fixture ends, as the document may be gone by
    // the time order is destroyed.
    doc->document().removeView(&order);
}

TEST_F(UpdateFixture, TheNavigatorFollowsTheChangeAlsoWhenThePictureWasRepaintedAlready)
{
    auto* nav = new fPanView(main.get());   // owned by the main window
    nav->show();
    fImage* doc = openDocument();
    QCoreApplication::processEvents();
    nav->UpdateImage();
    // One pixel inside the corner of the centred thumbnail; with a pp 100 wide and a thumbnail 4
    // wide, x = 48 + 1 = 49.
    const int x = (nav->pp->width() - nav->ThumbnailWidth()) / 2 + 1;
    const int y = (nav->pp->height() - nav->ThumbnailHeight()) / 2 + 1;
    // Setting the alpha bits first compares colour alone, so a blank document reads as black.
    EXPECT_EQ(nav->pp->Picture.pixel(x, y) | 0xFF000000u, qRgb(0, 0, 0));

    BitsBuffer red(4, 4);
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px) red.at(2, px, py) = 255;
    ASSERT_TRUE(doc->setBits(red));
    // Repaint::OnCanvasAlready still reaches the navigator, which now shows the red.
    main->Update(doc->document(), Repaint::OnCanvasAlready, UndoStep::Skip, {});
    EXPECT_EQ(nav->pp->Picture.pixel(x, y) | 0xFF000000u, qRgb(255, 0, 0));
}

TEST_F(UpdateFixture, AnEngineResultOfAnotherShapeChangesNothing)
{
    fImage* doc = openDocument();
    Document empty{programUndoPlace()};   // no picture at all
    testing::RecordingView seenEmpty;
    empty.addView(&seenEmpty);
    // Kept to prove no refused result touched the pixels.
    const BitsBuffer before = doc->Bits();
    const struct {
        Document* target;
        BitsBuffer result;
        const char* what;
    } cases[] = {
        {&doc->document(), BitsBuffer(5, 4), "another width"},
        {&doc->document(), BitsBuffer(4, 3), "another height"},
        {&doc->document(), BitsBuffer(), "no pixels"},
        {&empty, BitsBuffer(4, 4), "no picture"},
    };
    // Clears the calls made while opening, so only the refused results could fill it.
    calls(doc).clear();
    for (const auto& c : cases) {
        // Each result differs from the target in shape or the target has no picture; each must be
        // refused with no view told.
        EXPECT_FALSE(testing::applyToDocument(*main, *c.target, c.result, "Blur")) << c.what;
        EXPECT_TRUE(calls(doc).empty()) << c.what;
        EXPECT_TRUE(seenEmpty.calls.empty()) << c.what;
    }
    EXPECT_EQ(doc->Bits(), before);
    EXPECT_FALSE(doc->Changed);
    EXPECT_FALSE(empty.Changed);
    EXPECT_EQ(doc->Undopos(), 0);
}

TEST_F(UpdateFixture, AnEngineResultBecomesTheDocumentsStepAndItsWindowRedraws)
{
    fImage* first = openDocument();
    fImage* second = openDocument();
    ActiveImage() = second;
    BitsBuffer result(4, 4);
    result.fill(33);
    calls(first).clear();
    calls(second).clear();

    ASSERT_TRUE(testing::applyToDocument(*main, first->document(), result, "Blur"));
    EXPECT_EQ(first->Bits(), result);
    // The window showing the document redraws before the step is recorded;
    // the active document stays the one it was.
    EXPECT_EQ(ActiveImage().data(), second);
    EXPECT_EQ(calls(first), (Calls{"shown", "snapshot Blur"}));
    EXPECT_TRUE(calls(second).empty());
    EXPECT_TRUE(first->Changed);
    EXPECT_EQ(first->Undopos(), 1);
    EXPECT_EQ(first->undoStore().UndoNames(0), "Blur");
    // The engine keeps the bits it gave the document.
    EXPECT_EQ(main->cFilter.Bits(), result);
    EXPECT_FALSE(second->Changed);

    // A document no window shows takes the result and the step all the same.
    Document alone{programUndoPlace(), 99};
    ASSERT_TRUE(alone.CreateBlank(4, 4));
    calls(first).clear();
    ASSERT_TRUE(testing::applyToDocument(*main, alone, result, "Blur"));
    EXPECT_EQ(alone.Bits(), result);
    EXPECT_TRUE(alone.Changed);
    EXPECT_EQ(alone.Undopos(), 1);
    EXPECT_EQ(ActiveImage().data(), second);
    EXPECT_TRUE(calls(first).empty());
    // Cleared by hand: this document is a local the main window never took in.
    alone.DeleteUndoFiles();
}

TEST_F(UpdateFixture, ADocumentNoWindowShowsOnlyRecordsItsStep)
{
    fImage* shown = openDocument();
    calls(shown).clear();
    Document alone{programUndoPlace(), 98};
    testing::RecordingView seen;
    alone.addView(&seen);
    ASSERT_TRUE(alone.CreateBlank(4, 4));
    main->Update(alone, Repaint::Picture, UndoStep::Record, "Step");
    EXPECT_EQ(seen.calls, (Calls{"shown", "snapshot Step"}));
    EXPECT_TRUE(calls(shown).empty());
    EXPECT_TRUE(alone.Changed);
    EXPECT_EQ(alone.Undopos(), 1);
    alone.DeleteUndoFiles();
}

TEST_F(UpdateFixture, ProgressShowsTheBoxAndNeverHidesIt)
{
    fImage* doc = openDocument();
    const struct {
        int32_t percent;
        bool visible;
        int value;
    } steps[] = {
        {-1, false, 0},   // ignored
        {0, true, 0},
        {37, true, 37},
        {150, true, 37},  // refused by the bar
        {100, true, 100},
        {-5, true, 100},
    };
    for (const auto& s : steps) {
        // A local copy, passed as an lvalue to cFilter_Progress.
        int32_t p = s.percent;
        main->cFilter_Progress(p);
        EXPECT_EQ(!doc->picPb->isHidden(), s.visible) << s.percent;
        EXPECT_EQ(doc->cFilterProgress->value(), s.value) << s.percent;
    }
    main->Update(doc->document(), Repaint::OnCanvasAlready, UndoStep::Skip, {});
    // Update only empties the bar; the box stays visible from the progress above.
    EXPECT_FALSE(doc->picPb->isHidden());   // Update empties the bar, leaves the box
    EXPECT_EQ(doc->cFilterProgress->value(), 0);
}

TEST_F(UpdateFixture, TheEnginesProgressReachesTheActiveDocument)
{
    fImage* doc = openDocument();
    ManualClock clock(0, 11);
    main->cFilter.setClock(clock);
    main->cFilter.setBits(doc->Bits());
    // A walk over the whole picture with the manual clock reports progress up to 100, and with no
    // route set it goes to the active document.
    main->cFilter.walkWhole([](int32_t) {});
    EXPECT_FALSE(doc->picPb->isHidden());
    EXPECT_EQ(doc->cFilterProgress->value(), 100);
    // Puts the engine back on the system clock before the local clock goes out of scope.
    main->cFilter.setClock(systemClock());
}

// A command routes the engine's progress to the document it works on,
// whichever is active; afterwards the progress goes to the active one again.
TEST_F(UpdateFixture, ACommandsProgressReachesItsOwnDocument)
{
    fImage* first = openDocument();
    fImage* second = openDocument();
    ActiveImage() = second;
    ManualClock clock(0, 11);
    main->cFilter.setClock(clock);
    main->cFilter.setBits(first->Bits());
    {
        // While route lives, the engine's progress goes to first although second is active; the
        // block's end takes the route away again.
        EngineProgress route(main->cFilter, *first);
        main->cFilter.walkWhole([](int32_t) {});
    }
    EXPECT_FALSE(first->picPb->isHidden());
    EXPECT_EQ(first->cFilterProgress->value(), 100);
    // second never saw the routed progress, so its box is still hidden.
    EXPECT_TRUE(second->picPb->isHidden());

    // Without the route the same walk reaches the active document, second.
    main->cFilter.walkWhole([](int32_t) {});
    EXPECT_FALSE(second->picPb->isHidden());
    EXPECT_EQ(second->cFilterProgress->value(), 100);
    main->cFilter.setClock(systemClock());
}

TEST_F(UpdateFixture, ProgressWithoutADocumentDoesNothing)
{
    // No document is open, so the progress has nowhere to go; the call must still return normally.
    int32_t p = 50;
    EXPECT_NO_THROW(main->cFilter_Progress(p));
}

} // namespace tq
