/*
 * Holds the optimised save's model: the preset table, the option changes, and the two conversions
 * that write a file and read it back as a preview. The dialog calls chooseWebSavePreset first,
 * then the map, colour mode, dither and interlace choices; each rewrites fields of the shared
 * WebSaveState. OptimizeToFile then reads those fields and runs the ColorReducer. It uses one call
 * when no flip or invert is ticked, and a chain of steps when one is. OptimizeJpegToFile writes
 * through mBitmap::saveJpegOfQuality instead. Both check the target first and, for an estimate
 * (final 0), delete the old file before writing.
 */
#include "export/WebSave.h"

#include "program/SizeLabel.h"
#include "colorreducer/ColorReducer.h"
#include "picturefiles/formats/OptimisedSaveFiles.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "platform/Folders.h"
#include "platform/PictureFiles.h"

#include <cerrno>
#include <cmath>
#include <filesystem>

namespace tq {

namespace {

// Each list has a fixed size of 6, and entries past its last name are null. chooseWebSavePreset
// skips the nulls, and chooseWebSaveMap treats an item that lands on one as no map. Here entries
// 2..5 are null.
constexpr std::array<const char*, 6> kTwoColourMaps = {"MS Map", "Fixed Color"};
constexpr std::array<const char*, 6> kFixedOnly = {"Fixed Color"};
constexpr std::array<const char*, 6> kFewColourMaps = {"Optimal", "Fixed Color", "Fixed Grey"};
constexpr std::array<const char*, 6> kSixteenColourMaps = {"MS Map", "Optimal", "Fixed Color", "VGA", "Fixed Grey"};
constexpr std::array<const char*, 6> kFullMaps = {"MS Map",           "Optimal", "Fixed Color",
                                                  "216 InternetSafe", "MS 256",  "Fixed Grey"};
constexpr std::array<const char*, 6> kMsMapOnly = {"MS Map"};
constexpr std::array<const char*, 6> kNoMaps = {};

} // namespace

// caption, JPEG, bits, kind, save format, palette, maps, any map is the first,
// MS Map stops dither, depth text, JPEG item
const std::array<WebSavePreset, 24> WebSavePresets = {{
    {"GIF-2 Colors", false, 1, -1, -1, 0x8000, kTwoColourMaps, false, true, "2 Colors", -1},
    {"GIF-4 Colors", false, 2, -1, -1, 0x8000, kFixedOnly, true, false, "4 Colors", -1},
    {"GIF-8 Colors", false, 3, -1, -1, 0x4000, kFewColourMaps, false, false, "8 Colors", -1},
    {"GIF-16 Colors", false, 4, -1, -1, 0x4000, kSixteenColourMaps, false, false, "16 Colors", -1},
    {"GIF-32 Colors", false, 5, -1, -1, 0x4000, kFewColourMaps, false, false, "32 Colors", -1},
    {"GIF-64 Colors", false, 6, -1, -1, 0x4000, kFewColourMaps, false, false, "64 Colors", -1},
    {"GIF-128 Colors", false, 7, -1, -1, 0x4000, kFewColourMaps, false, false, "128 Colors", -1},
    {"GIF-256 Colors", false, 8, -1, -1, 0x4000, kFullMaps, false, false, "256 Colors", -1},
    {"BMP-2 Colors", false, 1, 0, 0, 0x8000, kTwoColourMaps, false, true, "2 Colors", -1},
    {"BMP-16 Colors", false, 4, 0, 0, 0x4000, kSixteenColourMaps, false, false, "16 Colors", -1},
    {"BMP-256 Colors", false, 8, 0, 0, 0x4000, kFullMaps, false, false, "256 Colors", -1},
    {"BMP-16 bit", false, 16, 0, 0, 0x1000, kMsMapOnly, true, true, "16 bit", -1},
    {"BMP-24 bit", false, 24, 0, 0, 0x1000, kMsMapOnly, true, true, "24 bit", -1},
    {"PNG-8 bit", false, 8, 0, 1, 0x4000, kFullMaps, false, false, "8 bit", -1},
    {"PNG-24 bit", false, 24, 0, 1, 0x1000, kMsMapOnly, true, true, "24 bit", -1},
    {"JPEG - Low Quality", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 0},
    {"JPEG - Average Quality", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 1},
    {"JPEG - Normal Quality", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 2},
    {"JPEG - Good Quality", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 3},
    {"JPEG - Superb Quality", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 4},
    {"JPEG - Custom Quality ..", true, 0, 0, -1, 0, kNoMaps, false, false, nullptr, 5},
    // Reduced to 16 bits per pixel although its caption and depth say 24.
    {"TGA-24 bit (Compressed)", false, 16, 0, 2, 0x1000, kMsMapOnly, true, true, "24 bit", -1},
    {"TGA-24 bit (Uncompressed)", false, 24, 0, 2, 0x1000, kMsMapOnly, true, true, "24 bit", -1},
    {"TIFF-24 bit (Uncompressed)", false, 24, 0, 3, 0x1000, kMsMapOnly, true, true, "24 bit", -1},
}};

// Only the value 1 counts, so a greyed box (2) adds nothing. For example, FlipV 1, FlipH 0 and
// Invert 2 give 0x1010000.
int32_t webSaveTransformFlags(const WebSaveChecks& checks)
{
    int32_t flags = 0;
    if (checks.FlipV == 1) flags |= kWebSaveFlipVertical;
    if (checks.FlipH == 1) flags |= kWebSaveFlipHorizontal;
    if (checks.Invert == 1) flags |= kWebSaveInvert;
    return flags;
}

void completeFixedPalette(WebSaveState& state)
{
    // Only exactly 0x8000 is completed, so VGA (0x8210) and the other fixed maps stay as they are.
    // BitDepth 2 gives 0x8004. A depth outside 0..30 leaves the value unchanged.
    if (state.PaletteFlags == 0x8000 && state.BitDepth >= 0 && state.BitDepth < 31)
        state.PaletteFlags |= int32_t(1) << state.BitDepth;
}

// ---- Option changes ----------------------------------------------------------

PresetChoice chooseWebSavePreset(WebSaveState& state, int index, bool interlaced)
{
    PresetChoice choice;
    // An index out of range changes no preset field, but dither and colour mode are still reset
    // and resetOptions is set.
    if (index >= 0 && index < int(WebSavePresets.size())) {
        const WebSavePreset& p = WebSavePresets[size_t(index)];
        // JPEG returns before the reset, so state is untouched and resetOptions stays false.
        if (p.jpeg) {
            // The quality item converts; the colour-reduction fields stay.
            choice.jpeg = true;
            choice.jpegItem = p.jpegItem;
            return choice;
        }
        choice.fillMaps = true;
        for (const char* m : p.maps)
            if (m) choice.maps.emplace_back(m);
        state.BitDepth = p.bits;
        state.PaletteFlags = p.paletteFlags;
        state.DepthText = p.depthText;
        // Kind 0 is a BMP-route preset written in saveFormat. Kind -1 is GIF: SaveFormat keeps its
        // old value and the interlace box picks the kind.
        if (p.outputKind == 0) {
            state.OutputKind = 0;
            state.SaveFormat = p.saveFormat;
        } else {
            choice.showInterlaced = true;
            state.OutputKind = interlaced ? ColorReducer::kOutputGifInterlaced : ColorReducer::kOutputGif;
        }
    }
    // These zeros match the "None" and "Colors" items the dialog selects when resetOptions is set.
    state.DitherFlags = 0;
    state.ColorMode = 0;
    choice.resetOptions = true;
    return choice;
}

MapChoice chooseWebSaveMap(WebSaveState& state, int presetIndex, int mapItem)
{
    MapChoice choice;
    // A JPEG or out-of-range preset skips the map lookup, but completeFixedPalette below still
    // runs.
    if (presetIndex >= 0 && presetIndex < int(WebSavePresets.size()) && !WebSavePresets[size_t(presetIndex)].jpeg) {
        const WebSavePreset& p = WebSavePresets[size_t(presetIndex)];
        // A preset with anyMapIsFirst maps every item to index 0. For "GIF-4 Colors" that is
        // "Fixed Color".
        const int item = p.anyMapIsFirst ? 0 : mapItem;
        const char* name = item >= 0 && item < int(p.maps.size()) ? p.maps[size_t(item)] : nullptr;
        if (name) {
            // Found by name. Every name in the preset lists appears here once, and a name not
            // found would leave PaletteFlags as it was.
            for (const WebSaveItem& m : WebSaveMaps)
                if (std::string(m.text) == name) state.PaletteFlags = m.value;
            // For example, "GIF-2 Colors" with item 0 sets PaletteFlags to 0x1000 and puts dither
            // on "None".
            if (p.msMapStopsDither && std::string(name) == "MS Map") {
                choice.ditherDisabled = true;
                state.DitherFlags = 0;
            }
        }
    }
    // With "GIF-2 Colors" and item 1 ("Fixed Color"), 0x8000 becomes 0x8002 here.
    completeFixedPalette(state);
    return choice;
}

void chooseWebSaveColorMode(WebSaveState& state, int item)
{
    // An item outside the list leaves ColorMode unchanged.
    if (item >= 0 && item < int(WebSaveColorModeItems.size()))
        state.ColorMode = WebSaveColorModeItems[size_t(item)].value;
}

void chooseWebSaveDither(WebSaveState& state, int item)
{
    if (item >= 0 && item < int(WebSaveDitherItems.size())) state.DitherFlags = WebSaveDitherItems[size_t(item)].value;
}

void chooseWebSaveInterlaced(WebSaveState& state, bool checked)
{
    // This sets the kind whatever the preset is; the dialog offers the box only when
    // showInterlaced was returned.
    state.OutputKind = checked ? ColorReducer::kOutputGifInterlaced : ColorReducer::kOutputGif;
}

// ---- Conversions ------------------------------------------------------------

std::string webSaveSizeText(uint64_t bytes, const char* unit)
{
    // 1536 bytes with " KB" give "2 KB".
    return std::to_string(KilobytesNearest(bytes)) + unit;
}

std::string newWebSaveEstimateFile() { return uniquePictureTempName(platform::kTempBitmapName); }

namespace {

bool fileSize(const std::string& path, uint64_t& size)
{
    std::error_code ec;
    // This overload reports errors through ec instead of throwing; a missing file gives false.
    const auto n = std::filesystem::file_size(path, ec);
    if (ec) return false;
    size = uint64_t(n);
    return true;
}

// The file the optimised save wrote, read back by reader for its preview.
std::optional<DibRecord> readBack(const std::string& path, const mBitmap::ReadRoute& reader)
{
    // A failed read gives nothing, so the dialog keeps the preview it had.
    const OpenedPixels opened = readPicture({path, {}, reader});
    if (!opened.ok) return std::nullopt;
    return DibRecord::fromPixels(opened.pixels);
}

// A file written: its size and the type and size texts, shown; false
// (nothing shown) when its size cannot be read.
bool showWritten(WebSaveResult& result, const std::string& path, const std::string& typeText, const char* unit)
{
    // written is set before the size is read. A file whose size cannot be read counts as written
    // but not shown.
    result.written = true;
    uint64_t size = 0;
    if (!fileSize(path, size)) return false;
    result.shown = true;
    result.fileSize = size;
    result.typeText = typeText;
    result.sizeText = webSaveSizeText(size, unit);
    return true;
}

// A target that is not a regular file, or that the user may not write, is
// refused before any conversion, with the reason as the status text; true
// when it was.
// A write of path that failed, with the system's reason error (0: none).
void writeFailed(WebSaveResult& result, const std::string& path, int error)
{
    result.writeFailed = true;
    result.statusText = saveErrorText(path, error);
    // saveErrorText may return an empty string; the generic text then stands in its place.
    if (result.statusText.empty()) result.statusText = kWebSaveWriteFailed;
}

bool refuseTarget(WebSaveResult& result, const std::string& path)
{
    // An empty refusal means the target is accepted.
    result.statusText = saveTargetRefusal(path);
    result.refused = !result.statusText.empty();
    return result.refused;
}

} // namespace

WebSaveResult OptimizeToFile(WebSaveState& state, const DibRecord& picture, const WebSaveChecks& checks,
                             const std::string& path, int16_t final)
{
    WebSaveResult result;
    // The check comes before the estimate's delete, so a refused path is left alone.
    if (refuseTarget(result, path)) return result;
    ColorReducer reducer;
    // An estimate deletes any old file first; a real save keeps it until it is replaced.
    if (final == 0) removeFileQuietly(path);
    // chooseWebSavePreset does not complete the palette. The first conversion after "GIF-4 Colors"
    // turns its 0x8000 into 0x8004 here.
    completeFixedPalette(state);
    const int32_t transform = webSaveTransformFlags(checks);

    const bool bmp = state.OutputKind == ColorReducer::kOutputBmp;
    // A BMP-route SaveFormat outside BMP, PNG, TGA and TIFF is refused before any reduction.
    if (bmp && (state.SaveFormat < 0 || state.SaveFormat > 3)) {
        result.statusText = kWebSaveCannotApply;
        return result;
    }
    // A BMP is written in its format by FreeImage from the reducer's result
    // (mBitmap::saveReduced): no file of it is written or read on the way.
    int32_t status = 0;
    // errno is cleared so that reducerError can only come from the reducer's own calls.
    errno = 0;
    if (transform == 0) {
        // The BMP kind keeps its result inside the reducer for saveReduced; the GIF kinds are
        // reduced straight to path.
        status = bmp ? reducer.Reduce(picture, state.OutputKind, state.ColorMode, state.BitDepth, state.PaletteFlags,
                                      state.DitherFlags)
                     : reducer.ReduceToFile(picture, path, state.OutputKind, state.ColorMode, state.BitDepth,
                                            state.PaletteFlags, state.DitherFlags, -1, -1, -1, -1);
    } else {
        // Each step runs only when the one before returned nonzero, so the first failure leaves
        // status 0.
        status = reducer.SetConversion(state.OutputKind, state.ColorMode, state.BitDepth, state.PaletteFlags,
                                       state.DitherFlags);
        if (status) status = reducer.SetSource(picture, -1, -1, -1, -1);
        if (status) status = reducer.SetTransform(transform, 0, 0);
        if (status) status = reducer.Convert();
        if (status) {
            switch (state.OutputKind) {
            // A BMP stays in the reducer; any other unknown kind counts as a failure.
            case ColorReducer::kOutputBmp: break;
            case ColorReducer::kOutputGif: status = reducer.SaveGif(path); break;
            case ColorReducer::kOutputGifInterlaced: status = reducer.SaveGifInterlaced(path); break;
            default: status = 0; break;
            }
        }
    }
    // A conversion that was made but not written is a failed write.
    const int reducerError = errno;
    // The format is looked up for SaveFormat on the BMP route and for 0 otherwise; only the BMP
    // route reads it below.
    const std::optional<mBitmap::ReducedFormat> format = mBitmap::reducedFormat(bmp ? state.SaveFormat : 0);
    if (!status) {
        // converted() separates a reduction that succeeded but failed to write from one that could
        // not be made.
        if (reducer.converted())
            writeFailed(result, path, reducerError);
        else
            result.statusText = kWebSaveCannotApply;
        return result;
    }
    if (bmp) {
        // NotMade and NotWritten are reported differently: NotMade as a format that cannot be
        // applied, NotWritten with the system's errno.
        const mBitmap::OptimisedWrite written = mBitmap::saveReduced(reducer, state.SaveFormat, path);
        if (written == mBitmap::OptimisedWrite::NotMade) {
            result.statusText = kWebSaveCannotApply;
            return result;
        }
        if (written == mBitmap::OptimisedWrite::NotWritten) {
            writeFailed(result, path, errno);
            return result;
        }
    }
    // The type text comes from the format on the BMP route and is "GIF" otherwise; the unit is "
    // KB".
    if (!showWritten(result, path, bmp ? format->type : "GIF", " KB")) return result;
    result.depthText = state.DepthText;
    if (!bmp) {
        mBitmap::ReadRoute gif;
        gif.reader = mBitmap::Reader::Gif;
        result.preview = readBack(path, gif);
    } else {
        result.preview = readBack(path, format->readBack);
        // SaveFormat 1..3 (PNG, TGA, TIFF) are drawn over the old preview; a plain BMP replaces
        // it.
        result.previewDrawnOver = state.SaveFormat != 0;
    }
    return result;
}

WebSaveResult OptimizeJpegToFile(WebSaveState& state, const DibRecord& picture, const std::string& path,
                                 int32_t quality, int16_t final)
{
    WebSaveResult result;
    if (refuseTarget(result, path)) return result;
    if (final == 0) removeFileQuietly(path);
    const mBitmap::OptimisedWrite written = mBitmap::saveJpegOfQuality(picture, path, quality);
    if (written == mBitmap::OptimisedWrite::NotMade) {
        result.statusText = kWebSaveCannotApply;
        return result;
    }
    // The quality is recorded once something was made, even when writing it then fails.
    state.JpegQuality = quality;
    if (written == mBitmap::OptimisedWrite::NotWritten) {
        writeFailed(result, path, errno);
        return result;
    }
    // The unit here is " Kb", not the " KB" that OptimizeToFile uses.
    if (!showWritten(result, path, "JPG", " Kb")) return result;
    result.depthText = "24 bit";
    // FreeImage decodes the JPEG for the preview faster than the platform's loader.
    result.preview = readBack(path, mBitmap::jpegReadBack());
    return result;
}

} // namespace tq
