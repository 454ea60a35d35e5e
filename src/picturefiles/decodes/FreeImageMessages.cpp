// FreeImage's start and the messages its readers send: InitFreeImage, the
// callback that collects them and the watches that read them
// (ReaderMessages), with the TIFF library's messages routed to the same
// quiet record.
#include "picturefiles/decodes/FreeImageBridge.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

namespace tq::mFormat {

namespace {

void messageHandler(FREE_IMAGE_FORMAT fif, const char* message)
{
    FreeImageMessageCallback(static_cast<int>(fif), message);
}

// The innermost watch that collects the libraries' messages now, if any
// (see ReaderMessages for why it is the process's).
ReaderMessages* activeWatch = nullptr;

// The TIFF library's errors and warnings ("module: text"): handed to the
// watches like FreeImage's own, never printed.
void tiffMessage(const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    try {
        const std::string said = module && *module ? std::string(module) + ": " + text : std::string(text);
        FreeImageMessageCallback(FIF_UNKNOWN, said.c_str());
    } catch (const std::bad_alloc&) {
        // A message lost for want of memory; nothing may unwind into the
        // library's C code.
    }
}

} // namespace

void FreeImageMessageCallback(int format, const char* message)
{
    try {
        const std::string said = message ? std::string(message) : std::string();
        for (ReaderMessages* w = activeWatch; w; w = w->outer_) w->said_.emplace_back(format, said);
    } catch (const std::bad_alloc&) {
        // As above: the library calls this from its C code.
    }
}

ReaderMessages::ReaderMessages() : outer_(activeWatch) { activeWatch = this; }

ReaderMessages::~ReaderMessages() { activeWatch = outer_; }

std::vector<std::string> ReaderMessages::from(int format) const
{
    std::vector<std::string> texts;
    for (const auto& [f, text] : said_)
        if (f == format) texts.push_back(text);
    return texts;
}

void InitFreeImage()
{
    // FreeImage counts its initialisations; the program starts it once and
    // leaves it running until the process ends.
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
    FreeImage_SetOutputMessage(messageHandler);
    // Set again at every use: another user of the TIFF library in the
    // process may have put its own handlers in.
    TIFFSetErrorHandler(tiffMessage);
    TIFFSetWarningHandler(tiffMessage);
}

} // namespace tq::mFormat
