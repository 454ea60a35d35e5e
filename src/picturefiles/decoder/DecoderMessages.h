// The messages between the program, the decoders' launcher and a decoder.
// Each is one datagram of a sequenced-packet socket: a head of fixed size
// that begins with its mark, then (a request only) the texts it counts;
// descriptors travel beside it. A receiver takes a message only when its
// size is what its head says, so a cut or stray message is refused whole.
//
//   program -> launcher   LaunchHead                     a decoder, please
//                         (with the platform's picture reader)
//   launcher -> program   LaunchedHead + [channel, pidfd] (pid 0: none)
//   program -> launcher   ReleaseHead                    done with that one
//   decoder -> program    ReadyHead                      set up, waiting
//   program -> decoder    RequestHead + path + ext + [file]
//   decoder -> program    TakenHead                      the request came
//   decoder -> program    SidesHead                      what its header claims
//                         (once, before it decodes; none when it refuses first;
//                         its last word when the request asked for nothing more)
//   decoder -> program    ReplyHead + [pixels] when decoded (the picture, or
//                         its reduction for a request's box: ReplyJudge.h)
//                         (or a refusal, when its processor time is spent)
//
// A decoder's refusal is a kind and numbers (PictureRefusal), never a
// text: what the user reads is made in the program.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace tq::decoders {

// The descriptor a launcher or a decoder talks to the program on.
inline constexpr int kChannel = 3;
// The descriptor of a decoder's one memory file, the picture's block: the
// one descriptor it may write.
inline constexpr int kPixelsFile = 4;

inline constexpr uint32_t kLaunchMark = 0x5451414C;     // "TQAL"
inline constexpr uint32_t kLaunchedMark = 0x5451444C;   // "TQDL"
inline constexpr uint32_t kReleaseMark = 0x54514C47;    // "TQLG"
inline constexpr uint32_t kReadyMark = 0x54514452;      // "TQDR"
inline constexpr uint32_t kRequestMark = 0x54515251;    // "TQRQ"
inline constexpr uint32_t kTakenMark = 0x54515454;      // "TQTT"
inline constexpr uint32_t kSidesMark = 0x54515344;      // "TQSD"
inline constexpr uint32_t kReplyMark = 0x54515250;      // "TQRP"
// A decoder's last words when a sanitizer stops it (sanitizer builds only),
// followed by the start of the sanitizer's report.
inline constexpr uint32_t kSanitizerMark = 0x54515341;   // "TQSA"

struct LaunchHead {
    uint32_t mark = kLaunchMark;
    // 1: the launcher holds the platform's picture reader before it forks
    // the decoder (PlatformReaderModule.h), and from then on.
    uint32_t withPlatformReader = 0;
};

struct LaunchedHead {
    uint32_t mark = kLaunchedMark;
    int32_t pid = 0;   // 0: no decoder could be started
};

// The program has let the decoder go (it has ended, or is to be ended):
// the launcher ends it, if need be, and reaps it. Until then the launcher
// keeps it unreaped, so that its number is still its own.
struct ReleaseHead {
    uint32_t mark = kReleaseMark;
    int32_t pid = 0;
};

// Said before the decoder has read a byte of any file, so the program may
// take its figure as the decoder's own.
struct ReadyHead {
    uint32_t mark = kReadyMark;
    uint32_t unused = 0;
    uint64_t readySpace = 0;   // the address space it holds, set up and waiting
};

struct RequestHead {
    uint32_t mark = kRequestMark;
    int32_t reader = -1;   // -1: the reader the extension names
    int32_t format = -1;
    int32_t flags = 0;
    uint64_t budget = 0;       // the picture memory budget the decode holds to
    uint64_t fileBytes = 0;    // the size of the file handed beside
    // The processor time every step of the decode may take, fixed (a test's
    // pool); 0: the header's, then what its sides earn (ReadLimits.h).
    uint64_t fixedProcessorSeconds = 0;
    // The box the picture is to be fitted into (PictureRequest::fit), where
    // a reduced one will do; 0 x 0: the picture whole.
    int32_t fitWidth = 0;
    int32_t fitHeight = 0;
    uint32_t pathBytes = 0;
    uint32_t extBytes = 0;
    // 1: the decoder tells the sides its file's header claims and ends,
    // decoding nothing (DecoderPool::sidesOf).
    uint32_t sidesOnly = 0;
    uint32_t unused = 0;
};

struct TakenHead {
    uint32_t mark = kTakenMark;
};

// The sides the file's header claims, as the decoder read them before it
// decoded (claimedSides, ReadLimits.h): they earn the decode its processor
// time, and every claim the decoder makes after is judged against them
// (ReplyJudge.h). Told once, after TakenHead; a second is no word of this
// kind but the decoder's answer (nonsense, refused). found 0, or a side
// outside 1 to kMostToldSide: the header claims none the decoder could
// read (ReadLimits.h says what that earns). passes: the walks over the
// picture its decode makes (PictureSize), taken as 1 to kMostJpegWalks.
inline constexpr int64_t kMostToldSide = INT32_MAX;
struct SidesHead {
    uint32_t mark = kSidesMark;
    int32_t found = 0;
    int64_t width = 0;
    int64_t height = 0;
    int32_t passes = 1;
    int32_t unused = 0;
};

struct ReplyHead {
    uint32_t mark = kReplyMark;
    int32_t ok = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refusal = 0;   // a PictureRefusal::Kind, when not ok
    int64_t claimedWidth = 0;
    int64_t claimedHeight = 0;
};

struct SanitizerHead {
    uint32_t mark = kSanitizerMark;
};

// The sides a decoder tells, and what the program takes them for.
SidesHead sidesHead(const std::optional<PictureSize>& sides);
std::optional<PictureSize> sidesTold(const SidesHead& head);

// A request's path and extension are at most kMostPathBytes and
// kMostExtBytes (DecoderProcess.h), so a request's message is at most:
inline constexpr size_t kMostMessageBytes = sizeof(RequestHead) + kMostPathBytes + kMostExtBytes;

// Sends bytes, with up to two descriptors beside them; false when the peer
// is gone (never a signal: the program must not end because a decoder did).
bool sendMessage(int socket, const void* bytes, size_t size, const int* fds = nullptr, size_t fdCount = 0);

template <class Head>
bool sendHead(int socket, const Head& head, const int* fds = nullptr, size_t fdCount = 0)
{
    return sendMessage(socket, &head, sizeof head, fds, fdCount);
}

// Receives one message into bytes (resized to what came), with up to two
// descriptors (closed on exec) into fds; the count of descriptors that came,
// or -1 when the peer is gone or the message was cut (its descriptors are
// closed then).
int receiveMessage(int socket, std::string& bytes, int fds[2]);

// The head of a message that is exactly a Head with Head's mark.
template <class Head>
bool readHead(const std::string& message, Head& head, size_t extraBytes = 0)
{
    if (message.size() != sizeof(Head) + extraBytes) return false;
    std::memcpy(&head, message.data(), sizeof head);
    return head.mark == Head{}.mark;
}

// The mark a message begins with (0 for one too short to hold one).
uint32_t markOf(const std::string& message);

// Waits until socket has something to read or its peer is gone; false
// when deadline came first.
bool waitReadable(int socket, std::chrono::steady_clock::time_point deadline);
// True when socket has something to read, or its peer is gone, now.
bool readableNow(int socket);

// A request as it travels, and read back.
std::string requestMessage(const RequestHead& head, const std::string& path, const std::string& ext);
struct ReadRequest {
    RequestHead head;
    std::string path;
    std::string ext;
};
bool readRequest(const std::string& message, ReadRequest& request);

} // namespace tq::decoders
