// The "Total Actions" panel of a document counts the steps up to the state
// shown, whichever way the step came: a command key, a texture from each
// tab, an effect, a paste, a brush stroke, a crop, a jump in the history,
// undo and redo, a capture. It always says what the history rows say.
#include "toolwindows/ToolWindowFixture.h"

#include "document/HistoryModel.h"
#include "documentwindow/ImageCanvas.h"
#include "documentwindow/StatusPanels.h"
#include "effects/library/EffectsLibrary.h"
#include "tools/BundledFont.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolKeys.h"
#include "toolwindows/fToolTextures.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include <functional>

namespace tq::testing {
namespace {

// Adds the textures tool window, shown on the main window, to the history fixture, with a check
// that ties the three count readings together and a tool picker by key.
class ActionCount : public HistoryWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the texture window is built with main as its parent.
        HistoryWindowFixture::SetUp();
        textures = new fToolTextures(main.get());
        textures->show();
        QCoreApplication::processEvents();
    }

    // The counter, the panel and the history rows agree on n.
    static ::testing::AssertionResult counts(const fImage& doc, int n)
    {
        // Panel 2 of the status bar holds the count, as "Total Actions: n".
        const std::string panel = doc.sbInfo->panelText(2).toStdString();
        const std::string want = "Total Actions: " + std::to_string(n);
        // Undopos is 1 right after a document opens, and row 0 is that opened state, so step n
        // sits on row n-1. For n = 3 the marker must be on row 2. ImageID must match so that the
        // rows are this document's.
        if (doc.Undopos() != n || panel != want || programHistory().ImageID != doc.MeID ||
            programHistory().Pindicator().row != n - 1)
            return ::testing::AssertionFailure()
                   << "Undopos " << doc.Undopos() << ", panel \"" << panel << "\", marker on row "
                   << programHistory().Pindicator().row << ", want " << n;
        return ::testing::AssertionSuccess();
    }

    void chooseTool(const std::string& key)
    {
        // Clicks every button row whose key matches; an unknown key clicks nothing.
        for (const tools::ToolButtonRow& b : tools::kToolButtons)
            if (key == b.key) QTest::mouseClick(main->tbTool->button(b.index), Qt::LeftButton);
    }

    fToolTextures* textures = nullptr;
};

TEST_F(ActionCount, EveryWayOfRecordingAStepShowsItsCount)
{
    fImage* doc = openDocument(40, 30);
    ASSERT_TRUE(counts(*doc, 1));
    const QString font = bundledFontFamily();
    // The text texture needs a font that can be chosen, so an empty family stops the test here.
    ASSERT_FALSE(font.isEmpty());
    textures->cboFont->setCurrentText(font);
    textures->cboSize->setCurrentText("20");
    textures->txtText->setPlainText("Hi");
    // Turns picture coordinates into canvas widget coordinates by taking off the scroll offsets.
    // With hSB at 10, the point (25, 20) becomes (15, 20).
    const auto canvasPoint = [&](int x, int y) { return QPoint(x - doc->hSB->Value(), y - doc->vSB->Value()); };

    struct Way {
        const char* name;
        std::function<void()> run;
        int count;
        bool recorded = true;   // false: moves among the steps there are
    };
    // Counts in order: 1 when opened, then 2, 3, 4 and 5 for the first four steps. The jump to row
    // 2 gives 3, undo gives 2 and redo gives 3. The paste, a new step at 3, makes 4, the stroke 5
    // and the crop 6.
    const std::vector<Way> ways = {
        {"command key", [&] { main->MenuExec("INVERT"); }, 2},
        {"text texture", [&] { textures->TB_Tools_ButtonClick(7); }, 3},
        {"defined texture", [&] { textures->pp_Click(6); }, 4},
        {"effect at once",
         [&] {
             effects::registerEffectsLibrary();
             LastActionName() = "WebColors Mode";
             main->ApplyLayerEffects(12);
         },
         5},
        {"history jump", [&] { history->Ltext_Click(2); }, 3, false},
        {"undo", [&] { main->MenuExec("UNDO"); }, 2, false},
        {"redo", [&] { main->MenuExec("REDO"); }, 3, false},
        {"paste",
         [&] {
             // Selecting, copying, pasting and the click that places the paste together add one
             // step.
             doc->BitsRegion.CreateRect(2, 2, 12, 12, 2, false);
             main->MenuExec("COPY");
             main->MenuExec("PASTE");
             QTest::mouseClick(doc->iDst, Qt::LeftButton, {}, canvasPoint(25, 20));
         },
         4},
        {"brush stroke",
         [&] {
             chooseTool("Brush");
             // Press, move and release make one stroke and one step.
             QTest::mousePress(doc->iDst, Qt::LeftButton, {}, canvasPoint(5, 5));
             QTest::mouseMove(doc->iDst, canvasPoint(15, 9));
             QTest::mouseRelease(doc->iDst, Qt::LeftButton, {}, canvasPoint(15, 9));
         },
         5},
        {"crop",
         [&] {
             doc->BitsRegion.CreateRect(1, 1, 31, 21, 2, false);
             main->MenuExec("CROP");
         },
         6},
    };
    for (const Way& w : ways) {
        // Comparing snapshot counts before and after tells a new step from a move among the
        // existing ones.
        const int before = recorded(doc).snapshots;
        w.run();
        // Lets queued updates of the panel and rows land before they are read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(counts(*doc, w.count)) << w.name;
        EXPECT_EQ(recorded(doc).snapshots - before, w.recorded ? 1 : 0) << w.name;
        // gtest evaluates the streamed message only on failure, when shown is not empty, so
        // front() has an element.
        EXPECT_TRUE(ports.messageBoxes.shown.empty()) << w.name << ": " << ports.messageBoxes.shown.front().text;
    }
    // The paste came after position 3 and dropped the later steps, so the top is the crop's 6.
    EXPECT_EQ(doc->UndoMax(), 6);

    // A capture is a new document with its first step.
    ports.screenGrab.screen = DibRecord::fromRows(8, 6, [](int) {
        static const std::vector<uint8_t> row(4 * 8, 90);
        return row.data();
    });
    main->capturePicture(1);
    fImage* captured = main->currentDocument();
    ASSERT_NE(captured, nullptr);
    ASSERT_NE(captured, doc);
    EXPECT_TRUE(counts(*captured, 1));
    // The capture is marked unchanged before the test ends.
    captured->Changed = false;
}

} // namespace
} // namespace tq::testing
