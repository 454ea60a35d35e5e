// The 69 direct filter keys: which engine member each calls with which
// arguments (through a recording engine), and what a command does around the
// member with the real engine: the pump first, one undo step, the engine
// mirroring the document. What a failing member leaves is the document
// half's (tests/filters/DirectFilterDocumentTest.cpp).
#include "CallRecorder.h"
#include "CommandFixture.h"

#include "filters/DirectFilters.h"

#include <cstdio>
#include <map>
#include <set>

namespace tq {
namespace {

using testing::CommandFixture;
using testing::recorded;

// Has every member the table calls, with the engine's parameter types, and
// writes down each call.
struct RecordingEngine : testing::CallRecorder {
    // rec passes the call's name and arguments to the recorder and returns a 1 x 1 buffer, so
    // every member has a value to return. Members declared as FilterResult convert that buffer,
    // and the table test expects the result to hold a value.
    template <class... A>
    BitsBuffer rec(const char* name, A... args)
    {
        record(name, args...);
        return BitsBuffer(1, 1);
    }

    // Each parameter type matches the engine's, so a row's arguments convert as they would for
    // cBitFilter. The expected texts below mark int16_t arguments with i16: and float arguments
    // with f:, so a member declared with another type records a different text.
    BitsBuffer Flip(bool fH, bool fV) { return rec("Flip", fH, fV); }
    FilterResult Invert() { return rec("Invert"); }
    BitsBuffer GreyScale() { return rec("GreyScale"); }
    BitsBuffer RELIEF() { return rec("RELIEF"); }
    BitsBuffer ERODE() { return rec("ERODE"); }
    BitsBuffer DILATE() { return rec("DILATE"); }
    FilterResult SHARPEN(int32_t f) { return rec("SHARPEN", f); }
    BitsBuffer PAINTING() { return rec("PAINTING"); }
    FilterResult EDGEENHANCE(int32_t f) { return rec("EDGEENHANCE", f); }
    FilterResult RankFilterND(int32_t t) { return rec("RankFilterND", t); }
    FilterResult BRIGHTNESS(int32_t f) { return rec("BRIGHTNESS", f); }
    BitsBuffer EMBOSS(int32_t f) { return rec("EMBOSS", f); }
    FilterResult CONTOUR(int32_t f, int32_t back) { return rec("CONTOUR", f, back); }
    BitsBuffer DIFFUSE(int32_t w, int32_t h) { return rec("DIFFUSE", w, h); }
    BitsBuffer Engrave(int32_t f) { return rec("Engrave", f); }
    FilterResult SOFTEN(int32_t f) { return rec("SOFTEN", f); }
    FilterResult Blurs(int32_t f) { return rec("Blurs", f); }
    BitsBuffer NOISE(int32_t f, bool eq) { return rec("NOISE", f, eq); }
    BitsBuffer SATURATION(int32_t f) { return rec("SATURATION", f); }
    BitsBuffer WAVES(int32_t f, int32_t a, int32_t s) { return rec("WAVES", f, a, s); }
    BitsBuffer Scanlines(int32_t f) { return rec("Scanlines", f); }
    BitsBuffer LENS(float x, float y, float d, int32_t f) { return rec("LENS", x, y, d, f); }
    // The style arrives as a string_view, and the expected texts show it quoted, as in
    // GLASS("curtain",i16:2).
    BitsBuffer GLASS(std::string_view style, int16_t i) { return rec("GLASS", style, i); }
    BitsBuffer THERMIQUE() { return rec("THERMIQUE"); }
    BitsBuffer XBLACK() { return rec("XBLACK"); }
    BitsBuffer PHOTOCOP() { return rec("PHOTOCOP"); }
    FilterResult ClassyColors(int16_t e) { return rec("ClassyColors", e); }
    BitsBuffer SpecialColors(int16_t r, int16_t g, int16_t b) { return rec("SpecialColors", r, g, b); }
    FilterResult SwapBanks(int32_t m) { return rec("SwapBanks", m); }
    FilterResult COLORIZE(float h, float s, float l) { return rec("COLORIZE", h, s, l); }
    BitsBuffer OLDPHOTO() { return rec("OLDPHOTO"); }
    BitsBuffer Equalize() { return rec("Equalize"); }
};

// Every direct key with its member and arguments as the commands are
// documented. Flags taken as 16-bit numbers are true only as -1.
const std::map<std::string, std::string> kExpectedCalls = {
    {"FLIPH", "Flip(true,false)"},
    {"FLIPV", "Flip(false,true)"},
    {"INVERT", "Invert()"},
    {"GRAYSCALE", "GreyScale()"},
    {"RELIEF", "RELIEF()"},
    {"ERODE", "ERODE()"},
    {"DILATE", "DILATE()"},
    {"LIGHTSHARPEN", "SHARPEN(10)"},
    {"HEAVYSHARPEN", "SHARPEN(40)"},
    {"PAINTING", "PAINTING()"},
    {"EDGEENHANCE", "EDGEENHANCE(10)"},
    {"ENHANCEWHITE", "RankFilterND(1)"},
    {"ENHANCEBLACK", "RankFilterND(0)"},
    {"LUMPLUS", "BRIGHTNESS(20)"},
    {"LUMMINUS", "BRIGHTNESS(80)"},
    {"LIGHTEMBOSS", "EMBOSS(10)"},
    {"HEAVYEMBOSS", "EMBOSS(30)"},
    {"LIGHTCONTOUR", "CONTOUR(200,16777215)"},
    {"HEAVYCONTOUR", "CONTOUR(255,16777215)"},
    {"LIGHTDIFFUSE", "DIFFUSE(5,10)"},
    {"HEAVYDIFFUSE", "DIFFUSE(10,30)"},
    {"LIGHTENGRAVE", "Engrave(10)"},
    {"HEAVYENGRAVE", "Engrave(30)"},
    {"LIGHTSOFTEN", "SOFTEN(30)"},
    {"HEAVYSOFTEN", "SOFTEN(80)"},
    {"LIGHTBLUR", "Blurs(1)"},
    {"HEAVYBLUR", "Blurs(2)"},
    {"LIGHTNOISE", "NOISE(20,true)"},
    {"HEAVYNOISE", "NOISE(40,true)"},
    {"LIGHTSATURATION", "SATURATION(10)"},
    {"HEAVYSATURATION", "SATURATION(20)"},
    {"WWAVES", "WAVES(30,40,0)"},
    {"AADDSCANLINES", "Scanlines(30)"},
    {"BBRIGHTNESS", "BRIGHTNESS(40)"},
    {"FISHEYE", "LENS(f:0.5,f:0.5,f:0.6,60)"},   // fractions of the picture
    {"CURTAINHORIZONTAL", "GLASS(\"curtain\",i16:0)"},
    {"CURTAINVERTICAL", "GLASS(\"curtain\",i16:1)"},
    {"CURTAINCLASSY", "GLASS(\"curtain\",i16:2)"},
    {"CURTAINWHITY", "GLASS(\"curtain\",i16:3)"},
    {"THERMIQUE", "THERMIQUE()"},
    {"XBLACK", "XBLACK()"},
    {"PHOTOCOP", "PHOTOCOP()"},
    {"SLANTING", "GLASS(\"slanting\",i16:0)"},
    {"HORIZONTAL", "GLASS(\"horizontal\",i16:0)"},
    {"VERTICAL", "GLASS(\"vertical\",i16:0)"},
    {"SQUARY", "GLASS(\"squary\",i16:0)"},
    {"SOFTRED", "ClassyColors(i16:3)"},
    {"HARDRED", "SpecialColors(i16:-1,i16:0,i16:0)"},
    {"SOFTBLUE", "ClassyColors(i16:0)"},
    {"HARDBLUE", "SpecialColors(i16:0,i16:0,i16:-1)"},
    {"SOFTGREEN", "ClassyColors(i16:1)"},
    {"HARDGREEN", "SpecialColors(i16:0,i16:-1,i16:0)"},
    {"SOFTYELLOW", "ClassyColors(i16:8)"},
    {"HARDYELLOW", "SpecialColors(i16:-1,i16:-1,i16:0)"},
    {"PURPLE", "ClassyColors(i16:2)"},
    {"ORANGE", "ClassyColors(i16:10)"},
    {"CYAN", "SpecialColors(i16:0,i16:-1,i16:-1)"},
    {"MAGENTA", "SpecialColors(i16:-1,i16:0,i16:-1)"},
    {"RETRO", "ClassyColors(i16:7)"},
    {"WETPAPER", "ClassyColors(i16:11)"},
    {"SPOTTED", "ClassyColors(i16:6)"},
    {"RGB2BRG", "SwapBanks(1)"},
    {"RGB2GBR", "SwapBanks(2)"},
    {"RGB2RBG", "SwapBanks(3)"},
    {"RGB2BGR", "SwapBanks(4)"},
    {"RGB2GRB", "SwapBanks(5)"},
    {"SEPIATONE", "COLORIZE(f:0.5,f:0.25,f:1)"},
    {"OLDPHOTO", "OLDPHOTO()"},
    {"EQUALIZE", "Equalize()"},
};

// FLIPH and FLIPV are the only keys whose rows skip the pump. Both the table test and the command
// test derive the expected pump behaviour from this one rule.
bool skipsThePump(const std::string& key) { return key == "FLIPH" || key == "FLIPV"; }

} // namespace

TEST(DirectFilterTable, EveryKeyCallsItsMemberWithItsArguments)
{
    // The table is a template over the engine type, so the recording engine gets rows of the same
    // shape as cBitFilter's. Each row's run calls members on whatever engine it is handed.
    const auto& table = directFilterTable<RecordingEngine>();
    // This checks the expectation map itself, so the final count of 69 distinct keys compares
    // against a complete list.
    ASSERT_EQ(kExpectedCalls.size(), 69u);
    std::set<std::string> seen;
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        // insert's second member is false when the key is already in the set, which flags a row
        // that appears twice.
        EXPECT_TRUE(seen.insert(row.key).second) << "key twice";
        const auto expected = kExpectedCalls.find(row.key);
        ASSERT_NE(expected, kExpectedCalls.end()) << "not a direct filter key";
        // A fresh engine for each row, so calls holds only that row's calls. The single expected
        // entry means each key makes exactly one member call.
        RecordingEngine engine;
        const FilterResult result = row.run(engine);
        EXPECT_TRUE(result.has_value());
        EXPECT_EQ(engine.calls, std::vector<std::string>{expected->second});
        // pumpFirst must be false exactly for the two flips and true for the other 67 keys.
        EXPECT_EQ(row.pumpFirst, !skipsThePump(row.key));
    }
    EXPECT_EQ(seen.size(), 69u);

    // The real engine's table holds the same keys in the same order.
    const auto& real = directFilterTable<cBitFilter>();
    // The comparison goes row by row by index, so the order must agree as well as the keys and
    // pump flags.
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(real[i].key, table[i].key);
        EXPECT_EQ(real[i].pumpFirst, table[i].pumpFirst);
    }
    // Every key the dispatcher routes to the direct filters has a row, in
    // the dispatcher's order.
    std::vector<std::string> routed;
    // Only execSecond entries whose command is cmdDirectFilter are collected, in dispatcher order.
    // They must equal the table's keys in the same order.
    for (const CommandEntry& e : fMain::commandTable().execSecond)
        if (std::string(e.command) == "cmdDirectFilter") routed.push_back(e.key);
    std::vector<std::string> rows;
    for (const auto& row : real) rows.push_back(row.key);
    EXPECT_EQ(routed, rows);

    // SEPIATONE is at index 66 counting from 0, its place in the dispatcher's order. The lookup
    // returns a pointer into the table itself, matches case-sensitively, and finds no dialog key
    // such as LENS.
    EXPECT_EQ(findDirectFilter<cBitFilter>("SEPIATONE"), &real[66]);
    EXPECT_EQ(findDirectFilter<cBitFilter>("sepiatone"), nullptr);
    EXPECT_EQ(findDirectFilter<cBitFilter>("LENS"), nullptr);   // a dialog key
}

TEST_F(CommandFixture, EveryDirectKeyRecordsOneStepAndTheEngineMirrorsTheDocument)
{
    // A partial selection: the members' own rule decides which pixels change.
    fImage* doc = openDocument(9, 7);
    // The rectangle lies inside the 9 x 7 picture. The engine gets the same region through
    // walkRegion, so document and engine agree on which pixels a member may change.
    doc->BitsRegion.CreateRect(1, 1, 8, 6, 2, false);
    main->cFilter.setBitsRegion(doc->BitsRegion.walkRegion());

    for (const auto& row : directFilterTable<cBitFilter>()) {
        SCOPED_TRACE(row.key);
        // Copied fresh for each row, because every earlier command has already changed the
        // document.
        const BitsBuffer before = doc->Bits();
        const int pumps = ports.pump.runs;
        bool unchangedWhenPumped = false;
        // The pump callback compares the document with its pixels from before the command. If the
        // filter had already written its result when the pump ran, the flag would be false.
        ports.pump.onRun = [&] { unchangedWhenPumped = doc->Bits() == before; };
        // The snapshot count and Changed are reset for each row, so the one undo step asserted
        // below belongs to this key alone.
        recorded(doc).snapshots = 0;
        doc->Changed = false;

        main->MenuExec(row.key);

        // Flips run no pump, and every other key runs it exactly once.
        EXPECT_EQ(ports.pump.runs - pumps, skipsThePump(row.key) ? 0 : 1);
        if (!skipsThePump(row.key)) { EXPECT_TRUE(unchangedWhenPumped) << "the pump runs before the filter"; }
        EXPECT_EQ(recorded(doc).snapshots, 1);
        EXPECT_TRUE(doc->Changed);
        // The engine must hold the document's pixels after each command; the next row starts from
        // that state.
        EXPECT_TRUE(engineMirrors(*doc));
        // No direct filter alters the picture's size.
        EXPECT_EQ(doc->PictureWidth(), 9);
        EXPECT_EQ(doc->PictureHeight(), 7);
    }
    ports.pump.onRun = nullptr;
}

TEST_F(CommandFixture, DirectFiltersChainAndTheirArgumentsShow)
{
    // Each command filters the result of the one before.
    fImage* doc = openDocument(4, 3);
    // Two inverts give back the pattern, which shows the second works on the first one's output
    // rather than on a stale copy.
    main->MenuExec("INVERT");
    main->MenuExec("INVERT");
    EXPECT_EQ(doc->Bits(), testing::patternBits(4, 3));
    main->MenuExec("FLIPH");
    // A horizontal flip of a 4-wide picture moves column x to 3 - x, so (0,0) now holds the byte
    // the pattern had at (3,0).
    EXPECT_EQ(doc->Bits().at(0, 0, 0), testing::patternByte(0, 3, 0));

    // LUMMINUS brightens by 80, more than BBRIGHTNESS (40) and LUMPLUS (20).
    auto brightnessAfter = [&](const char* key) {
        BitsBuffer grey(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c) grey.at(c, x, y) = 100;
        // Both document and engine get the all-100 picture, so each key starts from the same
        // pixels whatever the previous command left.
        doc->setBits(grey);
        main->cFilter.setBits(grey);
        main->MenuExec(key);
        // The returned value is channel 2 of the inner pixel (1,1).
        return int(doc->Bits().at(2, 1, 1));
    };
    const int plus = brightnessAfter("LUMPLUS");
    const int mid = brightnessAfter("BBRIGHTNESS");
    const int minus = brightnessAfter("LUMMINUS");
    EXPECT_GT(plus, 100);
    EXPECT_GT(mid, plus);
    EXPECT_GT(minus, mid);
}

TEST_F(CommandFixture, FishEyeBulgesThePicturesMiddle)
{
    // A lens over the middle of the picture: the pixels inside its disc
    // move and the corners, outside it, stay.
    fImage* doc = openDocument(9, 7);
    const BitsBuffer pattern = doc->Bits();
    // The engine's own LENS, called with FISHEYE's table arguments on the fresh pattern, gives the
    // picture the command must produce exactly.
    const BitsBuffer lens = main->cFilter.LENS(0.5f, 0.5f, 0.6f, 60);
    main->MenuExec("FISHEYE");
    EXPECT_NE(doc->Bits(), pattern);
    EXPECT_EQ(doc->Bits(), lens);
    // The four corners, (0,0), (8,0), (0,6) and (8,6), lie outside the lens disc, so every channel
    // there keeps its pattern value.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 0}, std::pair{0, 6}, std::pair{8, 6}})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(doc->Bits().at(c, x, y), pattern.at(c, x, y)) << x << "," << y;
}

TEST_F(CommandFixture, AnEngineOutOfStepNeverGivesTheDocumentAnotherSize)
{
    fImage* doc = openDocument(5, 4);
    for (const char* key : {"INVERT", "CUT", "ORIGINAL"}) {
        SCOPED_TRACE(key);
        // CUT gets a 3 x 3 selection at the origin. INVERT and ORIGINAL run with the selection
        // openDocument made.
        if (std::string(key) == "CUT") doc->BitsRegion.CreateRect(0, 0, 3, 3, 2, false);
        // Each time, the engine is handed a 9 x 9 buffer that is not the document's, and the
        // command must still leave the 5 x 4 document its size.
        main->cFilter.setBits(BitsBuffer(9, 9));   // holds another picture
        main->MenuExec(key);
        EXPECT_EQ(doc->Bits().width(), 5);
        EXPECT_EQ(doc->Bits().height(), 4);
        EXPECT_TRUE(engineMirrors(*doc));
    }
    // (4,3) lies outside the cut rectangle and keeps the inverted value. Its pattern byte on
    // channel 0 is 17 + 164 + 69 = 250, so it reads 255 - 250 = 5.
    EXPECT_EQ(doc->Bits().at(0, 4, 3), 255 - testing::patternByte(0, 4, 3));
    // (1,1) lies inside the cut rectangle, so channel 0 reads 0 there.
    EXPECT_EQ(doc->Bits().at(0, 1, 1), 0);   // cut
}

} // namespace tq
