/*
 * Joins the format table's dialog filters into the strings the dialogs take, and answers small
 * questions about paths and window keys.
 */
#include "mainwindow/FileCommands.h"

#include "picturefiles/formats/PictureRouting.h"

namespace tq {

namespace {

// Pairs are separated by '|', as are caption and patterns: {A, *.a}, {B, *.b} gives "A|*.a|B|*.b",
// and no entries give an empty string.
std::string join(std::span<const FileFilterEntry> entries)
{
    std::string out;
    for (const FileFilterEntry& e : entries) {
        if (!out.empty()) out += '|';
        out += e.caption;
        out += '|';
        out += e.patterns;
    }
    return out;
}

} // namespace

std::span<const FileFilterEntry> OpenFileFilterEntries() { return openDialogFilters(); }
std::span<const FileFilterEntry> SaveFileFilterEntries() { return saveDialogFilters(); }
std::string OpenFileFilter() { return join(openDialogFilters()); }
std::string SaveFileFilter() { return join(saveDialogFilters()); }

bool SavesInPlace(std::string_view path) { return savesInPlace(lowerExtensionOf(path)); }

std::string FolderWithSlash(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    // Keeps everything up to and including the last '/': "/a/b.png" gives "/a/", and a path
    // without one gives an empty string.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

int ArrangeCode(std::string_view key)
{
    // Keys match exactly, case included.
    if (key == "TILEHORIZONTALLY") return 1;
    if (key == "TILEVERTICALLY") return 2;
    if (key == "CASCADE") return 0;
    return -1;
}

} // namespace tq
