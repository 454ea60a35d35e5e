// The JPEG check and the sides its frame header claims.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The most work a JPEG's scans may make its decode do, in walks over every
// coefficient of every component (PictureSize::passes). The library
// decodes every scan over every block of the components it names, however
// little the scan brings: a file of a few hundred kilobytes that sends one
// scan thousands of times has it walk the picture thousands of times, for
// nothing. So the scans' work is summed (each scan's blocks times the
// coefficients of its band) and bounded, not their count: a sound script
// brings each coefficient once, then refines it a bit at a time, so it
// walks each coefficient at most once for its first scan and once for each
// bit below the point it started at, 13 at the most the library reads (an
// encoder starts at 10 at most). However the scans are cut into bands
// (libjpeg's script has 10, a script of each band its own several hundred),
// that is 14 walks; past it a file is damaged, and up to it the decode's
// allowance follows the walks its scans make (DecoderProcess.h).
inline constexpr int kMostJpegPasses = 14;

// JPEG: marker segments walked from the start of image to an end-of-image
// marker after a scan (bytes after it are allowed), its scans making no
// more than kMostJpegPasses of work; in a progressive JPEG, after the
// scans that bring every coefficient of every component to full precision
// (the decoder shows what earlier scans held, blurred).
bool jpegStructureSound(ByteView bytes);
// The sides its frame header claims (jpegFrameSize), with the walks over
// the picture its scans make (PictureSize::passes: 1 to kMostJpegPasses,
// as far as the scans are whole).
std::optional<PictureSize> jpegSides(ByteView bytes);
// The sides a JPEG's frame header (its first start-of-frame segment)
// claims, read without a scan; nothing when there is none before the first
// scan or it is cut short.
std::optional<PictureSize> jpegFrameSize(ByteView bytes);

} // namespace tq
