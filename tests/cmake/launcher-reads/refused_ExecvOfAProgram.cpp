// names: execv\n
#include <unistd.h>
namespace tq {
// Replaces the process with that program; exits with 127 if exec fails.
[[noreturn]] void becomeAConverter(char* const arguments[])
{
    ::execv("/usr/bin/convert", arguments);
    ::_exit(127);
}
}
