// A file's name as the file system holds it, bytes that need not be UTF-8
// (a file may be called FF FE ".png"), and the text shown for it.
//
// Qt 6 takes every file name for UTF-8, whatever the locale, and a QString
// cannot carry a byte that is no part of a UTF-8 character: QFile::decodeName
// turns it into U+FFFD, which encodes back as EF BF BD, another name. So the
// program keeps every path as its bytes (std::string) and reads files by
// them, and makes text of a name only to show it.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tq::platform {

// A name or path as the program shows it: its UTF-8 as text, each byte
// that is no part of a UTF-8 character shown as U+FFFD.
QString shownName(std::string_view bytes);

// The description of the type of the file at path, as the desktop names
// it by the file's name (nothing of the file is read). Empty for a type it
// does not know.
QString fileTypeDescription(const std::string& path);

} // namespace tq::platform
