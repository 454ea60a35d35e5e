// The JPEG check and the sides its frame header claims.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The work a JPEG's scans make its decode do, and its bound. The library
// decodes every scan over every block of the components it names, however
// little the scan brings: a file of a few hundred kilobytes that sends one
// scan thousands of times has it walk the picture thousands of times, for
// nothing. So the scans' work is summed and bounded, not their count. A
// scan's work at a block is the coefficients of its band and
// kJpegScanBlockCost more, the cost of visiting the block at all: measured
// with libjpeg on a 4-megapixel CMYK photograph, a scan of one coefficient
// costs about what nine do (253 scans of one band each decode in 79 ms a
// megapixel, the same picture in 5 full-band scans in 28 and in one
// sequential scan in 17.5).
inline constexpr int kJpegScanBlockCost = 8;
// A sound script brings each coefficient once, then refines it a bit at a
// time: it sends each coefficient at most once for its first scan and once
// for each bit below the point it started at, 13 at the most the library
// reads (an encoder starts at 10 at most). The costliest sound script sends
// each coefficient of each component in a scan of its own at each of those
// 14 bits: that work, kMostJpegPasses x 64 x (1 + kJpegScanBlockCost) at a
// block, bounds a file's (libjpeg's own script makes a few hundredths of
// it, a script of each band its own a tenth); past it a file is damaged.
inline constexpr int kMostJpegPasses = 14;
// The work told with a JPEG's sides (PictureSize::passes): walks over a
// grey picture of its sides in one sequential scan (64 +
// kJpegScanBlockCost at each block), rounded up; a sequential colour file
// of 4:2:0 makes 2, of four components 4, the costliest sound script of
// four 448, the most told. The decode's allowance follows them
// (DecoderProcess.h).
inline constexpr int kMostJpegWalks =
    kMostJpegPasses * 64 * (1 + kJpegScanBlockCost) / (64 + kJpegScanBlockCost) * 4;

// JPEG: marker segments walked from the start of image to an end-of-image
// marker after a scan (bytes after it are allowed), its scans making no
// more work than the costliest sound script (kMostJpegPasses); in a
// progressive JPEG, after the
// scans that bring every coefficient of every component to full precision
// (the decoder shows what earlier scans held, blurred).
bool jpegStructureSound(ByteView bytes);
// The sides its frame header claims (jpegFrameSize), with the work its
// scans make in walks (PictureSize::passes: 1 to kMostJpegWalks, as far as
// the scans are whole).
std::optional<PictureSize> jpegSides(ByteView bytes);
// The sides a JPEG's frame header (its first start-of-frame segment)
// claims, read without a scan; nothing when there is none before the first
// scan or it is cut short.
std::optional<PictureSize> jpegFrameSize(ByteView bytes);

} // namespace tq
