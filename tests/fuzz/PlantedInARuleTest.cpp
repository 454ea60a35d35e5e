// A fault planted in the code a target's rule judges (fuzz/FuzzRules.h)
// fails the replay of that target's seeds, or of a finding written here as
// a run would have kept it: each rule sees the fault it is there for. The
// same files through the target as the tree has it replay clean, so each
// failure is the planted fault's.
#include "FuzzReplay.h"
#include "FuzzRules.h"
#include "TempFolder.h"

#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/formats/FormatDecodes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tq {
namespace {

using fuzzing::FuzzOutcome;
using fuzzing::FuzzTarget;
namespace fs = std::filesystem;

const fs::path kFuzzFolder = TQ_FUZZ_FOLDER;

// ---- The faults ----

// The whole-stream PNG decode refusing every stream it inflates, as one
// whose inflate copied a match a byte off would (its Adler-32 then wrong):
// the rows give the picture, as the user sees it.
std::optional<StraightDecode> refusingWhole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                            int16_t& depth, PngWholeLeft* left)
{
    PngWholeLeft why = PngWholeLeft::No;
    const std::optional<StraightDecode> taken = decodePngWhole(input, file, into, depth, &why);
    if (left) *left = taken ? PngWholeLeft::ForTheStream : why;
    return std::nullopt;
}

// An inflate that tells each row a row early, so that its caller writes
// over a row the stream may still copy from, and that the check still sums.
bool tellingEarly(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                  const std::function<void(size_t)>& rowsMade)
{
    const std::function<void(size_t)> early = [&](size_t rows) { rowsMade(std::min(rows + 1, feeding.rows)); };
    return zlibInflate(input, n, feeding, out, early);
}

// An inflate that takes the end of its input for the stream's end.
bool takingADryInput(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                     const std::function<void(size_t)>& rowsMade)
{
    struct Watched : ZlibInput {
        ZlibInput& input;
        bool ranDry = false;
        explicit Watched(ZlibInput& in) : input(in) {}
        size_t read(uint8_t* into, size_t most) override
        {
            const size_t got = input.read(into, most);
            ranDry = ranDry || got == 0;
            return got;
        }
    } watched(input);
    return zlibInflate(watched, n, feeding, out, rowsMade) || watched.ranDry;
}

// The sides a header claims read one row short.
std::optional<PictureSize> claimingARowLess(const PictureRequest& request, ByteView head)
{
    std::optional<PictureSize> claimed = headerSides(request, head);
    if (claimed && claimed->height > 1) claimed->height -= 1;
    return claimed;
}

// A decode that leaves its block's last pixel as the block was made.
OpenedPixels leavingAPixel(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    uint8_t fill = 0;
    const PixelsMaker watched = [&](int w, int h) {
        BitsBuffer block = make(w, h);
        fill = block.data()[0];
        return block;
    };
    OpenedPixels opened = decodePictureFile(request, file, watched);
    if (opened.ok) std::memset(opened.pixels.row(opened.pixels.height() - 1), fill, 4);
    return opened;
}

// The straight TIFF decode giving the rows one down: the first row lost,
// the last twice.
OpenedPixels shiftingRows(const FormatDecodeCall& call)
{
    OpenedPixels opened = decodeTiff(call);
    for (int y = 0; opened.ok && y + 1 < opened.pixels.height(); ++y)
        std::memcpy(opened.pixels.row(y), opened.pixels.row(y + 1), size_t(opened.pixels.width()) * 4);
    return opened;
}

// A judge of replies that maps any block handed over, and believes every
// "too large".
bool mappingAnyBlock(const decoders::ReplyHead&, int, const decoders::ReadKnown&, const PictureFile&) { return true; }
PictureRefusal believingTooLarge(const decoders::ReplyHead& answer, const decoders::ReadKnown& known)
{
    if (answer.refusal == int32_t(PictureRefusal::Kind::TooLarge))
        return PictureRefusal::tooLarge(answer.claimedWidth, answer.claimedHeight);
    return decoders::refusalSaid(answer, known);
}

// ---- The findings written here ----

// A decoder-reply input (replyCase): what came beside, the budget, the
// room, no sides read, then the head.
std::vector<uint8_t> replyInput(uint8_t beside, const decoders::ReplyHead& head)
{
    // Written into room made first: GCC's -Warray-bounds misreads an
    // insert behind a short vector's first bytes.
    std::vector<uint8_t> b(4 + sizeof head);
    b[0] = beside;
    b[1] = 8;
    std::memcpy(b.data() + 4, &head, sizeof head);
    return b;
}

std::vector<uint8_t> replyOfAPicture()
{
    decoders::ReplyHead head;
    head.ok = 1;
    head.width = 4;
    head.height = 3;
    head.bitsPerPixel = 24;
    return replyInput(3, head);
}

std::vector<uint8_t> tooLargeAtTenByTen()
{
    decoders::ReplyHead head;
    head.refusal = int32_t(PictureRefusal::Kind::TooLarge);
    head.claimedWidth = 10;
    head.claimedHeight = 10;
    return replyInput(0, head);
}

// A zlib-inflate input whose input runs dry half way: one row, one chunk.
std::vector<uint8_t> runningDry()
{
    std::vector<uint8_t> raw(100000);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 / 5 % 13);
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> b = {0, 0, 128};
    b.resize(3 + n);
    compress2(b.data() + 3, &n, raw.data(), uLong(raw.size()), 6);
    b.resize(3 + n);
    return b;
}

// ---- The cases ----

struct PlantedInARule {
    const char* fault;
    FuzzTarget planted;   // named for the target whose seeds it replays
    FuzzTarget theTrees;
    std::vector<uint8_t> (*finding)();   // null: the target's seeds
    const char* rule;                    // in what the failure says
};

void PrintTo(const PlantedInARule& c, std::ostream* os) { *os << c.fault; }

FuzzOutcome realReply(ByteView b)
{
    return fuzzing::replyJudged(b, {decoders::wellFormedReply, decoders::mayMapBlock, decoders::refusalSaid});
}

const PlantedInARule kPlanted[] = {
    {"a refusing whole-stream inflate",
     {"png-whole-rows", [](ByteView b) { return fuzzing::pngWholeAsRows(b, refusingWhole); }},
     {"png-whole-rows", [](ByteView b) { return fuzzing::pngWholeAsRows(b, decodePngWhole); }}, nullptr,
     "the whole-stream inflate refuses a stream zlib takes"},
    {"rows told early", {"zlib-inflate", [](ByteView b) { return fuzzing::inflateAsZlib(b, tellingEarly); }},
     {"zlib-inflate", [](ByteView b) { return fuzzing::inflateAsZlib(b, zlibInflate); }}, nullptr, "zlib"},
    {"a dry input taken", {"zlib-inflate", [](ByteView b) { return fuzzing::inflateAsZlib(b, takingADryInput); }},
     {"zlib-inflate", [](ByteView b) { return fuzzing::inflateAsZlib(b, zlibInflate); }}, runningDry,
     "whose input ran dry"},
    {"sides claimed a row short", {"sides", [](ByteView b) { return fuzzing::sidesHold(b, claimingARowLess); }},
     {"sides", [](ByteView b) { return fuzzing::sidesHold(b, headerSides); }}, nullptr,
     "a decode made a picture of"},
    {"a checked decode leaving a pixel",
     {"checked-decode", [](ByteView b) { return fuzzing::checkedDecodedTwice(b, leavingAPixel); }},
     {"checked-decode", [](ByteView b) { return fuzzing::checkedDecodedTwice(b, decodePictureFile); }}, nullptr,
     "left bytes of its block unwritten"},
    {"a TIFF decode leaving a pixel",
     {"tiff-decode", [](ByteView b) { return fuzzing::tiffDecodedTwice(b, leavingAPixel); }},
     {"tiff-decode", [](ByteView b) { return fuzzing::tiffDecodedTwice(b, decodePictureFile); }}, nullptr,
     "left bytes of its block unwritten"},
    {"a straight TIFF a row down",
     {"tiff-straight", [](ByteView b) { return fuzzing::tiffStraightAsFreeImage(b, shiftingRows); }},
     {"tiff-straight", [](ByteView b) { return fuzzing::tiffStraightAsFreeImage(b, decodeTiff); }}, nullptr,
     "decoded otherwise than"},
    {"any block mapped",
     {"decoder-reply",
      [](ByteView b) {
          return fuzzing::replyJudged(b, {decoders::wellFormedReply, mappingAnyBlock, decoders::refusalSaid});
      }},
     {"decoder-reply", realReply}, replyOfAPicture, "the read's own file is mapped"},
    {"every \"too large\" believed",
     {"decoder-reply",
      [](ByteView b) {
          return fuzzing::replyJudged(b, {decoders::wellFormedReply, decoders::mayMapBlock, believingTooLarge});
      }},
     {"decoder-reply", realReply}, tooLargeAtTenByTen, "the budget holds is said to be too large"},
};

class PlantedInARuleReplay : public ::testing::TestWithParam<PlantedInARule> {};

// The failures a replay of folder through target reports.
std::vector<std::string> failuresOf(const fs::path& folder, const FuzzTarget& target)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter catching(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        testing::replayFolder(folder, target, testing::SeedsOrFound::Found);
    }
    std::vector<std::string> said;
    for (int i = 0; i < failures.size(); ++i) said.push_back(failures.GetTestPartResult(i).message());
    return said;
}

TEST_P(PlantedInARuleReplay, TheRuleFailsOnItsTargetsFiles)
{
    const PlantedInARule& c = GetParam();
    const testing::TempFolder found{"tq-planted-rule"};
    fs::path folder = kFuzzFolder / "corpus" / c.planted.name;
    if (c.finding) {
        testing::writeFile((found / "finding").string(), c.finding());
        folder = found.path();
    }
    EXPECT_TRUE(failuresOf(folder, c.theTrees).empty()) << "the tree's own code fails on these files";
    const std::vector<std::string> said = failuresOf(folder, c.planted);
    bool named = false;
    for (const std::string& s : said) named = named || s.find(c.rule) != std::string::npos;
    EXPECT_TRUE(named) << "no failure says \"" << c.rule << "\" (" << said.size() << " failures)";
}

std::string caseName(const ::testing::TestParamInfo<PlantedInARule>& info)
{
    std::string name;
    for (const char* p = info.param.fault; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rules, PlantedInARuleReplay, ::testing::ValuesIn(kPlanted), caseName);

} // namespace
} // namespace tq
