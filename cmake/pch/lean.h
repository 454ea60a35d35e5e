// The system headers precompiled for platform/ and picturefiles/: the C++
// library's alone, since the decoders' launcher links objects of theirs
// and must not load Qt (cmake/PrecompiledHeaders.cmake).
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
