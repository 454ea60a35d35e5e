// Decoder processes: every picture file the program reads is decoded in a
// process of its own, so that a library that dies, overruns its limits or
// hangs on a damaged or hostile file costs that one file and nothing else.
//
// How:
// - A launcher process is forked from the program before its first thread
//   (startPictureDecoders, first thing in main) or, failing that, at the
//   first read. It does nothing but fork decoders on request, so each one
//   starts from a small single-threaded process, not from the program with
//   its windows and threads.
// - A decoder serves one request at a time and is kept for the next. One is
//   started with the launcher and another whenever one is taken, so that no
//   read waits for a fork; several may work at once (one per caller).
// - A decoder decodes into a memory file shared with the program
//   (SharedPixels.h) and hands over its descriptor: the program maps it as
//   the buffer a document keeps, nothing copied.
// - Limits: a decoder may grow its address space only by a few times the
//   picture memory budget, and a request that has not been answered within
//   the time limit (30 s) is ended with its decoder. Where the kernel allows
//   it, a decoder may not open files for writing, make network sockets or
//   start programs (DecoderSandbox.h).
// - A decoder that dies, is killed, overruns a limit, hangs or answers
//   nonsense refuses that file with kLoadErrorText; a new one serves the
//   next. The launcher reaps the decoders, and the program reaps the
//   launcher when it replaces or ends it, so none is left a zombie.
// - The program's text is the program's: of a decoder's refusal only the
//   size of a picture too large is taken, and the message made here.
#pragma once

#include "picturefiles/PictureDecode.h"

#include <chrono>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace tq {

// What a decoder runs for each request: decodePictureHere, or a test's
// double. A plain function, since the decoder is a fork of the launcher.
using PictureDecode = OpenedPixels (*)(const PictureRequest&, const PixelsMaker&);

class DecoderPool {
public:
    struct Options {
        PictureDecode decode = &decodePictureHere;
        // How long a request may take before its decoder is ended.
        std::chrono::milliseconds timeLimit{30000};
    };

    // Starts the launcher and the first decoder.
    explicit DecoderPool(Options options);
    DecoderPool() : DecoderPool(Options{}) {}
    // Ends the launcher and every decoder.
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    // The request decoded by a decoder process (any thread may ask; each
    // caller has a decoder of its own for the time of its request).
    OpenedPixels decode(const PictureRequest& request);

    // A request sent to a decoder of its own, its answer not yet taken: the
    // caller works on while the decoder decodes. The time limit runs from
    // the sending. One not taken ends its decoder when it goes.
    class Pending {
    public:
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&& other) noexcept;
        ~Pending();

    private:
        friend class DecoderPool;
        Pending() = default;
        void end();

        DecoderPool* pool_ = nullptr;
        int channel_ = -1;
        int handle_ = -1;
        pid_t pid_ = 0;
        std::chrono::steady_clock::time_point deadline_{};
    };
    // decode, in two halves: send asks, receive waits for the answer (once).
    Pending send(const PictureRequest& request);
    OpenedPixels receive(Pending& pending);
    // True once receive(pending) would not wait.
    static bool answered(const Pending& pending);

    // The process ids of the decoders started and not known to have ended,
    // and of the launcher (0 when none runs): for tests of the ending.
    std::vector<pid_t> decoderIds() const;
    pid_t launcherId() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The program's decoders. The first call makes them, forking the launcher
// from the process as it is then: call startPictureDecoders first thing in
// main, before any thread exists.
DecoderPool& pictureDecoders();
void startPictureDecoders();

// Puts pool in the place of the program's decoders for its lifetime, so
// that a test can have every reader of the program meet a decoder that
// dies or hangs.
class ScopedPictureDecoders {
public:
    explicit ScopedPictureDecoders(DecoderPool& pool);
    ~ScopedPictureDecoders();
    ScopedPictureDecoders(const ScopedPictureDecoders&) = delete;
    ScopedPictureDecoders& operator=(const ScopedPictureDecoders&) = delete;

private:
    DecoderPool* previous_;
};

} // namespace tq
