/*
 * Reads a PNG by its path through FreeImage_Load, flags zero.
 */
#include <FreeImage.h>
FIBITMAP* readByName(const char* path) { return FreeImage_Load(FIF_PNG, path, 0); }
