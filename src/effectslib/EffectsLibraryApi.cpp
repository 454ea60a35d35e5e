/*
 * Keeps the effects library's binding in installed state, fills its table lazily from the
 * registered binder, and lets tests swap the table in. registerZorveliBinder clears bound, so the
 * next zorveliLIB call runs the binder on a fresh table. ScopedZorveliLib marks its table as
 * bound, so no binder overwrites it, and it restores the old table and flag on destruction.
 */
#include "effectslib/EffectsLibraryApi.h"

#include "core/InstalledState.h"

#include <array>

namespace tq {

namespace {

InstalledState<ZorveliBinding>& state()
{
    static InstalledState<ZorveliBinding> s;
    return s;
}

ZorveliBinding& binding() { return state().get(); }

// The names are in the order of the enum, so a function's value indexes its name.
constexpr std::array<std::string_view, kZorveliFunctionCount> kNames = {
#define TQ_ZORVELI_NAME(Name, ...) "zorveliLIB_" #Name,
    TQ_ZORVELI_FUNCTIONS(TQ_ZORVELI_NAME)
#undef TQ_ZORVELI_NAME
};

} // namespace

ZorveliBinding& zorveliBindingInUse() { return binding(); }

ZorveliBinding* useZorveliBinding(ZorveliBinding* b) { return state().use(b); }

std::string_view zorveliFunctionName(ZorveliFn fn)
{
    const auto i = static_cast<size_t>(fn);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

void registerZorveliBinder(ZorveliBinder binder)
{
    ZorveliBinding& b = binding();
    // Registering the same binder again keeps the table already filled.
    if (b.binder == binder) return;
    b.binder = binder;
    // A new implementation is bound afresh at its first use.
    b.bound = false;
}

void registerZorveliBinderUnlessChosen(ZorveliBinder binder)
{
    const ZorveliBinding& b = binding();
    if (!b.binder && !b.bound) registerZorveliBinder(binder);
}

const ZorveliLib& zorveliLIB()
{
    ZorveliBinding& b = binding();
    if (!b.bound && b.binder) {
        // The table is reset first, so any pointer the binder leaves unset stays null.
        b.lib = ZorveliLib{};
        b.binder(b.lib);
        b.bound = true;
    }
    return b.lib;
}

ScopedZorveliLib::ScopedZorveliLib(const ZorveliLib& lib)
{
    ZorveliBinding& b = binding();
    saved_ = b.lib;
    savedBound_ = b.bound;
    b.lib = lib;
    b.bound = true;
}

ScopedZorveliLib::~ScopedZorveliLib()
{
    ZorveliBinding& b = binding();
    b.lib = saved_;
    b.bound = savedBound_;
}

} // namespace tq
