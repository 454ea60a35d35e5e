#include "mainwindow/SaveCommands.h"

#include "documentwindow/DocumentNames.h"
#include "program/PathParts.h"
#include "program/Settings.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "mainwindow/FileCommands.h"

#include "platform/Folders.h"
#include "platform/Ports.h"

namespace tq {

namespace fs = std::filesystem;

namespace {

void reportFailure(const std::string& path, const mBitmap::SaveResult& saved)
{
    // A refused save gives its reason (a target that is no regular file or
    // that the user may not write, a picture the format cannot hold), a
    // write that failed the system's (a full disk...); only a failure with
    // no reason gets the general message.
    platform::MsgBox(mBitmap::saveFailureMessage(path, saved), platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, "Talvex Quarlend");
}

} // namespace

bool SaveCommand(SaveableDocument& doc, SaveContext& ctx)
{
    const std::string tag = doc.Tag();
    if (!SavesInPlace(tag)) return SaveAsCommand(doc, ctx);
    platform::makePicturesFolderIfNamed(FolderWithSlash(tag));
    // The extension is compared in lower case; the name itself is kept as it
    // is, since "Photo.JPG" and "Photo.jpg" are two different files here.
    if (const mBitmap::SaveResult saved = doc.save(tag, lowerExtensionOf(tag)); !saved) {
        reportFailure(tag, saved);
        return false;
    }
    doc.setChanged(false);
    doc.setCaption(Module4::FileTitle(tag));
    return true;
}

bool SaveAsCommand(SaveableDocument& doc, SaveContext& ctx)
{
    std::string folder = ctx.settings.SaveFolder.text();
    if (!platform::makePicturesFolderIfNamed(folder)) {
        folder = ctx.fallbackFolder.string();
        ctx.settings.SaveFolder.assign(folder);
    }
    platform::FileDialogRequest request;
    request.title = "Save as";
    request.filter = SaveFileFilter();
    request.initialDir = folder;
    request.overwritePrompt = true;
    // A name typed without an extension takes the chosen type's; under
    // "All Supported", the type the picture has now, when it can be written.
    request.typeExtension = true;
    const std::string current = lowerExtensionOf(doc.Tag());
    if (mBitmap::writeRoute(current).writer != mBitmap::Writer::None) request.defaultExt = current;
    const std::optional<platform::FileDialogAnswer> answer = platform::ports().fileDialogs->save(request);
    if (!answer || answer->path.empty()) return false;
    const std::string* path = &answer->path;
    // A name whose type cannot be known is refused with the types that can
    // be written, before the document is asked to write anything.
    if (const std::string why = mBitmap::unknownTypeRefusal(*path, lowerExtensionOf(*path)); !why.empty()) {
        reportFailure(*path, {false, why, 0});
        return false;
    }
    if (const mBitmap::SaveResult saved = doc.save(*path, lowerExtensionOf(*path)); !saved) {
        reportFailure(*path, saved);
        return false;
    }
    doc.setChanged(false);
    const std::string tag = ctx.uniqueDocName ? ctx.uniqueDocName(*path) : Module3::UniqueDocName(*path);
    doc.setTag(tag);
    doc.setCaption(Module4::FileTitle(tag));
    ctx.settings.SaveFolder.assign(FolderWithSlash(*path));
    return true;
}

} // namespace tq
