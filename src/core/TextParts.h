// The shared module's text routines: splitting a text at a delimiter, the
// count of an array as its 16-bit count, and the end of a C string; and
// whether bytes are UTF-8 text at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq::mAPI {

// The pieces of text between occurrences of delimiter, searched from the left
// without overlap; always at least one piece. An empty delimiter (which no
// caller passes) gives the whole text as the one piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);

// The number of elements of an array (its upper bound + 1), 0 when it holds
// none; saturates at 32767 like the 16-bit count it stands for.
template <class T>
int16_t ArrayCount(const std::vector<T>& a)
{
    return static_cast<int16_t>(a.size() > 32767u ? 32767u : a.size());
}

// The text before the first zero character.
std::string StripAtNul(const std::string& text);

} // namespace tq::mAPI

namespace tq {

// Whether bytes are well-formed UTF-8: every character in its shortest
// form, no surrogate, nothing past U+10FFFF, no sequence cut short. A file
// name need not be (a name on Linux is bytes), and the program's text
// fields hold only UTF-8.
bool isUtf8(std::string_view bytes);

} // namespace tq
