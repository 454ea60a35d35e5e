// The JPEG check and the sides its frame header claims.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// JPEG: marker segments walked from the start of image to an end-of-image
// marker after a scan (bytes after it are allowed); in a progressive JPEG,
// after the scans that bring every coefficient of every component to full
// precision (the decoder shows what earlier scans held, blurred).
bool jpegStructureSound(ByteView bytes);
// The sides a JPEG's frame header (its first start-of-frame segment)
// claims, read without a scan; nothing when there is none before the first
// scan or it is cut short.
std::optional<PictureSize> jpegFrameSize(ByteView bytes);

} // namespace tq
