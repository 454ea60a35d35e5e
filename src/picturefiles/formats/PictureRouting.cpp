/*
 * Answers what the format table says about a file's name: each lookup finds the row through
 * pictureFormat, in any letter case, and an extension with no row gives an empty route, false or
 * 0. The opening questions (readRoute, opensThroughPlatformLoader, openingNameOf) take only rows
 * that carry kOpens and name a reader, while describeRoute, writeRoute and the use and depth
 * lookups take any row.
 */
#include "picturefiles/formats/PictureRouting.h"

#include "picturefiles/formats/PictureFormats.h"

#include <FreeImage.h>

#include <cctype>
#include <cstring>

namespace tq {

namespace {

using mBitmap::ReadRoute;
using mBitmap::Reader;
using mBitmap::WriteRoute;

bool rowHas(std::string_view ext, unsigned use)
{
    const PictureFormat* f = pictureFormat(ext);
    return f && (f->uses & use) != 0;
}

// The row that opens a file of this name; null when none does.
const PictureFormat* openingRow(std::string_view ext)
{
    const PictureFormat* f = pictureFormat(ext);
    return f && (f->uses & kOpens) && f->read.reader != Reader::None ? f : nullptr;
}

} // namespace

std::string lowerExtensionOf(std::string_view pathOrName)
{
    // The dot is sought only after the last '/', so "/a.b/photo" gives "" rather than "b/photo"; a
    // name ending in "." gives "" too.
    const size_t slash = pathOrName.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? pathOrName : pathOrName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    return mBitmap::lowerExtension(std::string(name.substr(dot + 1)));
}

bool opensThroughPlatformLoader(const std::string& ext)
{
    const PictureFormat* f = openingRow(ext);
    return f && f->read.reader == Reader::PlatformLoader;
}

bool savesInPlace(std::string_view ext) { return rowHas(ext, kSavesInPlace); }
bool isTileSource(std::string_view ext) { return rowHas(ext, kTileSource); }
bool isStampSource(std::string_view ext) { return rowHas(ext, kStampSource); }

int thumbnailDepth(std::string_view ext)
{
    const PictureFormat* f = pictureFormat(ext);
    return f ? f->thumbnailDepth : 0;
}

namespace mBitmap {

std::string lowerExtension(const std::string& ext)
{
    std::string s = ext;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

ReadRoute readRoute(const std::string& ext)
{
    const PictureFormat* f = openingRow(ext);
    return f ? f->read : ReadRoute{};
}

ReadRoute describeRoute(const std::string& ext)
{
    const PictureFormat* f = pictureFormat(ext);
    return f ? f->read : ReadRoute{};
}

WriteRoute writeRoute(const std::string& ext)
{
    const PictureFormat* f = pictureFormat(ext);
    return f ? f->write : WriteRoute{};
}

bool readsByName(int fif)
{
    // A row only read to describe it, or one read by DevIL or the platform's loader, does not
    // count even when its format number matches.
    for (const PictureFormat& f : pictureFormats())
        if ((f.uses & kOpens) && f.read.format == fif &&
            (f.read.reader == Reader::FreeImage || f.read.reader == Reader::FreeImageByFileType))
            return true;
    return false;
}

std::string openingNameOf(int fif)
{
    if (fif < 0) return {};
    // Rows are walked in table order, so the first opening row of the format gives the name.
    for (const PictureFormat& f : pictureFormats())
        if (f.read.format == fif && openingRow(f.extension)) return f.extension;
    // A format no row names (read by the platform's loader or DevIL, or a
    // variant of one a row names): the library's first name for it.
    const char* names = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(fif));
    if (!names) return {};
    // strcspn stops at the first comma: a list "a,b" gives "a".
    const std::string first = lowerExtension(std::string(names, std::strcspn(names, ",")));
    // The library's name is kept only when a row also opens it, so no name without a reader is
    // handed back.
    return openingRow(first) ? first : std::string();
}

} // namespace mBitmap
} // namespace tq
