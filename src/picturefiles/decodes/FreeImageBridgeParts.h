// What the bridge's sources share behind FreeImageBridge.h: the failure
// texts every routine hands back, and the turning of any FreeImage image
// into 24- or 32-bit lines and of such a line into a bitmap's row, which
// both the conversion to a bitmap and the drawing of an image use
// (FreeImageTrueColour.cpp).
#pragma once

#include "picturefiles/decodes/FreeImageBridge.h"

#include <cstdint>
#include <string>

struct FIBITMAP;

namespace tq::mFormat::bridge {

inline GlueResult fail(const char* routine, const char* text)
{
    return {std::string("[") + routine + "] " + text};
}

// A failure text that ends in "error code " takes the error number after it.
inline GlueResult failCode(const char* routine, const char* text, int code)
{
    return {std::string("[") + routine + "] " + text + std::to_string(code)};
}

// A 24- or 32-bit standard colour image as it is, anything else converted
// to 24 or 32 bits; *owned tells whether the caller must unload the result.
// Null when the conversion fails.
FIBITMAP* asTrueColour(FIBITMAP* dib, bool* owned);

// Copies one bottom-up FreeImage line (24 or 32 bits) into a top-down
// 32-bit row, fourth byte 0.
void lineToRow(const uint8_t* src, unsigned bpp, uint8_t* dst, int32_t count);

} // namespace tq::mFormat::bridge
