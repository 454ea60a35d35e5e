#include "platform/HeapTuning.h"

#include <malloc.h>

namespace tq::platform {

namespace {

// Whether keepLargeBlocksInHeap has turned the mappings off (a process that
// never did keeps the library's defaults, which map large blocks already).
bool keptInHeap = false;

} // namespace

void keepLargeBlocksInHeap()
{
    keptInHeap = true;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void giveBackFreeHeap() { malloc_trim(0); }

// The library's own ceiling on the blocks it maps one by one.
LargeBlocksMapped::LargeBlocksMapped()
{
    if (keptInHeap) mallopt(M_MMAP_MAX, 65536);
}

LargeBlocksMapped::~LargeBlocksMapped()
{
    if (keptInHeap) mallopt(M_MMAP_MAX, 0);
}

} // namespace tq::platform
