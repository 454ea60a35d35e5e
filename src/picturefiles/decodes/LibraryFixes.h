// What the program puts right in a picture a library hands back, so that
// the picture is taken in the meaning its file states, or refused.
#pragma once

#include "picturefiles/HandedBytes.h"

#include <cstdint>
#include <optional>

struct FIBITMAP;

namespace tq {

namespace mFormat {
class ReaderMessages;
}

// Whether the reader of format fif (a FREE_IMAGE_FORMAT) read the picture
// whole, by what it said (said watched its load): the TIFF and JPEG readers
// hand back a picture whose missing part they made up, and say so. Other
// readers are taken at their word.
bool readWhole(int fif, const mFormat::ReaderMessages& said);

// How the first directory of a TIFF keeps its samples, as the TIFF library
// under the reader reads it.
struct TiffSamples {
    uint16_t format = 1;        // SampleFormat: 1 unsigned, 2 signed, 3 floating point, 4 undefined, 5 and 6 complex
    uint16_t bits = 1;          // BitsPerSample
    uint16_t perPixel = 1;      // SamplesPerPixel
    uint16_t photometric = 0;   // 0 white is zero, 1 black is zero, 2 RGB, 3 palette, 5 inks,
                                // 32844 LogL, 32845 LogLuv...; 0xFFFF: not said
    uint16_t planar = 1;        // 1 interleaved, 2 one plane per sample
    uint16_t compression = 1;   // 1 none, 34676 and 34677 SGILog (32- and 24-bit)...
};

// The samples of file's first directory; nothing when the TIFF library
// cannot read that directory (nor then can the reader).
std::optional<TiffSamples> tiffSamplesOf(const HandedBytes& file);

// Whether the reader makes of such samples what they are, or something
// takeTiffSamplesAsStored puts right, judged by the samples the TIFF
// library hands it: SGILog-coded colour (LogLuv) comes as floating-point
// colour whatever its tags say, and luminance (LogL) tagged 16-bit signed,
// as the TIFF library writes it, as signed 16-bit grey (the logarithm as
// coded); other SGILog layouts are refused. What it reads as something else is
// refused before it reads the pixels: signed samples but 16- and 32-bit
// grey (it shows 8-bit ones wrapped round, and grey with alpha or colour of
// any size as one wide sample), floating point but 16, 32 and 64 bits in
// grey (with alpha below 64) or colour (with alpha below 64, not as inks),
// complex samples, grey with alpha in 4 bits, and grey of more than 8 bits
// kept white-is-zero (it does not turn such samples round).
bool tiffSamplesReadable(const TiffSamples& samples);

// The reader's picture of a TIFF whose samples are so kept, put right:
// inks kept in tiles marked as inks, as the reader marks those in strips,
// so that they are coloured when taken over; and the 16-bit samples it
// hands back as they lie in the file (half floats of grey, grey with
// alpha and colour with alpha; unsigned grey with alpha, as one 32-bit
// sample) made the samples they are, the alpha dropped; SGILog samples
// must come back as it asked for them. dib may be replaced
// (the old one unloaded); false, dib as it was, when the picture is not
// what the reader makes of such samples.
bool takeTiffSamplesAsStored(FIBITMAP*& dib, const TiffSamples& samples);

// The picture the reader of format fif (a FREE_IMAGE_FORMAT) made of
// file, put right where the reader takes the file otherwise than it
// means (a Photo CD upside down, a colour-mapless 1-bit Sun raster's
// colours, an indexed Photoshop file's palette); false when it cannot be
// put right.
bool takeAsTheFileMeans(int fif, ByteView file, FIBITMAP* dib);

} // namespace tq
