// A decoder's life: one request, then the end.
#include "picturefiles/DecoderParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/DecoderMessages.h"
#include "picturefiles/DecoderSandbox.h"
#include "picturefiles/SharedPixels.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace tq::decoders {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer's report in a decoder is a fault of the program's own code
// (the libraries are not instrumented): the decoder says so before it goes,
// and the program stops too, so the run that found it fails.
void tellSanitizerStopped() { sendHead(kChannel, SanitizerHead{}); }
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

PictureRequest requestOf(const ReadRequest& read)
{
    PictureRequest request;
    request.path = read.path;
    request.ext = read.ext;
    if (read.head.reader >= 0) {
        mBitmap::ReadRoute route;
        route.reader = mBitmap::Reader(read.head.reader);
        route.format = read.head.format;
        route.flags = read.head.flags;
        request.reader = route;
    }
    return request;
}

// The blocks made for the request, with their memory files.
struct MadeBlock {
    const uint8_t* bytes;
    int fd;
};

// Decodes the request from file and hands the picture over: the block it
// was decoded into, unmapped here and sealed against every write.
[[noreturn]] void decodeAndHandOver(const ReadRequest& read, const PictureFile& file, PictureDecode decode)
{
    std::vector<MadeBlock> made;
    // A block's pages are taken in on a thread of its own while the decode
    // runs (most of a decode is the library's, which needs them last).
    std::vector<std::thread> preparing;
    const PixelsMaker make = [&made, &preparing](int w, int h) {
        int fd = -1;
        std::function<void()> preparation;
        std::optional<BitsBuffer> block = makeSharedPixels(w, h, fd, &preparation);
        if (!block) throw std::bad_alloc();
        made.push_back({block->data(), fd});
        if (preparation) {
            try {
                preparing.emplace_back(std::move(preparation));
            } catch (const std::system_error&) {
                preparation();
            }
        }
        return std::move(*block);
    };
    const auto prepared = [&preparing] {
        for (std::thread& t : preparing) t.join();
        preparing.clear();
    };
    ReplyHead head;
    int handOver = -1;
    {
        OpenedPixels opened;
        try {
            opened = decode(requestOf(read), file, make);
            prepared();
            if (opened.ok) {
                for (const MadeBlock& b : made)
                    if (b.bytes == opened.pixels.data()) handOver = b.fd;
                // A decode that made its buffer elsewhere hands over a copy.
                if (handOver < 0) {
                    BitsBuffer shared = make(opened.pixels.width(), opened.pixels.height());
                    std::memcpy(shared.data(), opened.pixels.data(), opened.pixels.byteSize());
                    handOver = made.back().fd;
                }
            }
        } catch (const std::bad_alloc&) {
            refuse({});
        } catch (const std::length_error&) {
            refuse({});
        }
        prepared();
        if (!opened.ok) refuse(opened.refusal);
        head.ok = 1;
        head.width = opened.pixels.width();
        head.height = opened.pixels.height();
        head.bitsPerPixel = opened.bitsPerPixel;
        // The buffers go with the decode: the memory file keeps the pixels,
        // and this process keeps no mapping of them.
    }
    if (!sealSharedPixels(handOver)) refuse({});
    reply(head, handOver);
}

} // namespace

[[noreturn]] void runDecoder(int channel, PictureDecode decode)
{
    // A decoder does not end with its launcher: one made ahead stays good
    // for the program when the launcher is ended. It ends when the program's
    // end of its channel closes, and a decode has its processor time limit.
    keepOnly(channel);
    ::signal(SIGPIPE, SIG_IGN);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(tellSanitizerStopped);
#endif
    // The picture memory handed over is a file to the kernel: a limit on
    // the size of files written, which the program may run under, is lifted
    // as far as it may be (the decoder writes no file).
    rlimit fileSize{};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != fileSize.rlim_max) {
        fileSize.rlim_cur = fileSize.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    reserveDecoderHeap();
    const uint64_t readySpace = addressSpaceNow();
    DecoderConfinement confinement = prepareConfinement();
    // The time a request may take starts with the request: the program
    // hands a decoder no file before it has said it is ready.
    if (!sendHead(kChannel, ReadyHead{})) ::_exit(0);

    std::string message;
    int fds[2] = {-1, -1};
    const int count = receiveMessage(kChannel, message, fds);
    ReadRequest read;
    if (count != 1 || !readRequest(message, read)) ::_exit(0);
    if (!sendHead(kChannel, TakenHead{})) ::_exit(0);
    const PictureFile file(fds[0], read.head.fileBytes, read.path);
    if (!confineDecoder(confinement, readySpace, read.head.budget, read.head.fileBytes))
        refuse({PictureRefusal::Kind::NotConfined});
    setPictureMemoryBudget(read.head.budget);
    decodeAndHandOver(read, file, decode);
}

} // namespace tq::decoders
