// The platform's picture reader for a process that does not link it (the
// decoders' launcher, and the decoders it forks): loaded from its module
// beside the launcher's executable when a read first needs it
// (picturefiles/decodes/PlatformReader.h says why it is a module).
#pragma once

#include "picturefiles/PictureRequest.h"

namespace tq::decoders {

// Notes where the module lies, beside this process's executable: called
// once as the launcher starts, while it may still read its own name.
void findPlatformReaderModule();

// Whether the request's decode may go through the platform's loader (its
// format's rows say so, or it is read by its content).
bool needsPlatformReader(const PictureRequest& request);

// Has this process hold the reader, its plugins loaded: at once when it
// holds one already, else from the module (which takes some milliseconds
// and must come before a decoder confines itself). False when it cannot be
// had; a read through the loader is then refused.
bool holdPlatformReader();

} // namespace tq::decoders
