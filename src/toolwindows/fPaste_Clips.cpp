// The Clips page of the history window: the ten slot rows with thumbnails,
// the toolbar (import from the clipboard, paste, remove one, remove all),
// and the main window's Cut and Copy storing into the slots.
#include "toolwindows/fPaste.h"

#include "platform/PlainText.h"
#include "program/ClipboardPicture.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "documentwindow/PictureRoutines.h"
#include "platform/Ports.h"
#include "toolwindows/SelectionClip.h"
#include "toolwindows/Thumbnail.h"

#include <QAction>
#include <QFrame>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <new>

namespace tq {

namespace {

// picPaste and its rows (twips).
constexpr int32_t kListWidthTwips = 2385;
constexpr int32_t kListHeightTwips = 4935;
constexpr int32_t kRowWidthTwips = 2415;
constexpr int32_t kRowHeightTwips = 495;
constexpr int32_t kThumbWidthTwips = 735;
constexpr int32_t kThumbHeightTwips = 450;
constexpr int32_t kNumberLeftTwips = 840;
constexpr int32_t kSizeLeftTwips = 1200;
// V: minimum 50, small change 500, large change 1500 twips.
constexpr int kListScrollMin = 50;
constexpr int kListScrollSmall = 500;
constexpr int kListScrollLarge = 1500;

constexpr const char* kClipCaption = "Clip History";

// The toolbar's pictures, 16 x 16.
QIcon toolIcon(int index)
{
    // Index 3 has no case and gets a blank transparent picture, but in the buttons table index 3
    // is a separator, so that picture is never drawn.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    switch (index) {
    case 1:   // a sheet coming in
        g.setBrush(Qt::white);
        g.drawRect(4, 2, 9, 11);
        g.drawLine(1, 8, 6, 8);
        g.drawLine(4, 6, 6, 8);
        g.drawLine(4, 10, 6, 8);
        break;
    case 2:   // a sheet onto a picture
        g.setBrush(QColor(0x80, 0xA0, 0xD0));
        g.drawRect(1, 5, 10, 9);
        g.setBrush(Qt::white);
        g.drawRect(6, 1, 8, 8);
        break;
    case 4:   // a cross
        g.setPen(QPen(QColor(0xC0, 0, 0), 2));
        g.drawLine(4, 4, 12, 12);
        g.drawLine(12, 4, 4, 12);
        break;
    case 5:   // two crosses
        g.setPen(QPen(QColor(0xC0, 0, 0), 2));
        g.drawLine(1, 3, 7, 9);
        g.drawLine(7, 3, 1, 9);
        g.drawLine(8, 7, 14, 13);
        g.drawLine(14, 7, 8, 13);
        break;
    default: break;
    }
    return QIcon(p);
}

} // namespace

void fPaste::buildClipsPage()
{
    cFrame = new QFrame(client());
    cFrame->setObjectName(QStringLiteral("cFrame"));

    tb1 = new QToolBar(cFrame);
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setOrientation(Qt::Vertical);
    tb1->setIconSize(QSize(16, 16));
    tb1->setFocusPolicy(Qt::NoFocus);
    // A null tip makes a separator but keeps its index, so the remaining buttons stay numbered 1,
    // 2, 4 and 5, matching the cases in tb1_ButtonClick.
    const struct {
        int index;
        const char* tip;
    } buttons[] = {
        {1, "Add Clip From the Clipboard"},
        {2, "Paste the Selected Clip to the Current Image"},
        {3, nullptr},
        {4, "Remove Selected Clip"},
        {5, "Remove All Clips"},
    };
    for (const auto& b : buttons) {
        if (!b.tip) {
            tb1->addSeparator();
            continue;
        }
        QAction* a = tb1->addAction(toolIcon(b.index), QString());
        platform::setPlainToolTip(a, QString::fromUtf8(b.tip));
        a->setObjectName(QStringLiteral("tb1_%1").arg(b.index));
        // The index is copied out of the loop variable so that the lambda owns its own value
        // instead of referring to the table entry.
        const int index = b.index;
        connect(a, &QAction::triggered, this, [this, index] { tb1_ButtonClick(index); });
    }
    tb1->resize(24, 10);

    FPicPaste = new QFrame(cFrame);
    FPicPaste->setObjectName(QStringLiteral("FPicPaste"));
    FPicPaste->setFrameStyle(QFrame::Box | QFrame::Plain);
    picPaste = new QWidget(FPicPaste);
    picPaste->setObjectName(QStringLiteral("picPaste"));
    // Placed at (1, 1) so that the list sits inside the one-pixel border of the box frame.
    picPaste->setGeometry(1, 1, twipsToNearestPixels(kListWidthTwips), twipsToNearestPixels(kListHeightTwips));
    V = new QScrollBar(Qt::Vertical, FPicPaste);
    V->setObjectName(QStringLiteral("V"));
    V->setMinimum(kListScrollMin);
    V->setSingleStep(kListScrollSmall);
    V->setPageStep(kListScrollLarge);
    V->setFocusPolicy(Qt::NoFocus);
    connect(V, &QScrollBar::valueChanged, this,
            [this](int v) { picPaste->move(picPaste->x(), FPicPaste->contentsRect().top() - twipsToNearestPixels(v)); });

    QFont verdana(QStringLiteral("Verdana"));
    verdana.setBold(true);
    verdana.setPixelSize(11);
    for (int i = 0; i < ClipHistory::kSlots; ++i) {
        ClipRow& r = ClipRows_[static_cast<size_t>(i)];
        r.pc = new QFrame(picPaste);
        r.pc->setObjectName(QStringLiteral("pc%1").arg(i));
        r.pc->setFrameStyle(QFrame::Box | QFrame::Plain);
        // Row i starts at kClipRowStepTwips * i, so each row sits one fixed step below the
        // previous one.
        r.pc->setGeometry(0, twipsToNearestPixels(kClipRowStepTwips * i), twipsToNearestPixels(kRowWidthTwips), twipsToNearestPixels(kRowHeightTwips));
        const int rowH = r.pc->height();
        r.pT = new platform::PlainLabel(r.pc);
        r.pT->setObjectName(QStringLiteral("pT%1").arg(i));
        r.pT->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int thumbH = twipsToNearestPixels(kThumbHeightTwips);
        // Centred vertically: the thumbnail label is moved down by half the space between its
        // height and the row's height.
        r.pT->setGeometry(1, (rowH - thumbH) / 2, twipsToNearestPixels(kThumbWidthTwips), thumbH);
        r.BT = new platform::PlainLabel(r.pc);
        r.BT->setObjectName(QStringLiteral("BT%1").arg(i));
        r.BT->setFont(verdana);
        QPalette red = r.BT->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        r.BT->setPalette(red);
        // The number label runs from the number's left edge to where the size text begins, and it
        // fills the full height of the row.
        r.BT->setGeometry(twipsToNearestPixels(kNumberLeftTwips), 0, twipsToNearestPixels(kSizeLeftTwips - kNumberLeftTwips), rowH);
        r.BR = new platform::PlainLabel(r.pc);
        r.BR->setObjectName(QStringLiteral("BR%1").arg(i));
        // The size label fills the rest of the row, less 2 pixels for the row's box border.
        r.BR->setGeometry(twipsToNearestPixels(kSizeLeftTwips), 0, r.pc->width() - twipsToNearestPixels(kSizeLeftTwips) - 2, rowH);
        // The frame, number and size labels carry the row index and send their events through this
        // window. The thumbnail label pT is left out.
        for (QWidget* w : {static_cast<QWidget*>(r.pc), static_cast<QWidget*>(r.BT), static_cast<QWidget*>(r.BR)}) {
            w->setProperty("clipRow", i);
            w->installEventFilter(this);
        }
    }

    tb2 = new QWidget(cFrame);
    tb2->setObjectName(QStringLiteral("tb2"));
    tb2->resize(10, twipsToNearestPixels(330));
}

void fPaste::Update_V()
{
    // Both heights are compared in twips, the unit the bar counts in. For example, a 4935-twip
    // list in a 3000-twip view gives a maximum of 1935.
    const int32_t list = pixelsToTwips(picPaste->height());
    const int32_t inner = pixelsToTwips(FPicPaste->contentsRect().height());
    V->setEnabled(list > inner);
    // The list is of fixed height: the difference always fits.
    // A maximum below the value pulls the value down, which moves the list
    // (the bar's change); otherwise the list stays where it is.
    V->setMaximum(std::max<int32_t>(V->minimum(), list - inner));
}

// ---- Cut and copy -------------------------------------------------------------------

bool fPaste::CutBits(const std::string& label)
{
    // A failed cut returns false before anything is stored, so the slots and their rows stay as
    // they were.
    if (!cutSelectionToClip(label)) return false;
    storeClip();
    return true;
}

bool fPaste::CopyBits()
{
    if (!copySelectionToClip()) return false;
    storeClip();
    return true;
}

// ---- Slots ----------------------------------------------------------------------------

void fPaste::storeClip()
{
    // StoreClip returns the slot that received the clip, and only that row's thumbnail and number
    // text are refreshed.
    const int c = Clips_.StoreClip(ClipBits());
    DrawClipThumbnail(c);
    ClipRows_[static_cast<size_t>(c)].BT->setText(QString::fromStdString(Clips_.BT(c)));
}

void fPaste::DrawClipThumbnail(int c)
{
    const ClipRecord& r = Clips_.record(c);
    ClipRow& row = ClipRows_[static_cast<size_t>(c)];
    // An empty slot clears its stored thumbnail and its label, and the caption drops back to the
    // plain title with no size.
    if (!r.holdsClip()) {
        row.thumbnail = QImage();
        row.pT->clear();
        LMessage->setText(QString::fromUtf8(kClipCaption));
        return;
    }
    LMessage->setText(QStringLiteral("Clip History:  %1 x %2").arg(r.W()).arg(r.H()));
    // Fitted into the first box, never enlarged: a small clip stands at its
    // own size in the box's top-left corner.
    const QSize box = ClipRows_[0].pT->contentsRect().size();
    int32_t tw = 0, th = 0;
    mBitmap::FitSize(r.W(), r.H(), box.width(), box.height(), tw, th);
    // The image takes the label's whole size and starts transparent, so any area outside the
    // fitted tw x th picture shows through.
    row.thumbnail = QImage(row.pT->size(), QImage::Format_ARGB32);
    row.thumbnail.fill(Qt::transparent);
    drawThumbnail(row.thumbnail, 0, 0, tw, th, r.bits, r.W(), r.H());
    row.pT->setPixmap(QPixmap::fromImage(row.thumbnail));
    // The size text is only updated here when the slot holds a clip. showClipRow sets it for every
    // row.
    row.BR->setText(QString::fromStdString(Clips_.BR(c)));
}

// This only refreshes the texts and clears the pictures of empty slots. A held clip keeps the
// thumbnail it already had.
void fPaste::showClipRow(int i)
{
    ClipRow& row = ClipRows_[static_cast<size_t>(i)];
    row.BT->setText(QString::fromStdString(Clips_.BT(i)));
    row.BR->setText(QString::fromStdString(Clips_.BR(i)));
    if (!Clips_.record(i).holdsClip()) {
        row.thumbnail = QImage();
        row.pT->clear();
    }
}

void fPaste::ClearCLip(bool All)
{
    Clips_.ClearCLip(All);
    // Every row is refreshed, whichever slots the clear emptied.
    for (int i = 0; i < ClipHistory::kSlots; ++i) showClipRow(i);
}

void fPaste::pc_Click(int i)
{
    Clips_.setCurrent(i);
    // Selecting a slot hands the keyboard back to the main window.
    giveFocusToMain();
}

void fPaste::tb1_ButtonClick(int index)
{
    switch (index) {
    case 1: ImportClipboardClip(); break;
    case 2:
        // The flag is set before the paste so that the PASTE command run by PasteSelectedClip sees
        // it.
        programSettings().SelectionMoveFromClip = true;
        PasteSelectedClip();
        break;
    case 4: ClearCLip(false); break;
    case 5: ClearCLip(true); break;
    default: break;
    }
}

void fPaste::ImportClipboardClip()
{
    // The decoder's block is the clip, as the decode gives it: a picture
    // from outside is all clip, no pixel marked as outside.
    std::optional<BitsBuffer> clip = readClipboardPixels();
    // When the clipboard holds nothing readable, the clip and the slots are left unchanged.
    if (!clip) return;
    // The clip must be replaced before storeClip, which stores whatever ClipBits holds.
    ClipBits() = std::move(*clip);
    storeClip();
}

void fPaste::PasteSelectedClip()
{
    const ClipRecord& r = Clips_.record(Clips_.current());
    // If the current slot is empty, nothing is pasted and the focus is not moved.
    if (!r.holdsClip()) return;
    // The slot's pixels become the clip that the main window's PASTE command works from.
    ClipBits() = r.bits.share();
    giveFocusToMain();
    // With no command host, the clip is still replaced but no paste runs.
    if (CommandHost* m = commandHost()) m->MenuExec("PASTE");
}

} // namespace tq
