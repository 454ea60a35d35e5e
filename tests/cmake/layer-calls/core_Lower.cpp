/*
 * Defines Shape's virtual members, and lowerCount as twice the counter's next value.
 */
#include "Lower.h"

namespace tqcase {

Shape::~Shape() = default;

int Shape::corners() const { return 0; }

int lowerCount() { return twiceOf(lowerCounter()); }

} // namespace tqcase
