/*
 * Opens a GIF file by path for writing, overwriting it; null on failure.
 */
#include <gif_lib.h>
GifFileType* writeByName(const char* path) { int error = 0; return EGifOpenFileName(path, false, &error); }
