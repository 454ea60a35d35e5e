// A stamp chosen but not read yet, first needed by a stroke on the canvas
// of the real main window: it is read with the windows answering, at the
// press of the stamp tool or the stamp brush and at the release of the
// texture fill, never in a drag step. A read the user cancels stamps
// nothing (the stroke still ends as its step) and leaves the stamp chosen
// for the next stroke; what the user does on the canvas meanwhile is held
// off, and the window is not closed under the stroke.
#include "CanvasFixture.h"

#include "CancelledWaits.h"
#include "DyingDecoder.h"
#include "tools/CanvasTools.h"
#include "tools/ToolOptionPanel.h"

#include <QComboBox>
#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>

namespace tq::testing {
namespace {

namespace fs = std::filesystem;

class StampReadInAStroke : public CanvasFixture {
protected:
    // The Stamps folder holds one sound 30 x 20 picture, listed now and
    // chosen unread, as at start-up.
    void SetUp() override
    {
        CanvasFixture::SetUp();
        const fs::path stamps = fs::path(programDir.path().toStdString()) / "Stamps";
        fs::create_directories(stamps);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(qRgb(200, 10, 10));
        ASSERT_TRUE(picture.save(QString::fromStdString((stamps / "rose-hangs.bmp").string()), "BMP"));
        panel().Stamp_Init();
        ASSERT_TRUE(programContext().PendingStamp);
    }
    tools::ToolOptionPanel& panel() { return *main->picStatus; }
    tools::CanvasTools& toolsOf(fImage& doc) { return dynamic_cast<tools::CanvasTools&>(*doc.canvasInput()); }

    // The stamp is still the chosen file, unread.
    void expectChosenUnread()
    {
        EXPECT_TRUE(programContext().PendingStamp);
        EXPECT_FALSE(programContext().StampBits.allocated());
        ASSERT_EQ(panel().cbStamps->count(), 1);
        EXPECT_EQ(panel().cbStamps->currentIndex(), 0);
    }
};

struct StrokeCase {
    const char* tool;
    std::function<void(Settings&)> options;
    // The waits the choice of the tool and one stroke start: the stamp
    // tool's frame shows the stamp and reads it too.
    int waits;
};

} // namespace

TEST_F(StampReadInAStroke, ACancelledReadStampsNothingAndTheNextStrokeReadsIt)
{
    const StrokeCase cases[] = {
        {"Brush", [](Settings&) { brushOptions(6, 9, 100, false); }, 1},
        {"Fill", [](Settings& s) {
             s.FillMode = 1;
             s.FillTolerance = 255;
         }, 1},
        {"Stamp", [](Settings&) {}, 2},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.tool);
        fImage* doc = open(60, 40);
        {
            HangingDecoders decoders;
            CancelWaits cancel(ports.timers, 3);
            c.options(programSettings());
            chooseTool(c.tool);
            drag(*doc, {{20, 20}, {24, 22}, {30, 25}});
            EXPECT_EQ(cancel.boxes, c.waits) << "one read for the stroke, none in its drag steps";
        }
        EXPECT_TRUE(samePixels(doc->Bits(), before));
        EXPECT_EQ(newRows(), 1);
        EXPECT_EQ(lastRow(), c.tool);
        expectChosenUnread();

        // The next stroke reads it (the decoder no longer hangs) and
        // stamps it.
        drag(*doc, {{20, 20}, {24, 22}, {30, 25}});
        EXPECT_FALSE(programContext().PendingStamp);
        EXPECT_EQ(programContext().StampBits.width(), 30);
        EXPECT_FALSE(samePixels(doc->Bits(), before));
        EXPECT_EQ(newRows(), 2);
        EXPECT_EQ(lastRow(), c.tool);
        EXPECT_TRUE(ports.messageBoxes.shown.empty());

        // Chosen unread again for the next case.
        panel().icStamp->setCurrentIndex(0);
        panel().icStamp_Click();
        panel().cbStamps->setCurrentIndex(0);
        {
            HangingDecoders decoders;
            CancelWaits cancel(ports.timers);
            panel().cbStamps_Click();
        }
        expectChosenUnread();
        closeDocument(doc);
    }
}

// The button let go while the stamp is read ends the stroke once its press
// has run; the window asked to close meanwhile stays, as its tools still
// hold its document, and closes when asked after.
TEST_F(StampReadInAStroke, TheReleaseDuringTheReadEndsTheStrokeAndTheWindowStays)
{
    fImage* doc = open(60, 40);
    chooseTool("Brush");
    brushOptions(6, 9, 100, false);
    bool closed = true;
    {
        HangingDecoders decoders;
        ActDuringAWait user(ports.timers, [&] {
            release(*doc, {30, 25});
            closed = doc->parentWidget()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        press(*doc, {20, 20});
        EXPECT_TRUE(user.cancelled);
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(documentCount(), 1);
    EXPECT_FALSE(toolsOf(*doc).LeftPressed);
    EXPECT_FALSE(toolsOf(*doc).StrokeActive);
    EXPECT_EQ(newRows(), 1);
    EXPECT_EQ(lastRow(), "Brush");
    EXPECT_TRUE(samePixels(doc->Bits(), before));
    expectChosenUnread();

    closeDocument(doc);
    EXPECT_EQ(documentCount(), 0);
}

} // namespace tq::testing
