// A decoder's life: one request, then the end.
#include "picturefiles/decoder/DecoderParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/decoder/PlatformReaderModule.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tq::decoders {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer's report in a decoder is a fault of the program's own code
// (the libraries are not instrumented): the decoder says so before it goes,
// and the program stops too, so the run that found it fails. Its standard
// error leads nowhere, so the start of the report (AddressSanitizer's, which
// hands it over) comes with the word.
char sanitizerReport[kMostMessageBytes - sizeof(SanitizerHead)];
size_t sanitizerReportBytes = 0;

void keepSanitizerReport(const char* report)
{
    sanitizerReportBytes = std::min(std::strlen(report), sizeof sanitizerReport);
    std::memcpy(sanitizerReport, report, sanitizerReportBytes);
}

void tellSanitizerStopped()
{
    static char message[kMostMessageBytes];
    const SanitizerHead head;
    std::memcpy(message, &head, sizeof head);
    std::memcpy(message + sizeof head, sanitizerReport, sanitizerReportBytes);
    sendMessage(kChannel, message, sizeof head + sanitizerReportBytes);
}
#endif

[[noreturn]] void reply(ReplyHead head, int pixels = -1)
{
    sendHead(kChannel, head, &pixels, pixels >= 0 ? 1 : 0);
    ::_exit(0);
}

[[noreturn]] void refuse(PictureRefusal refusal)
{
    ReplyHead head;
    head.refusal = int32_t(refusal.kind);
    head.claimedWidth = refusal.width;
    head.claimedHeight = refusal.height;
    reply(head);
}

// The system's word that the decode has taken all the processor time it
// may (its soft limit, DecoderSandbox.h): the decoder says so and ends,
// from whichever of its threads the signal finds (a message and an end
// are all it does, each one system call). A decoder that will not is
// killed at the hard limit.
void tookTooLong(int)
{
    ReplyHead head;
    head.refusal = int32_t(PictureRefusal::Kind::TookTooLong);
    sendHead(kChannel, head);
    ::_exit(0);
}

PictureRequest requestOf(const ReadRequest& read)
{
    PictureRequest request;
    request.path = read.path;
    request.ext = read.ext;
    request.fit = {read.head.fitWidth, read.head.fitHeight};
    if (read.head.reader >= 0) {
        mBitmap::ReadRoute route;
        route.reader = mBitmap::Reader(read.head.reader);
        route.format = read.head.format;
        route.flags = read.head.flags;
        request.reader = route;
    }
    return request;
}

// Decodes the request from file and hands the picture over: the block it
// was decoded into, on the decoder's one memory file, unmapped here and
// sealed against every write.
[[noreturn]] void decodeAndHandOver(const ReadRequest& read, const PictureFile& file, PictureDecode decode)
{
    // Every block is made on the one memory file, each anew: the last one
    // made is the one handed over.
    std::vector<const uint8_t*> made;
    // Why the last block could not be made, when it could not: a decode
    // takes a failed block for a picture it could not read.
    std::optional<PictureRefusal> notMade;
    const PixelsMaker make = [&made, &notMade](int w, int h) {
        if (const std::optional<PictureRefusal> why = pictureSizeRefusal(w, h)) {
            notMade = why;
            throw std::length_error("picture over the budget");
        }
        std::optional<BitsBuffer> block = makeSharedPixels(kPixelsFile, w, h);
        if (!block) {
            notMade = PictureRefusal{PictureRefusal::Kind::OutOfMemory, w, h};
            throw std::bad_alloc();
        }
        notMade.reset();
        made.push_back(block->data());
        return std::move(*block);
    };
    ReplyHead head;
    {
        OpenedPixels opened;
        try {
            opened = decode(requestOf(read), file, make);
            if (opened.ok && (made.empty() || opened.pixels.data() != made.back())) {
                // A block made before the last one no longer holds its
                // pixels (the file was made anew under it).
                if (std::find(made.begin(), made.end(), opened.pixels.data()) != made.end())
                    refuse({});
                // A decode that made its buffer elsewhere hands over a copy.
                BitsBuffer shared = make(opened.pixels.width(), opened.pixels.height());
                std::memcpy(shared.data(), opened.pixels.data(), opened.pixels.byteSize());
            }
        } catch (const std::bad_alloc&) {
            refuse(notMade.value_or(PictureRefusal{PictureRefusal::Kind::OutOfMemory}));
        } catch (const std::length_error&) {
            refuse(notMade.value_or(PictureRefusal{}));
        }
        if (!opened.ok) {
            // A decode that could not have its block says why it could not.
            if (opened.refusal == PictureRefusal{} && notMade) refuse(*notMade);
            refuse(opened.refusal);
        }
        head.ok = 1;
        head.width = opened.pixels.width();
        head.height = opened.pixels.height();
        head.bitsPerPixel = opened.bitsPerPixel;
        // The buffers go with the decode: the memory file keeps the pixels,
        // and this process keeps no mapping of them.
    }
    if (!sealSharedPixels(kPixelsFile)) refuse({});
    reply(head, kPixelsFile);
}

// Reads the sides the file's header claims, within the header's allowance
// of processor time, and tells them; then holds the decode to what they
// earn, for good (settleProcessorTime). The limit is settled before the
// word goes: a decoder whose header's allowance ran out has told nothing,
// and the program judges it by that allowance.
void readAndTellSides(const ReadRequest& read, const PictureFile& file, PictureSides sides,
                      const DecoderConfinement& confinement)
{
    const std::optional<PictureSize> claimed = sides(file, requestOf(read));
    const std::chrono::seconds fixed{read.head.fixedProcessorSeconds};
    const auto earned = allowanceFor({true, claimed}, read.head.budget, read.head.fileBytes, fixed);
    if (!settleProcessorTime(confinement, uint64_t(earned.count()))) refuse({PictureRefusal::Kind::NotConfined});
    if (!sendHead(kChannel, sidesHead(claimed))) ::_exit(0);
}

} // namespace

[[noreturn]] void runDecoder(int channel, const DecodeSteps& steps, const CompiledAllowList& allowList)
{
    // A decoder ends with its launcher, and so with the program, even when
    // stopped (its parent-death signal, set before it came here); waiting
    // for a request, it ends when the program's end of its channel closes,
    // and a request has the processor time its header and then its picture
    // allow.
    keepOnly(channel);
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction told {};
    told.sa_handler = tookTooLong;
    sigemptyset(&told.sa_mask);
    ::sigaction(SIGXCPU, &told, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __asan_set_error_report_callback(keepSanitizerReport);
    __sanitizer_set_death_callback(tellSanitizerStopped);
#endif
    // The one memory file the picture is handed over in, made while the
    // decoder may still make one, at the descriptor its confinement lets it
    // write (DecoderSandbox.h); a decoder that has none does not serve.
    const int pixels = makePixelsFile();
    if (pixels < 0) ::_exit(0);
    if (pixels != kPixelsFile) {
        if (::dup2(pixels, kPixelsFile) != kPixelsFile) ::_exit(0);
        ::close(pixels);
    }
    reserveDecoderHeap();
    const uint64_t readySpace = addressSpaceNow();
    DecoderConfinement confinement = prepareConfinement(allowList);
    // The time a request may take starts with the request: the program
    // hands a decoder no file before it has said it is ready.
    ReadyHead ready;
    ready.readySpace = readySpace;
    if (!sendHead(kChannel, ready)) ::_exit(0);

    std::string message;
    int fds[2] = {-1, -1};
    const int count = receiveMessage(kChannel, message, fds);
    ReadRequest read;
    if (count != 1 || !readRequest(message, read)) ::_exit(0);
    if (!sendHead(kChannel, TakenHead{})) ::_exit(0);
    // A decoder forked before its launcher held the platform's reader loads
    // it now, while it may still open it, when its request may need it (its
    // libraries take from the room the libraries have beside the picture,
    // kLibrariesNeed).
    if (needsPlatformReader(requestOf(read))) holdPlatformReader();
    const PictureFile file(fds[0], read.head.fileBytes, read.path);
    const std::chrono::seconds fixed{read.head.fixedProcessorSeconds};
    const uint64_t first = uint64_t(allowanceFor({}, read.head.budget, read.head.fileBytes, fixed).count());
    const uint64_t most = uint64_t(mostProcessorTimeFor(read.head.budget, read.head.fileBytes, fixed).count());
    if (!confineDecoder(confinement, readySpace, read.head.budget, read.head.fileBytes, first, most))
        refuse({PictureRefusal::Kind::NotConfined});
    setPictureMemoryBudget(read.head.budget);
    setDecodeRoom(confinement.pictureRoom);
    readAndTellSides(read, file, steps.sides, confinement);
    if (read.head.sidesOnly) ::_exit(0);
    decodeAndHandOver(read, file, steps.decode);
}

} // namespace tq::decoders
