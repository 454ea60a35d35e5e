// The one way a picture file comes into the program: readPicture. Every
// reader of a picture file (opening, the recent list, the open dialog's
// preview, the thumbnail browser, the image properties, stamps, texture
// sources, the optimised save's read-back of what it wrote) goes through
// it, and so does the clipboard's picture, from its bytes; it decodes in a
// decoder process of the program's own
// (DecoderProcess.h): the picture libraries are old C code fed with
// strangers' files, and a decode that dies, overruns its limits or hangs
// there costs that one file ("Unexpected error loading image", or the
// message of the limit that ended it), never the session. The pixels come back in memory the decoder shares with the
// program, as the bordered buffer a document keeps, or why not
// (OpenedPixels.h).
#pragma once

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureRequest.h"
#include "picturefiles/checks/StructureCheck.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tq {

// A request for the picture in bytes the program holds (another program's
// encoding of it, from the clipboard), read by the reader ext names as a
// file's would be: a decoder reads them as it reads a file, never the
// program. A request that cannot hold them (no memory) is refused.
PictureRequest pictureBytesRequest(std::span<const uint8_t> bytes, const std::string& ext);

// The picture in the file, checked before any library sees it (a file that
// is not a regular file, a damaged structure, a picture too large for the
// memory budget are refused) and decoded, with the depth the file keeps it
// in; or not ok, with the text that tells the user why.
OpenedPixels readPicture(const PictureRequest& request);
// The sides the header of the request's file claims, read by a decoder as
// readPicture's would read them first, and no more of the file (a list
// that offers only files whose header is a picture's asks so); nothing
// when they cannot be told.
std::optional<PictureSize> readPictureSides(const PictureRequest& request);
// The same for several requests, read side by side (readsSideBySide() at
// a time), in their order.
std::vector<std::optional<PictureSize>> readPicturesSides(const std::vector<PictureRequest>& requests);

// readPicture in two halves: the read is asked for when this is made and
// taken later, so that the caller works while a decoder process decodes
// (the browser reads the files it shows next so). One not taken is ended
// with its decoder when it goes.
class PictureReading {
public:
    explicit PictureReading(const PictureRequest& request);
    ~PictureReading();
    PictureReading(PictureReading&& other) noexcept;
    PictureReading& operator=(PictureReading&& other) noexcept;

    // True once take() would not wait: the decoder has answered, or has
    // ended. A window that must keep answering asks this when changes()
    // tells it to, rather than waiting in take().
    bool answered();
    // A descriptor that becomes readable when answered() may have changed
    // (the decoder's word, or a decoder come ready for a read that waits
    // for one); answered() is to be asked then, and at least every second
    // besides, for the limits that pass without a word. -1 when there is
    // none (a read answered already). Valid while the reading is.
    int changes();

    // What readPicture would have answered (once; then not ok). Letting
    // the reading go untaken ends its decoder: that is how a wait is
    // cancelled.
    OpenedPixels take();

private:
    struct Sent;
    std::unique_ptr<Sent> sent_;
};

// How many readings one asker has under way side by side (the thumbnail
// browser's: the file it shows and those it reads ahead): one for each
// processor the program may run on, so that the reads take every core a
// decode can use, but at least kLeastReadsSideBySide, so that on a small
// machine a file whose decoder hangs until its limit is overtaken by those
// after it while it waits, and at most kMostReadsSideBySide.
size_t readsSideBySide();
inline constexpr size_t kLeastReadsSideBySide = 4;
// The decoders' pool counts on no more when it sends a read to another
// decoder (DecoderProcess.h, kMostSendings): with more, a read could be told
// no decoder can be had when every decoder went at once.
inline constexpr size_t kMostReadsSideBySide = 16;

// The decoders' part of the program's start (program/ProgramStart.h), each
// called once:
// - first thing, while the process is one thread: when the process was
//   started as a launcher of decoders (the launcher's executable, or a test
//   program for the decodes it names), runs it and does not return;
//   otherwise returns 2 (the launcher's executable is not a command to run
//   by hand);
int runDecodersLauncher(int argc, char** argv);
// - then, once the program's threads are kept: starts the program's
//   launcher, so that it has loaded its libraries by the first read.
void startPictureDecoders();

} // namespace tq
