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

// Who waits for a read. The user, in the wait box (program/PictureWait.h),
// where Cancel ends it: such a read has no wall-clock limit, and runs
// until it ends or the user cancels. Nobody (a thumbnail, the open
// dialog's preview, a document half's plain read): a wall-clock limit far
// beyond a sound file's need ends a decoder that never answers
// (decoder/DecoderProcess.h). Either way its decode is bounded by the
// processor time its pixels allow.
enum class ReadWatcher : uint8_t { Nobody, WaitBox };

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
    ReadWatcher watcher = ReadWatcher::Nobody;
};

} // namespace tq
