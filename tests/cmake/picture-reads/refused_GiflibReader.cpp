/*
 * Opens a GIF by file name with giflib, dropping its error code.
 */
#include <gif_lib.h>
GifFileType* openByName(const char* path) { int error = 0; return DGifOpenFileName(path, &error); }
