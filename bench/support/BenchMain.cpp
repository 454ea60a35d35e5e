// The main of every benchmark program: the program's start as the program
// makes it (a benchmark that reads a picture runs the program's own decoder
// processes), then Google Benchmark runs.
#include "platform/ProcessSetup.h"
#include "program/ProgramStart.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    tq::platform::setUpProcess();
    tq::startProgram(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
