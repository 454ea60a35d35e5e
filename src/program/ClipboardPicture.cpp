#include "program/ClipboardPicture.h"

#include "picturefiles/PictureBudget.h"
#include "platform/Ports.h"
#include "program/PictureWait.h"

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

} // namespace

std::optional<DibRecord> readClipboardPicture()
{
    platform::Clipboard* clipboard = platform::ports().clipboard;
    if (!clipboard || !clipboard->hasBitmap()) return std::nullopt;
    std::vector<std::string> types;
    for (const ClipboardType& t : kClipboardTypes) types.push_back(t.type);
    const std::optional<platform::ClipboardPicture> held = clipboard->encodedPicture(types);
    if (!held) return std::nullopt;
    std::string ext;
    for (const ClipboardType& t : kClipboardTypes)
        if (held->type == t.type) ext = t.ext;
    if (ext.empty()) return std::nullopt;
    const std::optional<OpenedPixels> read = readPictureAnswering(pictureBytesRequest(held->bytes, ext));
    if (!read) return std::nullopt;
    if (!read->ok) {
        const PictureRefusal& why = read->refusal;
        if (why.kind == PictureRefusal::Kind::TooLarge && why.width >= 1 && why.height >= 1)
            tellPictureTooLarge(why.width, why.height);
        return std::nullopt;
    }
    return DibRecord::fromPixels(read->pixels);
}

} // namespace tq
