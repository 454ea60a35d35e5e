// The stamp choices of the Stamp frame and its mask colour swatch.
#include "tools/ToolOptionPanel.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/PictureRoutines.h"
#include "platform/Folders.h"
#include "picturefiles/ReadPicture.h"
#include "program/PictureWait.h"
#include "platform/Ports.h"
#include "platform/QtImage.h"
#include "widgets/ColourSwatch.h"
#include "tools/StampPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace tq::tools {
namespace {

constexpr const char* kStampsFolder = "Stamps";

// The arrow with hourglass while the stamp's pixels are copied.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

BitsBuffer ToolOptionPanel::GetStampBits() const { return StampBitsOf(&iStamp, iStamp.width, iStamp.height); }

void ToolOptionPanel::icStamp_Click()
{
    const int n = icStamp->currentIndex() + 1;
    if (n < 1 || n > kBuiltInStampCount) return;
    // This choice replaces a start-up choice still waiting to be decoded,
    // or a file still being read.
    programContext().PendingStamp = nullptr;
    ++stampChoices_;
    iStamp = builtInStampPicture(n);
    {
        BusyPointer busy;
        StampBits() = GetStampBits();
    }
    iStampD->setPixmap(QPixmap::fromImage(builtInStampIcon(n)));
}

void ToolOptionPanel::cbStamps_Click()
{
    const int i = cbStamps->currentIndex();
    if (i < 0 || i >= static_cast<int>(flStamps.size())) return;
    programContext().PendingStamp = nullptr;
    chooseStampFile(i, StampRead::Answering);
}

bool ToolOptionPanel::chooseStampFile(int i, StampRead how)
{
    const auto at = static_cast<size_t>(i);
    const std::string file = platform::joinPath(flStampsPath, flStamps[at]);
    const int choice = ++stampChoices_;
    std::optional<DibRecord> picture;
    if (how == StampRead::Answering) {
        const QPointer<ToolOptionPanel> self(this);
        picture = readPlatformPictureAnswering(file);
        if (!self) return false;
        // The lists may have changed under the read: this file's entry is
        // no longer known by its index.
        if (choice != stampChoices_) return true;
    } else {
        BusyPointer busy;
        picture = readPlatformPicture(file);
    }
    // A read the user cancelled leaves the file out as one that does not
    // decode.
    if (!picture) {
        // The listing only looked at the file's first bytes: a file that
        // does not decode is dropped now, and the stamp stays as it was.
        flStamps.erase(flStamps.begin() + i);
        cbStamps->removeItem(i);
        if (lastStampEntry_ == i)
            lastStampEntry_ = -1;
        else if (lastStampEntry_ > i)
            --lastStampEntry_;
        cbStamps->setCurrentIndex(lastStampEntry_);
        return false;
    }
    iStamp = std::move(*picture);
    lastStampEntry_ = i;
    cbStamps->setCurrentIndex(i);
    // The preview is drawn stretched over its few pixels: it is made at
    // that size once rather than scaled from the whole picture at every paint.
    iStampD->setPixmap(QPixmap::fromImage(platform::imageFromDib(iStamp).scaled(
        iStampD->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    BusyPointer busy;
    programContext().StampBits = GetStampBits();
    return true;
}

void ToolOptionPanel::chooseFirstStampFile(StampRead how)
{
    const QPointer<ToolOptionPanel> self(this);
    while (self && !flStamps.empty() && !chooseStampFile(0, how)) {
    }
}

void ToolOptionPanel::listStampFolder()
{
    const std::string folder = platform::joinPath(platform::programFolder(), kStampsFolder);
    if (!mBitmap::FileExists(folder)) return;
    flStampsPath = folder;
    flStamps = ListStampFiles(folder);
    if (flStamps.empty()) return;
    for (const std::string& name : flStamps) cbStamps->addItem(QString::fromStdString(stampEntryCaption(name)));
    // The first file becomes the current stamp instead of built-in stamp 1,
    // decoded when the stamp is first needed (a file that does not decode
    // then leaves the list and the next one is taken), so that a large stamp
    // picture costs start-up nothing.
    cbStamps->setCurrentIndex(0);
    programContext().PendingStamp = [panel = QPointer<ToolOptionPanel>(this)] {
        if (panel) panel->chooseFirstStampFile(StampRead::Plain);
    };
}

bool ToolOptionPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The Stamp frame shows the current stamp's preview: the start-up
    // choice is read now, with the windows answering.
    if (watched == Stamp && e->type() == QEvent::Show && programContext().PendingStamp) {
        programContext().PendingStamp = nullptr;
        chooseFirstStampFile(StampRead::Answering);
    }
    return QToolBar::eventFilter(watched, e);
}

void ToolOptionPanel::MaskColor_Click()
{
    const int32_t c = MaskColor->BackColor();
    if (platform::ColourPicker* picker = platform::ports().colourPicker)
        if (std::optional<int32_t> chosen = picker->pick(c)) MaskColor->setBackColor(*chosen);
    programSettings().StampMaskColor = MaskColor->BackColor();
}

void ToolOptionPanel::MaskColor_Change() { programSettings().StampMaskColor = MaskColor->BackColor(); }

} // namespace tq::tools
