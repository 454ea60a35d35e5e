// Selection, cut, copy, paste and crop keys on real document windows, with
// the file dialogs and message boxes answered by the test ports.
#include "CommandFixture.h"
#include "program/ProgramContext.h"

#include "documentwindow/StatusPanels.h"

#include <fstream>

namespace tq {
namespace {

using testing::CommandFixture;
using testing::recorded;

namespace fs = std::filesystem;

// Width of the selection's bounding box, or 0 when BoundRect finds nothing. Used as a short check
// of which selection is present: 6 for the whole 6-wide picture, 2 for the box from (1,1) to
// (3,3).
int32_t boxWidth(const cBitRegion& r)
{
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    return r.BoundRect(x1, y1, x2, y2) ? x2 - x1 : 0;
}

} // namespace

// ---- Selection ---------------------------------------------------------------

TEST_F(CommandFixture, SelectAllNoneAndInvert)
{
    fImage* doc = openDocument(6, 4);
    // A 2 x 2 box, so SELECTALL visibly replaces an existing selection.
    doc->BitsRegion.CreateRect(1, 1, 3, 3, 2, false);

    // SELECTALL is one undo step and marks the document changed. The engine then holds the
    // document's Region().
    main->MenuExec("SELECTALL");
    EXPECT_EQ(boxWidth(doc->BitsRegion), 6);
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.Region());
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_TRUE(doc->Changed);

    // Inverting everything leaves nothing: the engine walks the whole picture.
    doc->Changed = false;
    main->MenuExec("INVERTSELECTION");
    EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
    // With nothing selected, the engine gets RegionMain() rather than Region().
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.RegionMain());
    main->MenuExec("INVERTSELECTION");
    EXPECT_EQ(boxWidth(doc->BitsRegion), 6);
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.Region());

    main->MenuExec("SELECTNONE");
    EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.RegionMain());
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_FALSE(doc->Changed);

    // A filter after SELECTNONE changes the whole picture.
    main->MenuExec("INVERT");
    // (5, 3) is the last pixel of the 6 x 4 picture, so reaching it shows that no selection limits
    // the filter.
    EXPECT_EQ(doc->Bits().at(0, 5, 3), 255 - testing::patternByte(0, 5, 3));
}

TEST_F(CommandFixture, SaveAndLoadSelectionThroughTheSelectionsFolder)
{
    const fs::path folder = fs::path(programDir.path().toStdString()) / "Selections";
    fImage* big = openDocument(20, 20);
    big->BitsRegion.CreateRect(4, 4, 18, 18, 2, false);

    // A name typed without an extension gets ".qsf", so the load dialog
    // lists the file again.
    const std::string typed = (folder / "box").string();
    // The file expected on disk: the typed name with ".qsf" appended.
    const std::string file = typed + ".qsf";
    ports.fileDialogs.answerPath(typed);
    main->MenuExec("SAVESELECTION");
    ASSERT_EQ(ports.fileDialogs.saveRequests.size(), 1u);
    const platform::FileDialogRequest& saved = ports.fileDialogs.saveRequests[0];
    EXPECT_EQ(saved.title, "Save selection");
    EXPECT_EQ(saved.filter, "Selection Files (*.qsf)|*.qsf");
    // The dialog opens in the Selections folder under the program folder, which the command
    // creates (checked just below).
    EXPECT_EQ(fs::path(saved.initialDir), folder);
    EXPECT_TRUE(saved.overwritePrompt);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(file));
    // Only the extended name is written, never the bare typed one.
    EXPECT_FALSE(fs::exists(typed));

    // Loaded into a smaller picture, only the part inside it stays.
    fImage* small = openDocument(10, 8);
    ports.fileDialogs.answerPath(file);
    main->MenuExec("LOADSELECTION");
    ASSERT_EQ(ports.fileDialogs.openRequests.size(), 1u);
    EXPECT_EQ(ports.fileDialogs.openRequests[0].title, "Load selection");
    EXPECT_EQ(ports.fileDialogs.openRequests[0].fileName, file);   // the dialog keeps its last name
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(small->BitsRegion.BoundRect(x1, y1, x2, y2));
    // The saved box from (4,4) to (18,18) is clipped to the 10 x 8 picture, giving (4, 4, 10, 8).
    // Loading adds no undo step.
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{4, 4, 10, 8}));
    EXPECT_EQ(main->cFilter.BitsRegion(), small->BitsRegion.Region());
    EXPECT_EQ(recorded(small).snapshots, 0);

    // A selection lying wholly outside leaves nothing selected.
    big->BitsRegion.Init(0, 0, 20, 20);
    big->BitsRegion.CreateRect(12, 12, 16, 16, 2, false);
    activate(big);
    ports.fileDialogs.answerPath(file);
    main->MenuExec("SAVESELECTION");
    activate(small);
    ports.fileDialogs.answerPath(file);
    main->MenuExec("LOADSELECTION");
    EXPECT_TRUE(small->BitsRegion.IsEmptyRegion());
    EXPECT_EQ(main->cFilter.BitsRegion(), small->BitsRegion.RegionMain());

    // Cancel changes nothing; a file that is no selection keeps the old one.
    small->BitsRegion.CreateRect(1, 1, 3, 3, 2, false);
    // After a cancelled load the 2-wide box from (1,1) to (3,3) is still there.
    ports.fileDialogs.answerCancel();
    main->MenuExec("LOADSELECTION");
    EXPECT_EQ(boxWidth(small->BitsRegion), 2);
    const std::string junk = (folder / "junk.qsf").string();
    std::ofstream(junk, std::ios::binary) << "not a selection";
    ports.fileDialogs.answerPath(junk);
    // Checked before the load, so the single message counted below comes from reading the junk
    // file, and its text must name that file.
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    main->MenuExec("LOADSELECTION");
    EXPECT_EQ(boxWidth(small->BitsRegion), 2);
    // Not in silence.
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
    EXPECT_NE(ports.messageBoxes.shown[0].text.find(junk), std::string::npos);
    // A device picked by mistake is refused without being read.
    ports.fileDialogs.answerPath("/dev/zero");
    main->MenuExec("LOADSELECTION");
    EXPECT_EQ(boxWidth(small->BitsRegion), 2);
    EXPECT_EQ(ports.messageBoxes.shown.size(), 2u);
    // A name with an extension of its own keeps it.
    ports.fileDialogs.answerPath((folder / "keep.sel").string());
    main->MenuExec("SAVESELECTION");
    EXPECT_TRUE(fs::exists(folder / "keep.sel"));
}

// ---- Cut, copy, paste --------------------------------------------------------

TEST_F(CommandFixture, CutTakesTheSelectionAsOneChange)
{
    fImage* doc = openDocument(6, 5);
    doc->BitsRegion.CreateRect(1, 1, 4, 4, 2, false);
    // The engine gets the same selection as the document, so CUT works on the 3 x 3 box from (1,1)
    // to (4,4).
    main->cFilter.setBitsRegion(doc->BitsRegion.walkRegion());
    // Pump runs are counted from here, and CUT must cause exactly one.
    const int pumps = ports.pump.runs;
    main->MenuExec("CUT");
    EXPECT_EQ(ports.pump.runs - pumps, 1);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    ASSERT_EQ(ClipBits().width(), 3);
    ASSERT_EQ(ClipBits().height(), 3);
    // Clip pixel (0,0) is the picture's pixel (1,1), so the clip starts at the box's corner.
    EXPECT_EQ(ClipBits().at(0, 0, 0), testing::patternByte(0, 1, 1));
    // Channel 3 is 0 here. In the ellipse test, 255 in that channel marks a pixel outside the
    // selection.
    EXPECT_EQ(ClipBits().at(3, 2, 2), 0);
    const BitsBuffer after = doc->Bits();
    // Pixels inside the box are zeroed in the document, while (4,4), past the box's exclusive
    // edge, keeps its value.
    EXPECT_EQ(after.at(2, 2, 2), 0);                               // blacked out
    EXPECT_EQ(after.at(2, 4, 4), testing::patternByte(2, 4, 4));   // outside: kept
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_TRUE(doc->Changed);
    EXPECT_TRUE(engineMirrors(*doc));
    EXPECT_TRUE(programSettings().SelectionMoveFromClip);
}

// The pump hook either closes the document being cut or copied, or makes another one current. In
// both cases the command must take nothing: the clip keeps its width and neither document gains a
// step.
TEST_F(CommandFixture, CutOrCopyTakesNothingWhenThePumpClosesOrLeavesItsDocument)
{
    for (const char* key : {"CUT", "COPY"}) {
        for (const bool closes : {true, false}) {
            SCOPED_TRACE(std::string(key) + (closes ? ", closed" : ", another made current"));
            fImage* other = openDocument(4, 4);
            fImage* doc = openDocument(6, 5);
            activate(doc);
            doc->BitsRegion.CreateRect(1, 1, 4, 4, 2, false);
            main->cFilter.setBitsRegion(doc->BitsRegion.walkRegion());
            // The clip width is read before the command so that "unchanged" can be checked
            // whatever earlier passes left in the clip.
            const int clipWidth = ClipBits().width();
            ports.pump.onRun = [&] {
                if (closes) closeDocument(doc);
                else activate(other);
            };
            main->MenuExec(key);
            // The hook is cleared so it cannot fire during the cleanup calls below.
            ports.pump.onRun = nullptr;
            EXPECT_EQ(ClipBits().width(), clipWidth);
            EXPECT_EQ(other->Bits(), testing::patternBits(4, 4));
            EXPECT_EQ(recorded(other).snapshots, 0);
            // The document was left open only when the hook switched documents, so only then is it
            // checked and closed here.
            if (!closes) {
                EXPECT_EQ(doc->Bits(), testing::patternBits(6, 5));
                EXPECT_EQ(recorded(doc).snapshots, 0);
                closeDocument(doc);
            }
            closeDocument(other);
        }
    }
}

TEST_F(CommandFixture, CutOrCopyOfLessThanTwoByTwoIsRefusedWithoutAStep)
{
    fImage* doc = openDocument(6, 5);
    // Each selection starts at (1,1) with an exclusive end: (2,5) gives 1 x 4 and (5,2) gives 4 x
    // 1, each too narrow in one direction. x2 = 0 means nothing is selected.
    const struct {
        const char* key;
        int x2, y2;   // selection from (1, 1); 0: nothing selected
        const char* message;
    } cases[] = {
        {"CUT", 0, 0, "Minimum cut size: 2 x 2"},
        {"CUT", 2, 5, "Minimum cut size: 2 x 2"},
        {"COPY", 5, 2, "Minimum copy size: 2 x 2"},
        {"COPY", 0, 0, "Minimum copy size: 2 x 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The region is reset on each pass so an earlier case's box cannot carry over.
        doc->BitsRegion.Init(0, 0, 6, 5);
        if (c.x2) doc->BitsRegion.CreateRect(1, 1, c.x2, c.y2, 2, false);
        ports.messageBoxes.shown.clear();
        main->MenuExec(c.key);
        ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(ports.messageBoxes.shown[0].text, c.message);
        EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
        EXPECT_EQ(ports.messageBoxes.shown[0].icon, platform::MsgIcon::Information);
        EXPECT_EQ(recorded(doc).snapshots, 0);
        EXPECT_FALSE(doc->Changed);
        EXPECT_EQ(doc->Bits(), testing::patternBits(6, 5));
        // No case fills the clip, so it stays unallocated.
        EXPECT_FALSE(ClipBits().allocated());
    }
}

TEST_F(CommandFixture, CopyOfAnEllipseMarksTheCornersAndLeavesTheDocument)
{
    fImage* doc = openDocument(12, 12);
    // An ellipse filling the 12 x 12 picture. Its bounding box sets the clip size checked below.
    doc->BitsRegion.CreateEllipse(0, 0, 12, 12, 2, false);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    main->MenuExec("COPY");
    ASSERT_EQ(ClipBits().width(), x2 - x1);
    ASSERT_EQ(ClipBits().height(), y2 - y1);
    // The clip's corner lies outside the ellipse: channel 3 is 255 there and channel 1 is zeroed.
    EXPECT_EQ(ClipBits().at(3, 0, 0), 255);   // outside the ellipse: not part of the clip
    EXPECT_EQ(ClipBits().at(1, 0, 0), 0);
    // The centre (6,6), shifted by the box origin, lies inside: channel 3 is 0 and channel 1 keeps
    // the picture's byte.
    EXPECT_EQ(ClipBits().at(3, 6 - x1, 6 - y1), 0);
    EXPECT_EQ(ClipBits().at(1, 6 - x1, 6 - y1), testing::patternByte(1, 6, 6));
    EXPECT_EQ(doc->Bits(), testing::patternBits(12, 12));
    EXPECT_EQ(recorded(doc).snapshots, 0);
    EXPECT_FALSE(doc->Changed);

    // CROP of the same selection keeps every pixel of the box, corners too.
    main->MenuExec("CROP");
    ASSERT_EQ(doc->PictureWidth(), x2 - x1);
    // The cropped picture's (0,0) is the source's (x1, y1), so the corners cut off by the ellipse
    // survive the crop.
    EXPECT_EQ(doc->Bits().at(1, 0, 0), testing::patternByte(1, x1, y1));
    EXPECT_EQ(recorded(doc).snapshots, 1);
}

TEST_F(CommandFixture, PasteLetsTheClipFloatWithNoToolAndNoStep)
{
    fImage* doc = openDocument(6, 5);
    // Mouse scrolling is switched on in both the main window and the document, so PASTE switching
    // it off can be seen.
    main->EnableMouseScrolling();
    doc->setMouseScroll(true);
    main->MenuExec("PASTE");
    EXPECT_TRUE(PasteFloating());
    EXPECT_TRUE(programSettings().SelectionMoveFromClip);
    EXPECT_EQ(programSettings().ToolName.text(), "");
    EXPECT_FALSE(main->HandScrollButtonPressed());
    EXPECT_FALSE(doc->MouseScroll());
    EXPECT_EQ(recorded(doc).snapshots, 0);
    EXPECT_FALSE(doc->Changed);
}

// ---- Crop ---------------------------------------------------------------------

TEST_F(CommandFixture, CropNeedsABoxLargerThanTwoInOneDirection)
{
    // A crop needs a width or a height above 2, with x2 and y2 exclusive. 2 x 50 passes on its
    // height and 5 x 2 on its width, while 2 x 2 and an empty selection are refused.
    const struct {
        int x1, y1, x2, y2;
        bool crops;
    } cases[] = {
        {3, 4, 5, 54, true},    // 2 x 50: the height passes
        {3, 4, 8, 6, true},     // 5 x 2
        {3, 4, 5, 6, false},    // 2 x 2
        {0, 0, 0, 0, false},    // nothing selected
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y2);
        // A fresh 10 x 60 document for each case, closed again at the end of the pass.
        fImage* doc = openDocument(10, 60);
        if (c.x2) doc->BitsRegion.CreateRect(c.x1, c.y1, c.x2, c.y2, 2, false);
        main->MenuExec("CROP");
        if (c.crops) {
            const int w = c.x2 - c.x1, h = c.y2 - c.y1;
            ASSERT_EQ(doc->PictureWidth(), w);
            ASSERT_EQ(doc->PictureHeight(), h);
            EXPECT_EQ(doc->Bits().at(1, 0, 0), testing::patternByte(1, c.x1, c.y1));
            // The last cropped pixel is the source's (x2-1, y2-1). For example, (3,4) to (8,6)
            // yields a 5 x 2 picture whose pixel (4,1) is source pixel (7,5).
            EXPECT_EQ(doc->Bits().at(2, w - 1, h - 1), testing::patternByte(2, c.x2 - 1, c.y2 - 1));
            // The Size panel shows the new size, for example "5x2".
            EXPECT_EQ(doc->sbInfo->panelText(QStringLiteral("Size")), QStringLiteral("%1x%2").arg(w).arg(h));
            EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
            EXPECT_EQ(recorded(doc).snapshots, 1);
            EXPECT_TRUE(doc->Changed);
        } else {
            EXPECT_EQ(doc->Bits(), testing::patternBits(10, 60));
            EXPECT_EQ(recorded(doc).snapshots, 0);
            EXPECT_FALSE(doc->Changed);
        }
        EXPECT_TRUE(engineMirrors(*doc));
        closeDocument(doc);
    }
}

TEST_F(CommandFixture, NewImageFromCropTwiceGivesTwoNewDocuments)
{
    fImage* source = openDocument(10, 8, "/pictures/source.png");
    // The panel is given a marker text so the test can see that the command leaves the source's
    // own panel alone.
    source->sbInfo->setPanelText(QStringLiteral("Size"), QStringLiteral("source"));
    source->BitsRegion.CreateRect(2, 1, 7, 5, 2, false);
    main->cFilter.setBitsRegion(source->BitsRegion.walkRegion());

    main->MenuExec("NEWIMAGEFROMCROP");
    fImage* first = activeDocument();
    ASSERT_NE(first, source);
    // Each command makes its new document current, so the source must be made current again before
    // the second crop.
    activate(source);
    main->MenuExec("NEWIMAGEFROMCROP");
    fImage* second = activeDocument();
    ASSERT_NE(second, source);
    ASSERT_NE(second, first);
    EXPECT_EQ(documentCount(), 3);

    for (fImage* d : {first, second}) {
        EXPECT_EQ(d->windowTitle(), "New Image Document");
        EXPECT_EQ(d->Tag, "");
        EXPECT_EQ(d->PictureWidth(), 5);
        EXPECT_EQ(d->PictureHeight(), 4);
        // The box from (2,1) to (7,5) gives 5 x 4 copies whose pixel (0,0) is source pixel (2,1).
        EXPECT_EQ(d->Bits().at(0, 0, 0), testing::patternByte(0, 2, 1));
        EXPECT_TRUE(d->Changed);
        EXPECT_TRUE(d->BitsRegion.IsEmptyRegion());
        EXPECT_NE(d->MeID, source->MeID);
        // Each new document has its first snapshot written to disk.
        EXPECT_TRUE(fs::exists(snapshotPath(*d, 0)));
    }
    EXPECT_NE(first->MeID, second->MeID);
    EXPECT_EQ(ActiveImage().data(), second);
    EXPECT_TRUE(engineMirrors(*second));

    // The source keeps its pixels, selection, history and changed mark.
    EXPECT_EQ(source->Bits(), testing::patternBits(10, 8));
    EXPECT_EQ(boxWidth(source->BitsRegion), 5);
    EXPECT_EQ(recorded(source).snapshots, 0);
    EXPECT_FALSE(source->Changed);
    EXPECT_EQ(source->sbInfo->panelText(QStringLiteral("Size")), QStringLiteral("source"));
}

} // namespace tq
