/*
 * Runs the print dialog for the document that is active when it loads. Form_Load builds a preview
 * reduced by mBitmap::FitSize into a kPreviewSide square and fills the printer list. The copies
 * text box and its reversed scroll bar keep each other in step through sbCopies_Change,
 * txtCopies_Change and eventFilter. On Print, cmdOK_Click copies the document's picture to the
 * clipboard and reads it back, keeping it in iOut only when it matches pixel for pixel, asks for a
 * file when the PDF printer is chosen, and passes the picture to PrintPictureToFitPage, which
 * places it with PlacePictureOnPage and sends one job; every path through cmdOK_Click ends in
 * close().
 */
#include "export/fPrint.h"

#include "platform/PlainText.h"
#include "core/Numeric.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "widgets/NumericBoxes.h"
#include "export/fPrintPlacement.h"
#include "filters/cBitFilter.h"
#include "program/ClipboardPicture.h"
#include "widgets/FormHelpers.h"
#include "widgets/TwipsPlaces.h"
#include "widgets/QtControls.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <filesystem>


namespace tq {
namespace {

// The small bold font given to the three lists, the copies box and both check boxes.
QFont listFont()
{
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSizeF(6.75);
    f.setBold(true);
    return f;
}

// The w x h picture of a record cBitFilter::BitsToDib made (margin
// included), without its margin.
QImage pictureOfRecord(const DibRecord& record, int w, int h)
{
    // Only a record exactly 4 pixels wider and higher than w x h is accepted, which is a 2-pixel
    // margin on each side; a record of any other size gives a null image, which Form_Load takes as
    // no preview.
    if (w < 1 || h < 1 || record.width != w + 4 || record.height != h + 4) return {};
    // Rows are 4 bytes a pixel with no padding: for w = 300 a row is 4 × 304 = 1216 bytes.
    const size_t stride = 4u * size_t(w + 4);
    // Skips the two margin rows, then the two margin pixels at the start of the third row.
    const uchar* first = record.bits.data() + stride * 2 + 4 * 2;
    // The QImage only views the record's buffer, so copy() gives it pixels of its own that outlive
    // record.
    return QImage(first, w, h, qsizetype(stride), QImage::Format_RGB32).copy();
}

// The document's picture and the clipboard's are the same pixels.
bool samePicture(const BitsBuffer& bits, const DibRecord& picture)
{
    // Pictures of different sizes never match.
    if (bits.width() != picture.width || bits.height() != picture.height) return false;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* a = bits.row(y);
        const uint8_t* b = picture.row(y);
        // Pixels are stepped 4 bytes apart and only their first three bytes are compared, so
        // pictures differing only in the fourth byte count as the same.
        for (int x = 0; x < picture.width; ++x, a += 4, b += 4)
            if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return false;
    }
    return true;
}

// The copies scroll bar seen as an up-down of the copies themselves: the bar
// holds minus the number (see the constructor).
class CopiesUpDown : public UpDownControl {
public:
    explicit CopiesUpDown(QScrollBar& bar) : bar_(bar) {}
    // Negating swaps the ends: with the bar's range of -99 to -1, Min is 1 and Max is 99, and
    // setValue(5) puts -5 on the bar.
    int16_t Min() const override { return static_cast<int16_t>(-bar_.maximum()); }
    int16_t Max() const override { return static_cast<int16_t>(-bar_.minimum()); }
    int16_t Value() const override { return static_cast<int16_t>(-bar_.value()); }
    void setValue(int16_t v) override { bar_.setValue(-v); }

private:
    // Held by reference, so the adapter must not outlive the bar; txtCopies_Change keeps it for
    // one call only.
    QScrollBar& bar_;
};

void unableToPrintMessage()
{
    platform::MsgBox(fPrint::kUnableToPrint, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     platform::kProgramName);
}

} // namespace

fPrint::fPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fPrint"));
    setWindowTitle(QStringLiteral("Print"));
    // Every close() below also destroys the dialog, so no member may be used after it.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont formFont(QStringLiteral("Verdana"));
    formFont.setPointSizeF(6.75);
    setFont(formFont);
    // Sizes and places are written in twips and turned into pixels by twipsToPixels and twipsRect.
    setFixedSize(twipsToPixels(8385), twipsToPixels(4935));

    lblBkSrc = new QFrame(this);
    lblBkSrc->setObjectName(QStringLiteral("lblBkSrc"));
    lblBkSrc->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblBkSrc->setLineWidth(2);
    lblBkSrc->setBackgroundRole(QPalette::Dark);   // the workspace colour
    lblBkSrc->setAutoFillBackground(true);
    lblBkSrc->setGeometry(twipsRect(120, 120, 4695, 4695));
    // A child of the frame, so its geometry, set again in Form_Load, is in the frame's
    // coordinates.
    iSrc = new platform::PlainLabel(lblBkSrc);
    iSrc->setObjectName(QStringLiteral("iSrc"));
    iSrc->setGeometry(twipsRect(0, 0, 4500, 4500));

    const QFont bold = listFont();
    lblSelect = makeLabel(this, QStringLiteral("Printers"), twipsRect(4920, 120, 630, 210));
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters->setFont(bold);
    cbPrinters->setGeometry(twipsRect(4920, 360, 3330, 300));
    lblQuality = makeLabel(this, QStringLiteral("Quality"), twipsRect(4920, 720, 705, 285));
    cbQuality = new QComboBox(this);
    cbQuality->setObjectName(QStringLiteral("cbQuality"));
    cbQuality->setFont(bold);
    cbQuality->addItems({QStringLiteral("Draft"), QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    cbQuality->setGeometry(twipsRect(4920, 960, 1560, 300));
    lblOrientation = makeLabel(this, QStringLiteral("Orientation"), twipsRect(6840, 720, 915, 210));
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->setFont(bold);
    cbOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    cbOrientation->setGeometry(twipsRect(6840, 960, 1410, 300));

    lblCopies = makeLabel(this, QStringLiteral("Copies"), twipsRect(4920, 1440, 585, 210));
    // Starts at "1" to match the bar's starting value of -1.
    txtCopies = new QLineEdit(QStringLiteral("1"), this);
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    txtCopies->setFont(bold);
    // Typed digits set the copies as the scroll bar does: 1 to 99.
    txtCopies->setMaxLength(2);
    // eventFilter refuses non-digit keys typed here and recolours the box when the focus changes.
    txtCopies->installEventFilter(this);
    txtCopies->setBackgroundRole(QPalette::Button);
    {
        // While unfocused, the box's base is the button colour; eventFilter switches it to the
        // plain base colour on focus in.
        QPalette pal = txtCopies->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        txtCopies->setPalette(pal);
    }
    txtCopies->setGeometry(twipsRect(4920, 1680, 390, 300));
    sbCopies = new UpDownBar(this);
    sbCopies->setObjectName(QStringLiteral("sbCopies"));
    // The bar's value is minus the number of copies, so that its upper arrow
    // (which lowers a scroll bar's value) raises the copies: 99 at the top,
    // 1 at the bottom.
    sbCopies->setRange(-99, -1);
    sbCopies->setSingleStep(1);
    sbCopies->setPageStep(1);
    sbCopies->setValue(-1);
    sbCopies->setFocusPolicy(Qt::StrongFocus);
    const QRect bar = twipsRect(5280, 1680, 210, 300);
    sbCopies->setFixedSize(bar.size());
    sbCopies->move(bar.topLeft());
    // Filtered too, so focus moving onto the bar also recolours txtCopies.
    sbCopies->installEventFilter(this);

    lblAdjust = makeLabel(this, QStringLiteral("Adjustment"), twipsRect(6840, 1440, 990, 240));
    chkCenter = new QCheckBox(QStringLiteral("&Center image"), this);
    chkCenter->setFont(bold);
    chkCenter->setChecked(true);
    chkCenter->setGeometry(twipsRect(6840, 1680, 1335, 240));
    chkFit = new QCheckBox(QStringLiteral("&Fit to page"), this);
    chkFit->setFont(bold);
    chkFit->setGeometry(twipsRect(6840, 1920, 1170, 240));

    cmdCancel = makeButton(this, {.caption = QStringLiteral("Cancel"),
                                  .place = twipsRect(5880, 4200, 1020, 345),
                                  .onClick = [this] { cmdCancel_Click(); }});
    cmdOK = makeButton(this, {.caption = QStringLiteral("Print"),
                              .place = twipsRect(7080, 4200, 1020, 345),
                              .enter = EnterKey::Default,
                              .onClick = [this] { cmdOK_Click(); }});

    // activated fires only when the user picks an item, not on Form_Load's setCurrentIndex, so
    // loading selects no device.
    connect(cbPrinters, &QComboBox::activated, this, [this] { cbPrinters_Click(); });
    // valueChanged fires on every change, including setCopies and the sync from typing;
    // sbCopies_Change rewrites the text only when it differs.
    connect(sbCopies, &QScrollBar::valueChanged, this, [this] { sbCopies_Change(); });
    // textEdited fires only on the user's edits, not on setText, so text written by
    // sbCopies_Change does not loop back.
    connect(txtCopies, &QLineEdit::textEdited, this, [this] { txtCopies_Change(); });
}

// Undoes the negation: a bar value of -7 means 7 copies.
int fPrint::Copies() const { return -sbCopies->value(); }

// The bar clamps to its range, so setCopies(150) gives 99 copies and setCopies(0) gives 1.
void fPrint::setCopies(int copies) { sbCopies->setValue(-copies); }

void fPrint::Form_Load()
{
    // Kept for cmdOK_Click, which prints this document and checks data() for null first.
    target_ = ActiveImage();
    const fImage* doc = target_.data();
    if (doc && doc->PictureExists()) {
        const int32_t W = doc->PictureWidth();
        const int32_t H = doc->PictureHeight();
        int32_t w = 0, h = 0;
        // When the reduced size equals the picture's own size, the bits are used as they are;
        // otherwise they are resampled to w x h.
        mBitmap::FitSize(W, H, kPreviewSide, kPreviewSide, w, h);
        DibRecord record;
        {
            cBitFilter filter;
            bool made = true;
            if (w == W && h == H)
                filter.setBits(doc->Bits());
            else
                made = filter.BitsResample(doc->Bits(), w, h);
            // When resampling fails, no DIB is made and the default record is rejected by
            // pictureOfRecord.
            if (made) cBitFilter::BitsToDib(record, filter.Bits(), w, h);
        }
        const QImage preview = pictureOfRecord(record, w, h);
        if (!preview.isNull()) {
            iSrc->setPixmap(QPixmap::fromImage(preview));
            const QRect inner = lblBkSrc->contentsRect();
            // Centres the preview in the frame's contents: a 300 x 200 preview in a 310-pixel
            // square sits 5 pixels from the left and 55 from the top.
            iSrc->setGeometry(inner.left() + rnd((inner.width() - w) / 2.0), inner.top() + rnd((inner.height() - h) / 2.0),
                              w, h);
        }
    }

    // Rebuilt on every load; without a printer port the list stays empty.
    cbPrinters->clear();
    if (platform::Printer* printer = platform::ports().printer) {
        for (const std::string& name : printer->deviceNames()) cbPrinters->addItem(QString::fromStdString(name));
        const int current = cbPrinters->findText(QString::fromStdString(printer->deviceName()));
        // When the current device is not among the names, the combo keeps the selection it made on
        // the first addItem.
        if (current >= 0) cbPrinters->setCurrentIndex(current);
    }
    // Index 2 is "Medium".
    cbQuality->setCurrentIndex(2);
    // Landscape (index 1) when the picture is at least as wide as it is high, so a square prints
    // landscape; with no picture, the orientation is left unchanged.
    if (doc && doc->PictureExists()) cbOrientation->setCurrentIndex(doc->PictureWidth() >= doc->PictureHeight() ? 1 : 0);
}

void fPrint::cbPrinters_Click()
{
    // Selects the device by its shown name; does nothing when there is no printer port.
    if (platform::Printer* printer = platform::ports().printer) printer->selectDevice(cbPrinters->currentText().toStdString());
}

void fPrint::sbCopies_Change()
{
    // Rewritten only when it says another number, so the caret stays where
    // the user is typing.
    const QString copies = QString::number(Copies());
    // Typing "7" moves the bar to -7, whose change yields "7" again, so nothing is rewritten.
    if (txtCopies->text() != copies) txtCopies->setText(copies);
}

void fPrint::txtCopies_Change()
{
    LineEditTextBox text(txtCopies);
    CopiesUpDown upDown(*sbCopies);
    // Passes the typed text and the copies, seen through CopiesUpDown as 1 to 99, to
    // mAPI::SyncScrollFromText.
    mAPI::SyncScrollFromText(upDown, text);
}

bool fPrint::eventFilter(QObject* watched, QEvent* event)
{
    // A key that refuseTypedKey turns down with mAPI::FilterDigitKey is consumed here and never
    // reaches the box.
    if (watched == txtCopies && event->type() == QEvent::KeyPress &&
        refuseTypedKey(txtCopies, *static_cast<QKeyEvent*>(event), 0, mAPI::FilterDigitKey))
        return true;
    // The copies box looks active while it or its scroll bar has the focus.
    if ((watched == sbCopies || watched == txtCopies) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Only Base is changed; moving from the box to the bar sends an out and then an in, which
        // ends on the focused colour.
        QPalette pal = txtCopies->palette();
        const QPalette plain = palette();
        pal.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? plain.color(QPalette::Base)
                                                                      : plain.color(QPalette::Button));
        txtCopies->setPalette(pal);
    }
    // Every event except a refused key still goes on to QDialog's own filter.
    return QDialog::eventFilter(watched, event);
}

bool fPrint::takePictureFromClipboard(fImage& doc)
{
    // Cleared first, so a failed try leaves no picture from an earlier one.
    iOut.reset();
    platform::Clipboard* clipboard = platform::ports().clipboard;
    if (!clipboard || !doc.PictureExists()) return false;
    // The copy replaces whatever the clipboard held, and the picture stays there after printing.
    doc.BitsCopyToClipboard();
    std::optional<DibRecord> picture = readClipboardPicture();
    // A copy that did not reach the clipboard leaves what was there before,
    // which is not to be printed in the document's place.
    if (!picture || !samePicture(doc.BitsRef(), *picture)) return false;
    iOut = std::move(picture);
    return true;
}

bool fPrint::pdfFileChosen(platform::Printer& printer)
{
    // No other device needs a file.
    if (printer.deviceName() != platform::kPdfPrinterName) return true;
    // Every print to a file asks for its file, offering the last one; a
    // name already taken is confirmed here, whatever the dialog did.
    platform::FileDialogRequest request;
    request.title = platform::kPdfPrinterName;
    request.filter = "PDF (*.pdf)|*.pdf";
    request.fileName = printer.pdfFile().empty() ? std::string(kDefaultPdfName) : printer.pdfFile();
    request.defaultExt = "pdf";
    // Replacing a file is asked below instead.
    request.overwritePrompt = false;
    for (;;) {
        const auto answer = platform::ports().fileDialogs->save(request);
        // A cancelled dialog or an empty path ends the print without an error message.
        if (!answer || answer->path.empty()) return false;
        std::error_code ec;
        // symlink_status looks at the name itself, so a dangling link counts as taken; any error
        // other than not_found also counts as taken, since only not_found means free.
        const bool taken = std::filesystem::symlink_status(answer->path, ec).type() != std::filesystem::file_type::not_found;
        if (taken && platform::MsgBox(answer->path + kReplaceQuestion, platform::MsgButtons::YesNo,
                                      platform::MsgIcon::Question, platform::kProgramName) != platform::MsgResult::Yes) {
            // Back to the dialog, at the name the user gave up.
            request.fileName = answer->path;
            continue;
        }
        printer.setPdfFile(answer->path);
        return true;
    }
}

void fPrint::cmdOK_Click()
{
    fImage* doc = target_.data();
    platform::Printer* printer = platform::ports().printer;
    // Short-circuits, so without a document or a printer the clipboard is never touched.
    const bool ready = doc && printer && takePictureFromClipboard(*doc);
    const int copies = Copies();
    if (!ready) {
        // Nothing was sent: say so rather than close as if it printed.
        unableToPrintMessage();
        close();
        return;
    }
    // A refused file closes the dialog without a message.
    if (!pdfFileChosen(*printer)) {
        close();
        return;
    }
    // The combo index maps straight onto PrintQuality, clamped to 0..3 so an empty selection (-1)
    // becomes 0.
    const auto quality = static_cast<platform::PrintQuality>(std::clamp(cbQuality->currentIndex(), 0, 3));
    // Orientation index 0 or 1 becomes 1 (portrait) or 2 (landscape), the numbering
    // PrintPictureToFitPage expects.
    const bool ok = PrintPictureToFitPage(*printer, *iOut, cbOrientation->currentIndex() + 1, chkCenter->isChecked(),
                                          chkFit->isChecked(), copies, quality);
    if (!ok) unableToPrintMessage();
    close();
}

void fPrint::cmdCancel_Click() { close(); }

bool fPrint::PrintPictureToFitPage(platform::Printer& Prn, const DibRecord& pic, int iOrientation, bool iCenter,
                                   bool iFit, int copies, platform::PrintQuality quality)
{
    // Any iOrientation other than 2, including 1, prints portrait.
    const bool landscape = iOrientation == 2;
    const std::optional<platform::PrintableArea> area = Prn.printableArea(landscape);
    // A printer that gives no printable area gets nothing sent.
    if (!area) return false;
    // The picture goes in as himetric at 96 pixels an inch and the area in twips; the placement
    // comes back in twips.
    const PagePlacement place = PlacePictureOnPage(PixelsToHimetric(pic.width), PixelsToHimetric(pic.height),
                                                   area->width, area->height, iCenter, iFit);
    // A failed placement, from a zero height or margins that overflow int32, sends nothing.
    if (!place.ok) return false;
    platform::PrintJob job;
    job.picture = pic;
    job.landscape = landscape;
    job.copies = copies;
    job.quality = quality;
    job.left = place.left;
    job.top = place.top;
    job.width = place.width;
    job.height = place.height;
    // The result is the printer's own answer for the job.
    return Prn.print(job);
}

} // namespace tq
