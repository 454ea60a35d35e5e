/*
 * A floating "Color Box" window with two colour boxes, an RGB editor (bColorTool) and a hex text
 * box. The constructor builds the controls, then loads box 1 from SecondColor and box 0 from
 * ColorSpare, or from ActiveColor when ColorSpare lacks the box-0 mark, and selects box 0.
 * Clicking a box selects it and makes its colour ActiveColor. Each Change of the editor writes the
 * editor's colour into the selected box and into the settings. A double-click asks the platform's
 * colour picker for a new colour. Most handlers end by handing the keyboard back to the main
 * window.
 */
#include "toolwindows/fToolColor.h"

#include "widgets/ColourSwatch.h"

#include "colour/bColorTool.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "platform/Ports.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace tq {

namespace {

constexpr int kBoxSize = 22;
// 8 + 22 = 30 and 24 + 22 = 46, so box 1's top-left pixel sits just past box 0's bottom-right
// pixel.
constexpr QPoint kBoxPlaces[2] = {{8, 24}, {30, 46}};   // box 1 at box 0's lower-right corner
constexpr int kEditorLeft = 62;

} // namespace

// ---- fToolColor ------------------------------------------------------------------------

fToolColor::fToolColor(QWidget* owner)
    : FloatingToolWindow(owner, {.slotName = "fToolColor",
                                 .title = QStringLiteral("Color Box"),
                                 .stripHeight = kStripHeight,
                                 // The editor's boxes are typed into.
                                 .takesFocus = true})
{
    high = new QFrame(client());
    high->setObjectName(QStringLiteral("high"));
    high->setFrameStyle(QFrame::Box | QFrame::Plain);
    high->setLineWidth(1);
    // The frame overlaps the edges of the boxes; without this, clicks on its rim would reach the
    // frame instead of the box.
    high->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < 2; ++i) {
        cBox[i] = new ColourSwatch(client());
        cBox[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        cBox[i]->setCursor(Qt::ArrowCursor);
        cBox[i]->setObjectName(QStringLiteral("cBox%1").arg(i));
        cBox[i]->setFixedSize(kBoxSize, kBoxSize);
        cBox[i]->move(kBoxPlaces[i]);
        connect(cBox[i], &ColourSwatch::MouseDown, this, [this, i] { cBox_Click(i); });
        connect(cBox[i], &ColourSwatch::DblClick, this, [this, i] { cBox_DblClick(i); });
    }
    // Lowered beneath both boxes, so each box paints over the frame's inside and only the frame's
    // outer line shows around the selected box.
    high->lower();
    bCol = new bColorTool(client());
    bCol->setObjectName(QStringLiteral("bCol"));
    bCol->move(kEditorLeft, kStripHeight);
    tHex = new QLineEdit(client());
    tHex->setObjectName(QStringLiteral("tHex"));
    tHex->setGeometry(4, 94, 56, 21);
    tHex->installEventFilter(this);
    // The height comes from twips, so it matches what unrolledSizePx reports.
    resize(kWidth, twipsToNearestPixels(kOpenHeightTwips));

    // Load: the two colours, box 0 selected, the editor on box 0's colour.
    const Settings& s = programSettings();
    // Worked case: when ColorSpare's top byte equals kBox0Mark, its low 24 bits are box 0's saved
    // colour; any other top byte means nothing was saved, and box 0 starts from ActiveColor.
    const uint32_t spare = static_cast<uint32_t>(s.ColorSpare);
    const int32_t first =
        (spare & 0xFF000000u) == kBox0Mark ? static_cast<int32_t>(spare & 0xFFFFFFu) : s.ActiveColor;
    cBox[1]->setBackColor(s.SecondColor);
    cBox[0]->setBackColor(first);
    placeSelectionFrame(0);
    high->show();
    SelectedColorIndex_ = 0;
    connect(bCol, &bColorTool::Change, this, [this] { bCol_Change(); });
    // The editor starts on box 0's colour because box 0 is the selected box.
    setEditorColour(first);
}

fToolColor::~fToolColor() = default;

// Always the full open height whatever the current height is, so unrolling restores the whole
// window.
QSize fToolColor::unrolledSizePx() const { return QSize(width(), twipsToNearestPixels(kOpenHeightTwips)); }

void fToolColor::placeSelectionFrame(int i)
{
    const QRect box = cBox[i]->geometry();
    // Example: box 0 at (8, 24), 22 x 22, gives a frame at (7, 23), 25 x 25, one pixel out on the
    // left and top and two on the right and bottom.
    high->setGeometry(box.x() - 1, box.y() - 1, box.width() + 3, box.height() + 3);
}

void fToolColor::setBoxColour(int i, int32_t colour)
{
    cBox[i]->setBackColor(colour);
    // Only box 0 is kept here, tagged with kBox0Mark in the top byte so the constructor can
    // recognise it; box 1's colour is kept in SecondColor by the callers.
    if (i == 0)
        programSettings().ColorSpare = static_cast<int32_t>(kBox0Mark | (static_cast<uint32_t>(colour) & 0xFFFFFFu));
}

void fToolColor::setEditorColour(int32_t colour)
{
    // Colours are 0x00BBGGRR: for 0x336699 red is 0x99, green 0x6600 / 256 = 0x66 and blue
    // 0x330000 / 65536 = 0x33.
    bCol->setcRedValue(colour & 0xFF);
    bCol->setcGreenValue((colour & 0xFF00) / 256);
    bCol->setcBlueValue((colour & 0xFF0000) / 65536);
}

// ---- Handlers --------------------------------------------------------------------------

void fToolColor::bCol_Change()
{
    tHex->setText(QString::fromStdString(bCol->HTMLColor()));
    const int32_t c = bCol->CurrentColor();
    setBoxColour(SelectedColorIndex_, c);
    Settings& s = programSettings();
    // Whichever box is selected, its colour becomes ActiveColor; box 1 also keeps its own copy in
    // SecondColor.
    if (SelectedColorIndex_ == 0) {
        s.ActiveColor = c;
    } else {
        s.SecondColor = c;
        s.ActiveColor = s.SecondColor;
    }
    // The main window's shortcuts work again; but while the user types into
    // one of the editor's boxes the box keeps the keyboard.
    QWidget* focus = QApplication::focusWidget();
    const bool typing = focus && bCol->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus);
    if (!typing) giveFocusToMain();
}

void fToolColor::cBox_Click(int i)
{
    SelectedColorIndex_ = static_cast<int16_t>(i);
    placeSelectionFrame(i);
    high->show();
    Settings& s = programSettings();
    // Box 1's colour is read from SecondColor and box 0's from its swatch, because box 0 has no
    // setting of its own apart from ColorSpare.
    s.ActiveColor = i == 1 ? s.SecondColor : cBox[0]->BackColor();
    giveFocusToMain();
}

void fToolColor::cBox_DblClick(int i)
{
    platform::ColourPicker* picker = platform::ports().colourPicker;
    // With no picker or a cancelled choice, the box and the settings stay as they were.
    if (!picker) return;
    const std::optional<int32_t> chosen = picker->pick(cBox[i]->BackColor());
    if (!chosen) return;
    setBoxColour(i, *chosen);
    Settings& s = programSettings();
    if (i == 1) s.SecondColor = *chosen;
    s.ActiveColor = *chosen;
    // The editor (and with it the HTML text) shows the colour just chosen;
    // its change events write the same colour into the box again.
    if (i == SelectedColorIndex_) setEditorColour(*chosen);
}

void fToolColor::PickColour(int32_t colour)
{
    // ColorSpare is updated through setBoxColour when the selected box is box 0; the other
    // settings are not written here.
    setBoxColour(SelectedColorIndex_, colour);
    setEditorColour(colour);
}

bool fToolColor::eventFilter(QObject* watched, QEvent* e)
{
    // A mouse release in the hex box sends the keyboard back to the main window; the event still
    // goes on to the base filter.
    if (watched == tHex && e->type() == QEvent::MouseButtonRelease) giveFocusToMain();
    return FloatingToolWindow::eventFilter(watched, e);
}

} // namespace tq
