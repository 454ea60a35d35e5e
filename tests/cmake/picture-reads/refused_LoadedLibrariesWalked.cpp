// names: looks a call up by its name!refused_LoadedLibrariesWalked.cpp.o: dl_iterate_phdr
#include <link.h>
// The first step of finding a function in a loaded library's symbol table
// by hand.
static int count(dl_phdr_info*, size_t, void* n)
{
    ++*static_cast<int*>(n);
    return 0;
}
int loadedLibraries()
{
    int n = 0;
    dl_iterate_phdr(count, &n);
    return n;
}
