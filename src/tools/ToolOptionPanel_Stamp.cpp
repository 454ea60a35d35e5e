// The stamp choices of the Stamp frame and its mask colour swatch.
#include "tools/ToolOptionPanel.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/PictureRoutines.h"
#include "platform/Folders.h"
#include "picturefiles/decoder/ReadPicture.h"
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

#include <algorithm>

namespace tq::tools {
namespace {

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
    // This choice replaces a choice still waiting to be read, or a file
    // still being read.
    programContext().PendingStamp = nullptr;
    ++stampChoices_;
    iStamp = builtInStampPicture(n);
    {
        BusyPointer busy;
        programContext().StampBits = GetStampBits();
    }
    stampPreview_ = QPixmap::fromImage(builtInStampIcon(n));
    iStampD->setPixmap(stampPreview_);
}

void ToolOptionPanel::cbStamps_Click()
{
    const int i = cbStamps->currentIndex();
    if (i < 0 || i >= static_cast<int>(flStamps.size())) return;
    programContext().PendingStamp = nullptr;
    chooseStampFileNamed(flStamps[static_cast<size_t>(i)]);
}

void ToolOptionPanel::chooseStampFileNamed(std::string name)
{
    const auto at = std::find(flStamps.begin(), flStamps.end(), name);
    if (at == flStamps.end()) return;
    if (chooseStampFile(static_cast<int>(at - flStamps.begin())) == StampRead::Unread)
        programContext().PendingStamp = [panel = QPointer<ToolOptionPanel>(this), name] {
            if (panel) panel->chooseStampFileNamed(name);
        };
}

ToolOptionPanel::StampRead ToolOptionPanel::chooseStampFile(int i)
{
    const auto at = static_cast<size_t>(i);
    const std::string file = platform::joinPath(flStampFolders[at], flStamps[at]);
    const int choice = ++stampChoices_;
    const QPointer<ToolOptionPanel> self(this);
    const std::optional<OpenedPixels> opened = readPictureAnswering(platformPictureRequest(file));
    // The lists may have changed under the read: this file's entry is no
    // longer known by its index.
    if (!self || choice != stampChoices_) return StampRead::Made;
    if (!opened) {
        // The user stopped the wait, not the choice: the file stays listed
        // and chosen, and no stamp of before is stamped in its place.
        programContext().StampBits = BitsBuffer();
        iStampD->clear();
        cbStamps->setCurrentIndex(i);
        return StampRead::Unread;
    }
    if (!opened->ok) {
        // The listing only looked at the file's first bytes: a file that
        // does not decode is dropped now, and the stamp is the one of before
        // (again, after a cancelled read of this file had emptied it).
        flStamps.erase(flStamps.begin() + i);
        flStampFolders.erase(flStampFolders.begin() + i);
        cbStamps->removeItem(i);
        if (lastStampEntry_ == i)
            lastStampEntry_ = -1;
        else if (lastStampEntry_ > i)
            --lastStampEntry_;
        cbStamps->setCurrentIndex(lastStampEntry_);
        iStampD->setPixmap(stampPreview_);
        BusyPointer busy;
        programContext().StampBits = GetStampBits();
        return StampRead::Dropped;
    }
    iStamp = DibRecord::fromPixels(opened->pixels);
    lastStampEntry_ = i;
    cbStamps->setCurrentIndex(i);
    // The preview is drawn stretched over its few pixels: it is made at
    // that size once rather than scaled from the whole picture at every paint.
    stampPreview_ = QPixmap::fromImage(platform::imageFromDib(iStamp).scaled(
        iStampD->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    iStampD->setPixmap(stampPreview_);
    BusyPointer busy;
    programContext().StampBits = GetStampBits();
    return StampRead::Made;
}

void ToolOptionPanel::chooseFirstStampFile()
{
    const QPointer<ToolOptionPanel> self(this);
    StampRead read = StampRead::Made;
    while (self && !flStamps.empty() && (read = chooseStampFile(0)) == StampRead::Dropped) {
    }
    if (self && read == StampRead::Unread)
        programContext().PendingStamp = [panel = self] {
            if (panel) panel->chooseFirstStampFile();
        };
}

void ToolOptionPanel::listStampFolder()
{
    // The shipped stamps, then the user's own where they are another folder.
    const platform::FileFolder stamps = platform::fileFolder(platform::FileKind::Stamps);
    std::vector<std::string> places;
    for (const std::string& folder : {stamps.shipped, stamps.folder})
        if (mBitmap::FileExists(folder) && std::find(places.begin(), places.end(), folder) == places.end())
            places.push_back(folder);
    for (StampFile& file : ListStampFiles(places)) {
        flStamps.push_back(std::move(file.name));
        flStampFolders.push_back(std::move(file.folder));
    }
    if (flStamps.empty()) return;
    for (const std::string& name : flStamps) cbStamps->addItem(QString::fromStdString(stampEntryCaption(name)));
    // The first file becomes the current stamp instead of built-in stamp 1,
    // decoded when the stamp is first needed (a file that does not decode
    // then leaves the list and the next one is taken), so that a large stamp
    // picture costs start-up nothing.
    cbStamps->setCurrentIndex(0);
    programContext().StampBits = BitsBuffer();
    programContext().PendingStamp = [panel = QPointer<ToolOptionPanel>(this)] {
        if (panel) panel->chooseFirstStampFile();
    };
}

bool ToolOptionPanel::eventFilter(QObject* watched, QEvent* e)
{
    // The Stamp frame shows the current stamp's preview: a stamp chosen
    // but not read yet is read now.
    if (watched == Stamp && e->type() == QEvent::Show) takePendingStamp();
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
