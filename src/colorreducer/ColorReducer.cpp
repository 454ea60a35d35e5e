/*
 * Implements ColorReducer: it checks the arguments, turns a 32-bit top-down picture into palette
 * indices, 555 pixels or a plain 32-bit copy, and writes the result as a BMP or GIF. SetConversion
 * stores the settings, SetSource copies the picture and SetTransform stores the flip and invert
 * flags. Convert, Reduce and ReduceToFile then run convertFrom, which fills one result buffer and
 * sets converted_. The writers refuse to run until converted_ is set, and any later change to the
 * settings, source or transform clears it, so a writer never writes a result that no longer
 * matches them.
 */
#include "colorreducer/ColorReducer.h"

#include "core/ByteOrder.h"
#include "colorreducer/ColorReducerParts.h"
#include "platform/PictureFiles.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>

#include <unistd.h>

namespace tq {

namespace {

bool validSource(const DibRecord& s)
{
    // The sides are capped first, so the byte count cannot overflow; a 5 x 4 picture must bring
    // exactly 80 bytes.
    return s.width >= 1 && s.height >= 1 && s.width <= kMaxPictureSide && s.height <= kMaxPictureSide
           && s.bits.size() == 4u * size_t(s.width) * size_t(s.height);
}

bool wholePicture(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Only the whole picture is taken; any real rectangle is refused.
    return left == -1 && top == -1 && width == -1 && height == -1;
}

bool transformKnown(int32_t flags)
{
    // Each known bit is mapped to its full constant, so flags pass only as whole constants:
    // 0x1010000 passes, while 0x10000 alone gives expected 0x1010000 and fails, and 0x1000000
    // alone gives 0 and fails.
    int32_t expected = 0;
    if (flags & 0x10000) expected |= ColorReducer::kFlipVertical;
    if (flags & 0x20000) expected |= ColorReducer::kFlipHorizontal;
    if (flags & 0x100000) expected |= ColorReducer::kInvert;
    return flags == expected;
}

// Writes bytes through a buffer to a descriptor, remembering any failure.
class BufferedFile {
public:
    explicit BufferedFile(int fd) : fd_(fd) { buf_.reserve(kChunk + 65536); }
    void put(const uint8_t* p, size_t n)
    {
        buf_.insert(buf_.end(), p, p + n);
        // The buffer goes to the descriptor once it reaches 1 MiB.
        if (buf_.size() >= kChunk) flush();
    }
    uint8_t* grow(size_t n)
    {
        // The buffer is flushed before a row would push it past its reserved capacity, so it does
        // not reallocate; an empty buffer just grows to fit.
        if (buf_.size() + n > buf_.capacity() && !buf_.empty()) flush();
        buf_.resize(buf_.size() + n);
        return buf_.data() + buf_.size() - n;
    }
    void flush()
    {
        // After the first failed write, ok_ stays false and later data is dropped unwritten.
        if (ok_ && !buf_.empty()) ok_ = writeAll(fd_, buf_.data(), buf_.size());
        buf_.clear();
    }
    bool finish()
    {
        flush();
        return ok_;
    }

private:
    static constexpr size_t kChunk = size_t(1) << 20;
    int fd_;
    bool ok_ = true;
    std::vector<uint8_t> buf_;
};

} // namespace

int32_t ColorReducer::Reduce(const DibRecord& source, int32_t outputKind, int32_t colorMode, int32_t bitsPerPixel,
                             int32_t paletteFlags, int32_t ditherFlags)
{
    // Settings are checked before the source, and both must pass before anything is converted.
    if (!SetConversion(outputKind, colorMode, bitsPerPixel, paletteFlags, ditherFlags)) return 0;
    if (!validSource(source)) return 0;
    // Reduced straight from the caller's picture: no copy is needed for one call.
    return convertFrom(source);
}

int32_t ColorReducer::ReduceToFile(const DibRecord& source, const std::string& path, int32_t outputKind,
                                   int32_t colorMode, int32_t bitsPerPixel, int32_t paletteFlags,
                                   int32_t ditherFlags, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!SetConversion(outputKind, colorMode, bitsPerPixel, paletteFlags, ditherFlags)) return 0;
    if (!wholePicture(left, top, width, height) || !validSource(source) || !convertFrom(source)) return 0;
    // outputKind was already checked by SetConversion; the default branch only closes the switch.
    switch (outputKind) {
    case kOutputBmp: return SaveBmp(path);
    case kOutputGif: return SaveGif(path);
    case kOutputGifInterlaced: return SaveGifInterlaced(path);
    default: return 0;
    }
}

int32_t ColorReducer::SetConversion(int32_t outputKind, int32_t colorMode, int32_t bitsPerPixel,
                                    int32_t paletteFlags, int32_t ditherFlags)
{
    // These are cleared first, so a refused call leaves neither old settings nor an old result for
    // Convert or the writers to use.
    conversionSet_ = false;
    converted_ = false;
    if (outputKind < kOutputBmp || outputKind > kOutputGifInterlaced) return 0;
    if (colorMode != kColour && colorMode != kGreyscale) return 0;
    // Depths 1 to 8 make a palette picture and 16 and 24 keep direct colour, so 16 bits with a GIF
    // kind is refused two lines down.
    const bool palette = bitsPerPixel >= 1 && bitsPerPixel <= 8;
    if (!palette && bitsPerPixel != 16 && bitsPerPixel != 24) return 0;
    if (!palette && outputKind != kOutputBmp) return 0;   // a GIF holds a palette picture only
    if (!reduce::paletteFits(paletteFlags, bitsPerPixel) || !reduce::ditherModeKnown(ditherFlags)) return 0;
    outputKind_ = outputKind;
    colorMode_ = colorMode;
    requestedBits_ = bitsPerPixel;
    paletteFlags_ = paletteFlags;
    ditherFlags_ = ditherFlags;
    conversionSet_ = true;
    return 1;
}

int32_t ColorReducer::SetSource(const DibRecord& source, int32_t left, int32_t top, int32_t width, int32_t height)
{
    hasSource_ = false;
    converted_ = false;
    if (!wholePicture(left, top, width, height) || !validSource(source)) return 0;
    try {
        source_ = source;
    } catch (const std::bad_alloc&) {
        // When the copy fails the member is reset, so no partial picture is kept.
        source_ = DibRecord();
        return 0;
    }
    hasSource_ = true;
    return 1;
}

int32_t ColorReducer::SetTransform(int32_t flags, int32_t reserved1, int32_t reserved2)
{
    if (reserved1 != 0 || reserved2 != 0 || !transformKnown(flags)) return 0;
    transform_ = flags;
    // The source and settings are kept, so Convert can run again with the new transform.
    converted_ = false;
    return 1;
}

int32_t ColorReducer::Convert()
{
    converted_ = false;
    if (!conversionSet_ || !hasSource_) return 0;
    return convertFrom(source_);
}

int32_t ColorReducer::convertFrom(const DibRecord& source)
{
    // Every buffer is emptied, so after success only the one matching the depth holds data.
    converted_ = false;
    indices_.clear();
    palette_.clear();
    pixels555_.clear();
    pixels32_.clear();
    if (!conversionSet_) return 0;
    const reduce::RowSource rows(source, transform_, colorMode_ == kGreyscale);
    const size_t count = size_t(source.width) * size_t(source.height);
    bool ok = false;
    try {
        if (requestedBits_ <= 8) {
            std::vector<Rgb> pal;
            if (reduce::buildPalette(paletteFlags_, requestedBits_, rows, pal)) {
                indices_.resize(count);
                ok = reduce::ditherToPalette(rows, pal, ditherFlags_, indices_.data());
                // Padding comes after the dither, so it only ever sees the real colours; 6 colours
                // at 3 bits become 8 entries, the last two black.
                pal.resize(size_t(1) << requestedBits_);
                palette_ = std::move(pal);
            }
        } else if (requestedBits_ == 16) {
            pixels555_.resize(count);
            ok = reduce::ditherTo555(rows, ditherFlags_, pixels555_.data());
        } else {
            // Nothing to reduce at 24 bits: the transformed picture as it is.
            pixels32_.resize(4 * count);
            for (int y = 0; y < source.height; ++y) {
                uint8_t* d = pixels32_.data() + 4u * size_t(source.width) * size_t(y);
                // row() either returns its own row or fills d; the copy is needed only in the
                // first case.
                const uint8_t* s = rows.row(y, d);
                if (s != d) std::copy(s, s + 4 * size_t(source.width), d);
            }
            ok = true;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // On failure nothing partial is left and converted_ stays false.
    if (!ok) {
        indices_.clear();
        palette_.clear();
        pixels555_.clear();
        pixels32_.clear();
        return 0;
    }
    width_ = source.width;
    height_ = source.height;
    bits_ = requestedBits_;
    converted_ = true;
    return 1;
}

int32_t ColorReducer::SaveBmp(const std::string& path)
{
    if (!converted_) return 0;
    // 2 and 3 bits go into 4-bit rows and 5 to 7 into 8-bit rows. Rows pad to 4 bytes: width 5 at
    // 4 bits is 20 bits, giving 4 bytes, and at 24 bits it is 120 bits, giving 16 bytes.
    const int fileBits = bits_ == 1 ? 1 : bits_ <= 4 ? 4 : bits_ <= 8 ? 8 : bits_;
    const size_t rowBytes = ((size_t(width_) * size_t(fileBits) + 31) / 32) * 4;
    const uint32_t paletteEntries = bits_ <= 8 ? 1u << bits_ : 0u;
    // The pixels start after the 14-byte file header, the 40-byte info header and the palette:
    // 1078 at 8 bits.
    const uint32_t offBits = 14 + 40 + 4 * paletteEntries;
    const uint64_t fileSize = uint64_t(offBits) + uint64_t(rowBytes) * uint64_t(height_);
    // BMP sizes are 32-bit fields; a larger file is refused before the target is touched.
    if (fileSize > 0xFFFFFFFFull) return 0;

    const bool ok = replaceFileThrough(path, [&](int fd) {
        BufferedFile out(fd);
        uint8_t head[54] = {};
        head[0] = 'B';
        head[1] = 'M';
        putLE32(head + 2, uint32_t(fileSize));
        putLE32(head + 10, offBits);
        putLE32(head + 14, 40);
        putLE32(head + 18, uint32_t(width_));
        // A positive height marks bottom-up rows, which is why the row loop below starts from the
        // last row.
        putLE32(head + 22, uint32_t(height_));   // rows bottom-up
        putLE16(head + 26, 1);
        putLE16(head + 28, uint16_t(fileBits));
        putLE32(head + 34, uint32_t(rowBytes * size_t(height_)));
        putLE32(head + 38, 2835);   // 72 dots per inch
        putLE32(head + 42, 2835);
        putLE32(head + 46, paletteEntries);
        out.put(head, sizeof head);
        // palette_ holds exactly paletteEntries entries (none at 16 and 24 bits), each written as
        // blue, green, red, 0.
        for (const Rgb& c : palette_) {
            const uint8_t q[4] = {c.blue, c.green, c.red, 0};
            out.put(q, 4);
        }
        for (int32_t y = height_ - 1; y >= 0; --y) {
            uint8_t* d = out.grow(rowBytes);
            // Zeroed first because the packing below ORs bits in and the row padding must stay
            // zero.
            std::fill(d, d + rowBytes, uint8_t(0));
            const size_t first = size_t(y) * size_t(width_);
            if (fileBits == 1) {
                const uint8_t* s = indices_.data() + first;
                // The leftmost pixel takes the high bit: x = 9 goes to byte 1, mask 0x40.
                for (int32_t x = 0; x < width_; ++x) d[x >> 3] |= uint8_t((s[x] & 1) << (7 - (x & 7)));
            } else if (fileBits == 4) {
                const uint8_t* s = indices_.data() + first;
                // Even x takes the high nibble and odd x the low one.
                for (int32_t x = 0; x < width_; ++x) d[x >> 1] |= uint8_t((s[x] & 15) << ((x & 1) ? 0 : 4));
            } else if (fileBits == 8) {
                std::copy(indices_.data() + first, indices_.data() + first + size_t(width_), d);
            } else if (fileBits == 16) {
                const uint16_t* s = pixels555_.data() + first;
                for (int32_t x = 0; x < width_; ++x) putLE16(d + 2 * x, s[x]);
            } else {
                const uint8_t* s = pixels32_.data() + 4 * first;
                // The fourth source byte is dropped; d moves on 3 bytes within this row's slot, so
                // the padding stays zero.
                for (int32_t x = 0; x < width_; ++x, s += 4, d += 3) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
            }
        }
        return out.finish();
    });
    return ok ? 1 : 0;
}

int32_t ColorReducer::SaveGif(const std::string& path) { return saveGif(path, false); }

int32_t ColorReducer::SaveGifInterlaced(const std::string& path) { return saveGif(path, true); }

int32_t ColorReducer::saveGif(const std::string& path, bool interlaced)
{
    // A GIF needs palette indices, so only depths 1 to 8 are written.
    if (!converted_ || bits_ > 8) return 0;
    const bool ok = replaceFileSafely(path, [&](const std::string& temp) {
        int err = 0;
        GifFileType* gif = EGifOpenFileName(temp.c_str(), false, &err);
        if (!gif) return false;
        std::vector<GifColorType> colours(palette_.size());
        for (size_t i = 0; i < palette_.size(); ++i)
            colours[i] = GifColorType{palette_[i].red, palette_[i].green, palette_[i].blue};
        ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
        bool good = map != nullptr;
        // The screen's colour map is the palette of 2^bits entries, with background index 0; the
        // image below has no map of its own and uses it.
        good = good && EGifPutScreenDesc(gif, width_, height_, bits_, 0, map) == GIF_OK;
        good = good && EGifPutImageDesc(gif, 0, 0, width_, height_, interlaced, nullptr) == GIF_OK;
        auto putRow = [&](int32_t y) {
            // The encoder masks the line in place; every index already fits.
            return EGifPutLine(gif, indices_.data() + size_t(y) * size_t(width_), width_) == GIF_OK;
        };
        if (interlaced) {
            // The encoder takes the rows in the order of the four passes.
            static const int32_t start[4] = {0, 4, 2, 1};
            static const int32_t step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && good; ++pass)
                for (int32_t y = start[pass]; y < height_ && good; y += step[pass]) good = putRow(y);
        } else {
            for (int32_t y = 0; y < height_ && good; ++y) good = putRow(y);
        }
        // The map is freed and the file closed on every path, and a failed close fails the save,
        // so the target is not replaced.
        if (map) GifFreeMapObject(map);
        if (EGifCloseFile(gif, &err) != GIF_OK) good = false;
        return good;
    });
    return ok ? 1 : 0;
}

} // namespace tq
