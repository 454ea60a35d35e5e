#include "platform/FileFilters.h"

#include <algorithm>

namespace tq::platform {

namespace {

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return out;
        start = p + 1;
    }
}

std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// ASCII case folding only: a byte of a UTF-8 sequence, or of a name that
// is no text at all, matches itself alone.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::vector<DialogFilter> dialogFilters(const std::string& pairs)
{
    std::vector<DialogFilter> out;
    if (pairs.empty()) return out;
    const std::vector<std::string> parts = split(pairs, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        DialogFilter f{parts[i], {}};
        for (const std::string& p : split(parts[i + 1], ';'))
            if (std::string t = trimmed(p); !t.empty()) f.patterns.push_back(std::move(t));
        out.push_back(std::move(f));
    }
    return out;
}

bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // The classic walk with one remembered star: on a mismatch the last
    // star takes one more byte, so the work stays bounded by the product
    // of the two lengths.
    size_t n = 0, p = 0;
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool matchesFilter(std::string_view name, const DialogFilter& filter)
{
    return filter.patterns.empty() ||
           std::any_of(filter.patterns.begin(), filter.patterns.end(),
                       [&](const std::string& p) { return matchesPattern(name, p); });
}

} // namespace tq::platform
