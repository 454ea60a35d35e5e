// The picker's contract and interaction: Init, the colour update, picking
// on the field and the slider, typing and stepping with the keyboard timer,
// the options, restore, OK and Cancel. Set-up, layout and painting are in
// fGradient_Paint.cpp.
#include "colour/fGradient.h"

#include "colour/cGradient.h"
#include "core/Numeric.h"
#include "widgets/NumericBoxes.h"
#include "program/SkippedStep.h"
#include "platform/Ports.h"
#include "widgets/QtControls.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <exception>
#include <string>

namespace tq {

namespace {

// Group tags held in Tag_: pvStartKeyboardTimer compares them to tell a pending group from the
// other one, and tmrKeyboard_Timer picks its branch by them.
const QString kGroupHSB = QStringLiteral("hsb");
const QString kGroupRGB = QStringLiteral("rgb");

// A text as the dialog writes its boxes: one decimal, "0.0" for what rounds
// to nothing.
QString oneDecimal(double v)
{
    // QString::number rounds a small negative such as -0.04 to "-0.0", which the next line turns
    // into "0.0".
    QString s = QString::number(v, 'f', 1);
    if (s == QStringLiteral("-0.0")) s = QStringLiteral("0.0");
    return s;
}

// The leading number of a box, clamped and rounded to a byte.
uint8_t channelOf(const QLineEdit* box)
{
    uint8_t b = 0;
    // Whatever the box holds is clamped to 0..255 before the byte conversion, so "300" gives 255.
    toByte(pvClamp(Val(box->text().toStdString()), 0, 255), b);
    return b;
}

// Clamped to 0..max but not rounded: a hue box reading "400" gives 359.
double numberOf(const QLineEdit* box, double max) { return pvClamp(Val(box->text().toStdString()), 0, max); }

} // namespace

fGradient::~fGradient() = default;

// ---- The contract -------------------------------------------------------------------

bool fGradient::Init(int32_t clrColor, int32_t& clrNew)
{
    try {
        // -1 stands for black; any other value goes through cGradient::TranslateColor first.
        if (clrColor == -1)
            clrColor = 0;
        else
            clrColor = cGradient::TranslateColor(clrColor);
        // A negative hue marks the HSB as unknown, so the colour update derives it from the RGB.
        CurrentHSB_.H = -1;
        setSwatch(labOld, clrColor);
        OldColor_ = clrColor;
        // pvRefresh then forces the full update even when this colour equals the one left from the
        // previous show, which setColor alone would skip.
        setColor(clrColor);
        pvRefresh();
        // Reset before exec so that only an OK during this show makes Init return true.
        Accepted_ = false;
        // Where the user left it last time. Without a place of its own the
        // platform centres a dialog again at every show, from frame sizes it
        // may not know yet, so it would not keep its place between calls.
        if (LastPlace_) move(*LastPlace_);
        exec();
        // Taken after exec returns, whether the user accepted or not, so the next show opens at
        // the same place.
        LastPlace_ = pos();
        if (!Accepted_) return false;
        clrNew = Color_;
        return true;
    } catch (const std::exception& e) {
        // A failure is reported and counts as a cancel: false, clrNew untouched.
        platform::MsgBox(std::string("Error: ") + e.what(), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         kCaption);
        return false;
    }
}

// ---- The colour update ----------------------------------------------------------------

void fGradient::setColor(int32_t c)
{
    // Web-safe snaps each channel (red low byte, green next, blue third) through the renderer's
    // table, keeping the top byte unchanged.
    if (WebSafe_) {
        const WebSafeTable& t = Renderer_.Table;
        c = static_cast<int32_t>((static_cast<uint32_t>(c) & 0xFF000000u) | t[colorRed(c)] |
                                 (uint32_t(t[colorGreen(c)]) << 8) | (uint32_t(t[colorBlue(c)]) << 16));
    }
    // Nothing to do when neither the RGB nor the HSB changed since the last update, which keeps
    // drags over one pixel from rewriting every box.
    if (pvSameHSB(CurrentHSB_, LastHSB_) && c == Color_) return;
    Color_ = c;
    LastHSB_ = CurrentHSB_;
    setSwatch(labNew, c);

    // Raised while the boxes are rewritten, so txt_Change does not arm the keyboard timer for text
    // the program wrote.
    UpdatingTexts_ = true;
    pvSetText(txt[kRed], QString::number(colorRed(c)));
    pvSetText(txt[kGreen], QString::number(colorGreen(c)));
    pvSetText(txt[kBlue], QString::number(colorBlue(c)));
    // An HSB already set by picking or typing is kept rather than derived again; a grey's RGB
    // carries no hue, so deriving would lose it.
    if (CurrentHSB_.H < 0) CurrentHSB_ = pvRGBToHSB(c);
    pvSetText(txt[kHue], QString::number(rnd(CurrentHSB_.H)));
    pvSetText(txt[kSat], QString::number(rnd(CurrentHSB_.S)));
    pvSetText(txt[kBri], QString::number(rnd(CurrentHSB_.B)));
    // CMYK comes packed in one value: cyan in the low byte, then magenta, yellow and black in the
    // top byte.
    const uint32_t cmyk = static_cast<uint32_t>(pvRGBToCMYK(c));
    pvSetText(txtCyan, QString::number(cmyk & 0xFF));
    pvSetText(txtMagenta, QString::number((cmyk >> 8) & 0xFF));
    pvSetText(txtYellow, QString::number((cmyk >> 16) & 0xFF));
    pvSetText(txtBlack, QString::number((cmyk >> 24) & 0xFF));
    const LabRecord lab = pvXYZToLab(pvRGBToXYZ(c));
    pvSetText(txtLabLuminance, oneDecimal(lab.L));
    pvSetText(txtLabA, oneDecimal(lab.a));
    pvSetText(txtLabB, oneDecimal(lab.b));
    // Two hex digits per channel in red, green, blue order, the reverse of the packed byte order.
    pvSetText(txtNewColor, QString::fromStdString(pvHexPad(colorRed(c), 2) + pvHexPad(colorGreen(c), 2) +
                                                  pvHexPad(colorBlue(c), 2)));
    UpdatingTexts_ = false;

    // The options are copied before the mode's pictures are rebuilt, since the update calls below
    // draw by them.
    Renderer_.WebSafe = WebSafe_;
    Renderer_.Accelerate = Accelerate_;
    switch (Mode_) {
    // The hue field is given only the pure hue at full saturation and brightness; RGB modes get
    // the colour after web-safe snapping.
    case kHue: Renderer_.pvUpdateHue(pvMakeHSB(CurrentHSB_.H, 100, 100), WebSafe_); break;
    case kSat: Renderer_.pvUpdateSaturation(CurrentHSB_, WebSafe_); break;
    case kBri: Renderer_.pvUpdateBrightness(CurrentHSB_, WebSafe_); break;
    case kRed: Renderer_.pvUpdateRed(c, WebSafe_); break;
    case kGreen: Renderer_.pvUpdateGreen(c, WebSafe_); break;
    case kBlue: Renderer_.pvUpdateBlue(c, WebSafe_); break;
    default: break;
    }
}

void fGradient::pvSetText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    // The box the user is typing in keeps its caret.
    if (box != focusWidget()) box->setSelection(0, static_cast<int>(text.length()));
}

void fGradient::pvRefresh()
{
    const int32_t c = Color_;
    Color_ = -1;   // so that the update cannot find nothing changed
    // Also forces the HSB to be derived from the RGB again.
    CurrentHSB_.H = -1;
    setColor(c);
    pvInvalidate();
}

void fGradient::pvInvalidate()
{
    // AutoRedraw_ false marks the persistent picture stale; update only schedules the repaint,
    // unlike refreshNow.
    AutoRedraw_ = false;
    update();
}

void fGradient::refreshNow()
{
    AutoRedraw_ = false;
    // A hidden dialog is only marked stale; it is painted when shown.
    if (isVisible()) repaint();
}

void fGradient::showSelection(QLineEdit* box, bool show)
{
    QPalette p = box->palette();
    const QPalette normal = QApplication::palette(box);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        // Hidden means the highlight takes the base colour and highlighted text the text colour,
        // so a selection looks like plain text; done for both active and inactive groups.
        p.setColor(g, QPalette::Highlight, show ? normal.color(g, QPalette::Highlight) : normal.color(g, QPalette::Base));
        p.setColor(g, QPalette::HighlightedText,
                   show ? normal.color(g, QPalette::HighlightedText) : normal.color(g, QPalette::Text));
    }
    box->setPalette(p);
}

void fGradient::setSwatch(QLabel* swatch, int32_t colour)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(colorRed(colour), colorGreen(colour), colorBlue(colour)));
    swatch->setPalette(p);
}

// ---- Mode and picking -------------------------------------------------------------------

void fGradient::opt_Click(int index)
{
    // Indices outside hue..blue are ignored.
    if (index < kHue || index > kBlue) return;
    Mode_ = index;
    // Checks the button when the call did not come from a click on it.
    if (!opt[index]->isChecked()) opt[index]->setChecked(true);
    // Redraws with the new mode's field and slider.
    pvRefresh();
}

void fGradient::processFieldPoint(int x, int y)
{
    const int32_t W = Renderer_.FieldWidth, H = Renderer_.FieldHeight;
    // Sizes below 2 would divide by zero in the scaling; the repaint still happens.
    if (W >= 2 && H >= 2) {
        // Maps a pixel to 0..r across the field: with W = 256, x = 0 gives 0, x = 255 gives r and
        // x = 128 gives about r/2.
        const auto p = [&](double r) { return pvClamp(x * r / (W - 1), 0, r); };
        const auto q = [&](double r) { return pvClamp(y * r / (H - 1), 0, r); };
        const int32_t R = colorRed(Color_), G = colorGreen(Color_), B = colorBlue(Color_);
        switch (Mode_) {
        case kHue:
            CurrentHSB_.S = p(100);
            // The top row is full brightness: y = 0 gives 100, y = H-1 gives 0.
            CurrentHSB_.B = 100 - q(100);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kSat:
            CurrentHSB_.H = p(359);
            CurrentHSB_.B = 100 - q(100);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kBri:
            CurrentHSB_.H = p(359);
            CurrentHSB_.S = 100 - q(100);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kRed:
            // RGB modes keep the mode's own channel from the current colour and set the other two
            // from x and y; H = -1 makes the update derive the HSB from the result.
            CurrentHSB_.H = -1;
            // With a 256 x 256 field, (0, 0) gives green 0 and blue 255.
            setColor(rgbColor(R, rnd(p(255)), rnd(255 - q(255))));
            break;
        case kGreen:
            CurrentHSB_.H = -1;
            setColor(rgbColor(rnd(p(255)), G, rnd(255 - q(255))));
            break;
        case kBlue:
            CurrentHSB_.H = -1;
            setColor(rgbColor(rnd(p(255)), rnd(255 - q(255)), B));
            break;
        default: break;
        }
    }
    refreshNow();
}

void fGradient::processBarPoint(int y)
{
    const int32_t H = Renderer_.BarHeight;
    if (H >= 2) {
        // The slider's top is its maximum: with H = 256, y = 0 gives 359 in hue mode and y = 255
        // gives 0.
        const auto u = [&](double r) { return pvClamp(y * r / (H - 1), 0, r); };
        const int32_t R = colorRed(Color_), G = colorGreen(Color_), B = colorBlue(Color_);
        switch (Mode_) {
        case kHue:
            CurrentHSB_.H = 359 - u(359);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kSat:
            CurrentHSB_.S = 100 - u(100);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kBri:
            CurrentHSB_.B = 100 - u(100);
            setColor(pvHSBToRGB(CurrentHSB_));
            break;
        case kRed:
            CurrentHSB_.H = -1;
            setColor(rgbColor(rnd(255 - u(255)), G, B));
            break;
        case kGreen:
            CurrentHSB_.H = -1;
            setColor(rgbColor(R, rnd(255 - u(255)), B));
            break;
        case kBlue:
            CurrentHSB_.H = -1;
            setColor(rgbColor(R, G, rnd(255 - u(255))));
            break;
        default: break;
        }
    }
    refreshNow();
}

void fGradient::imgRect_MouseDown(int x, int y)
{
    // The flag lets moves without a press on the field be ignored.
    DraggingField_ = true;
    processFieldPoint(x, y);
}

void fGradient::imgRect_MouseMove(int x, int y)
{
    if (DraggingField_) processFieldPoint(x, y);
}

void fGradient::imgRect_MouseUp(int x, int y)
{
    // The release point is applied before the drag ends.
    processFieldPoint(x, y);
    DraggingField_ = false;
}

// A double click on the field accepts the colour under it.
void fGradient::imgRect_DblClick() { cmdOK_Click(); }

void fGradient::imgBar_MouseDown(int y)
{
    DraggingBar_ = true;
    processBarPoint(y);
}

void fGradient::imgBar_MouseMove(int y)
{
    if (DraggingBar_) processBarPoint(y);
}

void fGradient::imgBar_MouseUp(int y)
{
    processBarPoint(y);
    DraggingBar_ = false;
}

// ---- Typing and stepping ----------------------------------------------------------------------

void fGradient::txt_Change(int index)
{
    // The up-down follows the text; its own change handler is for the
    // user's clicks only, not for this.
    const bool syncing = SyncingUpDown_;
    // The previous value is restored after, so a nested call leaves an outer sync still marked.
    SyncingUpDown_ = true;
    // The routine passes its failures on; this handler skips them.
    step([&] {
        LineEditTextBox text(txt[index]);
        ScrollBarUpDown upDown(upd[index]);
        mAPI::SyncScrollFromText2(text, upDown);
    });
    SyncingUpDown_ = syncing;
    // Boxes 0..2 form the HSB group, 3..5 the RGB group.
    if (!UpdatingTexts_) pvStartKeyboardTimer(index < kRed ? kGroupHSB : kGroupRGB);
}

void fGradient::upd_Change(int index)
{
    // Ignores changes made while txt_Change syncs the up-down to the text.
    if (SyncingUpDown_) return;
    txt[index]->setText(QString::number(upd[index]->value()));
    // A step applies the pending group at once instead of waiting the interval.
    tmrKeyboard_Timer();
}

void fGradient::pvStartKeyboardTimer(const QString& tag)
{
    // Applying the other group rewrites every box through setColor, hence the focused box's text
    // is saved and put back.
    if (!Tag_.isEmpty() && Tag_ != tag) {
        // The other group is still pending: apply it first, keeping what
        // the user is typing into the box in use.
        auto* active = qobject_cast<QLineEdit*>(focusWidget());
        const QString remembered = active ? active->text() : QString();
        tmrKeyboard_Timer();
        if (active) active->setText(remembered);
    }
    Tag_ = tag;
    // Each keystroke calls start again while the group stays the same.
    tmrKeyboard->start();
}

void fGradient::tmrKeyboard_Timer()
{
    if (Tag_ == kGroupRGB) {
        // The top byte of the current colour is kept; the boxes supply only the three channels.
        const uint32_t top = static_cast<uint32_t>(Color_) & 0xFF000000u;
        const uint32_t rgb = channelOf(txt[kRed]) | (uint32_t(channelOf(txt[kGreen])) << 8) |
                             (uint32_t(channelOf(txt[kBlue])) << 16);
        // The HSB boxes are then derived from the typed RGB.
        CurrentHSB_.H = -1;
        setColor(static_cast<int32_t>(top | rgb));
        pvRefresh();
    } else if (Tag_ == kGroupHSB) {
        // The typed HSB is kept as the current HSB (its hue is not negative), so the update does
        // not derive it from the RGB.
        CurrentHSB_ = pvMakeHSB(numberOf(txt[kHue], 359), numberOf(txt[kSat], 100), numberOf(txt[kBri], 100));
        setColor(pvHSBToRGB(CurrentHSB_));
        pvInvalidate();
    }
    // Stopped and cleared in both branches, so a call with nothing pending changes nothing but the
    // timer.
    tmrKeyboard->stop();
    Tag_.clear();
}

// ---- Restore, options, OK and Cancel -----------------------------------------------------------

void fGradient::labOld_Click()
{
    setColor(OldColor_);
    // pvRefresh derives the HSB from the restored RGB and redraws.
    pvRefresh();
}

void fGradient::chkWebSafe_Click()
{
    WebSafe_ = chkWebSafe->isChecked();
    // Acceleration cannot be chosen while web-safe is on.
    chkAccel->setEnabled(!WebSafe_);
    pvRefresh();
}

void fGradient::chkAccel_Click()
{
    // Every mode draws its field again, by the method now chosen.
    for (FieldCacheRecord& e : Renderer_.FieldCache) e.Field = Picture();
    // Acceleration takes effect only if the gradient fill answered at load.
    Accelerate_ = chkAccel->isChecked() && FillAvailable_;
    pvRefresh();
}

void fGradient::cmdOK_Click()
{
    // The colour accepted is the one the boxes show: a group typed less
    // than the timer's interval ago is applied first.
    if (!Tag_.isEmpty()) tmrKeyboard_Timer();
    // Set before accept so that Init sees it once exec returns.
    Accepted_ = true;
    accept();
    platform::DoEvents();
}

void fGradient::cmdCancel_Click()
{
    reject();
    platform::DoEvents();
}

// ---- Events -------------------------------------------------------------------------------------

bool fGradient::eventFilter(QObject* watched, QEvent* e)
{
    // Mouse events on the field and slider are consumed here and passed on in the widget's own
    // pixels.
    if (watched == imgRect || watched == imgBar) {
        const bool field = watched == imgRect;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            if (e->type() == QEvent::MouseButtonPress)
                field ? imgRect_MouseDown(p.x(), p.y()) : imgBar_MouseDown(p.y());
            else if (e->type() == QEvent::MouseMove)
                field ? imgRect_MouseMove(p.x(), p.y()) : imgBar_MouseMove(p.y());
            else
                field ? imgRect_MouseUp(p.x(), p.y()) : imgBar_MouseUp(p.y());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            if (field) imgRect_DblClick();
            // A double click on the slider is consumed with no action.
            return true;
        default: break;
        }
        return QDialog::eventFilter(watched, e);
    }
    if (watched == labOld && e->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // A release counts as a click only for the left button inside the swatch.
        if (me->button() == Qt::LeftButton && labOld->rect().contains(me->position().toPoint())) labOld_Click();
        return true;
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        // A box shows its selection only while it has the focus.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) showSelection(box, e->type() == QEvent::FocusIn);
    }
    if (e->type() == QEvent::KeyPress) {
        // Only digits and Backspace reach the six boxes.
        for (QLineEdit* box : txt)
            if (watched == box && refuseTypedKey(box, *static_cast<QKeyEvent*>(e), 0, mAPI::FilterDigitKey))
                return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace tq
