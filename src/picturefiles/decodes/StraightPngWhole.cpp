// The straight decode of a PNG with its image data taken whole
// (decodePngWhole).
//
// The decode by rows (StraightPngRows.cpp) hands the library's inflater a
// row's worth at a time, with the CRC and Adler-32 summed on the way. Taken
// whole, the stream is inflated straight out of its chunks, a window at a
// time, into the tail of the document's block, and the rows are unfiltered
// forward into their places in the same block (PngRows.h) on a second
// thread behind the inflate: no copy of the stream, no second
// picture-sized buffer, and the file's pages let go behind the read as
// before.
//
// The inflate takes and refuses a stream exactly as zlib fed as the PNG
// library feeds it would (ZlibInflate.h), so exactly what the library's
// own path would, and checks the Adler-32 against what it made. On a camera-grain photo's stream (two
// thirds of its 24-bit size) it takes 0.55 of zlib's time, on a smooth
// picture's 0.7 (libdeflate, which takes its input whole and some streams
// zlib refuses, needed a copy of the stream beside the block and the walk
// beside it: in all, more processor time). A stream it refuses goes to the
// rows, which refuse it too.
//
// Only a clean stream is taken: a header the library read, then one run of
// IDAT chunks, each with its CRC, holding one zlib stream that gives exactly
// the picture's rows and ends with the chunks, its Adler-32 right; then
// ancillary chunks with their CRCs and an IEND. Anything else (a damaged
// chunk, a stream that ends early or runs long, a filter type PNG does not
// have, an interlaced picture) goes to the rows, so it gets the library's
// own answer, whatever that is.
//
// The library reports a failure by a long jump: everything between the
// jump's target and the library calls below is plain data, so that no
// destructor is jumped over.
#include "picturefiles/decodes/StraightDecodes.h"

#include "core/ByteOrder.h"
#include "picturefiles/decodes/PngRows.h"
#include "picturefiles/decodes/StraightPngReader.h"
#include "picturefiles/decodes/ZlibInflate.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include <libdeflate.h>
#include <png.h>

#include <sys/mman.h>
#include <unistd.h>

namespace tq {

using straight::forgetBehind;
using straight::PngErrors;
using straight::PngSource;
using straight::straightPngKind;
using straight::withPngReader;

namespace {

constexpr size_t kChunkHead = 8;    // length and type
constexpr size_t kChunkFrame = 12;  // and the CRC after the data

// What the library reads of a PNG before its image data.
struct PngHeader {
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    bool transparent = false;
    bool hasGamma = false;
    double fileGamma = 0;
};

bool readPngHeader(png_structp png, png_infop info, PngErrors& err, PngHeader& header)
{
    if (setjmp(err.failed)) return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.w, &header.h, &header.bitDepth, &header.colourType, &header.interlace,
                 nullptr, nullptr);
    header.transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header.hasGamma = png_get_gAMA(png, info, &header.fileGamma) != 0;
    return true;
}

// Appends a chunk. (Written as copies into room made first: GCC's
// -Warray-bounds at -O2 misreads the inlined inserts of a short vector.)
void addChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n)
{
    const size_t at = out.size();
    out.resize(at + kChunkFrame + n);
    putBE32(&out[at], uint32_t(n));
    std::memcpy(&out[at + 4], type, 4);
    if (n > 0) std::memcpy(&out[at + kChunkHead], data, n);
    putBE32(&out[at + kChunkHead + n], libdeflate_crc32(libdeflate_crc32(0, type, 4), data, n));
}

// A 256 x 1 PNG of the colour type whose pixel v has every sample v, its
// row stored without compression.
std::vector<uint8_t> everyValuePng(int colourType)
{
    const size_t bpp = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
    const uint8_t ihdr[13] = {0, 0, 1, 0, 0, 0, 0, 1, 8, uint8_t(colourType), 0, 0, 0};
    addChunk(file, "IHDR", ihdr, sizeof ihdr);
    // The zlib stream: its header, one stored block of the row, the
    // Adler-32.
    const size_t rowBytes = 1 + 256 * bpp;
    const uint16_t n = uint16_t(rowBytes);
    std::vector<uint8_t> zlib(7 + rowBytes + 4, 0);
    const uint8_t head[7] = {0x78, 0x01, 0x01, uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)};
    std::memcpy(zlib.data(), head, sizeof head);
    uint8_t* const row = zlib.data() + sizeof head;
    for (size_t v = 0; v < 256; ++v) std::memset(row + 1 + v * bpp, int(v), bpp);
    putBE32(row + rowBytes, libdeflate_adler32(1, row, rowBytes));
    addChunk(file, "IDAT", zlib.data(), zlib.size());
    addChunk(file, "IEND", nullptr, 0);
    return file;
}

bool readCorrectedRow(png_structp png, png_infop info, PngErrors& err, int colourType, double fileGamma,
                      uint8_t* row)
{
    if (setjmp(err.failed)) return false;
    png_read_info(png, info);
    png_set_gamma(png, 2.2, fileGamma);
    png_set_bgr(png);
    if (colourType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_read_row(png, row, nullptr);
    return true;
}

// The library's own correction of each sample value for a file of gamma
// fileGamma, as the decode by rows has it made: it reads a picture of every
// value with the same settings. False when it cannot.
bool libraryGammaTable(int colourType, double fileGamma, std::array<uint8_t, 256>& table)
{
    const std::vector<uint8_t> file = everyValuePng(colourType);
    const HandedBytes input = HandedBytes::whole(ByteView(file));
    PngSource source{&input, nullptr, 0, 0};
    std::array<uint8_t, 4 * 256> row{};
    if (!withPngReader(source, [&](png_structp png, png_infop info, PngErrors& err) {
            return readCorrectedRow(png, info, err, colourType, fileGamma, row.data());
        }))
        return false;
    for (size_t v = 0; v < 256; ++v) table[v] = row[4 * v];
    return true;
}

// The run of IDAT chunks that starts at offset at of the stream.
struct ImageData {
    uint64_t first = 0;    // where its first chunk starts
    uint64_t end = 0;      // where the chunk after it starts
    uint64_t bytes = 0;    // of zlib stream in its chunks
    size_t chunks = 0;
    std::vector<uint32_t> lengths;   // of each chunk's data, in order
};

std::optional<ImageData> findImageData(const HandedBytes& input, const PictureFile* file, uint64_t at)
{
    ImageData data;
    data.first = at;
    uint64_t forgotten = 0;
    uint8_t head[kChunkHead];
    for (;;) {
        if (input.read(at, head, sizeof head) != sizeof head) return std::nullopt;
        if (std::memcmp(head + 4, "IDAT", 4) != 0) break;
        const uint32_t length = getBE32(head);
        if (length > 0x7FFFFFFFu) return std::nullopt;
        try {
            data.lengths.push_back(length);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        data.bytes += length;
        ++data.chunks;
        at += kChunkFrame + length;
        forgetBehind(input, file, at, forgotten);
    }
    if (data.chunks == 0) return std::nullopt;
    data.end = at;
    return data;
}

uint32_t crcOfStream(const HandedBytes& input, uint64_t at, uint64_t n, uint32_t crc, bool& whole)
{
    uint8_t piece[16384];
    whole = true;
    while (n > 0) {
        const size_t take = size_t(std::min<uint64_t>(n, sizeof piece));
        if (input.read(at, piece, take) != take) {
            whole = false;
            return crc;
        }
        crc = libdeflate_crc32(crc, piece, take);
        at += take;
        n -= take;
    }
    return crc;
}

// After the image data: ancillary chunks, each with its CRC, then IEND.
bool cleanEnd(const HandedBytes& input, uint64_t at)
{
    uint8_t head[kChunkHead];
    uint8_t stored[4];
    for (;;) {
        if (input.read(at, head, sizeof head) != sizeof head) return false;
        const uint32_t length = getBE32(head);
        if (length > 0x7FFFFFFFu) return false;
        for (int i = 4; i < 8; ++i)
            if (!((head[i] >= 'A' && head[i] <= 'Z') || (head[i] >= 'a' && head[i] <= 'z'))) return false;
        const bool end = std::memcmp(head + 4, "IEND", 4) == 0;
        // A critical chunk here (lower-case bit clear) is one the rows have
        // their own answer for.
        if (end ? length != 0 : (head[4] & 0x20) == 0) return false;
        bool whole = false;
        const uint32_t crc = crcOfStream(input, at + kChunkHead, length, libdeflate_crc32(0, head + 4, 4), whole);
        if (!whole || input.read(at + kChunkHead + length, stored, 4) != 4 || getBE32(stored) != crc)
            return false;
        if (end) return true;
        at += kChunkFrame + length;
    }
}

// A stream is taken whole while it is no larger than the rows it holds or
// this: a photograph's stream is a fraction of its rows (a camera's, with
// its grain, about two thirds), a smooth picture's far less; one larger
// grows the rows it holds, which no ordinary writer makes, and goes to the
// rows.
constexpr size_t kStreamMostBeyondRows = size_t(1) << 20;

// The PNG library hands zlib the stream a chunk's data at a time, in
// pieces of at most this.
constexpr size_t kLibraryPiece = PNG_IDAT_READ_SIZE;

// The stream read straight out of its chunks, each chunk's CRC checked as
// its data goes by, and the file's pages let go behind the read. A chunk
// that is not what the run said, or whose CRC differs, ends the stream
// there.
class ChunkData : public ZlibInput {
public:
    ChunkData(const HandedBytes& input, const PictureFile* file, const ImageData& data)
        : input_(input), file_(file), lengths_(data.lengths), at_(data.first)
    {
    }

    size_t read(uint8_t* into, size_t most) override
    {
        while (leftInChunk_ == 0) {
            if (inChunk_ && !chunkEnded()) return damagedRead();
            if (chunk_ == lengths_.size()) return 0;
            uint8_t head[kChunkHead];
            if (input_.read(at_, head, sizeof head) != sizeof head || std::memcmp(head + 4, "IDAT", 4) != 0 ||
                getBE32(head) != lengths_[chunk_])
                return damagedRead();
            leftInChunk_ = lengths_[chunk_++];
            crc_ = libdeflate_crc32(0, "IDAT", 4);
            inChunk_ = true;
            at_ += kChunkHead;
        }
        const size_t take = size_t(std::min<uint64_t>(leftInChunk_, most));
        if (input_.read(at_, into, take) != take) return damagedRead();
        crc_ = libdeflate_crc32(crc_, into, take);
        at_ += take;
        leftInChunk_ -= take;
        forgetBehind(input_, file_, at_, forgotten_);
        return take;
    }

    // Every chunk read to its end and its CRC right.
    bool allRead() { return leftInChunk_ == 0 && chunk_ == lengths_.size() && (!inChunk_ || chunkEnded()); }
    // A chunk was not what the run said, or its CRC differed: the stream
    // ended there.
    bool damaged() const { return damaged_; }

private:
    size_t damagedRead()
    {
        damaged_ = true;
        return 0;
    }

    bool chunkEnded()
    {
        uint8_t sum[4];
        inChunk_ = false;
        if (input_.read(at_, sum, 4) != 4 || getBE32(sum) != crc_) return false;
        at_ += 4;
        return true;
    }

    const HandedBytes& input_;
    const PictureFile* file_;
    const std::vector<uint32_t>& lengths_;   // as the run was found
    uint64_t at_, forgotten_ = 0;
    size_t chunk_ = 0;   // the next chunk
    uint64_t leftInChunk_ = 0;
    uint32_t crc_ = 0;
    bool inChunk_ = false;
    bool damaged_ = false;
};

// Inflates the stream straight out of its chunks into the stored rows as
// zlib fed as the PNG library feeds it would (ZlibInflate.h), telling
// undone each row stored whole: No when every chunk was read whole and
// right, else why not.
PngWholeLeft inflateFromChunks(const HandedBytes& input, const PictureFile* file, const ImageData& data,
                               uint8_t* stored, size_t rowBytes, size_t rows, const std::function<void(size_t)>& told)
{
    ChunkData chunks(input, file, data);
    const ZlibFeeding feeding{data.lengths, rowBytes, rows, kLibraryPiece};
    const bool inflated = zlibInflate(chunks, size_t(data.bytes), feeding, stored, told);
    if (chunks.damaged() || (inflated && !chunks.allRead())) return PngWholeLeft::ForTheFile;
    return inflated ? PngWholeLeft::No : PngWholeLeft::ForTheStream;
}

// The whole decode (decodePngWhole), with why it left the PNG to the rows
// in `why` (ForTheFile, but where it says otherwise).
std::optional<StraightDecode> decodeWhole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                          int16_t& depth, PngWholeLeft& why)
{
    if (!into.allocated()) return StraightDecode::Declined;
    PngHeader header;
    PngSource source{&input, file, 0, 0};
    if (!withPngReader(source, [&header](png_structp png, png_infop info, PngErrors& err) {
            return readPngHeader(png, info, err, header);
        }))
        return std::nullopt;
    // The rows' answers for the kinds they leave to FreeImage, in their
    // order.
    if (!straightPngKind(header.bitDepth, header.colourType, header.transparent)) return StraightDecode::Declined;
    std::array<uint8_t, 256> table{};
    bool corrected = false;
    if (header.hasGamma) {
        if (!libraryGammaTable(header.colourType, header.fileGamma, table)) return std::nullopt;
        for (size_t v = 0; v < table.size(); ++v) corrected = corrected || table[v] != v;
    }
    if (int64_t(header.w) != into.width() || int64_t(header.h) != into.height()) return StraightDecode::Declined;
    if (header.interlace != PNG_INTERLACE_NONE) return std::nullopt;

    // The library stopped right after the first IDAT chunk's head.
    if (source.at < kChunkHead) return std::nullopt;
    const std::optional<ImageData> data = findImageData(input, file, source.at - kChunkHead);
    if (!data || !cleanEnd(input, data->end)) return std::nullopt;
    // The search let go of what it read; the inflate reads it again in
    // order.
    if (file) file->forgetAll();

    // The block, row y of the picture at offset (y + 2) S + 8 of it, S its
    // stride: the stored rows (R bytes each, their filter type first) are
    // inflated to its end but for `behind` bytes, and row y's pixels, placed
    // once row y is unfiltered, end before stored row y + 1 begins as long
    // as behind <= (S - R)(H - 1 - y) + 2 S + 8 for every y < H - 1, that
    // is behind <= 3 S - R + 8.
    const int w = into.width(), h = into.height();
    const int bpp = header.colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const size_t stride = size_t(into.stride());
    const size_t rowBytes = 1 + size_t(bpp) * size_t(w);
    const size_t rows = rowBytes * size_t(h);
    const size_t behind = 3 * stride - rowBytes + 8;
    const size_t blockBytes = BitsBuffer::byteSizeFor(w, h);
    uint8_t* const stored = into.data() + blockBytes - behind - rows;
    if (data->bytes < 2 || data->bytes > std::max<uint64_t>(rows, kStreamMostBeyondRows)) return std::nullopt;
    // Each row is unfiltered against the one above, then placed, behind the
    // inflate.
    PngRowsBehind undone(stored, rowBytes, w, h, bpp, into.row(0), stride, corrected ? table.data() : nullptr);
    why = inflateFromChunks(input, file, *data, stored, rowBytes, size_t(h),
                            [&undone](size_t whole) { undone.storedRows(int(whole)); });
    if (why != PngWholeLeft::No) {
        undone.abandon();
        return std::nullopt;
    }
    why = PngWholeLeft::ForTheRows;
    if (!undone.finish()) return std::nullopt;
    into.clearMargin();
    depth = bpp == 3 ? 24 : 32;
    return StraightDecode::Decoded;
}

// ---- 16 bits a sample ------------------------------------------------------
//
// The stored rows of a 16-bit picture take more bytes than the block holds
// (six a pixel for colour, eight with alpha), so they cannot be inflated
// into its tail. They are inflated into a room of their whole length in
// the address space whose every `ring` bytes are the same memory (one
// shared mapping, mapped again end to end): the inflate writes on as into
// one long buffer, and the memory it writes, a few hundred kilobytes, stays
// in the processor's cache. Each row is undone and placed as soon as the
// inflate tells that the stream reaches back to it no more, on the
// inflate's thread, so no row is written over before it is placed: the ring
// holds what the stream may still reach (its window and a row) and what it
// makes between two tellings, with room to spare.

// Output room for total bytes, made of one ring mapped again and again.
class MirroredRoom {
public:
    MirroredRoom(size_t total, size_t ring)
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        ring = (ring + page - 1) / page * page;
        // One more turn of the ring than the bytes need: reads a little past
        // the last row stay inside.
        const size_t turns = total / ring + 2;
        mapped_ = turns * ring;
        void* room = ::mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (room == MAP_FAILED) return;
        auto* base = static_cast<uint8_t*>(room);
        bool made = ::mmap(base, ring, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == base;
        // A shared mapping remapped with no old size maps the same pages
        // again.
        for (size_t k = 1; made && k < turns; ++k)
            made = ::mremap(base, 0, ring, MREMAP_MAYMOVE | MREMAP_FIXED, base + k * ring) == base + k * ring;
        if (made)
            base_ = base;
        else
            ::munmap(room, mapped_);
    }
    ~MirroredRoom()
    {
        if (base_) ::munmap(base_, mapped_);
    }
    MirroredRoom(const MirroredRoom&) = delete;
    MirroredRoom& operator=(const MirroredRoom&) = delete;

    // Null when it could not be made.
    uint8_t* data() const { return base_; }

private:
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
};

// Samples a pixel by the PNG colour type (0 grey, 2 colour, 4 grey and
// alpha, 6 colour and alpha); 0 for none a 16-bit picture has.
int samplesOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
    }
}

// The rows of a 16-bit picture undone and placed as the inflate tells them.
// PNG's filters work byte by byte on the bytes a pixel apart, so a sample's
// high byte is undone from high bytes alone: a row's high bytes are taken
// out (the program keeps each sample's high byte), undone as an 8-bit row
// of as many bytes a pixel as samples, and placed, with the block's margin
// beside it.
class Rows16 {
public:
    Rows16(const uint8_t* stored, size_t rowBytes, int samples, BitsBuffer& into)
        : stored_(stored), rowBytes_(rowBytes), samples_(samples), into_(into),
          bytes_(size_t(samples) * size_t(into.width())), high_(1 + bytes_ + kRowSlack),
          undone_(2 * (bytes_ + kRowSlack), 0)
    {
    }

    // Rows before `rows` undone and placed; false for a filter type PNG
    // does not define.
    bool placeUpTo(size_t rows)
    {
        for (; placed_ < rows; ++placed_) {
            const uint8_t* s = stored_ + placed_ * rowBytes_;
            high_[0] = s[0];
            for (size_t i = 0; i < bytes_; ++i) high_[1 + i] = s[1 + 2 * i];
            uint8_t* prior = undone_.data() + (placed_ % 2) * (bytes_ + kRowSlack);
            uint8_t* out = undone_.data() + ((placed_ + 1) % 2) * (bytes_ + kRowSlack);
            // Above the first row: zeros, which the first row's buffer holds.
            if (placed_ == 0) std::memset(prior, 0, bytes_);
            const bool undone = samples_ >= 3 ? unfilterPngRow(high_.data(), prior, out, into_.width(), samples_)
                                              : unfilterPngBytes(high_.data(), prior, out, bytes_, samples_);
            if (!undone) return false;
            place(int(placed_), out);
        }
        return true;
    }

private:
    void place(int y, const uint8_t* raw)
    {
        const int w = into_.width();
        uint8_t* row = into_.row(y);
        if (y == 0) std::memset(into_.data(), 0, size_t(into_.stride()) * 2);
        std::memset(row - 8, 0, 8);
        if (samples_ >= 3) {
            placePngRow(raw, row, w, samples_, nullptr);
        } else {
            uint32_t* d = reinterpret_cast<uint32_t*>(row);
            for (int x = 0; x < w; ++x) d[x] = uint32_t(raw[size_t(x) * size_t(samples_)]) * 0x010101u;
        }
        std::memset(row + 4 * size_t(w), 0, 8);
        if (y == into_.height() - 1) std::memset(into_.row(y + 1) - 8, 0, size_t(into_.stride()) * 2);
    }

    const uint8_t* stored_;
    size_t rowBytes_;
    int samples_;
    BitsBuffer& into_;
    size_t bytes_;
    std::vector<uint8_t> high_;     // a row's filter type and high bytes
    std::vector<uint8_t> undone_;   // two rows, undone, taking turns
    size_t placed_ = 0;
};

std::optional<StraightDecode> decode16Whole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                            int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    PngHeader header;
    PngSource source{&input, file, 0, 0};
    if (!withPngReader(source, [&header](png_structp png, png_infop info, PngErrors& err) {
            return readPngHeader(png, info, err, header);
        }))
        return std::nullopt;
    const int samples = samplesOf(header.colourType);
    if (header.bitDepth != 16 || samples == 0) return std::nullopt;
    if (int64_t(header.w) != into.width() || int64_t(header.h) != into.height()) return StraightDecode::Declined;
    // A gamma to correct works on the whole sample, and an interlaced
    // picture's passes on rows of their own: the rows take those.
    if (header.hasGamma || header.interlace != PNG_INTERLACE_NONE) return std::nullopt;
    if (source.at < kChunkHead) return std::nullopt;
    const std::optional<ImageData> data = findImageData(input, file, source.at - kChunkHead);
    if (!data || !cleanEnd(input, data->end)) return std::nullopt;
    if (file) file->forgetAll();

    const size_t rowBytes = 1 + 2 * size_t(samples) * size_t(into.width());
    const size_t rows = rowBytes * size_t(into.height());
    if (data->bytes < 2 || data->bytes > std::max<uint64_t>(rows, kStreamMostBeyondRows)) return std::nullopt;
    // The stream reaches back 32 KB at most and is told a row behind
    // every 64 KB it makes or every stored block (64 KB at most): a
    // megabyte beside four rows leaves room to spare.
    const MirroredRoom room(rows, 4 * rowBytes + (size_t(1) << 20));
    if (!room.data()) return std::nullopt;
    Rows16 placed(room.data(), rowBytes, samples, into);
    bool undone = true;
    const PngWholeLeft why = inflateFromChunks(input, file, *data, room.data(), rowBytes, size_t(into.height()),
                                               [&](size_t whole) { undone = undone && placed.placeUpTo(whole); });
    if (why != PngWholeLeft::No || !undone || !placed.placeUpTo(size_t(into.height()))) return std::nullopt;
    const bool colour = (header.colourType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || header.transparent;
    depth = int16_t(alpha ? 64 : colour ? 48 : 16);
    return StraightDecode::Decoded;
}

} // namespace

std::optional<StraightDecode> decodePng16Whole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                               int16_t& depth)
{
    return decode16Whole(input, file, into, depth);
}

std::optional<StraightDecode> decodePngWhole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                             int16_t& depth, PngWholeLeft* left)
{
    PngWholeLeft why = PngWholeLeft::ForTheFile;
    const std::optional<StraightDecode> taken = decodeWhole(input, file, into, depth, why);
    if (left) *left = taken ? PngWholeLeft::No : why;
    return taken;
}

} // namespace tq
