#include "picturefiles/decodes/PlatformReader.h"

#include <atomic>

// Defined where the reader is linked in; a process without it (the
// decoders' launcher) finds null here, and the reader a module handed it.
#pragma weak tq_platform_picture_reader

namespace tq {

namespace {
std::atomic<PlatformPictureReader*> loaded{nullptr};
} // namespace

PlatformPictureReader* platformReader()
{
    if (PlatformPictureReader* reader = loaded.load()) return reader;
    return tq_platform_picture_reader ? tq_platform_picture_reader() : nullptr;
}

void usePlatformReader(PlatformPictureReader* reader) { loaded.store(reader); }

} // namespace tq
