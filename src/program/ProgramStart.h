// What every process that runs the program sets up once, as it starts and
// before it has a window: the program itself, the test programs, the test
// driver and the benchmarks all call it, so that each runs as the program
// does.
#pragma once

namespace tq {

// In main, before anything else (after platform::setUpProcess, where the
// process calls it): a process started as a launcher of picture decoders
// runs it, and this does not return; any other keeps the threads Qt paints
// on (platform/PoolThreads.h) and starts the program's decoders
// (ReadPicture.h, startPictureDecoders). The threads come before the
// decoders: under a limit on the user's processes a read can do without a
// decoder and say so, but painting cannot do without its threads. A
// process that cannot have them says so on its standard error and ends.
void startProgram(int argc, char** argv);

} // namespace tq
