// The orientation and rotate dialogs, and the rotation keys that share the
// rotate dialog's turn: where each old pixel lands, the angle buttons, the
// state kept between openings, and one undo step per OK.
#include "DialogFixture.h"

#include "dialogs/PreviewBox.h"
#include "dialogs/fOrientation.h"
#include "dialogs/fRotate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>

namespace tq {
namespace {

using testing::recorded;
using testing::patternByte;

// Both dialogs are opened by menu key with the step name they record. movedAs compares the three
// colour channels of each old pattern pixel with the pixel at where(x, y) in the new buffer, and
// names the first one that is missing.
class TurnDialogs : public testing::DialogFixture {
protected:
    fOrientation* openOrientation() { return open<fOrientation>("IMAGEORIENTATION", "Orientation ..."); }
    fRotate* openRotate() { return open<fRotate>("IMAGEROTATE", "Rotation ..."); }

    // Every old pixel (x, y) of a w x h pattern sits at where(x, y).
    template <class Where>
    static ::testing::AssertionResult movedAs(const BitsBuffer& b, int w, int h, Where where)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPoint p = where(x, y);
                // Only channels 0 to 2 are compared, so alpha may differ without failing the
                // check.
                for (int c = 0; c < 3; ++c)
                    if (b.at(c, p.x(), p.y()) != patternByte(c, x, y))
                        return ::testing::AssertionFailure() << "old (" << x << "," << y << ") is not at (" << p.x()
                                                             << "," << p.y() << ")";
            }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(TurnDialogs, OrientationQuarterTurnIsCounterClockwise)
{
    const int W = 7, H = 4;
    fImage* doc = openDocument(W, H);
    // A selection is made on purpose, so the test can show afterwards that the turn took the whole
    // picture and cleared the selection.
    doc->BitsRegion.CreateRect(1, 1, 3, 3, 2, false);
    fOrientation* dlg = openOrientation();
    ASSERT_NE(dlg, nullptr);
    dlg->cbOrientation->setCurrentIndex(1);   // "90º"
    // The preview's size is swapped to H x W (4 x 7) as soon as the index changes, before OK is
    // pressed.
    EXPECT_EQ(dlg->iSrc->size(), QSize(H, W));   // the preview turns too
    dlg->cmdOK->click();

    EXPECT_FALSE(dlg->isVisible());
    // A quarter turn swaps the sides, so the 7 x 4 picture becomes 4 x 7.
    ASSERT_EQ(doc->PictureWidth(), H);
    ASSERT_EQ(doc->PictureHeight(), W);
    // new (y, W - 1 - x) = old (x, y): the old top-right pixel is the new
    // top-left one, the old top-left the new bottom-left.
    EXPECT_TRUE(movedAs(doc->Bits(), W, H, [&](int x, int y) { return QPoint(y, W - 1 - x); }));
    EXPECT_EQ(sizePanel(*doc), QStringLiteral("4x7"));
    EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());   // the selection did not limit it
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_EQ(lastStepName(*doc), "Orientation ...");
    EXPECT_TRUE(engineMirrors(*doc));
}

// Each case uses a fresh document. After it is closed, the same dialog object is reopened on a new
// document to show that the two flips are kept but the turn goes back to index 0.
TEST_F(TurnDialogs, OrientationMirrorsAfterTheTurnAndKeepsTheFlipsForNextTime)
{
    const int W = 5, H = 3;
    struct Case {
        int turn;
        bool flipH, flipV;
        int newW;
        QPoint (*where)(int x, int y);
    } cases[] = {
        {0, true, true, W, [](int x, int y) { return QPoint(5 - 1 - x, 3 - 1 - y); }},   // a half turn
        {1, true, false, H, [](int x, int y) { return QPoint(3 - 1 - y, 5 - 1 - x); }},  // turn, then mirror
        {0, false, false, W, [](int x, int y) { return QPoint(x, y); }},
    };
    for (const Case& c : cases) {
        fImage* doc = openDocument(W, H);
        fOrientation* dlg = openOrientation();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cbOrientation->currentIndex(), 0);   // every opening starts at "0º"
        dlg->cbOrientation->setCurrentIndex(c.turn);
        dlg->chkFlip[0]->setChecked(c.flipH);
        dlg->chkFlip[1]->setChecked(c.flipV);
        dlg->cmdOK->click();
        EXPECT_EQ(doc->PictureWidth(), c.newW);
        EXPECT_TRUE(movedAs(doc->Bits(), W, H, c.where));
        // Even with nothing to do, OK rewrites the picture as a step.
        EXPECT_EQ(recorded(doc).snapshots, 1);
        EXPECT_TRUE(doc->Changed);
        closeDocument(doc);

        fImage* next = openDocument(3, 3);
        ASSERT_EQ(openOrientation(), dlg);
        EXPECT_EQ(dlg->chkFlip[0]->isChecked(), c.flipH);
        EXPECT_EQ(dlg->chkFlip[1]->isChecked(), c.flipV);
        dlg->cmdCancel_Click();
        // Cancel records no step on the document it was opened for.
        EXPECT_EQ(recorded(next).snapshots, 0);
        closeDocument(next);
    }
}

// The new angle is the sum's remainder by 180, with its sign kept as the C++ % operator keeps it.
// For example, 150 + 45 = 195 gives 15, -150 - 45 = -195 gives -15, and 135 + 45 = 180 gives 0. A
// result that is already inside the range, such as 30 - 45 = -15, stays as it is.
TEST_F(TurnDialogs, FortyFiveDegreeButtonsWrapByTheRemainderOf180)
{
    openDocument(20, 10);
    fRotate* dlg = openRotate();
    ASSERT_NE(dlg, nullptr);
    struct Case {
        int16_t from;
        int button;
        int16_t to;
    } cases[] = {{0, 0, 45},    {45, 0, 90},    {90, 0, 135},  {135, 0, 0},   {-90, 0, -45}, {-45, 0, 0},
                 {150, 0, 15},  {180, 0, 45},   {0, 1, -45},   {-90, 1, -135}, {-135, 1, 0},  {-150, 1, -15},
                 {-180, 1, -45}, {30, 1, -15}};
    for (const Case& c : cases) {
        dlg->setAngle(c.from);
        dlg->cmd45[c.button]->click();
        EXPECT_EQ(dlg->Angle(), c.to) << c.from << (c.button == 0 ? " + 45" : " - 45");
        EXPECT_EQ(text(dlg->txtDegrees), std::to_string(c.to));
    }
    // The bar's upper arrow adds a degree, its lower arrow takes one away;
    // the ends are +180 and -180.
    dlg->setAngle(10);
    // The bar runs the other way from its values: SingleStepSub raises the angle from 10 to 11,
    // SingleStepAdd lowers it, and the bar's minimum end is +180.
    dlg->sbDegrees->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dlg->Angle(), 11);
    dlg->sbDegrees->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dlg->sbDegrees->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dlg->Angle(), 9);
    dlg->sbDegrees->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(dlg->Angle(), 180);
    // The angle can be changed only through the bar, the 45 buttons or setAngle, because the
    // degrees box is read-only.
    EXPECT_TRUE(dlg->txtDegrees->isReadOnly());
}

TEST_F(TurnDialogs, RotateGrowsTheCanvasToTheTurnedPicture)
{
    fImage* doc = openDocument(100, 100);
    BitsBuffer white(100, 100);
    white.fill(255);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) white.at(3, x, y) = 0;
    // The white buffer with alpha 0 is given to both the document and the main filter engine, so
    // the engine still mirrors the document before the turn.
    doc->setBits(white);
    main->cFilter.setBits(white);
    fRotate* dlg = openRotate();
    ASSERT_NE(dlg, nullptr);
    dlg->setAngle(45);
    // The preview turns inside its own frame.
    EXPECT_EQ(dlg->iSrc->size(), QSize(100, 100));
    // The preview keeps its 100 x 100 frame, so its corner falls outside the turned square and
    // shows black.
    EXPECT_EQ(qRed(dlg->iSrc->picture().pixel(0, 0)), 0);
    dlg->cmdOK->click();

    // The canvas grows to the diagonal: 100 x sqrt(2) = 141.42 is cut to 141 on both sides. The
    // corners are then black fill, and the centre (70, 70) is still white picture.
    ASSERT_EQ(doc->PictureWidth(), 141);
    ASSERT_EQ(doc->PictureHeight(), 141);
    const BitsBuffer r = doc->Bits();
    EXPECT_EQ(bgr(r, 0, 0), 0u);
    EXPECT_EQ(bgr(r, 140, 140), 0u);
    EXPECT_EQ(bgr(r, 70, 70), 0xFFFFFFu);
    EXPECT_EQ(sizePanel(*doc), QStringLiteral("141x141"));
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_EQ(lastStepName(*doc), "Rotation ...");
    EXPECT_TRUE(engineMirrors(*doc));
}

// Each case uses a fresh document with a 4 x 4 selection, which the turn ignores. Plus 90 turns
// counter-clockwise, as in the orientation dialog, and -90 clockwise, which puts old (x, y) at (49
// - y, x).
TEST_F(TurnDialogs, RotateKeepsItsAngleAndTurnsWithoutLoss)
{
    // An even width and height: a half turn about the middle pixel would be
    // a pixel off and lose a column and a row; done as mirrors it loses none.
    const int W = 100, H = 50;
    struct Case {
        int16_t angle;
        bool smooth;
        int newW;
        QPoint (*where)(int x, int y);
    } cases[] = {
        {0, true, W, [](int x, int y) { return QPoint(x, y); }},
        {180, false, W, [](int x, int y) { return QPoint(100 - 1 - x, 50 - 1 - y); }},
        {-180, true, W, [](int x, int y) { return QPoint(100 - 1 - x, 50 - 1 - y); }},
        {90, false, H, [](int x, int y) { return QPoint(y, 100 - 1 - x); }},
        {-90, false, H, [](int x, int y) { return QPoint(50 - 1 - y, x); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        fImage* doc = openDocument(W, H);
        doc->BitsRegion.CreateRect(0, 0, 4, 4, 2, false);
        fRotate* dlg = openRotate();
        ASSERT_NE(dlg, nullptr);
        dlg->setAngle(c.angle);
        dlg->chkAntialiasing->setChecked(c.smooth);
        dlg->cmdOK->click();
        EXPECT_EQ(doc->PictureWidth(), c.newW);
        EXPECT_TRUE(movedAs(doc->Bits(), W, H, c.where));
        EXPECT_TRUE(doc->BitsRegion.IsEmptyRegion());
        EXPECT_EQ(recorded(doc).snapshots, 1);
        EXPECT_TRUE(doc->Changed);
        closeDocument(doc);

        // The next opening shows the same angle and sampling.
        fImage* next = openDocument(30, 20);
        // The same dialog object comes back. Its preview now shows the new 30 x 20 document while
        // the angle and sampling are kept.
        ASSERT_EQ(openRotate(), dlg);
        EXPECT_EQ(dlg->Angle(), c.angle);
        EXPECT_EQ(text(dlg->txtDegrees), std::to_string(c.angle));
        EXPECT_EQ(dlg->chkAntialiasing->isChecked(), c.smooth);
        EXPECT_EQ(dlg->iSrc->picture().size(), QSize(30, 20));
        dlg->cmdCancel_Click();
        closeDocument(next);
    }
}

TEST_F(TurnDialogs, ATurnTooLargeForAPictureIsReportedAndThePictureKept)
{
    // The diagonal is sqrt(32767^2 + 200^2), about 32767.6, which rounds to 32768, one over the
    // limit in the message. The turned box at 30 degrees would be about 28477 x 16557, so the
    // refusal follows the diagonal.
    fImage* doc = openDocument(32767, 200);   // a diagonal of 32768
    fRotate* dlg = openRotate();
    ASSERT_NE(dlg, nullptr);
    dlg->setAngle(30);
    dlg->chkAntialiasing->setChecked(false);
    dlg->cmdOK->click();
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, "Maximum size: 32767 x 32767");
    EXPECT_EQ(ports.messageBoxes.shown[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(doc->PictureWidth(), 32767);
    EXPECT_EQ(doc->PictureHeight(), 200);
    EXPECT_EQ(recorded(doc).snapshots, 0);
    EXPECT_FALSE(doc->Changed);
    EXPECT_TRUE(engineMirrors(*doc));

    // The rotation keys refuse it without a word.
    main->MenuExec("A45");
    EXPECT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(doc->PictureWidth(), 32767);
    EXPECT_EQ(recorded(doc).snapshots, 0);
    EXPECT_TRUE(engineMirrors(*doc));
}

// On an 8 x 6 picture, N180 and A180 give the same half turn. N90 turns clockwise, putting old (x,
// y) at (5 - y, x), and N270 turns counter-clockwise.
TEST_F(TurnDialogs, RotationKeysShareTheLosslessTurns)
{
    struct Case {
        const char* key;
        int newW;
        QPoint (*where)(int x, int y);
    } cases[] = {
        {"N180", 8, [](int x, int y) { return QPoint(8 - 1 - x, 6 - 1 - y); }},
        {"A180", 8, [](int x, int y) { return QPoint(8 - 1 - x, 6 - 1 - y); }},
        {"N90", 6, [](int x, int y) { return QPoint(6 - 1 - y, x); }},          // -90: clockwise
        {"N270", 6, [](int x, int y) { return QPoint(y, 8 - 1 - x); }},         // +90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fImage* doc = openDocument(8, 6);
        main->MenuExec(c.key);
        EXPECT_EQ(doc->PictureWidth(), c.newW);
        EXPECT_TRUE(movedAs(doc->Bits(), 8, 6, c.where));
        EXPECT_EQ(recorded(doc).snapshots, 1);
        EXPECT_TRUE(engineMirrors(*doc));
        closeDocument(doc);
    }
}

// Each dialog is opened on doc while other is also open. The pump hook activates other in the
// middle of OK, to show the change still goes to the document the dialog was opened for.
TEST_F(TurnDialogs, EachDialogChangesItsOwnDocument)
{
    fImage* other = openDocument(6, 6);
    fImage* doc = openDocument(8, 5);
    fOrientation* orientation = openOrientation();
    ASSERT_NE(orientation, nullptr);
    orientation->cbOrientation->setCurrentIndex(1);
    // This runs whenever the test port's pump runs, so every later pump in this test also switches
    // the active document to other until the hook is cleared.
    ports.pump.onRun = [&] { activate(other); };
    orientation->cmdOK->click();
    EXPECT_EQ(doc->PictureWidth(), 5);
    EXPECT_TRUE(movedAs(doc->Bits(), 8, 5, [](int x, int y) { return QPoint(y, 8 - 1 - x); }));
    EXPECT_EQ(other->Bits(), testing::patternBits(6, 6));
    EXPECT_TRUE(engineMirrors(*other));

    activate(doc);
    fRotate* rotate = openRotate();
    ASSERT_NE(rotate, nullptr);
    rotate->setAngle(180);
    rotate->chkAntialiasing->setChecked(false);
    // CmdOK_Click is called directly, not through the button, while the pump hook is still set.
    rotate->CmdOK_Click();
    // The hook is cleared so that later pumps do not switch the active document again.
    ports.pump.onRun = nullptr;
    EXPECT_EQ(recorded(doc).snapshots, 2);
    EXPECT_EQ(recorded(other).snapshots, 0);
    EXPECT_EQ(other->Bits(), testing::patternBits(6, 6));
    // A quarter turn and a half turn: a quarter turn clockwise in all.
    EXPECT_TRUE(movedAs(doc->Bits(), 8, 5, [](int x, int y) { return QPoint(5 - 1 - y, x); }));
    EXPECT_TRUE(engineMirrors(*other));
}

} // namespace tq
