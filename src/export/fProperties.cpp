/*
 * Builds the properties dialog from the kRows table and fills it from describePictureFile. For
 * each row the constructor makes a caption label and a value label and stores both through the
 * row's member pointers, so the table decides which member holds which label. Form_Load calls
 * ShowProperties, which reads FileName through readPictureAnswering and writes the eleven texts
 * into the value labels, or returns false and leaves them empty.
 */
#include "export/fProperties.h"

#include "platform/PlainText.h"
#include "export/fPropertiesValues.h"
#include "program/PictureWait.h"
#include "widgets/FormHelpers.h"
#include "widgets/TwipsPlaces.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace tq {
namespace {

// One row of the frame: a caption label at the left and a bold value label,
// both 255 twips high; places in twips inside the frame.
struct Row {
    int top;
    const char* caption;
    // Member pointers: the constructor assigns through this->*captionLabel and this->*valueLabel.
    QLabel* fProperties::*captionLabel;
    QLabel* fProperties::*valueLabel;
    // valueLeft also ends the caption's place, so the caption is valueLeft - 120 twips wide.
    int valueLeft, valueWidth;
};

const Row kRows[] = {
    {360, "Name :", &fProperties::Label1, &fProperties::PName, 720, 4455},
    {720, "Type :", &fProperties::Label2, &fProperties::pType, 720, 4455},
    {1080, "Size :", &fProperties::Label3, &fProperties::PSize, 600, 4575},
    {1440, "Width :", &fProperties::Label8, &fProperties::PWidth, 720, 4455},
    {1800, "Height :", &fProperties::Label9, &fProperties::PHeight, 720, 4575},
    {2160, "Color Depth :", &fProperties::Label6, &fProperties::PDepth, 1080, 4215},
    {2520, "Bits Per Pixel :", &fProperties::Label7, &fProperties::PBits, 1200, 4095},
    {2880, "Resolution :", &fProperties::Label4, &fProperties::PResolution, 1080, 4215},
    {3240, "Parent Folder :", &fProperties::Label5, &fProperties::PParent, 1200, 4095},
    {3600, "Date Created :", &fProperties::Label10, &fProperties::PDate, 1200, 4095},
    {3960, "Attribute :", &fProperties::Label11, &fProperties::PAttribute, 840, 4095},
};

constexpr int kCaptionLeft = 120;
constexpr int kRowHeight = 255;

} // namespace

fProperties::fProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fProperties"));
    setWindowTitle(QStringLiteral("Image Properties"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(5625), twipsToPixels(5040));
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);

    Frame1 = new QGroupBox(QStringLiteral("Image Properties"), this);
    Frame1->setGeometry(twipsRect(120, 0, 5415, 4455));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    for (const Row& row : kRows) {
        QLabel* caption = makeLabel(Frame1, QString::fromUtf8(row.caption),
                                    twipsRect(kCaptionLeft, row.top, row.valueLeft - kCaptionLeft, kRowHeight));
        this->*row.captionLabel = caption;
        // A caption wider in this font than its place pushes its value to
        // the right rather than hide under it.
        QRect place = twipsRect(row.valueLeft, row.top, row.valueWidth, kRowHeight);
        // The caption's left edge, plus its text's width, plus 3 pixels: a caption at x 8 with
        // text 90 wide ends at 101, so a value place starting at 80 is moved to start at 101 and
        // keeps its right edge.
        const int captionRight = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) + 3;
        if (captionRight > place.left()) {
            caption->resize(captionRight - caption->x(), caption->height());
            place.setLeft(captionRight);
        }
        auto* value = new platform::PlainLabel(Frame1);
        value->setFont(bold);
        value->setGeometry(place);
        this->*row.valueLabel = value;
    }
    // Only PName is given an object name.
    PName->setObjectName(QStringLiteral("PName"));

    cmdExit = makeButton(this, {.caption = QStringLiteral("OK"),
                                .place = twipsRect(4440, 4560, 1020, 345),
                                .enter = EnterKey::Default,
                                .onClick = [this] { cmdExit_Click(); }});
}

bool fProperties::Form_Load() { return ShowProperties(); }

bool fProperties::ShowProperties()
{
    // The dialog may be replaced while it reads.
    const QPointer<fProperties> self(this);
    bool cancelled = false;
    // The reader takes an empty answer from readPictureAnswering as a cancel and hands
    // describePictureFile empty pixels in that case.
    const PropertiesTexts t = describePictureFile(FileName, [&cancelled](const PictureRequest& request) {
        std::optional<OpenedPixels> opened = readPictureAnswering(request);
        cancelled = !opened;
        return opened ? std::move(*opened) : OpenedPixels{};
    });
    // The user asked to stop: no dialog, not one without the picture's values.
    if (!self || cancelled) return false;
    // The same eleven value labels as in kRows; a label left out here would stay blank.
    const std::pair<QLabel*, const std::string*> labels[] = {
        {PName, &t.PName},   {pType, &t.pType},     {PSize, &t.PSize},           {PWidth, &t.PWidth},
        {PHeight, &t.PHeight}, {PDepth, &t.PDepth}, {PBits, &t.PBits},           {PResolution, &t.PResolution},
        {PParent, &t.PParent}, {PDate, &t.PDate},   {PAttribute, &t.PAttribute},
    };
    for (const auto& [label, value] : labels) label->setText(QString::fromStdString(*value));
    return true;
}

// close() also destroys the dialog, because of WA_DeleteOnClose.
void fProperties::cmdExit_Click() { close(); }

} // namespace tq
