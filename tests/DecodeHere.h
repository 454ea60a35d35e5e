// The decode of picturefiles/ run in the test's own process, where the
// sanitizers see every byte it reads, in the forms the tests compare: the
// margin-less picture (with its size and depth), or the bordered buffer a
// document keeps. The program itself reads through readPicture, which runs
// the same decode in a decoder process.
#pragma once

#include "picturefiles/decoder/PictureDecode.h"
#include "support/PicturesByName.h"

#include <string>

namespace tq {

// A decode as a margin-less picture: 32 bits, blue, green, red, fourth
// byte 0, rows top-down.
struct DecodedPicture {
    bool ok = false;
    DibRecord picture;
    int16_t bitsPerPixel = 0;
    std::string errorText;
};

// The picture as a bordered buffer, margin and marker bytes 0.
inline BitsBuffer pixelsOf(const DibRecord& picture)
{
    BitsBuffer bits(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c) bits.at(c, x, y) = picture.row(y)[4 * x + c];
    return bits;
}

inline DecodedPicture asPicture(const OpenedPixels& opened)
{
    DecodedPicture d;
    d.ok = opened.ok;
    d.bitsPerPixel = opened.bitsPerPixel;
    d.errorText = opened.errorText;
    if (opened.ok) d.picture = DibRecord::fromPixels(opened.pixels);
    return d;
}

// Whether text is how the way in refuses a damaged file: the general
// message, or, when its header claims a picture larger than the program
// takes, the message naming that size.
inline bool damagedFileRefusal(const std::string& text)
{
    return text == kLoadErrorText || text.rfind("This picture is too large to open: ", 0) == 0;
}

// The file read by the reader its extension names, or by route.
inline OpenedPixels decodedPixels(const std::string& path, const std::string& ext)
{
    return decodePictureHere({path, ext, {}});
}
inline DecodedPicture decodedPicture(const std::string& path, const std::string& ext)
{
    return asPicture(decodedPixels(path, ext));
}
inline DecodedPicture decodedPicture(const std::string& path, const std::string& ext, const mBitmap::ReadRoute& route)
{
    return asPicture(decodePictureHere({path, ext, route}));
}

} // namespace tq
