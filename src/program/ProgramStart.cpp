#include "program/ProgramStart.h"

#include "picturefiles/decoder/ReadPicture.h"
#include "platform/PoolThreads.h"
#include "platform/Ports.h"

#include <cstdio>
#include <cstdlib>

namespace tq {

void startProgram(int argc, char** argv)
{
    // A process started as a launcher is one from here on, with no thread
    // of the program's.
    runDecodersLauncher(argc, argv);
    if (!platform::keepPaintingThreads()) {
        // Left at once: the end of a normal exit would wait for the threads
        // that never started.
        std::fprintf(stderr, "%s cannot start: the system lets it start too few threads (a limit on its processes).\n",
                     platform::kProgramName);
        std::_Exit(1);
    }
    startPictureDecoders();
}

} // namespace tq
