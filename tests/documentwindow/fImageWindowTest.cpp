/*
 * Checks the document window's view side through its effects: how activation copies a document's
 * pixels and selection into the main window's cFilter, what the status panels read and how they
 * lay out at several widths, how a new window is sized and placed from its picture, how the canvas
 * sits and scrolls at each zoom, the largest picture side accepted, Clear, and the progress box.
 * DocumentWindows cases add documents to a shown fMain's MDI area, with DocumentCount advanced
 * first. The fImageView and fImageClose cases use windows that stand alone. Activation copies into
 * the engine only when LastMeID differs from the window's MeID, which is why some cases reset it
 * to -1.
 */
#include "program/ProgramContext.h"
#include "documentwindow/ImageCanvas.h"
#include "program/Settings.h"
#include "documentwindow/StatusPanels.h"
#include "documentwindow/fImage.h"
#include "mainwindow/fMain.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolKeys.h"

#include "TextFit.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tq {
namespace {

// Fills the picture with a colour per pixel that tells the document apart.
void paint(fImage& doc, uint8_t tag)
{
    // Unlike the paint in the undo tests, this one leaves channel 3 alone. Channel 0 carries the
    // tag, and channels 1 and 2 a gradient over x and y.
    BitsBuffer b = doc.Bits();
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            b.at(0, x, y) = tag;
            b.at(1, x, y) = static_cast<uint8_t>(x * 9);
            b.at(2, x, y) = static_cast<uint8_t>(y * 11);
        }
    doc.setBits(b);
}

// A window whose container is exactly cw x ch.
std::unique_ptr<fImage> standalone(int cw, int ch)
{
    auto doc = std::make_unique<fImage>();
    // Adds the status bar's preferred height, so the area above it, the picture container, comes
    // out cw x ch.
    doc->resize(cw, ch + doc->sbInfo->sizeHint().height());
    return doc;
}

class DocumentWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<fMain>();
        main->show();
    }
    void TearDown() override
    {
        main.reset();
    }
    // A new document with its own number, as the makers give it.
    fImage* open(int w, int h, uint8_t tag)
    {
        // Advancing the count first gives each document a new number. The sizing test checks that
        // the last document's MeID equals the count.
        ++DocumentCount();
        auto* doc = new fImage;
        doc->CreateBlank(w, h);
        paint(*doc, tag);
        main->addDocument(doc);
        return doc;
    }
    ScopedContext context;
    std::unique_ptr<fMain> main;
};

} // namespace

TEST_F(DocumentWindows, ActivationMirrorsPixelsAndSelectionIntoTheEngine)
{
    fImage* a = open(640, 480, 1);
    // The first document is active at once, so the engine already holds its pixels.
    EXPECT_EQ(main->cFilter.Bits(), a->Bits());
    EXPECT_EQ(main->cFilter.BitsRegion(), a->BitsRegion.RegionMain()) << "no selection: the whole picture";

    fImage* b = open(30, 20, 2);
    b->BitsRegion.Init(0, 0, 30, 20);
    b->BitsRegion.CreateRect(2, 3, 10, 12, 2, false);
    LastMeID() = -1;   // let B's next activation copy its new selection
    b->Form_Activate();
    EXPECT_EQ(LastMeID(), b->MeID);
    EXPECT_EQ(main->cFilter.Bits(), b->Bits());
    EXPECT_EQ(main->cFilter.BitsRegion(), b->BitsRegion.Region());
    // The active window's canvas timer runs, and switching away stops it.
    EXPECT_TRUE(b->iDst->TimerRunning());

    // Activating B again right after its own activation copies nothing.
    main->cFilter.setBits(BitsBuffer(2, 2));
    b->Form_Activate();
    EXPECT_EQ(main->cFilter.Bits(), BitsBuffer(2, 2));

    // Switching to A through the main window: A's pixels, B's outline stops.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    EXPECT_EQ(main->cFilter.Bits(), a->Bits());
    EXPECT_FALSE(b->iDst->TimerRunning());
    EXPECT_TRUE(a->iDst->TimerRunning());
    // After the switch, SaveUndoOnNudge is set and PasteFloating is cleared.
    EXPECT_TRUE(SaveUndoOnNudge());
    EXPECT_FALSE(PasteFloating());
}

TEST_F(DocumentWindows, StatusPanelsReadAsGiven)
{
    fImage* a = open(640, 480, 1);
    // Panels are found by name as well as by index. Zoom reads 1 : 1 at the start.
    EXPECT_EQ(a->sbInfo->panelText(QStringLiteral("Pixel")), QStringLiteral("640 x 480"));
    EXPECT_EQ(a->sbInfo->panelText(QStringLiteral("Zoom")), QStringLiteral("1 : 1"));
    // The new zoom shows in panel 5, the Zoom panel, after an activation forced by resetting
    // LastMeID.
    a->setZoomFactor(3);
    LastMeID() = -1;
    a->Form_Activate();
    EXPECT_EQ(a->sbInfo->panelText(5), QStringLiteral("3 : 1"));

    fImage fresh;
    // A window never added shows the panel captions, and each caption is also the panel's tooltip.
    const char* texts[] = {"Document", "Actions:", "Path :", "Pixel : ", "Zoom :"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(fresh.sbInfo->panelText(i), QString::fromLatin1(texts[i - 1])) << i;
        EXPECT_EQ(fresh.sbInfo->panel(i)->toolTip(), QString::fromLatin1(texts[i - 1])) << i;
    }
    // Format and Size are other names for panels 2 and 3.
    EXPECT_EQ(StatusPanels::indexOf(QStringLiteral("Format")), 2);
    EXPECT_EQ(StatusPanels::indexOf(QStringLiteral("Size")), 3);
    // An unknown name leaves all five texts as they were.
    fresh.sbInfo->setPanelText(QStringLiteral("Name"), QStringLiteral("x"));   // no such panel
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(fresh.sbInfo->panelText(i), QString::fromLatin1(texts[i - 1]));
}

// In a window narrower than the panels, no panel's text runs into another's:
// the panels lie side by side, and what each shows fits it whole. Where there
// is room, each panel keeps its width.
TEST_F(DocumentWindows, StatusPanelsNeverRunIntoEachOther)
{
    testing::TextFitFonts fonts;
    // The fit checks below need these fonts ready.
    ASSERT_TRUE(fonts.ready());
    fImage* doc = open(320, 240, 1);
    doc->document().SaveUndoBits("Original");
    // Choosing Brush by its tool button and dragging across the canvas records one step, which
    // makes two actions with the opening state.
    for (const tools::ToolButtonRow& b : tools::kToolButtons)
        if (std::string(b.key) == "Brush") QTest::mouseClick(main->tbTool->button(b.index), Qt::LeftButton);
    const QPoint from = doc->iDst->rect().center();
    QTest::mousePress(doc->iDst, Qt::LeftButton, {}, from);
    QTest::mouseMove(doc->iDst, from + QPoint(20, 10));
    QTest::mouseRelease(doc->iDst, Qt::LeftButton, {}, from + QPoint(20, 10));
    ASSERT_EQ(doc->sbInfo->panelText(2), QStringLiteral("Total Actions: 2"));
    ASSERT_EQ(doc->sbInfo->panelText(QStringLiteral("Pixel")), QStringLiteral("320 x 240"));
    // A long path gives the path panel text that cannot fit a narrow window whole.
    doc->sbInfo->setPanelText(3, QStringLiteral("/a/folder/of/pictures/with/a/long/name/picture.png"));

    QWidget* frame = doc->parentWidget();
    for (const int width : {320, 200, 600, 1300}) {
        SCOPED_TRACE(width);
        // The frame is resized by the difference, so the document inside it becomes exactly
        // `width` wide.
        frame->resize(frame->width() - doc->width() + width, frame->height());
        QApplication::processEvents();
        ASSERT_EQ(doc->width(), width);
        const QRect bar = doc->sbInfo->geometry();
        EXPECT_LE(bar.right(), width - 1);
        QRect before;
        // Visible panels, taken in order, must each start at or right of the previous one's right
        // edge and must not overlap it. Hidden panels are skipped.
        for (int i = 1; i <= StatusPanels::kPanelCount; ++i) {
            const QLabel* p = doc->sbInfo->panel(i);
            if (!p->isVisibleTo(doc)) continue;
            const QRect r(p->mapTo(doc, QPoint(0, 0)), p->size());
            EXPECT_FALSE(r.intersects(before)) << "panel " << i;
            EXPECT_GE(r.left(), before.right()) << "panel " << i;
            before = r;
        }
        EXPECT_EQ(testing::describe(testing::cutTexts(doc)), "");
    }
    // At 1300 pixels there is room: 2100, 2700, 2100 and 1800 twips, and the
    // path panel takes the rest, at least 3000 twips.
    const int widths[] = {140, 180, 0, 140, 120};
    for (int i = 1; i <= StatusPanels::kPanelCount; ++i) {
        const QLabel* p = doc->sbInfo->panel(i);
        EXPECT_TRUE(p->isVisibleTo(doc)) << i;
        if (i == 3)
            EXPECT_GE(p->width(), 200);
        else
            EXPECT_EQ(p->width(), widths[i - 1]) << i;
    }
    // The Pixel panel is panel 4.
    EXPECT_EQ(doc->sbInfo->panel(4)->text(), QStringLiteral("320 x 240"));
    EXPECT_EQ(doc->sbInfo->panel(3)->text(), doc->sbInfo->panelText(3));
}

TEST_F(DocumentWindows, FirstActivationTurnsHandScrollingOn)
{
    programSettings().ToolName.assign("Brush");
    fImage* a = open(64, 48, 1);
    // Opening the first document while Brush is the tool presses the hand scroll button and
    // switches both the tool name and the window to MouseScroll.
    EXPECT_TRUE(main->HandScrollButtonPressed());
    EXPECT_EQ(programSettings().ToolName.text(), "MouseScroll");
    EXPECT_TRUE(a->MouseScroll());
}

TEST_F(DocumentWindows, NewWindowsTakeTheirSizeFromThePicture)
{
    // Wide free area: 50 pixels plus 200 twips wide.
    const DocumentWindowSize narrow = documentWindowSize(15000, 9000, 50, 300, 20, 0);
    // Width: 50 x 15 + 200 = 950 twips.
    EXPECT_EQ(narrow.widthTwips, 50 * 15 + 200);
    // Height: the 300-pixel picture plus the 20-pixel bar, a top of 0 and 35 more pixels, times
    // 15, gives 5325 twips.
    EXPECT_EQ(narrow.heightTwips, (20 + 300 + 0 + 35) * 15);
    // A picture at least as high as the free area: the free height - 70 twips.
    const DocumentWindowSize tall = documentWindowSize(15000, 9000, 50, 600, 20, 0);
    // With 600: (20 + 600 + 35) x 15 = 9825 exceeds 9000, so the height is capped at 9000 - 70 =
    // 8930.
    EXPECT_EQ(tall.heightTwips, 9000 - 70);
    const DocumentWindowSize wide = documentWindowSize(15000, 9000, 1000, 300, 20, 0);
    // 1000 x 15 + 200 = 15200 exceeds the 15000-twip area, so the width is clamped to it.
    EXPECT_EQ(wide.widthTwips, 15000);

    // The outer size a picture of w x h gives the window of doc, in pixels.
    const auto sizedFor = [this](const fImage* doc, int32_t w, int32_t h) {
        // Converts the main window's document area to twips, then divides the result by 15 to get
        // back to pixels.
        const DocumentWindowSize s = documentWindowSize(main->documentAreaWidth() * 15, main->documentAreaHeight() * 15,
                                                        w, h, doc->sbInfo->sizeHint().height(), doc->PImage->y());
        return QSize(s.widthTwips / 15, s.heightTwips / 15);
    };
    // A picture 80 high: the window takes the room of a 500 x 500 one.
    fImage* a = open(300, 80, 1);
    // The first window is as large as a 500 x 500 picture would make it, not sized for its own 300
    // x 80, and it sits at the origin.
    EXPECT_EQ(a->parentWidget()->size(), sizedFor(a, 500, 500));
    EXPECT_NE(a->parentWidget()->size(), sizedFor(a, 300, 80));
    EXPECT_EQ(a->parentWidget()->pos(), QPoint(0, 0));
    // The next one, sized for its own picture, opens cascaded below and
    // right of it.
    fImage* b = open(200, 150, 2);
    EXPECT_EQ(b->parentWidget()->size(), sizedFor(b, 200, 150));
    const QPoint at = b->parentWidget()->pos();
    EXPECT_GT(at.x(), 0);
    // The cascade offset is equal on both axes.
    EXPECT_EQ(at.x(), at.y());
    EXPECT_EQ(b->MeID, DocumentCount());
}

TEST_F(DocumentWindows, AddingKeepsTheNumberAndTheSelectionTheMakerGave)
{
    // addDocument must not renumber the document from the count. MeID stays the value taken here,
    // one less than the count at adding.
    const int32_t number = ++DocumentCount();
    auto* doc = new fImage;
    bool saveundo = false;
    doc->iSrc.move(0, 0, 8, 6);
    // An 8 x 6 picture and a selection on it are set up before the document is added.
    doc->SetPicture(saveundo);
    doc->BitsRegion.CreateRect(1, 1, 4, 4, 2, false);
    ++DocumentCount();   // naming the document advances the count
    main->addDocument(doc);
    EXPECT_EQ(doc->MeID, number);
    ASSERT_NE(doc->BitsRegion.RegionMain(), nullptr);
    // RegionMain still covers the whole 8 x 6 picture, and the engine gets the maker's selection
    // through Region().
    EXPECT_EQ(doc->BitsRegion.RegionMain()->boundingBox(), (RectI{0, 0, 8, 6}));
    EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.Region());
}

TEST_F(DocumentWindows, ActivationWithoutAPictureHandsOverAnEmptyBuffer)
{
    ++DocumentCount();
    auto* doc = new fImage;
    main->addDocument(doc);
    // With no picture, the engine gets an unallocated buffer and the size panel reads 0 x 0.
    EXPECT_FALSE(main->cFilter.Bits().allocated());
    EXPECT_EQ(doc->sbInfo->panelText(QStringLiteral("Pixel")), QStringLiteral("0 x 0"));
}

TEST(fImageView, LayoutPlacesTheCanvasAndTheGrabShowsTheBlocks)
{
    auto doc = standalone(600, 500);
    doc->CreateBlank(400, 300);
    paint(*doc, 7);
    // The container is 600 x 500, and a 400 x 300 picture fits it. The picture is centred, with
    // (600 - 400) / 2 = 100 and (500 - 300) / 2 = 100.
    EXPECT_EQ(doc->PImage->size(), QSize(600, 500));
    EXPECT_EQ(doc->iDst->geometry(), QRect(100, 100, 400, 300));
    EXPECT_EQ(doc->sbInfo->panelText(QStringLiteral("Pixel")), QStringLiteral("400 x 300"));

    doc->setZoomFactor(2);
    // At zoom 2 the picture is 800 x 600, larger than the container, so the canvas fills all of
    // it.
    EXPECT_EQ(doc->iDst->geometry(), QRect(0, 0, 600, 500));
    int32_t hV, VV, hM, vM, sW, sH, dW, dH;
    doc->GetSBM(hM, vM);
    doc->GetSBV(hV, VV);
    doc->GetDimensions(sW, sH, dW, dH);
    // The scroll maxima are the overflow, 800 - 600 = 200 and 600 - 500 = 100. The values sit at
    // half of them, 100 and 50, which keeps the centre in view.
    EXPECT_EQ(hM, 200);
    EXPECT_EQ(vM, 100);
    EXPECT_EQ(hV, 100);
    EXPECT_EQ(VV, 50);
    // sW is the picture's own width; dH is the shown height, that of the container.
    EXPECT_EQ(sW, 400);
    EXPECT_EQ(dH, 500);
    EXPECT_FLOAT_EQ(doc->BitsRegion.ZoomFactor(), 2.0f);

    // Zoom 3 scrolled to 7: each picture pixel is a 3 x 3 block.
    doc->setZoomFactor(3);
    VV = 0;
    // Scrolls horizontally to 7. VV set to 0 keeps the vertical position at the top.
    doc->Scroll(7, VV);
    const QImage img = doc->iDst->grab().toImage();
    const BitsBuffer bits = doc->Bits();
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 60; ++X) {
            // Screen column X shows picture column (7 + X) / 3. X = 0 and 1 show column 2, and X =
            // 2 starts column 3.
            const int x = (7 + X) / 3, y = Y / 3;
            // The grab is compared as RGB, with channel 2 as red and channel 0 as blue. The alpha
            // byte is masked off.
            const QRgb want = qRgb(bits.at(2, x, y), bits.at(1, x, y), bits.at(0, x, y));
            ASSERT_EQ(img.pixel(X, Y) & 0xFFFFFFu, want & 0xFFFFFFu) << X << "," << Y;
        }
}

TEST(fImageView, PicturesBeyondTheLargestSideAreRefused)
{
    fImage doc;
    // A side of 40000 or 32768 is refused and leaves no picture. 32767 is the largest side
    // accepted, whether the picture is made blank or given as a QImage.
    doc.CreateBlank(40000, 10);
    EXPECT_FALSE(doc.BMExists);
    doc.CreateBlank(10, 32768);
    EXPECT_FALSE(doc.BMExists);
    doc.PPicture(QImage(32768, 1, QImage::Format_RGB32));
    EXPECT_FALSE(doc.BMExists);
    doc.PPicture(QImage(32767, 1, QImage::Format_RGB32));
    EXPECT_TRUE(doc.BMExists);
    doc.setZoomFactor(15);   // 32767 x 15 still lays out, in 32-bit positions
    EXPECT_EQ(doc.ZoomFactor(), 15);
}

TEST(fImageView, ClearDropsThePictureAndHoldsPainting)
{
    auto doc = standalone(300, 200);
    doc->CreateBlank(50, 40);
    doc->setZoomFactor(10);
    doc->Clear();
    EXPECT_FALSE(doc->BMExists);
    EXPECT_EQ(doc->PictureWidth(), 0);
    EXPECT_TRUE(doc->iDst->isHidden());
    EXPECT_TRUE(doc->HoldPaint());
    // With no picture there is nothing to scroll over, so both maxima are 0.
    int32_t hM, vM;
    doc->GetSBM(hM, vM);
    EXPECT_EQ(hM, 0);
    EXPECT_EQ(vM, 0);
    EXPECT_EQ(doc->ZoomFactor(), 10) << "the zoom stays";
}

TEST(fImageView, ProgressBarBorderAndClick)
{
    fImage doc;
    // The box is shown first, so the clicks land on a visible progress bar.
    doc.picPb->show();
    // Pressing sets the border to 1, and releasing sets it back to 0. The full click also flips
    // whether the text shows.
    QTest::mousePress(doc.cFilterProgress, Qt::LeftButton);
    EXPECT_EQ(doc.cFilterProgressBorderStyle(), 1);
    const bool text = doc.cFilterProgress->isTextVisible();
    QTest::mouseRelease(doc.cFilterProgress, Qt::LeftButton);
    EXPECT_EQ(doc.cFilterProgressBorderStyle(), 0);
    EXPECT_NE(doc.cFilterProgress->isTextVisible(), text) << "a click switches the display setting";
}

TEST_F(DocumentWindows, ResizePlacesTheProgressBoxOverTheFirstPanelUnlessMinimised)
{
    fImage* doc = open(200, 150, 1);
    QWidget* frame = doc->parentWidget();
    frame->resize(500, 400);
    // The new frame size takes effect on the window's layout once events are processed.
    QApplication::processEvents();
    // The box goes 1 pixel from the left edge and 3 pixels above the bottom, over the status bar's
    // first panel.
    EXPECT_EQ(doc->picPb->x(), 1);
    EXPECT_EQ(doc->picPb->y(), doc->height() - doc->picPb->height() - 3);
    EXPECT_TRUE(doc->picPb->geometry().intersects(doc->sbInfo->geometry()));

    // A minimised main window leaves the box where it was.
    doc->picPb->move(40, 40);
    // While the main window is minimised, Form_Resize leaves the box at (40, 40). After showNormal
    // it is placed again.
    main->showMinimized();
    doc->Form_Resize();
    EXPECT_EQ(doc->picPb->pos(), QPoint(40, 40));
    main->showNormal();
    doc->Form_Resize();
    EXPECT_EQ(doc->picPb->x(), 1);
}

} // namespace tq
