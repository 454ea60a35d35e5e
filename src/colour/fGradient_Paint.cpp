// The picker's controls, its set-up at load, the layout rule that sizes the
// field and the slider from the client area, and the paint routine.
#include "colour/fGradient.h"

#include "platform/PlainText.h"
#include "gdi/DeviceContext.h"
#include "gdi/GradientFill.h"
#include "colour/cGradient.h"
#include "core/Numeric.h"
#include "widgets/FormHelpers.h"
#include "widgets/UpDownBar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tq {

namespace {

// The form's background: the desktop's button face.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);
// Key colour of the slider arrow. Form_Load clears the arrow's bitmap to it and
// ExtractIcon(kMagenta) drops it, so the arrow's own strokes are drawn in 0 instead.
constexpr int32_t kMagenta = 0xFF00FF;

// Design sizes (pixels). The Components frame's width makes the field
// square at the design size: 498 - 176 - 76 = 246 = 288 - 20 - 22.
constexpr int kComponentsWidth = 176;
constexpr int kComponentsHeight = 186;
// Top of the display-only boxes inside the Components frame. When the whole frame does not fit,
// Form_Resize cuts the frame to this height (picAdditional->y()) and hides them.
constexpr int kAdditionalTop = 90;
constexpr int kCheckHeight = 22;
constexpr int kReferenceWidth = 100;
constexpr int kReferenceHeight = 66;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 23;
constexpr int kRowHeight = 23;

// A picture box that shows what was drawn on it.
class PictureBox : public QWidget {
public:
    using QWidget::QWidget;
    // Filled by drawReferenceFrame; paintEvent only blits it, so a new picture shows after
    // update().
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Before the first drawing the image is null and nothing is painted; it is drawn at the
        // origin, unscaled.
        if (!Picture.isNull()) QPainter(this).drawImage(0, 0, Picture);
    }
};

// Puts an 18-pixel-wide label at (x, y) and the box straight after it, both 21 pixels high. Only
// the box is returned; the label stays owned by parent.
QLineEdit* displayBox(QWidget* parent, const char* name, const char* label, int x, int y, int width)
{
    makeLabel(parent, QString::fromUtf8(label), QRect(x, y, 18, 21));
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x + 18, y, width, 21);
    return box;
}

} // namespace

fGradient::fGradient(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fGradient"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(true);
    setFixedSize(kDesignWidth, kDesignHeight);
    // The controls must exist before Form_Load, which reads picReference's size and fraNumeric's
    // height.
    buildControls();
    Form_Load();
}

void fGradient::buildControls()
{
    imgRect = new QWidget(this);
    imgRect->setObjectName(QStringLiteral("imgRect"));
    imgRect->setCursor(Qt::CrossCursor);
    // Events of the field and the slider reach this dialog's eventFilter before the widgets
    // themselves.
    imgRect->installEventFilter(this);
    imgBar = new QWidget(this);
    imgBar->setObjectName(QStringLiteral("imgBar"));
    imgBar->installEventFilter(this);

    chkWebSafe = new QCheckBox(QStringLiteral("Web colors only"), this);
    chkWebSafe->setObjectName(QStringLiteral("chkWebSafe"));
    // The fixed height matters: Form_Resize subtracts chkWebSafe->height() from the client height
    // to size the field.
    chkWebSafe->resize(chkWebSafe->sizeHint().width(), kCheckHeight);
    chkAccel = new QCheckBox(QStringLiteral("Accelerate display"), this);
    chkAccel->setObjectName(QStringLiteral("chkAccel"));
    chkAccel->resize(chkAccel->sizeHint().width(), kCheckHeight);
    chkAccel->setChecked(true);
    // Starts checked, disabled and hidden; Form_Load copies its state into Accelerate_, then shows
    // it, enabled only outside web-safe mode.
    chkAccel->setEnabled(false);
    chkAccel->hide();
    connect(chkWebSafe, &QCheckBox::clicked, this, [this] { chkWebSafe_Click(); });
    connect(chkAccel, &QCheckBox::clicked, this, [this] { chkAccel_Click(); });

    fraColors = new QGroupBox(QStringLiteral("Reference"), this);
    fraColors->setObjectName(QStringLiteral("fraColors"));
    fraColors->resize(kReferenceWidth, kReferenceHeight);
    picReference = new PictureBox(fraColors);
    picReference->setObjectName(QStringLiteral("picReference"));
    picReference->setGeometry(8, 18, kReferenceWidth - 16, kReferenceHeight - 24);
    labOld = new platform::PlainLabel(picReference);
    labOld->setObjectName(QStringLiteral("labOld"));
    labOld->setAutoFillBackground(true);
    // Only labOld gets the filter; labNew gets none.
    labOld->installEventFilter(this);
    labNew = new platform::PlainLabel(picReference);
    labNew->setObjectName(QStringLiteral("labNew"));
    labNew->setAutoFillBackground(true);

    // Placed with the rest of the layout (Form_Resize).
    cmdOK = makeButton(this, {.caption = QStringLiteral("OK"),
                              .place = QRect(0, 0, kButtonWidth, kButtonHeight),
                              .name = QStringLiteral("cmdOK"),
                              .enter = EnterKey::Default,
                              .onClick = [this] { cmdOK_Click(); }});
    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = QRect(0, 0, kButtonWidth, kButtonHeight),
                                  .name = QStringLiteral("cmdCancel"),
                                  .enter = EnterKey::Ignored,
                                  .onClick = [this] { cmdCancel_Click(); }});

    fraNumeric = new QGroupBox(QStringLiteral("Components"), this);
    fraNumeric->setObjectName(QStringLiteral("fraNumeric"));
    fraNumeric->resize(kComponentsWidth, kComponentsHeight);
    static const char* const captions[6] = {"&H", "&S", "&B", "&R", "&G", "&B"};
    static const char* const names[6] = {"Hue", "Sat", "Bri", "Red", "Green", "Blue"};
    // Upper limit of each up-down bar: hue in degrees 0..359, saturation and brightness in
    // percent, red, green and blue 0..255. Only the first three get a unit label.
    static const int maxima[6] = {359, 100, 100, 255, 255, 255};
    static const char* const units[3] = {"\u00B0", "%", "%"};
    for (int i = 0; i < 6; ++i) {
        // Hue, Sat and Bri fill the left column (x 6), Red, Green and Blue the right one (x 90),
        // rows 23 pixels apart. Example: i = 4 gives x 90, y 18 + 23 = 41.
        const int x = i < 3 ? 6 : 90;
        const int y = 18 + (i % 3) * kRowHeight;
        opt[i] = new QRadioButton(QString::fromLatin1(captions[i]), fraNumeric);
        opt[i]->setObjectName(QStringLiteral("opt") + QString::fromLatin1(names[i]));
        opt[i]->setGeometry(x, y, 32, 21);
        txt[i] = new QLineEdit(fraNumeric);
        txt[i]->setObjectName(QStringLiteral("txt") + QString::fromLatin1(names[i]));
        txt[i]->setGeometry(x + 32, y, 30, 21);
        // Three characters hold the largest value, 359.
        txt[i]->setMaxLength(3);
        txt[i]->installEventFilter(this);
        upd[i] = new UpDownBar(fraNumeric);
        upd[i]->setObjectName(QStringLiteral("upd") + QString::fromLatin1(names[i]));
        upd[i]->move(x + 62, y + 1);
        upd[i]->setRange(0, maxima[i]);
        upd[i]->setSingleStep(1);
        // A page click moves by one, like an arrow click.
        upd[i]->setPageStep(1);
        if (i < 3) {
            makeLabel(fraNumeric, QString::fromUtf8(units[i]), QRect(x + 76, y, 10, 21));
        }
        connect(opt[i], &QRadioButton::clicked, this, [this, i] { opt_Click(i); });
        connect(txt[i], &QLineEdit::textChanged, this, [this, i] { txt_Change(i); });
        connect(upd[i], &QScrollBar::valueChanged, this, [this, i] { upd_Change(i); });
    }
    // The picker opens in hue mode.
    opt[kHue]->setChecked(true);

    picAdditional = new QWidget(fraNumeric);
    picAdditional->setObjectName(QStringLiteral("picAdditional"));
    // 186 - 90 - 4 = 92 pixels high: exactly the four 23-pixel rows of display boxes below.
    picAdditional->setGeometry(0, kAdditionalTop, kComponentsWidth, kComponentsHeight - kAdditionalTop - 4);
    txtLabLuminance = displayBox(picAdditional, "txtLabLuminance", "L:", 6, 0, 48);
    txtLabA = displayBox(picAdditional, "txtLabA", "a:", 6, kRowHeight, 48);
    txtLabB = displayBox(picAdditional, "txtLabB", "b:", 6, 2 * kRowHeight, 48);
    txtNewColor = displayBox(picAdditional, "txtNewColor", "#", 6, 3 * kRowHeight, 58);
    txtCyan = displayBox(picAdditional, "txtCyan", "C:", 94, 0, 34);
    txtMagenta = displayBox(picAdditional, "txtMagenta", "M:", 94, kRowHeight, 34);
    txtYellow = displayBox(picAdditional, "txtYellow", "Y:", 94, 2 * kRowHeight, 34);
    txtBlack = displayBox(picAdditional, "txtBlack", "K:", 94, 3 * kRowHeight, 34);

    // findChildren searches the whole tree, so this reaches txt[] as well. Those already have the
    // filter, so only the boxes on picAdditional get it here.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        if (box->parentWidget() == picAdditional) box->installEventFilter(this);
        showSelection(box, false);
    }

    tmrKeyboard = platform::makeTicker(kKeyboardInterval, [this] { tmrKeyboard_Timer(); });
}

// ---- Set-up and layout ----------------------------------------------------------------------

void fGradient::Form_Load()
{
    // 1. The old colour in the upper half of the reference box, the new one
    //    in the lower half, two pixels in from its frame.
    const int W = picReference->width(), H = picReference->height();
    // Example: the reference picture is 84 x 42 (100 - 16, 66 - 24), so h2 = 21. labOld becomes
    // (2, 2, 80, 19) and labNew (2, 21, 80, 19).
    const int h2 = H / 2;
    labOld->setGeometry(2, 2, W - 4, h2 - 2);
    labNew->setGeometry(2, h2, W - 4, H - h2 - 2);
    // 2. The reference box's frame.
    drawReferenceFrame();
    // 3. The web-safe table is built with the renderer.
    // 4. The slider's arrow: two inward triangles on magenta, magenta then
    //    made transparent.
    {
        cGradient arrow;
        // If Init fails, ArrowIcon_ is left as it was.
        if (arrow.Init(29, 7)) {
            arrow.Cls(kMagenta);
            // i = 0 draws the full-height outermost columns (x 0 and 28), i = 3 the shortest (x 3
            // and 25). The columns shorten toward the middle, giving two triangles that point
            // inward.
            for (int i = 0; i <= 3; ++i) {
                arrow.DrawLine(i, i, i, 7 - i, 0);
                arrow.DrawLine(28 - i, i, 28 - i, 7 - i, 0);
            }
            ArrowIcon_ = arrow.ExtractIcon(kMagenta);
        }
    }
    // 5, 6.
    FullComponentsHeight_ = fraNumeric->height();
    // Must be set first: Form_Resize returns at once until Loaded_ is true.
    Loaded_ = true;
    Form_Resize();
    // 7. The gradient fill is the program's own (gdi/GradientFill.h), so
    // it is always there to draw with.
    FillAvailable_ = true;
    if (FillAvailable_) {
        // The checkbox was checked in buildControls, so Accelerate_ starts true.
        Accelerate_ = chkAccel->isChecked();
        chkAccel->setEnabled(!WebSafe_);
        chkAccel->show();
    }
}

void fGradient::drawReferenceFrame()
{
    // The cast holds because buildControls created picReference as a PictureBox.
    auto* box = static_cast<PictureBox*>(picReference);
    const int W = box->width(), H = box->height();
    // Clamping to one pixel keeps the image from being null when the box has no size.
    box->Picture = QImage(std::max(1, W), std::max(1, H), QImage::Format_RGB32);
    gdi::DeviceContext dc(&box->Picture);
    cGradient g;
    g.Init(W, H, nullptr, &dc);
    g.Cls(kButtonFace);
    // A sunken outer edge, then a black rectangle one pixel inside it.
    g.DrawEdge(0, 0, W, H, gdi::kEdgeSunkenOuter, gdi::kBorderRect);
    g.FrameRect(1, 1, W - 1, H - 1, 0);
    g.Destroy();
    box->update();
}

void fGradient::resizeEvent(QResizeEvent* e)
{
    // The base handler runs before the layout is redone.
    QDialog::resizeEvent(e);
    Form_Resize();
}

void fGradient::Form_Resize()
{
    // Resize events that come before Form_Load, during construction, are ignored.
    if (!Loaded_) return;
    const int SW = width(), SH = height();
    // 1, 2. The field's width a multiple of 6, so that each sixth of the
    //       hue circle has whole pixels; the slider as high as the field.
    SegmentWidth_ = rnd(static_cast<double>(SW - fraNumeric->width() - 16 - 60)) / 6;
    const int32_t fieldWidth = std::max(0, SegmentWidth_ * 6);
    // At the design height of 288, 288 - 20 - 22 leaves 246, the same as the field's width.
    const int32_t fieldHeight = std::max(0, rnd(static_cast<double>(SH - 20 - chkWebSafe->height())));
    Renderer_.FieldWidth = fieldWidth;
    Renderer_.FieldHeight = fieldHeight;
    Renderer_.BarHeight = fieldHeight;
    // 3 .. 7.
    imgRect->setGeometry(12, 12, fieldWidth, fieldHeight);
    // The slider starts 10 pixels after the field's right edge (12 + fieldWidth) and is 26 wide.
    // With a 246-pixel field its x is 268.
    imgBar->setGeometry(fieldWidth + 22, 12, 26, fieldHeight);
    chkWebSafe->move(imgRect->x(), imgRect->y() + imgRect->height() + 5);
    chkAccel->move(chkWebSafe->x() + chkWebSafe->width(), chkWebSafe->y());
    // With a 246-pixel field this gives x = 268 + 26 + 20 = 314 for both frames.
    const int x = imgBar->x() + imgBar->width() + 20;
    fraColors->move(x, 5);
    fraNumeric->move(x, fraColors->y() + fraColors->height() + 5);
    // The buttons are right-aligned with the Components frame: x + 176 - 70 = x + 106. That is 6
    // pixels past the 100-wide Reference frame, beside it.
    const int x2 = fraNumeric->x() + fraNumeric->width() - cmdCancel->width();
    cmdOK->move(x2, 10);
    cmdCancel->move(x2, cmdOK->y() + cmdOK->height() + 5);
    // 8. Without room for the whole Components frame it ends above the
    //    display-only boxes.
    if (fraNumeric->y() + FullComponentsHeight_ > SH) {
        fraNumeric->resize(fraNumeric->width(), picAdditional->y());
        picAdditional->hide();
    } else {
        fraNumeric->resize(fraNumeric->width(), FullComponentsHeight_);
        picAdditional->show();
    }
    // 9.
    pvRefresh();
}

// ---- Painting -------------------------------------------------------------------------------

void fGradient::paintEvent(QPaintEvent*)
{
    // Image_ is rebuilt when AutoRedraw_ has been cleared or the window's size changed; otherwise
    // the last image is only blitted.
    if (!AutoRedraw_ || Image_.size() != size()) {
        AutoRedraw_ = true;
        pvPaint();
    }
    QPainter(this).drawImage(0, 0, Image_);
}

const QImage& fGradient::persistentImage()
{
    // The same rebuild rule as paintEvent, for callers that need the finished image without a
    // paint event.
    if (!AutoRedraw_ || Image_.size() != size()) {
        AutoRedraw_ = true;
        pvPaint();
    }
    return Image_;
}

QPoint fGradient::markerCentre() const
{
    const int32_t FL = imgRect->x(), FT = imgRect->y();
    // Positions run 0..size - 1. Each axis maps its component's range onto that span, and the
    // vertical axis is inverted so the maximum sits at the top.
    const int32_t W1 = Renderer_.FieldWidth - 1, H1 = Renderer_.FieldHeight - 1;
    const int32_t R = colorRed(Color_), G = colorGreen(Color_), B = colorBlue(Color_);
    const HSBRecord& hsb = CurrentHSB_;
    switch (Mode_) {
    // Hue mode puts saturation across and brightness up. Example: W1 = 245, S = 50 gives
    // rnd(12250) / 100 = 122. B = 100 gives the top row.
    case kHue: return {FL + rnd(W1 * hsb.S) / 100, FT + rnd((100 - hsb.B) * H1) / 100};
    case kSat: return {FL + rnd(W1 * hsb.H) / 359, FT + rnd((100 - hsb.B) * H1) / 100};
    case kBri: return {FL + rnd(W1 * hsb.H) / 359, FT + rnd((100 - hsb.S) * H1) / 100};
    // RGB modes use integer scaling without rnd. Red mode puts green across and blue up, the other
    // two modes follow the same pattern.
    case kRed: return {FL + G * W1 / 255, FT + (255 - B) * H1 / 255};
    case kGreen: return {FL + R * W1 / 255, FT + (255 - B) * H1 / 255};
    case kBlue: return {FL + R * W1 / 255, FT + (255 - G) * H1 / 255};
    // Any other mode puts the marker on the field's top-left corner.
    default: return {FL, FT};
    }
}

int fGradient::arrowTop() const
{
    const int32_t BT = imgBar->y();
    const int32_t H1 = Renderer_.BarHeight - 1;
    const int32_t R = colorRed(Color_), G = colorGreen(Color_), B = colorBlue(Color_);
    const HSBRecord& hsb = CurrentHSB_;
    switch (Mode_) {
    // The slider is inverted like the field's vertical axis. The "- 3" puts the arrow's middle row
    // (row 3 of 7) on the value. Example: H = 0, BarHeight 246 gives 359 * 245 / 359 = 245, so the
    // top is BT + 242.
    case kHue: return BT + rnd((359 - hsb.H) * H1) / 359 - 3;
    case kSat: return BT + rnd((100 - hsb.S) * H1) / 100 - 3;
    case kBri: return BT + rnd((100 - hsb.B) * H1) / 100 - 3;
    case kRed: return BT + (255 - R) * H1 / 255 - 3;
    case kGreen: return BT + (255 - G) * H1 / 255 - 3;
    case kBlue: return BT + (255 - B) * H1 / 255 - 3;
    default: return BT - 3;
    }
}

void fGradient::pvPaint()
{
    // The image is reallocated only when the client size changed; otherwise it is repainted in
    // place.
    if (Image_.size() != size()) Image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    gdi::DeviceContext dc(&Image_);
    cGradient g;
    g.Init(Image_.width(), Image_.height(), nullptr, &dc);
    g.Cls(kButtonFace);

    // The field, framed.
    int32_t L = imgRect->x() - 2, T = imgRect->y() - 2;
    int32_t R = L + Renderer_.FieldWidth + 4, B = T + Renderer_.FieldHeight + 4;
    g.DrawEdge(L, T, R, B, gdi::kEdgeSunkenOuter, gdi::kBorderRect);
    g.FrameRect(L + 1, T + 1, R - 1, B - 1, 0);
    g.PaintPicture(Renderer_.FieldPicture, L + 2, T + 2);

    // The slider: its 16-pixel picture centred in the 26-pixel area.
    L = imgBar->x() + 3;
    T = imgBar->y() - 2;
    // 20 = 16 pixels of picture plus two border pixels each side. Starting 3 pixels in, this
    // leaves 3 pixels on either side of the 26-pixel slider area.
    R = L + 20;
    B = T + Renderer_.BarHeight + 4;
    g.DrawEdge(L, T, R, B, gdi::kEdgeSunkenOuter, gdi::kBorderRect);
    g.FrameRect(L + 1, T + 1, R - 1, B - 1, 0);
    g.PaintPicture(Renderer_.BarPicture, L + 2, T + 2);

    // The ring marker, in a colour that stands out from the current one.
    const QPoint m = markerCentre();
    // Luma with the 0.299 / 0.587 / 0.114 weights. Above 127 the middle ring is black, otherwise
    // white. The rings at radius 3 and 5 take the opposite colour, so one of them always contrasts
    // with the surroundings.
    const double luma = 0.299 * colorRed(Color_) + 0.587 * colorGreen(Color_) + 0.114 * colorBlue(Color_);
    const int32_t c = luma > 127 ? 0 : 0xFFFFFF;
    const int32_t rings[3][2] = {{3, 0xFFFFFF - c}, {4, c}, {5, 0xFFFFFF - c}};
    for (const auto& ring : rings)
        g.DrawEllipse(m.x() - ring[0], m.y() - ring[0], m.x() + ring[0], m.y() + ring[0], ring[1]);

    // The arrow: its middle row on the slider's value.
    g.PaintPicture(ArrowIcon_, imgBar->x() - 2, arrowTop());
    g.Destroy();
}

} // namespace tq
