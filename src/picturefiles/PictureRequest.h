// What a read of a picture asks for (PictureRequest): made by the program
// (decoder/ReadPicture.h), carried to a decoder process and answered there
// by the format table's decodes, which lie below the decoder.
#pragma once

#include "picturefiles/PictureRoutes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tq {

class PictureBytes;

// What to read: the file at path, by the reader its extension ext names
// (in any letter case), or by the reader given; held to the picture memory
// budget, or to the share of it given (reads that run side by side share
// the budget). Or, with bytes given, those bytes, which path then only
// names (pictureBytesRequest).
struct PictureRequest {
    std::string path;
    std::string ext;
    std::optional<mBitmap::ReadRoute> reader;
    uint64_t budget = 0;   // 0: the whole budget (PictureMemory.h)
    std::shared_ptr<const PictureBytes> bytes = nullptr;
};

} // namespace tq
