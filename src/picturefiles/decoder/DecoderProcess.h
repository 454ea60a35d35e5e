// Decoder processes: every picture file the program reads is decoded in a
// process of its own, so that a library that dies, overruns its limits or
// hangs on a damaged file costs that one file, and a library a hostile file
// takes over reaches nothing.
//
// How:
// - A launcher is started from an executable of its own, shipped beside
//   the program's (DecoderParts.h, kLauncherExecutable), that links only
//   what decodes: the picture libraries and the program's picture code,
//   none of its windows or printing (Qt's GUI library stays for its picture
//   readers, which decode the platform loader's formats, and maps its font
//   and display libraries, unused: CMakeLists.txt says which).
//   A decode a test names runs in the test program started again, where
//   that name means something. It is exec'd, not a fork of the running
//   program, with nothing but its channel: it holds no copy of the
//   program's memory, so neither does any decoder, no descriptor of the
//   user's (its standard input, output and error are /dev/null) and no
//   environment but the libraries' search path (and, in the tests'
//   sanitizer builds, the sanitizers' options). It loads what the
//   libraries would load lazily, puts itself in namespaces of its own
//   where the system lets it, and then only forks decoders on request.
// - A decoder serves one request and ends. Decoders are made as reads need
//   them: one as the pool starts; then one for each read that finds none
//   ready, and as many kept ahead as reads have at work (one at least), so
//   that the next read, or the next reads side by side (the browser's),
//   seldom wait for a fork. A run that reads one picture makes two;
//   several may work at once (one per read). A read that found none ready
//   takes one when its asker next asks whether it is answered.
// - Asking for a read never waits: a decoder is taken only when one is
//   ready (its launcher has answered and it has said it is ready);
//   otherwise the read waits for one, which answered() looks for without
//   waiting. Only receive waits: for a decoder, up to the decode's time
//   limit but never less than 30 s (starting a launcher and its decoder on a
//   busy machine is no fault of the file's), then for the decode, up to its time limit from
//   the decoder's taking the request (a window waits through
//   program/PictureWait.h, as for a slow decode). A launcher that
//   does not answer within 10 s is replaced; one that cannot be started,
//   ends before it made a decoder or cannot make one (a process limit),
//   three times in a row while a read waits, has that read told so.
// - The program opens the file (a regular one only) and hands the decoder
//   its descriptor; the decoder confines itself before it reads a byte
//   (DecoderSandbox.h): an allow-list of system calls, memory limits it
//   cannot lift, and the highest out-of-memory score, so that short of
//   memory the kernel ends a decoder before the editor. A decoder that
//   cannot confine itself does not decode.
// - It decodes into its one memory file (SharedPixels.h), made before it
//   confined itself, which may grow to the largest block the request's
//   budget allows and no further; it unmaps it and seals its size (and a
//   small block's every write) before it hands the descriptor over. The
//   program judges the reply against the request before it maps anything:
//   a picture larger than the read's budget, a block that is not the one
//   the picture takes, or a "too large" for a size the budget holds is a
//   file that could not be read. It maps the block as the buffer a
//   document keeps, nothing copied, and no other process can write those
//   pixels: a small block sealed against writes is taken at once, any
//   other once its decoder has ended.
// - A request that has not been answered within the time limit (30 s) is
//   ended with its decoder then, whether or not its asker asks after it
//   (the pool's clock, a thread that wakes at the next limit), and an
//   answer that comes later is not taken. A decoder that dies, is killed, overruns a
//   limit, hangs or answers nonsense while it decodes refuses that file;
//   one found dead before it took its request (or a launcher found dead)
//   has the request sent to another (as many times as decoders are made
//   ahead, and once more: all of them may have gone at once). A decoder or
//   launcher that cannot be started is said so (kNoDecoderText).
// - Ending holds a stopped process too. A decoder is ended through its
//   process's descriptor (pidfd_open, Linux 5.3: the kernel the program
//   needs). On a kernel without the call the launcher hands a decoder over
//   without it, which the pool takes for no decoder, so every read is told
//   kNoDecoderText (README says so). Where a signal cannot be sent through
//   the descriptor (a program run under valgrind) a decoder is ended by its
//   number, which cannot name another process: the launcher keeps each
//   decoder it made unreaped until the program lets it go (then it ends
//   it, if need be, and reaps it), and the program reaps the launcher.
// - Nothing outlives the program, however it ends. The launcher and each
//   decoder have the system kill them when their parent ends (a
//   parent-death signal, SIGKILL, which a stopped process takes too), asked
//   for at their start and checked against a parent gone before. A
//   decoder's parent is its launcher: it ends with it (a launcher replaced
//   is ended once the program holds none of its decoders; a read whose
//   decoder went with a launcher killed from outside goes to another, as
//   for any decoder found dead). The system counts the thread that started
//   a process as its parent, so every launcher is started from one thread
//   the program keeps for its life (LauncherStart.cpp). A launcher or a
//   decoder waiting for a request also ends when the program's end of its
//   channel closes, and a decode spinning on has its processor time limit.
//   When a pool goes, or the program's at its exit, it kills every decoder
//   it holds and every launcher, and reaps them.
// - The program's text is the program's: a decoder's refusal is a kind and
//   numbers (DecoderMessages.h), and the message is made here.
#pragma once

#include "picturefiles/decoder/PictureDecode.h"

#include <chrono>
#include <memory>
#include <string>

namespace tq {

// What a decoder runs for its request: the program's decodePictureFile, or
// a test's double, found by the name it was given (the launcher is a new
// image of the executable, where only names mean the same).
using PictureDecode = OpenedPixels (*)(const PictureRequest&, const PictureFile&, const PixelsMaker&);

// Names a decode that decoders may be asked to run; made at namespace
// scope, before main, so that a launcher finds it too.
class NamedPictureDecode {
public:
    NamedPictureDecode(const char* name, PictureDecode decode);
};

class DecoderPool {
public:
    struct Options {
        // The name of the decode its decoders run; empty for the program's.
        std::string decode;
        // How long a decode may take, from its decoder's taking the
        // request, before the decoder is ended.
        std::chrono::milliseconds timeLimit{30000};
    };

    // Starts the launcher and asks for the first decoder.
    explicit DecoderPool(Options options);
    DecoderPool() : DecoderPool(Options{}) {}
    // Ends the launcher and every decoder.
    ~DecoderPool();
    // The same, for good, with the pool kept: a read asked afterwards is
    // told no decoder can be had. The program's pool, which reads of other
    // threads may still use as the program leaves, is ended so at exit.
    void end();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    // The request decoded by a decoder process (any thread may ask; each
    // read has a decoder of its own).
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
        struct Read;
        Pending() = default;
        std::unique_ptr<Read> read_;
    };
    // decode, in two halves: send asks, receive waits for the answer (once).
    Pending send(const PictureRequest& request);
    OpenedPixels receive(Pending& pending);
    // True once receive(pending) would not wait.
    bool answered(Pending& pending);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The program's decoders. In main, before anything else:
// startPictureDecoders(argc, argv) runs the launcher of a decode the
// executable named, and does not return, when the process was started as
// one; otherwise it starts the threads Qt paints on and keeps them
// (platform/PoolThreads.h; a program that can start none says so and
// ends), then the program's launcher, so that the first read finds a
// decoder ready.
DecoderPool& pictureDecoders();
void startPictureDecoders(int argc, char** argv);

// The main of the launcher's executable: runs the launcher, and does not
// return, when a program started the process as one; otherwise returns 2
// (it is not a command to run by hand).
int runDecodersLauncher(int argc, char** argv);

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
