// What a decoder says is believed only where the program cannot know
// better: its claims are judged against the read's budget, the sides the
// decoder told before it decoded, the room a limit of the program's leaves
// it, and the system's own count of its processor time.
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/ReplyJudge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace tq::decoders {
namespace {

using namespace std::chrono_literals;
using Kind = PictureRefusal::Kind;

// 1 MB: 500 x 500 pixels need 1 MB (4 bytes each), 1000 x 1000 need 4 MB.
constexpr uint64_t kBudget = uint64_t(1) << 20;
// Room for half the budget under a limit of the program's own.
constexpr uint64_t kRoom = kBudget / 2;

ToldSides told(int64_t w, int64_t h) { return {true, PictureSize{w, h}}; }
const ToldSides kToldNone{true, std::nullopt};

ReplyHead refusal(Kind kind, int64_t w = 0, int64_t h = 0)
{
    ReplyHead head;
    head.refusal = int32_t(kind);
    head.claimedWidth = w;
    head.claimedHeight = h;
    return head;
}

TEST(ReplyJudge, ARefusalIsBelievedOnlyWhereItCanBeSo)
{
    const PictureRefusal unreadable{};
    const auto took = [](int64_t seconds) {
        PictureRefusal r{Kind::TookTooLong};
        r.seconds = seconds;
        return r;
    };
    const struct {
        const char* what;
        ReplyHead said;
        ToldSides told;
        uint64_t room;
        std::optional<std::chrono::milliseconds> taken;   // of an allowance of 12 s
        PictureRefusal expected;
    } cases[] = {
        {"too large, no sides told", refusal(Kind::TooLarge, 40000, 10), kToldNone, 0, {},
         PictureRefusal::tooLarge(40000, 10)},
        {"too large, the sides told", refusal(Kind::TooLarge, 40000, 10), told(40000, 10), 0, {},
         PictureRefusal::tooLarge(40000, 10)},
        {"too large, within the sides told turned", refusal(Kind::TooLarge, 10, 40000), told(40000, 20), 0, {},
         PictureRefusal::tooLarge(10, 40000)},
        {"too large, past the sides told", refusal(Kind::TooLarge, 40000, 10), told(1, 1), 0, {}, unreadable},
        {"too large, a picture the budget holds", refusal(Kind::TooLarge, 2, 2), told(2, 2), 0, {}, unreadable},
        {"too large, no sides claimed", refusal(Kind::TooLarge), kToldNone, 0, {}, unreadable},
        // The room judges the sides told, whatever the decoder names.
        {"out of memory, the sides told need more than the room", refusal(Kind::OutOfMemory, 1, 1), told(400, 400),
         kRoom, {}, PictureRefusal{Kind::OutOfMemory, 400, 400}},
        {"out of memory, the sides told fit the room", refusal(Kind::OutOfMemory, 400, 400), told(1, 1), kRoom, {},
         unreadable},
        {"out of memory, no sides told", refusal(Kind::OutOfMemory, 400, 400), kToldNone, kRoom, {},
         PictureRefusal{Kind::OutOfMemory, 400, 400}},
        {"out of memory, no limit of the program's", refusal(Kind::OutOfMemory, 400, 400), told(400, 400), 0, {},
         unreadable},
        {"took too long, its time reached", refusal(Kind::TookTooLong), told(5, 3), 0, 12010ms, took(12)},
        // The system's count may lag behind what it ended the decoder by.
        {"took too long, its time counted three quarters", refusal(Kind::TookTooLong), told(5, 3), 0,
         12s * kProcessorTimeCountPercent / 100, took(12)},
        {"took too long, its time counted short of that", refusal(Kind::TookTooLong), told(5, 3), 0,
         12s * kProcessorTimeCountPercent / 100 - 10ms, unreadable},
        {"took too long at once", refusal(Kind::TookTooLong), told(5, 3), 0, 10ms, unreadable},
        {"took too long, its time unknown", refusal(Kind::TookTooLong), told(5, 3), 0, {}, unreadable},
        {"a part missing", refusal(Kind::PartMissing), told(5, 3), 0, {}, PictureRefusal{Kind::PartMissing}},
        {"not confined", refusal(Kind::NotConfined), {}, 0, {}, PictureRefusal{Kind::NotConfined}},
        {"no decoder, which only the program tells", refusal(Kind::NoDecoder), told(5, 3), 0, {}, unreadable},
        {"a kind it has no name for", refusal(Kind(99)), told(5, 3), 0, {}, unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadKnown known{kBudget, c.room, c.told, 12s, c.taken};
        EXPECT_EQ(refusalSaid(c.said, known), c.expected);
    }
}

// A decoder that ended without a word after it took the request (the
// system's hard limit ends one that holds off its word) took too long only
// when its processor time reached its allowance; otherwise it died on the
// file.
TEST(ReplyJudge, AnEndWithoutAWordIsJudgedByItsTime)
{
    PictureRefusal took{Kind::TookTooLong};
    took.seconds = 7;
    const struct {
        std::optional<std::chrono::milliseconds> taken;   // of an allowance of 7 s
        PictureRefusal expected;
    } cases[] = {{12s, took}, {7s, took}, {2s, {}}, {std::nullopt, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken ? std::to_string(c.taken->count()) + " ms" : "unknown");
        EXPECT_EQ(endSaid({kBudget, 0, told(5, 3), 7s, c.taken}), c.expected);
    }
}

// A picture handed over may be no larger than the sides told, either way
// round (a decode turns a Photo CD picture the right way up); any picture
// within the budget, where none were told.
TEST(ReplyJudge, APictureIsNoLargerThanTheSidesTold)
{
    const struct {
        int64_t w, h;
        ToldSides told;
        bool within;
    } cases[] = {
        {5, 3, told(5, 3), true},     {3, 5, told(5, 3), true},  {2, 1, told(5, 3), true},
        {6, 1, told(5, 3), false},    {5, 4, told(5, 3), false}, {4, 4, told(5, 3), false},
        {700, 700, kToldNone, true},  {700, 700, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(withinToldSides(c.w, c.h, c.told), c.within);
    }
}

// A read that asked for a picture fitted into a box takes the reduction
// the rule gives for the sides told, or the picture whole, and nothing in
// between: a decoder cannot hand a smaller or a stretched picture off as
// the file's. Told 1600 x 1200, a 65 x 55 box (the picture fitted 65 x 49)
// reduces by 8 (200 x 150); a 300 x 300 box (300 x 225) by 2 (800 x 600,
// twice its width and a pixel more); 801 x 601 by 4 in the small box,
// rounded up (201 x 151).
TEST(ReplyJudge, AReducedPictureIsTheOneAskedForOrTheWhole)
{
    const FitBox thumb{65, 55};
    const FitBox large{300, 300};
    const struct {
        int64_t w, h;
        ToldSides told;
        FitBox fit;
        bool asked;
        std::optional<int64_t> reducedFromWidth;
    } cases[] = {
        {200, 150, told(1600, 1200), thumb, true, 1600},
        {1600, 1200, told(1600, 1200), thumb, true, std::nullopt},    // whole
        {1200, 1600, told(1600, 1200), thumb, true, std::nullopt},    // whole, turned
        {400, 300, told(1600, 1200), thumb, false, std::nullopt},     // a reduction not asked for
        {100, 75, told(1600, 1200), thumb, false, std::nullopt},      // smaller than asked
        {200, 151, told(1600, 1200), thumb, false, std::nullopt},     // stretched
        {150, 200, told(1600, 1200), thumb, false, std::nullopt},     // not a turn of the reduction
        {800, 600, told(1600, 1200), large, true, 1600},
        {400, 300, told(1600, 1200), large, false, std::nullopt},     // smaller than asked
        {201, 151, told(801, 601), thumb, true, 801},
        {200, 150, told(801, 601), thumb, false, std::nullopt},       // rounded down
        {40, 30, told(40, 30), thumb, true, std::nullopt},            // fits whole: no reduction
        {200, 150, told(1600, 1200), FitBox{}, true, std::nullopt},   // no box: as any read
        {200, 150, kToldNone, thumb, true, std::nullopt},             // no sides told: as any read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " for a box of " +
                     std::to_string(c.fit.width));
        ReadKnown known{kBudget, 0, c.told, 7s, std::nullopt, c.fit};
        EXPECT_EQ(reductionAsAsked(c.w, c.h, known), c.asked);
        const std::optional<PictureSize> whole = reducedFrom(c.w, c.h, known);
        EXPECT_EQ(whole ? std::optional<int64_t>(whole->width) : std::nullopt, c.reducedFromWidth);
    }
}

} // namespace
} // namespace tq::decoders
