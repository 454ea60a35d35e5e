// What a read may take. Its decoder, confined, first reads the sides its
// file's header claims (claimedSides, the program's own readers, no
// library) within the header's small allowance of processor time, and
// tells them to the program; then it decodes within the processor time
// those sides earn. The decoder sets these limits on itself, and the
// program judges what the decoder says by the same figures (ReplyJudge.h),
// so both ask here. The figures are in the limits' table
// (DecoderProcess.h); the program's own process reads no byte of a file.
#pragma once

#include "picturefiles/PictureFile.h"
#include "picturefiles/PictureRequest.h"
#include "picturefiles/checks/StructureCheck.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace tq::decoders {

// The sides the header of file claims, read as request would be decoded
// (headerSides, formats/PictureFormats.h); nothing when they cannot be
// told (no reader of the program's own for the format, no such header in
// the file, a file that cannot be read). A decoder reads them first, with
// the whole file before it (a TIFF's directory may lie at its end).
std::optional<PictureSize> claimedSides(const PictureFile& file, const PictureRequest& request);

// The processor time a decode of a file of fileBytes may take: for the
// pixels of claimed and the walks over them its decode makes, or where no
// sides were claimed (or they are more than the budget holds) for the most
// a picture within budget has, in the most walks; whole seconds, as the
// system counts a limit.
std::chrono::seconds processorTimeFor(const std::optional<PictureSize>& claimed, uint64_t budget,
                                      uint64_t fileBytes);

// What a read's decoder has told of its file's header: nothing yet, or the
// sides it claims (none, where the decoder could read none).
struct ToldSides {
    bool told = false;
    std::optional<PictureSize> sides;
};

// The processor time a read may have taken by what its decoder has told:
// kHeaderProcessorTime before it told anything, then what the sides told
// earn (processorTimeFor), or where it could read none, what a picture of
// one pixel earns (a file's bytes still earn their share); a pool's fixed
// time (a test's, nonzero) from the start.
std::chrono::seconds allowanceFor(const ToldSides& told, uint64_t budget, uint64_t fileBytes,
                                  std::chrono::seconds fixed = {});
// The most any decode of the read may take whatever its decoder tells: the
// most pixels the budget holds, in the most walks over them (or the fixed
// time). Its decoder's hard
// limit is this and kProcessorTimeGrace.
std::chrono::seconds mostProcessorTimeFor(uint64_t budget, uint64_t fileBytes, std::chrono::seconds fixed = {});

// The wall-clock limit of a read nobody watches, by what its decoder has
// told: kUnwatchedTimeFactor times the time its told sides earn, and
// before it told them, of the least any picture earns (the header's
// reading and what comes before it are part of the read); a pool's fixed
// limit (nonzero) instead.
std::chrono::milliseconds unwatchedLimitFor(const ToldSides& told, uint64_t budget, uint64_t fileBytes,
                                            std::chrono::seconds fixed = {},
                                            std::chrono::milliseconds fixedLimit = {});

} // namespace tq::decoders
