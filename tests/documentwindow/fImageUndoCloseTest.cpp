// The document window's undo steps, clipboard, saving and closing, driven
// through real windows in the main window's MDI area; message boxes, the
// save dialog and the clipboard are answered by the test ports.
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/Settings.h"
#include "documentwindow/StatusPanels.h"
#include "document/UndoStore.h"
#include "documentwindow/fImage.h"
#include "mainwindow/fMain.h"
#include "toolwindows/fPanView.h"
#include "platform/Folders.h"
#include "support/TestPorts.h"
#include "platform/TextWidth.h"
#include "FileSizeLimit.h"
#include "document/HistoryModel.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/resource.h>

namespace tq {
namespace {

namespace fs = std::filesystem;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

// A picture whose every pixel tells the state apart; the marker byte is set
// too, so a copy that carried it along would show.
void paint(fImage& doc, uint8_t tag)
{
    // Channel 0 carries the tag that shows() reads back. Channels 1 and 2 vary with x and y, so a
    // shifted or flipped copy would differ. Channel 3 alternates 255 and 0 like a checkerboard:
    // (0,0) gets 0 and (1,0) gets 255.
    BitsBuffer b = doc.Bits();
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            b.at(0, x, y) = tag;
            b.at(1, x, y) = static_cast<uint8_t>(x * 9 + 1);
            b.at(2, x, y) = static_cast<uint8_t>(y * 11 + 2);
            b.at(3, x, y) = (x + y) % 2 ? 255 : 0;
        }
    doc.setBits(b);
}

// Checks only channel 0 of the first and the last pixel, which paint() sets to the tag everywhere.
// An unallocated buffer counts as showing no tag.
bool shows(const fImage& doc, uint8_t tag)
{
    const BitsBuffer b = doc.Bits();
    return b.allocated() && b.at(0, 0, 0) == tag && b.at(0, b.width() - 1, b.height() - 1) == tag;
}

// Reads the whole file as raw bytes. A missing file gives an empty vector, because the stream then
// yields nothing.
std::vector<uint8_t> slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocumentSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AskSave is on for every test, so closing a changed document asks by default. Cases that
        // need it off set it themselves.
        programSettings().AskSave = true;
        main = std::make_unique<fMain>();
        main->show();
    }
    void TearDown() override
    {
        // Windows destroyed with the main window take their snapshots along.
        main.reset();
    }

    // A document numbered `number` with its opening snapshot, as a maker
    // leaves it.
    fImage* open(int32_t number, int w, int h, uint8_t tag)
    {
        // The count is set first so the new document carries `number` as its id. The snapshot
        // files, stepsOnDisk(number) and the history's ImageID checked by the tests are keyed by
        // it.
        DocumentCount() = number;
        auto* doc = new fImage;
        doc->CreateBlank(w, h);
        paint(*doc, tag);
        doc->Tag = "/pictures/doc" + std::to_string(number) + ".png";
        main->addDocument(doc);
        // Records the opening state as step 0, so a fresh document has Undopos 1, UndoMax 1 and
        // one snapshot file.
        doc->document().SaveUndoBits("Original");
        return doc;
    }
    // A finished command on the document: the common end records the step.
    void act(fImage* doc, uint8_t tag, const std::string& name)
    {
        paint(*doc, tag);
        // The engine gets the painted pixels before Update, as after a real command. The checks
        // compare cFilter's bits with the document's.
        main->cFilter.setBits(doc->Bits());
        // Update with UndoStep::Record advances Undopos, writes the new state's snapshot and adds
        // a history row under `name`.
        main->Update(doc->document(), Repaint::Picture, UndoStep::Record, name);
    }
    void activate(fImage* doc) { main->mdiArea()->setActiveSubWindow(window(doc)); }
    // The MDI area wraps each document in a QMdiSubWindow that becomes its parent widget.
    static QMdiSubWindow* window(fImage* doc) { return qobject_cast<QMdiSubWindow*>(doc->parentWidget()); }
    static fs::path snapshot(int32_t id, int step) { return UndoSnapshotFile::path(platform::programFolder(), id, step); }
    static std::vector<int> stepsOnDisk(int32_t id)
    {
        std::vector<int> steps;
        // Probes indices 0 through kMaxSteps + 1, one beyond the cap, so a file left past the last
        // kept step would show in the result.
        for (int i = 0; i <= UndoStore::kMaxSteps + 1; ++i)
            if (fs::exists(snapshot(id, i))) steps.push_back(i);
        return steps;
    }
    static std::vector<std::string> rows()
    {
        std::vector<std::string> r;
        // Only the left-hand text of each history row is compared.
        for (const HistoryRow& row : programHistory().rows()) r.push_back(row.Ltext);
        return r;
    }
    // Closes the document's window as its close button does; true when it
    // went.
    bool closeWindow(fImage* doc)
    {
        // The QPointer turns null once the subwindow is destroyed. Sending DeferredDelete events
        // runs any pending deleteLater first, so the result also proves the window is really gone;
        // close() returning true alone would not.
        QPointer<QMdiSubWindow> sub = window(doc);
        const bool closed = sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed && sub.isNull();
    }
    static std::string prompt(const std::string& tag)
    {
        // CompactPath shortens the path to 400 width units of the screen text measure. A short tag
        // therefore comes through whole, and a long one gets an ellipsis.
        return Module8::CompactPath(screenTextWidth(), tag, 400) +
               "\r\n\r\nThis image has changed.\r\nDo you want to save it ?";
    }

    // A fresh context for each test: settings, history, counters.
    ScopedContext context;
    // Declared after context, so it is destroyed before the context even without TearDown.
    std::unique_ptr<fMain> main;
};

TEST_F(DocumentSteps, CountersPicturesAndRowsFollowActionsUndoAndRedo)
{
    platform::TestPorts ports;
    fImage* doc = open(1, 4, 3, 10);
    // One expected state: Undopos, UndoMax, the tag shown, the snapshot indices on disk, and the
    // history row that the position marker points at.
    struct Expect {
        const char* what;
        int pos, max;
        uint8_t tag;
        std::vector<int> files;
        int marker;
    };
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(doc->Undopos(), e.pos);
        EXPECT_EQ(doc->UndoMax(), e.max);
        EXPECT_TRUE(shows(*doc, e.tag));
        EXPECT_EQ(stepsOnDisk(1), e.files);
        EXPECT_EQ(programHistory().Pindicator().row, e.marker);
        // The engine works on what the document shows.
        EXPECT_EQ(main->cFilter.Bits(), doc->Bits());
    };
    // After opening there is one state and one file, and the marker is on the Original row. The
    // status panel counts that state as one action.
    check({"open", 1, 1, 10, {0}, 0});
    EXPECT_EQ(doc->sbInfo->panelText(2), "Total Actions: 1");

    act(doc, 20, "Invert");
    act(doc, 30, "Blur");
    // Each action adds a state. Positions 1, 2 and 3 hold tags 10, 20 and 30 in snapshot files 0,
    // 1 and 2, and the marker sits on row 2, the newest; the marker row is always Undopos - 1.
    check({"two actions", 3, 3, 30, {0, 1, 2}, 2});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "Invert", "Blur"}));
    EXPECT_EQ(programHistory().ImageID, 1);

    // Undo moves back one position but keeps UndoMax and every file, so the later state stays
    // redoable. The action count in panel 2 follows Undopos, not UndoMax.
    EXPECT_TRUE(doc->UndoBits());
    check({"undo", 2, 3, 20, {0, 1, 2}, 1});
    EXPECT_EQ(doc->sbInfo->panelText(2), "Total Actions: 2");
    EXPECT_EQ(doc->sbInfo->panelText(QStringLiteral("Pixel")), "4x3");
    EXPECT_TRUE(SaveUndoOnNudge());
    EXPECT_TRUE(doc->UndoBits());
    check({"undo again", 1, 3, 10, {0, 1, 2}, 0});
    // At position 1 there is nothing earlier: UndoBits returns false and changes nothing.
    EXPECT_FALSE(doc->UndoBits());
    check({"undo at the opening state", 1, 3, 10, {0, 1, 2}, 0});
    EXPECT_EQ(doc->sbInfo->panelText(2), "Total Actions: 1");
    // Redo from position 1 returns to position 2 (tag 20). The undo that follows brings the
    // document back to position 1 before the new action.
    EXPECT_TRUE(doc->RedoBits());
    check({"redo", 2, 3, 20, {0, 1, 2}, 1});
    EXPECT_TRUE(doc->UndoBits());

    // An action below the newest state drops every later state. UndoMax becomes the new position
    // 2, snapshot 2 is deleted, snapshot 1 now holds Sharpen, and the history loses Invert and
    // Blur.
    act(doc, 50, "Sharpen");
    check({"new action after two undos", 2, 2, 50, {0, 1}, 1});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "Sharpen"}));
    EXPECT_FALSE(doc->RedoBits()) << "the dropped branch never comes back";
    check({"redo at the newest step", 2, 2, 50, {0, 1}, 1});
    EXPECT_TRUE(doc->Changed);
}

TEST_F(DocumentSteps, SnapshotFileIsNamedByDocumentAndStepAndHoldsHeaderAndBuffer)
{
    fImage* doc = open(3, 3, 2, 0);
    // Seven actions after the opening state make step 7 of document 3 the newest snapshot, which
    // is the file checked below.
    for (int k = 1; k <= 7; ++k) act(doc, static_cast<uint8_t>(k), "step");
    const fs::path f = fs::path(platform::programFolder()) / "Temp" / "b000307.dat";
    ASSERT_TRUE(fs::exists(f));
    const std::vector<uint8_t> bytes = slurp(f);
    // The file holds a 40-byte header followed by the pixel buffer. The bytes after the header
    // must equal the shown buffer up to the file's end.
    ASSERT_EQ(bytes.size(), 208u);
    const std::vector<uint8_t> header = {40, 0, 0, 0, 7, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), header);
    // Header bytes 16 through 39 are all zero.
    EXPECT_TRUE(std::all_of(bytes.begin() + 16, bytes.begin() + 40, [](uint8_t b) { return b == 0; }));
    const BitsBuffer shown = doc->Bits();
    EXPECT_TRUE(std::equal(bytes.begin() + 40, bytes.end(), shown.data()));
}

TEST_F(DocumentSteps, TwoHundredStepsAtMost)
{
    fImage* doc = open(4, 3, 2, 0);
    // 205 actions on top of the opening state give 206 states, tagged 0 through 205. With 200
    // kept, the six oldest (tags 0 to 5) are dropped.
    for (int k = 1; k <= 205; ++k) act(doc, static_cast<uint8_t>(k), "step " + std::to_string(k));
    EXPECT_EQ(doc->Undopos(), 200);
    EXPECT_EQ(doc->UndoMax(), 200);
    EXPECT_EQ(doc->sbInfo->panelText(2), "Total Actions: 200");
    // The kept snapshots occupy indices 0 to 199, with no gap and none past them.
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(stepsOnDisk(4), expected);
    // The oldest snapshot there is (state 6) is the one "Original" names.
    EXPECT_EQ(UndoSnapshotFile::read(snapshot(4, 0))->at(0, 0, 0), 6);
    ASSERT_EQ(programHistory().rowCount(), 200);
    // Row 1 names the state after tag 6, so history rows are dropped in step with the files. Row 0
    // is the oldest kept state and row 199 the newest action.
    EXPECT_EQ(programHistory().row(1).Ltext, "step 7");
    EXPECT_EQ(programHistory().row(199).Ltext, "step 205");
}

TEST_F(DocumentSteps, UndoAcrossASizeChangeTakesTheSizeAndEmptiesTheSelection)
{
    // The picture starts at 6 x 4. After Invert it is cropped to 2 x 3, so undoing the crop
    // restores a different size.
    fImage* doc = open(5, 6, 4, 10);
    act(doc, 20, "Invert");
    // A crop: the document takes a smaller picture.
    doc->CreateBlank(2, 3);
    paint(*doc, 30);
    doc->BitsRegion.Init(0, 0, 2, 3);
    act(doc, 30, "Crop");

    // A selection exists just before the undo, so its emptying below comes from the undo.
    doc->BitsRegion.CreateRect(0, 0, 1, 1, 2, true);
    ASSERT_FALSE(doc->BitsRegion.IsEmptyRegion());
    ASSERT_TRUE(doc->UndoBits());
    EXPECT_EQ(doc->PictureWidth(), 6);
    EXPECT_EQ(doc->PictureHeight(), 4);
    EXPECT_TRUE(shows(*doc, 20));
    EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
    // With no selection the engine gets RegionMain, the whole-picture region.
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.RegionMain());
    EXPECT_EQ(doc->sbInfo->panelText(QStringLiteral("Pixel")), "6x4");

    // Without a size change the selection stays.
    doc->BitsRegion.CreateRect(1, 1, 3, 3, 2, true);
    // Undo from tag 20 to tag 10 keeps the 6 x 4 size. The engine therefore receives the kept
    // selection's Region().
    ASSERT_TRUE(doc->UndoBits());
    EXPECT_TRUE(shows(*doc, 10));
    EXPECT_FALSE(doc->BitsRegion.IsEmptyRegion());
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.Region());

    // Two redos go from tag 10 through tag 20 back to the cropped state. The buffer itself is 2
    // wide, not only the reported size.
    ASSERT_TRUE(doc->RedoBits());
    ASSERT_TRUE(doc->RedoBits());
    EXPECT_EQ(doc->PictureWidth(), 2);
    EXPECT_EQ(doc->PictureHeight(), 3);
    EXPECT_EQ(doc->Bits().width(), 2);
}

TEST_F(DocumentSteps, DamagedSnapshotLeavesPictureAndCounters)
{
    fImage* doc = open(6, 3, 2, 10);
    act(doc, 20, "Invert");
    { std::ofstream(snapshot(6, 0), std::ios::binary | std::ios::trunc) << "not a snapshot"; }
    // The ports are installed after the damage, so the only message they capture comes from the
    // undo.
    platform::TestPorts ports;
    EXPECT_FALSE(doc->UndoBits());
    // A failed undo leaves Undopos, the picture and its size as they were.
    EXPECT_EQ(doc->Undopos(), 2);
    EXPECT_TRUE(shows(*doc, 20));
    EXPECT_EQ(doc->PictureWidth(), 3);
    // Not in silence: the user is told why Undo did nothing.
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, fImage::kStepMissing);
    EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
}

// 4 KB of a snapshot zeroed on disk, its size kept: undo says the step
// cannot be restored instead of showing black pixels.
TEST_F(DocumentSteps, ASnapshotZeroedOnDiskIsToldAndNotShown)
{
    // A 64 x 48 picture makes the snapshot long enough that the zeroed run starting at offset 2000
    // lies inside it, past the 40-byte header.
    fImage* doc = open(7, 64, 48, 10);
    act(doc, 20, "Invert");
    const fs::path file = snapshot(7, 0);
    const auto size = fs::file_size(file);
    {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(2000);
        const std::string zeros(4096, '\0');
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    // The file length is unchanged, so the damage can only be found from the content, not from the
    // size.
    ASSERT_EQ(fs::file_size(file), size);
    platform::TestPorts ports;
    EXPECT_FALSE(doc->UndoBits());
    EXPECT_EQ(doc->Undopos(), 2);
    EXPECT_TRUE(shows(*doc, 20));
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, fImage::kStepMissing);
}

TEST_F(DocumentSteps, StepWhoseSnapshotCannotBeWrittenStillCountsAndIsToldOnce)
{
    platform::TestPorts ports;
    fImage* doc = open(16, 6, 5, 10);
    act(doc, 20, "A");
    act(doc, 30, "B");
    // Two undos from position 3 leave the document at position 1. UndoMax is still 3, and
    // snapshots 1 and 2 stay on disk for redo.
    ASSERT_TRUE(doc->UndoBits());
    ASSERT_TRUE(doc->UndoBits());
    ASSERT_EQ(doc->UndoMax(), 3);
    // Cleared so that a true value below can only come from the step recorded under the size
    // limit.
    doc->Changed = false;
    {
        // A full disk: every snapshot write fails from here on.
        ScopedFileSizeLimit full(64);
        // The expected message carries strerror(EFBIG), the error a write past such a limit gets.
        // N still goes in at position 2 even though its snapshot cannot be written.
        act(doc, 50, "N");
        // The step counts as the undo rules say: redo branch dropped,
        // counters advanced, document changed.
        EXPECT_EQ(doc->Undopos(), 2);
        EXPECT_EQ(doc->UndoMax(), 2);
        EXPECT_TRUE(doc->Changed);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "N"}));
        // Snapshots 1 and 2 go with the dropped branch, and the failed write leaves no file at
        // index 1, so only the opening snapshot remains.
        EXPECT_EQ(stepsOnDisk(16), (std::vector<int>{0})) << "no stale step is left under the new step's number";
        ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
        const std::string& told = ports.messageBoxes.shown[0].text;
        // The message names the snapshot folder and the system's text for EFBIG.
        EXPECT_NE(told.find(UndoSnapshotFile::folder(platform::programFolder()).string()), std::string::npos) << told;
        EXPECT_NE(told.find(std::strerror(EFBIG)), std::string::npos) << told;
        EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");

        // Redo has nothing to bring back over the newest change.
        EXPECT_FALSE(doc->RedoBits());
        EXPECT_TRUE(shows(*doc, 50));

        // M is recorded at position 3, and its snapshot fails too. The failure was already
        // reported, so no second box appears.
        act(doc, 60, "M");
        EXPECT_EQ(doc->Undopos(), 3);
        EXPECT_EQ(ports.messageBoxes.shown.size(), 1u) << "told once per run";
    }
    // Undo to the step without a snapshot says why it was never kept, and
    // changes nothing.
    EXPECT_FALSE(doc->UndoBits());
    EXPECT_EQ(doc->Undopos(), 3);
    EXPECT_TRUE(shows(*doc, 60));
    ASSERT_EQ(ports.messageBoxes.shown.size(), 2u);
    EXPECT_EQ(ports.messageBoxes.shown[1].text,
              "This step cannot be restored: it could not be kept, because the folder " +
                  UndoSnapshotFile::folder(platform::programFolder()).string() + " cannot be written.");
    EXPECT_EQ(ports.messageBoxes.shown[1].title, "Talvex Quarlend");

    // Closing still asks about the unsaved change.
    ports.messageBoxes.answers.push_back(MsgResult::Cancel);
    EXPECT_FALSE(closeWindow(doc));
    ASSERT_EQ(ports.messageBoxes.shown.size(), 3u);
    EXPECT_EQ(ports.messageBoxes.shown[2].text, prompt(doc->Tag));
    // Cleared so the window no longer counts as changed when the main window is destroyed.
    doc->Changed = false;
}

TEST_F(DocumentSteps, ActivationShowsTheDocumentsHistory)
{
    auto* navigator = new fPanView(main.get());   // owned by the main window
    navigator->show();
    // Two documents: 7 with two actions and 8 with one. The one opened last is active, so its
    // history is shown.
    fImage* a = open(7, 3, 2, 10);
    act(a, 11, "A1");
    act(a, 12, "A2");
    fImage* b = open(8, 3, 2, 20);
    act(b, 21, "B1");
    EXPECT_EQ(programHistory().ImageID, 8);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "B1"}));

    // Activation replaces the history rows with the document's own and puts the marker at its
    // Undopos - 1, here 3 - 1 = 2.
    activate(a);
    EXPECT_EQ(programHistory().ImageID, 7);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "A1", "A2"}));
    EXPECT_EQ(programHistory().Pindicator().row, 2);
    activate(b);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "B1"}));

    // Closing a document whose history is not shown leaves the shown rows.
    a->Changed = false;
    ASSERT_TRUE(closeWindow(a));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Original", "B1"}));
    // Closing deletes only the closed document's snapshots; document 8 keeps snapshots 0 and 1.
    EXPECT_TRUE(stepsOnDisk(7).empty());
    EXPECT_EQ(stepsOnDisk(8), (std::vector<int>{0, 1}));
    // One document is still open: the navigator still shows it.
    QCoreApplication::processEvents();
    const auto navigatorMiddle = [navigator] {
        // The alpha bits are forced on in both the pixel and the background colour, so only the
        // colour is compared.
        return navigator->pp->Picture.pixel(navigator->pp->width() / 2, navigator->pp->height() / 2) | 0xFF000000u;
    };
    EXPECT_TRUE(navigator->ClipRct->isVisibleTo(navigator));
    EXPECT_NE(navigatorMiddle(), NavigatorArea::kBackColor | 0xFF000000u);

    b->Changed = false;
    ASSERT_TRUE(closeWindow(b));
    // After the last close the history keeps one row, hidden, rather than emptying.
    EXPECT_EQ(programHistory().rowCount(), 1);
    EXPECT_FALSE(programHistory().row(0).visible);
    // The last document clears the navigator: background only, no outline.
    QCoreApplication::processEvents();
    EXPECT_FALSE(navigator->ClipRct->isVisibleTo(navigator));
    EXPECT_EQ(navigator->ViewRect(), RectI{});
    EXPECT_EQ(navigatorMiddle(), NavigatorArea::kBackColor | 0xFF000000u);
}

TEST_F(DocumentSteps, PromptOnlyForAChangedDocumentWithARecordedAction)
{
    // Each case gives AskSave, the Changed flag, the actions recorded, the undos after them, and
    // whether closing should ask.
    struct Case {
        const char* what;
        bool askSave, changed;
        int actions, undos;
        bool asks;
    };
    const Case cases[] = {
        {"changed with an action", true, true, 1, 0, true},
        {"not asked for", false, true, 1, 0, false},
        {"not changed", true, false, 1, 0, false},
        {"only the opening state", true, true, 0, 0, false},
        {"undone back to the opening state", true, true, 2, 2, false},
    };
    // Numbers 21 onward keep each case's snapshot files apart.
    int32_t number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::TestPorts ports;
        // A No is queued in case the prompt comes, so a case that asks still closes without
        // saving.
        ports.messageBoxes.answers.push_back(MsgResult::No);
        programSettings().AskSave = c.askSave;
        fImage* doc = open(++number, 3, 2, 1);
        for (int k = 0; k < c.actions; ++k) act(doc, static_cast<uint8_t>(k + 2), "x");
        // The case with two actions and two undos is back at Undopos 1, where no action is
        // counted, so it does not ask despite Changed.
        for (int k = 0; k < c.undos; ++k) doc->UndoBits();
        doc->Changed = c.changed;
        EXPECT_TRUE(closeWindow(doc));
        EXPECT_EQ(ports.messageBoxes.shown.size(), c.asks ? 1u : 0u);
        // Every case, asked or not, removes the document's snapshots on close.
        EXPECT_TRUE(stepsOnDisk(number).empty());
    }
}

TEST_F(DocumentSteps, PromptTextAndCancelKeepsTheWindow)
{
    platform::TestPorts ports;
    fImage* doc = open(30, 3, 2, 1);
    act(doc, 2, "Invert");
    // The path is far wider than 400 width units, so the prompt must shorten it.
    doc->Tag = "/home/ann/" + std::string(120, 'p') + "/holiday/beach.png";

    ports.messageBoxes.answers.push_back(MsgResult::Cancel);
    // With Cancel, closing returns false, and the window, its snapshots and its action count all
    // stay.
    EXPECT_FALSE(closeWindow(doc));
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    const platform::MessageBoxRequest& asked = ports.messageBoxes.shown[0];
    EXPECT_EQ(asked.text, prompt(doc->Tag));
    EXPECT_NE(asked.text.find("..."), std::string::npos) << "a long path is shortened";
    EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(asked.icon, MsgIcon::Information);
    EXPECT_EQ(asked.title, "Talvex Quarlend");
    EXPECT_EQ(stepsOnDisk(30), (std::vector<int>{0, 1}));
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->sbInfo->panelText(2), "Total Actions: 2");

    // A short path is shown as given, followed by the same lines.
    doc->Tag = "/pics/a.png";
    ports.messageBoxes.answers.push_back(MsgResult::No);
    EXPECT_TRUE(closeWindow(doc));
    EXPECT_EQ(ports.messageBoxes.shown.back().text,
              "/pics/a.png\r\n\r\nThis image has changed.\r\nDo you want to save it ?");
    // No closes without saving and deletes both snapshots.
    EXPECT_TRUE(stepsOnDisk(30).empty());
}

TEST_F(DocumentSteps, YesSavesTheDocumentThatAskedAndKeepsItWhenTheSaveDoesNotHappen)
{
    // The temporary folder holds only the target file, which the final directory count relies on.
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("kept.bmp")).toStdString();
    platform::TestPorts ports;
    // Document 40 is made active as a bystander, so the test can see the asking document become
    // active for its save.
    fImage* other = open(40, 3, 2, 90);
    fImage* doc = open(41, 5, 3, 1);
    act(doc, 2, "Invert");
    activate(other);
    // The program's active image is set as well as the MDI area's active window.
    ActiveImage() = other;

    // Yes, then the save dialog is cancelled: the window stays.
    ports.messageBoxes.answers.push_back(MsgResult::Yes);
    // Cancelling the dialog makes the close fail and leaves Changed set and both snapshots kept.
    ports.fileDialogs.answerCancel();
    EXPECT_FALSE(closeWindow(doc));
    EXPECT_TRUE(doc->Changed);
    EXPECT_EQ(stepsOnDisk(41), (std::vector<int>{0, 1}));
    EXPECT_EQ(ports.fileDialogs.saveRequests.size(), 1u);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), window(doc)) << "the document that asked is the active one";

    // Yes, then the write fails: the message, and the file that was there
    // stays whole.
    const std::vector<uint8_t> old(5000, 0x5A);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
    ports.messageBoxes.answers.push_back(MsgResult::Yes);
    // Yes answers the prompt, and OK answers the error box that follows the failed write.
    ports.messageBoxes.answers.push_back(MsgResult::OK);
    ports.fileDialogs.answerPath(path);
    {
        // Writes stop after 100 bytes.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ is ignored so a write past the limit fails with EFBIG instead of ending the
        // process. The limit and the handler are restored before any check runs.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the saved limit can be put back.
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool closed = closeWindow(doc);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(closed);
    }
    // Three boxes were shown: the first prompt, the second prompt, and the save error naming the
    // path and the EFBIG text.
    ASSERT_EQ(ports.messageBoxes.shown.size(), 3u);
    EXPECT_EQ(ports.messageBoxes.shown[2].text, path + " could not be saved: " + std::strerror(EFBIG) + ".");
    EXPECT_TRUE(doc->Changed);
    // The old file is untouched and is the only entry in the folder, so the failed save left no
    // partial or extra file.
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path().toStdString()), fs::directory_iterator()), 1)
        << "no temporary is left behind";

    // Yes and a good save: the file holds the picture and the window goes.
    ports.messageBoxes.answers.push_back(MsgResult::Yes);
    ports.fileDialogs.answerPath(path);
    const BitsBuffer shown = doc->Bits();
    // Yes with a path and no limit: the save succeeds, the close goes through, and the document's
    // snapshots are deleted.
    EXPECT_TRUE(closeWindow(doc));
    EXPECT_TRUE(stepsOnDisk(41).empty());
    QImage written(QString::fromStdString(path));
    ASSERT_EQ(written.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb p = written.pixel(x, y);
            // The file's blue, green and red match channels 0, 1 and 2 of the shown buffer.
            EXPECT_EQ(qBlue(p), shown.at(0, x, y));
            EXPECT_EQ(qGreen(p), shown.at(1, x, y));
            EXPECT_EQ(qRed(p), shown.at(2, x, y));
        }
    // The other document's opening snapshot stays.
    EXPECT_EQ(stepsOnDisk(40), (std::vector<int>{0}));
}

TEST_F(DocumentSteps, ClipboardRoundTripKeepsThePixels)
{
    platform::TestPorts ports;
    int32_t number = 50;
    // A 1 x 1 and a 5 x 3 picture, each with its own number.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{5, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        fImage* from = open(++number, w, h, 77);
        from->BitsCopyToClipboard();
        ASSERT_TRUE(ports.clipboard.picture);
        const DibRecord& copied = *ports.clipboard.picture;
        ASSERT_EQ(copied.width, w);
        ASSERT_EQ(copied.height, h);
        // Rows take exactly 4 bytes per pixel, so a 5 x 3 picture gives 60 bytes.
        ASSERT_EQ(copied.bits.size(), 4u * size_t(w) * size_t(h)) << "no margin";
        const BitsBuffer source = from->Bits();
        // Channels 0 to 2 match the source. The fourth byte is 0 in the copy, though paint set it
        // to 0 or 255.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(copied.row(y)[4 * x + c], c == 3 ? 0 : source.at(c, x, y)) << x << "," << y << "," << c;

        // A new, empty window takes the picture.
        DocumentCount() = ++number;
        auto* to = new fImage;
        main->addDocument(to);
        to->PasteFromClipboard();
        ASSERT_TRUE(to->PictureExists());
        EXPECT_EQ(to->PictureWidth(), w);
        EXPECT_EQ(to->PictureHeight(), h);
        EXPECT_TRUE(to->BitsRegion.IsEmptyRegion());
        // The pasted picture has no selection and Undopos 0, so pasting sets the picture without
        // recording a step.
        EXPECT_EQ(to->Undopos(), 0) << "a paste records no step";
        const BitsBuffer pasted = to->Bits();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) EXPECT_EQ(pasted.at(c, x, y), c == 3 ? 0 : source.at(c, x, y));
    }

    // Nothing to copy from a window without a picture; nothing to paste
    // from an empty clipboard.
    const int copies = ports.clipboard.setCount;
    fImage empty;
    empty.BitsCopyToClipboard();
    EXPECT_EQ(ports.clipboard.setCount, copies);
    // Saving a window without a picture fails and creates no file.
    EXPECT_FALSE(empty.save((fs::path(platform::programFolder()) / "none.bmp").string(), "bmp"));
    EXPECT_FALSE(fs::exists(fs::path(platform::programFolder()) / "none.bmp"));
    // With the clipboard cleared, pasting leaves the empty window without a picture.
    ports.clipboard.clear();
    empty.PasteFromClipboard();
    EXPECT_FALSE(empty.PictureExists());
}

TEST(fImageClose, OnlyTheLastDocumentEmptiesItsStatusPanels)
{
    auto setPanels = [](fImage& d) {
        for (int i = 1; i <= 5; ++i) d.sbInfo->setPanelText(i, QStringLiteral("text"));
    };
    // Form_Unload takes this cancel flag. Neither document here is in a main window.
    int16_t cancel = 0;
    auto first = std::make_unique<fImage>();
    auto second = std::make_unique<fImage>();
    setPanels(*first);
    setPanels(*second);
    // Unloading the first while the second exists keeps the first's panel text.
    first->Form_Unload(cancel);
    EXPECT_EQ(first->sbInfo->panelText(3), "text") << "another document is open";
    // The first is unloaded though not yet destroyed: it no longer counts.
    second->Form_Unload(cancel);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(second->sbInfo->panelText(i), "") << i;
}

} // namespace
} // namespace tq
