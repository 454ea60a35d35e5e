// names: looks a call up by its name!refused_QLibraryResolve.cpp.o: QLibrary::resolve(
#include <QLibrary>
using Load = void* (*)(int, const char*, int);
void* readThroughQLibrary(const char* path)
{
    const auto load = reinterpret_cast<Load>(QLibrary::resolve(QStringLiteral("freeimage"), "FreeImage_Load"));
    return load ? load(13, path, 0) : nullptr;
}
