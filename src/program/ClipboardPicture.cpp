#include "program/ClipboardPicture.h"

#include "platform/HeapTuning.h"
#include "platform/Ports.h"
#include "program/PictureWait.h"

#include <new>
#include <string>
#include <vector>

namespace tq {

namespace {

// The types of picture on the clipboard the program reads, with the
// extension whose reader takes each: the one it prefers first, those that
// keep every pixel before those that may not.
struct ClipboardType {
    const char* type;
    const char* ext;
};
constexpr ClipboardType kClipboardTypes[] = {
    {"image/png", "png"},     {"image/bmp", "bmp"}, {"image/x-bmp", "bmp"}, {"image/x-ms-bmp", "bmp"},
    {"image/tiff", "tif"},    {"image/gif", "gif"}, {"image/jpeg", "jpg"},
};

// The read of the clipboard's bytes; nothing when it holds no picture of a
// type the program reads. The bytes go into the request's memory file
// straight from the one piece the clipboard hands over, and that piece goes
// with this scope, before the picture is decoded: the paste holds no more
// than an open does.
std::optional<PictureRequest> clipboardRequest()
{
    platform::Clipboard* clipboard = platform::ports().clipboard;
    if (!clipboard || !clipboard->hasBitmap()) return std::nullopt;
    std::vector<std::string> types;
    for (const ClipboardType& t : kClipboardTypes) types.push_back(t.type);
    std::optional<platform::ClipboardPicture> held = clipboard->encodedPicture(types);
    if (!held) return std::nullopt;
    std::optional<PictureRequest> request;
    for (const ClipboardType& t : kClipboardTypes)
        if (held->type == t.type) {
            request = pictureBytesRequest(held->bytes.view(), t.ext);
            break;
        }
    // Bytes the paste alone held (another program's, brought over by the
    // toolkit) are freed here; the heap would keep a large block of them.
    const bool large = held->bytes.size() >= platform::kLibraryGivesBackBytes && held->bytes.owner().use_count() == 1;
    held.reset();
    if (large) platform::giveBackFreeHeap();
    return request;
}

} // namespace

std::optional<BitsBuffer> readClipboardPixels()
{
    std::optional<PictureRequest> request;
    try {
        request = clipboardRequest();
    } catch (const std::bad_alloc&) {
        // The bytes handed over could not be held: said as a decode that
        // needs more memory than the program may have is said.
        OpenedPixels refused;
        refused.refusal.kind = PictureRefusal::Kind::OutOfMemory;
        refused.errorText = refusalText(refused.refusal);
        tellPictureNotRead(refused);
        return std::nullopt;
    }
    if (!request) return std::nullopt;
    std::optional<OpenedPixels> read = readPictureAnswering(*request);
    if (!read) return std::nullopt;
    if (!read->ok || read->pixels.width() < 1 || read->pixels.height() < 1) {
        tellPictureNotRead(*read);
        return std::nullopt;
    }
    return std::move(read->pixels);
}

std::optional<DibRecord> readClipboardPicture()
{
    const std::optional<BitsBuffer> pixels = readClipboardPixels();
    if (!pixels) return std::nullopt;
    return DibRecord::fromPixels(*pixels);
}

} // namespace tq
