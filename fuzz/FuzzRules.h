// The targets whose rules judge a path of the program's, each entered as
// a function of the code it judges: the targets (FuzzTargets.cpp) hand it
// the program's own, and tests/fuzz/PlantedFaultTest.cpp hands it the same
// code with a fault planted, to see the rule fail on the target's own
// seeds. Each says what its input is and what it holds the code to.
#pragma once

#include "FuzzTargets.h"

#include "picturefiles/decodes/DecodedPixels.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/decodes/ZlibInflate.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/formats/PictureFormats.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tq::fuzzing {

// zlib-inflate: the inflate of the whole-stream PNG decode, fed as that
// decode feeds it (the input a chunk's data at a time, uneven and empty
// chunks among them, the library's pieces of 8192 bytes), answers as zlib
// fed as the PNG library feeds it and makes zlib's bytes, up to
// kMostInflated of them (past the rows told every 64 KiB), while the
// rows it tells are written over at once, as the decode's second thread
// places pixels over them; and refuses a stream whose input runs dry, as a
// chunk whose CRC is wrong ends it. inflateCase in FuzzTargets.cpp lays
// out the bytes before the stream.
inline constexpr size_t kMostInflated = size_t(256) << 10;
using ZlibInflateCall = bool (*)(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                                 const std::function<void(size_t)>& rowsMade);
FuzzOutcome inflateAsZlib(ByteView b, ZlibInflateCall inflate);

// png-whole-rows: a PNG (its CRCs and Adler-32 mended, its metadata left
// out as the program leaves it out) taken whole gives
// what the PNG library's rows give, and is left to the rows for its
// stream only where zlib, fed as the library feeds it, refuses the stream:
// the rows hide a refusing inflate from the user, not from this rule.
using PngWholeCall = std::optional<StraightDecode> (*)(const HandedBytes& input, const PictureFile* file,
                                                       BitsBuffer& into, int16_t& depth, PngWholeLeft* left);
FuzzOutcome pngWholeAsRows(ByteView b, PngWholeCall whole);

// sides: the extension, a line feed, then the file. Every reader of a
// header's sides reads the file safely, and a decode of it, as a decoder
// decodes it, makes no picture wider or taller than the sides the header
// claims as the program reads them before the decode (`claimed`): a
// decode's allowance of processor time rests on that claim.
using ClaimedSides = std::optional<PictureSize> (*)(const PictureRequest& request, ByteView head);
FuzzOutcome sidesHold(ByteView b, ClaimedSides claimed);

// checked-decode (the extension, a line feed, then the file) and
// tiff-decode (a TIFF): the decode a decoder runs, into blocks made as a
// decoder makes them, once filled with 0x00 and once with 0xFF: the same
// answer both times, and the same picture, every byte of the block
// written.
using FileDecodeCall = OpenedPixels (*)(const PictureRequest& request, const PictureFile& file,
                                        const PixelsMaker& make);
FuzzOutcome checkedDecodedTwice(ByteView b, FileDecodeCall decode);
FuzzOutcome tiffDecodedTwice(ByteView b, FileDecodeCall decode);

// tiff-straight: the straight TIFF decode gives FreeImage's answer, the
// same picture and depth or a refusal; but for a picture whose strips hold
// more rows than it names (a strip of a thousand rows holding three for a
// picture of two), which FreeImage reads blank and the straight decode as
// the rows the picture names: those must be the first rows of the taller
// picture the strips hold, as FreeImage reads the same file with its
// length made that picture's.
FuzzOutcome tiffStraightAsFreeImage(ByteView b, FormatDecode straight);

// decoder-reply: what a decoder sends back, as the program reads it
// (replyCase in FuzzTargets.cpp lays out the input). A picture is mapped
// only when it is one the read could have asked for, in a block of its
// sides the program did not make, and comes back of those sides; a
// refusal is believed only as ReplyJudge.h says.
struct ReplyJudgement {
    std::optional<decoders::ReplyHead> (*wellFormed)(const std::string& reply, int descriptors);
    bool (*mayMap)(const decoders::ReplyHead& answer, int block, const decoders::ReadKnown& known,
                   const PictureFile& file);
    PictureRefusal (*said)(const decoders::ReplyHead& answer, const decoders::ReadKnown& known);
};
FuzzOutcome replyJudged(ByteView b, const ReplyJudgement& judge);

} // namespace tq::fuzzing
