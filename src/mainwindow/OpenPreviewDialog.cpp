#include "mainwindow/OpenPreviewDialog.h"

#include "platform/PlainText.h"
#include "platform/FileNames.h"
#include "platform/OneFileDialog.h"
#include "platform/Ports.h"

#include "program/PictureWait.h"
#include "program/SizeLabel.h"
#include "program/OpenPicture.h"
#include "program/ProgramContext.h"
#include "documentwindow/PictureRoutines.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "platform/QtImage.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace tq {

namespace {
constexpr int kFrameSide = 200;   // outer size of the preview frame
}

namespace {

// The preview's size through the program's one fitting rule.
QSize fitted(QSize picture, QSize room)
{
    int32_t w = 0, h = 0;
    mBitmap::FitSize(picture.width(), picture.height(), room.width(), room.height(), w, h);
    return {w, h};
}

} // namespace

frmControls::frmControls(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmControls"));
    auto* grid = new QGridLayout(this);
    Fram = new platform::PlainLabel(this);
    Fram->setObjectName(QStringLiteral("Fram"));
    Fram->setFixedSize(kFrameSide, kFrameSide);
    Fram->setFrameShape(QFrame::Box);
    // Where no picture shows, the frame says why.
    Fram->setAlignment(Qt::AlignCenter);
    Fram->setWordWrap(true);
    Fram->setMargin(6);
    pic = new platform::PlainLabel(Fram);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setScaledContents(true);
    pic->hide();
    grid->addWidget(Fram, 0, 0, 1, 2);
    const char* captions[] = {"Size :", "Type :", "Resolution :"};
    QLabel** values[] = {&LSize, &LType, &LResolution};
    const char* names[] = {"LSize", "LType", "LResolution"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new platform::PlainLabel(this, QString::fromLatin1(captions[i])), i + 1, 0);
        *values[i] = new platform::PlainLabel(this);
        (*values[i])->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(*values[i], i + 1, 1);
    }
    grid->setRowStretch(4, 1);
}

struct frmControls::Reading {
    std::string file;
    std::string ext;
    PictureReading reading;
};

frmControls::~frmControls() = default;

void frmControls::OpenDialogPreview(const std::string& path)
{
    // The box's edit and the list both name the file a keystroke chose: a
    // read already under way for it goes on.
    if (reading_ && reading_->file == path) return;
    // Only the newest name counts: an older read goes now, with its decoder.
    watch_.reset();
    reading_.reset();
    pic->clear();
    pic->hide();
    Fram->clear();
    ImageWidth = 0;
    ImageHeight = 0;
    LResolution->clear();

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        LSize->clear();
        LType->clear();
        return;
    }
    LSize->setText(QString::fromStdString(SizeLabel(static_cast<std::uint64_t>(st.st_size))));
    LType->setText(platform::fileTypeDescription(path));

    // The very loader Open will use, chosen by the extension as Open
    // chooses it: a preview of a picture that then fails to open (a PNG
    // named .jpg) would promise what the program cannot keep. A library
    // decode is left for the open to take over; what the file before left
    // is not this file's.
    const std::string ext = lowerExtensionOf(path);
    if (!opensThroughPlatformLoader(ext)) PreloadedBitmap().reset();
    if (const std::optional<OpenedPixels> refused = refusedForItsType({path, ext, {}})) {
        showPicture(*refused);
        return;
    }
    reading_ = std::make_unique<Reading>(Reading{path, ext, PictureReading({path, ext, {}})});
    watch_ = platform::watchDescriptor(reading_->reading.changes(), [this] { takeAnsweredRead(); });
}

void frmControls::takeAnsweredRead()
{
    if (!reading_ || !reading_->reading.answered()) return;
    watch_.reset();
    const std::unique_ptr<Reading> answered = std::move(reading_);
    const OpenedPixels opened = answered->reading.take();
    if (!opensThroughPlatformLoader(answered->ext)) preloadForOpening(answered->file, opened);
    showPicture(opened);
}

void frmControls::showPicture(const OpenedPixels& opened)
{
    const QSize room(Fram->width() - 2, Fram->height() - 2);
    const QSize source = opened.ok ? QSize(opened.pixels.width(), opened.pixels.height()) : QSize();
    // Made straight from the decoded block's rows: the picture kept for the
    // opening is the one large block a preview holds.
    const QSize fit = source.isEmpty() ? QSize() : fitted(source, room);
    const QImage image = fit.isEmpty() ? QImage() : platform::smallerImageOfPixels(opened.pixels, fit);
    if (image.isNull()) {
        // Why not, as the read tells it: the file found damaged, or the
        // limit that ended its decode.
        const std::string reason = opened.ok ? std::string(kLoadErrorText) : opened.errorText;
        Fram->setText(QString::fromStdString(noPreviewText(reason.empty() ? kLoadErrorText : reason)));
        return;
    }
    ImageWidth = source.width();
    ImageHeight = source.height();
    pic->setPixmap(QPixmap::fromImage(image));
    pic->resize(fit);
    pic->move((Fram->width() - fit.width()) / 2, (Fram->height() - fit.height()) / 2);
    pic->show();
    LResolution->setText(QStringLiteral("%1 x %2").arg(ImageWidth).arg(ImageHeight));
}

std::string noPreviewText(const std::string& reason) { return "No preview\n" + reason; }

platform::OneFileDialog* createOpenPreviewDialog(const platform::FileDialogRequest& request, QWidget* parent)
{
    auto* dlg = new platform::OneFileDialog(parent, platform::OneFileDialog::Mode::Open, request, kOneFileAtATimeText);
    dlg->setCaptions(QStringLiteral("Open"), QStringLiteral("Cancel"), QStringLiteral("File Name"),
                     QStringLiteral("Select Type"));
    auto* panel = new frmControls(dlg);
    dlg->addSidePanel(panel);
    QObject::connect(dlg, &platform::OneFileDialog::currentChanged, panel, &frmControls::OpenDialogPreview);
    // A name typed into the box is previewed as soon as it names a file.
    if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        QObject::connect(name, &QLineEdit::textEdited, panel, [dlg, panel](const QString& text) {
            const std::string path = dlg->pathNamed(text);
            struct stat st {};
            if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                panel->OpenDialogPreview(path);
        });
    }
    return dlg;
}

namespace {

class QtPictureDialogs : public platform::FileDialogs {
public:
    std::optional<platform::FileDialogAnswer> open(const platform::FileDialogRequest& request) override
    {
        const std::unique_ptr<platform::OneFileDialog> dlg(
            createOpenPreviewDialog(request, QApplication::activeWindow()));
        std::optional<platform::FileDialogAnswer> answer;
        if (dlg->exec() == QDialog::Accepted && !dlg->chosenPath().empty())
            answer = platform::FileDialogAnswer{dlg->chosenPath(), dlg->filterIndex(), dlg->folder()};
        return answer;
    }
    // Pictures are saved through the plain dialog.
    std::optional<platform::FileDialogAnswer> save(const platform::FileDialogRequest& request) override
    {
        return platform::ports().fileDialogs->save(request);
    }
};

} // namespace

platform::FileDialogs& pictureOpenDialogs()
{
    static QtPictureDialogs d;
    return d;
}

void installPictureOpenDialog() { platform::setDefaultPictureDialogs(&pictureOpenDialogs()); }

} // namespace tq
