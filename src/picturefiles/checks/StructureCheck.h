// Structural checks in front of library readers that trust the counts and
// sizes in a file: on a damaged file FreeImage's Amiga IFF reader loops for
// ever, its Dr. Halo reader writes above its picture, and DevIL's Alias,
// Softimage and Quake II readers overrun or free their buffers twice. Each
// check walks the file the way its reader will and accepts only what adds
// up, so a damaged file gets the routing's normal refusal.
//
// The checks are by family of formats, each in a file of its own
// (BitmapChecks.h, GifChecks.h, JpegChecks.h, PngChecks.h, TiffChecks.h,
// RareChecks.h; PsdCheck.h and DevilCheck.h for Photoshop's and DevIL's
// headers), and what they share is here.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tq {

// One PackBits (ByteRun1) row starting at pos: exactly rowBytes out, every
// byte read inside [pos, end). Moves pos past the row.
bool packBitsRowSound(ByteView b, std::size_t& pos, std::size_t end, std::size_t rowBytes);

// The size a picture file's header claims (whatever it is: a claim past
// any side the program takes is still named as it was made).
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
    // The work its decode makes in walks over the picture: 1 but for a
    // JPEG, whose scans may bring each coefficient in several (JpegChecks.h,
    // kMostJpegWalks); its allowance of processor time follows them
    // (DecoderProcess.h).
    int passes = 1;
};

// The sides a format's header claims (the *Sides readers beside its
// check) are read before anything else: a picture larger than the program
// takes is refused with its size, whatever the rest of the file holds
// (PictureFormats.h names the reader of each format). Nothing when the
// file does not start with such a header, or is cut short inside it.
//
// A side a header may claim: 1 to the largest the program takes.
inline bool sideOk(uint64_t v) { return v >= 1 && v <= uint64_t(kMaxPictureSide); }

} // namespace tq
