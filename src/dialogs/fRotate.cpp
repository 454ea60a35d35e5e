/*
 * Rotation dialog: a preview of the active picture turned by the chosen angle, a vertical bar
 * setting that angle from -180 to +180, two 45-degree buttons, an antialiasing choice, and OK,
 * which turns the picture itself. Form_Activate must run first, because it builds the thumbnail in
 * ThumbFilter that every preview is rotated from. The bar is the only store of the angle. Its
 * change writes the read-only text box, and the text's change redraws the preview, so every way of
 * changing the angle ends in pvUpdateRotatePreview.
 */
#include "dialogs/fRotate.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/PictureGeometry.h"
#include "dialogs/PreviewBox.h"
#include "documentwindow/PictureRoutines.h"
#include "documentwindow/fImage.h"
#include "widgets/FormHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tq {

fRotate::fRotate(QWidget* parent) : GeometryDialog(parent, 185)
{
    setObjectName(QStringLiteral("fRotate"));
    setWindowTitle(QStringLiteral("Rotate"));
    useDialogFont(this);
    setFixedSize(twipsToPixels(5775), twipsToPixels(2535));

    lblBack = makePreviewFrame(this, twipsRect(120, 120, 2310, 2310));
    iSrc = new PreviewBox(this);
    iSrc->setGeometry(twipsRect(120, 120, 2250, 2250));
    closingPreview = iSrc;
    cmd45[1] = makeButton(this, {.caption = QStringLiteral("- 45\u00BA"),
                                 .place = twipsRect(2520, 240, 615, 345),
                                 .onClick = [this] { cmd45_Click(1); }});
    cmd45[0] = makeButton(this, {.caption = QStringLiteral("+ 45\u00BA"),
                                 .place = twipsRect(3120, 240, 630, 345),
                                 .onClick = [this] { cmd45_Click(0); }});
    lblDegrees = makeLabel(this, QStringLiteral("Degrees"), twipsRect(2640, 600, 1005, 210));
    txtDegrees = new QLineEdit(QStringLiteral("0"), this);
    txtDegrees->setObjectName(QStringLiteral("txtDegrees"));
    // The box is read-only: its text only ever comes from the bar, through sbDegrees_Change.
    txtDegrees->setReadOnly(true);
    txtDegrees->setAlignment(Qt::AlignRight);
    txtDegrees->setGeometry(twipsRect(2640, 840, 630, 270));
    // The bar holds the negated angle, so that its upper end (its minimum)
    // is +180 and its upper arrow adds a degree.
    sbDegrees = new QScrollBar(Qt::Vertical, this);
    sbDegrees->setObjectName(QStringLiteral("sbDegrees"));
    sbDegrees->setRange(-180, 180);
    sbDegrees->setSingleStep(1);
    sbDegrees->setPageStep(5);
    sbDegrees->setValue(0);
    sbDegrees->setGeometry(twipsRect(3360, 840, 240, 270));
    chkAntialiasing = new QCheckBox(QStringLiteral("&Antialiasing"), this);
    chkAntialiasing->setGeometry(twipsRect(2640, 1200, 1245, 225));
    Label1 = makeLabel(this, QStringLiteral("Canvas will be resized"), twipsRect(2520, 2160, 1770, 255));
    makeOkCancel(twipsRect(4680, 120, 900, 345), twipsRect(4680, 600, 900, 345));
    setTabOrder(chkAntialiasing, cmd45[1]);
    setTabOrder(cmd45[1], cmd45[0]);
    setTabOrder(cmd45[0], sbDegrees);
    setTabOrder(sbDegrees, txtDegrees);
    setTabOrder(txtDegrees, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);

    connect(sbDegrees, &QScrollBar::valueChanged, this, [this] { sbDegrees_Change(); });
    connect(txtDegrees, &QLineEdit::textChanged, this, [this] { txtDegrees_Change(); });
    connect(chkAntialiasing, &QCheckBox::clicked, this, [this] { pvUpdateRotatePreview(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
}

// This undoes the bar's negation: a bar at -30, in its upper part, is an angle of +30.
int16_t fRotate::Angle() const { return static_cast<int16_t>(-sbDegrees->value()); }

void fRotate::setAngle(int16_t degrees) { sbDegrees->setValue(-degrees); }

void fRotate::Form_Activate()
{
    fImage* doc = takeActiveDocument();
    if (!doc) return;
    const int32_t w = doc->PictureWidth();
    const int32_t h = doc->PictureHeight();
    // ThumbWidth and ThumbHeight receive the picture's size fitted into the kPreviewSide square,
    // and every later preview uses them.
    mBitmap::FitSize(w, h, kPreviewSide, kPreviewSide, ThumbWidth, ThumbHeight);
    iSrc->setGeometry(centredBox(previewCorner(lblBack), kPreviewSide, ThumbWidth, ThumbHeight));

    // The region and the filter are made at the first activation and reused after that; only their
    // contents are reset.
    if (!ThumbRegion) ThumbRegion = std::make_unique<cBitRegion>();
    ThumbRegion->Init(0, 0, ThumbWidth, ThumbHeight);
    if (!ThumbFilter) ThumbFilter = std::make_unique<cBitFilter>();
    // A picture whose fitted size equals its own size is used directly. Any other picture is first
    // reduced to the thumbnail size.
    if (ThumbWidth == w && ThumbHeight == h)
        ThumbFilter->setBits(doc->Bits());
    else
        ThumbFilter->setBits(PreviewBox::reduced(doc->Bits(), ThumbWidth, ThumbHeight, true));
    ThumbFilter->setBitsRegion(ThumbRegion->RegionMain());

    pvUpdateRotatePreview();
    iSrc->show();
    sbDegrees->setFocus();
}

void fRotate::sbDegrees_Change()
{
    // The text's change draws the preview.
    txtDegrees->setText(QString::number(Angle()));
}

void fRotate::txtDegrees_Change() { pvUpdateRotatePreview(); }

void fRotate::cmd45_Click(int index)
{
    const int16_t a = Angle();
    // Index 0 adds 45 and index 1 subtracts 45. The C++ remainder keeps the sign, so the result
    // stays between -179 and 179. For example, 90 + 45 gives 135, 135 + 45 gives 180 % 180 = 0,
    // and -150 - 45 gives -195 % 180 = -15.
    setAngle(static_cast<int16_t>(index == 0 ? (a + 45) % 180 : (a - 45) % 180));
}

void fRotate::pvUpdateRotatePreview()
{
    // Before the first Form_Activate there is no thumbnail, so a bar or checkbox change at that
    // point draws nothing.
    if (!ThumbFilter || !ThumbFilter->Bits().allocated()) return;
    // Each preview is rebuilt from the unrotated thumbnail, so successive angles don't accumulate.
    PreviewBits = chkAntialiasing->isChecked() ? ThumbFilter->RotateSmooth(Angle()) : ThumbFilter->ROTATE(Angle(), true);
    iSrc->showPicture(PreviewBits, ThumbWidth, ThumbHeight);
}

void fRotate::CmdOK_Click()
{
    fImage* doc = documentForOK();
    if (!doc) return;
    // The angle and the smoothing choice are read once here and captured by the lambda that finish
    // calls with the engine and the source bits.
    const int32_t degrees = Angle();
    const bool smooth = chkAntialiasing->isChecked();
    finish(*doc, [&](cBitFilter& engine, const BitsBuffer& source) {
        return turnPicture(engine, source, degrees, smooth);
    });
}

} // namespace tq
