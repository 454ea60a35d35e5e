/*
 * Builds the layer-effects dialog in code, with every control at a fixed pixel place, and wires
 * the controls to their handlers. The set-up names the target document through openFor, fills both
 * previews through AdjustThumbPreview, then calls HS_valueChanged for the first preview. The
 * slider, its text box and the up-down all write the slider, and the slider's handler writes the
 * other two back and redraws iDst from iSrc's thumbnail with the chosen colours. "Apply Effect"
 * hands the same values to applyEffectToWindow for the document kept in target_.
 */
#include "effects/fLayersEffects.h"
#include "core/Numeric.h"

#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"
#include "widgets/NumericBoxes.h"
#include "documentwindow/PictureRoutines.h"
#include "effects/EffectApplyWindow.h"
#include "effects/EffectPictureBox.h"
#include "effects/ThumbnailPicture.h"
#include "effectslib/EffectCalls.h"
#include "platform/Ports.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtControls.h"
#include "program/SkippedStep.h"
#include "platform/SystemColors.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/cpvSlider.h"
#include "widgets/ColourSwatch.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

// A picture box's frame: a sunken border two pixels wide around the area
// its children are placed in, filled with the given colour.
QFrame* pictureFrame(QWidget* parent, int32_t backColour)
{
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(2);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, qColorOf(backColour));
    f->setPalette(pal);
    return f;
}

// The desktop's window background, the colour an empty text box shows.
constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
// The application workspace, behind the result preview.
constexpr int32_t kAppWorkspace = static_cast<int32_t>(0x8000000Cu);
constexpr int32_t kWhite = 0xFFFFFF;

} // namespace

// The design state, in pixels (15 twips each): a 424 x 299 client area;
// the two preview frames on the left, the strength panel on the right with
// the three options frames on top of each other, the buttons below it. The
// short labels are a little wider than designed, where nothing lies beside
// them, so the desktop's wider fonts are not cut.
fLayersEffects::fLayersEffects(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fLayersEffects"));
    setWindowTitle(QStringLiteral("Layer Effects"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed, so the hard-coded geometries below stay valid; nothing here lays the
    // dialog out again.
    setFixedSize(424, 299);
    setModal(true);
    // The places and sizes are those of an 8-point dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);

    FiSrc = pictureFrame(this, 0x808080);
    FiSrc->setObjectName(QStringLiteral("FiSrc"));
    FiSrc->setGeometry(8, 8, 177, 140);
    iSrc = new effects::EffectPictureBox(FiSrc);
    iSrc->setObjectName(QStringLiteral("iSrc"));
    // This size is only the design size. AdjustThumbPreview later resizes both previews to the
    // fitted thumbnail and moves them.
    iSrc->setGeometry(FiSrc->contentsRect().x(), FiSrc->contentsRect().y(), 169, 129);

    FiDst = pictureFrame(this, kAppWorkspace);
    FiDst->setObjectName(QStringLiteral("FiDst"));
    FiDst->setGeometry(8, 152, 177, 140);
    iDst = new effects::EffectPictureBox(FiDst);
    iDst->setObjectName(QStringLiteral("iDst"));
    iDst->setGeometry(FiDst->contentsRect().x(), FiDst->contentsRect().y(), 169, 129);

    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(192, 8, 225, 281);
    Label8 = makeLabel(Picture3, QStringLiteral("Adjust the slider to a desired value"), QRect(16, 24, 205, 17),
                       CaptionFlow::TopLeft);

    HS = new cpvSlider(Picture3);
    HS->setObjectName(QStringLiteral("HS"));
    HS->setOrientation(cpvSlider::kHorizontal);
    HS->setMax(100);
    HS->setGeometry(16, 40, 152, 16);
    HST = new QLineEdit(QStringLiteral("0"), Picture3);
    HST->setObjectName(QStringLiteral("HST"));
    HST->setGeometry(168, 40, 30, 20);
    HSD = new UpDownBar(Picture3);
    HSD->setObjectName(QStringLiteral("HSD"));
    // The up-down only accepts 1..100, while the slider's handler pushes every slider value into
    // it. setUpDownValue refuses anything else, so a slider at 0 leaves the up-down at its old
    // value.
    HSD->setRange(1, 100);
    HSD->setValue(10);
    HSD->setFocusPolicy(Qt::NoFocus);
    HSD->setGeometry(200, 40, 15, 20);

    FNone = new QGroupBox(QStringLiteral("No Options"), Picture3);
    FNone->setObjectName(QStringLiteral("FNone"));
    fColor = new QGroupBox(Picture3);
    fColor->setObjectName(QStringLiteral("fColor"));
    fTileEffect = new QGroupBox(Picture3);
    fTileEffect->setObjectName(QStringLiteral("fTileEffect"));
    // All three options frames share one place and start hidden, so only the frame the set-up
    // shows is visible.
    for (QGroupBox* f : {FNone, fColor, fTileEffect}) {
        f->setGeometry(8, 64, 209, 161);
        f->hide();
    }

    Label4 = makeLabel(fColor, QStringLiteral("Select Color"), QRect(8, 16, 70, 15), CaptionFlow::TopLeft);
    Text2 = new ColourSwatch(fColor);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFixedSize(19, 19);
    Text2->move(8, 32);
    Text2->setBackColor(kWindowBackground);
    Label1 = makeLabel(fColor, QStringLiteral("Replace with"), QRect(8, 80, 70, 17), CaptionFlow::TopLeft);
    widenToText(Label1);
    pTransparent = new ColourSwatch(fColor);
    pTransparent->setObjectName(QStringLiteral("pTransparent"));
    pTransparent->setFixedSize(19, 19);
    pTransparent->move(8, 96);
    pTransparent->setBackColor(kWhite);
    Label2 = makeLabel(
        fColor,
        QStringLiteral("Move the mouse pointer over the upper image and press a particular color to be replaced"),
        QRect(80, 16, 121, 73), CaptionFlow::Wrapped);
    Label3 = makeLabel(
        fColor,
        QStringLiteral("Click the color box to select a color for replacing the selected color from the Original image."),
        QRect(80, 88, 121, 65), CaptionFlow::Wrapped);

    Label5 = makeLabel(fTileEffect, QStringLiteral("Background Color"), QRect(16, 24, 94, 15), CaptionFlow::TopLeft);
    colTile = new ColourSwatch(fTileEffect, true);
    colTile->setObjectName(QStringLiteral("colTile"));
    colTile->setFixedSize(41, 17);
    // Right of its caption, however wide the caption's font makes it.
    colTile->move(std::max(112, widenToText(Label5) + 4), 24);
    colTile->setBackColor(kWhite);

    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = QRect(240, 248, 81, 25),
                                  .name = QStringLiteral("cmdCancel"),
                                  .enter = EnterKey::Ignored,
                                  .onClick = [this] { cmdCancel_Click(); }});
    cmdOK = makeButton(this, {.caption = QStringLiteral("Apply Effect"),
                              .place = QRect(328, 248, 81, 25),
                              .name = QStringLiteral("cmdOK"),
                              .enter = EnterKey::Ignored,
                              .onClick = [this] { cmdOK_Click(); }});

    // The text box and the up-down never redraw on their own. Their handlers only write the
    // slider, and only HS_valueChanged runs the effect.
    connect(HS, &cpvSlider::ValueChanged, this, &fLayersEffects::HS_valueChanged);
    connect(HSD, &QScrollBar::valueChanged, this, [this](int) { HSD_Change(); });
    connect(HST, &QLineEdit::textChanged, this, [this](const QString&) { HST_Change(); });
    // The filter lets eventFilter see HST's key presses before the line edit acts on them.
    HST->installEventFilter(this);
    connect(iSrc, &effects::EffectPictureBox::MouseDown, this, &fLayersEffects::iSrc_MouseDown);
    connect(iDst, &effects::EffectPictureBox::MouseDown, this, &fLayersEffects::iDst_MouseDown);
    connect(pTransparent, &ColourSwatch::Click, this, &fLayersEffects::pTransparent_Click);
    connect(colTile, &ColourSwatch::Click, this, &fLayersEffects::colTile_Click);

    // Form_Load runs last because it reads pTransparent, which was set to white above, so
    // ReplacementColor starts as white.
    Form_Load();
}

fLayersEffects::~fLayersEffects() = default;

// contentsRect leaves out the frame's border, so these sizes are the area a preview can fill.
int32_t fLayersEffects::FiSrcScaleWidth() const { return FiSrc->contentsRect().width(); }
int32_t fLayersEffects::FiSrcScaleHeight() const { return FiSrc->contentsRect().height(); }

void fLayersEffects::Form_Load() { ReplacementColor = pTransparent->BackColor(); }

void fLayersEffects::AdjustThumbPreview(const DibRecord& picSrc)
{
    const int32_t frameW = FiSrcScaleWidth();
    const int32_t frameH = FiSrcScaleHeight();
    int32_t w = 1, h = 1;
    // Five pixels of the frame's height are kept out of the fit. w and h are the thumbnail size
    // FitSize writes back.
    mBitmap::FitSize(picSrc.width, picSrc.height, frameW, frameH - 5, w, h);
    iSrc->resize(w, h);
    iDst->resize(w, h);
    step([&] {
        // The thumbnail is made once here. Each later redraw reads it as the source and writes
        // only iDst, so effects never pile up on the preview.
        iSrc->surface = effects::thumbnailPicture(picSrc, w, h);
        iSrc->Refresh();
    });
    // Centred where smaller than the frame, with 3 pixels more on the left.
    const double left = w < frameW ? (frameW - w) / 2.0 + 3 : 0.0;
    const double top = h < frameH ? (frameH - h) / 2.0 : 0.0;
    const QPoint at = FiSrc->contentsRect().topLeft() + QPoint(rnd(left), rnd(top));
    iSrc->move(at);
    step([&] {
        // iDst starts as a copy of the thumbnail, so the result preview shows the unchanged
        // picture until the first redraw.
        iDst->surface = iSrc->surface;
        iDst->Refresh();
    });
    // The same offsets are measured from FiDst's content corner. The two frames have one size, so
    // both previews line up.
    iDst->move(FiDst->contentsRect().topLeft() + QPoint(rnd(left), rnd(top)));
}

void fLayersEffects::setUpDownValue(int32_t v)
{
    // An up-down refuses a value outside its range, as the slider does.
    if (v < HSD->minimum() || v > HSD->maximum()) throw InvalidPropertyValue("Value");
    HSD->setValue(v);
}

void fLayersEffects::HS_valueChanged()
{
    // The colour and value are read once, before the steps, so all three steps work with the same
    // pair.
    const int32_t c = Text2->BackColor();
    const int32_t v = HS->Value();
    step([&] { HST->setText(QString::number(v)); });
    step([&] { setUpDownValue(v); });
    step([&] {
        const std::optional<EffectCall> call =
            effectCall(Effect, v, c, ReplacementColor, iSrc->surface.width, iSrc->surface.height);
        if (!call) return;
        // A failed call leaves the preview as it was.
        runEffectCall(*call, iDst->surface, iSrc->surface, &EffectReserved);
        iDst->Refresh();
    });
}

void fLayersEffects::HSD_Change()
{
    // The up-down only sets the slider; the text box and preview follow from the slider's handler.
    step([&] { HS->setValue(HSD->value()); });
}

void fLayersEffects::HST_Change()
{
    LineEditTextBox text(HST);
    // The typed text is handed to SyncSliderFromText through LineEditTextBox, which lets that
    // routine move the slider from the text box.
    mAPI::SyncSliderFromText(*HS, text);
}

void fLayersEffects::HST_KeyPress(int16_t& KeyAscii) { mAPI::FilterDigitKey(KeyAscii); }

bool fLayersEffects::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == HST && e->type() == QEvent::KeyPress) {
        // Typing stops at three characters; the program itself may write
        // more ("-255").
        return refuseTypedKey(HST, *static_cast<QKeyEvent*>(e), 3, [this](int16_t& k) { HST_KeyPress(k); });
    }
    return QDialog::eventFilter(watched, e);
}

void fLayersEffects::pickColour(const effects::EffectPictureBox& box, double X, double Y)
{
    // The press position comes in as doubles and is rounded to a pixel of the box's own surface.
    const int32_t colour = box.pixel(rnd(X), rnd(Y));
    // Outside the picture there is no colour to take.
    if (colour >= 0) Text2->setBackColor(colour);
}

void fLayersEffects::iSrc_MouseDown(double X, double Y)
{
    step([&] { pickColour(*iSrc, X, Y); });
    // A pick on the source preview changes the colour to replace, so the preview is redrawn at
    // once. A pick on iDst only sets the colour and leaves the preview as it is.
    HS_valueChanged();
}

void fLayersEffects::iDst_MouseDown(double X, double Y)
{
    step([&] { pickColour(*iDst, X, Y); });
}

void fLayersEffects::pTransparent_Click()
{
    platform::ColourPicker* picker = platform::ports().colourPicker;
    if (!picker) return;
    const std::optional<int32_t> chosen = picker->pick(pTransparent->BackColor());
    if (!chosen) return;
    pTransparent->setBackColor(*chosen);
    // ReplacementColor is read back from the swatch rather than taken from the picker's answer.
    ReplacementColor = pTransparent->BackColor();
    HS_valueChanged();
}

void fLayersEffects::colTile_Click()
{
    platform::ColourPicker* picker = platform::ports().colourPicker;
    if (!picker) return;
    const std::optional<int32_t> chosen = picker->pick(colTile->BackColor());
    if (!chosen) return;
    colTile->setBackColor(*chosen);
    // The tile background writes the same ReplacementColor field as pTransparent, so whichever
    // swatch was set last is the colour the effect gets.
    ReplacementColor = colTile->BackColor();
    HS_valueChanged();
}

void fLayersEffects::openFor(fImage& doc, const std::string& label)
{
    // target_ is a QPointer, so it becomes null if the document is destroyed before "Apply
    // Effect".
    target_ = &doc;
    label_ = label;
}

void fLayersEffects::cmdOK_Click()
{
    // The dialog is hidden before the effect runs on the full picture. Custom true makes
    // applyEffectToWindow process the picture already extracted during set-up instead of
    // extracting it again.
    hide();
    const int32_t v = HS->Value();
    const int32_t c = Text2->BackColor();
    step([&] {
        if (fImage* doc = target_.data()) applyEffectToWindow(*doc, {Effect, v, c, ReplacementColor}, true, label_);
    });
    // The dialog closes as accepted even when the apply step fails or finds no document.
    done(QDialog::Accepted);
}

void fLayersEffects::cmdCancel_Click() { done(QDialog::Rejected); }

} // namespace tq
