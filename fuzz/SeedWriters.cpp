/*
 * Writes seed picture files in memory with libpng, libjpeg, giflib and libtiff, each from a layout
 * struct, filling every picture from the same arithmetic pattern in sample. Each writer routes the
 * library's output into a Bytes vector through its own hooks: a write callback for libpng and
 * giflib, jpeg_mem_dest for libjpeg, and the TiffMemory read, write and seek functions for
 * libtiff. libpng and libjpeg report a failure by jumping back to a setjmp placed before their
 * work. giflib and libtiff report through return codes gathered in ok. Any failure gives an empty
 * Bytes.
 */
#include "SeedWriters.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace tq::seeds {

namespace {

// A sample of the pattern: each row, column and sample its own.
uint8_t sample(int x, int y, int c) { return uint8_t(x * 37 + y * 71 + c * 90 + 13); }

// Appends each block libpng writes to the Bytes handed over by png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}

} // namespace

Bytes libpngFile(const PngLayout& l)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Samples per pixel by PNG colour type: grey 0 and palette 3 give 1, grey-alpha 4 gives 2, RGB
    // 2 gives 3, and anything else (RGBA 6) gives 4.
    const int samples = l.colour == 0 || l.colour == 3 ? 1 : l.colour == 4 ? 2 : l.colour == 2 ? 3 : 4;
    // Rounds bits up to bytes: a 5-pixel RGB row at depth 8 is 120 bits, so 15 bytes, and a
    // 5-pixel grey row at depth 1 is 5 bits, so 1 byte.
    const size_t rowBytes = (size_t(l.w) * size_t(samples * l.depth) + 7) / 8;
    std::vector<Bytes> rows(size_t(l.h), Bytes(rowBytes));
    for (int y = 0; y < l.h; ++y)
        for (size_t i = 0; i < rowBytes; ++i) {
            // The byte index stands as x, so below depth 8 one byte packs several pixels, and at
            // depth 16 each sample spans two bytes. For example sample(1, 2, 0) is 37 + 142 + 13 =
            // 192.
            uint8_t v = sample(int(i), y, 0);
            // A palette's indices within its colours.
            if (l.colour == 3 && l.depth == 8) v = uint8_t(v % 16);
            rows[size_t(y)][i] = v;
        }
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows) pointers.push_back(r.data());
    // libpng's errors return here by longjmp, after which the structs are freed and an empty
    // result is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(l.w), png_uint_32(l.h), l.depth, l.colour,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    png_byte alphas[256];
    // Depth 2 gives 4 colours, and depth 8 is capped at 16.
    const int colours = l.colour == 3 ? std::min(1 << l.depth, 16) : 0;
    if (l.colour == 3) {
        for (int i = 0; i < colours; ++i) {
            palette[i] = {sample(i, 0, 0), sample(i, 1, 1), sample(i, 2, 2)};
            // Alpha falls by 15 per entry, from 255 down to 30 at entry 15.
            alphas[i] = uint8_t(255 - 15 * i);
        }
        png_set_PLTE(png, info, palette, colours);
    }
    if (l.transparent) {
        // Colour types 4 and 6 already carry alpha, so they get no tRNS chunk. Grey keys on value
        // 1, and RGB on 30 per channel, or 300 at depth 16.
        png_color_16 colour{};
        colour.gray = png_uint_16(1);
        colour.red = colour.green = colour.blue = png_uint_16(l.depth == 16 ? 300 : 30);
        if (l.colour == 3)
            png_set_tRNS(png, info, alphas, colours, nullptr);
        else if (l.colour == 0 || l.colour == 2)
            png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_set_compression_level(png, l.level);
    png_set_compression_window_bits(png, l.windowBits);
    png_set_compression_strategy(png, l.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, l.filters);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// manager comes first, so the jpeg_error_mgr pointer libjpeg holds in c->err can be cast back to
// the whole struct to reach jump.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, so a fatal error returns to the setjmp in libjpegFile
// instead of ending the process.
void jpegFailed(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }

} // namespace

Bytes libjpegFile(const JpegLayout& l)
{
    jpeg_compress_struct c{};
    JpegErrors errors{};
    c.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    // jpeg_mem_dest allocates this buffer. It is freed here after copying, and also on the error
    // path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Set before jpeg_create_compress, so that failures in creation and compression both land
    // here.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(l.w);
    c.image_height = JDIMENSION(l.h);
    c.input_components = l.components;
    // One component is treated as grey, four as CMYK, and any other count as RGB.
    c.in_color_space = l.components == 1 ? JCS_GRAYSCALE : l.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, l.quality, TRUE);
    // Only the first (luma) component's factors are set. For example, 2 x 2 against the chroma's
    // default 1 x 1 gives 4:2:0 subsampling.
    if (l.components == 3) {
        c.comp_info[0].h_samp_factor = l.hSample;
        c.comp_info[0].v_samp_factor = l.vSample;
    }
    if (l.progressive) jpeg_simple_progression(&c);
    c.arith_code = l.arithmetic ? TRUE : FALSE;
    c.optimize_coding = l.optimised ? TRUE : FALSE;
    c.restart_interval = unsigned(l.restartBlocks);
    jpeg_start_compress(&c, TRUE);
    Bytes row(size_t(l.w) * size_t(l.components));
    // The row is rebuilt for each scanline, with next_scanline as the pattern's y.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < l.w; ++x)
            for (int k = 0; k < l.components; ++k) row[size_t(x * l.components + k)] = sample(x, int(c.next_scanline), k);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&c, &pointer, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

// Appends to the Bytes that EGifOpen stored as UserData, and reports every byte as written.
int gifWrite(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Builds a map of 2^bits colours, with shift used as the pattern's y so screen maps (0) and local
// maps (1) differ. The caller frees it with GifFreeMapObject.
ColorMapObject* gifColours(int bits, int shift)
{
    std::vector<GifColorType> colours(size_t(1) << bits);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {sample(int(i), shift, 0), sample(int(i), shift, 1), sample(int(i), shift, 2)};
    return GifMakeMapObject(int(colours.size()), colours.data());
}

} // namespace

Bytes giflibFile(const GifLayout& l)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, l.gif89);
    ColorMapObject* screen = l.screenBits ? gifColours(l.screenBits, 0) : nullptr;
    // The colour resolution is at least 1 even when there is no screen map.
    bool ok = EGifPutScreenDesc(gif, l.w, l.h, std::max(1, l.screenBits), 0, screen) == GIF_OK;
    if (ok && l.looping) {
        // The NETSCAPE2.0 sub-block: byte 1, then a little-endian loop count of 0, which means
        // loop forever.
        const GifByteType loop[3] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    if (ok && l.comment) ok = EGifPutComment(gif, "made by giflib") == GIF_OK;
    for (const GifPicture& p : l.pictures) {
        if (!ok) break;
        if (p.transparent) {
            // The graphics control extension must precede the image descriptor it governs. It sets
            // transparent index 1, a 10-hundredths delay and disposal to background.
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSE_BACKGROUND;
            control.DelayTime = 10;
            control.TransparentColor = 1;
            GifByteType extension[4];
            const size_t n = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), extension) == GIF_OK;
        }
        ColorMapObject* local = p.localBits ? gifColours(p.localBits, 1) : nullptr;
        ok = ok && EGifPutImageDesc(gif, p.left, p.top, p.w, p.h, p.interlaced, local) == GIF_OK;
        // Pixel indices are kept below the map in use: the local map, else the screen map, else 2
        // colours when neither exists.
        const int colours = 1 << (p.localBits ? p.localBits : std::max(1, l.screenBits));
        std::vector<GifPixelType> row(size_t(p.w));
        for (int y = 0; ok && y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) row[size_t(x)] = GifPixelType(sample(x, y, 0) % colours);
            ok = EGifPutLine(gif, row.data(), p.w) == GIF_OK;
        }
        if (local) GifFreeMapObject(local);
    }
    if (screen) GifFreeMapObject(screen);
    // Closing writes the trailer and frees gif. Its failure also empties the result.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok ? out : Bytes{};
}

namespace {

// A file of libtiff's in memory.
struct TiffMemory {
    Bytes bytes;
    toff_t at = 0;
};

tmsize_t tiffRead(thandle_t h, void* into, tmsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // Reading at or past the end yields 0 bytes instead of overrunning the vector.
    const size_t take = std::min<size_t>(size_t(n), m->at < m->bytes.size() ? m->bytes.size() - size_t(m->at) : 0);
    std::memcpy(into, m->bytes.data() + m->at, take);
    m->at += take;
    return tmsize_t(take);
}
tmsize_t tiffWrite(thandle_t h, void* from, tmsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // A write past the end grows the vector, and a gap left by seeking ahead is zero-filled by the
    // resize.
    if (m->at + size_t(n) > m->bytes.size()) m->bytes.resize(size_t(m->at) + size_t(n));
    std::memcpy(m->bytes.data() + m->at, from, size_t(n));
    m->at += toff_t(n);
    return n;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<TiffMemory*>(h);
    m->at = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->at + off : m->bytes.size() + off;
    return m->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
// Returning 0 declines mapping, so libtiff reads through tiffRead instead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

// Sets one page's tags and writes its data. TIFFWriteDirectory then closes the page, so a second
// call starts a new directory.
bool tiffPage(TIFF* t, const TiffLayout& l)
{
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(l.w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(l.h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(l.depth));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(l.samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(l.photometric));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(l.compression));
    if (l.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
        // With RGB colour mode, libtiff itself converts the RGB rows it is given into YCbCr JPEG
        // data.
        if (l.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (l.predictor) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    if (l.extra) {
        const uint16_t kind = uint16_t(l.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    std::vector<uint16_t> map;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = size_t(1) << l.depth;
        map.resize(3 * n);
        // Fills the red, green and blue tables of n entries each, using i / n as y. Multiplying by
        // 257 spreads 8 bits over 16: 255 becomes 65535.
        for (size_t i = 0; i < map.size(); ++i) map[i] = uint16_t(sample(int(i % n), int(i / n), 0) * 257);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    // Separate planes hold one sample per pixel in each of samples planes, while contiguous data
    // has one plane holding all samples.
    const int planes = l.planar ? l.samples : 1;
    const int perPixel = l.planar ? 1 : l.samples;
    const auto rowOf = [&](int y, int plane, int width) {
        Bytes row((size_t(width) * size_t(perPixel * l.depth) + 7) / 8);
        for (size_t i = 0; i < row.size(); ++i) {
            uint8_t v = sample(int(i), y, plane);
            if (l.photometric == PHOTOMETRIC_PALETTE && l.depth == 8) v = uint8_t(v % 16);
            row[i] = v;
        }
        return row;
    };
    if (l.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(16));
        for (int plane = 0; plane < planes; ++plane)
            for (int ty = 0; ty < l.h; ty += 16)
                for (int tx = 0; tx < l.w; tx += 16) {
                    // A tile is 16 rows of 16 pixels. Edge tiles past w or h are still filled from
                    // the pattern.
                    Bytes tile;
                    for (int y = 0; y < 16; ++y) {
                        const Bytes row = rowOf(ty + y, plane, 16);
                        tile.insert(tile.end(), row.begin(), row.end());
                    }
                    if (TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(plane)) < 0) return false;
                }
    } else {
        // Scanlines go in order, one plane after another, as libtiff needs for sequential strip
        // writing.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(l.rowsPerStrip));
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < l.h; ++y) {
                Bytes row = rowOf(y, plane, l.w);
                if (TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(plane)) < 0) return false;
            }
    }
    return TIFFWriteDirectory(t) == 1;
}

} // namespace

Bytes libtiffFile(const TiffLayout& l)
{
    TiffMemory memory;
    // The mode string is "w", then "b" or "l" for byte order, then "8" for BigTIFF.
    std::string mode = "w";
    mode += l.bigEndian ? "b" : "l";
    if (l.big) mode += "8";
    // Null handlers silence libtiff's error and warning messages.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFClientOpen("seed.tif", mode.c_str(), &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                             tiffMap, tiffUnmap);
    if (!t) return {};
    bool ok = tiffPage(t, l);
    if (ok && l.twoPages) {
        // The second page has half the sides, never below 1.
        TiffLayout second = l;
        second.w = std::max(1, l.w / 2);
        second.h = std::max(1, l.h / 2);
        ok = tiffPage(t, second);
    }
    TIFFClose(t);
    return ok ? memory.bytes : Bytes{};
}

} // namespace tq::seeds
