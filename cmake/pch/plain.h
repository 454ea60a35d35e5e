// The system headers precompiled for the plain folders (core/, colorreducer/, document/) (cmake/PrecompiledHeaders.cmake).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
