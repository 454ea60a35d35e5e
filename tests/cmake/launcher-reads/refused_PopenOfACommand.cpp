// names: popen\n
#include <cstdio>
#include <string>
namespace tq {
// Runs the command through the shell; true when it started and exited with status 0.
bool convertedByATool(const std::string& command)
{
    std::FILE* out = ::popen(command.c_str(), "r");
    return out && ::pclose(out) == 0;
}
}
