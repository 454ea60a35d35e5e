#include "program/PictureWait.h"

#include "platform/PathAccess.h"
#include "platform/Ports.h"
#include "platform/Waiting.h"

namespace tq {

std::optional<OpenedPixels> waitForPicture(PictureReading& reading, const std::string& path)
{
    const platform::WaitSubject subject{kReadingPictureText, path.substr(path.rfind('/') + 1)};
    if (platform::waitWhileAnswering([&reading] { return reading.answered(); }, reading.changes(), subject) ==
        platform::WaitEnd::Cancelled) {
        // Let go untaken: its decoder is ended now.
        PictureReading dropped = std::move(reading);
        return std::nullopt;
    }
    return reading.take();
}

std::optional<OpenedPixels> readPictureAnswering(const PictureRequest& request)
{
    // The user watches it, with Cancel at hand: no wall clock ends it.
    PictureRequest watched = request;
    watched.watcher = ReadWatcher::WaitBox;
    PictureReading reading(watched);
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
    const std::optional<OpenedPixels> opened = readPictureAnswering(platformPictureRequest(path));
    if (!opened || !opened->ok) return std::nullopt;
    return DibRecord::fromPixels(opened->pixels);
}

} // namespace tq
