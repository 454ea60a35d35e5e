#include "picturefiles/PictureRouting.h"

#include "picturefiles/ColorReducer.h"
#include "picturefiles/DevilCheck.h"
#include "picturefiles/FreeImageBridge.h"
#include "picturefiles/FreeImageFileLoad.h"
#include "picturefiles/FreeImageSave.h"
#include "picturefiles/OwnDecodes.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/PictureDecode.h"
#include "picturefiles/GifPicture.h"
#include "picturefiles/MetadataStrip.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PsdCheck.h"
#include "picturefiles/StructureCheck.h"
#include "platform/PictureFiles.h"
#include "core/ByteOrder.h"
#include "core/PictureMemory.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>
#include <IL/il.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace tq {

namespace mBitmap {

namespace {

struct ReadRow {
    const char* extensions;   // space-separated
    ReadRoute route;
};

const ReadRow kReadTable[] = {
    {"psp pic pix pxr xpm raw dcx dds lif wal mdl oil lmp sgi bw rgb rgba act pal", {Reader::DevIL, -1, 0}},
    // Names the open dialogs offer beside a format's main one read as it:
    // "rle" as "bmp", "jpe" and "jif" as "jpg", "sun" as "ras".
    {"bmp rle", {Reader::PlatformLoader, FIF_BMP, 0}},
    {"cut", {Reader::FreeImage, FIF_CUT, 0}},
    {"iff", {Reader::FreeImage, FIF_IFF, 0}},
    {"jpg jpeg jpe jif", {Reader::FreeImage, FIF_JPEG, JPEG_ACCURATE}},
    {"koa", {Reader::FreeImage, FIF_KOALA, 0}},
    {"lbm", {Reader::FreeImage, FIF_LBM, 0}},
    {"mng", {Reader::FreeImage, FIF_MNG, 0}},
    {"pcd", {Reader::FreeImage, FIF_PCD, 0}},
    {"pcx", {Reader::FreeImage, FIF_PCX, 0}},
    {"png", {Reader::FreeImage, FIF_PNG, 0}},
    {"psd pdd", {Reader::FreeImage, FIF_PSD, 0}},
    {"ras sun", {Reader::FreeImage, FIF_RAS, 0}},
    {"tga vda icb vst targa", {Reader::FreeImage, FIF_TARGA, TARGA_LOAD_RGB888}},
    {"tif tiff", {Reader::FreeImage, FIF_TIFF, 0}},
    {"wbmp", {Reader::FreeImage, FIF_WBMP, 0}},
    {"pbm", {Reader::FreeImage, FIF_PBM, 0}},
    {"pgm", {Reader::FreeImage, FIF_PGM, 0}},
    {"ppm", {Reader::FreeImage, FIF_PPM, 0}},
    {"jng", {Reader::FreeImageByFileType, -1, 0}},
};

struct WriteRow {
    const char* extensions;
    WriteRoute route;
};

const WriteRow kWriteTable[] = {
    {"gif", {Writer::ColorReducer, -1, 0, WriteConversion::None, 0}},
    {"png", {Writer::FreeImage, FIF_PNG, 0, WriteConversion::None, 0}},
    {"jpg jpeg", {Writer::FreeImage, FIF_JPEG, JPEG_QUALITYSUPERB, WriteConversion::None, 0}},
    {"bmp", {Writer::FreeImage, FIF_BMP, 0, WriteConversion::None, 0}},
    {"tif tiff", {Writer::FreeImage, FIF_TIFF, 0, WriteConversion::None, 0}},
    {"pbm", {Writer::FreeImage, FIF_PBM, 0, WriteConversion::To8BitsUnless1, 0}},
    {"pgm", {Writer::FreeImage, FIF_PGM, 0, WriteConversion::To8BitsUnless8, 0}},
    {"ppm", {Writer::FreeImage, FIF_PPM, 0, WriteConversion::To24BitsUnless24, 0}},
    {"tga vda vst icb targa", {Writer::FreeImage, FIF_TARGA, 0, WriteConversion::None, 0}},
    {"psd", {Writer::DevIL, -1, 0, WriteConversion::None, IL_PSD}},
    {"sgi bw rgb rgba", {Writer::DevIL, -1, 0, WriteConversion::None, IL_SGI}},
    {"raw", {Writer::DevIL, -1, 0, WriteConversion::None, IL_RAW}},
    {"pcx", {Writer::DevIL, -1, 0, WriteConversion::None, IL_PCX}},
};

// True for JNG, and for the formats a row of the table reads by FreeImage.
bool readByName(FREE_IMAGE_FORMAT fif)
{
    if (fif == FIF_JNG) return true;
    for (const ReadRow& row : kReadTable)
        if (row.route.reader == Reader::FreeImage && row.route.format == fif) return true;
    return false;
}

// True when ext is one of the space-separated words of list.
bool listHas(const char* list, const std::string& ext)
{
    if (ext.empty()) return false;
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, ' ');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == ext.size() && std::memcmp(p, ext.data(), n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// DevIL is started once; it overwrites its output files (the temporary file
// it writes to already exists).
void initDevIL()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
    });
}

// DevIL keeps a stack of errors; empty it so old errors never pile up.
void drainDevILErrors()
{
    for (int i = 0; i < 64 && ilGetError() != IL_NO_ERROR; ++i) {
    }
}

// The most pixels a byte of compressed data is taken to hold.
constexpr uint64_t kMostPixelsPerByte = 65536;

bool sizeAllowed(long w, long h) { return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide; }

// DevIL writes through file calls of ours as well: its writers do not look
// at what the file calls return, so only these calls see a short write or a
// failed flush or close. The flag is DevIL's one writer's (UI thread only).
bool devilWriteFailed = false;
ILHANDLE ILAPIENTRY devilOpenWrite(ILconst_string name)
{
    FILE* f = std::fopen(name, "wb");
    if (!f) devilWriteFailed = true;
    return f;
}
void ILAPIENTRY devilCloseWrite(ILHANDLE handle)
{
    FILE* f = static_cast<FILE*>(handle);
    if (!f) return;
    if (std::fflush(f) != 0 || std::ferror(f) != 0) devilWriteFailed = true;
    if (std::fclose(f) != 0) devilWriteFailed = true;
}
ILint ILAPIENTRY devilPutc(ILubyte c, ILHANDLE handle)
{
    const int r = std::fputc(c, static_cast<FILE*>(handle));
    if (r == EOF) devilWriteFailed = true;
    return r;
}
ILint ILAPIENTRY devilSeekWrite(ILHANDLE handle, ILint offset, ILint origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
ILint ILAPIENTRY devilTellWrite(ILHANDLE handle) { return ILint(std::ftell(static_cast<FILE*>(handle))); }
ILint ILAPIENTRY devilWrite(const void* buffer, ILuint size, ILuint count, ILHANDLE handle)
{
    // The library writes empty blocks (a bitmap with no palette) with a
    // null buffer: nothing to write, and fwrite may not be given null.
    if (size == 0 || count == 0) return 0;
    if (!buffer) {
        devilWriteFailed = true;
        return 0;
    }
    const size_t n = std::fwrite(buffer, size, count, static_cast<FILE*>(handle));
    if (n < count) devilWriteFailed = true;
    return ILint(n);
}

bool saveThroughDevILFiles(uint32_t devilType, const std::string& path)
{
    devilWriteFailed = false;
    ilSetWrite(devilOpenWrite, devilCloseWrite, devilPutc, devilSeekWrite, devilTellWrite, devilWrite);
    const bool written = ilSave(ILenum(devilType), path.c_str()) == IL_TRUE;
    ilResetWrite();
    return written && !devilWriteFailed;
}

// Reads the file through DevIL and hands it to FreeImage as a BMP, made in
// memory: the decoder process that runs this may not write files.
FIBITMAP* loadThroughDevIL(const std::string& path)
{
    initDevIL();
    FIBITMAP* dib = nullptr;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    const long w = ilLoadImage(path.c_str()) == IL_TRUE ? ilGetInteger(IL_IMAGE_WIDTH) : 0;
    const long h = w ? ilGetInteger(IL_IMAGE_HEIGHT) : 0;
    if (sizeAllowed(w, h) && pictureFitsMemory(w, h)) {
        // The most a BMP of the picture takes: its headers, a palette of
        // 256 colours and rows of 4 bytes a pixel.
        const uint64_t most = 14 + 124 + 1024 + 4 * uint64_t(w) * uint64_t(h);
        std::vector<uint8_t> bmp;
        if (most <= UINT32_MAX) {
            try {
                bmp.resize(size_t(most));
            } catch (const std::bad_alloc&) {
                bmp.clear();
            }
        }
        const ILuint written = bmp.empty() ? 0 : ilSaveL(IL_BMP, bmp.data(), ILuint(bmp.size()));
        ilBindImage(0);
        ilDeleteImages(1, &name);
        name = 0;
        if (written > 0 && written <= bmp.size()) {
            if (FIMEMORY* memory = FreeImage_OpenMemory(bmp.data(), DWORD(written))) {
                dib = FreeImage_LoadFromMemory(FIF_BMP, memory, 0);
                FreeImage_CloseMemory(memory);
            }
        }
    }
    if (name) {
        ilBindImage(0);
        ilDeleteImages(1, &name);
    }
    drainDevILErrors();
    return dib;
}

// Reads the file's header first where the library can, so that a picture
// too large for the program is refused before its pixels are decoded; the
// reason goes to refusal, for the message. The header's width and height go
// to *headerW and *headerH (left alone when the reader cannot read a header
// alone).
bool headerAllowsLoading(FREE_IMAGE_FORMAT fif, const std::string& path, const std::vector<uint8_t>& input, int flags,
                         long* headerW, long* headerH, std::string& refusal)
{
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    FIBITMAP* header = freeImageLoad(fif, path, input, flags | FIF_LOAD_NOPIXELS);
    if (!header) return false;
    const long w = long(FreeImage_GetWidth(header));
    const long h = long(FreeImage_GetHeight(header));
    const unsigned bpp = FreeImage_GetBPP(header);
    FreeImage_Unload(header);
    *headerW = w;
    *headerH = h;
    if (!sizeAllowed(w, h)) return false;
    if (!pictureFitsMemory(w, h)) {
        refusal = pictureTooLargeToOpenText(w, h);
        return false;
    }
    // A few hundred bytes can claim a picture of a billion pixels; the
    // decoder then fills it with black for a minute. No compression these
    // readers know packs more than a few thousand pixels into a byte (a
    // two-colour picture one row into a few bits), so a file far shorter
    // than that holds no such picture.
    std::error_code ec;
    const uintmax_t bytes = input.empty() ? std::filesystem::file_size(path, ec) : input.size();
    if (ec) return false;
    const uint64_t pixelsPerByte = bpp == 1 ? std::max<uint64_t>(kMostPixelsPerByte, 8u * uint64_t(w))
                                            : kMostPixelsPerByte;
    return uint64_t(w) * uint64_t(h) <= (uint64_t(bytes) + 1) * pixelsPerByte;
}

// The library's Amiga IFF reader loops for ever on a cut-short file, its
// Dr. Halo reader writes outside its picture on a misplaced line end, its
// PCX reader reads past its buffer on a run across lines, and
// its Koala, Photo CD, Sun raster, wireless bitmap, PNM, Targa, bitmap and
// JPEG readers take a cut-short file for a picture, its TIFF reader decodes
// cut or misplaced JPEG strips as garbage, and its MNG and JNG reader loops
// for ever on some cut-short files.
bool freeImageStructureSound(FREE_IMAGE_FORMAT fif, const std::string& path, const std::vector<uint8_t>& input)
{
    bool (*walk)(const std::vector<uint8_t>&) = nullptr;
    switch (fif) {
    case FIF_IFF: walk = iffStructureSound; break;
    case FIF_CUT: walk = cutStructureSound; break;
    case FIF_KOALA: walk = koalaStructureSound; break;
    case FIF_RAS: walk = rasLengthSound; break;
    case FIF_PCX: walk = pcxStructureSound; break;
    case FIF_PBM: case FIF_PGM: case FIF_PPM: walk = pnmLengthSound; break;
    case FIF_TARGA: walk = tgaStructureSound; break;
    case FIF_WBMP: walk = wbmpLengthSound; break;
    case FIF_BMP: walk = bmpStructureSound; break;
    case FIF_JPEG: walk = jpegStructureSound; break;
    case FIF_MNG: case FIF_JNG: walk = mngStructureSound; break;
    case FIF_TIFF: walk = tiffStructureSound; break;
    case FIF_PCD: {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return !ec && pcdLengthSound(size);
    }
    default: return true;
    }
    if (!input.empty()) return walk(input);
    std::vector<uint8_t> bytes;
    return readFileBytes(path, bytes) && walk(bytes);
}

// The TIFF reader hands back a picture even when a strip or tile would not
// decode, the part it could not read made up; what tells is its message.
// The one message it sends about a picture it read whole is the note that
// it dropped extra alpha channels.
bool tiffReadWhole(const mFormat::ReaderMessages& said)
{
    for (const std::string& text : said.from(FIF_TIFF))
        if (text.find("alpha channel(s) ignored") == std::string::npos) return false;
    return true;
}

// The library's TIFF reader colours a picture of inks (cyan, magenta,
// yellow, black) kept in strips, but hands one kept in tiles back as it is,
// marked as colour and alpha. Such a picture is marked as inks here, the
// library's own way (the mark its colour type is read from), so that it is
// coloured when it is taken over.
void markTiledInks(FIBITMAP* dib, const std::string& path)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (!((type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32) || type == FIT_RGBA16)) return;
    TIFF* tif = TIFFOpen(path.c_str(), "rm");
    if (!tif) return;
    uint16_t photometric = 0;
    const bool inks = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 && photometric == PHOTOMETRIC_SEPARATED;
    TIFFClose(tif);
    if (inks) FreeImage_GetICCProfile(dib)->flags |= FIICC_COLOR_IS_CMYK;
}

// The first n bytes of the file (fewer when it is shorter).
std::vector<uint8_t> fileHead(const std::string& path, size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, f));
    std::fclose(f);
    return bytes;
}

// The library's picture taken in the meaning its file states; false when
// it cannot be put right (the caller then drops it).
// - Photo CD: the reader puts the first stored line at the bottom, the
//   picture upside down, unless the low six bits of the file's byte 72 are
//   8; the first stored line is the picture's top.
// - Sun raster: the reader gives a 1-bit picture without a colour map the
//   palette black, white (or all black, for an announced map of no bytes or
//   a raw one); in that format a set bit is black and a clear one white.
bool takeAsTheFileMeans(FREE_IMAGE_FORMAT fif, const std::string& path, FIBITMAP* dib)
{
    if (fif == FIF_PCD) {
        const std::vector<uint8_t> head = fileHead(path, 73);
        const bool storedTopUp = head.size() == 73 && (head[72] & 63) == 8;
        return storedTopUp || FreeImage_FlipVertical(dib);
    }
    if (fif == FIF_RAS && FreeImage_GetBPP(dib) == 1) {
        const std::vector<uint8_t> head = fileHead(path, 32);
        if (head.size() < 32) return false;
        const bool rgbMap = getBE32(&head[24]) == 1 && getBE32(&head[28]) > 0;
        if (rgbMap) return true;
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        if (!palette) return false;
        palette[0] = RGBQUAD{255, 255, 255, 0};
        palette[1] = RGBQUAD{0, 0, 0, 0};
    }
    return true;
}

// The library's decode; room, when given, receives a buffer of the size the
// header tells (made by make, bytes not written) before the decode starts.
FIBITMAP* loadThroughFreeImage(FREE_IMAGE_FORMAT fif, const std::string& path, int flags, BitsBuffer* room,
                               const PixelsMaker& make, std::string& refusal)
{
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return nullptr;
    // A file of a format that carries metadata is read once, for the
    // checks and the decode, and the library reads its bytes without the
    // metadata; any other file the library reads itself.
    std::vector<uint8_t> input;
    if (carriesMetadata(fif) && !readFileBytes(path, input)) return nullptr;
    // The library's Photoshop reader overruns its buffers on damaged files.
    if (fif == FIF_PSD && !psdStructureSound(input)) return nullptr;
    if (!freeImageStructureSound(fif, path, input)) return nullptr;
    if (carriesMetadata(fif)) {
        input = withoutMetadata(fif, std::move(input));
        if (input.empty()) return nullptr;
    }
    long w = 0, h = 0;
    if (!headerAllowsLoading(fif, path, input, flags, &w, &h, refusal)) return nullptr;
    // The document's buffer is taken before the library's picture, so that
    // the library's block lies above it, at the heap's top: freed when the
    // rows are converted, it goes back to the top, and the next picture-sized
    // buffer (a filter's result) reuses its pages, already mapped, instead of
    // fresh ones.
    if (room && w > 0 && h > 0) {
        try {
            *room = make(int(w), int(h));
        } catch (const std::exception&) {
            room->clear();
        }
    }
    const mFormat::ReaderMessages said;
    FIBITMAP* dib = nullptr;
    if (fif != FIF_TARGA || !decodeColourMappedTarga(path, dib)) dib = freeImageLoad(fif, path, input, flags);
    if (dib && fif == FIF_TIFF && !tiffReadWhole(said)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (dib && fif == FIF_TIFF) markTiledInks(dib, path);
    if (dib && !takeAsTheFileMeans(fif, path, dib)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

// The FreeImage image through DevIL to path, in DevIL's image type.
bool SaveThroughDevIL(FIBITMAP* dib, const std::string& path, uint32_t devilType)
{
    const std::string temp = uniquePictureTempName(kDevilSaveTempName);
    if (temp.empty()) return false;
    bool ok = false;
    // A cut-short temporary file would hand DevIL a damaged picture.
    if (saveFreeImageSafely(FIF_BMP, dib, temp, 0)) {
        initDevIL();
        ILuint name = 0;
        ilGenImages(1, &name);
        ilBindImage(name);
        if (ilLoad(IL_BMP, temp.c_str()) == IL_TRUE) {
            ok = replaceFileSafely(path, [&](const std::string& target) {
                return saveThroughDevILFiles(devilType, target);
            });
        }
        ilBindImage(0);
        ilDeleteImages(1, &name);
        drainDevILErrors();
    }
    removeFileQuietly(temp);
    return ok;
}

// w pixels of 4 bytes (blue, green, red, unused) as 3 bytes each: four
// pixels (two 64-bit words) become one 64-bit and one 32-bit word.
void packRgb24(const uint8_t* s, uint8_t* d, int32_t w)
{
    static_assert(std::endian::native == std::endian::little, "the words are read and written little-endian");
    int32_t x = 0;
    for (; x + 4 <= w; x += 4, s += 16, d += 12) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + 8, 8);
        const uint64_t low = (a & 0xFFFFFFu) | ((a >> 8) & 0xFFFFFF000000ull) | (b << 48);
        const uint32_t high = uint32_t((b >> 16) & 0xFFu) | uint32_t(((b >> 32) & 0xFFFFFFu) << 8);
        std::memcpy(d, &low, 8);
        std::memcpy(d + 8, &high, 4);
    }
    for (; x < w; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// The picture as the 24-bit FreeImage image every writer receives, in a
// block of the program's own that FreeImage only borrows. rowAt(y) gives
// row y of the w x h picture, 4 bytes a pixel (the fourth is not read into
// the image); an invalid picture gives no image.
class Rgb24Image {
public:
    template <class RowAt>
    Rgb24Image(int32_t w, int32_t h, RowAt rowAt)
    {
        const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3);
        block_ = std::make_unique<PictureBlock>(pitch * size_t(h));
        if (!block_->data()) return;
        for (int32_t y = 0; y < h; ++y) {
            // FreeImage keeps its lines bottom-up.
            uint8_t* line = block_->data() + pitch * size_t(h - 1 - y);
            packRgb24(rowAt(y), line, w);
            for (size_t pad = size_t(w) * 3; pad < pitch; ++pad) line[pad] = 0;
        }
        dib_ = FreeImage_ConvertFromRawBitsEx(FALSE, block_->data(), FIT_BITMAP, w, h, int(pitch), 24,
                                              FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    }
    ~Rgb24Image()
    {
        if (dib_) FreeImage_Unload(dib_);
    }
    Rgb24Image(const Rgb24Image&) = delete;
    Rgb24Image& operator=(const Rgb24Image&) = delete;
    FIBITMAP* dib() const { return dib_; }

private:
    std::unique_ptr<PictureBlock> block_;
    FIBITMAP* dib_ = nullptr;
};

// A 24-bit BMP of the w x h picture whose rows rowAt gives (4 bytes a
// pixel, the fourth not written), made in the file `file` (existing, empty)
// a band of rows at a time: the bytes FreeImage's writer gives a 24-bit
// image without flags (72 dots per inch, no compression, rows bottom-up,
// padding 0), without a 24-bit copy of the whole picture first. fd is the
// empty file, left open.
template <class RowAt>
bool writeRgb24Bmp(int fd, int32_t w, int32_t h, RowAt rowAt)
{
    constexpr size_t kHeadBytes = 14 + BitsHeader::kSize;
    const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3);
    const uint64_t fileBytes = kHeadBytes + uint64_t(pitch) * uint64_t(h);
    if (fileBytes > UINT32_MAX) return false;
    uint8_t head[kHeadBytes] = {};
    head[0] = 'B';
    head[1] = 'M';
    putLE32(head + 2, uint32_t(fileBytes));
    putLE32(head + 10, uint32_t(kHeadBytes));
    BitsHeader info;
    info.biSize = int32_t(BitsHeader::kSize);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biXPelsPerMeter = 2835;   // 72 dots per inch
    info.biYPelsPerMeter = 2835;
    info.writeTo(head + 14);

    // About 1 MB of rows per write.
    const int32_t bandRows = int32_t(std::clamp<size_t>((size_t(1) << 20) / pitch, 1, size_t(h)));
    std::vector<uint8_t> band(size_t(bandRows) * pitch, 0);
    // The file's blocks are taken before it is written: a disk too full for
    // it fails here, and the rename over an old file does not have to
    // allocate them all at once (which costs more than the writing itself).
    // A file system without the call is written as it is.
    bool ok = true;
    if (::fallocate(fd, 0, 0, off_t(fileBytes)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        ok = false;
    ok = ok && writeAll(fd, head, kHeadBytes);
    for (int32_t done = 0; ok && done < h;) {
        const int32_t n = std::min(bandRows, h - done);
        for (int32_t i = 0; i < n; ++i) {
            // The file's lines run bottom-up.
            packRgb24(rowAt(h - 1 - (done + i)), band.data() + pitch * size_t(i), w);
        }
        ok = writeAll(fd, band.data(), pitch * size_t(n));
        done += n;
    }
    return ok;
}

// The platform loader's decode, after the checks the way in makes.
std::optional<DibRecord> loadThroughPlatform(const std::string& path, int16_t& bitsPerPixel, std::string& refusal)
{
    int depth = 0;
    std::optional<DibRecord> pic = loadThroughPlatformLoader(path, &depth, &refusal);
    if (pic) bitsPerPixel = int16_t(depth);
    return pic;
}

} // namespace

std::string lowerExtension(const std::string& ext)
{
    std::string s = ext;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

ReadRoute readRoute(const std::string& ext)
{
    const std::string e = lowerExtension(ext);
    for (const ReadRow& row : kReadTable)
        if (listHas(row.extensions, e)) return row.route;
    return {};
}

WriteRoute writeRoute(const std::string& ext)
{
    const std::string e = lowerExtension(ext);
    for (const WriteRow& row : kWriteTable)
        if (listHas(row.extensions, e)) return row.route;
    return {};
}

namespace {

// The library's decode of the file by its route (the caller unloads it), or
// for XPM the platform reader's picture in `record`; null for no decode.
// refusal receives why the file was refused before decoding, when the user
// should hear it. room, when given, may receive a buffer of the picture's
// size before the decode (see loadThroughFreeImage).
FIBITMAP* decodeThroughLibraries(const std::string& path, const std::string& ext, const ReadRoute& route,
                                 int16_t& bitsPerPixel, std::optional<DibRecord>& record, std::string& refusal,
                                 BitsBuffer* room, const PixelsMaker& make)
{
    // Every library below opens the file by its name, and a FIFO would
    // hold that open until a writer came.
    if (!isRegularFile(path)) return nullptr;
    mFormat::InitFreeImage();
    switch (route.reader) {
    case Reader::None:
        return nullptr;
    case Reader::PlatformLoader:
        record = loadThroughPlatform(path, bitsPerPixel, refusal);
        return nullptr;
    case Reader::Gif:
        record = loadGifPicture(path);
        if (record) bitsPerPixel = 8;
        return nullptr;
    case Reader::DevIL:
        // DevIL's XPM reader crashes on every file; the platform's reader
        // takes that one format instead.
        if (lowerExtension(ext) == "xpm") {
            record = loadThroughPlatform(path, bitsPerPixel, refusal);
            return nullptr;
        }
        if (!devilHeaderSound(path, lowerExtension(ext))) return nullptr;
        if (FIBITMAP* dib = nullptr; lowerExtension(ext) == "dds" && decodeLuminanceSurface(path, dib)) return dib;
        return loadThroughDevIL(path);
    case Reader::FreeImage:
        return loadThroughFreeImage(FREE_IMAGE_FORMAT(route.format), path, route.flags, room, make, refusal);
    case Reader::FreeImageByFileType: {
        // Read by its content, a file is read only as a format the table
        // reads by name, whose checks and leaving out of metadata it gets.
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 16);
        if (!readByName(fif)) return nullptr;
        return loadThroughFreeImage(fif, path, route.flags, room, make, refusal);
    }
    }
    return nullptr;
}

// A decode handed back as the way in tells it: a picture of at least one
// pixel, or the refusal (kLoadErrorText when nothing more precise is known).
OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, std::string refusal)
{
    OpenedPixels result;
    if (!pixels || !pixels->allocated() || pixels->width() < 1 || pixels->height() < 1) {
        result.errorText = refusal.empty() ? kLoadErrorText : std::move(refusal);
        return result;
    }
    result.pixels = std::move(*pixels);
    result.bitsPerPixel = bitsPerPixel;
    result.ok = true;
    return result;
}

// A valid bitmap's pixels as a bordered buffer that make makes (marker
// bytes 0); nothing for an invalid bitmap or when the memory cannot be had.
std::optional<BitsBuffer> bitsFromRecord(const DibRecord& picture, const PixelsMaker& make)
{
    if (!mFormat::IsValidBitmap(&picture)) return std::nullopt;
    try {
        BitsBuffer bits = make(picture.width, picture.height);
        const size_t rowBytes = 4u * size_t(picture.width);
        bits.writeRows([&](int32_t y, uint8_t* d) {
            std::memcpy(d, picture.row(y), rowBytes);
            for (size_t i = 3; i < rowBytes; i += 4) d[i] = 0;
        });
        return bits;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

// The libraries' decode by route as a document holds it: a bordered buffer
// (margin and marker bytes 0) made straight from the library's decode.
OpenedPixels decodeLibraryPixels(const std::string& path, const std::string& ext, const ReadRoute& route,
                                 const PixelsMaker& make)
{
    int16_t bpp = 0;
    std::optional<DibRecord> record;
    std::string refusal;
    std::optional<BitsBuffer> pixels;
    BitsBuffer bits;
    if (FIBITMAP* dib = decodeThroughLibraries(path, ext, route, bpp, record, refusal, &bits, make)) {
        const int w = int(FreeImage_GetWidth(dib));
        const int h = int(FreeImage_GetHeight(dib));
        // A reader that could not tell the size before decoding has made no
        // room yet; the conversion writes the room that has the size.
        if (!(bits.allocated() && bits.width() == w && bits.height() == h)) {
            try {
                bits = make(w, h);
            } catch (const std::bad_alloc&) {
                bits.clear();
            } catch (const std::length_error&) {
                bits.clear();
            }
        }
        if (bits.allocated() && mFormat::FreeImage_Bits_From_DIB(dib, bits)) {
            bpp = int16_t(FreeImage_GetBPP(dib));
            pixels = std::move(bits);
        }
        FreeImage_Unload(dib);
    } else if (record) {
        pixels = bitsFromRecord(*record, make);
    }
    return openedPixels(std::move(pixels), bpp, std::move(refusal));
}

} // namespace

std::string formatCannotHold(const std::string& ext, int64_t w, int64_t h)
{
    const std::string e = lowerExtension(ext);
    // The PCX reader takes a side of 1 pixel for a damaged file, and a
    // Photoshop file holds at most 30000 pixels a side: written anyway,
    // such a file could not be opened again.
    if (e == "pcx" && (w == 1 || h == 1)) return "A PCX file cannot hold a picture 1 pixel wide or high.";
    if (e == "psd" && (w > 30000 || h > 30000))
        return "A Photoshop file cannot hold a picture wider or higher than 30000 pixels.";
    return {};
}

namespace {

// Writes the w x h picture whose rows rowAt gives (see Rgb24Image);
// record() makes the margin-less picture the GIF writer takes. An invalid
// picture reaches the GIF writer, which refuses it itself, and no other.
template <class RowAt, class Record>
bool saveRows(const std::string& path, const std::string& ext, bool valid, int32_t w, int32_t h, RowAt rowAt,
              Record record)
{
    mFormat::InitFreeImage();
    const WriteRoute route = writeRoute(ext);
    if (route.writer == Writer::None) return false;
    if (route.writer == Writer::ColorReducer) {
        ColorReducer reducer;
        return reducer.ReduceToFile(record(), path, ColorReducer::kOutputGif, ColorReducer::kColour, 8,
                                    ColorReducer::kPaletteOptimal, ColorReducer::kDitherNone, -1, -1, -1, -1)
            != 0;
    }

    if (!valid) return false;
    if (route.writer == Writer::FreeImage && route.format == FIF_BMP && route.flags == 0 &&
        route.conversion == WriteConversion::None) {
        return replaceFileThrough(path, [&](int fd) {
            try {
                return writeRgb24Bmp(fd, w, h, rowAt);
            } catch (const std::bad_alloc&) {
                return false;
            }
        });
    }
    // Every other writer receives 24 bits.
    const Rgb24Image rgb(w, h, rowAt);
    FIBITMAP* dib = rgb.dib();
    if (!dib) return false;
    // The row's own conversion on top of the 24 bits.
    const unsigned bpp = FreeImage_GetBPP(dib);
    bool convert = false;
    switch (route.conversion) {
    case WriteConversion::None: break;
    case WriteConversion::To8BitsUnless1: convert = bpp != 1; break;
    case WriteConversion::To8BitsUnless8: convert = bpp != 8; break;
    case WriteConversion::To24BitsUnless24: convert = bpp != 24; break;
    }
    FIBITMAP* converted = nullptr;
    if (convert)
        converted = route.conversion == WriteConversion::To24BitsUnless24 ? FreeImage_ConvertTo24Bits(dib)
                                                                          : FreeImage_ConvertTo8Bits(dib);
    bool ok = false;
    if (!convert || converted) {
        FIBITMAP* image = converted ? converted : dib;
        if (route.writer == Writer::FreeImage) {
            ok = replaceFileSafely(path, [&](const std::string& temp) {
                return saveFreeImageToFile(route.format, image, temp, route.flags);
            });
        } else {
            ok = SaveThroughDevIL(image, path, route.devilType);
        }
    }
    if (converted) FreeImage_Unload(converted);
    return ok;
}

} // namespace

namespace {

// Why a w x h picture is refused before anything is written: named before
// any work, since the writers would refuse such a target anyway, without
// saying why.
std::string saveRefusal(const std::string& path, const std::string& ext, int64_t w, int64_t h)
{
    std::string refusal = saveTargetRefusal(path);
    if (refusal.empty()) refusal = formatCannotHold(ext, w, h);
    return refusal;
}

} // namespace

SaveResult SaveImageFile(const std::string& path, const std::string& ext, const DibRecord& picture)
{
    SaveResult result;
    result.refusal = saveRefusal(path, ext, picture.width, picture.height);
    if (!result.refusal.empty()) return result;
    result.written = saveRows(path, ext, mFormat::IsValidBitmap(&picture), picture.width, picture.height,
                              [&picture](int32_t y) { return picture.row(y); },
                              [&picture]() -> const DibRecord& { return picture; });
    return result;
}

SaveResult SaveImageFile(const std::string& path, const std::string& ext, const BitsBuffer& pixels)
{
    const int32_t w = pixels.width();
    const int32_t h = pixels.height();
    SaveResult result;
    if (!pixels.allocated() || w < 1 || h < 1) return result;
    result.refusal = saveRefusal(path, ext, w, h);
    if (!result.refusal.empty()) return result;
    // Only the GIF writer takes a margin-less copy; the others read the rows
    // in place.
    DibRecord copy;
    result.written = saveRows(path, ext, true, w, h, [&pixels](int32_t y) { return pixels.row(y); },
                              [&]() -> const DibRecord& {
                                  copy = DibRecord::fromRows(w, h, [&pixels](int y) { return pixels.row(y); });
                                  return copy;
                              });
    return result;
}

std::vector<uint8_t> GetPictureBits(const DibRecord* picture, int32_t w, int32_t h)
{
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return {};
    std::vector<uint8_t> bits(4u * size_t(w) * size_t(h), 0);
    if (!mFormat::IsValidBitmap(picture)) return bits;
    const int32_t cols = std::min(w, picture->width);
    const int32_t rows = std::min(h, picture->height);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(bits.data() + 4u * size_t(w) * size_t(y), picture->row(y), 4u * size_t(cols));
    return bits;
}

} // namespace mBitmap

// ---- The way in ---------------------------------------------------------

bool opensThroughPlatformLoader(const std::string& ext)
{
    const std::string e = mBitmap::lowerExtension(ext);
    return e == "gif" || e == "wmf" || e == "emf" || e == "dib" || e == "bmp" || e == "rle";
}

namespace {

// The first bytes of a file, fewer when it is shorter; none when it is not
// a regular file.
std::vector<uint8_t> fileStart(const std::string& path, size_t n)
{
    std::vector<uint8_t> bytes;
    readRegularFile(path, bytes, n);
    return bytes;
}

// The platform reader fills the missing lines of a cut-short Windows
// bitmap or GIF with black or the background and calls it a picture; the
// reader goes by content, so the check does too. A file it passes whose
// headers tell its depth (bitmaps, GIFs, icons and cursors) is left read
// whole in bytes.
bool platformPictureSound(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::vector<uint8_t> mark = fileStart(path, 4);
    if (mark.size() < 4) return true;   // the reader refuses it itself
    bool (*walk)(const std::vector<uint8_t>&) = nullptr;
    if (mark[0] == 'B' && mark[1] == 'M') walk = bmpStructureSound;
    if (std::memcmp(mark.data(), "GIF8", 4) == 0) walk = gifStructureSound;
    const bool icon = mark[0] == 0 && mark[1] == 0 && (mark[2] == 1 || mark[2] == 2) && mark[3] == 0;
    if (!walk && !icon) return true;
    if (!readFileBytes(path, bytes)) return false;
    return !walk || walk(bytes);
}

// Why the picture the file claims to hold cannot be opened here (one too
// large for the memory); empty when nothing stands against it.
std::string platformRefusal(const std::string& path)
{
    const auto claimed = platformPictureSize(path);
    if (claimed && !pictureFitsMemory(claimed->width, claimed->height))
        return pictureTooLargeToOpenText(claimed->width, claimed->height);
    return {};
}

// The depth to tell of a picture the platform reader decoded: it widens what
// it decodes (a 24-bit bitmap or any GIF comes out in 32 bits), so the
// file's own depth, where its headers (in bytes) tell it, is the one.
int platformDepth(const std::vector<uint8_t>& bytes, int decoded)
{
    const int stored = storedBitsPerPixel(bytes);
    return stored > 0 ? stored : decoded;
}

} // namespace

std::optional<DibRecord> loadThroughPlatformLoader(const std::string& path, int* depth, std::string* refusal)
{
    const std::string why = platformRefusal(path);
    if (refusal) *refusal = why;
    std::vector<uint8_t> bytes;
    if (!why.empty() || !platformPictureSound(path, bytes)) return std::nullopt;
    std::optional<DibRecord> picture = loadPlatformPicture(path, depth);
    if (picture && depth) *depth = platformDepth(bytes, *depth);
    return picture;
}

BitsBuffer heapPixels(int w, int h) { return BitsBuffer::forOverwrite(w, h); }

OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& given)
{
    const PixelsMaker make = given ? given : PixelsMaker(heapPixels);
    const std::string& fileName = request.path;
    // The extensions of the platform's loader go to it before the routing
    // table is asked, unless the caller names the reader.
    const bool platform = request.reader ? request.reader->reader == mBitmap::Reader::PlatformLoader
                                         : opensThroughPlatformLoader(request.ext);
    if (!platform) {
        const mBitmap::ReadRoute route = request.reader ? *request.reader : mBitmap::readRoute(request.ext);
        return mBitmap::decodeLibraryPixels(fileName, request.ext, route, make);
    }
    std::string refusal = platformRefusal(fileName);
    std::vector<uint8_t> bytes;
    std::optional<BitsBuffer> pixels;
    int depth = 0;
    if (refusal.empty() && platformPictureSound(fileName, bytes)) {
        pixels = loadPlatformPixels(fileName, &depth, make);
        depth = platformDepth(bytes, depth);
    }
    return mBitmap::openedPixels(std::move(pixels), int16_t(depth), std::move(refusal));
}

} // namespace tq
