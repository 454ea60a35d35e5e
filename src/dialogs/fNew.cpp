/*
 * Builds the New Document dialog: a list of standard sizes, a width box and a height box each
 * paired with a vertical spin bar, a keep-proportions check box, and three background choices. The
 * SizeBoxPair handles the two boxes and calls followBox after either one changes, so the matching
 * bar tracks it, while moving a bar writes its value back into its box. On OK the size is checked,
 * stored as the pair's reference size and added to the list when new. The dialog then closes and
 * the engine makes the blank picture before any window exists. Only a window that takes that
 * picture becomes the active image with a first undo step; otherwise the engine is pointed back at
 * the current document and the failure is reported.
 */
#include "dialogs/fNew.h"

#include "widgets/ColourSwatch.h"
#include "platform/SystemColors.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/GeometryChange.h"
#include "dialogs/PictureGeometry.h"
#include "dialogs/SizeBoxPair.h"
#include "program/MainHost.h"
#include "core/Numeric.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "core/TextParts.h"
#include "filters/cBitFilter.h"
#include "platform/Folders.h"
#include "platform/Ports.h"
#include "widgets/FormHelpers.h"
#include "widgets/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <new>

namespace tq {

namespace {
// The desktop's colour for the text of an active title bar (a system colour).
constexpr int32_t kCaptionTextColour = static_cast<int32_t>(0x80000009u);
} // namespace
namespace {

constexpr const char* kNewImageCaption = "New Image Document";
constexpr const char* kNewImageName = "New.bmp";
const char* const kStandardSizes[] = {"Custom...",  "240 x 320", "320 x 240", "480 x 640", "640 x 480",
                                      "600 x 800",  "800 x 600", "768 x 1024", "1024 x 768"};

// Formats a size the way the list items read, e.g. 640 and 480 give "640 x 480", so OK can compare
// a chosen size against the list text.
QString sizeItem(int64_t w, int64_t h) { return QStringLiteral("%1 x %2").arg(w).arg(h); }

} // namespace

// Reads the swatch colour through translateColor; when that gives no value the result is 0.
int32_t fNew::CPColour() const { return translateColor(CP->BackColor()).value_or(0); }

// ---- The dialog ---------------------------------------------------------------

fNew::fNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fNew"));
    setWindowTitle(QStringLiteral("New Document"));
    useDialogFont(this);
    setFixedSize(twipsToPixels(5790), twipsToPixels(2265));

    lblDefault = makeLabel(this, QStringLiteral("Standard sizes"), twipsRect(120, 120, 1155, 240));
    cbDefault = new QComboBox(this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    // Index 0 is "Custom...", which cbDefault_Click ignores; the standard sizes start at index 1.
    for (const char* item : kStandardSizes) cbDefault->addItem(QString::fromLatin1(item));
    cbDefault->setGeometry(twipsRect(120, 360, 2760, 315));

    Frame1 = new QGroupBox(QStringLiteral("Custom:"), this);
    Frame1->setGeometry(twipsRect(120, 720, 2655, 1455));
    lblWidth = makeLabel(Frame1, QStringLiteral("Width"), twipsRect(240, 280, 615, 255));
    QFont boxFont(QStringLiteral("Microsoft Sans Serif"));
    boxFont.setPointSizeF(6.75);
    boxFont.setBold(true);
    txtW = makeSizeBox(Frame1, QStringLiteral("txtW"), twipsRect(720, 240, 810, 300));
    txtW->setFont(boxFont);
    txtWW = new QScrollBar(Qt::Vertical, Frame1);
    txtWW->setObjectName(QStringLiteral("txtWW"));
    // The ranges only bound what the bars can show: followBox leaves a bar where it is for a box
    // value outside 5..1600 (width) or 5..1260 (height).
    txtWW->setRange(5, 1600);
    txtWW->setSingleStep(1);
    txtWW->setGeometry(twipsRect(1560, 240, 195, 285));
    lblHeight = makeLabel(Frame1, QStringLiteral("Height"), twipsRect(120, 650, 615, 255));
    txtH = makeSizeBox(Frame1, QStringLiteral("txtH"), twipsRect(720, 600, 810, 300));
    txtH->setFont(boxFont);
    txtHH = new QScrollBar(Qt::Vertical, Frame1);
    txtHH->setObjectName(QStringLiteral("txtHH"));
    txtHH->setRange(5, 1260);
    txtHH->setSingleStep(1);
    txtHH->setGeometry(twipsRect(1560, 600, 195, 285));
    chkKeepProportions = new QCheckBox(QStringLiteral("&Keep proportions"), Frame1);
    chkKeepProportions->setGeometry(twipsRect(720, 960, 1725, 255));

    Frame2 = new QGroupBox(QStringLiteral("Image Background"), this);
    Frame2->setGeometry(twipsRect(3000, 240, 2655, 1455));
    OP[0] = new QRadioButton(QStringLiteral("White"), Frame2);
    OP[0]->setGeometry(twipsRect(240, 240, 855, 255));
    OP[0]->setChecked(true);
    OP[1] = new QRadioButton(QStringLiteral("Transparent"), Frame2);
    OP[1]->setGeometry(twipsRect(240, 550, 1335, 255));
    OP[2] = new QRadioButton(QStringLiteral("Custom..."), Frame2);
    OP[2]->setGeometry(twipsRect(240, 900, 1215, 255));
    CP = new ColourSwatch(Frame2, true);
    CP->setObjectName(QStringLiteral("CP"));
    CP->setCursor(Qt::ArrowCursor);
    CP->setBackColor(kCaptionTextColour);
    const QRect cpPlace = twipsRect(1320, 885, 495, 255);
    placeFixed(CP, cpPlace);

    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = twipsRect(3600, 1800, 900, 345),
                                  .onClick = [this] { cmdCancel_Click(); }});
    cmdOK = makeButton(this, {.caption = QStringLiteral("OK"),
                              .place = twipsRect(4680, 1800, 900, 345),
                              .enter = EnterKey::Default,
                              .onClick = [this] { cmdOK_Click(); }});

    // The pair owns the width, height and reference sizes; its afterChange hook lets the bar of
    // whichever box changed follow it.
    sizes = new SizeBoxPair(txtW, txtH, chkKeepProportions, this);
    sizes->afterChange = [this](SizeBox* box) { followBox(box); };
    connect(cbDefault, &QComboBox::activated, this, [this] { cbDefault_Click(); });
    // If the pair's afterChange runs after this text change, followBox sets the bar to the value
    // it already holds, and a scroll bar emits no valueChanged for an unchanged value, so the loop
    // ends there.
    connect(txtWW, &QScrollBar::valueChanged, this, [this](int v) { txtW->setText(QString::number(v)); });
    connect(txtHH, &QScrollBar::valueChanged, this, [this](int v) { txtH->setText(QString::number(v)); });
    connect(CP, &ColourSwatch::Click, this, [this] { CP_Click(); });

    // Creation: "Custom..." shown, 100 x 100 as the reference and in the boxes.
    cbDefault->setCurrentIndex(0);
    sizes->showSize(100, 100);
}

void fNew::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs after the base class so every showing of the dialog, not just the first, puts focus on
    // the size list.
    Form_Activate();
}

void fNew::Form_Activate() { cbDefault->setFocus(); }

void fNew::followBox(SizeBox* box)
{
    // Any box other than txtW is treated as the height box.
    QScrollBar* bar = box == txtW ? txtWW : txtHH;
    int16_t v = 0;
    // Text whose Val result toInt16 refuses leaves the bar where it was.
    if (!toInt16(Val(box->text().toStdString()), v)) return;
    // Out-of-range values are not clamped: with 2000 in the width box the width bar (maximum 1600)
    // stays put.
    if (v < bar->minimum() || v > bar->maximum()) return;
    bar->setValue(v);
}

void fNew::cbDefault_Click()
{
    const int i = cbDefault->currentIndex();
    // Index 0 ("Custom...") and -1 (no item) change nothing.
    if (i <= 0) return;
    // Splits the item at " x ", e.g. "800 x 600" gives "800" and "600"; an item with fewer than
    // two parts leaves both boxes and the reference size as they were.
    const std::vector<std::string> parts = mAPI::SplitString(cbDefault->itemText(i).toStdString(), " x ");
    if (parts.size() < 2) return;
    int32_t v = 0;
    // Each part becomes the pair's reference size only when it converts to int32, and is put into
    // its box either way; the reference is set before the box text changes.
    if (toInt32(Val(parts[0]), v)) sizes->BaseWidth = v;
    txtW->setText(QString::fromStdString(parts[0]));
    if (toInt32(Val(parts[1]), v)) sizes->BaseHeight = v;
    txtH->setText(QString::fromStdString(parts[1]));
}

void fNew::CP_Click()
{
    // Clicking the swatch selects the Custom background even when no picker exists or the pick is
    // cancelled.
    OP[2]->setChecked(true);
    platform::ColourPicker* picker = platform::ports().colourPicker;
    if (!picker) return;
    // The picker starts from the current colour; a cancelled pick, with no value, leaves the
    // swatch as it was.
    if (const std::optional<int32_t> chosen = picker->pick(CPColour())) CP->setBackColor(*chosen);
}

void fNew::cmdOK_Click()
{
    using namespace platform;
    const int32_t colour = CPColour();
    const int64_t W = sizes->width();
    const int64_t H = sizes->height();
    // When checkPictureSize refuses the size, the dialog stays open and nothing has changed.
    if (!checkPictureSize(W, H)) return;
    // The accepted size becomes the reference for later proportion keeping.
    sizes->BaseWidth = static_cast<int32_t>(W);
    sizes->BaseHeight = static_cast<int32_t>(H);
    const QString item = sizeItem(W, H);
    bool listed = false;
    // The search starts at 1 to skip "Custom...": 640 x 480 matches a standard item and adds
    // nothing, while 500 x 500 is appended and stays in the list for later openings.
    for (int i = 1; i < cbDefault->count(); ++i) listed |= cbDefault->itemText(i) == item;
    if (!listed) cbDefault->addItem(item);

    // White gives white, Custom gives the swatch colour read above, and Transparent leaves fill
    // empty, which blankPicture receives as no fill.
    std::optional<int32_t> fill;
    if (OP[0]->isChecked()) fill = rgbColor(255, 255, 255);
    if (OP[2]->isChecked()) fill = colour;

    // The dialog closes before the work starts, and DoEvents lets that be processed before the
    // picture is built.
    accept();
    DoEvents();
    EngineHost* engines = engineHost();
    DocumentAreaHost* area = documentAreaHost();
    // Without either host the dialog has closed and nothing is made.
    if (!engines || !area) return;

    // The whole picture is made before its window: a picture that cannot be
    // had leaves no window behind.
    cBitFilter& engine = engines->engine();
    const GeometryOutcome outcome = blankPicture(engine, W, H, fill);
    fImage* doc = nullptr;
    // A window is only made once the picture is complete; its document takes the engine's bits
    // through the callback.
    if (outcome == GeometryOutcome::Done)
        doc = area->newDocumentWindow([&](fImage& d) { return d.TakeNewPicture(engine.Bits()); },
                                      platform::joinPath(programSettings().OpenFolder.text(), kNewImageName),
                                      kNewImageCaption);
    // No window means either the picture failed or window creation failed; in the second case the
    // outcome was Done.
    if (!doc) {
        // The engine mirrors the active document again.
        try {
            if (fImage* current = area->currentDocument()) mirrorDocumentInEngine(current->document());
        } catch (const std::bad_alloc&) {
        }
        // A completed picture that no window took is reported as NoMemory; any other outcome is
        // reported as it came.
        reportGeometryFailure(outcome == GeometryOutcome::Done ? GeometryOutcome::NoMemory : outcome);
        return;
    }
    // The engine holds the new picture already; its region is the new window's.
    engine.setBitsRegion(doc->BitsRegion.RegionMain());
    ActiveImage() = doc;
    // The new document's first undo step carries the label handed in through setStepLabel.
    doc->document().SaveUndoBits(stepLabel_);
    // Focus goes back to the main widget only when a dialog host and its main widget both exist.
    if (DialogHost* owner = dialogHost())
        if (QWidget* main = owner->mainWidget()) main->setFocus();
}

void fNew::cmdCancel_Click() { reject(); }

} // namespace tq
