// The one reading of a dialog filter ("description|pattern;pattern|...")
// into the types a file dialog offers, used by every dialog the program
// shows.
//
// File names on Linux keep their case, while the filters were written for a
// system that ignores it: each pattern is matched without regard to case
// ("*.qsf" lists "SEL.QSF" and "Sel.Qsf" as well as "sel.qsf"). A name is
// matched as the bytes the file system holds, whether or not they are UTF-8,
// so a file whose name is not text is listed under its type all the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::platform {

// One type of a dialog: the description as written, and its patterns.
struct DialogFilter {
    std::string caption;
    std::vector<std::string> patterns;
    bool operator==(const DialogFilter&) const = default;
};

// One type per pair, its patterns trimmed of blanks, empty ones left out.
// An empty filter gives none.
std::vector<DialogFilter> dialogFilters(const std::string& pairs);

// Whether name matches pattern: "*" stands for any run of bytes, "?" for
// one byte, and ASCII letters match in either case.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Whether name matches one of the filter's patterns; a filter without
// patterns takes every name.
bool matchesFilter(std::string_view name, const DialogFilter& filter);

} // namespace tq::platform
