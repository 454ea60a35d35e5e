// Renders every function of the effects library at three settings on one
// photo-like picture into one PNG, for a person to check by eye that each
// effect looks like its name: the sheet is written to the file named by
// TQ_CONTACT_SHEET when that is set, otherwise into the test's temporary
// folder, which goes with it. The test itself checks that every call
// succeeds and that the sheet is written.
#include "EffectPictures.h"

#include "effects/library/EffectsLibrary.h"
#include "effectslib/EffectCalls.h"
#include "platform/Random.h"
#include "support/ZorveliRecorder.h"

#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tq;

// Each effect runs on a picture of this size, and the cell and sheet sizes below are computed from
// these two numbers.
constexpr int kTileW = 200;
constexpr int kTileH = 150;

// One picture of a cell: run fills dst from src and returns false when the call cannot be built or
// the library reports failure; label is drawn under the picture.
struct Tile {
    std::string label;
    std::function<bool(EffectSurface& dst, const EffectSurface& src)> run;
};

// One row entry of the sheet: a caption and exactly three tiles drawn side by side.
struct Cell {
    std::string caption;
    std::array<Tile, 3> tiles;
};

// Packs red into the low byte, green into the next and blue into the third, for components 0 to
// 255: rgb(120, 160, 215) = 120 + 40960 + 14090240 = 14131320.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int32_t kSky = rgb(120, 160, 215);
// A colour value with the top bit set; the cast keeps the unsigned literal, which is above
// INT32_MAX, as a bit pattern instead of a narrowing conversion.
constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);

// Builds the call from the effect number as effectCall maps it, so the tile shows what that number
// does; only v appears in the label, so colour and replace stay fixed across a cell.
Tile byId(int16_t id, int32_t v, int32_t c = 0, int32_t r = 0)
{
    // Captures by value because the returned lambda outlives this call; a fresh zeroed reserved
    // value is passed on every run.
    return {"v=" + std::to_string(v), [=](EffectSurface& dst, const EffectSurface& src) {
                const auto call = effectCall(id, v, c, r, src.width, src.height);
                int32_t reserved = 0;
                return call && runEffectCall(*call, dst, src, &reserved);
            }};
}

// Calls a library function with arguments given here, bypassing effectCall, for settings that the
// number-and-value route does not build.
Tile direct(ZorveliFn fn, std::vector<EffectArg> args, std::string label)
{
    return {std::move(label), [=](EffectSurface& dst, const EffectSurface& src) {
                int32_t reserved = 0;
                return callZorveli(fn, args, dst, src, &reserved);
            }};
}

// Copies the source unchanged and makes no library call, so the recording pass finds no function
// for it and it adds nothing to the set of shown functions.
Tile original()
{
    return {"original", [](EffectSurface& dst, const EffectSurface& src) {
                dst = src;
                return true;
            }};
}

// The effect applied to its own result: shows the character of an effect
// that has no setting.
Tile twice(int16_t id)
{
    return {"twice", [=](EffectSurface& dst, const EffectSurface& src) {
                const auto call = effectCall(id, 0, 0, 0, src.width, src.height);
                // Holds the first result; the second call reads it as its source. The && stops at
                // the first failure, so the second call never sees an unfilled surface.
                EffectSurface once;
                return call && runEffectCall(*call, once, src, nullptr) && runEffectCall(*call, dst, once, nullptr);
            }};
}

// For effects without a setting: the untouched picture, one application and two.
Cell plain(std::string caption, int16_t id) { return {std::move(caption), {original(), byId(id, 0), twice(id)}}; }

// Three settings of one effect sharing the same colour and replace arguments.
Cell values(std::string caption, int16_t id, int32_t a, int32_t b, int32_t c, int32_t colour = 0, int32_t replace = 0)
{
    return {std::move(caption),
            {byId(id, a, colour, replace), byId(id, b, colour, replace), byId(id, c, colour, replace)}};
}

// Cells are laid out in this order, three per row. Together their tiles must call each library
// function at least once, or the count check in the test fails, so a new library function needs a
// cell here.
std::vector<Cell> sheet()
{
    using F = ZorveliFn;
    return {
        values("Brightness", 2, -100, 60, 160),
        values("Contrast", 3, 40, 100, 200),
        values("Sharpening", 4, 20, 40, 60),
        values("Gamma", 5, 10, 25, 60),
        values("ReduceColors", 6, 30, 80, 160),
        plain("ReduceTo8Colors", 7),
        values("Shift", 8, 40, 128, 200),
        values("Saturation", 9, -255, -120, 400),
        values("Hue", 10, 60, 180, 300),
        values("ColorBalance", 11, -150, 80, 200),
        plain("WebColors", 12),
        values("MediumTones", 13, 80, 160, 255),
        {"StretchHistogram",
         {byId(14, 0), direct(F::StretchHistogram, {int32_t(7), 6.0}, "clip 6%"),
          direct(F::StretchHistogram, {int32_t(1), 4.0}, "red only")}},
        values("Cilindrical", 46, -30, 15, 30),
        plain("Blur", 17),
        {"SmartBlur",
         {direct(F::SmartBlur, {int32_t(10)}, "10"), byId(18, 0), direct(F::SmartBlur, {int32_t(60)}, "60")}},
        values("AdvancedBlur (More Blur)", 19, 2, 5, 10),
        plain("SoftnerBlur", 20),
        values("MotionBlur", 21, 0, 45, 120),
        values("FarBlur", 22, 10, 25, 50),
        values("RadialBlur", 23, 5, 15, 30),
        values("ZoomBlur", 24, 40, 100, 200),
        values("UnsharpMask", 25, 3, 6, 10),
        values("GrayScale", 27, -80, 0, 80),
        plain("Sepia", 28),
        values("AmbientLight (warm light)", 29, 100, 180, 255, rgb(255, 200, 140)),
        values("Tone (brown)", 30, 80, 160, 255, rgb(200, 150, 80)),
        plain("Diffuse", 32),
        values("Rock", 33, 2, 4, 6),
        values("ColorRandomize (Noise)", 34, -100, 60, 200),
        plain("Melt", 35),
        plain("FishEye", 36),
        values("FishEyeEx", 37, -200, 120, 255),
        values("Twirl", 38, -60, 30, 100),
        values("TwirlEx", 39, -100, 40, 100),
        values("Swirl", 40, -255, 100, 255),
        {"Make3DEffect",
         {direct(F::Make3DEffect, {int32_t(3)}, "3"), byId(41, 0), direct(F::Make3DEffect, {int32_t(12)}, "12")}},
        plain("FourCorners", 42),
        plain("Caricature", 43),
        plain("Roll", 44),
        {"PolarCoordinates", {original(), byId(45, 0), direct(F::PolarCoordinates, {int32_t(1)}, "mode 1")}},
        values("Mosaic", 47, 4, 10, 20),
        values("Waves", 48, 3, 10, 20),
        values("BlockWaves", 49, 5, 12, 20),
        values("CircularWaves", 50, 5, 10, 20),
        values("CircularWavesEx", 51, 5, 10, 20),
        values("BackDropRemoval (sky to orange)", 53, 30, 60, 100, kSky, rgb(255, 140, 0)),
        values("Emboss", 54, -200, 100, 255),
        values("Neon", 55, 0, 2, 5),
        values("DetectBorders (sky, red)", 56, 30, 60, 90, kSky, rgb(230, 0, 0)),
        values("FindEdges", 57, 0, 2, 5),
        values("NotePaper (ink, paper)", 58, 80, 120, 170, rgb(30, 30, 70), rgb(240, 235, 215)),
        {"Metallic (metal, gold, ice)", {byId(60, 0), byId(61, 60), byId(62, 120)}},
        values("Invert", 64, 0, 100, 180),
        values("Stamp (Monochrome)", 65, 0, 100, 160),
        {"RandomicalPoints",
         {byId(67, 10, kWindowBackground), byId(67, 50, rgb(255, 230, 0)), byId(67, 102, rgb(230, 0, 0))}},
        {"Solarize", {original(), byId(68, 0), direct(F::Solarize, {int32_t(1)}, "mode 1")}},
        values("Canvas", 69, 3, 6, 12),
        plain("Relief", 70),
        values("Tile (dark background)", 71, 3, 8, 20, 0, rgb(40, 40, 40)),
        values("Fragment", 72, 2, 5, 10),
        values("Fog", 73, 40, 80, 127),
        values("OilPaint", 74, 75, 150, 255),
        {"FrostGlass",
         {direct(F::FrostGlass, {int32_t(1)}, "1"), byId(75, 0), direct(F::FrostGlass, {int32_t(6)}, "6")}},
        {"RainDrops",
         {direct(F::RainDrops, {int32_t(20), int32_t(30), int32_t(80)}, "20, 30, 80"), byId(76, 0),
          direct(F::RainDrops, {int32_t(80), int32_t(15), int32_t(20)}, "80, 15, 20")}},
        {"Flip (h, v, both)", {byId(78, 0), byId(79, 0), byId(80, 0)}},
    };
}

// Copies row by row through scanLine instead of assuming QImage's row layout; the source rows are
// packed at 4 bytes per pixel, so row y starts at byte 4 * y * width, e.g. 800 * y for a 200-wide
// tile.
QImage toImage(const EffectSurface& s)
{
    QImage img(s.width, s.height, QImage::Format_RGB32);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(img.scanLine(y), s.bits.data() + 4u * size_t(y) * s.width, 4u * size_t(s.width));
    return img;
}

TEST(EffectsContactSheet, EveryFunctionAtThreeSettingsIsDrawnOnOneSheet)
{
    // Registers the real library, so tiles outside a recorder's lifetime draw actual effects.
    effects::registerEffectsLibrary();
    // Every tile starts from this same picture, and each output must keep its size.
    const EffectSurface photo = fx::photoLike(kTileW, kTileH);
    const std::vector<Cell> cells = sheet();

    // Every library function appears on the sheet.
    std::set<ZorveliFn> shown;
    for (const Cell& cell : cells)
        for (const Tile& t : cell.tiles) {
            // While rec lives, library calls go to the recorder, so this pass only learns which
            // function each tile calls and draws nothing.
            const auto call = [&]() -> std::optional<ZorveliFn> {
                // The function a tile calls is found by running it against
                // the recording double.
                ZorveliRecorder rec;
                EffectSurface out;
                t.run(out, photo);
                // Tiles that call nothing, such as original, give no function; twice records the
                // same function twice, so the first call is enough.
                if (rec.calls().empty()) return std::nullopt;
                return rec.calls().front().function;
            }();
            if (call) shown.insert(*call);
        }
    // shown holds distinct functions, so equality means each library function appears on the sheet
    // at least once.
    EXPECT_EQ(int(shown.size()), kZorveliFunctionCount);

    constexpr int kPerRow = 3, kGap = 6, kLabel = 16, kCaption = 18;
    // With 200 by 150 tiles: cellW = 600 + 12 = 612 and cellH = 18 + 150 + 16 = 184.
    const int cellW = 3 * kTileW + 2 * kGap, cellH = kCaption + kTileH + kLabel;
    // Rounds up so a partly filled last row is still drawn: 7 cells give (7 + 2) / 3 = 3 rows.
    const int rows = (int(cells.size()) + kPerRow - 1) / kPerRow;
    // Width is three cells plus four margins of 18 px: 3 * 612 + 4 * 18 = 1908; each row takes
    // cellH plus 12 px, with a further 12 px at the bottom.
    QImage sheetImage(kPerRow * cellW + (kPerRow + 1) * 3 * kGap, rows * (cellH + 2 * kGap) + 2 * kGap,
                      QImage::Format_RGB32);
    // The grey shows in the gaps between tiles and behind the text.
    sheetImage.fill(QColor(236, 236, 236));
    QPainter painter(&sheetImage);
    QFont font = painter.font();
    // A pixel size keeps the text inside the 16 and 18 px bands whatever the screen's DPI.
    font.setPixelSize(12);
    painter.setFont(font);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Column from i % 3, row from i / 3: cell 4 sits at column 1, x = 18 + 630 = 648, and row
        // 1, y = 12 + 196 = 208.
        const int cx = 3 * kGap + int(i % kPerRow) * (cellW + 3 * kGap);
        const int cy = 2 * kGap + int(i / kPerRow) * (cellH + 2 * kGap);
        painter.setPen(Qt::black);
        // The caption's baseline sits 5 px above the top of the tiles.
        painter.drawText(cx, cy + kCaption - 5, QString::fromStdString(cells[i].caption));
        for (int k = 0; k < 3; ++k) {
            const Tile& t = cells[i].tiles[k];
            // Reseeded before each tile, so any effect drawing from programRandom() gives the same
            // tile on each run, whatever tiles ran before it.
            programRandom().seed(20240601);
            EffectSurface out;
            // Stops the test at the first failing tile; the message names its cell and label.
            ASSERT_TRUE(t.run(out, photo)) << cells[i].caption << " " << t.label;
            // The size checks keep toImage from reading past out.bits and keep each tile inside
            // its 200 by 150 slot.
            ASSERT_EQ(out.width, photo.width);
            ASSERT_EQ(out.height, photo.height);
            const int tx = cx + k * (kTileW + kGap);
            painter.drawImage(tx, cy + kCaption, toImage(out));
            painter.setPen(QColor(60, 60, 60));
            // The label's baseline sits 4 px above the bottom of the cell.
            painter.drawText(tx, cy + kCaption + kTileH + kLabel - 4, QString::fromStdString(t.label));
        }
    }
    // The painter must be ended before the sheet is written.
    painter.end();
    // Removed with its contents when the test ends, so without the variable the sheet is discarded
    // after being written.
    QTemporaryDir folder;
    const char* wanted = std::getenv("TQ_CONTACT_SHEET");
    // An empty TQ_CONTACT_SHEET counts as unset.
    const QString path = wanted && *wanted ? QString::fromLocal8Bit(wanted) : folder.filePath("effects_contact_sheet.png");
    // At zlib's quickest level: at its usual one, its work over the whole
    // sheet is most of the test's.
    QImageWriter writer(path, "png");
    writer.setCompression(1);
    // On failure, reports the path and Qt's own error text.
    ASSERT_TRUE(writer.write(sheetImage)) << path.toStdString() << ": " << writer.errorString().toStdString();
}

} // namespace
