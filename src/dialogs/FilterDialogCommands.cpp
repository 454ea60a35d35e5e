/*
 * Binds the command name to a handler that opens the filter dialog at the page its key names.
 */
#include "dialogs/FilterDialogCommands.h"

#include "dialogs/FilterPages.h"
#include "dialogs/fFilter.h"

namespace tq {

void registerFilterDialogCommands(CommandRegistry& registry)
{
    registry.registerCommand("cmdFilterDialog", [](const std::string& key, const std::string& label) {
        const int32_t page = filterPageOfKey(key);
        // A key with no page gives -1, and the command then does nothing.
        if (page >= 0) openFilterDialog(page, label);
    });
}

} // namespace tq
