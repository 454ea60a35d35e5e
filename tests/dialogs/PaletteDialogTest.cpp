// The palette dialog: its state before and after the first palette, the
// grid's hit test, the count and index that follow each other, the colour
// boxes, the palette files (refused loads change nothing, saves leave no
// older tail) and OK as one step "Apply Palette".
#include "ChildProcess.h"
#include "DialogFixture.h"
#include "FileBytes.h"

#include "dialogs/fPaletteApply.h"
#include "filters/Palette.h"
#include "filters/cBitFilter.h"
#include "widgets/UpDownBar.h"
#include "widgets/cpvSlider.h"
#include "widgets/ColourSwatch.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace tq {
namespace {

namespace fs = std::filesystem;
using testing::recorded;
using testing::readFile;
using testing::writeFile;
using platform::MsgIcon;

// n colours, each different: entry i is (10 + i, 200 - i, 3 * i).
PaletteRecord rampPalette(int32_t n)
{
    // Channels stay in 0 to 255 while n is at most 86, because 3 x 85 = 255. For example, entry 19
    // is (29, 181, 57).
    PaletteRecord p;
    p.Count = n;
    for (int32_t i = 0; i < n; ++i) p.entries.push_back({10 + i, 200 - i, 3 * i});
    return p;
}

// An entry is packed the same way as the grid's pixels and the swatch's BackColor, so the two can
// be compared directly.
int32_t colourOf(const PaletteEntry& e) { return rgbColor(e.red, e.green, e.blue); }

// CurrentPalette() is process-wide state that the dialog reads and writes. SetUp saves it and
// empties it, then makes the Palettes folder that the load and save requests start in. TearDown
// puts the saved palette back after the base teardown.
class PaletteDialog : public testing::DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // The palette is saved before it is emptied, otherwise the state of earlier code would be
        // lost.
        saved_ = CurrentPalette();
        CurrentPalette() = PaletteRecord{};
        fs::create_directory(palettes());
    }
    void TearDown() override
    {
        DialogFixture::TearDown();
        CurrentPalette() = saved_;
    }

    std::string palettes() const { return programDir.filePath(QStringLiteral("Palettes")).toStdString(); }
    std::string file(const char* name) const { return palettes() + "/" + name; }

    fPaletteApply* openPalette()
    {
        // Returns null unless the dialog both exists and is visible afterwards.
        fPaletteApply* d = showPaletteDialog();
        return d && d->isVisible() ? d : nullptr;
    }

    // Loads a palette file through "Load Palette".
    void load(fPaletteApply* d, const PaletteRecord& p, const char* name = "p.pal")
    {
        // A load writes the encoded file, queues its path as the next file-dialog answer, and then
        // presses cmd[0], which must come after the answer is queued.
        writeFile(file(name), PaletteFile::encode(p));
        ports.fileDialogs.answerPath(file(name));
        d->cmd[0]->click();
    }

    // A press of a button at (x, y) inside the grid's border.
    static void press(fPaletteApply* d, int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        // Coordinates are taken from inside(), the grid's first pixel past its border, and a press
        // is followed by a release at the same point.
        QTest::mousePress(d->iPal, button, Qt::NoModifier, d->iPal->inside() + QPoint(x, y));
        QTest::mouseRelease(d->iPal, button, Qt::NoModifier, d->iPal->inside() + QPoint(x, y));
    }

    static void move(QWidget* w, QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A bare move event is sent straight to the widget with the given buttons held and
        // modifiers, without any press before it.
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, mods);
        QCoreApplication::sendEvent(w, &e);
    }

    const std::vector<platform::MessageBoxRequest>& shown() const { return ports.messageBoxes.shown; }

private:
    PaletteRecord saved_;
};

} // namespace

TEST_F(PaletteDialog, BeforeAnyPaletteOnlyTheCountAndTheFilesWork)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Apply palette"));
    // Before any palette, the grid, the colour boxes, the count checkbox and OK are all disabled.
    // The count slider starts at 2, while the colours label shows 256 and the index can go up to
    // 255.
    for (QWidget* w : std::initializer_list<QWidget*>{d->iPal, d->txtRGB[0], d->txtRGB[1], d->txtRGB[2], d->chkColors,
                                                      d->cmdOK, d->lblIndex, d->lblIndexV, d->lblColorsV})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{d->cmd[0], d->cmd[1], d->cmdCancel, d->lblCur, d->sbColorsUDT})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(d->sbColors->Enabled());
    EXPECT_TRUE(d->sbIndex->Enabled());
    EXPECT_FALSE(d->shpSelect->isVisible());
    EXPECT_FALSE(d->tmrSelect->isActive());
    EXPECT_EQ(d->tmrSelect->interval(), 500);
    EXPECT_EQ(text(d->sbColorsUDT), "2");
    EXPECT_EQ(d->sbColorsUD->value(), 2);
    EXPECT_EQ(d->sbColors->Value(), 2);
    EXPECT_EQ(text(d->sbIndexUDT), "0");
    EXPECT_EQ(d->sbIndex->Max(), 255);
    EXPECT_EQ(d->lblColorsV->text(), QStringLiteral("256"));
    EXPECT_EQ(d->lblCur->BackColor(), 0);
    EXPECT_EQ(d->lblCur->toolTip(), QStringLiteral("Double click to apply to palette color"));

    // A count set now makes a palette of black, still not one to apply.
    d->sbColorsUD->setValue(5);
    // Setting the count fills CurrentPalette with 5 entries right away, but OK stays disabled.
    EXPECT_EQ(CurrentPalette().Count, 5);
    EXPECT_EQ(CurrentPalette().entries.size(), 5u);
    EXPECT_FALSE(d->cmdOK->isEnabled());
}

TEST_F(PaletteDialog, AMissingPalettesFolderIsSaidAndNoDialogOpens)
{
    // With the Palettes folder removed, both Load (i = 0) and Save (i = 1) show the same message.
    // No file dialog is asked for, and the folder is not made again.
    fs::remove_all(palettes());
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 2; ++i) {
        d->cmd[i]->click();
        ASSERT_EQ(shown().size(), size_t(i + 1));
        EXPECT_EQ(shown().back(), (platform::MessageBoxRequest{kPalettesMissingText, platform::MsgButtons::OK,
                                                                MsgIcon::Exclamation, ""}));
    }
    EXPECT_TRUE(ports.fileDialogs.openRequests.empty());
    EXPECT_TRUE(ports.fileDialogs.saveRequests.empty());
    EXPECT_FALSE(fs::exists(palettes()));
}

TEST_F(PaletteDialog, LoadDrawsTheGridAndEnablesEditing)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    const PaletteRecord p = rampPalette(20);
    load(d, p);

    ASSERT_EQ(ports.fileDialogs.openRequests.size(), 1u);
    const platform::FileDialogRequest& r = ports.fileDialogs.openRequests[0];
    EXPECT_EQ(r.title, "Load palette");
    EXPECT_EQ(r.filter, "QuentaImager palette (*.pal)|*.pal");
    // Load requests start in the Palettes folder. A count of 20 limits the index to 19.
    EXPECT_EQ(r.initialDir, palettes());
    EXPECT_EQ(CurrentPalette(), p);
    EXPECT_EQ(d->sbColors->Value(), 20);
    EXPECT_EQ(text(d->sbColorsUDT), "20");
    EXPECT_EQ(d->sbIndex->Max(), 19);

    // Cell i fills (14c + 1, 14r + 1)..(14c + 12, 14r + 12); the gaps and
    // the cells past the count show the background.
    const int32_t background = d->iPal->GetPixel(0, 0);
    for (int i = 0; i < 22; ++i) {
        const int x = 14 * (i % 16), y = 14 * (i / 16);
        const int32_t want = i < 20 ? colourOf(p.entries[size_t(i)]) : background;
        EXPECT_EQ(d->iPal->GetPixel(x + 1, y + 1), want) << i;
        EXPECT_EQ(d->iPal->GetPixel(x + 12, y + 12), want) << i;
        EXPECT_EQ(d->iPal->GetPixel(x + 13, y + 6), background) << i;
        EXPECT_EQ(d->iPal->GetPixel(x + 6, y), background) << i;
    }

    for (QWidget* w : std::initializer_list<QWidget*>{d->iPal, d->txtRGB[0], d->txtRGB[2], d->chkColors, d->cmdOK,
                                                      d->lblIndex, d->lblIndexV, d->cmd[1]})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d->editingEnabled());
    EXPECT_TRUE(d->tmrSelect->isActive());
    EXPECT_TRUE(d->shpSelect->isVisible());
    // After a load the marker sits at the top-left of cell 0 and the blink timer runs.
    EXPECT_EQ(d->shpSelect->pos(), d->iPal->inside());
    // Cell 0 is picked.
    EXPECT_EQ(d->lblCur->BackColor(), colourOf(p.entries[0]));
    EXPECT_EQ(text(d->txtRGB[0]), "10");
    EXPECT_EQ(text(d->txtRGB[1]), "200");
    EXPECT_EQ(text(d->txtRGB[2]), "0");
    EXPECT_EQ(d->txtRGBUD[1]->value(), 200);
    // The count slider follows "Max. colors", which is not ticked.
    EXPECT_FALSE(d->sbColors->Enabled());
    d->chkColors->click();
    EXPECT_TRUE(d->sbColors->Enabled());
    EXPECT_TRUE(d->lblColorsV->isEnabled());
    d->chkColors->click();
    EXPECT_FALSE(d->sbColors->Enabled());
    EXPECT_FALSE(d->lblColorsV->isEnabled());
}

TEST_F(PaletteDialog, OnlyAPointInsideAFilledCellPicksIt)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    const PaletteRecord p = rampPalette(20);
    load(d, p);
    // With cells 14 apart, (29, 1) is offset 1 in column 2, so it picks cell 2. (27, 1) is offset
    // 13 of column 1, a gap, so nothing is picked. (57, 15) is cell 20, past the count, so nothing
    // is picked. (1, 20) is offset 6 in row 1, so it picks cell 16. The right and middle buttons
    // pick as well.
    struct Case {
        int x, y;
        int index;   // -1: nothing happens
        Qt::MouseButton button = Qt::LeftButton;
    } cases[] = {
        {1, 1, 0},      {12, 12, 0},   {13, 5, -1},    {14, 5, -1},   {0, 6, -1},     {6, 0, -1},
        {15, 15, 17},   {29, 1, 2},    {27, 1, -1},    {50, 5, 3},    {57, 15, -1},   // 20: past the count
        {223, 223, -1}, {400, 10, -1}, {-30, 20, -1}, {1, 20, 16, Qt::RightButton}, {45, 1, 3, Qt::MiddleButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        d->sbIndex->setValue(5);
        press(d, c.x, c.y, c.button);
        // A miss leaves the index at 5, so every check then reads entry 5.
        const int want = c.index < 0 ? 5 : c.index;
        EXPECT_EQ(d->sbIndex->Value(), want);
        EXPECT_EQ(text(d->sbIndexUDT), std::to_string(want));
        EXPECT_EQ(d->sbIndexUD->value(), want);
        EXPECT_EQ(text(d->txtRGB[0]), std::to_string(p.entries[size_t(want)].red));
        EXPECT_EQ(d->lblCur->BackColor(), colourOf(p.entries[size_t(want)]));
        // The marker goes to the cell's top-left corner, one pixel before its fill.
        EXPECT_EQ(d->shpSelect->pos(), d->iPal->inside() + QPoint(14 * (want % 16), 14 * (want / 16)));
    }
    // A move picks only with the left button held.
    d->sbIndex->setValue(5);
    move(d->iPal, d->iPal->inside() + QPoint(30, 1), Qt::NoButton);
    EXPECT_EQ(d->sbIndex->Value(), 5);
    move(d->iPal, d->iPal->inside() + QPoint(30, 1), Qt::RightButton);
    EXPECT_EQ(d->sbIndex->Value(), 5);
    move(d->iPal, d->iPal->inside() + QPoint(30, 1), Qt::LeftButton);
    EXPECT_EQ(d->sbIndex->Value(), 2);
    // The up-down moves the index, and the index picks its cell.
    d->sbIndexUD->setValue(19);
    EXPECT_EQ(d->sbIndex->Value(), 19);
    EXPECT_EQ(text(d->txtRGB[2]), "57");
}

TEST_F(PaletteDialog, CountAndIndexFollowEachOther)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    const PaletteRecord p = rampPalette(20);
    load(d, p);
    d->sbIndex->setValue(15);

    // Lowering the count below the index moves it to the new last entry.
    type(d->sbColorsUDT, QStringLiteral("9"));
    EXPECT_EQ(d->sbColors->Value(), 9);
    EXPECT_EQ(d->sbColorsUD->value(), 9);
    EXPECT_EQ(d->sbIndex->Value(), 8);
    EXPECT_EQ(d->sbIndex->Max(), 8);
    EXPECT_EQ(text(d->txtRGB[0]), "18");
    EXPECT_EQ(CurrentPalette().Count, 9);
    ASSERT_EQ(CurrentPalette().entries.size(), 9u);
    // Raising the count to 10 leaves the index where it was, at 8.
    d->sbColorsUD->setValue(10);
    EXPECT_EQ(d->sbIndex->Value(), 8);

    // Raising it adds black entries at the end and keeps the others.
    d->sbColorsUD->setValue(12);
    ASSERT_EQ(CurrentPalette().entries.size(), 12u);
    EXPECT_EQ(CurrentPalette().entries[8], p.entries[8]);
    EXPECT_EQ(CurrentPalette().entries[9], (PaletteEntry{0, 0, 0}));
    EXPECT_EQ(CurrentPalette().entries[11], (PaletteEntry{0, 0, 0}));
    // Cell 11 now shows black, as the newly added entries are black.
    EXPECT_EQ(d->iPal->GetPixel(14 * 11 + 5, 5), 0);
    EXPECT_EQ(text(d->sbColorsUDT), "12");

    // The count box takes digits only and holds the slider's range.
    type(d->sbColorsUDT, QStringLiteral("3x00"));
    EXPECT_EQ(text(d->sbColorsUDT), "256");
    EXPECT_EQ(d->sbColors->Value(), 256);
    EXPECT_EQ(CurrentPalette().entries.size(), 256u);
    type(d->sbColorsUDT, QStringLiteral("1"));
    EXPECT_EQ(text(d->sbColorsUDT), "2");
    EXPECT_EQ(CurrentPalette().Count, 2);
    // OK stays enabled because a palette was loaded, even though the count has changed.
    EXPECT_TRUE(d->cmdOK->isEnabled());
}

TEST_F(PaletteDialog, ColourBoxesHoldTheirRangeAndFollowTheMouse)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    load(d, rampPalette(4));

    // A box holds 0 to 255. Each value it corrects is left selected, so the next digit typed
    // replaces it.
    type(d->txtRGB[0], QStringLiteral("300"));
    EXPECT_EQ(text(d->txtRGB[0]), "255");
    EXPECT_EQ(d->txtRGB[0]->selectedText(), QStringLiteral("255"));
    type(d->txtRGB[1], QString());
    EXPECT_EQ(text(d->txtRGB[1]), "0");
    EXPECT_EQ(d->txtRGB[1]->selectedText(), QStringLiteral("0"));
    // The minus sign and the letter are dropped, so -7a becomes 7.
    type(d->txtRGB[2], QStringLiteral("-7a"));   // digits only
    EXPECT_EQ(text(d->txtRGB[2]), "7");
    EXPECT_EQ(d->lblCur->BackColor(), rgbColor(255, 0, 7));
    EXPECT_EQ(d->txtRGBUD[2]->value(), 7);
    d->txtRGBUD[1]->setValue(33);
    EXPECT_EQ(text(d->txtRGB[1]), "33");
    EXPECT_EQ(d->lblCur->BackColor(), rgbColor(255, 33, 7));

    // Dragging: lower on the screen steps down, anything else steps up; Ctrl
    // alone steps by 10. The last height is shared by the three boxes.
    type(d->txtRGB[1], QStringLiteral("100"));
    struct Step {
        int box, y;
        Qt::KeyboardModifiers mods;
        const char* shows;
    } steps[] = {
        {1, 6, Qt::ControlModifier, "90"},
        {1, 6, Qt::NoModifier, "91"},            // not moved vertically: up
        {1, 3, Qt::NoModifier, "92"},
        {1, 9, Qt::ShiftModifier, "91"},
        {1, 2, Qt::ControlModifier | Qt::ShiftModifier, "92"},
        {1, 1, Qt::ControlModifier, "102"},
        {0, 4, Qt::ControlModifier, "245"},      // from the last height of box 1
    };
    for (const Step& s : steps) {
        move(d->txtRGB[s.box], QPoint(5, s.y), Qt::LeftButton, s.mods);
        EXPECT_EQ(text(d->txtRGB[s.box]), s.shows) << s.y;
    }
    // A move with no button held changes nothing.
    move(d->txtRGB[1], QPoint(5, 20), Qt::NoButton);
    EXPECT_EQ(text(d->txtRGB[1]), "102");
    // Clamped at the ends.
    type(d->txtRGB[2], QStringLiteral("250"));
    move(d->txtRGB[2], QPoint(5, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(text(d->txtRGB[2]), "255");
}

TEST_F(PaletteDialog, SwatchDoubleClickPutsTheColourIntoThePickedEntry)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    const PaletteRecord p = rampPalette(8);
    load(d, p);
    d->sbIndex->setValue(3);
    // A cancelled picker leaves the whole palette as it was.
    ports.colourPicker.answers.push_back(std::nullopt);
    QTest::mouseDClick(d->lblCur, Qt::LeftButton);
    EXPECT_EQ(CurrentPalette(), p);
    ports.colourPicker.answers.push_back(rgbColor(1, 2, 3));
    QTest::mouseDClick(d->lblCur, Qt::LeftButton);
    // The picker is offered the colour of the picked entry, 3. Its answer goes into the three
    // boxes, entry 3 and grid cell 3, and only there.
    EXPECT_EQ(ports.colourPicker.asked.back(), colourOf(p.entries[3]));
    EXPECT_EQ(text(d->txtRGB[0]), "1");
    EXPECT_EQ(text(d->txtRGB[1]), "2");
    EXPECT_EQ(text(d->txtRGB[2]), "3");
    EXPECT_EQ(CurrentPalette().entries[3], (PaletteEntry{1, 2, 3}));
    EXPECT_EQ(CurrentPalette().entries[0], p.entries[0]);
    EXPECT_EQ(d->iPal->GetPixel(14 * 3 + 6, 6), rgbColor(1, 2, 3));

    // The boxes' values go in too, through the same step.
    type(d->txtRGB[0], QStringLiteral("77"));
    // StoreCurrentColor writes the three boxes into the entry at the current index.
    d->StoreCurrentColor();
    EXPECT_EQ(CurrentPalette().entries[3], (PaletteEntry{77, 2, 3}));
    EXPECT_EQ(CurrentPalette().entries[0], p.entries[0]);
}

TEST_F(PaletteDialog, TheMarkerBlinksWhiteThenBlack)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    load(d, rampPalette(3));
    // The first tick makes the marker white, and each later tick swaps it between white and black.
    for (int32_t want : {0xFFFFFF, 0, 0xFFFFFF}) {
        ports.timers.tick();
        EXPECT_EQ(d->blinkColour(), want);
        EXPECT_EQ(d->shpSelect->BorderColor(), want);
    }
}

TEST_F(PaletteDialog, OkMapsTheSelectionAsOneStep)
{
    fImage* doc = openDocument(9, 7);
    // The selection limits the change, so pixel (0, 0) outside it must keep its old value.
    doc->BitsRegion.CreateRect(2, 1, 7, 6, 5, false);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    PaletteRecord p;
    p.Count = 3;
    p.entries = {{0, 0, 0}, {255, 255, 255}, {200, 60, 20}};
    load(d, p);

    // The expected picture comes from a separate engine given the same bits and walk region, so OK
    // must match a direct PaletteApply with the current palette.
    cBitFilter engine;
    engine.setBits(doc->Bits());
    engine.setBitsRegion(doc->BitsRegion.walkRegion());
    FilterResult want = engine.PaletteApply(CurrentPalette());
    ASSERT_TRUE(want);
    const BitsBuffer before = doc->Bits();
    d->cmdOK->click();

    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(doc->Bits(), *want);
    EXPECT_EQ(doc->Bits().at(0, 0, 0), before.at(0, 0, 0));   // outside the selection
    EXPECT_NE(doc->Bits(), before);
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_EQ(lastStepName(*doc), "Apply Palette");
    EXPECT_TRUE(engineMirrors(*doc));
}

TEST_F(PaletteDialog, SaveWritesThePaletteWholeWithNoOlderTail)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    // Nothing to save yet: said so, and no file.
    ports.fileDialogs.answerPath(file("empty.pal"));
    // With no palette loaded, Save shows kPaletteEmptyText and creates no file.
    d->cmd[1]->click();
    EXPECT_EQ(shown().back().text, kPaletteEmptyText);
    EXPECT_FALSE(fs::exists(file("empty.pal")));

    load(d, rampPalette(40));
    d->sbColorsUD->setValue(5);
    const std::string path = file("short.pal");
    // A 1000-byte file that already exists must be replaced by the five-entry encoding alone, with
    // none of its old bytes left after it.
    writeFile(path, std::vector<uint8_t>(1000, 0xAB));
    ports.fileDialogs.answerPath(path);
    d->cmd[1]->click();
    const platform::FileDialogRequest& r = ports.fileDialogs.saveRequests.back();
    EXPECT_EQ(r.title, "Save palette");
    EXPECT_EQ(r.initialDir, palettes());
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_EQ(readFile(path), PaletteFile::encode(rampPalette(5)));

    const size_t before = shown().size();
    // A path in a folder that does not exist shows kPaletteNotSavedText.
    ports.fileDialogs.answerPath(file("no/such/folder.pal"));
    d->cmd[1]->click();
    ASSERT_EQ(shown().size(), before + 1);
    EXPECT_EQ(shown().back().text, kPaletteNotSavedText);

    // A FIFO, or a link to one, is never replaced by the palette: it stays,
    // and the message says why.
    const std::string fifo = file("pipe.pal");
    const std::string link = file("link.pal");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    for (const std::string& target : {fifo, link}) {
        ports.fileDialogs.answerPath(target);
        d->cmd[1]->click();
        // The message is kPaletteNotSavedText, then two CRLF pairs, then the path and "is not a
        // regular file". The FIFO stays a FIFO and the link stays a link.
        EXPECT_EQ(shown().back().text, std::string(kPaletteNotSavedText) + "\r\n\r\n" + target + " is not a regular file");
        EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

TEST_F(PaletteDialog, RefusedLoadsChangeNothingAndSaySo)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    // twoDims is a valid four-entry file with its byte at offset 4 set to 2, and cut is the same
    // file one byte short.
    std::vector<uint8_t> twoDims = PaletteFile::encode(rampPalette(4));
    twoDims[4] = 2;
    writeFile(file("dims.pal"), twoDims);
    std::vector<uint8_t> cut = PaletteFile::encode(rampPalette(4));
    cut.resize(cut.size() - 1);
    writeFile(file("cut.pal"), cut);
    writeFile(file("count.pal"), [] {
        PaletteRecord p = rampPalette(4);
        // A count of 300 is above the 256 the count box allows.
        p.Count = 300;
        return PaletteFile::encode(p);
    }());
    fs::create_directory(file("folder.pal"));
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"missing.pal", "The file could not be read."},
                 {"folder.pal", "The file could not be read."},
                 {"dims.pal", kPaletteNotLoadedText},
                 {"cut.pal", kPaletteNotLoadedText},
                 {"count.pal", kPaletteNotLoadedText}};
    // A count set before any load makes a black palette. Each refused load must leave it, with
    // editing and OK still off.
    d->sbColorsUD->setValue(3);   // the palette as the count left it
    const PaletteRecord kept = CurrentPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = shown().size();
        ports.fileDialogs.answerPath(file(c.name));
        d->cmd[0]->click();
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back().text, c.message);
        EXPECT_EQ(shown().back().icon, MsgIcon::Exclamation);
        EXPECT_EQ(CurrentPalette(), kept);
        EXPECT_FALSE(d->editingEnabled());
        EXPECT_FALSE(d->cmdOK->isEnabled());
        EXPECT_FALSE(d->iPal->isEnabled());
    }
    // A cancelled file dialog also leaves the palette as it was.
    ports.fileDialogs.answerCancel();
    d->cmd[0]->click();
    EXPECT_EQ(CurrentPalette(), kept);
}

// The dialog tells a file it cannot read from one that holds no palette by
// asking the loader's own reader, never by opening the file itself: a FIFO
// is a file that cannot be read, and is not waited on.
TEST_F(PaletteDialog, AFifoIsAFileThatCannotBeReadAndIsNotWaitedOn)
{
    openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    const std::string fifo = file("pipe.pal");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The block must return 0. It returns 1 when no message box appeared, and 2 when the text is
    // wrong or editing was turned on. The message is printed to stderr so a failure shows what was
    // said.
    testing::expectZeroFromAChild([&] {
        const size_t before = shown().size();
        ports.fileDialogs.answerPath(fifo);
        d->cmd[0]->click();
        if (shown().size() != before + 1) return 1;
        std::fprintf(stderr, "%s\n", shown().back().text.c_str());
        return shown().back().text == "The file could not be read." && !d->editingEnabled() ? 0 : 2;
    });
}

TEST_F(PaletteDialog, ReopeningShowsTheStateItWasLeftIn)
{
    fImage* doc = openDocument(6, 5);
    fPaletteApply* d = openPalette();
    ASSERT_NE(d, nullptr);
    load(d, rampPalette(30));
    d->sbColorsUD->setValue(25);
    d->sbIndex->setValue(21);
    const BitsBuffer before = doc->Bits();
    // Cancel does not change the document or record a step, but the count change made earlier has
    // already been written into CurrentPalette.
    d->cmdCancel->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(doc->Bits(), before);
    EXPECT_EQ(recorded(doc).snapshots, 0);

    ASSERT_EQ(openPalette(), d);
    EXPECT_EQ(CurrentPalette(), rampPalette(25));   // Cancel did not undo the count
    EXPECT_EQ(d->sbIndex->Value(), 21);
    // Reopening shows index 21, whose red is 10 + 21 = 31.
    EXPECT_EQ(text(d->txtRGB[0]), "31");
    EXPECT_TRUE(d->cmdOK->isEnabled());
    EXPECT_TRUE(d->tmrSelect->isActive());

    // A palette emptied elsewhere cannot be applied.
    d->cmdCancel->click();
    // CurrentPalette is emptied while the dialog is closed. On reopening, OK is disabled, and even
    // a direct cmdOK_Click records no step and leaves the picture as it was.
    CurrentPalette() = PaletteRecord{};
    ASSERT_EQ(openPalette(), d);
    EXPECT_FALSE(d->cmdOK->isEnabled());
    d->cmdOK_Click();
    EXPECT_EQ(recorded(doc).snapshots, 0);
    EXPECT_EQ(doc->Bits(), before);
}

} // namespace tq
