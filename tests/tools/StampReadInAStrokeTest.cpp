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
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <optional>

namespace tq::testing {
namespace {

namespace fs = std::filesystem;

class StampReadInAStroke : public CanvasFixture {
protected:
    // The Stamps folder holds one sound 30 x 20 picture, listed now and
    // chosen unread, as at start-up. Its name makes a hanging decoder hang
    // on it and a held one hold it.
    void SetUp() override
    {
        CanvasFixture::SetUp();
        const fs::path stamps = fs::path(programDir.path().toStdString()) / "Stamps";
        fs::create_directories(stamps);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(qRgb(200, 10, 10));
        stampFile = (stamps / "rose-hangs-held.bmp").string();
        ASSERT_TRUE(picture.save(QString::fromStdString(stampFile), "BMP"));
        panel().Stamp_Init();
        ASSERT_TRUE(programContext().PendingStamp);
    }
    std::string stampFile;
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

    // The stamp chosen again, its read cancelled, so that it is unread.
    void chooseUnreadAgain()
    {
        panel().icStamp->setCurrentIndex(0);
        panel().icStamp_Click();
        panel().cbStamps->setCurrentIndex(0);
        {
            HangingDecoders decoders;
            CancelWaits cancel(ports.timers);
            panel().cbStamps_Click();
        }
        expectChosenUnread();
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

        chooseUnreadAgain();   // for the next case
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

// The button let go while the read's box shows reaches no window (the box
// is modal), so the tools never hear of it. The press still ends as a
// stroke of its own once the stamp is read, and the next click is a second
// stroke: two steps, undone one at a time.
TEST_F(StampReadInAStroke, AReleaseLostUnderTheWaitBoxLeavesTwoStrokes)
{
    const StrokeCase cases[] = {
        {"Stamp", [](Settings&) {}, 0},
        {"Brush", [](Settings&) { brushOptions(6, 9, 100, false); }, 0},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.tool);
        fImage* doc = open(60, 40);
        {
            // The stamp tool's frame reads the stamp too: that read is
            // cancelled, so the press is what reads it.
            HangingDecoders decoders;
            CancelWaits cancel(ports.timers);
            c.options(programSettings());
            chooseTool(c.tool);
        }
        ASSERT_TRUE(programContext().PendingStamp);

        // What reaches the canvas of the button's releases.
        struct Releases : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::MouseButtonRelease) ++count;
                return false;
            }
        } heard;
        doc->iDst->installEventFilter(&heard);
        bool released = false;
        {
            HeldDecoders decoders;
            // Inside the press's read: the box shows, the button comes up
            // over the canvas as the window system hands it over, and then
            // the read is let go.
            QTimer user;
            user.setInterval(1);
            QObject::connect(&user, &QTimer::timeout, [&] {
                if (released || !platform::waiting()) return;
                ports.timers.tick();
                QWidget* box = QApplication::activeModalWidget();
                if (!box || box->objectName() != QLatin1String(platform::kWaitBoxName)) return;
                released = true;
                QWindow* window = main->windowHandle();
                ASSERT_NE(window, nullptr);
                const QPoint over = window->mapFromGlobal(doc->iDst->mapToGlobal(at(*doc, {20, 20})));
                QTest::mouseRelease(window, Qt::LeftButton, {}, over);
                letGoHeldDecode(stampFile);
            });
            user.start();
            press(*doc, {20, 20});
        }
        doc->iDst->removeEventFilter(&heard);
        ASSERT_TRUE(released);
        EXPECT_EQ(heard.count, 0) << "the release reached the canvas: this case tries nothing";
        EXPECT_EQ(programContext().StampBits.width(), 30);
        EXPECT_FALSE(toolsOf(*doc).LeftPressed);
        EXPECT_EQ(newRows(), 1);
        EXPECT_EQ(lastRow(), c.tool);
        const BitsBuffer first = doc->Bits();
        EXPECT_FALSE(samePixels(first, before));

        // The button still held after the box paints nothing: that stroke
        // has ended.
        const QPoint held = at(*doc, {30, 30});
        QMouseEvent move(QEvent::MouseMove, QPointF(held), QPointF(doc->iDst->mapToGlobal(held)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(doc->iDst, &move);
        EXPECT_TRUE(samePixels(doc->Bits(), first));

        drag(*doc, {{45, 25}, {45, 25}});
        EXPECT_EQ(newRows(), 2);
        EXPECT_EQ(lastRow(), c.tool);
        EXPECT_FALSE(samePixels(doc->Bits(), first));
        main->MenuExec("UNDO");
        EXPECT_TRUE(samePixels(doc->Bits(), first)) << "one Undo takes back the second stroke only";
        main->MenuExec("UNDO");
        EXPECT_TRUE(samePixels(doc->Bits(), before));
        EXPECT_TRUE(ports.messageBoxes.shown.empty());

        chooseUnreadAgain();   // for the next case
        closeDocument(doc);
    }
}

} // namespace tq::testing
