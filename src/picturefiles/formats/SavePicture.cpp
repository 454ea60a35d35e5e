#include "picturefiles/formats/SavePicture.h"

#include "colorreducer/ColorReducer.h"
#include "picturefiles/decodes/DevilGlue.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageSave.h"
#include "picturefiles/decodes/Rgb24Bmp.h"
#include "picturefiles/formats/PictureFormats.h"
#include "picturefiles/formats/PictureRouting.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>

#include <cerrno>
#include <cstdint>
#include <new>

namespace tq {

namespace mBitmap {

std::string writtenExtensions()
{
    std::string out;
    for (const PictureFormat& f : pictureFormats()) {
        if (f.write.writer == Writer::None) continue;
        if (!out.empty()) out += ", ";
        out += f.extension;
    }
    return out;
}

std::string unknownTypeRefusal(const std::string& path, const std::string& ext)
{
    if (writeRoute(ext).writer != Writer::None) return {};
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string why = ext.empty() ? "The picture was not saved: the name " + name +
                                              " has no extension, so the type to save it in cannot be known."
                                        : "The picture was not saved: no type the program writes is named \"" +
                                              ext + "\" (" + name + ").";
    return why + "\r\nA picture can be saved as: " + writtenExtensions() + ".";
}

std::string formatCannotHold(const std::string& ext, int64_t w, int64_t h)
{
    const std::string e = lowerExtension(ext);
    // The PCX reader takes a side of 1 pixel for a damaged file, and a
    // Photoshop file holds at most 30000 pixels a side: written anyway,
    // such a file could not be opened again.
    if (e == "pcx" && (w == 1 || h == 1)) return "A PCX file cannot hold a picture 1 pixel wide or high.";
    if (e == "psd" && (w > 30000 || h > 30000))
        return "A Photoshop file cannot hold a picture wider or higher than 30000 pixels.";
    return {};
}

namespace {

// Writes the w x h picture whose rows rowAt gives (see Rgb24Image);
// record() makes the margin-less picture the GIF writer takes. An invalid
// picture reaches the GIF writer, which refuses it itself, and no other.
// A write that fails under way leaves the system's reason in error (the
// safe writes' errno, taken at once, before anything else can change it).
template <class Record>
bool saveRows(const std::string& path, const std::string& ext, bool valid, int32_t w, int32_t h,
              const RowSource& rowAt, Record record, int& error)
{
    mFormat::InitFreeImage();
    const WriteRoute route = writeRoute(ext);
    if (route.writer == Writer::None) return false;
    if (route.writer == Writer::ColorReducer) {
        ColorReducer reducer;
        errno = 0;
        const bool ok = reducer.ReduceToFile(record(), path, ColorReducer::kOutputGif, ColorReducer::kColour, 8,
                                             ColorReducer::kPaletteOptimal, ColorReducer::kDitherNone, -1, -1, -1,
                                             -1) != 0;
        // Only a picture the reducer made can have failed in its write.
        if (!ok && reducer.converted()) error = errno;
        return ok;
    }

    if (!valid) return false;
    if (route.writer == Writer::FreeImage && route.format == FIF_BMP && route.flags == 0 &&
        route.conversion == WriteConversion::None) {
        const bool ok = replaceFileThrough(path, [&](int fd) {
            try {
                return writeRgb24Bmp(fd, w, h, rowAt);
            } catch (const std::bad_alloc&) {
                return false;
            }
        });
        if (!ok) error = errno;
        return ok;
    }
    // Every other writer receives 24 bits.
    const Rgb24Image rgb(w, h, rowAt);
    FIBITMAP* dib = rgb.dib();
    if (!dib) return false;
    // The row's own conversion on top of the 24 bits.
    const unsigned bpp = FreeImage_GetBPP(dib);
    bool convert = false;
    switch (route.conversion) {
    case WriteConversion::None: break;
    case WriteConversion::To8BitsUnless1: convert = bpp != 1; break;
    case WriteConversion::To8BitsUnless8: convert = bpp != 8; break;
    case WriteConversion::To24BitsUnless24: convert = bpp != 24; break;
    }
    FIBITMAP* converted = nullptr;
    if (convert)
        converted = route.conversion == WriteConversion::To24BitsUnless24 ? FreeImage_ConvertTo24Bits(dib)
                                                                          : FreeImage_ConvertTo8Bits(dib);
    bool ok = false;
    if (!convert || converted) {
        FIBITMAP* image = converted ? converted : dib;
        if (route.writer == Writer::FreeImage) {
            ok = replaceFileSafely(path, [&](const std::string& temp) {
                return saveFreeImageToFile(route.format, image, temp, route.flags);
            });
        } else {
            ok = SaveThroughDevIL(image, path, route.devilType);
        }
        if (!ok) error = errno;
    }
    if (converted) FreeImage_Unload(converted);
    return ok;
}

// Why a w x h picture is refused before anything is written: named before
// any work, since the writers would refuse such a target anyway, without
// saying why.
std::string saveRefusal(const std::string& path, const std::string& ext, int64_t w, int64_t h)
{
    // A name of no known type is refused before its target is looked at:
    // which types can be written is what the user needs to know.
    std::string refusal = unknownTypeRefusal(path, lowerExtension(ext));
    if (refusal.empty()) refusal = saveTargetRefusal(path);
    if (refusal.empty()) refusal = formatCannotHold(ext, w, h);
    return refusal;
}

} // namespace

SaveResult SaveImageFile(const std::string& path, const std::string& ext, const DibRecord& picture)
{
    SaveResult result;
    result.refusal = saveRefusal(path, ext, picture.width, picture.height);
    if (!result.refusal.empty()) return result;
    result.written = saveRows(path, ext, mFormat::IsValidBitmap(&picture), picture.width, picture.height,
                              [&picture](int32_t y) { return picture.row(y); },
                              [&picture]() -> const DibRecord& { return picture; }, result.error);
    return result;
}

SaveResult SaveImageFile(const std::string& path, const std::string& ext, const BitsBuffer& pixels)
{
    const int32_t w = pixels.width();
    const int32_t h = pixels.height();
    SaveResult result;
    if (!pixels.allocated() || w < 1 || h < 1) return result;
    result.refusal = saveRefusal(path, ext, w, h);
    if (!result.refusal.empty()) return result;
    // Only the GIF writer takes a margin-less copy; the others read the rows
    // in place.
    DibRecord copy;
    result.written = saveRows(path, ext, true, w, h, [&pixels](int32_t y) { return pixels.row(y); },
                              [&]() -> const DibRecord& {
                                  copy = DibRecord::fromRows(w, h, [&pixels](int y) { return pixels.row(y); });
                                  return copy;
                              },
                              result.error);
    return result;
}

std::string saveFailureMessage(const std::string& path, const SaveResult& result)
{
    if (!result.refusal.empty()) return result.refusal;
    const std::string why = saveErrorText(path, result.error);
    return why.empty() ? std::string(kSaveFailedText) : why;
}

} // namespace mBitmap

} // namespace tq
