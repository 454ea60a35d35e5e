/*
 * Loads the shared library at the path, resolving all symbols immediately; null on failure.
 */
#include <dlfcn.h>
#include <string>
namespace tq {
void* codecLibrary(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW); }
}
