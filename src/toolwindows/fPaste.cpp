// The history window itself: loading, the two tabs, the size rules, the
// roll-up values, the paste pressure and unloading. The action rows are in
// fPaste_Actions.cpp, the clip slots in fPaste_Clips.cpp.
#include "toolwindows/fPaste.h"

#include "platform/PlainText.h"
#include "widgets/cpvSlider.h"

#include "document/HistoryModel.h"
#include "core/Numeric.h"
#include "program/ProgramContext.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>

namespace tq {

namespace {

// Tabs: 930 x 255 twips at (0, 300) and (960, 300); a 60 x 15 picture
// inside a one-pixel border.
constexpr int32_t kTabTopTwips = 300;
constexpr int32_t kTabWidthTwips = 930;
constexpr int32_t kTabHeightTwips = 255;
// The Clips tab starts 30 twips right of the Actions tab's right edge (930), so a small gap
// separates the two.
constexpr int32_t kClipsTabLeftTwips = 960;

// Fixes the two colours that every tab face in this window uses, so the four faces built in the
// constructor differ only by their text and open flag.
QPixmap tabFace(const QString& text, bool open)
{
    return tq::tabFace(text, open, QColor(Qt::black), QColor(0x60, 0x60, 0x60));
}

// Every tab shares its top, width and height; only the left edge differs. The label has no click
// handler of its own: the constructor installs the window as its event filter, and eventFilter
// turns a press and release on it into a click.
QLabel* makeTab(QWidget* parent, const char* name, int32_t leftTwips)
{
    auto* tab = new platform::PlainLabel(parent);
    tab->setObjectName(QString::fromUtf8(name));
    tab->setFrameStyle(QFrame::Box | QFrame::Plain);
    tab->setLineWidth(1);
    tab->setAlignment(Qt::AlignCenter);
    tab->setGeometry(twipsToNearestPixels(leftTwips), twipsToNearestPixels(kTabTopTwips), twipsToNearestPixels(kTabWidthTwips),
                     twipsToNearestPixels(kTabHeightTwips));
    return tab;
}

} // namespace

// The order matters: the tabs must exist before Form_Resize reads tabsBottomPx, and all three
// builders must run before Form_Resize places pframe, cFrame, tb1, tb2 and the slider row.
fPaste::fPaste(QWidget* owner)
    : FloatingToolWindow(owner, {.slotName = "fPaste", .title = QStringLiteral("History"), .sizable = true}),
      History_(programHistory())
{
    oActions = tabFace(QStringLiteral("Actions"), true);
    cActions = tabFace(QStringLiteral("Actions"), false);
    oClips = tabFace(QStringLiteral("Clips"), true);
    cClips = tabFace(QStringLiteral("Clips"), false);
    tabActions = makeTab(client(), "tabActions", 0);
    tabClips = makeTab(client(), "tabClips", kClipsTabLeftTwips);
    tabActions->installEventFilter(this);
    tabClips->installEventFilter(this);

    buildActionsPage();
    buildClipsPage();
    buildPressure();

    applySizeLimits();
    // The width is always kWidthTwips (3180). The height is the saved one, raised to at least
    // kMinHeightTwips (3000).
    resize(twipsToNearestPixels(kWidthTwips), std::max(savedHeightPx(), twipsToNearestPixels(kMinHeightTwips)));
    layoutFrame();
    Form_Resize();

    // Loading: full height; both scroll ranges; the slider from the setting;
    // slot 0 current; the Actions tab open.
    setRollUpFace(false);
    RolledUp_ = false;
    Update_V();
    updateActionScroll();
    // A stored pressure outside the slider's 1..100 range leaves the slider where buildPressure
    // put it, while lblSize below still shows the stored number.
    const int16_t pressure = programSettings().SelectionMovePressure;
    if (pressure >= BrSelectionMovePressure->Min() && pressure <= BrSelectionMovePressure->Max()) {
        // The handler runs even when the slider already stands there.
        const bool same = BrSelectionMovePressure->Value() == pressure;
        BrSelectionMovePressure->setValue(pressure);
        // For example, with a stored 1 and the slider already at 1, setValue would change nothing.
        // The direct call still fills the edit box and the up-down bar.
        if (same) BrSelectionMovePressure_ValueChanged();
    }
    lblSize->setText(QString::number(programSettings().SelectionMovePressure));
    // tabActions_Click also unrolls the window and hands focus back to the main window.
    Clips_.setCurrent(0);
    tabActions_Click();

    // The lambda captures this, so the destructor clears the callback again before the window
    // goes.
    History_.changed = [this] { showHistory(); };
    showHistory();
}

fPaste::~fPaste()
{
    // Form_Unload may already have run from shutdown. Unloaded_ makes the second call a no-op.
    Form_Unload();
    History_.changed = nullptr;
}

void fPaste::Form_Unload()
{
    // Every clip is dropped only once, however many times unloading is requested.
    if (Unloaded_) return;
    Unloaded_ = true;
    programSettings().SelectionMoveFromClip = false;
    Clips_.ClearCLip(true);
}

// ---- Sizes -----------------------------------------------------------------------

int fPaste::tabsBottomPx() const { return tabActions->y() + tabActions->height(); }

// The roll-up height is the tabs' bottom plus 120 twips, rounded through twips. At 15 twips per
// pixel, the tabs end at 555 twips (37 px), so the rolled height is 675 twips, or 45 px.
int fPaste::rolledUpHeightPx() const { return twipsToNearestPixels(pixelsToTwips(tabsBottomPx()) + 120); }

void fPaste::applySizeLimits()
{
    // The old limits are cleared first. Otherwise a fixed size left from the other state would
    // clamp the new limits and the resize that follows.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (RolledUp_) {
        setFixedSize(savedWidthPx(), rolledUpHeightPx());
    } else {
        // Only the height may change.
        setFixedWidth(twipsToNearestPixels(kWidthTwips));
        setMinimumHeight(twipsToNearestPixels(kMinHeightTwips));
    }
}

void fPaste::Form_Resize()
{
    if (RolledUp_) {
        // The strip and the tabs stay in sight; nothing else is placed.
        const QSize rolled(savedWidthPx(), rolledUpHeightPx());
        if (size() != rolled) resize(rolled);
        return;
    }
    // Height is floored at 3000 twips; width is forced to 3180 twips. Frame layout is redone only
    // when either one changed.
    const int h = std::max(height(), twipsToNearestPixels(kMinHeightTwips));
    const int w = twipsToNearestPixels(kWidthTwips);
    if (w != width() || h != height()) {
        resize(w, h);
        layoutFrame();
    }
    placeCaptionButtons(strip()->width() - CaptionButton::kWidth);

    const int cw = client()->width();
    // The pages begin two pixels below the tabs and take the rest of the client area.
    const int t = tabsBottomPx() + 2;
    const int pageH = std::max(0, client()->height() - t);

    // Actions page: the rows' container beside its scroll bar.
    pframe->setGeometry(0, t, cw, pageH);
    const QRect in = pframe->contentsRect();
    const int barW = VV->sizeHint().width();
    // Only the container's x and width follow the frame. Its y is the scroll position set by VV,
    // and its height is set by showHistory.
    pContainer->setGeometry(in.left(), pContainer->y(), std::max(0, in.width() - barW), pContainer->height());
    // in.right() + 1 is the frame content's exclusive right edge, so the bar sits flush against
    // it.
    VV->setGeometry(in.right() + 1 - barW, in.top(), barW, in.height());

    // Clips page: the toolbar upright at the left, the list beside it, the
    // pressure row under the list.
    cFrame->setGeometry(0, t, cw, pageH);
    const QRect cin = cFrame->contentsRect();
    const int tb2H = tb2->height();
    const int tb1W = tb1->width();
    // tb1 and the list stop tb2's height short of the bottom, leaving room for the pressure row.
    tb1->setGeometry(cin.left(), cin.top(), tb1W, std::max(0, cin.height() - tb2H));
    FPicPaste->setGeometry(cin.left() + tb1W, cin.top(), std::max(0, cin.width() - tb1W),
                           std::max(0, cin.height() - tb2H));
    const QRect lin = FPicPaste->contentsRect();
    const int vW = V->sizeHint().width();
    // As with pContainer, picPaste keeps the y set by its scroll bar and its own height; only the
    // width follows the list frame.
    picPaste->setGeometry(lin.left(), picPaste->y(), std::max(0, lin.width() - vW), picPaste->height());
    V->setGeometry(lin.right() + 1 - vW, lin.top(), vW, lin.height());
    tb2->setGeometry(cin.left(), FPicPaste->y() + FPicPaste->height(), cin.width(), tb2H);

    // The page heights just changed, so both scroll ranges are recomputed.
    updateActionScroll();
    Update_V();
    Settings& s = programSettings();
    // The size is written to the settings in twips on every resize, even when nothing moved.
    s.HistoryBoxHeight = pixelsToTwips(height());
    s.HistoryBoxWidth = pixelsToTwips(width());
}

// ---- Tabs --------------------------------------------------------------------------

void fPaste::unroll()
{
    const QSize unrolled(savedWidthPx(), savedHeightPx());
    // The flag is cleared before applySizeLimits, so the limits applied are the unrolled ones: a
    // fixed width and a minimum height.
    RolledUp_ = false;
    setRollUpFace(false);
    applySizeLimits();
    resize(unrolled);
}

void fPaste::tabActions_Click()
{
    // Either tab click shows its own page, hides the other, swaps both faces, and unrolls a
    // rolled-up window.
    ActionsOpen_ = true;
    tabActions->setPixmap(oActions);
    tabClips->setPixmap(cClips);
    pframe->show();
    cFrame->hide();
    unroll();
    giveFocusToMain();
}

void fPaste::tabClips_Click()
{
    ActionsOpen_ = false;
    tabActions->setPixmap(cActions);
    tabClips->setPixmap(oClips);
    pframe->hide();
    cFrame->show();
    unroll();
    giveFocusToMain();
}

// ---- Paste pressure ---------------------------------------------------------------

void fPaste::buildPressure()
{
    // tb2 holds the box Picture5 with the four controls at their places.
    auto* Picture5 = new QWidget(tb2);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    // The row sits one pixel below tb2's top, in a 2400 x 300 twip box.
    Picture5->setGeometry(0, 1, twipsToNearestPixels(2400), twipsToNearestPixels(300));
    QFont small(QStringLiteral("Small Fonts"));
    small.setPixelSize(9);

    lblSize = new platform::PlainLabel(Picture5);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setFont(small);
    lblSize->setGeometry(twipsToNearestPixels(1080), twipsToNearestPixels(60), twipsToNearestPixels(375), twipsToNearestPixels(135));

    BrSelectionMovePressure = new cpvSlider(Picture5);
    BrSelectionMovePressure->setObjectName(QStringLiteral("BrSelectionMovePressure"));
    BrSelectionMovePressure->setOrientation(cpvSlider::kHorizontal);
    // The slider's range, 1..100, matches the up-down bar's range set below.
    BrSelectionMovePressure->setMax(100);
    BrSelectionMovePressure->setMin(1);
    BrSelectionMovePressure->setFocusPolicy(Qt::NoFocus);
    BrSelectionMovePressure->setGeometry(twipsToNearestPixels(120), twipsToNearestPixels(15), twipsToNearestPixels(1680), twipsToNearestPixels(240));
    // The label lies under the slider, which hides it.
    BrSelectionMovePressure->setAutoFillBackground(true);

    BrSelectionMovePressureUDT = new QLineEdit(Picture5);
    BrSelectionMovePressureUDT->setObjectName(QStringLiteral("BrSelectionMovePressureUDT"));
    BrSelectionMovePressureUDT->setFont(small);
    BrSelectionMovePressureUDT->setGeometry(twipsToNearestPixels(1800), twipsToNearestPixels(15), twipsToNearestPixels(330), twipsToNearestPixels(285));

    // A vertical scroll bar serves as the up-down arrows. Its value mirrors the slider's.
    BrSelectionMovePressureUD = new QScrollBar(Qt::Vertical, Picture5);
    BrSelectionMovePressureUD->setObjectName(QStringLiteral("BrSelectionMovePressureUD"));
    BrSelectionMovePressureUD->setRange(1, 100);
    BrSelectionMovePressureUD->setFocusPolicy(Qt::NoFocus);
    BrSelectionMovePressureUD->setGeometry(twipsToNearestPixels(2100), 0, twipsToNearestPixels(195), twipsToNearestPixels(285));

    // The two handlers feed each other. A slider change sets the up-down bar, whose valueChanged
    // runs BrSelectionMovePressureUD_Change, which sets the slider to that same value.
    connect(BrSelectionMovePressure, &cpvSlider::ValueChanged, this, [this] { BrSelectionMovePressure_ValueChanged(); });
    connect(BrSelectionMovePressureUD, &QScrollBar::valueChanged, this, [this] { BrSelectionMovePressureUD_Change(); });
}

void fPaste::BrSelectionMovePressure_ValueChanged()
{
    const int v = BrSelectionMovePressure->Value();
    Settings& s = programSettings();
    // The slider's values (1..100) fit the int16_t setting without loss.
    s.SelectionMovePressure = static_cast<int16_t>(v);
    lblSize->setText(QString::number(s.SelectionMovePressure));
    BrSelectionMovePressureUDT->setText(QString::number(v));
    BrSelectionMovePressureUD->setValue(v);
    giveFocusToMain();
}

void fPaste::BrSelectionMovePressureUD_Change()
{
    const int v = BrSelectionMovePressureUD->value();
    // Only a value inside the slider's range moves it. The edit box shows the bar's value either
    // way.
    if (v >= BrSelectionMovePressure->Min() && v <= BrSelectionMovePressure->Max()) BrSelectionMovePressure->setValue(v);
    BrSelectionMovePressureUDT->setText(QString::number(v));
    // The label shows the stored setting, which the slider's handler updates, not the raw value of
    // the bar.
    lblSize->setText(QString::number(programSettings().SelectionMovePressure));
}

// ---- Events ------------------------------------------------------------------------------

bool fPaste::eventFilter(QObject* watched, QEvent* e)
{
    // Both tabs act like buttons. The press is swallowed, and only a release that ends inside the
    // tab counts as a click.
    if (watched == tabActions || watched == tabClips) {
        if (e->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(e);
            auto* tab = static_cast<QWidget*>(watched);
            if (tab->rect().contains(me->position().toPoint())) {
                if (watched == tabActions)
                    tabActions_Click();
                else
                    tabClips_Click();
            }
            return true;
        }
        // Other events, such as painting, still reach the tab labels.
        if (e->type() == QEvent::MouseButtonPress) return true;
        return false;
    }

    // The action rows' labels: pressed look and the click.
    const QVariant rowIndex = watched->property("actionRow");
    // A label being destroyed is no longer a label by the time its last
    // events arrive.
    auto* label = qobject_cast<QLabel*>(watched);
    // Only Ltext labels carry "actionRow" (set in showHistory); the qobject_cast keeps events from
    // a label being destroyed out of this branch.
    if (rowIndex.isValid() && label) {
        if (e->type() == QEvent::MouseButtonPress) {
            label->setFrameStyle(QFrame::NoFrame);
            // A pressed label loses its box to look sunk. The row is remembered so the release can
            // check it is the same row.
            PressedRow_ = rowIndex.toInt();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            giveFocusToMain();
            const auto* me = static_cast<QMouseEvent*>(e);
            const int pressed = PressedRow_;
            // The press is forgotten before the jump, so a later release with no press on a row
            // starts no click.
            PressedRow_ = -1;
            if (pressed == rowIndex.toInt() && label->rect().contains(me->position().toPoint()))
                Ltext_Click(pressed);
            return true;
        }
        return false;
    }

    // The clip rows: a press gives the row a raised border, the release
    // flattens it, and a click makes the slot current.
    const QVariant clipIndex = watched->property("clipRow");
    if (clipIndex.isValid()) {
        const int i = clipIndex.toInt();
        // at() throws for an index outside the ten slots. The frame pc gets the pressed look even
        // when the event came from one of the row's labels.
        QFrame* pc = ClipRows_.at(static_cast<size_t>(i)).pc;
        if (e->type() == QEvent::MouseButtonPress) {
            pc->setFrameStyle(QFrame::Panel | QFrame::Raised);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            pc->setFrameStyle(QFrame::Box | QFrame::Plain);
            const auto* me = static_cast<QMouseEvent*>(e);
            auto* w = static_cast<QWidget*>(watched);
            if (w->rect().contains(me->position().toPoint())) pc_Click(i);
            return true;
        }
        return false;
    }
    // Events for any other watched object go to the base class's filter.
    return FloatingToolWindow::eventFilter(watched, e);
}

} // namespace tq
