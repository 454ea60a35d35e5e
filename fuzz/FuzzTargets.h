// The program's own parsers of a picture file's bytes, and of its own
// files, each as an entry that the fuzz program (FuzzMain.cpp, `make fuzz`)
// and the ordinary tests (tests/fuzz/) call alike: the checks made before a
// library reads a file, the cut of its metadata, a Photoshop file's 32-bit
// run-length rows decoded for the library, every reader of the sides a
// header claims, the JPEG frame header, the GIF pixel count, the X
// pixmap's colours, the program's own decodes (the straight PNG and JPEG
// ones, the PNG unfilter, and the inflate of a PNG's stream among them),
// the decode a decoder runs behind the checks (what a check passes, the
// library must read safely) and where no check of the program's stands,
// the decodes run as a decoder process runs them, from a file on disk into
// blocks made as a decoder makes them (a PNG, large ones among its seeds,
// and a GIF opened and read back), what a decoder sends back, and the
// settings, palette, kernel, selection and undo snapshot files (a snapshot
// read against the sum kept when it was written), each entered as the
// program enters it. A fuzz run feeds an entry what libFuzzer makes; the
// tests feed it every file of the target's seeds (fuzz/corpus/<name>/),
// what long runs kept (fuzz/kept/<name>/) and every file a fuzz run found
// (fuzz/found/<name>/), so what a run finds once stays found; a run starts
// from the seeds and what runs kept, not from what runs found. Each input
// has the same processor time in both, the target's own (FuzzTimeLimit.h):
// one that runs past it is a finding, and fails the replay.
//
// An entry reads only the bytes it is given (the sanitizers of the fuzz
// build watch every read and write) and checks the rules its parser
// promises beyond that: a decode writes every byte of the room it fills, a
// cut hands the library what the check approved and nothing a second cut
// would leave out, and a path of the program's that the user cannot see
// (the whole-stream PNG decode leaving a stream to the rows, a header's
// claim beneath the picture decoded) is judged as its own answer
// (FuzzRules.h). A broken rule comes back as text; the fuzz program stops
// on it as on a sanitizer report, and the tests fail with it.
//
// Adding a target: an entry and a row in FuzzTargets.cpp (one whose rule
// judges a path of the program's in FuzzRules.h, taking that code as an
// argument, with a fault planted in it in tests/fuzz/PlantedInARuleTest.cpp),
// the dictionaries of what it parses (fuzz/dict/), the processor time an
// input may take, a maker where random changes cannot reach its parser's
// depths (FuzzMakers.h), and its seeds in fuzz/MakeSeeds.cpp; `make
// fuzz-seeds` writes them and makes the target's found/ folder (kept by an
// empty .gitkeep). The tests hold the rows, the folders and the
// dictionaries together.
#pragma once

#include "FuzzMakers.h"
#include "FuzzTimeLimit.h"

#include "picturefiles/PictureFile.h"

#include <span>
#include <string>
#include <string_view>

namespace tq::fuzzing {

struct FuzzOutcome {
    // The parser took the bytes: a check found them sound, a decode made a
    // picture, a cut handed something on. Each seed is taken, so a run
    // starts inside its parser rather than at its first refusal.
    bool taken = false;
    // The rule the parser broke; empty when it kept them all.
    std::string broken;
};

struct FuzzTarget {
    const char* name;   // its folders under fuzz/corpus and fuzz/found
    FuzzOutcome (*run)(ByteView bytes);
    // The dictionaries of what it parses (fuzz/dict/<name>.dict), blank
    // between two: a run's mutations put their tokens in.
    const char* dictionaries = "";
    // The processor time one input may take, in a run and in the replay
    // alike: a check that answers in microseconds gets a second, so that a
    // parser that spins is stopped as a finding; a decode gets what the
    // slowest seed takes in the slowest build, many times over.
    int seconds = kInputProcessorSeconds;
    // What makes a share of a run's inputs as an encoder would; null for
    // none.
    Maker make = nullptr;
    // The longest input a run makes (0: libFuzzer's choice, from the
    // seeds): room for a maker's files.
    size_t mostBytes = 0;
};

// Every target, one per parser.
std::span<const FuzzTarget> fuzzTargets();
// The target of that name; null when there is none.
const FuzzTarget* fuzzTarget(std::string_view name);

} // namespace tq::fuzzing
