#include <FreeImage.h>
#include <zlib.h>
// A decode's calls in picturefiles/: a call, and a tail call (a jump).
FIBITMAP* decodedHere(FIMEMORY* bytes)
{
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_PNG, bytes, 0);
    return bitmap ? bitmap : FreeImage_LoadFromMemory(FIF_BMP, bytes, 0);
}
int inflatedHere(Bytef* out, uLongf* room, const Bytef* in, uLong n) { return uncompress(out, room, in, n); }
