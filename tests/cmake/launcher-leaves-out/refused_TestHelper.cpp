/*
 * Returns the name with a newline appended.
 */
#include <string>
namespace tq::testing {
std::string typedName(const std::string& name) { return name + "\n"; }
}
