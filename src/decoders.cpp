// The decoders' launcher: an executable of its own beside the program's, so
// that it and every decoder it forks map only what decodes (the picture
// libraries and the program's picture code under them), not the program's
// windows and printing. A decoder forked from it copies little.
#include "picturefiles/decoder/DecoderProcess.h"

int main(int argc, char** argv) { return tq::runDecodersLauncher(argc, argv); }
