/*
 * Builds the Orientation dialog on GeometryDialog, with a preview box, a two-entry rotation list
 * and two flip check boxes. Form_Activate takes the active document, scales its picture down into
 * the preview square and keeps that thumbnail. Each change to the list or a check box reruns
 * pvUpdatePreview, which restarts from the stored thumbnail, optionally turns it a quarter,
 * applies the flips and recentres the box. OK passes the same three choices to finish, which runs
 * orientPicture on the document. Previews only draw after Form_Activate, because pvUpdatePreview
 * returns while no thumbnail filter or bits exist.
 */
#include "dialogs/fOrientation.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/PictureGeometry.h"
#include "dialogs/PreviewBox.h"
#include "documentwindow/PictureRoutines.h"
#include "documentwindow/fImage.h"
#include "widgets/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tq {

fOrientation::fOrientation(QWidget* parent) : GeometryDialog(parent, 175)
{
    setObjectName(QStringLiteral("fOrientation"));
    setWindowTitle(QStringLiteral("Orientation"));
    useDialogFont(this);
    setFixedSize(twipsToPixels(5820), twipsToPixels(2445));

    lblBack = makePreviewFrame(this, twipsRect(60, 60, 2310, 2310));
    iSrc = new PreviewBox(this);
    iSrc->setGeometry(twipsRect(90, 90, 2250, 2250));
    closingPreview = iSrc;
    lblOrientation = makeLabel(this, QStringLiteral("Canvas orientation"), twipsRect(2640, 30, 1425, 255));
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItems({QStringLiteral("0\u00BA"), QStringLiteral("90\u00BA")});
    cbOrientation->setGeometry(twipsRect(2700, 315, 1515, 300));
    lblFlip = makeLabel(this, QStringLiteral("Flip image"), twipsRect(2625, 900, 885, 225));
    chkFlip[0] = new QCheckBox(QStringLiteral("Flip &horizontal"), this);
    chkFlip[0]->setGeometry(twipsRect(2700, 1185, 1620, 210));
    chkFlip[1] = new QCheckBox(QStringLiteral("Flip &vertical"), this);
    chkFlip[1]->setGeometry(twipsRect(2700, 1515, 1620, 210));
    makeOkCancel(twipsRect(4680, 240, 900, 345), twipsRect(4680, 720, 900, 345));
    setTabOrder(cbOrientation, chkFlip[0]);
    setTabOrder(chkFlip[0], chkFlip[1]);
    setTabOrder(chkFlip[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cbOrientation, &QComboBox::currentIndexChanged, this, [this] { pvUpdatePreview(); });
    // clicked fires only on user clicks, so a programmatic setChecked does not redraw the preview.
    for (QCheckBox* box : chkFlip) connect(box, &QCheckBox::clicked, this, [this] { pvUpdatePreview(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void fOrientation::placePreview(int32_t w, int32_t h)
{
    // Centres a w x h box inside the preview square whose corner Form_Activate stored in
    // PreviewLeft and PreviewTop.
    iSrc->setGeometry(centredBox(QPoint(PreviewLeft, PreviewTop), kPreviewSide, w, h));
}

void fOrientation::Form_Activate()
{
    const QPoint corner = previewCorner(lblBack);
    PreviewLeft = corner.x();
    PreviewTop = corner.y();
    fImage* doc = takeActiveDocument();
    // With no active document nothing is measured or drawn, and this call does not show the
    // preview box.
    if (!doc) return;
    mBitmap::FitSize(doc->PictureWidth(), doc->PictureHeight(), kPreviewSide, kPreviewSide, ThumbWidth, ThumbHeight);
    placePreview(ThumbWidth, ThumbHeight);
    // The filter is made once and reused on later openings.
    if (!ThumbFilter) ThumbFilter = std::make_unique<cBitFilter>();
    ThumbBits = PreviewBox::reduced(doc->Bits(), ThumbWidth, ThumbHeight, false);
    // Back at "0º" (which draws the preview when the list was elsewhere).
    const QSignalBlocker quiet(cbOrientation);
    cbOrientation->setCurrentIndex(0);
    cbOrientation->setFocus();
    // Drawn explicitly because the blocker swallows the list's signal; the flip boxes keep their
    // ticks from the previous opening, and the preview shows them.
    pvUpdatePreview();
    iSrc->show();
}

void fOrientation::pvUpdatePreview()
{
    // Before Form_Activate has built a thumbnail, e.g. for a signal during construction, there is
    // nothing to draw.
    if (!ThumbFilter || !ThumbBits.allocated()) return;
    // Every preview starts from the unturned thumbnail.
    ThumbFilter->setBits(ThumbBits);
    if (cbOrientation->currentIndex() == 1) {
        // A quarter turn swaps the sides, so a 120 x 80 thumbnail previews as 80 x 120.
        PreviewWidth = ThumbHeight;
        PreviewHeight = ThumbWidth;
        ThumbFilter->BitsRotate90(ThumbFilter->Bits());
    } else {
        PreviewWidth = ThumbWidth;
        PreviewHeight = ThumbHeight;
    }
    // Both flips are applied in one call, to the turned or unturned bits, and the result is what
    // the box shows.
    PreviewBits = ThumbFilter->Flip(chkFlip[0]->isChecked(), chkFlip[1]->isChecked());
    placePreview(PreviewWidth, PreviewHeight);
    iSrc->showPicture(PreviewBits, PreviewWidth, PreviewHeight);
}

void fOrientation::cmdOK_Click()
{
    fImage* doc = documentForOK();
    if (!doc) return;
    // The same control states as the preview, read once before finish runs.
    const bool quarter = cbOrientation->currentIndex() == 1;
    const bool flipH = chkFlip[0]->isChecked();
    const bool flipV = chkFlip[1]->isChecked();
    finish(*doc, [&](cBitFilter& engine, const BitsBuffer& source) {
        return orientPicture(engine, source, quarter, flipH, flipV);
    });
}

} // namespace tq
