#include "Lower.h"

// core_Lower.cpp with the body of its first function edited: the same
// symbols, defined and referred to, each at another place in the object.
namespace tqcase {

Shape::~Shape() = default;

int Shape::corners() const
{
    volatile int sides = 4;
    return sides * sides - 16;
}

int lowerCount() { return twiceOf(lowerCounter()); }

} // namespace tqcase
