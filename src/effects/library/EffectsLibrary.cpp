/*
 * Fills the platform's library table with this library's functions, and registers that filler
 * either always or only when no library was chosen yet.
 */
#include "effects/library/EffectsLibrary.h"

#include "effects/library/LibraryFunctions.h"

namespace tq::effects {

void bindEffectsLibrary(ZorveliLib& lib)
{
// Sets each table member named in TQ_ZORVELI_FUNCTIONS to zorveliLIB_ of that name, so that list
// alone decides which pointers are filled.
#define TQ_ZORVELI_BIND(Name, ...) lib.Name = &zorveliLIB_##Name;
    TQ_ZORVELI_FUNCTIONS(TQ_ZORVELI_BIND)
#undef TQ_ZORVELI_BIND
}

void registerEffectsLibrary() { registerZorveliBinder(&bindEffectsLibrary); }

void registerEffectsLibraryUnlessChosen() { registerZorveliBinderUnlessChosen(&bindEffectsLibrary); }

} // namespace tq::effects
