/*
 * Builds the Apply palette dialog. A grid paints up to kMaxCells cells of the shared palette
 * record returned by CurrentPalette, and loads and edits change that record directly. A cell is
 * picked with the mouse or with the index slider and its up-down. Its colour is edited in three
 * R/G/B boxes (typed, spun, dragged with the mouse, or taken from a picker on the swatch), and a
 * second slider sets the colour count. Most controls stay disabled until a palette file loads and
 * EnablePaletteEditing runs; after that OK applies the palette to the document that was active
 * when the dialog was shown. Paired controls keep each other in step through their change signals,
 * and step(..., SkipQuietly) absorbs slider refusals.
 */
#include "dialogs/fPaletteApply.h"

#include "platform/PlainText.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/DocumentDialog.h"
#include "dialogs/PaletteApply.h"
#include "core/Numeric.h"
#include "widgets/NumericBoxes.h"
#include "program/SkippedStep.h"
#include "filters/PaletteFile.h"
#include "filters/Palette.h"
#include "filters/cBitFilter.h"
#include "widgets/ColourSwatch.h"
#include "platform/Folders.h"
#include "program/UserFolders.h"
#include "platform/PictureFiles.h"
#include "platform/Ports.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtControls.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/cpvSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tq {
namespace {

constexpr int kBlinkMs = 500;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr const char* kPaletteFileNotReadText = "The file could not be read.";

// Sets an up-down when the value lies in its range; it refuses others.
void setUpDown(UpDownBar* bar, int32_t v)
{
    // Out-of-range values are ignored rather than clamped.
    if (v >= bar->minimum() && v <= bar->maximum()) bar->setValue(v);
}

int mouseButtons(Qt::MouseButtons b)
{
    // Turns Qt buttons into bit flags (left 1, right 2, middle 4), the form the handlers test with
    // Button & 1.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftState(Qt::KeyboardModifiers m)
{
    // Shift 1, Control 2, Alt 4; since txtRGB_MouseMove tests Shift == 2, only Control held alone
    // gives the large step.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// No clamping here: callers clamp, or txtRGB_Change corrects the text.
int32_t boxValue(const QLineEdit* box) { return rnd(Val(box->text().toStdString())); }

// The number of cells the palette fills.
int32_t drawnCells(const PaletteRecord& palette)
{
    const int64_t n = std::min<int64_t>(palette.Count, static_cast<int64_t>(palette.entries.size()));
    // The smaller of Count and the entry count, kept within 0..kMaxCells; e.g. Count 16 with 10
    // entries draws 10 cells.
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, PaletteGrid::kMaxCells));
}

// True when the file is a regular file whose first byte reads: a refused
// load of such a file is about what it holds. Asked of the palette loader's
// own reader, which refuses a FIFO without waiting for a writer.
bool readable(const std::string& path)
{
    std::vector<uint8_t> first;
    // Reads at most one byte.
    return readRegularFile(path, first, 1);
}

cpvSlider* makeSlider(QWidget* parent, const QString& name, const QRect& place, int32_t lo, int32_t hi)
{
    auto* slider = new cpvSlider(parent);
    slider->setObjectName(name);
    slider->setOrientation(cpvSlider::kHorizontal);
    slider->setFixedWidth(place.width());
    slider->move(place.topLeft());
    slider->setMax(hi);
    slider->setMin(lo);
    return slider;
}

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& place, const QString& text)
{
    return makeNumberBox(parent, name, place, text, Qt::AlignRight);
}

} // namespace

// ---- The marker -------------------------------------------------------------------

PaletteMarker::PaletteMarker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shpSelect"));
    // Mouse input passes through the marker to the grid beneath, so clicks on the marked cell
    // still reach the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One pitch square, so the marker frames a whole cell including its border ring.
    setFixedSize(PaletteGrid::kPitch, PaletteGrid::kPitch);
}

void PaletteMarker::setBorderColor(int32_t colour)
{
    border_ = colour;
    update();
}

void PaletteMarker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(colorRed(border_), colorGreen(border_), colorBlue(border_)));
    p.drawRect(0, 0, width() - 1, height() - 1);
}

// ---- The grid -----------------------------------------------------------------------

PaletteGrid::PaletteGrid(QWidget* parent) : QFrame(parent), picture_(kSide, kSide, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("iPal"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // Four extra pixels leave room for the two-pixel frame on each side.
    setFixedSize(kSide + 4, kSide + 4);
    setCursor(Qt::CrossCursor);
    picture_.fill(QApplication::palette().color(QPalette::Dark));
}

int32_t PaletteGrid::GetPixel(int x, int y) const
{
    // Coordinates are clamped into the picture, so any point reads an edge pixel rather than one
    // outside it.
    const QRgb c = picture_.pixel(std::clamp(x, 0, kSide - 1), std::clamp(y, 0, kSide - 1));
    return rgbColor(qRed(c), qGreen(c), qBlue(c));
}

void PaletteGrid::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(this);
        // The picture is drawn first and the frame is painted over it afterwards.
        p.drawImage(inside(), picture_);
    }
    QFrame::paintEvent(e);
}

void PaletteGrid::mousePressEvent(QMouseEvent* e)
{
    // Positions are made relative to the picture's origin, matching the cell arithmetic in
    // iPal_MouseMove.
    const QPointF at = e->position() - QPointF(inside());
    // A press reports the button that changed; a move reports every button held.
    emit MouseDown(mouseButtons(e->button()), at.x(), at.y());
}

void PaletteGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF at = e->position() - QPointF(inside());
    emit MouseMove(mouseButtons(e->buttons()), at.x(), at.y());
}

// ---- The dialog ----------------------------------------------------------------------

fPaletteApply::fPaletteApply(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fPaletteApply"));
    setWindowTitle(QStringLiteral("Apply palette"));
    useDialogFont(this);
    setFixedSize(twipsToPixels(6120), twipsToPixels(3720));

    iPal = new PaletteGrid(this);
    iPal->move(twipsRect(120, 120, 3420, 3420).topLeft());
    // Disabled until EnablePaletteEditing enables every child.
    iPal->setEnabled(false);
    shpSelect = new PaletteMarker(iPal);
    shpSelect->hide();

    lblCur = new ColourSwatch(this);
    lblCur->setObjectName(QStringLiteral("lblCur"));
    platform::setPlainToolTip(lblCur, QStringLiteral("Double click to apply to palette color"));
    placeFixed(lblCur, twipsRect(3690, 120, 600, 915));
    // The filter routes the swatch's double click to lblCur_DblClick.
    lblCur->installEventFilter(this);

    const char* const rgbNames[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        const int top = 120 + 330 * i;
        lblRGB[i] = makeLabel(this, QString::fromLatin1(rgbNames[i]), twipsRect(4440, top + 30, 180, 210));
        txtRGB[i] = makeBox(this, QStringLiteral("txtRGB%1").arg(i), twipsRect(4650, top, 540, 285), QStringLiteral("0"));
        txtRGB[i]->setEnabled(false);
        txtRGB[i]->installEventFilter(this);
        txtRGBUD[i] = makeUpDown(this, QStringLiteral("txtRGBUD%1").arg(i), twipsRect(5190, top, 195, 285), 0, 255, 0);
    }

    lblIndex = makeLabel(this, QStringLiteral("Color index"), twipsRect(3690, 1200, 1305, 210));
    lblIndex->setEnabled(false);
    lblIndexV = makeLabel(this, QStringLiteral("0"), twipsRect(5010, 1200, 375, 210));
    lblIndexV->setEnabled(false);
    sbIndex = makeSlider(this, QStringLiteral("sbIndex"), twipsRect(3690, 1440, 1425, 300), 0, 255);
    sbIndexUDT = makeBox(this, QStringLiteral("sbIndexUDT"), twipsRect(5130, 1440, 540, 285), QStringLiteral("0"));
    // It only shows the index: nothing reads its text.
    sbIndexUDT->setReadOnly(true);
    sbIndexUD = makeUpDown(this, QStringLiteral("sbIndexUD"), twipsRect(5670, 1440, 195, 285), 0, 255, 0);

    chkColors = new QCheckBox(QStringLiteral("Max. colors"), this);
    chkColors->setObjectName(QStringLiteral("chkColors"));
    chkColors->setGeometry(twipsRect(3690, 1935, 1305, 255));
    chkColors->setEnabled(false);
    lblColorsV = makeLabel(this, QStringLiteral("256"), twipsRect(5010, 1950, 375, 210));
    lblColorsV->setEnabled(false);
    sbColors = makeSlider(this, QStringLiteral("sbColors"), twipsRect(3690, 2220, 1425, 300), 2, 256);
    sbColorsUDT = makeBox(this, QStringLiteral("sbColorsUDT"), twipsRect(5130, 2220, 540, 285), QStringLiteral("2"));
    sbColorsUDT->installEventFilter(this);
    sbColorsUD = makeUpDown(this, QStringLiteral("sbColorsUD"), twipsRect(5670, 2220, 195, 285), 2, 256, 2);

    cmd[0] = makeButton(this, {.caption = QStringLiteral("Load Palette"),
                               .place = twipsRect(3690, 2790, 1140, 345),
                               .onClick = [this] { cmd_Click(0); }});
    cmd[1] = makeButton(this, {.caption = QStringLiteral("Save Palette"),
                               .place = twipsRect(4860, 2790, 1140, 345),
                               .onClick = [this] { cmd_Click(1); }});
    cmdOK = makeButton(this, {.caption = QStringLiteral("OK"),
                              .place = twipsRect(3690, 3195, 1140, 345),
                              .enter = EnterKey::Default,
                              .onClick = [this] { cmdOK_Click(); }});
    // Stays disabled until updateOk finds editing on and a non-empty palette.
    cmdOK->setEnabled(false);
    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = twipsRect(4860, 3195, 1140, 345),
                                  .onClick = [this] { cmdCancel_Click(); }});

    // Blinks the marker every kBlinkMs; the ticker only starts in EnablePaletteEditing.
    tmrSelect = platform::makeTicker(kBlinkMs, [this] { tmrSelect_Timer(); });

    connect(iPal, &PaletteGrid::MouseDown, this, &fPaletteApply::iPal_MouseDown);
    connect(iPal, &PaletteGrid::MouseMove, this, &fPaletteApply::iPal_MouseMove);
    connect(sbIndex, &cpvSlider::ValueChanged, this, &fPaletteApply::sbIndex_ValueChanged);
    connect(sbIndexUD, &QScrollBar::valueChanged, this, &fPaletteApply::sbIndexUD_Change);
    connect(sbColors, &cpvSlider::ValueChanged, this, &fPaletteApply::sbColors_ValueChanged);
    connect(sbColorsUDT, &QLineEdit::textChanged, this, &fPaletteApply::sbColorsUDT_Change);
    connect(sbColorsUD, &QScrollBar::valueChanged, this, &fPaletteApply::sbColorsUD_Change);
    connect(chkColors, &QCheckBox::clicked, this, &fPaletteApply::chkColors_Click);
    for (int i = 0; i < 3; ++i) {
        connect(txtRGB[i], &QLineEdit::textChanged, this, [this, i] { txtRGB_Change(i); });
        connect(txtRGBUD[i], &QScrollBar::valueChanged, this, [this, i] { txtRGBUD_Change(i); });
    }

    DrawPaletteGrid();
}

void fPaletteApply::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void fPaletteApply::Form_Activate()
{
    // The target is captured at each showing, so OK applies to this document even if another
    // window becomes active in the meantime.
    target_ = ActiveImage();
    updateOk();
}

void fPaletteApply::updateOk()
{
    const PaletteRecord& palette = CurrentPalette();
    cmdOK->setEnabled(editing_ && palette.Count > 0 && !palette.entries.empty());
}

bool fPaletteApply::eventFilter(QObject* watched, QEvent* e)
{
    // A double click is consumed whatever the button, but only the left button opens the picker.
    if (watched == lblCur && e->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) lblCur_DblClick();
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (watched != txtRGB[i]) continue;
        if (e->type() == QEvent::KeyPress)
            return refuseTypedKey(txtRGB[i], *static_cast<QKeyEvent*>(e), 3,
                                  [this, i](int16_t& k) { txtRGB_KeyPress(i, k); });
        if (e->type() == QEvent::MouseMove) {
            const auto* m = static_cast<QMouseEvent*>(e);
            txtRGB_MouseMove(i, mouseButtons(m->buttons()), shiftState(m->modifiers()), m->position().y());
        }
        // Mouse moves are watched, not consumed, so the box still handles them.
        return false;
    }
    if (watched == sbColorsUDT && e->type() == QEvent::KeyPress)
        return refuseTypedKey(sbColorsUDT, *static_cast<QKeyEvent*>(e), 3,
                              [this](int16_t& k) { sbColorsUDT_KeyPress(k); });
    return QDialog::eventFilter(watched, e);
}

// ---- The grid -----------------------------------------------------------------------

void fPaletteApply::DrawPaletteGrid()
{
    QImage& picture = iPal->picture();
    // Cells beyond drawnCells keep this dark background.
    picture.fill(QApplication::palette().color(QPalette::Dark));
    const PaletteRecord& palette = CurrentPalette();
    const int32_t n = drawnCells(palette);
    {
        QPainter p(&picture);
        for (int32_t i = 0; i < n; ++i) {
            const PaletteEntry& e = palette.entries[static_cast<size_t>(i)];
            // Cell i sits at column i % kColumns and row i / kColumns, drawn one pixel in from its
            // pitch square so a one-pixel ring stays around it.
            const int c = i % PaletteGrid::kColumns, r = i / PaletteGrid::kColumns;
            p.fillRect(PaletteGrid::kPitch * c + 1, PaletteGrid::kPitch * r + 1, PaletteGrid::kCellSide,
                       PaletteGrid::kCellSide,
                       QColor(std::clamp(e.red, 0, 255), std::clamp(e.green, 0, 255), std::clamp(e.blue, 0, 255)));
        }
    }
    iPal->update();
}

// Every press is treated as a left-button move, so any button picks a cell.
void fPaletteApply::iPal_MouseDown(int, double X, double Y) { iPal_MouseMove(1, X, Y); }

void fPaletteApply::iPal_MouseMove(int Button, double X, double Y)
{
    if (!(Button & 1)) return;
    constexpr double last = PaletteGrid::kSide - 1;
    // Rounded after clamping, so the point stays within 0..kSide-1.
    const int32_t x = rnd(std::clamp(X, 0.0, last));
    const int32_t y = rnd(std::clamp(Y, 0.0, last));
    constexpr int32_t pitch = PaletteGrid::kPitch;
    // Points on a cell's border ring, in the gap, pick nothing.
    if (x % pitch == 0 || x % pitch == pitch - 1 || y % pitch == 0 || y % pitch == pitch - 1) return;
    // E.g. a point in column 1 and row 2 gives index 1 + 2 * kColumns.
    const int32_t index = x / pitch + (y / pitch) * PaletteGrid::kColumns;
    const PaletteRecord& palette = CurrentPalette();
    // Cells past Count or past the drawn cells pick nothing; with Count 0 every index is refused.
    if (index > palette.Count - 1 || index >= drawnCells(palette)) return;

    // The colour is read back from the painted picture, so clamped channel values are what reach
    // the boxes.
    const int32_t colour = iPal->GetPixel(x, y);
    lblCur->setBackColor(colour);
    txtRGB[0]->setText(QString::number(colorRed(colour)));
    txtRGB[1]->setText(QString::number(colorGreen(colour)));
    txtRGB[2]->setText(QString::number(colorBlue(colour)));
    // The marker moves to the picked cell's top-left corner, inside the grid's frame.
    shpSelect->move(iPal->inside() + QPoint(x / pitch * pitch, y / pitch * pitch));
    // When the slider reports the change, sbIndex_ValueChanged points back at this same cell; an
    // index the slider refuses is skipped silently.
    step([&] { sbIndex->setValue(index); }, OnFailure::SkipQuietly);
}

void fPaletteApply::sbIndex_ValueChanged()
{
    const int32_t v = sbIndex->Value();
    sbIndexUDT->setText(QString::number(v));
    setUpDown(sbIndexUD, v);
    // The +1 lands just inside the cell's ring so the gap test passes, e.g. v = kColumns + 1 gives
    // (pitch + 1, pitch + 1).
    iPal_MouseMove(1, (v % PaletteGrid::kColumns) * PaletteGrid::kPitch + 1,
                   (v / PaletteGrid::kColumns) * PaletteGrid::kPitch + 1);
}

void fPaletteApply::sbIndexUD_Change()
{
    step([&] { sbIndex->setValue(sbIndexUD->value()); }, OnFailure::SkipQuietly);
}

void fPaletteApply::sbColors_ValueChanged()
{
    const int32_t v = sbColors->Value();
    sbColorsUDT->setText(QString::number(v));
    PaletteRecord& palette = CurrentPalette();
    palette.Count = v;
    // Shrinking drops the colours past v; growing adds entries.
    palette.entries.resize(static_cast<size_t>(std::max(v, 0)));   // new entries are black
    DrawPaletteGrid();
    // A palette of one colour leaves the index no range: the slider refuses
    // the maximum, which is expected and not reported.
    step([&] {
        // Pulls the index down to the last remaining cell, e.g. from 20 to 15 for 16 colours,
        // before the maximum shrinks.
        if (sbIndex->Value() > v - 1) sbIndex->setValue(v - 1);
    }, OnFailure::SkipQuietly);
    step([&] { sbIndex->setMax(v - 1); }, OnFailure::SkipQuietly);
    setUpDown(sbColorsUD, v);
    updateOk();
}

void fPaletteApply::sbColorsUDT_KeyPress(int16_t& KeyAscii) { mAPI::FilterDigitKey(KeyAscii); }

void fPaletteApply::sbColorsUDT_Change()
{
    LineEditTextBox text(sbColorsUDT);
    // Typed counts drive the slider, whose change then resizes the palette.
    mAPI::SyncSliderFromText(*sbColors, text);
}

void fPaletteApply::sbColorsUD_Change()
{
    step([&] { sbColors->setValue(sbColorsUD->value()); }, OnFailure::SkipQuietly);
}

void fPaletteApply::chkColors_Click()
{
    const bool ticked = chkColors->isChecked();
    // The count slider is only usable while the box is ticked.
    sbColors->setEnabled(ticked);
    lblColorsV->setEnabled(ticked);
}

// ---- The current colour ---------------------------------------------------------------

void fPaletteApply::txtRGB_KeyPress(int, int16_t& KeyAscii) { mAPI::FilterDigitKey(KeyAscii); }

void fPaletteApply::txtRGB_Change(int index)
{
    QLineEdit* box = txtRGB[index];
    // Empty or negative text becomes "0", and over 255 becomes "255". The text is selected so the
    // next digits replace it, and the re-entry caused by setText finds an in-range value.
    if (box->text().isEmpty() || Val(box->text().toStdString()) < 0) {
        box->setText(QStringLiteral("0"));
        box->setSelection(0, 3);
    }
    if (Val(box->text().toStdString()) > 255) {
        box->setText(QStringLiteral("255"));
        box->setSelection(0, 3);
    }
    // The swatch always shows all three boxes, each clamped.
    lblCur->setBackColor(rgbColor(std::clamp(boxValue(txtRGB[0]), 0, 255), std::clamp(boxValue(txtRGB[1]), 0, 255),
                                  std::clamp(boxValue(txtRGB[2]), 0, 255)));
    setUpDown(txtRGBUD[index], boxValue(box));
}

// The box change then sets this up-down to the value it already holds.
void fPaletteApply::txtRGBUD_Change(int index) { txtRGB[index]->setText(QString::number(txtRGBUD[index]->value())); }

void fPaletteApply::txtRGB_MouseMove(int index, int Button, int Shift, double Y)
{
    if (!(Button & 1)) return;
    // Control held alone steps by 10; any other state steps by 1.
    const int32_t stepSize = Shift == 2 ? 10 : 1;
    int32_t v = boxValue(txtRGB[index]);
    // Lower on the screen than last time lowers the value; higher, or no
    // vertical move at all, raises it.
    v += Y - lastY_ > 0 ? -stepSize : stepSize;
    // Not clamped here; the textChanged handler corrects the value to 0..255.
    txtRGB[index]->setText(QString::number(v));
    // Kept between calls, so the first drag compares against whatever an earlier drag left.
    lastY_ = rnd(Y);
}

void fPaletteApply::lblCur_DblClick()
{
    const std::optional<int32_t> chosen = lblCur->pickColour();
    // A cancelled pick leaves the boxes, swatch and palette unchanged.
    if (!chosen) return;
    ColorToRGBBoxes(*chosen);
    // The swatch's tip promises the colour goes into the palette.
    if (editing_) StoreCurrentColor();
}

void fPaletteApply::ColorToRGBBoxes(int32_t colour)
{
    txtRGB[0]->setText(QString::number(colour & 255));
    // Red sits in the low byte, e.g. 0x0080FF gives red 255, green 128 and blue 0.
    txtRGB[1]->setText(QString::number((colour / 256) & 255));
    txtRGB[2]->setText(QString::number((colour / 65536) & 255));
}

void fPaletteApply::StoreCurrentColor()
{
    PaletteRecord& palette = CurrentPalette();
    const int32_t index = sbIndex->Value();
    // An index outside the count or the entries stores nothing.
    if (index < 0 || index > palette.Count - 1 || index >= static_cast<int32_t>(palette.entries.size())) return;
    PaletteEntry& e = palette.entries[static_cast<size_t>(index)];
    e.red = std::clamp(boxValue(txtRGB[0]), 0, 255);
    e.green = std::clamp(boxValue(txtRGB[1]), 0, 255);
    e.blue = std::clamp(boxValue(txtRGB[2]), 0, 255);
    DrawPaletteGrid();
}

void fPaletteApply::tmrSelect_Timer()
{
    // Alternates the marker border between white and black on each tick.
    blink_ = blink_ != kWhite ? kWhite : 0;
    shpSelect->setBorderColor(blink_);
}

// ---- Files ---------------------------------------------------------------------------------

void fPaletteApply::cmd_Click(int index) { PaletteFileCommand(index); }

void fPaletteApply::PaletteFileCommand(int index)
{
    using namespace platform;
    // The shipped folder of the program folder, or the user's own, made with
    // copies of the shipped palettes.
    const std::optional<std::string> palettes = madeFileFolder(FileKind::Palettes, kPalettesMissingText);
    // Without a palettes folder nothing else happens.
    if (!palettes) return;
    const std::string& folder = *palettes;
    const bool save = index == 1;
    const std::optional<std::string> path =
        askForFile(save, save ? "Save palette" : "Load palette", kPaletteFileFilter, folder);
    // A cancelled file dialog does nothing.
    if (!path) return;

    if (save) {
        const PaletteRecord& palette = CurrentPalette();
        // An empty palette is refused with a message and no file is written.
        if (palette.Count < 1 || palette.entries.empty()) {
            MsgBox(kPaletteEmptyText, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        // The file is the palette and nothing after it, whatever it held before.
        const std::vector<uint8_t> bytes = PaletteFile::encode(palette);
        // A failed write is reported with the path, through saveFailureText.
        if (!replaceFileWithBytes(*path, {std::span<const uint8_t>(bytes)}))
            MsgBox(saveFailureText(kPaletteNotSavedText, *path), MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }

    // A refused file leaves the palette and the dialog as they were.
    if (!Module7::LoadPalette(*path)) {
        // A readable file that fails to load is reported as a refused palette; an unreadable one
        // as a file that could not be read.
        MsgBox(readable(*path) ? kPaletteNotLoadedText : kPaletteFileNotReadText, MsgButtons::OK,
               MsgIcon::Exclamation);
        return;
    }
    // The count slider follows the loaded count; a count it refuses is skipped silently.
    step([&] { sbColors->setValue(CurrentPalette().Count); }, OnFailure::SkipQuietly);
    DrawPaletteGrid();
    EnablePaletteEditing();
}

void fPaletteApply::EnablePaletteEditing()
{
    editing_ = true;
    // Enables every child, including those disabled at construction; the count slider is disabled
    // again below unless its box is ticked.
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(true);
    sbIndex->setEnabled(true);
    tmrSelect->start();
    cmd[1]->setEnabled(true);
    shpSelect->show();
    sbColors->setEnabled(chkColors->isChecked());
    // Selects cell 0: (1, 1) lies just inside the first cell's ring.
    iPal_MouseDown(1, 1, 1);
    updateOk();
    cmdOK->setFocus();
}

// ---- OK and Cancel -----------------------------------------------------------------------

void fPaletteApply::cmdOK_Click()
{
    // The dialog closes before the palette is applied.
    accept();
    // An empty palette maps nothing and records no step.
    applyEngineStep(target_, kApplyPaletteStep,
                    [](Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label) {
                        // The palette is read when the step runs, with any edits made in the
                        // dialog.
                        return applyPalette(doc, engine, CurrentPalette(), progress, label);
                    });
}

void fPaletteApply::cmdCancel_Click() { reject(); }

fPaletteApply* showPaletteDialog() { return showOwnedDialog<fPaletteApply>(); }

} // namespace tq
