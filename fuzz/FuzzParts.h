// What the fuzz targets' files share: a broken rule's outcome, the blocks a
// decoder makes its pictures in, the bytes as a picture file, and a decode
// as a decoder runs it, twice into blocks filled otherwise.
#pragma once

#include "FuzzTargets.h"

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/PictureRequest.h"
#include "picturefiles/decodes/DecodedPixels.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace tq::fuzzing {

inline FuzzOutcome broken(std::string rule) { return {false, std::move(rule)}; }

// Loads what the picture libraries load at their first decode, once, as a
// decoder does before it confines itself.
void preparedLibraries();

// The blocks a decoder makes its pictures in (DecoderServe.cpp): a size
// the budget refuses is refused as there, before anything is made (a
// length error, a failed block no memory), and each block is made anew on
// one memory file, so that a block made before no longer holds its
// pixels. Each is filled with `fill` before the decode writes it, so that
// a byte the decode leaves shows.
PixelsMaker decoderBlocks(uint8_t fill);

// The bytes as a file in a folder of this run's own (mode 0700, removed
// when the run ends), where the program's readers are handed them by name
// as they are in the program.
std::filesystem::path asFile(ByteView b, const std::string& name);
// That file opened as the program hands a decoder one; nothing when it
// cannot be opened.
std::optional<PictureFile> asPictureFile(ByteView b, const std::string& name);
// The bytes held as a clipboard's picture is held (a sealed memory file),
// as a file of that name; nothing when they cannot be held.
std::optional<PictureFile> heldAsFile(ByteView b, const std::string& name);

// A request decoded as a decoder decodes it, from `file`, into blocks
// filled with 0x00, then into blocks filled with 0xFF (the first picture
// copied to the heap between, as the second block is made on the same
// memory file): the two answers must be the same, and so must the
// pictures, every byte of the block written. The first answer comes back
// in `decoded`. `decode` is the decode judged (decodePictureFile).
using FileDecodeCall = OpenedPixels (*)(const PictureRequest& request, const PictureFile& file,
                                        const PixelsMaker& make);
FuzzOutcome decodedTwiceAsADecoder(const PictureRequest& request, const PictureFile& file, FileDecodeCall decode,
                         OpenedPixels& decoded);

// The extension before the first line feed of the first eight bytes, and
// the file after it; nothing when there is none.
std::optional<std::pair<std::string, ByteView>> namedFile(ByteView b);

} // namespace tq::fuzzing
