// The targets of FuzzRules.h: each judges a path of the program's, entered
// as a function of the code it judges.
#include "FuzzRules.h"

#include "FuzzMending.h"
#include "FuzzParts.h"
#include "FuzzTimeLimit.h"
#include "GuardedBytes.h"
#include "ZlibAsFed.h"

#include "core/ByteOrder.h"
#include "core/PictureMemory.h"
#include "picturefiles/checks/BitmapChecks.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/checks/PngChecks.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/decoder/SharedPixels.h"
#include "picturefiles/formats/FormatDecodes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace tq::fuzzing {

namespace {

// The most lengths tried for the taller picture a TIFF's strips hold.
constexpr uint64_t kMostRowsTried = 16;

// The zlib-inflate target's input: the head bytes, then the stream.
//   rows: 1 + byte % 16, each of a row's room, the bytes zlib makes of the
//     stream (up to kMostInflated) shared among them;
//   k: byte % 8, the count of chunk lengths that follow, then k bytes, each
//     a chunk's length v * v (0: an empty chunk, up to 65025: past the
//     library's pieces of 8192 bytes), taken in turn along the stream, the
//     rest in a last chunk (k 0: the stream in one chunk);
//   dry: 0, the input gives every byte; else it gives out after the first
//     dry / 256 of the stream, as a PNG's chunk whose CRC is wrong does.
struct InflateCase {
    ByteView stream;
    std::vector<uint32_t> chunks;
    size_t rows = 1, dryAt = SIZE_MAX;
};

std::optional<InflateCase> inflateCase(ByteView b)
{
    if (b.size() < 2) return std::nullopt;
    InflateCase c;
    c.rows = 1 + b[0] % 16;
    const size_t k = b[1] % 8;
    if (b.size() < 3 + k) return std::nullopt;
    const ByteView pattern = b.subspan(2, k);
    const uint8_t dry = b[2 + k];
    c.stream = b.subspan(3 + k);
    const size_t n = c.stream.size();
    if (dry != 0) c.dryAt = n * dry / 256;
    size_t at = 0, cycle = 0;
    for (const uint8_t v : pattern) cycle += size_t(v) * v;
    for (size_t i = 0; k > 0 && at < n && (cycle > 0 || i < k) && c.chunks.size() < 4096; ++i) {
        const size_t length = std::min<size_t>(size_t(pattern[i % k]) * pattern[i % k], n - at);
        c.chunks.push_back(uint32_t(length));
        at += length;
    }
    if (at < n || c.chunks.empty()) c.chunks.push_back(uint32_t(n - at));
    return c;
}

// The stream as a PNG's chunks hand it over: no more than the rest of a
// chunk at a time, an empty chunk giving nothing, until it runs dry.
class FedChunks : public ZlibInput {
public:
    explicit FedChunks(const InflateCase& fed) : c_(fed) {}
    size_t read(uint8_t* into, size_t most) override
    {
        while (leftInChunk_ == 0 && chunk_ < c_.chunks.size()) leftInChunk_ = c_.chunks[chunk_++];
        pastTheStream_ = pastTheStream_ || most > c_.stream.size() - at_;
        const size_t take =
            std::min({most, leftInChunk_, c_.stream.size() - at_, c_.dryAt - std::min(at_, c_.dryAt)});
        std::memcpy(into, c_.stream.data() + at_, take);
        at_ += take;
        leftInChunk_ -= take;
        return take;
    }
    bool askedPastTheStream() const { return pastTheStream_; }

private:
    const InflateCase& c_;
    size_t at_ = 0, chunk_ = 0, leftInChunk_ = 0;
    bool pastTheStream_ = false;
};

} // namespace

FuzzOutcome inflateAsZlib(ByteView b, ZlibInflateCall inflate)
{
    const std::optional<InflateCase> c = inflateCase(b);
    if (!c) return {};
    const uint8_t* stream = c->stream.data();
    const size_t n = c->stream.size();
    // What zlib makes of the stream at once, the Adler-32 aside: the rows
    // share it. Made once for the run: only the inflate's own room is
    // made anew, of exactly the rows' size, for the sanitizers to watch.
    static const std::unique_ptr<uint8_t[]> made(new uint8_t[kMostInflated]);
    static const std::unique_ptr<uint8_t[]> kept(new uint8_t[kMostInflated]);
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK) return {};
    inflateValidate(&z, 0);
    z.next_in = const_cast<Bytef*>(stream);   // zlib only reads it
    z.avail_in = uInt(n);
    z.next_out = made.get();
    z.avail_out = uInt(kMostInflated);
    ::inflate(&z, Z_FINISH);
    const size_t total = z.total_out;
    inflateEnd(&z);
    const ZlibFeeding feeding{c->chunks, std::max<size_t>(total / c->rows, 1), c->rows, 8192};
    const size_t bytes = feeding.rowBytes * feeding.rows, room = std::max<size_t>(bytes, 1);
    FedChunks input(*c);
    // Told rows are written over at once, as the decode's second thread
    // places pixels over them; what they held is kept aside. The rows end
    // where the process may not write (GuardedBytes.h): a write past them
    // ends the run in any build.
    GuardedBytes rowsRoom(room);
    uint8_t* const out = rowsRoom.data();
    size_t told = 0;
    bool toldRight = true;
    const std::function<void(size_t)> rowsMade = [&](size_t whole) {
        toldRight = toldRight && whole > told && whole <= feeding.rows;
        if (!toldRight) return;
        const size_t from = told * feeding.rowBytes, to = whole * feeding.rowBytes;
        std::memcpy(kept.get() + from, out + from, to - from);
        std::memset(out + from, 0xEE, to - from);
        told = whole;
    };
    const bool inflated = inflate(input, n, feeding, out, rowsMade);
    if (!toldRight) return broken("the inflate told rows that did not grow or were not made");
    if (input.askedPastTheStream()) return broken("the inflate asked its input for bytes past the stream's end");
    if (c->dryAt < n) {
        if (inflated) return broken("the inflate takes a stream whose input ran dry");
        return {};
    }
    if (inflated != zlibTakesAsFed(stream, feeding, true))
        return broken(inflated ? "the inflate takes a stream zlib refuses" : "the inflate refuses a stream zlib takes");
    if (!inflated) return {};
    const size_t rest = told * feeding.rowBytes;
    std::memcpy(kept.get() + rest, out + rest, bytes - rest);
    if (total != bytes || std::memcmp(kept.get(), made.get(), bytes) != 0)
        return broken("the inflate makes other bytes than zlib");
    return {true, {}};
}

namespace {

// Whether zlib, fed as the PNG library feeds it, takes the image data of
// png (its first run of IDAT chunks) as the rows of an 8-bit RGB or RGBA
// picture of its header's sides.
bool zlibTakesImageData(const std::vector<uint8_t>& png)
{
    if (png.size() < 33) return false;
    const uint32_t w = getBE32(&png[16]), h = getBE32(&png[20]);
    const size_t bpp = png[25] == 2 ? 3 : png[25] == 6 ? 4 : 0;
    if (bpp == 0) return false;
    std::vector<uint8_t> stream;
    std::vector<uint32_t> lengths;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = getBE32(&png[at]);
        if (n > png.size() - at - 12) break;
        const bool data = std::memcmp(&png[at + 4], "IDAT", 4) == 0;
        if (!data && !lengths.empty()) break;
        if (data) {
            stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + n));
            lengths.push_back(uint32_t(n));
        }
        at += 12 + n;
    }
    if (stream.empty()) return false;
    const ZlibFeeding feeding{lengths, 1 + bpp * w, h, 8192};
    return zlibTakesAsFed(stream.data(), feeding, true);
}

} // namespace

FuzzOutcome pngWholeAsRows(ByteView b, PngWholeCall whole)
{
    // The sides from the header; both decodes judge the rest. Up to 65536
    // pixels: a larger picture would only slow the run.
    if (b.size() < 24) return {};
    const uint32_t w = getBE32(b.data() + 16), h = getBE32(b.data() + 20);
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || uint64_t(w) * h > (uint64_t(1) << 16)) return {};
    const std::vector<uint8_t> png = mendedPng(b, size_t(w) * size_t(h) * 8 + size_t(h));
    // As the program hands it over: without its metadata.
    const HandedBytes input = pngWithoutMetadata(ByteView(png.data(), png.size()));
    if (input.empty()) return {};
    BitsBuffer byRows{int(w), int(h)}, wholly{int(w), int(h)};
    byRows.fill(0x5A);
    wholly.fill(0x33);
    int16_t rowsDepth = 0, wholeDepth = 0;
    const StraightDecode rows = decodePngByRows(input, nullptr, byRows, rowsDepth);
    PngWholeLeft left = PngWholeLeft::No;
    const std::optional<StraightDecode> taken = whole(input, nullptr, wholly, wholeDepth, &left);
    if (taken) {
        if (*taken != rows) return broken("taken whole, a stream is answered otherwise than by the rows");
        if (rows == StraightDecode::Decoded && (wholeDepth != rowsDepth || !(wholly == byRows)))
            return broken("taken whole, a stream gives another picture than the rows");
    } else if (left == PngWholeLeft::ForTheStream && zlibTakesImageData(png)) {
        return broken("the whole-stream inflate refuses a stream zlib takes");
    }
    return {rows == StraightDecode::Decoded, {}};
}

FuzzOutcome sidesHold(ByteView b, ClaimedSides claimed)
{
    const std::optional<std::pair<std::string, ByteView>> named = namedFile(b);
    if (!named) return {};
    const auto& [ext, file] = *named;
    PictureRequest request;
    request.path = "fuzz." + ext;
    request.ext = ext;
    bool read = false;
    std::optional<PictureSize> claim;
    // What the readers load at their first use, loaded first.
    preparedLibraries();
    {
        // Every reader, on whatever the file holds: each reads a header,
        // so all of them answer within a check's time, whatever the decode
        // after them may take.
        const ProcessorTimeLimit readers("sides: the readers of a header's sides on this input", kCheckSeconds);
        read = platformPictureSize(file).has_value();
        for (const auto sides : {pngSides, jpegFrameSize, gifSides, bmpSides}) read |= sides(file).has_value();
        for (const PictureFormat& row : pictureFormats())
            if (row.sides) read |= row.sides(file).has_value();
        claim = claimed(request, file);
    }
    if (!claim) return {read, {}};
    const std::optional<PictureFile> held = heldAsFile(file, request.path);
    if (!held) return {read, {}};
    const OpenedPixels opened = decodePictureFile(request, *held, decoderBlocks(0x00));
    if (opened.ok && (int64_t(opened.pixels.width()) > int64_t(claim->width) ||
                      int64_t(opened.pixels.height()) > int64_t(claim->height)))
        return broken("a decode made a picture of " + std::to_string(opened.pixels.width()) + " x " +
                      std::to_string(opened.pixels.height()) + " where the header claims " +
                      std::to_string(claim->width) + " x " + std::to_string(claim->height));
    return {true, {}};
}

FuzzOutcome checkedDecodedTwice(ByteView b, FileDecodeCall decode)
{
    const std::optional<std::pair<std::string, ByteView>> named = namedFile(b);
    if (!named) return {};
    const auto& [ext, file] = *named;
    const PictureFormat* row = pictureFormat(ext);
    if (!row || (!row->check && row->read.reader != mBitmap::Reader::PlatformLoader)) return {};
    const std::optional<PictureFile> held = heldAsFile(file, "fuzz." + ext);
    if (!held) return {};
    PictureRequest request;
    request.path = held->path();
    request.ext = ext;
    OpenedPixels decoded;
    return decodedTwiceAsADecoder(request, *held, decode, decoded);
}

FuzzOutcome tiffDecodedTwice(ByteView b, FileDecodeCall decode)
{
    const std::optional<PictureFile> held = heldAsFile(b, "fuzz.tif");
    if (!held) return {};
    PictureRequest request;
    request.path = held->path();
    request.ext = "tif";
    OpenedPixels decoded;
    return decodedTwiceAsADecoder(request, *held, decode, decoded);
}

FuzzOutcome tiffStraightAsFreeImage(ByteView b, FormatDecode straight)
{
    preparedLibraries();
    const PictureFormat* row = pictureFormat("tif");
    const std::optional<PictureFile> file = heldAsFile(b, "fuzz.tif");
    if (!file || !row) return {};
    const OpenedPixels got = straight({*file, "tif", row->read, heapPixels, pictureFormats()});
    const OpenedPixels answer = decodeTiffByLibrary({*file, "tif", row->read, heapPixels, pictureFormats()});
    if (got.ok == answer.ok && got.refusal.kind == answer.refusal.kind &&
        (!got.ok || (got.bitsPerPixel == answer.bitsPerPixel && got.pixels == answer.pixels)))
        return {got.ok, {}};
    const char* differs = got.ok ? answer.ok ? "a TIFF decoded otherwise than FreeImage reads it"
                                             : "a TIFF FreeImage refuses is decoded"
                                 : "a TIFF FreeImage reads is refused";
    // Strips that hold more rows than the picture: the straight decode's
    // rows are the first rows of a taller picture the strips hold, as
    // FreeImage reads it with the file's length made that picture's (the
    // rows a coded strip holds are known only once it is decoded: each
    // length up to what the strips are laid out for is tried).
    const std::optional<TiffStrips> strips = tiffStrips(b);
    if (!got.ok || !strips || strips->strips == 0 || strips->length == 0) return broken(differs);
    const uint64_t laidOut = uint64_t(strips->rowsPerStrip) * strips->strips;
    if (laidOut <= strips->length) return broken(differs);
    const uint64_t most = std::min({laidOut, uint64_t(strips->length) + kMostRowsTried, uint64_t(kMaxPictureSide)});
    for (uint64_t length = strips->length + 1; length <= most; ++length) {
        const std::optional<std::vector<uint8_t>> taller = tiffWithLength(b, uint32_t(length));
        const std::optional<PictureFile> tallerFile = taller ? heldAsFile(*taller, "taller.tif") : std::nullopt;
        if (!tallerFile) break;
        const OpenedPixels whole = decodeTiffByLibrary({*tallerFile, "tif", row->read, heapPixels, pictureFormats()});
        if (!whole.ok || whole.bitsPerPixel != got.bitsPerPixel || whole.pixels.width() != got.pixels.width())
            continue;
        bool same = true;
        for (int y = 0; y < got.pixels.height() && same; ++y)
            same = std::memcmp(whole.pixels.row(y), got.pixels.row(y), size_t(got.pixels.width()) * 4) == 0;
        if (same) return {true, {}};
    }
    return broken(std::string(differs) + ", and its strips hold no taller picture whose first rows it gives");
}

namespace {

// The decoder-reply target's input: the head bytes, then the message.
//   beside: byte % 4, what came beside the message: 0 nothing; 1 a block
//     of the sides the message's reply head names, made and sealed as a
//     decoder makes one (nothing when they are over a million pixels); 2 a
//     memory file of the message's own bytes, its size sealed when byte & 4;
//     3 the read's own file (a memory file of the message). byte & 8: the
//     same descriptor twice.
//   budget: 1 MiB << (byte % 16), the read's picture memory; the byte's
//     high four bits, the decoder's processor time as the system counted
//     it, in sixteenths of its allowance;
//   room: 0, none of the program's limits; else budget >> (byte % 8);
//   told: 0, the decoder told no sides before it answered; else it told
//     the 8 bytes that follow, the sides of its header (two little-endian
//     32-bit numbers), or, in a shorter input, that the header gives none.
struct ReplyCase {
    int beside = 0;
    bool sealedBytes = false, twice = false;
    uint64_t budget = 0, room = 0;
    decoders::ToldSides told;
    // The decoder's processor time as the system counted it, in sixteenths
    // of its allowance.
    int takenSixteenths = 0;
    std::string message;
};

std::optional<ReplyCase> replyCase(ByteView b)
{
    if (b.size() < 4) return std::nullopt;
    ReplyCase c;
    c.beside = b[0] % 4;
    c.sealedBytes = (b[0] & 4) != 0;
    c.twice = (b[0] & 8) != 0;
    c.budget = (uint64_t(1) << 20) << (b[1] % 16);
    c.takenSixteenths = b[1] >> 4;
    c.room = b[2] == 0 ? 0 : c.budget >> (b[2] % 8);
    size_t at = 4;
    // Nothing told, sides told, or told that the header gives none.
    if (b[3] != 0) {
        c.told.told = true;
        if (b.size() >= 12) {
            c.told.sides = PictureSize{getLE32(&b[4]), getLE32(&b[8])};
            at = 12;
        }
    }
    c.message.assign(reinterpret_cast<const char*>(b.data() + at), b.size() - at);
    return c;
}

// A memory file holding bytes, its size sealed or not; -1 when none.
int memoryFileOf(const std::string& bytes, bool sealed)
{
    const int fd = ::memfd_create("tq-fuzz-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        (sealed && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FuzzOutcome replyJudged(ByteView b, const ReplyJudgement& judge)
{
    const std::optional<ReplyCase> c = replyCase(b);
    if (!c) return {};
    using decoders::ReplyHead;
    // The read's own file: the message's bytes, held as a file of the
    // program's is handed to a decoder.
    const std::optional<PictureFile> file = heldAsFile(ByteView(reinterpret_cast<const uint8_t*>(c->message.data()),
                                                                c->message.size()),
                                                       "fuzz.png");
    if (!file) return {};
    int block = -1;
    ReplyHead named;
    const bool hasHead = c->message.size() >= sizeof named;
    if (hasHead) std::memcpy(&named, c->message.data(), sizeof named);
    if (c->beside == 1 && hasHead && named.width >= 1 && named.height >= 1 &&
        uint64_t(named.width) * uint64_t(named.height) <= (uint64_t(1) << 20)) {
        block = makePixelsFile();
        // Made and let go before it is sealed, as a decoder hands a block
        // over: a small block is sealed against writes only once no
        // mapping can write it.
        const bool made = block >= 0 && makeSharedPixels(block, named.width, named.height).has_value();
        if (block >= 0 && (!made || !sealSharedPixels(block))) {
            ::close(block);
            block = -1;
        }
    } else if (c->beside == 2) {
        block = memoryFileOf(c->message, c->sealedBytes);
    } else if (c->beside == 3) {
        block = ::dup(file->descriptor());
    }
    const int descriptors = block < 0 ? 0 : c->twice ? 2 : 1;
    const std::optional<ReplyHead> answer = judge.wellFormed(c->message, descriptors);
    decoders::ReadKnown known{c->budget, c->room, c->told, std::chrono::seconds(16), {}};
    known.taken = std::chrono::milliseconds(known.processorTime) * c->takenSixteenths / 16;
    FuzzOutcome outcome{answer.has_value(), {}};
    if (answer && answer->ok && block >= 0 && judge.mayMap(*answer, block, known, *file)) {
        if (!decoders::withinRequest(answer->width, answer->height, c->budget))
            outcome = broken("a block of a picture the read could not have asked for is mapped");
        else if (!decoders::withinToldSides(answer->width, answer->height, c->told))
            outcome = broken("a block of a picture larger than the sides told is mapped");
        else if (c->beside == 3)
            outcome = broken("the read's own file is mapped as its picture");
        else if (const std::optional<HandedPixels> handed = mapSharedPixels(block, answer->width, answer->height);
                 handed && (handed->pixels.width() != answer->width || handed->pixels.height() != answer->height))
            outcome = broken("a block is mapped of other sides than its reply names");
    } else if (answer && !answer->ok) {
        const PictureRefusal said = judge.said(*answer, known);
        using Kind = PictureRefusal::Kind;
        const std::optional<PictureSize>& sides = c->told.sides;
        const int64_t cw = sides ? int64_t(sides->width) : answer->claimedWidth;
        const int64_t ch = sides ? int64_t(sides->height) : answer->claimedHeight;
        if (said.kind == Kind::TooLarge &&
            (said.width < 1 || said.height < 1 || decoders::withinRequest(said.width, said.height, c->budget)))
            outcome = broken("a picture the budget holds is said to be too large");
        else if (said.kind == Kind::TooLarge && !decoders::withinToldSides(said.width, said.height, c->told))
            outcome = broken("a picture larger than the sides told is said to be too large");
        else if (said.kind == Kind::OutOfMemory &&
                 (c->room == 0 || said.width != cw || said.height != ch || pictureMemoryNeed(cw, ch) <= c->room))
            outcome = broken("a picture the decoder had room for is said to need more memory");
        else if (said.kind == Kind::TookTooLong && said.seconds != known.processorTime.count())
            outcome = broken("a decode's time limit is told with the decoder's figure");
        else if (said.kind == Kind::TookTooLong &&
                 known.taken->count() * 100 < std::chrono::milliseconds(known.processorTime).count() *
                                                  decoders::kProcessorTimeCountPercent)
            outcome = broken("a decode is said to have taken too long after a part of its allowance");
        else if (said.kind == Kind::NoDecoder || said.kind == Kind::NotAnswered)
            outcome = broken("a decoder's refusal is taken for the program's own");
    }
    if (block >= 0) ::close(block);
    return outcome;
}

} // namespace tq::fuzzing
