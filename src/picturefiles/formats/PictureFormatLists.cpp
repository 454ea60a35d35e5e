/*
 * Holds the file dialogs' type lists as fixed tables and builds the thumbnail browser's extension
 * lists from the format table's use flags. Dialog entries are handed out as written. The browser
 * lists are filtered from pictureFormats() on first call and kept in function-local statics, so
 * the spans returned stay valid for the rest of the program. The icon list is then sorted by name,
 * while the listed one keeps the table's row order.
 */
#include "picturefiles/formats/PictureFormatLists.h"

#include "picturefiles/formats/PictureFormats.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// The open dialog's entries as it has always shown them: each caption
// names the extensions its patterns offer.
const DialogFilter kOpenDialog[] = {
    {"All Supported Picture Formats",
     "*.psp;*.pic;*.pix;*.pxr;*.xpm;*.raw;*.dcx;*.dds;*.lif;*.wal;*.mdl;*.lmp;*.sgi;*.bw;*.rgb;*.rgba;"
     "*.bmp;*.pdd;*.vda;*.icb;*.vst;*.rle;*.jpe;*.wbmp;*.dib;*.wmf;*.emf;*.gif;*.jpg;*.jpeg;*.png;*.pcx;"
     "*.pbm;*.pgm;*.ppm;*.psd;*.jng;*.mng;*.tif;*.koa;*.pcd;*.ras;*.sun;*.tga;*.cut;*.iff;*.lbm"},
    {"Bitmap Files (*.BMP;*.DIB;*.RLE)", "*.bmp;*.dib;*.rle"},
    {"Meta Files (*.WMF;*.EMF)", "*.wmf;*.emf"},
    {"Graphical Interface Format(*.GIF)", "*.gif"},
    {"JPEG Group (*.JPG;*.JPE;*.JPEG)", "*.jpg;*.jpe;*.jpeg"},
    {"Portable Network Graphics (*.PNG)", "*.png"},
    {"Zsoft Paintbrush Files (*.PCX, *.DCX)", "*.pcx;*.dcx"},
    {"Wireless Bitmap (*.WBMP)", "*.wbmp"},
    {"Portable Bitmap (*.PBM)", "*.pbm"},
    {"Portable Graymap (*.PGM)", "*.pgm"},
    {"Portable Pixelmap (*.PPM)", "*.ppm"},
    {"Photoshop (*.PSD;*.PDD)", "*.psd;*.pdd"},
    {"JPEG Network Graphics (*.JNG)", "*.jng"},
    {"Multiple Network Graphics (*.MNG)", "*.mng"},
    {"Tagged Image File Format (*.TIF;*.TIFF)", "*.tif;*.tiff"},
    {"Commodore 64 Koala format (*.KOA)", " *.koa"},
    {"Kodak PhotoCD (*.PCD)", "*.pcd"},
    {"Sun Rasterfile (*.RAS;*.SUN)", "*.ras;*.sun"},
    {"Targa files (*.TGA;*.VDA;*.ICB;*.VST)", "*.tga;*.vda;*.icb;*.vst"},
    {"Dr.Halo bitmap (*.CUT)", "*.cut"},
    {"Interchanged File Format (*.IFF)", "*.iff"},
    {"Deluxe Paint package (*.LBM)", "*.lbm"},
    {"DirectDraw Surface (*.DDS)", "*.dds"},
    {"Homeworld File (*.LIF)", "*.lif"},
    {"Doom Walls / Flats (*.LMP)", "*.lmp"},
    {"Half-Life Model (*.MDL)", "*.mdl"},
    {"PIC (*.PIC)", "*.pic"},
    {"Alias  PIX (*.PIX)", "*.pix"},
    {"Pixar (*.PXR)", "*.pxr"},
    {"Silicon Graphics (*.SGI, *.BW, *.RGB, *.RGBA)", "*.sgi;*.bw;*.rgb;*.rgba"},
    {"Quake2 Texture (*.WAL)", "*.wal"},
    {"X Pixel Map (*.XPM)", "*.xpm"},
    {"Paint Shop Pro (*.PSP)", "*.psp"},
    {"Raw Data (*.RAW)", "*.raw"},
};

// The save dialog's entries as it has always shown them. Its first entry
// also offers "dib", "rle", "jpe" and "jif", which no writer takes: such a
// save fails.
const DialogFilter kSaveDialog[] = {
    {"All Supported graphic formats ",
     "*.bmp;*.dib;*.rle;*.gif;*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.tga;*.vst;*.vda;*.icb;*.pcx;*.tif;*.pbm;"
     "*.pgm;*.ppm;*.psd;*.raw;*.sgi;*.bw;*.rgb;*.rgba"},
    {"Windows Bitmap Files (*.bmp)", "*.bmp"},
    {"Graphical Interface Format (*.GIF)", "*.gif"},
    {"Independent JPEG Group (*.JPG;*.JPEG)", "*.jpg;*.jpeg;"},
    {"Portable Network Graphics (*.PNG)", "*.png"},
    {"Targa files (*.TGA;*.VDA;*.VST;*.ICB)", "*.tga;*.vda;*.vst;*.icb"},
    {"Zsoft Paintbrush (*.PCX)", "*.pcx"},
    {"Tagged Image File Format (*.TIF;*.TIFF)", "*.tif;*.tiff"},
    {"Portable Bitmap(*.PBM)", "*.pbm"},
    {"Portable Graymap(*.PGM)", "*.pgm"},
    {"Portable Pixelmap(*.PPM)", "*.ppm"},
    {"PhotoShop (PSD)", "*.psd"},
    {"Silicon Graphics (SGI,BW,RGB,RGBA)", "*.sgi;*.bw;*.rgb;*.rgba"},
    {"Raw Data (RAW)", "*.raw"},
};

// The extensions of the rows with every one of the uses, in row order.
std::vector<const char*> extensionsWith(unsigned uses)
{
    std::vector<const char*> names;
    // A row matches only when it has every requested bit, not just one. With kBrowserLists, a row
    // flagged kListed passes, but "raw" (kOpens | kBrowserIcon) does not. With uses of 0, every
    // row would match.
    for (const PictureFormat& f : pictureFormats())
        if ((f.uses & uses) == uses) names.push_back(f.extension);
    return names;
}

} // namespace

std::span<const DialogFilter> openDialogFilters() { return kOpenDialog; }
std::span<const DialogFilter> saveDialogFilters() { return kSaveDialog; }

std::span<const char* const> browserListedExtensions()
{
    // Built once, on the first call; C++ makes that first initialisation happen only once even
    // when several threads call at the same time. The span views this static vector, so it
    // outlives the call.
    static const std::vector<const char*> listed = extensionsWith(kBrowserLists);
    return listed;
}

std::span<const char* const> browserIconExtensions()
{
    // The lambda filters and sorts in one step, so the static holds the sorted list from its first
    // use and no caller ever sees it in row order.
    static const std::vector<const char*> icons = [] {
        std::vector<const char*> names = extensionsWith(kBrowserIcon);
        // strcmp compares bytes. Every table extension is lower case, so byte order is
        // alphabetical order: the icon-only "cur" lands just before "cut", and "pnm" and "rlf"
        // fall among the listed names.
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        return names;
    }();
    // Later calls return this same list; the table is never filtered or sorted again.
    return icons;
}

} // namespace tq
