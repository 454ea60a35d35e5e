/*
 * Holds the whole menu bar as one constexpr table of MenuItemRow. Small row makers fill in the
 * fixed fields for each kind of item: separator, submenu header, Exec or Static key command, layer
 * effect, direct action and web page. BuildMainMenus reads the rows in order through menuTable(),
 * and a compile-time check makes sure each submenu item follows its header. At click time
 * MenuClick routes a row to the CommandSink. It drops separators and headers, applies the row's
 * gate and label in a fixed order, then sends the key, effect id or direct action according to the
 * row's send kind. findMenuItem and MenuItemLabel let other code find a row by control array and
 * index and rebuild its step label.
 */
#include "mainwindow/MenuTable.h"

#include <array>
#include <string_view>

namespace tq {

namespace {

// Captions in bar order; the & marks the mnemonic letter, and "&&" in later captions is a literal
// ampersand. Position i here must match the Top value i below, since rows store that value and
// BuildMainMenus uses it to index MainMenus::top.
constexpr std::array<const char*, 13> kTops = {
    "&File", "E&dit", "A&djust", "Filters &1", "Filters &2", "Dis&tortions", "&Deformations",
    "&Colors 1", "C&olors 2", "Ca&pture", "Wa&llpaper", "&Windows", "&About",
};

// Plain enumerators 0 to 12 in the order of kTops, passed to the makers as int menu.
enum Top { File, Edit, Adjust, Filters1, Filters2, Distortions, Deformations, Colors1, Colors2,
           Capture, Wallpaper, Windows, About };

using S = MenuSend;
using L = MenuLabel;
using G = MenuGate;
using D = MenuDirect;

// An item of a top menu itself, not of a submenu.
constexpr const char* top = nullptr;

// Row makers, so each row of the table reads like the menu item it is: its
// menu (top, or the caption of its submenu), its control array and index,
// its caption and shortcut, and what a click on it does.
constexpr MenuItemRow sep(int menu, const char* parent, const char* array = "", int index = -1)
{
    // Caption "-" with send None, so MenuClick returns at its first test for these rows. The
    // defaults "" and -1 are used by unnamed separators.
    return {menu, parent, array, index, "-", "", S::None, "", 0, L::None, G::None, D::None, true, ""};
}
constexpr MenuItemRow sub(int menu, const char* parent, const char* name, const char* caption)
{
    // The name goes in the array field and becomes the QMenu's object name and its key in
    // MainMenus::submenus. The caption is what the submenu's items give as parent, and the
    // compile-time check matches on it.
    return {menu, parent, name, -1, caption, "", S::Submenu, "", 0, L::None, G::None, D::None, true, ""};
}
constexpr MenuItemRow exec(int menu, const char* parent, const char* array, int index, const char* caption,
                           const char* shortcut, const char* key, L label = L::None, G gate = G::None)
{
    // The key string reaches sink.MenuExec. With the default label None no step label is stored;
    // L::Caption or the Replace/Swap kinds make MenuClick store one before sending. The effect id
    // stays 0.
    return {menu, parent, array, index, caption, shortcut, S::Exec, key, 0, label, gate, D::None, true, ""};
}
constexpr MenuItemRow stat(int menu, const char* parent, const char* array, int index, const char* caption,
                           const char* shortcut, const char* key)
{
    // Like exec but sent to MenuStatic. These rows have no label and no gate, so MenuClick sends
    // them whether or not a document is active.
    return {menu, parent, array, index, caption, shortcut, S::Static, key, 0, L::None, G::None, D::None, true, ""};
}
// Effect id base + index: a click stores the caption as the step's label
// and sends nothing while no document is active. An item defined hidden is
// never shown, so its id is not reachable from the menus.
constexpr MenuItemRow effect(int menu, const char* parent, const char* array, int base, int index,
                             const char* caption, const char* shortcut = "", bool visible = true)
{
    // The id is base + index; for example, LayerDistortion base 32 with index 8 ("Swirl") sends
    // 40. The table's effect ids run 2–14, 16–24, 27–30, 32–47, 48–51, 53–58, 64–76 and 78–80, so
    // no two effect rows share an id. Passing visible = false makes BuildMainMenus hide and
    // disable the item.
    return {menu, parent, array, index, caption, shortcut, S::Effect, "", base + index,
            L::Caption, G::DocumentAfterLabel, D::None, visible, ""};
}
constexpr MenuItemRow direct(int menu, const char* parent, const char* array, int index, const char* caption,
                             const char* shortcut, D action, L label = L::None, G gate = G::None)
{
    // No key and effect id 0; MenuDirectAction receives the action together with the whole row. A
    // label and gate can be given, as "Bump Mapping..." does with Caption and DocumentFirst.
    return {menu, parent, array, index, caption, shortcut, S::Direct, "", 0, label, gate, action, true, ""};
}
// One of the publisher's pages, by its path on the site.
constexpr MenuItemRow page(int menu, const char* parent, const char* array, int index, const char* caption,
                           const char* path)
{
    // The path is kept in the row's last field and sent through MenuDirectAction as a WebPage
    // action, along with the row that carries it.
    return {menu, parent, array, index, caption, "", S::Direct, "", 0, L::None, G::None, D::WebPage, true, path};
}

// Every item of the bar in menu order, a submenu's header just before its
// own items.
constexpr MenuItemRow kMenuRows[] = {
    // ---- &File
    stat(File, top, "FILE", 0, "New", "Ctrl+N", "NEW"),
    stat(File, top, "FILE", 1, "Open", "Ctrl+O", "OPEN"),
    exec(File, top, "FILE", 2, "From Clipboard", "", "CREATEFROMCLIPBOARD"),
    sep(File, top, "FILE", 3),
    stat(File, top, "FILE", 4, "Close", "", "CLOSE"),
    sep(File, top, "FILE", 5),
    stat(File, top, "FILE", 6, "Save", "Ctrl+S", "SAVE"),
    stat(File, top, "FILE", 7, "Save As", "", "SAVEAS"),
    stat(File, top, "FILE", 14, "Optimize Save...", "", "IMAGESAVEOPTIONS"),
    sep(File, top, "FILE", 15),
    stat(File, top, "PRINTER", 1, "Printer Set up", "", "PRINTERSETUP"),
    exec(File, top, "PRINTER", 2, "Print", "Ctrl+P", "PRINT"),
    sep(File, top, "PRINT", 3),
    sub(File, top, "mnuRecent", "Recent"),
    sep(File, top),
    direct(File, top, "mnuExit", -1, "Exit", "", D::Exit),

    // ---- E&dit
    exec(Edit, top, "EDIT", 0, "Undo", "Ctrl+Z", "UNDO"),
    exec(Edit, top, "EDIT", 1, "Redo", "Ctrl+Y", "REDO"),
    sep(Edit, top, "EDIT", 2),
    exec(Edit, top, "EDIT", 3, "Cut", "Ctrl+X", "CUT"),
    exec(Edit, top, "EDIT", 4, "Copy", "Ctrl+C", "COPY"),
    exec(Edit, top, "EDIT", 5, "Paste", "Ctrl+V", "PASTE"),
    sep(Edit, top, "EDIT", 6),
    exec(Edit, top, "EDIT", 7, "Create New Copy", "", "CREATENEWCOPY"),
    exec(Edit, top, "EDIT", 8, "Copy Image to Clipboard", "", "COPYIMAGETOCLIPBOARD"),
    exec(Edit, top, "EDIT", 9, "Create From Clipboard", "Ctrl+H", "CREATEFROMCLIPBOARD"),
    sep(Edit, top, "EDIT", 10),
    exec(Edit, top, "EDIT", 11, "Select All", "Ctrl+A", "SELECTALL"),
    exec(Edit, top, "EDIT", 12, "Select None", "Del", "SELECTNONE"),
    exec(Edit, top, "EDIT", 13, "Invert Selection", "Shift+Ins", "INVERTSELECTION"),
    sep(Edit, top, "EDIT", 14),
    exec(Edit, top, "EDIT", 15, "Load Selection...", "", "LOADSELECTION"),
    exec(Edit, top, "EDIT", 16, "Save Selection...", "", "SAVESELECTION"),
    sep(Edit, top, "EDIT", 17),
    exec(Edit, top, "EDIT", 18, "Crop", "Ctrl+K", "CROP"),
    exec(Edit, top, "EDIT", 19, "Create Crop as New Image", "Shift+Del", "NEWIMAGEFROMCROP"),
    sep(Edit, top, "EDIT", 20),
    exec(Edit, top, "EDIT", 21, "Image Properties               ", "F2", "IMAGEPROPERTIES"),
    stat(Edit, top, "EDIT", 22, "Preference...", "", "OPTIONS"),

    // ---- A&djust
    exec(Adjust, top, "IMAGE", 0, "Size ...", "Ctrl+T", "IMAGESIZE", L::Caption),
    exec(Adjust, top, "IMAGE", 1, "Canvas ...", "Ctrl+B", "CANVASSIZE", L::Caption),
    exec(Adjust, top, "IMAGE", 2, "Orientation ...", "Ctrl+D", "IMAGEORIENTATION", L::Caption),
    exec(Adjust, top, "IMAGE", 3, "Rotation ...", "Ctrl+J", "IMAGEROTATE", L::Caption),
    sep(Adjust, top, "IMAGE", 4),
    exec(Adjust, top, "ADJUSTMENT", 0, "Levels...", "", "REDUCTION", L::Caption),
    exec(Adjust, top, "ADJUSTMENT", 1, "Saturation...", "", "CUSTOMSATURATION", L::Caption),
    exec(Adjust, top, "ADJUSTMENT", 2, "Brightness...", "", "BRIGHTNESS", L::Caption),
    exec(Adjust, top, "ADJUSTMENT", 3, "Contrast...", "", "CONTRAST", L::Caption),
    exec(Adjust, top, "ADJUSTMENT", 4, "Gamma...", "", "GAMMA", L::Caption),
    sep(Adjust, top),
    direct(Adjust, top, "mnuRestore", -1, "Revert to Original  ", "", D::RevertToOriginal),
    sep(Adjust, top),
    sub(Adjust, top, "mnuZoomP", "Zoom +"),
    exec(Adjust, "Zoom +", "ZoomP", 0, "200 %", "", "200"),
    exec(Adjust, "Zoom +", "ZoomP", 1, "300 %", "", "300"),
    exec(Adjust, "Zoom +", "ZoomP", 2, "400 %", "", "400"),
    exec(Adjust, "Zoom +", "ZoomP", 3, "500 %", "", "500"),
    exec(Adjust, "Zoom +", "ZoomP", 4, "600 %", "", "600"),
    exec(Adjust, "Zoom +", "ZoomP", 5, "700 %", "", "700"),
    sub(Adjust, top, "mnuQualitySizing", "Quality Sizing"),
    exec(Adjust, "Quality Sizing", "AA", 0, "2x", "", "2x", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 1, "3x", "", "3x", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 2, "4x", "", "4x", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 3, "5x", "", "5x", L::Caption),
    sep(Adjust, "Quality Sizing", "AA", 4),
    exec(Adjust, "Quality Sizing", "AA", 5, "x/2", "", "x2", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 6, "x/3", "", "x3", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 7, "x/4", "", "x4", L::Caption),
    exec(Adjust, "Quality Sizing", "AA", 8, "x/5", "", "x5", L::Caption),
    exec(Adjust, top, "ORIGINAL", -1, "Original Size", "", "100"),
    sep(Adjust, top),
    effect(Adjust, top, "LayerFlip", 78, 0, "Flip Horizontal"),
    effect(Adjust, top, "LayerFlip", 78, 1, "Flip Vertical"),
    effect(Adjust, top, "LayerFlip", 78, 2, "Flip Horizontal && Vertical"),

    // ---- Filters &1
    direct(Filters1, top, "mnuUserFilters", -1, "User Defined Filters...", "", D::UserFilters),
    sep(Filters1, top),
    sub(Filters1, top, "mnuLayerAdjustment", "Adjustment"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 0, "Brightness...", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 1, "Contrast", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 2, "Sharpening", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 3, "Gamma", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 4, "Reduce Colors", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 5, "Reduce to 8 colors", "", false),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 6, "Shift Effect"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 7, "Saturation"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 8, "Hue Adjustment"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 9, "Color Balance"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 10, "WebColors Mode"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 11, "Medium Tones"),
    effect(Filters1, "Adjustment", "LayerAdjustment", 2, 12, "Stretch Histogram"),
    sub(Filters1, top, "mnuLayerBlur", "Blur"),
    effect(Filters1, "Blur", "LayerBlur", 16, 0, "Anti-Alias", "", false),
    effect(Filters1, "Blur", "LayerBlur", 16, 1, "Simple"),
    effect(Filters1, "Blur", "LayerBlur", 16, 2, "Smart"),
    effect(Filters1, "Blur", "LayerBlur", 16, 3, "Heavy..."),
    effect(Filters1, "Blur", "LayerBlur", 16, 4, "Softner..."),
    effect(Filters1, "Blur", "LayerBlur", 16, 5, "Motion..."),
    effect(Filters1, "Blur", "LayerBlur", 16, 6, "Far..."),
    effect(Filters1, "Blur", "LayerBlur", 16, 7, "Radial..."),
    effect(Filters1, "Blur", "LayerBlur", 16, 8, "Zoom.."),
    sub(Filters1, top, "mnuLayerTones", "Tones"),
    effect(Filters1, "Tones", "LayerTones", 27, 0, "Gray Tones"),
    effect(Filters1, "Tones", "LayerTones", 27, 1, "Sepia Effect"),
    effect(Filters1, "Tones", "LayerTones", 27, 2, "Ambient Light"),
    effect(Filters1, "Tones", "LayerTones", 27, 3, "Tone Adjustment"),
    sub(Filters1, top, "mnuLayerWaves", "Waves"),
    effect(Filters1, "Waves", "LayerWaves", 48, 0, "Simple..."),
    effect(Filters1, "Waves", "LayerWaves", 48, 1, "Block..."),
    effect(Filters1, "Waves", "LayerWaves", 48, 2, "Circular..."),
    effect(Filters1, "Waves", "LayerWaves", 48, 3, "Circular Enhanced..."),
    sub(Filters1, top, "mnuLayerBorders", "Borders"),
    effect(Filters1, "Borders", "LayerBorders", 53, 0, "Backdrop Removal"),
    effect(Filters1, "Borders", "LayerBorders", 53, 1, "Emboss / Engrave"),
    effect(Filters1, "Borders", "LayerBorders", 53, 2, "Neon"),
    effect(Filters1, "Borders", "LayerBorders", 53, 3, "Detect Borders"),
    effect(Filters1, "Borders", "LayerBorders", 53, 4, "Find Edges"),
    effect(Filters1, "Borders", "LayerBorders", 53, 5, "Note Paper"),
    sep(Filters1, top),
    effect(Filters1, top, "LayerEffects", 64, 0, "Invertion Adjustment"),
    effect(Filters1, top, "LayerEffects", 64, 1, "Monochrome", "Ctrl+M"),
    effect(Filters1, top, "LayerEffects", 64, 2, "Replace Color", "", false),
    effect(Filters1, top, "LayerEffects", 64, 3, "Random Points"),
    effect(Filters1, top, "LayerEffects", 64, 4, "Solarize"),
    effect(Filters1, top, "LayerEffects", 64, 5, "Canvas Adjustment"),
    effect(Filters1, top, "LayerEffects", 64, 6, "Relief"),
    effect(Filters1, top, "LayerEffects", 64, 7, "Tile Effect", "Ctrl+Q"),
    effect(Filters1, top, "LayerEffects", 64, 8, "Fragment"),
    effect(Filters1, top, "LayerEffects", 64, 9, "Fog Effect"),
    effect(Filters1, top, "LayerEffects", 64, 10, "Oil Paint"),
    effect(Filters1, top, "LayerEffects", 64, 11, "Frost Glass"),
    effect(Filters1, top, "LayerEffects", 64, 12, "Rain Drop", "Ctrl+R"),

    // ---- Filters &2
    exec(Filters2, top, "FILTERS", 0, "Invert", "", "INVERT", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 1, "Greyscale", "", "GRAYSCALE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 2, "Relief", "", "RELIEF", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 3, "Erode", "", "ERODE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 4, "Dilate", "", "DILATE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 5, "Painting", "Ctrl+U", "PAINTING", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 6, "Halftone", "Ctrl+L", "HAFTONE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 7, "Pixelize", "Ctrl+E", "PIXELIZE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 8, "X-Black", "", "XBLACK", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 9, "Thermique", "", "THERMIQUE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 10, "Photo Cop", "", "PHOTOCOP", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 11, "Enhance Edge        ", "", "EDGEENHANCE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 12, "Enhance White", "", "ENHANCEWHITE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 13, "Enhance Black", "", "ENHANCEBLACK", L::Caption, G::DocumentFirst),
    sep(Filters2, top, "FILTERS", 14),
    exec(Filters2, top, "FILTERS", 15, "Blur...", "", "CUSTOMBLUR", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 16, "Noise...", "", "CUSTOMNOISE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 17, "Emboss...", "", "CUSTOMEMBOSS", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 18, "Engrave...", "", "CUSTOMENGRAVE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 19, "Diffuse...", "", "CUSTOMDIFFUSE", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 20, "Soften...", "", "CUSTOMSOFTEN", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 21, "Sharpen...", "", "CUSTOMSHARPEN", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 22, "Contour...", "", "CUSTOMCONTOUR", L::Caption, G::DocumentFirst),
    exec(Filters2, top, "FILTERS", 23, "Luminousity...", "", "LIGHTCUSTOM", L::Caption, G::DocumentFirst),
    direct(Filters2, top, "FILTERS", 24, "Bump Mapping...", "", D::BumpMapping, L::Caption, G::DocumentFirst),

    // ---- Dis&tortions
    effect(Distortions, top, "LayerDistortion", 32, 0, "Quick Diffuse"),
    effect(Distortions, top, "LayerDistortion", 32, 1, "Rock Effect"),
    effect(Distortions, top, "LayerDistortion", 32, 2, "Artistic Noise"),
    effect(Distortions, top, "LayerDistortion", 32, 3, "Melt"),
    effect(Distortions, top, "LayerDistortion", 32, 4, "Fish Eye"),
    effect(Distortions, top, "LayerDistortion", 32, 5, "Customized Fish Eye"),
    effect(Distortions, top, "LayerDistortion", 32, 6, "Twirl"),
    effect(Distortions, top, "LayerDistortion", 32, 7, "TwirlEx"),
    effect(Distortions, top, "LayerDistortion", 32, 8, "Swirl", "Ctrl+F"),
    effect(Distortions, top, "LayerDistortion", 32, 9, "Make 3D"),
    effect(Distortions, top, "LayerDistortion", 32, 10, "Four Corners"),
    effect(Distortions, top, "LayerDistortion", 32, 11, "Caricature"),
    effect(Distortions, top, "LayerDistortion", 32, 12, "Roll 360"),
    effect(Distortions, top, "LayerDistortion", 32, 13, "Polar Coordinates"),
    effect(Distortions, top, "LayerDistortion", 32, 14, "Cylindrical"),
    effect(Distortions, top, "LayerDistortion", 32, 15, "Mosaic"),

    // ---- &Deformations
    exec(Deformations, top, "SHAPES", 0, "Lens...", "Shift+F1", "LENS", L::Caption),
    exec(Deformations, top, "SHAPES", 1, "Waves...", "Shift+F2", "WAVES", L::Caption),
    exec(Deformations, top, "SHAPES", 2, "Bend...", "Shift+F3", "BEND", L::Caption),
    exec(Deformations, top, "SHAPES", 3, "Fold...", "Shift+F4", "FOLD", L::Caption),
    exec(Deformations, top, "SHAPES", 4, "Rotate...", "Shift+F5", "ROTATE", L::Caption),
    exec(Deformations, top, "SHAPES", 5, "Stretch...", "Shift+F6", "STRETCH", L::Caption),
    exec(Deformations, top, "SHAPES", 6, "Tile...", "Shift+F7", "TILE", L::Caption),
    exec(Deformations, top, "SHAPES", 7, "Twirl...", "Shift+F8", "TWIRL", L::Caption),
    exec(Deformations, top, "SHAPES", 8, "Grid...", "Shift+F9", "ADDGRID", L::Caption),
    exec(Deformations, top, "SHAPES", 9, "Flare...", "Shift+F11", "LENSFLARE", L::Caption),
    exec(Deformations, top, "SHAPES", 10, "Scanlines...", "Shift+F12", "ADDSCANLINES", L::Caption),
    exec(Deformations, top, "SHAPES", 11, "Glass...", "", "CUSTOMGLASS", L::Caption),
    exec(Deformations, top, "SHAPES", 12, "Curtain...", "", "CUSTOMCURTAIN", L::Caption),

    // ---- &Colors 1
    direct(Colors1, top, "mnuPalette", -1, "Apply Palette...", "", D::ApplyPalette),
    sep(Colors1, top),
    exec(Colors1, top, "COLORS", 0, "Old Photo", "Shift+Ctrl+F1", "OLDPHOTO", L::Caption),
    exec(Colors1, top, "COLORS", 1, "Equalize", "Shift+Ctrl+F2", "EQUALIZE", L::Caption),
    exec(Colors1, top, "COLORS", 2, "Sepia Tone", "Shift+Ctrl+F3", "SEPIATONE", L::Caption),
    exec(Colors1, top, "COLORS", 3, "Colorize...", "Shift+Ctrl+F4", "COLORIZE", L::Caption),
    exec(Colors1, top, "COLORS", 4, "Tweak RGB...", "Shift+Ctrl+F5", "RGBLEVELS", L::Caption),
    exec(Colors1, top, "COLORS", 5, "Hue Stretch...", "Shift+Ctrl+F6", "HUESTRETCH", L::Caption),
    exec(Colors1, top, "COLORS", 6, "Hue Rotation...", "Shift+Ctrl+F7", "HUEROTATION", L::Caption),
    exec(Colors1, top, "COLORS", 7, "Grey Rotation...", "Shift+Ctrl+F8", "GREYROTATION", L::Caption),
    exec(Colors1, top, "COLORS", 8, "Shift...", "Shift+Ctrl+F9", "SHIFT", L::Caption),
    exec(Colors1, top, "COLORS", 9, "Sketch...", "Shift+Ctrl+F11", "SKETCH", L::Caption),
    exec(Colors1, top, "COLORS", 10, "Isolate...", "Shift+Ctrl+F12", "ISOLATE", L::Caption),
    exec(Colors1, top, "COLORS", 11, "Reduction...", "", "REDUCTION", L::Caption),
    sep(Colors1, top, "COLORS", 13),
    exec(Colors1, top, "REPLACE", 0, "Replace Colors...", "", "REPLACE", L::ReplaceCaption),
    exec(Colors1, top, "REPLACE", 1, "Replace Hue && Saturation...", "", "REPLACEHUESAT", L::ReplaceCaption),
    exec(Colors1, top, "REPLACE", 2, "Replace  Luminous...", "", "REPLACELUMINOUS", L::ReplaceCaption),

    // ---- C&olors 2
    exec(Colors2, top, "Colorized", 0, "Artistic Red", "", "SOFTRED", L::Caption),
    exec(Colors2, top, "Colorized", 1, "Hard Red", "", "HARDRED", L::Caption),
    exec(Colors2, top, "Colorized", 2, "Artistic Green", "", "SOFTGREEN", L::Caption),
    exec(Colors2, top, "Colorized", 3, "Hard Green", "", "HARDGREEN", L::Caption),
    exec(Colors2, top, "Colorized", 4, "Artistic Blue", "", "SOFTBLUE", L::Caption),
    exec(Colors2, top, "Colorized", 5, "Hard Blue", "", "HARDBLUE", L::Caption),
    exec(Colors2, top, "Colorized", 6, "Artistic Yellow", "", "SOFTYELLOW", L::Caption),
    exec(Colors2, top, "Colorized", 7, "Hard Yellow", "", "HARDYELLOW", L::Caption),
    sep(Colors2, top, "Colorized", 8),
    exec(Colors2, top, "Colorized", 9, "Cyan", "", "CYAN", L::Caption),
    exec(Colors2, top, "Colorized", 10, "Magenta", "", "MAGENTA", L::Caption),
    exec(Colors2, top, "Colorized", 11, "Orange", "", "ORANGE", L::Caption),
    exec(Colors2, top, "Colorized", 12, "Purple", "", "PURPLE", L::Caption),
    sep(Colors2, top, "Colorized", 13),
    exec(Colors2, top, "Colorized", 14, "Retro", "Ctrl+G", "RETRO", L::Caption),
    exec(Colors2, top, "Colorized", 15, "Spotted", "Ctrl+I", "SPOTTED", L::Caption),
    exec(Colors2, top, "Colorized", 16, "Wetpaper", "Ctrl+W", "WETPAPER", L::Caption),
    sep(Colors2, top),
    sub(Colors2, top, "mnuSwap", "Swap"),
    exec(Colors2, "Swap", "SWAP", 0, "RGB To BRG", "", "RGB2BRG", L::SwapCaption),
    exec(Colors2, "Swap", "SWAP", 1, "RGB To GBR", "", "RGB2GBR", L::SwapCaption),
    exec(Colors2, "Swap", "SWAP", 2, "RGB To RBG", "", "RGB2RBG", L::SwapCaption),
    exec(Colors2, "Swap", "SWAP", 3, "RGB To BGR", "", "RGB2BGR", L::SwapCaption),
    exec(Colors2, "Swap", "SWAP", 4, "RGB To GRB", "", "RGB2GRB", L::SwapCaption),
    sep(Colors2, "Swap", "SWAP", 5),
    exec(Colors2, "Swap", "SWAP", 6, "RGB Banks", "", "RGBBANKS", L::SwapCaption),

    // ---- Ca&pture
    stat(Capture, top, "CAPTURE", 0, "Desktop", "F7", "CAPTUREDESKTOP"),
    stat(Capture, top, "CAPTURE", 1, "Foreground", "F8", "CAPTUREFOREGROUND"),
    stat(Capture, top, "CAPTURE", 2, "Background", "F9", "CAPTUREBACKGROUND"),

    // ---- Wa&llpaper
    stat(Wallpaper, top, "WALLPAPER", 0, "Tile", "F4", "WTILE"),
    stat(Wallpaper, top, "WALLPAPER", 1, "Center", "F5", "WCENTER"),
    stat(Wallpaper, top, "WALLPAPER", 2, "Stretch", "F6", "WSTRETCH"),

    // ---- &Windows
    stat(Windows, top, "VIEWS", 0, "Tile Horizontally", "", "TILEHORIZONTALLY"),
    stat(Windows, top, "VIEWS", 1, "Tile Vertically", "", "TILEVERTICALLY"),
    stat(Windows, top, "VIEWS", 2, "Cascade", "", "CASCADE"),
    sep(Windows, top, "VIEWS", 3),
    direct(Windows, top, "VIEWS", 4, "Color Box", "", D::ToggleToolWindow),
    direct(Windows, top, "VIEWS", 5, "Textures Box", "", D::ToggleToolWindow),
    direct(Windows, top, "VIEWS", 6, "History Box", "", D::ToggleToolWindow),
    direct(Windows, top, "VIEWS", 7, "Panoramic Box", "", D::ToggleToolWindow),
    direct(Windows, top, "VIEWS", 8, "Browser Box", "", D::ToggleToolWindow),
    sep(Windows, top, "VIEWS", 9),
    direct(Windows, top, "RESET", -1, "Reset Settings", "F11", D::ResetSettings),

    // ---- &About
    direct(About, top, "ABOUT", 0, "Help", "F1", D::Help),
    page(About, top, "ABOUT", 1, "Online Materials", "/quarlend/online/default.htm"),
    sep(About, top, "ABOUT", 2),
    page(About, top, "ABOUT", 3, "Support", "/quarlend/support/default.htm"),
    sep(About, top, "ABOUT", 4),
    page(About, top, "ABOUT", 5, "Homepage", "/quarlend/default.htm"),
    page(About, top, "ABOUT", 6, "Talvex Software", "/"),
    sep(About, top, "ABOUT", 7),
    direct(About, top, "ABOUT", 8, "About Talvex Quarlend", "", D::About),
};

// Compares contents, not addresses, because a parent string and a header caption are separate
// literals whose pointers need not be equal. string_view comparison is constexpr, so this works
// inside the static_assert.
constexpr bool sameText(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

// Every item of a submenu comes after that submenu's header, in the same
// top menu; checked as the program compiles.
constexpr bool submenusComeFirst()
{
    // Quadratic in the number of rows, which costs only compile time.
    const std::span<const MenuItemRow> rows(kMenuRows);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Top-level rows name no parent and need no header.
        if (!rows[i].parent) continue;
        bool found = false;
        // Looks only at rows before i and needs the same top menu and caption. For example, the
        // "Zoom +" items find sub(Adjust, top, "mnuZoomP", "Zoom +") above them.
        for (size_t h = 0; h < i && !found; ++h)
            found = rows[h].send == S::Submenu && rows[h].topMenu == rows[i].topMenu &&
                    sameText(rows[h].caption, rows[i].parent);
        // A single orphan row fails the whole check, and the static_assert below then stops the
        // build.
        if (!found) return false;
    }
    return true;
}
// This guarantee is what lets BuildMainMenus use byCaption.at on a parent without it throwing.
static_assert(submenusComeFirst(), "an item of a submenu stands before its submenu's header");

} // namespace

// A view of the static array with 13 entries, valid for the whole run.
std::span<const char* const> kTopMenuCaptions() { return kTops; }

// Rows in table order; the view stays valid because kMenuRows has static storage.
std::span<const MenuItemRow> menuTable() { return kMenuRows; }

// A linear search returning the first row in table order whose array and index both match, or
// nullptr if none does. Unnamed separators share ("", -1), so only the first of them can be found.
// The Recent items ("RF", i) have no row here and give nullptr.
const MenuItemRow* findMenuItem(const std::string& array, int index)
{
    // m.array is a const char*, compared by content against the std::string.
    for (const MenuItemRow& m : menuTable())
        if (m.array == array && m.index == index) return &m;
    return nullptr;
}

// Builds the text MenuClick stores as the step label. The caption is copied as it stands, trailing
// spaces and "&&" included. For example, SwapCaption on "RGB To BRG" gives "Swap RGB To BRG".
std::string MenuItemLabel(const MenuItemRow& item)
{
    switch (item.label) {
    case MenuLabel::Caption: return item.caption;
    case MenuLabel::ReplaceCaption: return std::string("Replace ") + item.caption;
    case MenuLabel::SwapCaption: return std::string("Swap ") + item.caption;
    case MenuLabel::None: break;
    }
    // Reached for None, and for a value outside the enum; both give an empty string.
    return {};
}

// Shared by the builder's menu lambdas. The order of the steps matters: a DocumentFirst gate is
// tested before the label, and a DocumentAfterLabel gate after it.
void MenuClick(const MenuItemRow& item, CommandSink& sink)
{
    // Headers and separators do nothing at all: no gate test, no label and no send.
    if (item.send == MenuSend::None || item.send == MenuSend::Submenu || item.isSeparator()) return;
    // DocumentFirst rows, such as the Filters 2 items, leave the previous label untouched when no
    // document is active.
    if (item.gate == MenuGate::DocumentFirst && !sink.GetActiveImage()) return;
    // Rows with a label kind record it before anything is sent.
    if (item.label != MenuLabel::None) sink.SetLastActionName(MenuItemLabel(item));
    // DocumentAfterLabel rows, which are the effect rows, have already stored their label even
    // when nothing is sent.
    if (item.gate == MenuGate::DocumentAfterLabel && !sink.GetActiveImage()) return;
    // Each send kind reaches its own sink call: the key for Exec and Static, the id for Effect,
    // and for Direct the action together with the row, so the handler can read its index, caption
    // or path.
    switch (item.send) {
    case MenuSend::Exec: sink.MenuExec(item.key); break;
    case MenuSend::Static: sink.MenuStatic(item.key); break;
    case MenuSend::Effect: sink.ApplyLayerEffects(item.effectId); break;
    case MenuSend::Direct: sink.MenuDirectAction(item.direct, item); break;
    // None and Submenu have already returned above, so nothing reaches here.
    default: break;
    }
}

} // namespace tq
