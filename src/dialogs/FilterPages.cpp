/*
 * Builds the table of the 41 filter pages once and answers lookups into it by index or by command
 * key. The page builder fills a caption, keys and up to three slider rows, and each with... helper
 * returns a changed copy, so every table entry is one nested expression. The table is made on the
 * first call to filterPages and then shared, and filterPage and filterPageOfKey only read it.
 */
#include "dialogs/FilterPages.h"

namespace tq {
namespace {

using Row = FilterSliderRow;
// The option label shared by the five distortion pages (Bend, Fold, Rotate, Stretch, Twirl), all
// ticked at opening.
constexpr const char* kCleanBack = "Clean back";

// Rows fill rows[0..] in order and rowCount ends as their number, so every table entry gives at
// most three, the size of rows. Keys given as {} or with one entry leave the remaining slots
// nullptr.
FilterPageRow page(const char* caption, std::array<const char*, 2> keys, std::initializer_list<Row> rows)
{
    FilterPageRow p;
    p.caption = caption;
    p.keys = keys;
    for (const Row& r : rows) p.rows[static_cast<size_t>(p.rowCount++)] = r;
    return p;
}
// Each helper takes the page by value and returns the altered copy, so they nest around page() in
// any order.
FilterPageRow withOption(FilterPageRow p, const char* label, bool ticked)
{
    p.option = label;
    p.optionDefault = ticked;
    return p;
}
// A pick page lets the user choose a point on the source preview; Lens and Light pick with
// kNoSwatches, the colour pages with both swatches and Shift with the first only.
FilterPageRow withPick(FilterPageRow p, int16_t swatches)
{
    p.pick = true;
    p.swatches = swatches;
    return p;
}
// Swatches without point picking: Contour, Sketch and Grid use it, each showing only the second
// swatch.
FilterPageRow withSwatches(FilterPageRow p, int16_t swatches)
{
    p.swatches = swatches;
    return p;
}
// Only Gamma is centred: its 0..200 slider less half the maximum reaches the member as -100..100,
// so the default 100 passes 0.
FilterPageRow centred(FilterPageRow p)
{
    p.centred = true;
    return p;
}
// Pages set by controls of their own; their row lists are empty, so rowCount stays 0.
FilterPageRow withExtra(FilterPageRow p, FilterExtra extra)
{
    p.extra = extra;
    return p;
}

// The order here is FilterPageId and must match filterPageCalls entry for entry; kPageBanks (26),
// kPageGlass (39) and kPageCurtain (40) index into it.
std::array<FilterPageRow, kFilterPageCount> makePages()
{
    // Threshold's keys are {}, so no key finds page 13; Brightness and Noise are the only pages
    // with two keys.
    return {{
        page("Colorize", {"COLORIZE"}, {{"Hue", 0, 100, 0}, {"Saturation", 0, 100, 50}, {"Luminosity", 0, 100, 100}}),
        page("Brightness", {"BRIGHTNESS", "LIGHTCUSTOM"}, {{"Level", -100, 250, 0}}),
        page("Contrast", {"CONTRAST"}, {{"Level", -100, 250, 0}}),
        page("Saturation", {"CUSTOMSATURATION"}, {{"Level", -100, 250, 0}}),
        centred(page("Gamma correction", {"GAMMA"}, {{"Gamma", 0, 200, 100}})),
        page("Diffuse", {"CUSTOMDIFFUSE"}, {{"Horizontal range", 0, 50, 2}, {"Vertical range", 0, 50, 2}}),
        page("Blur", {"CUSTOMBLUR"}, {{"Level", 0, 2, 0}}),
        page("Halftone", {"HAFTONE"}, {{"Radius", 1, 25, 1}, {"Definition", 0, 100, 50}, {"Intensity", 0, 100, 0}}),
        page("Pixelaze", {"PIXELIZE"}, {{"Pixel size", 1, 25, 2}}),
        page("Emboss", {"CUSTOMEMBOSS"}, {{"Weight", 0, 50, 10}}),
        page("Engrave", {"CUSTOMENGRAVE"}, {{"Weight", 0, 50, 10}}),
        withSwatches(page("Contour", {"CUSTOMCONTOUR"}, {{"Weight", 0, 255, 255}}), kSecondSwatchOnly),
        withSwatches(withOption(page("Sketch", {"SKETCH"}, {{"Weight", 0, 255, 255}}), "B/W", false),
                     kSecondSwatchOnly),
        page("Threshold", {}, {{"Cut value", 0, 255, 128}}),
        withPick(page("Isolate", {"ISOLATE"}, {{"Tolerance", 0, 200, 100}}), kBothSwatches),
        page("Reduction", {"REDUCTION"}, {{"Level", 0, 255, 0}}),
        withPick(page("Replace", {"REPLACE"}, {{"Tolerance", 0, 200, 100}}), kBothSwatches),
        withPick(page("Replace Hue/Saturation", {"REPLACEHUESAT"},
                      {{"Hue Tolerance", 0, 100, 50}, {"Sat. Tolerance", 0, 100, 50}, {"Apply Tolerance", 0, 200, 100}}),
                 kBothSwatches),
        withPick(page("Replace Luminous", {"REPLACELUMINOUS"},
                      {{"Lum. Tolerance", 0, 100, 50}, {"Apply Tolerance", 0, 200, 100}}),
                 kBothSwatches),
        page("Sharpen", {"CUSTOMSHARPEN"}, {{"Level", 0, 100, 0}}),
        page("Soften", {"CUSTOMSOFTEN"}, {{"Level", 0, 100, 0}}),
        withPick(page("Shift", {"SHIFT"}, {{"Shift", -255, 255, 0}, {"Tolerance", 0, 200, 100}}), kFirstSwatchOnly),
        page("Hue rotation", {"HUEROTATION"}, {{"Offset", 0, 100, 0}, {"Saturation", 0, 100, 100}}),
        page("Grey rotation", {"GREYROTATION"}, {{"Offset", 0, 100, 0}, {"Steps", 0, 100, 25}}),
        page("Hue stretch", {"HUESTRETCH"},
             {{"Offset", 0, 100, 0}, {"Saturation", 0, 100, 100}, {"Stretch factor", 0, 100, 0}}),
        page("RGB levels", {"RGBLEVELS"}, {{"Red", -255, 255, 0}, {"Green", -255, 255, 0}, {"Blue", -255, 255, 0}}),
        withExtra(page("RGB banks", {"RGBBANKS"}, {}), FilterExtra::Banks),
        withPick(page("Lens", {"LENS"}, {{"Diameter", 1, 100, 50}, {"Magnify factor", 0, 100, 50}}), kNoSwatches),
        page("Waves", {"WAVES"}, {{"Frequency", 0, 100, 25}, {"Amplitude", 1, 100, 25}, {"Start degree", 0, 360, 0}}),
        withOption(page("Bend", {"BEND"}, {{"Radius factor", -200, 200, 0}}), kCleanBack, true),
        withOption(page("Fold", {"FOLD"}, {{"Horizontal factor", -100, 100, 0}, {"Vertical factor", -100, 100, 0}}),
                   kCleanBack, true),
        withOption(page("Rotate", {"ROTATE"}, {{"Degrees", -180, 180, 0}}), kCleanBack, true),
        withOption(page("Stretch", {"STRETCH"}, {{"Horizontal factor", -100, 100, 0}, {"Vertical factor", -100, 100, 0}}),
                   kCleanBack, true),
        page("Tile", {"TILE"}, {{"Factor", 2, 50, 2}}),
        withOption(page("Twirl", {"TWIRL"}, {{"Level", -100, 100, 0}, {"Offset degrees", -180, 180, 0}}), kCleanBack,
                   true),
        withSwatches(withOption(page("Grid", {"ADDGRID"},
                                     {{"Horizontal step", 1, 250, 25}, {"Vertical step", 1, 250, 25}, {"Opacity", 0, 255, 128}}),
                                "Force margins", true),
                     kSecondSwatchOnly),
        withPick(page("Light", {"LENSFLARE"}, {{"Extension", 1, 100, 50}, {"Intensity", 0, 500, 250}, {"Definition", 0, 100, 0}}),
                 kNoSwatches),
        withOption(page("Noise", {"CUSTOMNOISE", "ADDNOISE"}, {{"Intensity", 0, 100, 25}}), "Equalized", false),
        page("Scanlines", {"ADDSCANLINES"}, {{"Opacity", 0, 255, 128}}),
        withExtra(page("Behind Glass", {"CUSTOMGLASS"}, {}), FilterExtra::Glass),
        withExtra(page("Behind Curtain", {"CUSTOMCURTAIN"}, {}), FilterExtra::Curtain),
    }};
}

} // namespace

const std::array<FilterPageRow, kFilterPageCount>& filterPages()
{
    // A function-local static, built on the first call and shared by reference afterwards; its
    // const char* fields point at string literals, which last for the whole program.
    static const std::array<FilterPageRow, kFilterPageCount> pages = makePages();
    return pages;
}

const FilterPageRow* filterPage(int32_t page)
{
    // The bounds test comes first, so for example -1 or 41 gives nullptr instead of indexing past
    // the array.
    if (page < 0 || page >= kFilterPageCount) return nullptr;
    return &filterPages()[static_cast<size_t>(page)];
}

int32_t filterPageOfKey(std::string_view key)
{
    const auto& pages = filterPages();
    // Scans every page and both of its key slots, and the first match wins. The null test skips
    // empty slots before a string_view is made from them. For example "CUSTOMNOISE" and "ADDNOISE"
    // both give 37, while "noise" gives -1 because the match is case-sensitive.
    for (size_t i = 0; i < pages.size(); ++i)
        for (const char* k : pages[i].keys)
            if (k && key == k) return static_cast<int32_t>(i);
    return -1;
}

} // namespace tq
