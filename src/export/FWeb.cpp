/*
 * The optimized save dialog shows the document's picture next to a converted preview, and writes
 * the conversion to a file. The constructor builds the tabs, the status panels, the preview pages
 * and the options panel, then measures the width their texts need. Form_Load fills the lists,
 * copies the source picture, measures its bitmap size through EstimateFile and restores the saved
 * settings. Each option handler updates State through the choose functions and converts again into
 * the estimate file, while CmdSave_Click writes the conversion to a chosen path. startConversion
 * and endConversion let one conversion run at a time and repeat a refused one once at the end.
 */
#include "export/FWeb.h"

#include "platform/PlainText.h"
#include "core/Twips.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "program/SizeLabel.h"
#include "documentwindow/fImage.h"
#include "widgets/NumericBoxes.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/Folders.h"
#include "platform/PictureFiles.h"
#include "widgets/FormHelpers.h"
#include "widgets/QtControls.h"
#include "program/SkippedStep.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

namespace tq {

namespace {

// Each control is placed at a fixed pixel rectangle inside its parent.
QComboBox* dropDown(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h)
{
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

// A check box as the conversion reads it: 0 clear, 1 ticked, 2 greyed.
int checkValue(const QCheckBox* box)
{
    // A tri-state box reports its greyed state as 2.
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

// The file dialog's filter for what the current preset writes.
std::string saveFilter(bool jpeg, const WebSaveState& s)
{
    // JPEG takes precedence over everything else. OutputKind 1 or 2 gives GIF whatever SaveFormat
    // holds, and SaveFormat 0 or an unknown value falls back to the bitmap filter.
    if (jpeg) return "Independent JPEG (*.jpg)|*.jpg";
    if (s.OutputKind == 1 || s.OutputKind == 2) return "Graphical Interface Format (*.gif)|*.gif";
    switch (s.SaveFormat) {
    case 1: return "Portable Network Graphics (*.png)|*.png";
    case 2: return "Targa Format (*.tga)|*.tga";
    case 3: return "Tagged Image Format (*.tif)|*.tif";
    default: return "Windows Bitmap Format (*.bmp)|*.bmp";
    }
}

// Presets 15 to 20 are the JPEG ones, and 20 is both the last of them and the custom-quality one.
constexpr int kFirstJpegPreset = 15;
constexpr int kLastJpegPreset = 20;
constexpr int kCustomJpegPreset = 20;

// Index -1, where no preset is chosen, counts as not JPEG, so estimate then runs the non-JPEG
// conversion.
bool isJpegPreset(int index) { return index >= kFirstJpegPreset && index <= kLastJpegPreset; }

// The hourglass for the length of a conversion.
struct WaitPointer {
    // The cursor is restored in the destructor, so it comes back when the scope ends, even through
    // an exception.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace

// ---- Design -----------------------------------------------------------------------

// In pixels (15 twips each). The tab strip, the pages on it and the options
// panel are placed by the layout (FWeb_Previews.cpp); what lies inside them
// is placed here. The places are those of an 8-point dialog font.
FWeb::FWeb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FWeb"));
    setWindowTitle(QStringLiteral("Optimized Save Options "));
    // The dialog has a close and a maximise button in its title bar, but no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setModal(true);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    setSizeGripEnabled(false);
    resize(533, 483);

    sT = new QTabWidget(this);
    sT->setObjectName(QStringLiteral("sT"));
    // The tabs hold empty pages; the visible pages are p1 to p3, which are made in buildPreviews.
    for (const char* tab : {"Original", "Optimized", "Both"}) sT->addTab(new QWidget, QString::fromLatin1(tab));
    // The dialog opens on "Both" until Form_Load restores the saved tab.
    sT->setCurrentIndex(2);

    sb = new QWidget(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFixedHeight(20);
    auto* panels = new QHBoxLayout(sb);
    panels->setContentsMargins(2, 1, 2, 1);
    panels->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        sbPanel[i] = new platform::PlainLabel(sb);
        sbPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sbPanel[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        // The panels are named sbPanel1 to sbPanel3 to match the 1-based numbers of setPanelText.
        // The third one stretches three times as much as the other two.
        panels->addWidget(sbPanel[i], i == 2 ? 3 : 1);
    }

    // The order matters. widthForTexts reads controls made by both builders (oType, FileType4, p3,
    // sSave), and Form_Resize uses TextsWidth_, so each step must follow the ones before it.
    buildPreviews();
    buildOptions();
    connectBars();
    TextsWidth_ = widthForTexts();
    Form_Resize();
}

FWeb::~FWeb() = default;

int FWeb::widthForTexts()
{
    // The "Both" page halves the page between its two frames: each must hold
    // the widest value it can show right of its captions. The sizes are at
    // most those of the largest picture.
    const uint64_t largest = uint64_t(kMaxPictureSide) * uint64_t(kMaxPictureSide) * 4u;
    // The size text is measured for the byte count of the largest 32-bit picture, so no smaller
    // picture's size can be wider.
    QStringList values = {QStringLiteral("Native Bitmap"), QStringLiteral("24 bit True Color"),
                          QString::fromStdString(webSaveSizeText(largest, " KB"))};
    // A preset without depth text is skipped.
    for (const WebSavePreset& p : WebSavePresets)
        if (p.depthText) values << QString::fromLatin1(p.depthText);
    int widest = 0;
    for (const QString& v : values) widest = std::max(widest, oType->fontMetrics().horizontalAdvance(v));
    // A frame needs to be as wide as the later of the two frames' value columns, plus the widest
    // value, plus an 8-pixel margin.
    const int frame = std::max(oType->x(), FileType4->x()) + widest + 8;
    // As the layout halves it (FWeb_Previews.cpp), with a pixel for the
    // rounding of the halves.
    const int forFrames = 2 * (frame + p3->x()) + 2 * p3->x() + sSave->width() + 1;

    // The status bar: the presets' captions in panel 2, the longest message
    // in panel 3; panel 1 may be as narrow as the bar leaves it.
    const QFontMetrics bar = sbPanel[1]->fontMetrics();
    int captions = 0;
    for (const WebSavePreset& p : WebSavePresets)
        captions = std::max(captions, bar.horizontalAdvance(QString::fromLatin1(p.caption)));
    int messages = 0;
    for (const char* m : {kWebSaveCannotApply, kWebSaveWriteFailed})
        messages = std::max(messages, bar.horizontalAdvance(QString::fromLatin1(m)));
    // A framed label keeps half an "x" of room on the side of its text.
    const int frames = 2 * sbPanel[1]->frameWidth() + bar.horizontalAdvance(QLatin1Char('x')) + 2;
    // Panel 2 must hold the longest preset caption, and panel 3 the longer of the two messages.
    sbPanel[1]->setMinimumWidth(captions + frames);
    sbPanel[2]->setMinimumWidth(messages + frames);
    const QMargins m = sb->layout()->contentsMargins();
    // The bar needs its two side margins, the two gaps between its three panels, and the minimums
    // of panels 2 and 3. Panel 1 adds nothing.
    const int forBar = m.left() + m.right() + 2 * sb->layout()->spacing() + sbPanel[1]->minimumWidth() +
                       sbPanel[2]->minimumWidth();
    // The wider of the two needs is returned.
    return std::max(forFrames, forBar);
}

void FWeb::buildPreviews()
{
    // Each Pane holds a reference to the member pointer, so the loop assigns p1, p2 and p3
    // themselves.
    struct Pane {
        QWidget*& page;
        const char* name;
    };
    for (Pane p : {Pane{p1, "p1"}, Pane{p2, "p2"}, Pane{p3, "p3"}}) {
        p.page = new QWidget(this);
        p.page->setObjectName(QString::fromLatin1(p.name));
        // This geometry is only a starting place, because the layout places the pages.
        p.page->setGeometry(8, 30, 100, 100);
        p.page->hide();
    }
    const auto clip = [](QWidget* page, const char* name) {
        auto* c = new FWebClipBox(page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    const auto picture = [](FWebClipBox* box, const char* name) {
        // The picture is a child of the clip box's area, not of the box itself.
        auto* p = new FWebPictureBox(box->area());
        p->setObjectName(QString::fromLatin1(name));
        return p;
    };
    // A frame of three rows under a clip box: the label at x 8, the value at
    // valueX.
    const auto frame = [](QWidget* page, const char* name, const char* caption) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), page);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(0, 0, 100, 68);
        return f;
    };
    // The value of a row at x, or just right of its caption where the
    // desktop's font makes the caption wider than designed.
    const auto value = [](QGroupBox* f, const char* name, int x, int y) {
        // Only direct child labels on the same row count. Such a caption is widened to its size
        // hint, and the value moves to 4 pixels past it: a caption at x 8 with a hint of 90 moves
        // a value at 88 to 102.
        for (QLabel* caption : f->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (caption->y() == y) {
                caption->resize(caption->sizeHint().width(), caption->height());
                x = std::max(x, caption->x() + caption->width() + 4);
            }
        auto* l = makeLabel(f, QString(), QRect(x, y, 200, 15), CaptionFlow::TopLeft);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // The frame of a picture's file type, size and colours: its captions
    // in a column of captionWidth, the values named `names` beside them.
    struct FileFacts {
        QGroupBox* frame;
        QLabel* typeCaption;
        QLabel* values[3];
    };
    const auto fileFacts = [&](QWidget* page, const char* name, const char* caption, const char* sizeCaption,
                               int captionWidth, const std::array<const char*, 3>& names) {
        // The first caption is kept so that the "Original" page can rename it and use it for the
        // document title.
        FileFacts facts{frame(page, name, caption), nullptr, {}};
        const QString captions[3] = {QStringLiteral("File Type"), QString::fromLatin1(sizeCaption),
                                     QStringLiteral("Colors :")};
        for (int row = 0; row < 3; ++row) {
            // The three rows lie at y 16, 32 and 48.
            const int y = 16 + 16 * row;
            QLabel* shown = makeLabel(facts.frame, captions[row], QRect(8, y, captionWidth, 15), CaptionFlow::TopLeft);
            if (row == 0) facts.typeCaption = shown;
            // The values start at x 88 on the original frames and at x 96 on the optimized ones,
            // unless a caption is wider.
            facts.values[row] = value(facts.frame, names[size_t(row)], 8 + captionWidth, y);
        }
        return facts;
    };

    CiSrc = clip(p1, "CiSrc");
    iSrc = picture(CiSrc, "iSrc");
    const FileFacts original = fileFacts(p1, "frmOriginal", "Original", "Original Size :", 80,
                                         {"FileTypeO", "FileSize1", "FileDepth1"});
    frmOriginal = original.frame;
    FileType1 = original.typeCaption;
    FileType1->setObjectName(QStringLiteral("FileType1"));
    FileTypeO = original.values[0];
    FileSize1 = original.values[1];
    FileDepth1 = original.values[2];

    CoSrc = clip(p2, "CoSrc");
    oSrc = picture(CoSrc, "oSrc");
    const FileFacts optimized = fileFacts(p2, "frmOptimized", "Optimized", "Optimized Size :", 88,
                                          {"FileType2", "FileSize2", "Depth2"});
    frmOptimized = optimized.frame;
    // On the optimized frames the first caption stays "File Type"; values[0] holds the type of the
    // conversion.
    FileType2 = optimized.values[0];
    FileSize2 = optimized.values[1];
    Depth2 = optimized.values[2];

    // The first caption of the "Original" page shows the document's name:
    // it has the whole room left of the values.
    FileType1->resize(FileTypeO->x() - 4 - FileType1->x(), FileType1->height());

    CoriginalP = clip(p3, "CoriginalP");
    OriginalP = picture(CoriginalP, "OriginalP");
    const FileFacts originalP = fileFacts(p3, "frmOriginalP", "Original", "Original Size :", 80,
                                          {"oType", "oSize", "oColors"});
    frmOriginalP = originalP.frame;
    oType = originalP.values[0];
    oSize = originalP.values[1];
    oColors = originalP.values[2];

    COptimizedP = clip(p3, "COptimizedP");
    OptimizedP = picture(COptimizedP, "OptimizedP");
    const FileFacts optimizedP = fileFacts(p3, "frmOptimizedP", "Optimized", "Optimized Size :", 88,
                                           {"FileType4", "FileSize4", "Depth4"});
    frmOptimizedP = optimizedP.frame;
    FileType4 = optimizedP.values[0];
    FileSize4 = optimizedP.values[1];
    Depth4 = optimizedP.values[2];

    // A change of tab runs sT_Click, whatever the new index is.
    connect(sT, &QTabWidget::currentChanged, this, [this](int) { sT_Click(); });
    // Each of the four pictures sends its mouse events to its own handlers.
    connect(iSrc, &FWebPictureBox::MouseDown, this, &FWeb::iSrc_MouseDown);
    connect(iSrc, &FWebPictureBox::MouseMove, this, &FWeb::iSrc_MouseMove);
    connect(iSrc, &FWebPictureBox::MouseUp, this, &FWeb::iSrc_MouseUp);
    connect(oSrc, &FWebPictureBox::MouseDown, this, &FWeb::oSrc_MouseDown);
    connect(oSrc, &FWebPictureBox::MouseMove, this, &FWeb::oSrc_MouseMove);
    connect(oSrc, &FWebPictureBox::MouseUp, this, &FWeb::oSrc_MouseUp);
    connect(OriginalP, &FWebPictureBox::MouseDown, this, &FWeb::OriginalP_MouseDown);
    connect(OriginalP, &FWebPictureBox::MouseMove, this, &FWeb::OriginalP_MouseMove);
    connect(OriginalP, &FWebPictureBox::MouseUp, this, &FWeb::OriginalP_MouseUp);
    connect(OptimizedP, &FWebPictureBox::MouseDown, this, &FWeb::OptimizedP_MouseDown);
    connect(OptimizedP, &FWebPictureBox::MouseMove, this, &FWeb::OptimizedP_MouseMove);
    connect(OptimizedP, &FWebPictureBox::MouseUp, this, &FWeb::OptimizedP_MouseUp);
}

void FWeb::buildOptions()
{
    sSave = new QWidget(this);
    sSave->setObjectName(QStringLiteral("sSave"));
    sSave->setGeometry(0, 0, 209, 300);

    CmdSave = makeButton(sSave, {.caption = QStringLiteral("Save As"),
                                 .place = QRect(48, 32, 105, 23),
                                 .name = QStringLiteral("CmdSave"),
                                 .enter = EnterKey::Ignored,
                                 .onClick = [this] { CmdSave_Click(); }});
    CmdCancel = makeButton(sSave, {.caption = QStringLiteral("Exit"),
                                   .place = QRect(48, 64, 105, 23),
                                   .name = QStringLiteral("CmdCancel"),
                                   .enter = EnterKey::Ignored,
                                   .onClick = [this] { CmdCancel_Click(); }});
    makeLabel(sSave, QStringLiteral("Select a format from below:"), QRect(8, 104, 190, 17), CaptionFlow::TopLeft);
    CboFiles = dropDown(sSave, "CboFiles", 8, 120, 193, 21);

    fgif = new QGroupBox(sSave);
    fgif->setObjectName(QStringLiteral("fgif"));
    fgif->setGeometry(8, 144, 193, 137);
    // The lists start right of the widest of their captions.
    int listLeft = 40;
    // listLeft starts at 40, the design's caption edge, and grows to the largest value widenToText
    // returns for the three captions.
    for (auto [caption, y] : {std::pair{"Maps:", 19}, std::pair{"Mode:", 43}, std::pair{"Dither:", 67}})
        listLeft = std::max(
            listLeft, widenToText(makeLabel(fgif, QString::fromUtf8(caption), QRect(3, y, 37, 17), CaptionFlow::TopLeft)));
    // The lists keep their right edge at 185. With listLeft at 40, each list is 145 wide.
    cboMap = dropDown(fgif, "cboMap", listLeft, 16, 185 - listLeft, 20);
    cboColorMode = dropDown(fgif, "cboColorMode", listLeft, 40, 185 - listLeft, 20);
    cboDither = dropDown(fgif, "cboDither", listLeft, 64, 185 - listLeft, 20);
    FrmAPI = new QGroupBox(fgif);
    FrmAPI->setObjectName(QStringLiteral("FrmAPI"));
    FrmAPI->setGeometry(16, 88, 169, 41);
    chkInvert = checkBox(FrmAPI, "chkInvert", "Invert", 4, 4, 76, 17);
    ChkInterlaced = checkBox(FrmAPI, "ChkInterlaced", "InterLaced", 80, 4, 86, 17);
    chkFlipV = checkBox(FrmAPI, "chkFlipV", "Flip Vertical", 4, 21, 76, 17);
    chkFlipH = checkBox(FrmAPI, "chkFlipH", "Flip Horizontal", 80, 21, 88, 17);
    // The two columns as wide as the desktop's font needs; the frame grows
    // to the left and right edges of its options frame when they need more
    // room, and that frame towards the edges of the panel.
    const int first = std::max(chkInvert->sizeHint().width(), chkFlipV->sizeHint().width());
    const int second = std::max(ChkInterlaced->sizeHint().width(), chkFlipH->sizeHint().width());
    // The frames are widened only when both columns, with 2 pixels on each side, no longer fit.
    // For example, with first 80 and second 90 the need is 174, which is more than 169. fgif then
    // stays 193 wide at x 8, FrmAPI becomes 174 wide at x 2, and the second column starts at 82.
    if (2 + first + second + 2 > FrmAPI->width()) {
        // The options frame grows by at most the panel's width less 4, and it is centred in the
        // panel.
        const int options = std::min(sSave->width() - 4, std::max(fgif->width(), 2 + first + second + 2 + 4));
        fgif->setGeometry((sSave->width() - options) / 2, fgif->y(), options, fgif->height());
        FrmAPI->setGeometry(2, 88, std::min(fgif->width() - 4, 2 + first + second + 2), 41);
        // The column boundary leaves the second column at least its own width.
        const int column = std::min(2 + first, FrmAPI->width() - second - 2);
        chkInvert->setGeometry(2, 4, column - 2, 17);
        chkFlipV->setGeometry(2, 21, column - 2, 17);
        ChkInterlaced->setGeometry(column, 4, FrmAPI->width() - column - 1, 17);
        chkFlipH->setGeometry(column, 21, FrmAPI->width() - column - 1, 17);
    }

    // The JPEG frame lies at the same place as the GIF options, and only one of the two is shown
    // at a time.
    Fjpg = new QGroupBox(QStringLiteral("JPEG Options"), sSave);
    Fjpg->setObjectName(QStringLiteral("Fjpg"));
    Fjpg->setGeometry(8, 144, 193, 137);
    frameJPG = new QGroupBox(Fjpg);
    frameJPG->setObjectName(QStringLiteral("frameJPG"));
    frameJPG->setGeometry(8, 24, 177, 81);
    makeLabel(frameJPG, QStringLiteral("Enter JPEG Quality between 1 to 100"), QRect(8, 12, 161, 30),
              CaptionFlow::Wrapped);
    TxtJPG = new QLineEdit(frameJPG);
    TxtJPG->setObjectName(QStringLiteral("TxtJPG"));
    TxtJPG->setGeometry(8, 46, 49, 21);
    platform::setPlainToolTip(TxtJPG, QStringLiteral("Enter JPEG Quality value between 1-100."));
    TxtJPGD = new UpDownBar(frameJPG);
    TxtJPGD->setObjectName(QStringLiteral("TxtJPGD"));
    // The up-down's range matches the 1 to 100 that the text asks for.
    TxtJPGD->setRange(1, 100);
    TxtJPGD->setSingleStep(1);
    TxtJPGD->setPageStep(1);
    TxtJPGD->setGeometry(57, 46, 15, 21);
    cboJpg = dropDown(Fjpg, "cboJpg", 56, 104, 121, 21);

    // The design state: the JPEG options hidden, the reduction lists
    // disabled until the first non-JPEG preset.
    Fjpg->hide();
    frameJPG->hide();
    cboJpg->hide();
    // CboFiles_Click shows the interlaced box again for the presets that have it.
    ChkInterlaced->hide();
    for (QWidget* w : {static_cast<QWidget*>(cboMap), static_cast<QWidget*>(cboColorMode),
                       static_cast<QWidget*>(cboDither), static_cast<QWidget*>(FrmAPI)})
        w->setEnabled(false);

    // A list item chosen by the user runs its handler; the program selects
    // items itself and runs the handlers it means to.
    connect(CboFiles, &QComboBox::activated, this, [this](int) { CboFiles_Click(); });
    connect(cboMap, &QComboBox::activated, this, [this](int) { cboMap_Click(); });
    connect(cboColorMode, &QComboBox::activated, this, [this](int) { cboColorMode_Click(); });
    connect(cboDither, &QComboBox::activated, this, [this](int) { cboDither_Click(); });
    connect(cboJpg, &QComboBox::activated, this, [this](int) { cboJpg_Click(); });
    connect(ChkInterlaced, &QCheckBox::clicked, this, [this] { ChkInterlaced_Click(); });
    connect(chkInvert, &QCheckBox::clicked, this, [this] { chkInvert_Click(); });
    connect(chkFlipV, &QCheckBox::clicked, this, [this] { chkFlipV_Click(); });
    connect(chkFlipH, &QCheckBox::clicked, this, [this] { chkFlipH_Click(); });
    // textChanged also fires when the program sets the text. TxtJPG_Change returns early until
    // State.Ready is set.
    connect(TxtJPG, &QLineEdit::textChanged, this, [this](const QString&) { TxtJPG_Change(); });
    // valueChanged also fires on setValue, so a quality set by the program runs TxtJPGD_Change,
    // which converts once it is allowed to.
    connect(TxtJPGD, &QScrollBar::valueChanged, this, [this](int) { TxtJPGD_Change(); });
    // The filter catches focus and key presses for the quality box and focus and presses for its
    // up-down.
    TxtJPG->installEventFilter(this);
    TxtJPGD->installEventFilter(this);
}

QString FWeb::panelText(int panel) const
{
    // Panels are numbered from 1; a number outside 1 to 3 reads as empty text.
    return panel >= 1 && panel <= 3 ? sbPanel[panel - 1]->text() : QString();
}

void FWeb::setPanelText(int panel, const QString& text)
{
    if (panel >= 1 && panel <= 3) sbPanel[panel - 1]->setText(text);
}

// ---- Loading and unloading ------------------------------------------------------------

bool FWeb::Form_Load()
{
    fImage* doc = ActiveImage().data();
    // Without an active document the dialog loads nothing and returns false.
    if (!doc) return false;
    // A name longer than its room is shortened in the middle, and is whole
    // in the label's tip.
    const QString title = doc->windowTitle();
    FileType1->setText(FileType1->fontMetrics().elidedText(title, Qt::ElideMiddle, FileType1->width()));
    platform::setPlainToolTip(FileType1, title);

    // The lists are appended to, so a second Form_Load on the same dialog would list every item
    // twice.
    for (const WebSaveItem& i : WebSaveJpegItems) cboJpg->addItem(QString::fromLatin1(i.text));
    for (const WebSaveItem& i : WebSaveDitherItems) cboDither->addItem(QString::fromLatin1(i.text));
    for (const WebSaveItem& i : WebSaveColorModeItems) cboColorMode->addItem(QString::fromLatin1(i.text));
    for (const WebSavePreset& p : WebSavePresets) CboFiles->addItem(QString::fromLatin1(p.caption));
    // Index -1 leaves the lists with no selection. A selection made by the program emits no
    // activated signal.
    cboJpg->setCurrentIndex(-1);
    cboDither->setCurrentIndex(-1);
    cboColorMode->setCurrentIndex(-1);
    CboFiles->setCurrentIndex(-1);

    // The unchanged picture: shown on both pages, and the source of every
    // conversion. The optimised pictures take its size.
    const DibRecord& extracted = doc->tSrc;
    // Pictures with no pixels, or with fewer bytes than 4 × width × height, are rejected: a 10 ×
    // 10 picture needs 400 bytes.
    if (extracted.width <= 0 || extracted.height <= 0 ||
        extracted.bits.size() < 4u * size_t(extracted.width) * size_t(extracted.height))
        return false;
    try {
        // One copy is shared by the source previews and every conversion. If the copy cannot be
        // allocated, loading fails.
        source_ = std::make_shared<const DibRecord>(extracted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    iSrc->setPicture(source_);
    oSrc->setInnerSize(iSrc->innerWidth(), iSrc->innerHeight());
    OptimizedP->setInnerSize(iSrc->innerWidth(), iSrc->innerHeight());
    // OriginalP shows the same image as iSrc.
    OriginalP->setPicture(iSrc->image());

    // Its size as a Windows bitmap, measured in the estimate file.
    EstimateFile = newWebSaveEstimateFile();
    std::error_code ec;
    mBitmap::SaveResult measured;
    if (!EstimateFile.empty()) measured = mBitmap::SaveImageFile(EstimateFile, "bmp", *source_);
    // file_size is asked only after a save that succeeded, and it reports its failure through ec
    // instead of throwing.
    const auto bytes = measured ? std::filesystem::file_size(EstimateFile, ec) : 0;
    if (!measured || ec) {
        removeFileQuietly(EstimateFile);
        // When the save succeeded but its size could not be read, the message is
        // kWebSaveWriteFailed; otherwise it is the save's own failure message.
        platform::MsgBox(measured ? std::string(kWebSaveWriteFailed) : mBitmap::saveFailureMessage(EstimateFile, measured),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::kProgramName);
        return false;
    }
    const QString size = QString::fromStdString(SizeLabel(uint64_t(bytes)));
    for (QLabel* l : {oType, FileTypeO}) l->setText(QStringLiteral("Native Bitmap"));
    for (QLabel* l : {oSize, FileSize1}) l->setText(size);
    for (QLabel* l : {oColors, FileDepth1}) l->setText(QStringLiteral("24 bit True Color"));

    // Ready stays false while the settings are restored, so the quality box's handlers convert
    // nothing.
    State.Ready = false;

    Settings& s = programSettings();
    setOuterSize(twipsToPixels(s.WebSaveWidth), twipsToPixels(s.WebSaveHeight));
    // A stored tab outside 1 to 3 falls back to 3, "Both".
    const int tab = s.WebSaveTab >= 1 && s.WebSaveTab <= 3 ? s.WebSaveTab : 3;
    sT->setCurrentIndex(tab - 1);
    // sT_Click is called directly because QTabWidget emits currentChanged only when the index
    // changes, and the saved tab may already be the current one.
    sT_Click();

    const std::string folder = s.WebSaveFolder.text();
    // The saved folder is used only if it still exists as a directory.
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
        Dlg.initialDir = folder;
    } else {
        // Where its pictures go, made when it is missing.
        const std::string pictures = platform::fileFolder(platform::FileKind::WebPictures).folder;
        platform::makePicturesFolderIfNamed(pictures);
        Dlg.initialDir = platform::joinPath(pictures, "");
    }

    // The preset and the custom quality as they were left. Nothing is
    // converted yet: the measuring file is cleared first, and the preset
    // then converts once with every option in place.
    const int preset = s.WebSavePreset >= 0 && s.WebSavePreset < int(WebSavePresets.size()) ? s.WebSavePreset
                                                                                          : kDefaultWebSavePreset;
    const int quality = s.WebSaveJpegQuality >= 1 && s.WebSaveJpegQuality <= 100 ? s.WebSaveJpegQuality : 80;
    // While holdConversions_ is set, startConversion refuses, so the handlers run by these
    // settings convert nothing and their refusal is not repeated.
    holdConversions_ = true;
    CboFiles->setCurrentIndex(preset);
    CboFiles_Click();
    TxtJPG->setText(QString::number(quality));
    TxtJPGD->setValue(quality);
    holdConversions_ = false;

    removeFileQuietly(EstimateFile);
    State.Ready = true;
    // For "JPEG - Custom Quality .." the preset runs the quality's change,
    // which converts with the saved quality.
    step([&] { CboFiles_Click(); });
    return true;
}

void FWeb::Form_Unload()
{
    // unloaded_ makes the settings save run once, although both closeEvent and done call it.
    if (unloaded_) return;
    unloaded_ = true;
    Settings& s = programSettings();
    // The window's pixels are stored as twips.
    s.WebSaveWidth = width() * kTwipsPerPixel;
    s.WebSaveHeight = height() * kTwipsPerPixel;
    s.WebSaveFolder.assign(Dlg.initialDir);
    // A preset index of -1 keeps the preset stored before.
    if (CboFiles->currentIndex() >= 0) s.WebSavePreset = int16_t(CboFiles->currentIndex());
    // strtol reads empty or non-numeric text as 0, which is clamped to 1, and "250" is clamped to
    // 100.
    const long quality = std::strtol(TxtJPG->text().toLatin1().constData(), nullptr, 10);
    s.WebSaveJpegQuality = int16_t(std::clamp<long>(quality, 1, 100));
    // The estimate file is the dialog's own.
    removeFileQuietly(EstimateFile);
}

void FWeb::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

void FWeb::done(int r)
{
    Form_Unload();
    QDialog::done(r);
}

void FWeb::setOuterSize(int widthPixels, int heightPixels)
{
    // The stored size is the window's own area, so it comes back as it was.
    resize(std::max(1, widthPixels), std::max(1, heightPixels));
    Form_Resize();
}

// ---- Options ------------------------------------------------------------------------------

void FWeb::CboFiles_Click()
{
    // The GIF options are shown by default, and the JPEG frame and the interlaced box are hidden.
    // The branches below show what the chosen preset needs.
    fgif->show();
    Fjpg->hide();
    ChkInterlaced->hide();
    // Panel 2 shows the chosen preset's caption.
    setPanelText(2, CboFiles->currentText());
    const int index = CboFiles->currentIndex();
    const PresetChoice choice = chooseWebSavePreset(State, index, ChkInterlaced->isChecked());
    if (choice.fillMaps) {
        cboMap->clear();
        for (const std::string& m : choice.maps) cboMap->addItem(QString::fromStdString(m));
        // Nothing chosen: the preset's own palette applies until a map is.
        cboMap->setCurrentIndex(-1);
    }
    if (choice.showInterlaced) ChkInterlaced->show();
    // A JPEG preset selects its item and runs the item's handler, which converts at once except
    // for the custom item. The custom preset then converts with the up-down's quality through
    // TxtJPGD_Change.
    if (choice.jpeg) {
        fgif->hide();
        Fjpg->show();
        cboJpg->setCurrentIndex(choice.jpegItem);
        cboJpg_Click();
        if (index == kCustomJpegPreset) TxtJPGD_Change();
        return;
    }
    // A preset that does not reset the options keeps the lists as they are and converts nothing
    // here.
    if (!choice.resetOptions) return;
    for (QWidget* w : {static_cast<QWidget*>(cboColorMode), static_cast<QWidget*>(cboDither),
                       static_cast<QWidget*>(cboMap), static_cast<QWidget*>(FrmAPI)})
        w->setEnabled(true);
    // The dither and colour-mode lists go back to their first items before the conversion.
    cboDither->setCurrentIndex(0);
    cboColorMode->setCurrentIndex(0);
    OptimizeToFile(EstimateFile, 0);
}

void FWeb::cboMap_Click()
{
    // A map choice enables dithering again; a map that rules it out sets dithering back to item 0
    // and disables it.
    if (!cboDither->isEnabled()) cboDither->setEnabled(true);
    const MapChoice choice = chooseWebSaveMap(State, CboFiles->currentIndex(), cboMap->currentIndex());
    if (choice.ditherDisabled) {
        cboDither->setCurrentIndex(0);
        cboDither->setEnabled(false);
    }
    OptimizeToFile(EstimateFile, 0);
}

void FWeb::cboColorMode_Click()
{
    chooseWebSaveColorMode(State, cboColorMode->currentIndex());
    OptimizeToFile(EstimateFile, 0);
}

void FWeb::cboDither_Click()
{
    chooseWebSaveDither(State, cboDither->currentIndex());
    OptimizeToFile(EstimateFile, 0);
}

void FWeb::ChkInterlaced_Click()
{
    chooseWebSaveInterlaced(State, checkValue(ChkInterlaced) == 1);
    OptimizeToFile(EstimateFile, 0);
}

void FWeb::chkFlipV_Click() { OptimizeToFile(EstimateFile, 0); }
void FWeb::chkFlipH_Click() { OptimizeToFile(EstimateFile, 0); }
void FWeb::chkInvert_Click() { OptimizeToFile(EstimateFile, 0); }

void FWeb::cboJpg_Click()
{
    frameJPG->hide();
    const int item = cboJpg->currentIndex();
    // The custom item only shows the quality box, and conversion waits until the quality changes.
    if (item == kWebSaveCustomJpegItem) {
        // The custom quality converts when it changes.
        frameJPG->show();
    } else if (item >= 0 && item < int(WebSaveJpegItems.size())) {
        OptimizeJpegToFile(EstimateFile, WebSaveJpegItems[size_t(item)].value, 0);
    }
}

void FWeb::TxtJPG_Change()
{
    // Before Ready is set, a change of text is not passed to the up-down.
    if (!State.Ready) return;
    LineEditTextBox text(TxtJPG);
    ScrollBarUpDown upDown(TxtJPGD);
    // Moving the up-down emits valueChanged, which converts through TxtJPGD_Change.
    mAPI::SyncScrollFromText(upDown, text);
}

void FWeb::TxtJPG_GotFocus()
{
    State.Ready = true;
    LineEditTextBox text(TxtJPG);
    mAPI::SelectAllText(text);
}

// FilterDigitKey may change KeyAscii in place, and refuseTypedKey acts on the result.
void FWeb::TxtJPG_KeyPress(int16_t& KeyAscii) { mAPI::FilterDigitKey(KeyAscii); }

void FWeb::TxtJPGD_Change()
{
    if (!State.Ready) return;
    const int quality = TxtJPGD->value();
    TxtJPG->setText(QString::number(quality));
    OptimizeJpegToFile(EstimateFile, quality, 0);
}

void FWeb::TxtJPGD_GotFocus() { State.Ready = true; }

bool FWeb::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == TxtJPG) {
        if (e->type() == QEvent::FocusIn) {
            TxtJPG_GotFocus();
        } else if (e->type() == QEvent::KeyPress) {
            // A key that refuseTypedKey swallows goes no further.
            if (refuseTypedKey(TxtJPG, *static_cast<QKeyEvent*>(e), 0, [this](int16_t& k) { TxtJPG_KeyPress(k); }))
                return true;
        }
    } else if (watched == TxtJPGD) {
        // The up-down takes no focus of its own: a press on it counts as it.
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) TxtJPGD_GotFocus();
    }
    return QDialog::eventFilter(watched, e);
}

void FWeb::CmdSave_Click()
{
    // Not while a conversion runs (the handler can be reached only from
    // inside one that lets events run).
    if (converting_) return;
    // Whether to write JPEG is decided by the preset index alone.
    const bool jpeg = isJpegPreset(CboFiles->currentIndex());
    Dlg.title = "Save Optimized As";
    Dlg.filter = saveFilter(jpeg, State);
    Dlg.filterIndex = 1;
    Dlg.overwritePrompt = true;
    // The name is taken as typed or picked: no extension is added.
    Dlg.defaultExt.clear();
    platform::FileDialogs* dialogs = platform::ports().fileDialogs;
    // Without a file dialog port, nothing is saved.
    const std::optional<platform::FileDialogAnswer> answer = dialogs ? dialogs->save(Dlg) : std::nullopt;
    // A cancelled dialog, or one that gave an empty path, saves nothing.
    if (!answer || answer->path.empty()) return;
    // The chosen name is kept in Dlg for the next save.
    Dlg.fileName = answer->path;
    // final 1 makes this the real save. The JPEG quality is taken from State, not from the box.
    if (jpeg)
        OptimizeJpegToFile(answer->path, State.JpegQuality, 1);
    else
        OptimizeToFile(answer->path, 1);
}

void FWeb::CmdCancel_Click() { close(); }

// ---- Conversions -----------------------------------------------------------------------------

WebSaveChecks FWeb::checks() const
{
    // The checks are flip vertical, flip horizontal and invert, each 0, 1 or 2.
    return WebSaveChecks{checkValue(chkFlipV), checkValue(chkFlipH), checkValue(chkInvert)};
}

bool FWeb::startConversion()
{
    // A held conversion, or one with no source, is dropped silently and not repeated.
    if (holdConversions_ || !source_) return false;
    if (converting_) {
        // A request that comes while a conversion runs is only noted. Several such requests
        // collapse into one repeat.
        refused_ = true;
        return false;
    }
    converting_ = true;
    return true;
}

void FWeb::endConversion()
{
    converting_ = false;
    if (!refused_) return;
    refused_ = false;
    // The repeat converts into the estimate file with the options as they stand after the run, so
    // the preview matches them.
    estimate();
}

void FWeb::estimate()
{
    const int index = CboFiles->currentIndex();
    if (!isJpegPreset(index)) {
        OptimizeToFile(EstimateFile, 0);
    } else if (index == kCustomJpegPreset) {
        OptimizeJpegToFile(EstimateFile, TxtJPGD->value(), 0);
    } else {
        const int item = cboJpg->currentIndex();
        // When the custom item is selected, or no item is, nothing is converted.
        if (item >= 0 && item < kWebSaveCustomJpegItem)
            OptimizeJpegToFile(EstimateFile, WebSaveJpegItems[size_t(item)].value, 0);
    }
}

void FWeb::OptimizeToFile(const std::string& path, int16_t final)
{
    if (!startConversion()) return;
    // Pending events run before the conversion. Any conversion they try to start is refused
    // through converting_.
    platform::DoEvents();
    WebSaveResult result;
    step([&] {
        // The hourglass lives only inside this step, so the cursor is back before the result is
        // shown.
        WaitPointer hourglass;
        result = tq::OptimizeToFile(State, *source_, checks(), path, final);
    });
    step([&] { showResult(result, final); });
    endConversion();
}

void FWeb::OptimizeJpegToFile(const std::string& path, int32_t quality, int16_t final)
{
    if (!startConversion()) return;
    WebSaveResult result;
    // The JPEG conversion runs without the hourglass and without letting events run first.
    step([&] { result = tq::OptimizeJpegToFile(State, *source_, path, quality, final); });
    step([&] { showResult(result, final); });
    endConversion();
}

void FWeb::showResult(WebSaveResult& result, int16_t final)
{
    // The status bar says why a conversion failed, and is cleared by one
    // that wrote its file.
    if (!result.statusText.empty())
        setPanelText(3, QString::fromStdString(result.statusText));
    else if (result.written)
        setPanelText(3, QString());
    // Only a final save that was refused or failed to write shows a message box.
    if (final == 1 && !result.written && (result.refused || result.writeFailed))
        platform::MsgBox(result.statusText, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         platform::kProgramName);
    // A result that is not shown leaves the preview and its labels as they were.
    if (!result.shown) return;
    if (result.preview) {
        // A preview is either drawn over the current picture or replaces it.
        if (result.previewDrawnOver)
            oSrc->drawOver(std::move(*result.preview));
        else
            oSrc->setPicture(std::make_shared<const DibRecord>(std::move(*result.preview)));
    }
    // OptimizedP shows the same image as oSrc, and both optimized frames carry the same texts.
    OptimizedP->setPicture(oSrc->image());
    FileType2->setText(QString::fromStdString(result.typeText));
    FileSize2->setText(QString::fromStdString(result.sizeText));
    Depth2->setText(QString::fromStdString(result.depthText));
    FileType4->setText(FileType2->text());
    FileSize4->setText(FileSize2->text());
    Depth4->setText(Depth2->text());
    oSrc->update();
}

} // namespace tq
