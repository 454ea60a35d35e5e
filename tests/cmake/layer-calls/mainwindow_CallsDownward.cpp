// Calls down: a function, an inline one and a template of the lower folder,
// and a class of it made here (its vtable is the lower folder's).
#include "Lower.h"

#include <memory>

namespace tqcase {

int windowCount()
{
    const auto shape = std::make_unique<Shape>();
    return lowerCount() + twiceOf(lowerCounter()) + shape->corners();
}

} // namespace tqcase
