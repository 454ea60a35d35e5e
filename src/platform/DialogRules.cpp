/*
 * Holds the file dialog's decisions, made without widgets: keys become actions, box text becomes a
 * path, a taken path becomes a step, and a name becomes a new folder. nameReturn and lookInTarget
 * resolve text through typedPath. A Take step's path then goes to takeStep, which checks the file
 * system to choose whether to go to a folder, tell, ask or accept. Of these, only takeStep and
 * makeNewFolder touch the file system. The message builders write their texts with "\r\n" breaks.
 */
#include "platform/DialogRules.h"

#include "platform/FileNames.h"
#include "platform/FolderHistory.h"
#include "platform/Folders.h"
#include "platform/PathAccess.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace tq::platform {

KeyAction keyAction(DialogBox box, DialogKey key, bool completionUp)
{
    switch (key) {
    case DialogKey::Return:
        switch (box) {
        case DialogBox::Name: return KeyAction::TakeName;
        case DialogBox::LookIn: return KeyAction::GoToLookIn;
        case DialogBox::List: return KeyAction::OpenEntry;
        case DialogBox::Places: return KeyAction::GoToPlace;
        }
        // A Return in a box outside the four named cases falls through to Toolkit.
        break;
    case DialogKey::Escape:
        // The completion list is closed only from the name box while it is up; Escape in any other
        // case cancels.
        return box == DialogBox::Name && completionUp ? KeyAction::CloseCompletion : KeyAction::Cancel;
    case DialogKey::Backspace: return box == DialogBox::List ? KeyAction::GoUp : KeyAction::Toolkit;
    // Tab is always left to the toolkit so the focus moves on.
    case DialogKey::Tab: break;
    }
    return KeyAction::Toolkit;
}

std::string typedPath(const std::string& typed, const std::string& folder, const std::string& home)
{
    std::string bytes = typed;
    // "~" is expanded only when it stands alone or comes before "/", so "~user" is joined to the
    // folder as is. With no home, "~" stays literal. Example: "~/pics" with home "/home/a" gives
    // "/home/a/pics".
    if ((bytes == "~" || bytes.starts_with("~/")) && !home.empty()) bytes = home + bytes.substr(1);
    if (!bytes.starts_with('/')) bytes = joinPath(folder, bytes);
    // Normalising works on the text only, without reading the disk. Example: folder "/a/b" with
    // typed "../c/" gives "/a/c/", and the loop below strips the slash, giving "/a/c".
    std::string out = std::filesystem::path(bytes).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

NameStep nameReturn(const std::string& typed, const NameContext& c)
{
    using Kind = NameStep::Kind;
    const auto step = [](Kind kind, std::string path = {}, bool typedText = false,
                         std::vector<std::string> patterns = {}, std::string rest = {}) {
        return NameStep{kind, std::move(path), typedText, std::move(patterns), std::move(rest)};
    };
    // An empty box goes to the list's current folder, if there is one.
    if (typed.empty()) return c.currentFolder.empty() ? step(Kind::Nothing) : step(Kind::GoTo, c.currentFolder);
    // While the box still shows the picked entry's text exactly, that entry's real bytes are
    // taken, so a name that is not valid UTF-8 still resolves. This is checked again after
    // unquoting, at the later check.
    if (!c.pickedPath.empty() && typed == c.pickedShown) return step(Kind::Take, c.pickedPath);
    std::vector<std::string> names;
    if (typed.find('"') == std::string::npos) {
        names.push_back(typed);
    } else {
        // Each name between a pair of quotes; what lies between the pairs
        // separates them.
        for (std::size_t open = typed.find('"'); open != std::string::npos;) {
            const std::size_t close = typed.find('"', open + 1);
            // An unclosed quote runs to the end: "a.jpg with no closing quote gives a.jpg. Two
            // quoted names give RefuseSeveral, and "" gives one empty name, which leads to
            // Nothing.
            names.push_back(typed.substr(open + 1, close == std::string::npos ? close : close - open - 1));
            open = close == std::string::npos ? close : typed.find('"', close + 1);
        }
    }
    if (names.size() > 1) return step(Kind::RefuseSeveral);
    if (names.empty() || names.front().empty()) return step(Kind::Nothing);
    const std::string& one = names.front();
    if (!c.pickedPath.empty() && one == c.pickedShown) return step(Kind::Take, c.pickedPath, true);
    const std::size_t slash = one.rfind('/');
    // Without a slash, npos + 1 wraps to 0, so last is the whole name.
    const std::string last = one.substr(slash + 1);
    // A wildcard names no file: it lists those it matches, in the folder
    // typed before it, if any.
    if (std::vector<std::string> patterns = typedPatterns(last); !patterns.empty()) {
        // An empty path means the matches are listed in the folder shown.
        if (slash == std::string::npos) return step(Kind::ListMatches, {}, false, std::move(patterns));
        return step(Kind::ListMatches, typedPath(one.substr(0, slash + 1), c.folder, c.home), false,
                    std::move(patterns), last);
    }
    return step(Kind::Take, typedPath(one, c.folder, c.home), true);
}

std::string lookInTarget(const std::string& typed, const std::string& shownFolder, const std::string& listed,
                         const std::string& folder, const std::string& home)
{
    // An empty result means there is nothing to go to.
    if (typed.empty() || typed == shownFolder) return {};
    // A chosen list entry's bytes win over its shown text.
    return listed.empty() ? typedPath(typed, folder, home) : listed;
}

TakeStep takeStep(std::string path, bool typed, const TakeContext& c)
{
    using Kind = TakeStep::Kind;
    // An existing folder is gone to before any extension is added.
    if (isFolder(path)) return {Kind::GoTo, path, {}};
    // When there is no "/", npos + 1 wraps to 0 and the whole path is the name.
    const std::size_t nameAt = path.rfind('/') + 1;
    if (typed) {
        const std::string_view name = std::string_view(path).substr(nameAt);
        std::string ext;
        // Without typeExtension, defaultExt is added only to a name with no "." at all: "photo"
        // with "jpg" becomes "photo.jpg", while "a.b" stays as it is.
        if (c.typeExtension)
            ext = extensionForTypedName(name, c.types, c.chosenType, c.defaultExt);
        else if (name.find('.') == std::string_view::npos)
            ext = c.defaultExt;
        if (!ext.empty()) path += "." + ext;
    }
    struct stat st {};
    // Any stat failure counts as not there.
    const bool there = ::stat(path.c_str(), &st) == 0;
    const std::string shown = shownName(std::string_view(path).substr(nameAt)).toStdString();
    if (c.mode == DialogMode::Open && !there) {
        // A file behind a folder the user may not search is not missing.
        const std::string denied = permissionRefusalText(path);
        // The permission text, when there is one, replaces "not found".
        return {Kind::Tell, path, denied.empty() ? fileNotFoundText(shown) : denied};
    }
    if (c.mode == DialogMode::Save && !there && !isFolder(parentFolder(path)))
        return {Kind::Tell, path, missingFolderText(shownName(parentFolder(path)).toStdString())};
    // Only an existing entry that is not a folder raises the replace question.
    if (c.mode == DialogMode::Save && c.confirmOverwrite && there && !S_ISDIR(st.st_mode))
        return {Kind::Ask, path, replaceQuestionText(shown)};
    return {Kind::Accept, path, {}};
}

NewFolder makeNewFolder(const std::string& parent, const std::string& name)
{
    const std::string shown = shownName(name).toStdString();
    // A name made only of spaces is refused like an empty one.
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) return {{}, "A new folder needs a name."};
    if (name.find('/') != std::string::npos) return {{}, "A folder's name cannot hold \"/\": " + shown};
    if (name == "." || name == "..") return {{}, "\"" + shown + "\" cannot name a new folder."};
    const std::string path = joinPath(parent, name);
    if (::mkdir(path.c_str(), 0755) == 0) return {path, {}};
    // errno is saved at once, before the strings built below can change it.
    const int error = errno;
    if (error == EEXIST) return {{}, shown + " already exists."};
    return {{}, "The folder " + shown + " could not be made: " + std::generic_category().message(error) + "."};
}

std::string replaceQuestionText(const std::string& name)
{
    // Lines are broken with "\r\n", as in the other texts below.
    return name + " already exists.\r\nDo you want to replace it?";
}

std::string fileNotFoundText(const std::string& name)
{
    return name + "\r\nFile not found.\r\nPlease verify the correct file name was given.";
}

std::string missingFolderText(const std::string& folder)
{
    return folder + "\r\nThis folder does not exist. Make it with the New Folder button first.";
}

std::string folderNotShownText(const std::string& folder, const std::string& reason)
{
    return folder + "\r\nThis folder cannot be shown: " + reason + ".";
}

} // namespace tq::platform
