// The context in use, apart from the ports: what the picture files and the
// decoders' launcher need of the platform (folders, the memory budget)
// reaches no window, and so the launcher, which links only what decodes,
// loads none of Qt's widgets.
#include "platform/PlatformContext.h"

#include "core/PictureMemory.h"

namespace tq::platform {

namespace {
PlatformContext*& currentPlatformContext()
{
    // Without ports: ports() gives it the Qt ones when first asked.
    static PlatformContext base;
    static PlatformContext* current = [] {
        usePictureMemoryBudgetOf(&base.pictureMemoryBudget);
        return &base;
    }();
    return current;
}
} // namespace

PlatformContext& platformContext() { return *currentPlatformContext(); }

PlatformContext* installPlatformContext(PlatformContext* ctx)
{
    PlatformContext* old = currentPlatformContext();
    currentPlatformContext() = ctx;
    usePictureMemoryBudgetOf(ctx ? &ctx->pictureMemoryBudget : nullptr);
    return old;
}

} // namespace tq::platform
