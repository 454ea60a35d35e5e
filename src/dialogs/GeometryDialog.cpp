/*
 * Shared behaviour of the geometry dialogs: each showing calls the subclass's Form_Activate, which
 * records its target, and OK goes through documentForOK and finish. SizeBoxDialog adds the size
 * boxes and takeNewSize, which stops OK when the size is unchanged or refused, or when the
 * document has gone.
 */
#include "dialogs/GeometryDialog.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/PreviewBox.h"
#include "dialogs/SizeBoxPair.h"
#include "documentwindow/fImage.h"
#include "program/MainHost.h"
#include "widgets/FormHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace tq {

GeometryDialog::GeometryDialog(QWidget* parent, int separatorY) : QDialog(parent), separatorY_(separatorY) {}

void GeometryDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void GeometryDialog::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    if (separatorY_ > 0) paintSeparator(this, separatorY_);
}

void GeometryDialog::makeOkCancel(const QRect& ok, const QRect& cancel)
{
    cmdOK = makeButton(this, {.caption = QStringLiteral("OK"), .place = ok, .enter = EnterKey::Default});
    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = cancel,
                                  .onClick = [this] { cmdCancel_Click(); }});
}

fImage* GeometryDialog::takeActiveDocument()
{
    update();
    target_ = ActiveImage();
    fImage* doc = target_.data();
    return doc && doc->PictureExists() ? doc : nullptr;
}

fImage* GeometryDialog::documentForOK()
{
    fImage* doc = target_.data();
    if (doc && doc->PictureExists()) return doc;
    cmdCancel_Click();
    return nullptr;
}

void GeometryDialog::finish(fImage& doc, const GeometryChange::Compute& compute)
{
    // The change is built before accept() so it copies the pixels while the dialog is still up.
    // apply then pumps messages once and reports any failure.
    GeometryChange change(doc, stepLabel_);
    if (closingPreview) closingPreview->hide();
    accept();
    change.apply(compute, true, true);
}

void GeometryDialog::cmdCancel_Click() { reject(); }

void GeometryDialog::reject()
{
    // Escape and the close box also come through reject, so the preview is hidden for them as well
    // as for Cancel.
    if (closingPreview) closingPreview->hide();
    QDialog::reject();
}

void SizeBoxDialog::makeSizeBoxes(QWidget* box, const QRect& widthLabel, const QRect& widthBox,
                                  const QRect& heightLabel, const QRect& heightBox)
{
    lblWidth = makeLabel(box, QStringLiteral("Width"), widthLabel);
    txtW = makeSizeBox(box, QStringLiteral("txtW"), widthBox);
    lblHeight = makeLabel(box, QStringLiteral("Height"), heightLabel);
    txtH = makeSizeBox(box, QStringLiteral("txtH"), heightBox);
}

void SizeBoxDialog::showPictureSize(int32_t w, int32_t h)
{
    sizes->showSize(w, h);
    cbPreDef->setCurrentIndex(-1);
    txtW->setFocus();
}

fImage* SizeBoxDialog::takeNewSize(int64_t& W, int64_t& H)
{
    W = sizes->width();
    H = sizes->height();
    // An unchanged size, for example 640 x 480 typed for a 640 x 480 picture, only redraws the
    // navigator.
    if (W == sizes->BaseWidth && H == sizes->BaseHeight) {
        if (ToolWindowHost* host = toolWindowHost()) host->fPanView_UpdateImage();
        return nullptr;
    }
    if (!checkPictureSize(W, H)) return nullptr;
    fImage* doc = documentForOK();
    if (!doc) return nullptr;
    // The reference size moves to W x H only after the size check and the document test pass, so a
    // refused OK keeps the old reference.
    sizes->BaseWidth = static_cast<int32_t>(W);
    sizes->BaseHeight = static_cast<int32_t>(H);
    return doc;
}

} // namespace tq
