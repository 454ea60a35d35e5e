/*
 * Reads a picture for a window while the event loop keeps running, and turns refusals into
 * messages. readPictureAnswering first refuses a file whose type nothing opens, without asking a
 * decoder. Otherwise it marks the request as watched, starts a PictureReading and hands it to
 * waitForPicture, which waits until the reading answers or the user cancels. When a file is
 * refused as unreadable, the platform's permission text replaces the generic one.
 * readPlatformPictureAnswering takes the same path through the platform loader and keeps only a
 * successful result, as a DibRecord.
 */
#include "program/PictureWait.h"

#include "picturefiles/formats/PictureRouting.h"
#include "platform/FileNames.h"
#include "platform/PathAccess.h"
#include "platform/Ports.h"
#include "platform/Waiting.h"

namespace tq {

std::optional<OpenedPixels> waitForPicture(PictureReading& reading, const std::string& path)
{
    // When there is no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is shown.
    // An empty path gives an empty name.
    const platform::WaitSubject subject{kReadingPictureText, path.substr(path.rfind('/') + 1)};
    if (platform::waitWhileAnswering([&reading] { return reading.answered(); }, reading.changes(), subject) ==
        platform::WaitEnd::Cancelled) {
        // Let go untaken: its decoder is ended now.
        PictureReading dropped = std::move(reading);
        return std::nullopt;
    }
    return reading.take();
}

std::string typeNotOpenedText(const std::string& path)
{
    const std::string name = platform::shownName(std::string_view(path).substr(path.rfind('/') + 1)).toStdString();
    const std::string ext = lowerExtensionOf(path);
    if (ext.empty())
        return name + "\r\nTalvex Quarlend tells a picture's type by the extension of its name, and this name has none.";
    const std::string type = platform::fileTypeDescription(path).toStdString();
    // When the desktop knows no type name, the extension is shown with a dot before it, for
    // example "(.webp)".
    return name + "\r\nTalvex Quarlend does not open this type of file (" + (type.empty() ? "." + ext : type) + ").";
}

std::optional<OpenedPixels> refusedForItsType(const PictureRequest& request)
{
    // Only a read by file name with no route in the format table is refused here. A named reader
    // or held bytes always go on to a decoder.
    if (request.reader || request.bytes || mBitmap::readRoute(request.ext).reader != mBitmap::Reader::None)
        return std::nullopt;
    OpenedPixels refused;
    refused.errorText = typeNotOpenedText(request.path);
    return refused;
}

std::optional<OpenedPixels> readPictureAnswering(const PictureRequest& request)
{
    if (std::optional<OpenedPixels> refused = refusedForItsType(request)) return refused;
    // The user watches it, with Cancel at hand: no wall clock ends it.
    PictureRequest watched = request;
    watched.watcher = ReadWatcher::WaitBox;
    PictureReading reading(watched);
    // Held bytes pass an empty path, so the wait box names no file.
    std::optional<OpenedPixels> read = waitForPicture(reading, request.bytes ? std::string() : request.path);
    // A file the program could not open says why when the user's rights
    // are why, rather than call a sound file damaged.
    if (read && !read->ok && read->refusal.kind == PictureRefusal::Kind::Unreadable && !request.bytes)
        if (std::string denied = platform::permissionRefusalText(request.path); !denied.empty())
            read->errorText = std::move(denied);
    return read;
}

void tellPictureNotRead(const OpenedPixels& refused)
{
    // A refusal that carries no text of its own falls back to the shared load-error text.
    platform::MsgBox(refused.errorText.empty() ? kLoadErrorText : refused.errorText, platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, platform::kProgramName);
}

PictureRequest platformPictureRequest(const std::string& path)
{
    mBitmap::ReadRoute platform;
    platform.reader = mBitmap::Reader::PlatformLoader;
    return {path, {}, platform};
}

std::optional<DibRecord> readPlatformPictureAnswering(const std::string& path)
{
    // A cancelled wait and a refused file both end as nullopt. Only pixels that were opened
    // successfully become a DibRecord.
    const std::optional<OpenedPixels> opened = readPictureAnswering(platformPictureRequest(path));
    if (!opened || !opened->ok) return std::nullopt;
    return DibRecord::fromPixels(opened->pixels);
}

} // namespace tq
