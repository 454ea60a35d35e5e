// The JPEG check and the sides its frame header claims.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The most scans a JPEG may have. The library decodes every scan over
// every block of the components it names, however little the scan brings:
// a file of a few hundred kilobytes that sends one scan thousands of times
// has it walk the picture thousands of times, for nothing. Encoders write
// far fewer: a sequential file has one scan, or one a component; libjpeg's
// progressive script has 10 for colour, 6 for grey and 14 to 18 for three
// or four components kept apart, and encoders that choose their script by
// trying others write scripts of that order. Several times the most any
// encoder writes, and past it a file is damaged. A file of this many scans,
// each the costliest first pass of its script, decodes in about four times
// the processor time of the file it was made from (DecoderProcess.h's
// allowance holds it).
inline constexpr int kMostJpegScans = 100;

// JPEG: marker segments walked from the start of image to an end-of-image
// marker after a scan (bytes after it are allowed), with no more than
// kMostJpegScans scans; in a progressive JPEG, after the scans that bring
// every coefficient of every component to full precision (the decoder
// shows what earlier scans held, blurred).
bool jpegStructureSound(ByteView bytes);
// The sides a JPEG's frame header (its first start-of-frame segment)
// claims, read without a scan; nothing when there is none before the first
// scan or it is cut short.
std::optional<PictureSize> jpegFrameSize(ByteView bytes);

} // namespace tq
