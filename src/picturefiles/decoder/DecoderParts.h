// The pieces of the decoder processes that only picturefiles/ sees: the
// launcher's and a decoder's own lives, the names of the decodes, and the
// handling of processes the pool and the launcher share.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"

#include <string>

#include <sys/types.h>

namespace tq {
struct CompiledAllowList;
}

namespace tq::decoders {

// The first argument that starts a launcher; the decode's name ("-" for
// the program's) and the program's process id follow it.
inline constexpr const char* kLauncherArgument = "--picture-decoders-launcher";

// The loader's word, in a launcher's environment, to bind every call into
// a library when it loads the library (the libraries the launcher starts
// with and those it loads later, Qt's picture plugins among them), not at
// the first call: a decoder is a fork of its launcher, and would otherwise
// bind again, in each decoder, every call its decode makes.
inline constexpr const char* kBindAtLoad = "LD_BIND_NOW";

// The executable that launches the program's decoders: it links only what
// decodes. In the build it lies beside every executable that reads a
// picture; installed, it lies with its module in a folder of the program's
// own under libexec, off everyone's PATH (leanLauncherFor).
inline constexpr const char* kLauncherExecutable = "talvex-quarlend-decoders";

// The launcher's life, on kChannel (DecoderLauncher.cpp); ends the process.
[[noreturn]] void runLauncher(const std::string& decodeName, pid_t program);

// What a decoder runs for its request: the reading of its header's sides,
// then the decode.
struct DecodeSteps {
    PictureSides sides = nullptr;
    PictureDecode decode = nullptr;
};

// A decoder's life, forked from the launcher with its channel and the
// allow-list the launcher compiled: says it is ready, takes one request,
// confines itself, reads and tells the sides its file's header claims,
// decodes, hands the picture over and ends (DecoderServe.cpp).
[[noreturn]] void runDecoder(int channel, const DecodeSteps& steps, const CompiledAllowList& allowList);

// The steps named name (empty or "-": the program's); a null decode for a
// name nothing registered.
DecodeSteps findDecode(const std::string& name);

// The program's executable, remembered when it started (for launchers).
void rememberOwnExecutable();
const std::string& ownExecutable();
// The executable a launcher of decode is started from: the lean launcher
// (leanLauncherFor) for the program's decode, the program's own executable
// for a decode a test named (found there by its name); empty until
// startPictureDecoders has run.
std::string launcherExecutableFor(const std::string& decodeName);
// The lean launcher for the executable at `executable`: the one beside it
// where there is one it may run, as in the build; else an installed
// program's, in the install's libexec folder found from the executable's
// own folder, so that an install moved whole to another prefix finds it.
std::string leanLauncherFor(const std::string& executable);

// A forked process keeps the first three descriptors and `keep`, which
// becomes kChannel; every other one it inherited is closed.
void keepOnly(int keep);

// A descriptor that reaches a process itself, not its number, which the
// system may give another process once the first has been reaped; -1 where
// the system gives none.
int processHandle(pid_t pid);
// Ends the process (SIGKILL, which a stopped one takes too) through its
// handle; false where the system cannot signal through that (a kernel
// without the call, a process run under valgrind): the caller then ends it
// by its number, where it can tell that number is still the process's own.
bool killThroughHandle(int handle);
// For tests: makes a signal through a process's handle fail, as where the
// system lacks the call, while `fail` is true.
void failSignalsThroughHandles(bool fail);

} // namespace tq::decoders
