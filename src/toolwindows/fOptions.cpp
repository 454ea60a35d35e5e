/*
 * Thumbnail options dialog. The constructor builds every control at fixed pixel places, wires each
 * size box and its up-down bar to mirror one another, and then calls Form_Load to fill them from
 * Settings. Typing in a box syncs its bar. Moving a bar writes the box and resizes the preview.
 * Dragging one of three handles around the preview writes both boxes. The quality choice goes into
 * Settings as soon as it is clicked. The other fields reach Settings only through OK, which also
 * repaints the browser and saves, so Cancel discards everything except quality.
 */
#include "toolwindows/fOptions.h"

#include "program/MainHost.h"
#include "program/SettingsFile.h"
#include "core/Numeric.h"
#include "program/ProgramContext.h"
#include "widgets/NumericBoxes.h"
#include "toolwindows/fToolBrowser.h"
#include "widgets/ColourSwatch.h"
#include "platform/Folders.h"
#include "platform/Ports.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtControls.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace tq {

namespace {

// Makes a plain child widget with a filled background of the given colour. It is used for the
// preview area, the preview itself and the three drag handles.
QWidget* box(QWidget* parent, const char* name, int x, int y, int w, int h, QRgb colour)
{
    auto* b = new QWidget(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(x, y, w, h);
    QPalette p = b->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(colour));
    b->setPalette(p);
    b->setAutoFillBackground(true);
    return b;
}

// Sets the name and geometry and returns the same pointer with its own type, so a creation and its
// placement fit in one expression.
template <class W>
W* placed(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QString::fromUtf8(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// The leading number of a box as a 16-bit whole number; false for a box
// that holds no number at all.
bool boxValue16(const QLineEdit* edit, int16_t& out)
{
    // Any character other than 0 to 9, including a sign or a space, makes this false before Val is
    // reached, and so does an empty box. toInt16 then decides whether the value fits.
    const std::string text = edit->text().toStdString();
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return toInt16(Val(text), out);
}

} // namespace

// Browser_ may be null. browser() then looks the thumbnail browser up through the dialog host
// whenever it is needed.
fOptions::fOptions(QWidget* owner, fToolBrowser* browser) : QDialog(owner), Browser_(browser)
{
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Thumbnails Options"));
    setFixedSize(546, 310);

    Frame1 = placed(new QGroupBox(QStringLiteral("Thumbnails"), this), "Frame1", 8, 8, 537, 257);
    fThumbnail = placed(new QWidget(Frame1), "fThumbnail", 8, 16, 521, 233);
    picThumbBox = box(fThumbnail, "picThumbBox", 8, 0, 240, 224, 0xFF808080);
    picThumb = box(picThumbBox, "picThumb", 0, 0, 100, 100, 0xFFE0E0E0);
    // Handle index i gets cursors[i]: 0 is the bottom handle (height), 1 is the corner (both) and
    // 2 is the right handle (width). The drag code relies on this order.
    const Qt::CursorShape cursors[3] = {Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor};
    for (int i = 0; i < 3; ++i) {
        // All three handles share the name "picSize"; the "index" property is what eventFilter
        // uses to tell them apart.
        QWidget* handle = box(picThumbBox, "picSize", 0, 0, kHandleSide, kHandleSide, 0xFF000000);
        handle->setProperty("index", i);
        handle->setCursor(cursors[i]);
        handle->installEventFilter(this);
        picSize[size_t(i)] = handle;
    }

    Frame2 = placed(new QGroupBox(QStringLiteral("Thumbnail Quality"), fThumbnail), "Frame2", 256, 0, 257, 49);
    optThumbnailQuality[0] = placed(new QRadioButton(QStringLiteral("Normal"), Frame2), "optThumbnailQuality", 24, 20, 65, 17);
    optThumbnailQuality[1] = placed(new QRadioButton(QStringLiteral("Resample"), Frame2), "optThumbnailQuality", 112, 20, 81, 17);
    // Resample is the designed choice. Form_Load replaces it only when the stored quality is 0 or
    // 1.
    optThumbnailQuality[1]->setChecked(true);
    chkThumbnailShowFilename = placed(new QCheckBox(QStringLiteral("Show Filename"), fThumbnail),
                                      "chkThumbnailShowFilename", 264, 56, 150, 17);
    chkThumbnailShowResolution = placed(new QCheckBox(QStringLiteral("Show Resolution"), fThumbnail),
                                        "chkThumbnailShowResolution", 264, 80, 150, 17);

    Frame16 = placed(new QGroupBox(QStringLiteral("Background"), fThumbnail), "Frame16", 256, 112, 257, 49);
    Label1 = makeLabel(Frame16, QStringLiteral("Workspace"), QRect(32, 20, 65, 17));
    Label1->setObjectName(QStringLiteral("Label1"));
    pThumbnailWorkspaceBackground = new ColourSwatch(Frame16, true);
    pThumbnailWorkspaceBackground->setObjectName(QStringLiteral("pThumbnailWorkspaceBackground"));
    pThumbnailWorkspaceBackground->setFixedSize(41, 17);
    // The swatch sits 2 pixels right of the label's widened text, but never left of x 96.
    pThumbnailWorkspaceBackground->move(std::max(96, widenToText(Label1) + 2), 20);
    pThumbnailWorkspaceBackground->setBackColor(0xFFFFFF);

    Frame3 = placed(new QGroupBox(QStringLiteral("Thumbnail Size"), fThumbnail), "Frame3", 256, 168, 257, 57);
    Label6 = makeLabel(Frame3, QStringLiteral("Width"), QRect(8, 20, 41, 17));
    Label6->setObjectName(QStringLiteral("Label6"));
    txtThumbnailWidth = placed(new QLineEdit(QStringLiteral("100"), Frame3), "txtThumbnailWidth", 56, 20, 49, 23);
    WWS = placed(new UpDownBar(Frame3), "WWS", 104, 20, 13, 23);
    Label7 = makeLabel(Frame3, QStringLiteral("Height"), QRect(136, 20, 41, 17));
    Label7->setObjectName(QStringLiteral("Label7"));
    txtThumbnailHeight = placed(new QLineEdit(QStringLiteral("100"), Frame3), "txtThumbnailHeight", 184, 20, 49, 23);
    HHS = placed(new UpDownBar(Frame3), "HHS", 232, 20, 13, 23);
    // Both bars start at 100 to match the boxes' starting text. A step or page moves one unit.
    for (auto [bar, max] : {std::pair{WWS, kWidthMax}, std::pair{HHS, kHeightMax}}) {
        bar->setRange(kWidthMin, max);
        bar->setValue(100);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        // Dragging the scroll box counts when it is let go.
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // The boxes' key presses pass through eventFilter first, which can refuse a key before the box
    // sees it.
    for (QLineEdit* edit : {txtThumbnailWidth, txtThumbnailHeight}) edit->installEventFilter(this);

    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = QRect(368, 272, 81, 25),
                                  .name = QStringLiteral("cmdCancel"),
                                  .enter = EnterKey::Ignored,
                                  .onClick = [this] { cmdCancel_Click(); }});
    cmdOK = makeButton(this, {.caption = QStringLiteral("OK"),
                              .place = QRect(456, 272, 84, 23),
                              .name = QStringLiteral("cmdOK"),
                              .enter = EnterKey::Default,
                              .onClick = [this] { cmdOK_Click(); }});

    // Connected before Form_Load, so the texts it writes run these change rules.
    connect(txtThumbnailWidth, &QLineEdit::textChanged, this, [this] { sizeBoxChanged(txtThumbnailWidth, WWS); });
    connect(txtThumbnailHeight, &QLineEdit::textChanged, this, [this] { sizeBoxChanged(txtThumbnailHeight, HHS); });
    connect(WWS, &QScrollBar::valueChanged, this, [this] { barChanged(txtThumbnailWidth, WWS); });
    connect(HHS, &QScrollBar::valueChanged, this, [this] { barChanged(txtThumbnailHeight, HHS); });
    for (int i = 0; i < 2; ++i)
        connect(optThumbnailQuality[size_t(i)], &QRadioButton::clicked, this, [this, i] { optThumbnailQuality_Click(i); });
    connect(pThumbnailWorkspaceBackground, &ColourSwatch::Click, this, [this] { pThumbnailWorkspaceBackground_Click(); });

    Form_Load();
}

fOptions::~fOptions() = default;

fToolBrowser* fOptions::browser() const
{
    // An explicitly given browser wins. Otherwise the main widget's child named "fToolBrowser" is
    // used, and there is none when no dialog host exists.
    if (Browser_) return Browser_;
    DialogHost* host = dialogHost();
    QWidget* main = host ? host->mainWidget() : nullptr;
    return main ? main->findChild<fToolBrowser*>(QStringLiteral("fToolBrowser")) : nullptr;
}

void fOptions::Form_Load()
{
    const Settings& s = programSettings();
    // 1. The boxes; each runs its change rule, which clamps it and moves its bar.
    txtThumbnailHeight->setText(QString::number(s.ThumbHeight));
    txtThumbnailWidth->setText(QString::number(s.ThumbWidth));
    // 2. A stored quality outside 0 and 1 leaves the designed choice shown.
    if (s.ThumbQuality == 0 || s.ThumbQuality == 1) {
        // optThumbnailQuality_Click writes the same value back into Settings, so loading leaves it
        // unchanged.
        optThumbnailQuality[size_t(s.ThumbQuality)]->setChecked(true);
        optThumbnailQuality_Click(s.ThumbQuality);
    }
    // 3, 4.
    chkThumbnailShowResolution->setChecked(s.ShowResolution != 0);
    chkThumbnailShowFilename->setChecked(s.ShowFileName != 0);
    pThumbnailWorkspaceBackground->setBackColor(s.ThumbBackColor);
    // 5, 6. The preview at the stored size itself, even where the boxes
    // could not take it.
    picThumb->resize(std::max<int>(0, s.ThumbWidth), std::max<int>(0, s.ThumbHeight));
    // Handles use coordinates inside picThumbBox. For a 100 by 100 preview, the corner is at
    // (100,100), and the bottom handle's x is 50 minus half a handle.
    placeHandles(s.ThumbWidth, s.ThumbHeight);
}

// ---- Boxes, bars and preview -----------------------------------------------------------

void fOptions::sizeBoxChanged(QLineEdit* edit, UpDownBar* bar)
{
    LineEditTextBox text(edit);
    ScrollBarUpDown upDown(bar);
    // The box and bar are wrapped in adapters so the shared mAPI routine can read the text and set
    // the bar.
    mAPI::SyncScrollFromText(upDown, text);
}

void fOptions::barChanged(QLineEdit* edit, UpDownBar* bar)
{
    edit->setText(QString::number(bar->value()));
    ApplyPreviewSize();
}

void fOptions::ApplyPreviewSize()
{
    // A box that does not read as a positive number gives a side of 0 instead of a negative size.
    const int h = std::max(0, rnd(Val(txtThumbnailHeight->text().toStdString())));
    const int w = std::max(0, rnd(Val(txtThumbnailWidth->text().toStdString())));
    picThumb->resize(w, h);
    const int bottom = picThumb->y() + h;
    const int right = picThumb->x() + w;
    // The halves are taken from the preview area's own place in its
    // container, so these handles sit a little off the ones a drag places.
    const double half = kHandleSide / 2.0;
    // picThumbBox sits at x 8 and y 0, so for width 100 the bottom handle goes to (100 − 8)/2 = 46
    // minus half, where a drag puts it at 50 minus half. The right handle's y matches the drag's,
    // because picThumbBox's y is 0.
    picSize[0]->move(rnd((right - picThumbBox->x()) / 2.0 - half), bottom);
    picSize[1]->move(right, bottom);
    picSize[2]->move(right, rnd((bottom - picThumbBox->y()) / 2.0 - half));
}

void fOptions::placeHandles(int w, int h)
{
    const double half = kHandleSide / 2.0;
    picSize[0]->move(rnd(w / 2.0 - half), h);
    picSize[1]->move(w, h);
    picSize[2]->move(w, rnd(h / 2.0 - half));
}

// ---- Dragging a handle -------------------------------------------------------------------

void fOptions::picSize_MouseDown(int, const QPoint& p) { Grab_ = p; }

void fOptions::picSize_MouseMove(int index, const QPoint& p, Qt::MouseButtons buttons)
{
    // Exactly the left button is required; a move with left plus another button, or with none, is
    // ignored.
    if (buttons != Qt::LeftButton) return;
    // The bottom handle changes the height only, the right one the width
    // only, the corner both.
    int newHeight = picSize[0]->y();
    // The old size is read back from the handles: the bottom handle's y is the height and the
    // right handle's x is the width. Grab_ and p are both in the dragged handle's own coordinates.
    int newWidth = picSize[2]->x();
    if (index != 2) newHeight += p.y() - Grab_.y();
    if (index != 0) newWidth += p.x() - Grab_.x();
    // The limits are the area less two screen twips-per-pixel figures taken
    // as pixels: 194 and 210, the bars' own maxima.
    newHeight = std::min(newHeight, picThumbBox->height() - 2 * platform::TwipsPerPixelY());
    // Only upper limits are applied here. A negative result is still placed on the handles and is
    // refused only at the resize below.
    newWidth = std::min(newWidth, picThumbBox->width() - 2 * platform::TwipsPerPixelX());
    const double half = kHandleSide / 2.0;
    picSize[0]->move(rnd(newWidth / 2.0 - half), newHeight);
    picSize[1]->move(newWidth, newHeight);
    picSize[2]->move(newWidth, rnd(newHeight / 2.0 - half));
    // A size below nothing is refused: the preview keeps its side.
    picThumb->resize(newWidth >= 0 ? newWidth : picThumb->width(), newHeight >= 0 ? newHeight : picThumb->height());
    // Both sides are taken before either box is written: a box that clamps
    // redraws the preview from both boxes, which would otherwise put the
    // other side back to its old value and lose that half of the drag.
    const QSize dragged = picThumb->size();
    // The preview's size is at most the limits above, so the int16_t cast keeps the value.
    txtThumbnailWidth->setText(QString::number(int16_t(dragged.width())));
    txtThumbnailHeight->setText(QString::number(int16_t(dragged.height())));
    update();
}

bool fOptions::eventFilter(QObject* watched, QEvent* e)
{
    if (auto* edit = qobject_cast<QLineEdit*>(watched);
        edit && (edit == txtThumbnailWidth || edit == txtThumbnailHeight) && e->type() == QEvent::KeyPress) {
        // When refuseTypedKey says the key is refused, returning true swallows it so the box never
        // gets it.
        if (refuseTypedKey(edit, *static_cast<QKeyEvent*>(e), 0, mAPI::FilterDigitKey)) return true;
        return QDialog::eventFilter(watched, e);
    }
    // Only the three handles carry an "index" property under picThumbBox, so any other watched
    // widget falls through.
    if (auto* handle = qobject_cast<QWidget*>(watched); handle && handle->property("index").isValid() &&
                                                        handle->parentWidget() == picThumbBox) {
        const int index = handle->property("index").toInt();
        if (e->type() == QEvent::MouseButtonPress) {
            picSize_MouseDown(index, static_cast<QMouseEvent*>(e)->position().toPoint());
            // The press is consumed so that the handle keeps receiving the moves of the drag while
            // nothing else reacts to it.
            return true;
        }
        if (e->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(e);
            picSize_MouseMove(index, me->position().toPoint(), me->buttons());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void fOptions::keyPressEvent(QKeyEvent* e)
{
    // Cancel is not bound to Esc.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- Quality, colour, OK and Cancel ------------------------------------------------------

void fOptions::optThumbnailQuality_Click(int index) { programSettings().ThumbQuality = int16_t(index); }

void fOptions::pThumbnailWorkspaceBackground_Click()
{
    // An empty optional means no colour was picked, and the swatch keeps its colour.
    if (const std::optional<int32_t> colour =
            platform::ports().colourPicker->pick(pThumbnailWorkspaceBackground->BackColor()))
        pThumbnailWorkspaceBackground->setBackColor(*colour);
}

void fOptions::cmdOK_Click()
{
    // Hidden first, so the browser's repaint and resizing below happen with the dialog already
    // gone from view.
    hide();
    Settings& s = programSettings();
    // A box that holds no 16-bit number leaves its field as it was.
    boxValue16(txtThumbnailWidth, s.ThumbWidth);
    boxValue16(txtThumbnailHeight, s.ThumbHeight);
    s.ShowFileName = chkThumbnailShowFilename->isChecked() ? 1 : 0;
    s.ShowResolution = chkThumbnailShowResolution->isChecked() ? 1 : 0;
    s.ThumbBackColor = pThumbnailWorkspaceBackground->BackColor();
    if (fToolBrowser* b = browser()) {
        QPalette p = b->picSlide->palette();
        // The stored colour holds red in its low byte, green in the next and blue in the third.
        // For example, 0x0000FF gives pure red.
        p.setColor(QPalette::Window, QColor(s.ThumbBackColor & 0xFF, (s.ThumbBackColor >> 8) & 0xFF,
                                            (s.ThumbBackColor >> 16) & 0xFF));
        b->picSlide->setPalette(p);
        // Cells are resized only while the browser's ThumbnailFlag is set; otherwise only the
        // background changes.
        if (b->ThumbnailFlag) {
            // The cells take the new size; their pictures are not made again.
            for (QToolButton* cell : b->optThumb) cell->resize(s.ThumbWidth, s.ThumbHeight);
            b->thumb_resize();
        }
    }
    // Writes the updated Settings out through the program folders once every field above has been
    // assigned.
    Module8::KeepSettings(s, platform::programFolders(), &programContext().settingsSync);
    done(QDialog::Accepted);
}

// Nothing is written to Settings here. A quality click made before Cancel has already been stored.
void fOptions::cmdCancel_Click() { done(QDialog::Rejected); }

} // namespace tq
