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

// The box a picture is to be shown in, fitted and never enlarged (a
// thumbnail's cell less its margin); none (0 x 0): the picture whole. A read
// that names one asks for a reduced picture where its format gives one
// cheaply (a JPEG's scaled decode): the picture's sides each divided by the
// reduction (reductionFor) and rounded up, as such a decode rounds, still
// twice the size the picture takes in the box.
struct FitBox {
    int32_t width = 0;
    int32_t height = 0;
    bool any() const { return width > 0 && height > 0; }
};

// The most a w x h picture may be reduced for box: the largest of 8, 4 and
// 2 by which each reduced side is still at least twice the side the picture
// takes fitted into box, and a pixel more (so that no rounding of the fit
// asks for more), else 1 (no box, a picture near the box's size or within
// it, or sides out of range). Twice: a shrink of the reduction to the box
// then samples it as densely as a shrink of the picture whole, and the
// thumbnail looks as that one does (a scaled decode costs little more for
// it: the reading of the coded data is most of it). The decoder reduces by
// it, and the program takes a reduced picture of no other size
// (ReplyJudge.h).
int reductionFor(int64_t w, int64_t h, FitBox box);
// A side of a picture reduced `by` times: side / by, rounded up.
inline int64_t reducedSide(int64_t side, int by) { return by > 1 ? (side + by - 1) / by : side; }

// What to read: the file at path, by the reader its extension ext names
// (in any letter case), or by the reader given; held to the picture memory
// budget, or to the share of it given (reads that run side by side share
// the budget). Or, with bytes given, those bytes, which path then only
// names (pictureBytesRequest). With a box to fit (fit), a reduced picture
// will do where the format gives one cheaply.
struct PictureRequest {
    std::string path;
    std::string ext;
    std::optional<mBitmap::ReadRoute> reader;
    uint64_t budget = 0;   // 0: the whole budget (PictureMemory.h)
    std::shared_ptr<const PictureBytes> bytes = nullptr;
    ReadWatcher watcher = ReadWatcher::Nobody;
    FitBox fit = {};
};

} // namespace tq
