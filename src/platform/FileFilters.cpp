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

bool matchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return matchesPattern(name, p); });
}

std::vector<std::string> typedPatterns(std::string_view typed)
{
    if (typed.find_first_of("*?") == std::string_view::npos) return {};
    std::vector<std::string> out;
    for (const std::string& p : split(std::string(typed), ';'))
        if (std::string t = trimmed(p); !t.empty()) out.push_back(std::move(t));
    return out;
}

bool hasExtension(std::string_view name) { return name.size() > 1 && name.find('.', 1) != std::string_view::npos; }

std::string firstExtension(const DialogFilter& type)
{
    for (const std::string& p : type.patterns) {
        if (p.size() < 3 || p.compare(0, 2, "*.") != 0) continue;
        const std::string ext = p.substr(2);
        if (ext.find_first_of("*?.") == std::string::npos) return ext;
    }
    return {};
}

std::string extensionForTypedName(std::string_view name, const std::vector<DialogFilter>& types, int chosen,
                                  const std::string& current)
{
    if (hasExtension(name) || chosen < 0 || chosen >= int(types.size())) return {};
    const DialogFilter& type = types[std::size_t(chosen)];
    // A type wider than another (it takes that type's files, that type
    // does not take its own) offers many formats: its own first extension
    // would pick one the user never chose. "Windows Bitmap" (*.bmp) and
    // "All Supported", which begins with *.bmp, take each other's first
    // extension, so neither is wider than the other; "All Supported" is
    // wider than "JPEG", whose *.jpg it takes.
    const std::string own = firstExtension(type);
    bool offersOthers = false;
    for (int i = 0; i < int(types.size()) && !offersOthers; ++i) {
        if (i == chosen) continue;
        const DialogFilter& other = types[std::size_t(i)];
        const std::string its = firstExtension(other);
        offersOthers = !its.empty() && matchesFilter("name." + its, type) &&
                       (own.empty() || !matchesFilter("name." + own, other));
    }
    if (!offersOthers) return firstExtension(type);
    return !current.empty() && matchesFilter("name." + current, type) ? current : std::string();
}

} // namespace tq::platform
