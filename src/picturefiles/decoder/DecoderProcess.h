// Decoder processes: every picture file the program reads is decoded in a
// process of its own, so that a library that dies, overruns its limits or
// hangs on a damaged file costs that one file, and a library a hostile file
// takes over reaches nothing.
//
// How:
// - A launcher is started from an executable of its own, beside the
//   program's in the build and in the install's libexec folder installed
//   (DecoderParts.h, kLauncherExecutable, leanLauncherFor), that links only
//   what decodes: the picture libraries and the program's picture code,
//   none of its windows or printing, and none of Qt: Qt's picture reader,
//   which decodes the platform loader's formats and brings Qt's GUI
//   library with its fonts and display libraries (CMakeLists.txt says
//   which), is a module beside it, loaded when a read first needs it
//   (decodes/PlatformReader.h, PlatformReaderModule.h). The loader binds
//   every library call as it loads a library (kBindAtLoad), so that a
//   decoder forked from the launcher binds none again.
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
//   them: none as the pool starts (only its launcher, which loads its
//   libraries beside the program's start); then one for each read that
//   finds none ready, and as many kept ahead as reads have at work
//   (kDecodersAhead at least), so that the next read, or the next reads
//   side by side (the browser's), seldom wait for a fork. A run that reads
//   one picture makes two; several may work at once (one per read). A read
//   that found none ready takes one when its asker next asks whether it is
//   answered.
// - Asking for a read never waits: a decoder is taken only when one is
//   ready (its launcher has answered and it has said it is ready);
//   otherwise the read waits for one, which answered() looks for without
//   waiting; a read's descriptor (changes, ReadChanges.h) tells its asker
//   when to look again, so that a window asks on no timer. Only receive
//   waits: for a decoder, then for the decode (a
//   window waits through program/PictureWait.h, as for a slow decode); a
//   read nobody watches waits up to its wall-clock limit for each (for a
//   decoder, never less than kLeastDecoderWait). A launcher that does not
//   answer within kLaunchLimit is replaced; one that cannot be started,
//   ends before it made a decoder or cannot make one (a process limit),
//   kMostFailedLaunches times in a row while a read waits, has that read
//   told so.
// - The program opens the file (a regular one only) and hands the decoder
//   its descriptor, and reads none of its bytes: not even its header. The
//   decoder confines itself before it reads a byte (DecoderSandbox.h): an
//   allow-list of system calls, memory limits it cannot lift, limits on
//   its processor time, and the highest out-of-memory score, so that short
//   of memory the kernel ends a decoder before the editor. A decoder that
//   cannot confine itself does not decode.
// - A decode is bounded by its work. Confined, the decoder first reads the
//   sides its file's header claims, within a small fixed allowance of
//   processor time (kHeaderProcessorTime), and tells them to the program
//   (DecoderMessages.h); only then does it decode, within the processor
//   time those sides earn (ReadLimits.h), its hard limit lowered to that
//   and a little more as it tells them and no limit set after
//   (DecoderSandbox.h). The pool counts every decoder's processor time as
//   the system counts it and ends one that passes what it has earned by
//   what it told (a decoder taken over before it told anything, which
//   could raise its soft limit or ignore it, gains nothing by that). One
//   that takes more than it was allowed is ended and the file refused as
//   having taken too long, which may be a sound file's fate (the message
//   says so, with the limit); the program believes that only when the
//   system's own count of the decoder's processor time reached the
//   allowance. The wall clock ends
//   only a read nobody watches (its time limit, kUnwatchedTimeFactor times
//   the processor time its told sides earn, ends a decoder that stopped);
//   a read the user watches in the wait box runs until it ends or the user
//   cancels, which ends its decoder.
// - It decodes into its one memory file (SharedPixels.h), made before it
//   confined itself, which may grow to the largest block the request's
//   budget allows and no further; it unmaps it and seals its size (and a
//   small block's every write) before it hands the descriptor over. The
//   program judges the reply against the request, against the sides the
//   decoder told before it decoded, and against what it knows itself,
//   before it maps anything (ReplyJudge.h): a picture larger than the
//   read's budget or than the sides told, a block that is not the one the
//   picture takes or that is a memory file the program made (the read's
//   own file, which the decoder holds), a "too large" for a size the
//   budget holds or other than the sides told, a "needs more memory" for
//   sides that need no more than the limits leave, or a "took too long"
//   from a decoder whose processor time did not reach its allowance, is a
//   file that could not be read. It maps the block as the buffer a document keeps, nothing
//   copied, and no other process can write those pixels: a small block
//   sealed against writes is taken at once, any other once its decoder has
//   ended.
// - A request nobody watches that has not been answered within its
//   wall-clock limit is ended with its decoder then, whether or not its
//   asker asks after it (the pool's clock, a thread that wakes at the next
//   limit: PoolClock.h), and an answer that comes later is not taken; it is told so
//   (not answered in time: the file may be sound). A decoder that dies, is
//   killed, overruns a limit, hangs or answers nonsense while it decodes
//   refuses that file; one found dead before it took its request (or a
//   launcher found dead) has the request sent to another (kMostSendings
//   times in all). A decoder or launcher that cannot be started is said so
//   (kNoDecoderText).
// - Ending holds a stopped process too. A decoder is ended through its
//   process's descriptor (pidfd_open, Linux 5.3: the kernel the program
//   needs). On a kernel without the call the launcher hands a decoder over
//   without it, which the pool takes for no decoder, so every read is told
//   kNoDecoderText (README says so). Where a signal cannot be sent through
//   the descriptor (a program run under valgrind) a decoder is ended by its
//   number, which cannot name another process: the launcher keeps each
//   decoder it made unreaped until the program lets it go (then it ends
//   it, if need be, and reaps it), and the program reaps the launcher. The
//   program takes a decoder only once it has checked that the process its
//   launcher named is that launcher's child: a launcher that lied cannot
//   have the program signal another process of the user's.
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
//
// Where each part lives: the pool (DecoderPool.cpp) keeps under one lock
// the decoders at its hand (DecoderSupply.h: its launchers, the decoders
// made ahead, the reads that want them) and its clock (PoolClock.h); a
// read's way to a decoder and to its answer is PoolRead.cpp, the judging
// of the answer ReplyJudge.h, what tells a read's asker to look again
// ReadChanges.h. The launcher's and a decoder's own lives are
// DecoderLauncher.cpp and DecoderServe.cpp, their confinement
// DecoderSandbox.h.
//
// Every limit named here is in the table below the includes, with what it
// bounds and why that figure.
#pragma once

#include "picturefiles/checks/StructureCheck.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/TiffChecks.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/formats/FormatDecodes.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <linux/limits.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// ---- Limits ----------------------------------------------------------------
// Every figure that bounds a decoder, its launcher or a read, in one table:
// what it bounds, and why that figure. The code and its comments name them;
// no other source writes one out. The figures of the reads side by side
// live in the door, since a window sizes its reads by them
// (readsSideBySide, ReadPicture.h): a read for each core the program may
// run on, at least kLeastReadsSideBySide and at most kMostReadsSideBySide
// under way at once for one asker (the thumbnail browser).
namespace tq::decoders {

// -- Time --
// A decode is bounded by the work it does, never by the wall clock alone: a
// busy machine slows a decode without making it take more processor time,
// so a sound file is never refused for the machine's pace.
// The processor time a decoder may take to read the sides its file's header
// claims (RLIMIT_CPU's soft limit as it confines itself, before it reads a
// byte), counted from its start as the system counts a process's time: the
// header readers walk a few segments of the file (ReadLimits.h; a JPEG's
// markers to its end, for the work its scans make), which takes
// milliseconds of the whole; the rest is room for what comes before
// on a slow machine (the platform's reader loaded, the confinement).
inline constexpr std::chrono::seconds kHeaderProcessorTime{2};
// The processor time a decode may take once its header is read (the soft
// limit raised to it): kProcessorTimeBase, and kProcessorTimePerMegapixel
// for each million pixels the header claims (for one pixel where it
// claims none the decoder can read: a rare format's, as a small picture),
// and kProcessorTimePerFileMegabyte for each megabyte of the file. Set from
// sound decodes measured as a decoder makes them
// (bench/bench_decode_allowance.cpp: a photograph with camera grain at 1,
// 12 and 48 megapixels): the slowest way a common picture is read, a
// 16-bit PNG's, takes about 50 ms of processor time a megapixel (an
// interlaced PNG 34, a 16-bit or floating-point TIFF 32 to 43, an LZW TIFF
// 22 to 29, a GIF 21, a progressive JPEG 17); a megapixel's allowance is
// four times that. What a file may make a decode repeat without more
// pixels is bounded by its picture or its bytes as well (a JPEG's scans'
// work, kMostJpegPasses, whose walks the allowance follows; strips that share
// their bytes, kMostSharedPartBytes; codes past a GIF's picture,
// kMostGifPixelsPast). The
// base is a decode's start (the libraries' set-up, a module loaded: well
// under a second) several times over; a megabyte's tenth of a second is
// for the work a file's bytes cost whatever its pixels (chunks and
// metadata walked and left out). The most of it, for the most pixels the
// budget holds, is the decoder's hard limit from the start (with the grace
// below), which it cannot raise: a decoder that lies about its sides gains
// that much at most.
inline constexpr std::chrono::seconds kProcessorTimeBase{5};
inline constexpr std::chrono::milliseconds kProcessorTimePerMegapixel{200};
// And for each walk over the picture past the first that its header says
// its decode makes (PictureSize::passes: a JPEG's scans' work, up to
// kMostJpegWalks), this much more a million pixels. Measured with libjpeg
// on a 4-megapixel CMYK photograph, one processor at rest (medians of 5
// interleaved rounds): a sequential file of 4 walks decodes in 17.5 ms a
// megapixel, libjpeg's successive approximation from the point of 10 (55
// scans, 49 walks) in 107, a script of each band its own (253 scans, 32
// walks) in 79, and a file whose first scan is sent again up to the most
// work (448 walks) in 850 to 1000: about 2.1 ms a megapixel a walk
// whatever the scans, so that a file of the most work costs what the
// costliest sound script does. A walk's allowance is about four times that.
inline constexpr std::chrono::milliseconds kProcessorTimePerMegapixelPass{10};
inline constexpr std::chrono::milliseconds kProcessorTimePerFileMegabyte{100};
// Past its allowance a decoder is told so (SIGXCPU, its soft limit), says it
// took too long and ends; one that goes on regardless is killed by the
// system this much after its allowance once it has told its sides (its
// hard limit, lowered then), and before that this much after the most a
// read may take; the pool's count of its processor time ends it sooner.
inline constexpr std::chrono::seconds kProcessorTimeGrace{5};
// The pool counts a decoder's processor time when the rest of its
// allowance could be spent at the soonest, every processor at work (its
// threads may use them all), and never sooner than this after its last
// count: a count is two small reads of the system's files, and this much
// past its allowance costs a decoder a fraction of a second at most.
inline constexpr std::chrono::milliseconds kLeastCountGap{100};
// How much of its allowance, in hundredths, the system's count of a
// decoder's processor time must show for its "took too long" to be
// believed. The kernel ends a process by the time it charges it at its
// ticks, which under a heavy load runs ahead of the time it reports (a
// twentieth ahead with three times as many busy processes as cores); three
// quarters leaves room for more, and a decoder that claims it after a
// moment's work is not believed.
inline constexpr int kProcessorTimeCountPercent = 75;
// The wall-clock limit of a read nobody watches (the browser's thumbnails,
// the open dialog's preview, the document halves' plain reads), from its
// decoder's taking the request, in multiples of its processor time: of the
// time the sides its decoder told earn, and until it has told them, of the
// least any picture earns (kProcessorTimeBase and the file's bytes' share;
// ReadLimits.h, unwatchedLimitFor). It ends a decoder that uses no
// processor time and never answers (stopped, or waiting on nothing), and
// no busy machine reaches it for a sound file (a sound decode takes a small
// part of its allowance, and even at a load of several times the cores it
// is given a share of one). A read the user watches in the wait box has no
// wall-clock limit: it runs until it ends or the user cancels
// (PictureRequest::watcher).
inline constexpr int kUnwatchedTimeFactor = 4;
// How long a launcher may take to answer a request for a decoder, and the
// decoder to say it is ready: one that takes longer is replaced. A fork and
// a confinement take milliseconds; the rest is room for a loaded machine.
inline constexpr std::chrono::seconds kLaunchLimit{10};
// How long a read nobody watches waits for a decoder at the least, whatever
// its wall-clock limit: a decoder is made as reads need it, and starting a
// launcher on a slow or busy machine is no fault of the file's. The
// launcher may take up to its limit to answer and its decoder as long
// again to be ready, with room beside.
inline constexpr std::chrono::seconds kLeastDecoderWait = 3 * kLaunchLimit;
// How long the program waits, after a decoder answered, for it to end
// before it takes a block not sealed against writes (SharedPixels.h): a
// process that has answered ends as fast as one starts.
inline constexpr std::chrono::seconds kDecoderEndWait = kLaunchLimit;
// How long a read waiting for a decoder waits at once before it looks
// again: the reads of other threads share the launcher's channel and the
// decoders made ahead, and one of them may take in the word this one waits
// for, which then wakes no wait here.
inline constexpr std::chrono::milliseconds kLookAgainAfter{1000};

// -- Processes --
// How many decoders are kept ready beyond the reads that wait for one
// (ReadsWaiting.h), once a read has come: one, so that the next read finds
// one made. Decoders are made as reads need them: a run that reads one
// picture makes two.
inline constexpr size_t kDecodersAhead = 1;
// How many decoders a read is sent to, when each is found dead before it
// took the request (it had read nothing of the file then): killed while it
// waited, or ended with its launcher. Every decoder made for the reads side
// by side and the one kept ahead may have gone at once (with the launcher,
// or killed together), and one more is new.
inline constexpr int kMostSendings = int(kMostReadsSideBySide + kDecodersAhead + 1);
// How many launches may fail in a row, while a read waits for a decoder,
// before it is told that none can be had: a launcher that could not be
// started, or that ended before it made a decoder, or that could not make
// one (a process limit). One failure may be a launcher killed from
// outside or a moment's process limit; three in a row is taken for the
// system's no.
inline constexpr uint64_t kMostFailedLaunches = 3;

// -- Memory --
inline constexpr uint64_t kMegabyte = uint64_t(1) << 20;
// What a decode within the budget needs, in budgets: the library's picture
// at up to 8 bytes a pixel (twice what the budget counts) and the block
// handed over (once). A decoder's address space is limited to that
// (DecoderSandbox.cpp), so it cannot take more for any file.
inline constexpr uint64_t kBudgetsADecodeNeeds = 3;
// What the libraries take beside the picture, added to that limit: their
// tables, the readers' own buffers, a decompressor's window.
inline constexpr uint64_t kLibrariesNeed = 256 * kMegabyte;
// Address space a decoder's heap keeps ready with huge pages, as it starts:
// room for the library's picture of a large photograph. Untouched, it
// takes no memory.
inline constexpr uint64_t kHeapReserve = 1024 * kMegabyte;
// The system's huge page, which a large block is made of and mapped on the
// boundaries of: not a choice of ours.
inline constexpr size_t kHugePage = size_t(2) << 20;
// From this size a block handed over is made of huge pages and is not
// sealed against writes; a smaller one is sealed against writes and mapped
// privately (SharedPixels.h): a private mapping of a large block would copy
// each page the document changes and hold the picture twice.
inline constexpr size_t kLargeBlock = kHugePage;
// From this size the program takes in the pages of a block handed over in
// one call (mapSharedPixels): a picture of some megapixels, read whole; a
// smaller one (a thumbnail's picture, read only in part) takes its pages in
// as they are read.
inline constexpr size_t kPopulatedWhole = 8 * kHugePage;

// -- What a file or a request may claim --
// The most pixels a byte of compressed data is taken to hold, before the
// file is read: a file that claims more for its length is refused before a
// library fills it with black for a minute. Defined, with its reason,
// beside the decodes that apply it (formats/FormatDecodes.h), which lie
// below this layer.
using ::tq::kMostPixelsPerByte;
// What the checks let a file make its decode repeat without more pixels,
// each defined with its reason beside the check that applies it, below
// this layer: the most work a JPEG's scans may make, in walks over the
// picture (a JNG's JPEG stream too), checks/JpegChecks.h; how many times the picture's bytes the TIFF strips
// or tiles that share their bytes may read again, checks/TiffChecks.h; the
// pixels a GIF picture's codes may give past its last one, when it is
// small, checks/GifChecks.h.
using ::tq::kMostJpegPasses;
using ::tq::kMostJpegWalks;
using ::tq::kMostSharedPartBytes;
using ::tq::kMostGifPixelsPast;
// The longest path and extension a request carries (DecoderMessages.h): a
// path the system could open and a name's longest part. A read of a longer
// one is refused without a decoder.
inline constexpr size_t kMostPathBytes = PATH_MAX;
inline constexpr size_t kMostExtBytes = NAME_MAX;
// The deepest picture a decoder's answer may claim, in bits a pixel (four
// samples of 32 bits); a claim outside 0 to this is taken as its nearest.
inline constexpr int kMostBitsPerPixel = 128;

} // namespace tq::decoders

namespace tq {

// What a decoder runs for its request: the program's decodePictureFile, or
// a test's double, found by the name it was given (the launcher is a new
// image of the executable, where only names mean the same).
using PictureDecode = OpenedPixels (*)(const PictureRequest&, const PictureFile&, const PixelsMaker&);
// What a decoder reads first, before it decodes: the sides its file's header
// claims, nothing where it claims none the reader can read; the program's
// claimedSides (ReadLimits.h), or a test's double.
using PictureSides = std::optional<PictureSize> (*)(const PictureFile&, const PictureRequest&);

// Names a decode that decoders may be asked to run, with the reading of the
// sides that comes before it (null: the program's); made at namespace
// scope, before main, so that a launcher finds it too.
class NamedPictureDecode {
public:
    NamedPictureDecode(const char* name, PictureDecode decode, PictureSides sides = nullptr);
};

class DecoderPool {
public:
    struct Options {
        // The name of the decode its decoders run; empty for the program's.
        std::string decode;
        // The processor time every decode may take, its header's reading
        // included; zero: kHeaderProcessorTime for the header, then by the
        // pixels the header claims and the file's size (allowanceFor,
        // ReadLimits.h).
        std::chrono::seconds processorTime{0};
        // How long a read nobody watches may take, from its decoder's
        // taking the request, before the decoder is ended; zero:
        // kUnwatchedTimeFactor times its processor time (unwatchedLimitFor).
        std::chrono::milliseconds unwatchedLimit{0};
    };

    // Starts the launcher; decoders are asked for as reads come.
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
    // caller works on while the decoder decodes. One not taken ends its
    // decoder when it goes.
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
    // The sides the header of the request's file claims, as a decoder reads
    // them before it decodes, and nothing decoded: the program's own
    // process reads no byte of the file for them either. Nothing when they
    // cannot be told (the request reads nothing, its file is not a regular
    // one, its header holds none the program's readers take, no decoder
    // could be had).
    std::optional<PictureSize> sidesOf(const PictureRequest& request);
    // sidesOf in two halves, so that the sides of several files are read
    // side by side (each read a decoder of its own): sendForSides asks,
    // receiveSides waits for the answer (once).
    Pending sendForSides(const PictureRequest& request);
    std::optional<PictureSize> receiveSides(Pending& pending);

    // decode, in two halves: send asks, receive waits for the answer (once).
    Pending send(const PictureRequest& request);
    OpenedPixels receive(Pending& pending);
    // True once receive(pending) would not wait.
    bool answered(Pending& pending);
    // A descriptor that becomes readable when answered(pending) may have
    // changed (ReadChanges.h): watched instead of asking on a timer, it
    // is to be asked at least every kLookAgainAfter besides, for the limits
    // that pass without a word. -1 when there is none to be had. Valid
    // while pending is.
    int changes(Pending& pending);

private:
    Pending send(const PictureRequest& request, bool sidesOnly);

    struct State;
    std::unique_ptr<State> state_;
};

// The program's decoders, started by startPictureDecoders (ReadPicture.h,
// with runDecodersLauncher, the main of the launcher's executable).
DecoderPool& pictureDecoders();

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
