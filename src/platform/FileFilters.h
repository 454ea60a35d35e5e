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
// Whether name matches one of patterns ("*.jpg" and "*.png" typed in a
// name box at once, say); no patterns match nothing.
bool matchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns);

// The patterns a name typed into a dialog's name box holds, when it holds
// any: its wildcards ("*", "?") ask for the folder's files that match, not
// for a file of that name. Several are parted by ";" ("*.jpg;*.png"); a
// text with no wildcard gives none.
std::vector<std::string> typedPatterns(std::string_view typed);

// Whether a file name has an extension: a "." after its first byte
// (".profile" is a hidden file's name, not an extension).
bool hasExtension(std::string_view name);

// The first extension a type offers: that of its first pattern of the
// form "*.ext" ("jpg" for "*.jpg;*.jpeg"); "" when it offers none.
std::string firstExtension(const DialogFilter& type);

// The extension a save adds to a typed name that has none, when the type
// the user chose tells it, as desktop dialogs add one: the first extension
// of that type; for a type wider than another of the list (it takes that
// type's files, and that type not its own: "All Supported ...", "All
// files"), which names no one format, the current type of what is saved
// (current, without the dot) when that type takes it, else none. "" when nothing is added: the name has an extension,
// or no extension can be known. chosen counts the types from 0.
std::string extensionForTypedName(std::string_view name, const std::vector<DialogFilter>& types, int chosen,
                                  const std::string& current);

} // namespace tq::platform
