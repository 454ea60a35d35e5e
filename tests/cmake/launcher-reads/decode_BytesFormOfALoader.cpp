// The libraries' readers over bytes, a handle or callbacks, and Qt's over a
// buffer: none opens a file.
// names: FreeImage_LoadFromMemory\n
#include <FreeImage.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <gif_lib.h>
#include <tiffio.h>
#include <cstdint>
#include <span>
namespace tq {
namespace {
// These callbacks supply no bytes, never seek and report a size of 0, so the GIF and TIFF opens
// use their handle forms without touching a file.
int noBytes(GifFileType*, GifByteType*, int) { return 0; }
tmsize_t noRead(thandle_t, void*, tmsize_t) { return 0; }
toff_t noSeek(thandle_t, toff_t, int) { return 0; }
int noClose(thandle_t) { return 0; }
toff_t noSize(thandle_t) { return 0; }
}
QImage loadPlatformPicture(std::span<const uint8_t> file)
{
    // QByteArray copies the span's bytes, the buffer serves them read-only, and the reader picks
    // the format from the content; a failed read returns a null QImage.
    QByteArray bytes(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}
bool librariesRead(std::span<const uint8_t> file)
{
    // FreeImage_OpenMemory takes a non-const pointer, but the memory is only read here.
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()));
    FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
    if (dib) FreeImage_Unload(dib);
    FreeImage_CloseMemory(memory);
    int error = 0;
    GifFileType* gif = DGifOpen(nullptr, noBytes, &error);
    if (gif) DGifCloseFile(gif, &error);
    TIFF* tiff = TIFFClientOpen("bytes", "r", nullptr, noRead, noRead, noSeek, noClose, noSize, nullptr, nullptr);
    if (tiff) TIFFClose(tiff);
    // True when any one of the three readers opened.
    return dib || gif || tiff;
}
}
