// The textures window's applications: a tile from one of the three sources,
// changed by the chosen tile effect, laid over the active document's
// selection as one undo step; the Text tab's styles and text tile; the From
// File tab's list, preview and folder.
#include "toolwindows/fToolTextures.h"

#include "program/MainHost.h"
#include "core/Numeric.h"
#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/PictureWait.h"
#include "platform/Ports.h"
#include "platform/QtImage.h"
#include "tools/TextureApply.h"
#include "toolwindows/TexturePictures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <filesystem>

namespace tq {

namespace {

// The extensions the From File list shows, compared in lower case.
bool listedExtension(const QString& name) { return isTileSource(lowerExtensionOf(name.toStdString())); }

// The busy pointer for the length of a scope.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool fToolTextures::takeTilePicture(int16_t Typ, int16_t n, DibRecord& picture)
{
    switch (Typ) {
    case TextureApply::kDefined: {
        const QImage& image = definedTexturePicture(n);
        if (image.isNull()) return false;
        picture = platform::dibFromImage(image);
        return true;
    }
    case TextureApply::kText:
        picture = picCustom.picture();
        return true;
    case TextureApply::kFromFile: {
        const QPointer<fToolTextures> self(this);
        const std::optional<OpenedPixels> loaded = readPictureAnswering(platformPictureRequest(ChosenFilePath_));
        // A read the user cancelled applies nothing and says nothing.
        if (!self || !loaded) return false;
        if (!loaded->ok) {
            platform::MsgBox(TextureApply::fileNotLoaded(ChosenFilePath_), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation);
            return false;
        }
        picture = DibRecord::fromPixels(loaded->pixels);
        return true;
    }
    default: return false;
    }
}

void fToolTextures::ApplyTexture(int16_t Typ, int16_t n)
{
    if (!mBitmap::GetActiveImage(ActiveImage())) return;
    DocumentRef doc = ActiveImage();
    pT_ = DibRecord{};

    DibRecord picture;
    if (!takeTilePicture(Typ, n, picture)) return;
    pT_ = std::move(picture);
    if (!TextureApply::usableTile(pT_.width, pT_.height)) {
        // A tile must step by at least one pixel.
        platform::MsgBox(TextureApply::kTileTooSmall, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        return;
    }

    // The thumbnail's marker is painted before the work.
    platform::DoEvents();
    EngineHost* host = engineHost();
    if (!doc || !host || !doc->PictureExists()) return;
    {
        BusyPointer busy;
        if (!TileFilter_) TileFilter_ = std::make_unique<cBitFilter>();
        TextureApply::makeTile(*TileFilter_, pT_, TileEffect_, Strength());
        TextureApply::applyTexture(doc->document(), host->engine(), TileFilter_->Bits(), *doc,
                                   TextureApply::actionLabel(Typ));
    }
    giveFocusToMain();
}

// ---- Text tab ---------------------------------------------------------------------------

void fToolTextures::TB_Tools_ButtonClick(int index)
{
    auto flip = [this, index](bool& flag) {
        flag = !flag;
        TB_ToolsButtons[static_cast<size_t>(index)]->setChecked(flag);
    };
    switch (index) {
    case 1: flip(StyleBold_); break;
    case 2: flip(StyleItalic_); break;
    case 3: flip(StyleUnderline_); break;
    case 4: flip(StyleStrikethru_); break;
    case 7: {
        if (txtText->toPlainText().isEmpty()) return;
        bool fitted = true;
        RenderTextTexture(fitted);
        // A blank tile would only brighten the picture: nothing is applied.
        if (!fitted) return;
        ApplyTexture(TextureApply::kText, 0);
        break;
    }
    default: break;
    }
}

void fToolTextures::RenderTextTexture(bool& fitted)
{
    TextStyle style;
    style.face = cboFont->currentText().toStdString();
    int32_t size = 0;
    toInt32(Val(cboSize->currentText().toStdString()), size);
    style.size = static_cast<int16_t>(std::clamp<int32_t>(size, 0, 32767));
    style.bold = StyleBold_;
    style.italic = StyleItalic_;
    style.underline = StyleUnderline_;
    style.strikethru = StyleStrikethru_;
    // The text box's line breaks count as CR LF.
    QString text = txtText->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));

    const TextTileResult r =
        tq::RenderTextTexture(picCustom, style, text.toStdString(), static_cast<int16_t>(cboAlign->currentIndex()),
                              static_cast<int16_t>(cboShadow->currentIndex()));
    fitted = r != TextTileResult::NoSizeFits;
    if (!fitted) platform::MsgBox(kNoFittingSize, platform::MsgButtons::OK, platform::MsgIcon::None);
}

// ---- From File tab ---------------------------------------------------------------------

void fToolTextures::CheckImagesFile()
{
    const QDir folder(QString::fromStdString(FileFolder_));
    const QStringList names = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // A folder without files leaves the list as it was.
    if (names.isEmpty()) return;
    ListFile->clear();
    for (const QString& name : names)
        if (listedExtension(name)) ListFile->addItem(name);
}

void fToolTextures::ListFile_Click(int row)
{
    QListWidgetItem* item = ListFile->item(row);
    if (!item) return;
    pic->clear();
    const std::string name = item->text().toStdString();
    // The root folder already ends with its separator.
    ChosenFilePath_ = !FileFolder_.empty() && FileFolder_.back() == '/' ? FileFolder_ + name
                                                                         : FileFolder_ + "/" + name;
    // A read the user cancels shows no preview, as a file that does not
    // decode; the file stays chosen. A file chosen while this one was read
    // has its own preview.
    const QPointer<fToolTextures> self(this);
    const std::string chosen = ChosenFilePath_;
    const std::optional<DibRecord> preview = readPlatformPictureAnswering(chosen);
    if (!self || ChosenFilePath_ != chosen) return;
    if (preview) pic->setPixmap(QPixmap::fromImage(platform::imageFromDib(*preview)));
    FileChosen_ = true;
}

void fToolTextures::TB_FromFile_ButtonClick(int index)
{
    if (index == 1) {
        // Cancel hands over "", which no listing takes.
        const std::string picked = showFolderChooser ? showFolderChooser() : std::string();
        std::error_code ec;
        if (!picked.empty() && std::filesystem::is_directory(std::filesystem::path(picked), ec))
            FileFolder_ = picked;
        CheckImagesFile();
        giveFocusToMain();
    } else if (index == 2) {
        if (FileChosen_) ApplyTexture(TextureApply::kFromFile, 0);
        giveFocusToMain();
    }
}

} // namespace tq
