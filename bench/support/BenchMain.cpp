// The main of every benchmark program: the picture decoders start as the
// program starts them (a benchmark that reads a picture runs the program's
// own decoder processes), then Google Benchmark runs.
#include "picturefiles/decoder/DecoderProcess.h"
#include "platform/ProcessSetup.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    tq::platform::setUpProcess();
    tq::startPictureDecoders(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
