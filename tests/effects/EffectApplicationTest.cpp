// The numbered effects through the main window, on a real document: which
// library call each number makes from the dialog's preview and from the
// picture, the numbers that do nothing, what an application does to the
// document (size, selection, one undo step, the engine), Cancel, a failing
// library, and the menus' labels.
#include "EffectFixture.h"

#include "program/ProgramContext.h"
#include "effects/EffectApplyWindow.h"
#include "effects/EffectPictureBox.h"
#include "effects/library/EffectsLibrary.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/Startup.h"
#include "support/ZorveliRecorder.h"
#include "widgets/cpvSlider.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tq;
using namespace tq::testing;

using EffectApplication = EffectFixture;

// Compares only size and pixel bytes; any other DibRecord field is ignored.
bool samePicture(const DibRecord& a, const DibRecord& b)
{
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

TEST_F(EffectApplication, EveryEffectCallsTheLibraryFromPreviewAndPictureAlike)
{
    // The expected calls below are built for 7 by 5, so the document must have this size.
    fImage* doc = openDocument(7, 5);
    // One recorder serves every catalogue entry and is cleared at the start of each.
    ZorveliRecorder rec;
    for (const effects::EffectEntry& e : effects::effectCatalogue()) {
        SCOPED_TRACE(e.id);
        rec.clear();
        // Counted before the run, so that exactly one new snapshot can be checked afterwards.
        const int before = recorded(doc).snapshots;
        // runEffect returns whether a dialog was shown; the callback checks the preview made while
        // it is open.
        const bool dialogShown = runEffect(e.id, [&](fLayersEffects& d) {
            // The preview on screen: the start value, the colour box's
            // system colour and white, from the thumbnail into the result
            // preview with the dialog's own reference variable.
            ASSERT_FALSE(rec.calls().empty());
            // Only the latest call is checked; it must be the preview at the start value.
            const ZorveliCallRecord& shown = rec.calls().back();
            const auto want = effectCall(e.id, e.start, kWindowBackground, kWhite, 7, 5);
            ASSERT_TRUE(want.has_value());
            EXPECT_EQ(shown.function, want->function);
            EXPECT_EQ(shown.args, want->args);
            EXPECT_EQ(shown.src, &d.iSrc->surface);
            EXPECT_EQ(shown.dst, &d.iDst->surface);
            EXPECT_EQ(shown.reserved, &d.EffectReserved);
            // Cleared so that, after OK, only the application's call is left to check.
            rec.clear();
            d.cmdOK_Click();
        });
        // Entries of any other kind run without a dialog.
        EXPECT_EQ(dialogShown, e.kind == effects::EffectKind::Dialog);

        // The application: one call on the document's extracted picture.
        ASSERT_EQ(rec.calls().size(), 1u);
        const ZorveliCallRecord& applied = rec.calls()[0];
        const bool atOnce = e.kind == effects::EffectKind::AtOnce;
        // At-once effects get zero value, colour and replace; dialog effects get the start value
        // and the colour box's defaults, since OK was clicked without touching the slider.
        const auto want = atOnce ? effectCall(e.id, 0, 0, 0, 7, 5)
                                 : effectCall(e.id, e.start, kWindowBackground, kWhite, 7, 5);
        ASSERT_TRUE(want.has_value());
        EXPECT_EQ(applied.function, want->function);
        EXPECT_EQ(applied.args, want->args);
        // The application reads the document's extracted picture tSrc, not the dialog's preview
        // surface.
        EXPECT_EQ(applied.src, &doc->tSrc);
        EXPECT_EQ(applied.reserved, &doc->EffectReserved);
        EXPECT_EQ(recorded(doc).snapshots, before + 1);
        // The step is labelled with the menu item's caption when the entry has one, else with the
        // dialog's caption.
        EXPECT_EQ(shownStepLabel(), e.itemCaption ? e.itemCaption : e.dialogCaption);
    }
}

TEST_F(EffectApplication, NumbersWithoutAnEffectDoNothing)
{
    fImage* doc = openDocument(6, 4);
    // A selection is made so the test can show it survives every number.
    doc->BitsRegion.CreateRect(1, 1, 3, 3, 5, true);
    const BitsBuffer before = doc->Bits();
    ZorveliRecorder rec;
    // The 0, negative and 32767 cases cover numbers outside the catalogue's range as well as gaps
    // inside it.
    for (int16_t id : std::initializer_list<int16_t>{15, 26, 31, 52, 59, 63, 77, 1, 81, 0, -1, -78, 32767}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(runEffect(id));
        EXPECT_TRUE(rec.calls().empty());
        EXPECT_EQ(recorded(doc).snapshots, 0);
        EXPECT_EQ(doc->Bits(), before);
        EXPECT_FALSE(doc->BitsRegion.IsEmptyRegion());
        EXPECT_FALSE(doc->Changed);
    }
    // Applying one directly does nothing either.
    EXPECT_FALSE(applyEffectToWindow(*doc, {52, 10, 0, 0}, false, "Effect"));
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

TEST_F(EffectApplication, FlipsMirrorTheWholePictureExactlyAsOneStep)
{
    effects::registerEffectsLibrary();
    struct Case {
        int16_t id;
        bool h, v;
    };
    // Which axes each number mirrors: 78 horizontal, 79 vertical, 80 both.
    for (const Case& c : {Case{78, true, false}, Case{79, false, true}, Case{80, true, true}}) {
        SCOPED_TRACE(c.id);
        fImage* doc = openDocument(5, 3);
        // A selection: the effect ignores it and leaves the whole picture selected.
        doc->BitsRegion.CreateRect(1, 0, 3, 2, 5, true);
        ASSERT_FALSE(doc->BitsRegion.IsEmptyRegion());
        const BitsBuffer original = doc->Bits();

        // Flips run without a dialog, so runEffect returns false even though the picture changes.
        EXPECT_FALSE(runEffect(c.id));
        ASSERT_EQ(doc->PictureWidth(), 5);
        ASSERT_EQ(doc->PictureHeight(), 3);
        const BitsBuffer now = doc->Bits();
        // Each pixel must equal its mirror in every channel: for width 5, x reads original column
        // 4 - x, so x = 0 reads column 4.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_EQ(now.at(ch, x, y), original.at(ch, c.h ? 4 - x : x, c.v ? 2 - y : y))
                        << x << "," << y << " channel " << ch;
        // The region reports empty, yet its walk region spans the whole 5 by 3 picture.
        EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
        ASSERT_NE(doc->BitsRegion.walkRegion(), nullptr);
        const RectI walked = doc->BitsRegion.walkRegion()->boundingBox();
        EXPECT_EQ((std::array{walked.left, walked.top, walked.right, walked.bottom}), (std::array{0, 0, 5, 3}));
        EXPECT_EQ(recorded(doc).snapshots, 1);
        EXPECT_TRUE(doc->Changed);
        EXPECT_TRUE(engineMirrors(*doc));
        EXPECT_TRUE(doc->tSrc.bits.empty());   // the extracted picture is released
        // Undo brings the picture back.
        ASSERT_TRUE(doc->UndoBits());
        EXPECT_EQ(doc->Bits(), original);
        // Closed so the next case opens a fresh document.
        closeDocument(doc);
    }
}

TEST_F(EffectApplication, ApplyEffectProcessesThePictureExtractedWhenTheDialogOpened)
{
    effects::registerEffectsLibrary();
    fImage* doc = openDocument(12, 9);
    const DibRecord opened = pictureOf(*doc);
    // Replaces the document's pixels while the dialog is open; the result must still come from the
    // picture extracted when it opened.
    const BitsBuffer replaced(12, 9);   // black
    EXPECT_TRUE(runEffect(64, [&](fLayersEffects& d) {
        // 90 is the value the library must receive, as the expected result is computed with it.
        d.HS->setValue(90);
        // Whatever the document holds by now, the extracted picture is used.
        doc->setBits(replaced);
        d.cmdOK_Click();
    }));
    const auto want = libraryResult(64, 90, kWindowBackground, kWhite, opened);
    ASSERT_TRUE(want.has_value());
    EXPECT_TRUE(samePicture(pictureOf(*doc), *want));
    // Without this, an effect that left the picture alone would let the comparison above pass even
    // if nothing were applied.
    EXPECT_FALSE(samePicture(*want, opened));
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_EQ(shownStepLabel(), "Invertion Adjustment");
}

TEST_F(EffectApplication, ApplyEffectChangesTheDocumentTheDialogWasOpenedFor)
{
    effects::registerEffectsLibrary();
    struct Case {
        const char* what;
        bool closeFirst;
    };
    for (const Case& c : {Case{"another document became active", false}, Case{"the document closed", true}}) {
        SCOPED_TRACE(c.what);
        fImage* first = openDocument(12, 9);
        // QPointer becomes null when the document is deleted, so the closed case can be checked
        // without a dangling pointer.
        QPointer<fImage> watched(first);
        const DibRecord opened = pictureOf(*first);
        fImage* other = nullptr;
        BitsBuffer otherBefore;
        EXPECT_TRUE(runEffect(64, [&](fLayersEffects& d) {
            d.HS->setValue(90);
            other = openDocument(6, 4);
            otherBefore = other->Bits();
            // Opening a document makes it active, so the dialog's document is no longer the active
            // one.
            ASSERT_EQ(ActiveImage().data(), other);
            if (c.closeFirst) closeDocument(first);
            d.cmdOK_Click();
        }));
        ASSERT_NE(other, nullptr);
        // The newly active document must be left untouched in pixels, history, changed flag and
        // engine.
        EXPECT_EQ(other->Bits(), otherBefore);
        EXPECT_EQ(recorded(other).snapshots, 0);
        EXPECT_FALSE(other->Changed);
        EXPECT_TRUE(engineMirrors(*other));
        EXPECT_EQ(ActiveImage().data(), other);
        if (c.closeFirst) {
            // When the first document was closed, only its deletion and the untouched other
            // document are checked.
            EXPECT_TRUE(watched.isNull());
        } else {
            ASSERT_FALSE(watched.isNull());
            const auto want = libraryResult(64, 90, kWindowBackground, kWhite, opened);
            ASSERT_TRUE(want.has_value());
            EXPECT_TRUE(samePicture(pictureOf(*first), *want));
            EXPECT_EQ(recorded(first).snapshots, 1);
            EXPECT_EQ(recorded(first).label, "Invertion Adjustment");
            closeDocument(first);
        }
        closeDocument(other);
    }
}

TEST_F(EffectApplication, CancelAndClosingLeaveTheDocumentAndHistoryAlone)
{
    effects::registerEffectsLibrary();
    fImage* doc = openDocument(8, 6);
    const BitsBuffer before = doc->Bits();
    const DibRecord extracted = pictureOf(*doc);
    // The count of history rows must not grow for any way of closing.
    const size_t rows = programHistory().rows().size();
    // Three ways out of the dialog: the Cancel button, Escape, and closing the window.
    const std::vector<std::function<void(fLayersEffects&)>> closings = {
        [](fLayersEffects& d) {
            d.HS->setValue(40);
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        },
        [](fLayersEffects& d) {
            d.HS->setValue(40);
            QTest::keyClick(&d, Qt::Key_Escape);
        },
        [](fLayersEffects& d) { d.close(); },
    };
    for (const auto& close : closings) {
        // 65 opens a dialog, so runEffect returns true even though nothing is applied.
        EXPECT_TRUE(runEffect(65, close));
        EXPECT_EQ(doc->Bits(), before);
        EXPECT_EQ(recorded(doc).snapshots, 0);
        EXPECT_FALSE(doc->Changed);
        EXPECT_EQ(programHistory().rows().size(), rows);
        // The picture extracted for the dialog stays until the next effect.
        EXPECT_TRUE(samePicture(doc->tSrc, extracted));
    }
}

TEST_F(EffectApplication, AFailingEffectChangesNothingAndSaysSo)
{
    fImage* doc = openDocument(6, 5);
    doc->BitsRegion.CreateRect(1, 1, 4, 4, 5, true);
    const BitsBuffer before = doc->Bits();
    const size_t rows = programHistory().rows().size();
    // messages is the running total of message boxes over the whole test; each failure adds one
    // exclamation box with kEffectFailed.
    const auto expectUnchanged = [&](size_t messages) {
        EXPECT_EQ(doc->Bits(), before);
        EXPECT_EQ(recorded(doc).snapshots, 0);
        EXPECT_FALSE(doc->Changed);
        EXPECT_FALSE(doc->BitsRegion.IsEmptyRegion());   // the selection too
        EXPECT_EQ(programHistory().rows().size(), rows);
        EXPECT_TRUE(engineMirrors(*doc));
        ASSERT_EQ(ports.messageBoxes.shown.size(), messages);
        EXPECT_EQ(ports.messageBoxes.shown.back().text, kEffectFailed);
        EXPECT_EQ(ports.messageBoxes.shown.back().icon, platform::MsgIcon::Exclamation);
    };
    {
        // The library's function fails: at once, and from the dialog.
        ZorveliRecorder rec;
        // Every recorded call now reports failure: 17 runs at once, 73 through its dialog.
        rec.setResult(false);
        runEffect(17);
        expectUnchanged(1);
        runEffect(73, [](fLayersEffects& d) { d.cmdOK_Click(); });
        expectUnchanged(2);
    }
    {
        // The library lacks the function.
        ScopedZorveliLib none{ZorveliLib{}};
        runEffect(79);
        expectUnchanged(3);
    }
    {
        // The library "succeeds" with a picture of another size.
        ZorveliLib shrinking = ZorveliRecorder::table();
        shrinking.Sepia = [](EffectSurface& dst, const EffectSurface&, int32_t*) {
            // Reports success with an empty surface; the size mismatch must be treated as a
            // failure.
            dst = EffectSurface{};
            return true;
        };
        ScopedZorveliLib scope(shrinking);
        runEffect(28);
        expectUnchanged(4);
    }
}

// The effect menus of a running program: the item's caption labels the
// step, shortcuts reach the dialog, and nothing happens without a document.
TEST(EffectMenus, ItemsRunTheirEffectsLabelledWithTheirCaptions)
{
    // Temporary program and runtime folders, removed when the test ends.
    QTemporaryDir programDir, runtimeDir;
    ScopedContext context;
    platform::TestPorts ports;
    platform::setProgramFolder(programDir.path().toStdString());
    StartOptions o;
    o.folders = platform::ProgramFolders::inOne(programDir.path().toStdString());
    o.runtimeFolder = runtimeDir.path().toStdString();
    mStart shell(o);
    ASSERT_TRUE(shell.StartApplication());
    fMain* w = shell.main();

    // No document: the label changes, nothing else happens.
    QAction* flipBoth = shell.menus().item("LayerFlip", 2);
    ASSERT_NE(flipBoth, nullptr);
    flipBoth->trigger();
    // Without a document the label is still set, and no message box appears.
    EXPECT_EQ(LastActionName(), "Flip Horizontal && Vertical");
    EXPECT_TRUE(ports.messageBoxes.shown.empty());

    auto* doc = new fImage;
    doc->CreateBlank(4, 3);
    doc->setBits(patternBits(4, 3));
    doc->BitsRegion.Init(0, 0, 4, 3);
    w->addDocument(doc);
    ActiveImage() = doc;
    // The initial state is saved first, so the flip's step becomes undo position 2.
    doc->document().SaveUndoBits(LastActionName());
    const BitsBuffer original = doc->Bits();

    flipBoth->trigger();
    ASSERT_EQ(doc->Undopos(), 2);
    EXPECT_EQ(programHistory().rows().back().Ltext, "Flip Horizontal && Vertical");
    // Flipping both axes of a 4 by 3 picture moves the pixel at (3, 2) to (0, 0).
    EXPECT_EQ(doc->Bits().at(2, 0, 0), original.at(2, 3, 2));

    // Ctrl+F: the swirl's dialog; cancelled, it records nothing.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    std::string caption;
    int32_t min = 0, max = 0;
    {
        // Reads the dialog's title and slider range when it appears; the block bounds how long the
        // watch lasts.
        WhenDialogShows watch([&](fLayersEffects& d) {
            caption = d.windowTitle().toStdString();
            min = d.HS->Min();
            max = d.HS->Max();
        });
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_EQ(caption, "Special Effects - (Swirl)");
    EXPECT_EQ(min, -255);
    EXPECT_EQ(max, 255);
    EXPECT_EQ(LastActionName(), "Swirl");
    // The dismissed dialog adds no undo step: the position stays at 2.
    EXPECT_EQ(doc->Undopos(), 2);

    // Cleared before closing so the close does not meet a changed document.
    doc->Changed = false;
    w->close();
}

// A document window with no main window behind it (as a tool run alone has
// it) still ends an applied effect as one step of its own document, marked
// changed.
TEST(EffectWithoutMainWindow, AnAppliedEffectIsOneStepOfTheDocument)
{
    QTemporaryDir programDir;
    ScopedContext context;
    platform::TestPorts ports;
    platform::setProgramFolder(programDir.path().toStdString());
    effects::registerEffectsLibrary();
    // No engine host exists, as for a document window running without a main window.
    ASSERT_EQ(engineHost(), nullptr);

    fImage doc;
    // A reference, so it shows what is recorded later.
    const auto& seen = recorded(doc);
    doc.CreateBlank(5, 3);
    ASSERT_TRUE(doc.setBits(patternBits(5, 3)));
    ASSERT_TRUE(applyEffectToWindow(doc, {78, 0, 0, 0}, false, "Flip Horizontal"));
    // After a horizontal flip of width 5, pixel (0, 0) holds the pattern byte of column 4.
    EXPECT_EQ(doc.Bits().at(1, 0, 0), patternByte(1, 4, 0));
    EXPECT_EQ(seen.snapshots, 1);
    EXPECT_EQ(seen.label, "Flip Horizontal");
    // Position 1: the effect's step is the document's only one.
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_TRUE(doc.Changed);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    doc.Changed = false;
}

} // namespace
