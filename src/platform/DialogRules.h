// The file dialog's rules that need no widget: what a key does in each of
// its boxes, what the text typed in a box names, what taking a path comes
// to, and the new folder. OneFileDialog.h applies them; a test runs them
// as they are.
//
// | box     | Return                        | Escape             | Tab   | Backspace  |
// |---------|-------------------------------|--------------------|-------|------------|
// | name    | what its text names (nameReturn) | closes the completion's list when it is up, else cancels | next box | edits |
// | Look in | the folder typed (lookInTarget) | cancels          | next box | edits   |
// | list    | opens its entry (a folder) or takes it (a file) | cancels | next box | the parent folder |
// | places  | goes to its place             | cancels            | next box | -          |
//
// Return acts once, in the box that has the focus: left to the dialog, it
// would also press the default button, which takes the name box's file.
// Tab is the toolkit's (the focus moves on; with the completion's list up,
// the name highlighted in it stays in the box).
#pragma once

#include "platform/FileFilters.h"

#include <string>
#include <vector>

namespace tq::platform {

enum class DialogMode { Open, Save };
enum class DialogBox { Name, LookIn, List, Places };
enum class DialogKey { Return, Escape, Tab, Backspace };

enum class KeyAction {
    Toolkit,           // the box's own or the toolkit's: typing, the focus moving on
    TakeName,          // nameReturn on the name box's text
    GoToLookIn,        // lookInTarget on Look in's text
    OpenEntry,         // the list's current entry opened (a folder) or taken
    GoToPlace,         // the current place's folder
    GoUp,              // the parent folder
    CloseCompletion,   // the completion's list closed, the text kept
    Cancel,            // the dialog cancelled
};
KeyAction keyAction(DialogBox box, DialogKey key, bool completionUp);

// Text typed as a path, as bytes (typed text is UTF-8): "~" is the home
// folder, as a shell reads it, a relative path is taken in folder (an
// absolute path), and "." and ".." parts and a trailing "/" go.
std::string typedPath(const std::string& typed, const std::string& folder, const std::string& home);

// What the dialog knows when Return takes the name box's text.
struct NameContext {
    std::string folder;        // shown
    std::string home;
    // The entry picked in the list or completed, and the text the box
    // showed for it: while it still shows that text, the entry's bytes count.
    std::string pickedPath;
    std::string pickedShown;
    std::string currentFolder;   // the list's current entry when it is a folder
};
struct NameStep {
    enum class Kind {
        Nothing,
        GoTo,            // path: a folder, the list's current one (an empty box)
        Take,            // path: takeStep's, typed when it came from the text
        ListMatches,     // patterns, in path (a folder typed before them) or the folder shown ("")
        RefuseSeveral,   // several names between quotes
    };
    Kind kind = Kind::Nothing;
    std::string path;
    bool typed = false;
    std::vector<std::string> patterns;
    std::string rest;   // ListMatches after a folder: what the box keeps
    bool operator==(const NameStep&) const = default;
};
// The name box's text taken: its entry, a path, a folder or a wildcard
// ("*.jpg", "sub/*.png"). One name between quotes is that name; several
// are refused, the dialog taking one file.
NameStep nameReturn(const std::string& typed, const NameContext& context);

// The folder Look in's text names: an entry of its list chosen and left
// as it shows (listed, by its bytes), or a typed path; "" for no text, or
// the text of the folder shown.
std::string lookInTarget(const std::string& typed, const std::string& shownFolder, const std::string& listed,
                         const std::string& folder, const std::string& home);

// What taking a path asks of the dialog.
struct TakeContext {
    DialogMode mode = DialogMode::Open;
    // A typed name without an extension takes one: the type's
    // (extensionForTypedName) when typeExtension, else defaultExt.
    bool typeExtension = false;
    std::vector<DialogFilter> types;
    int chosenType = 0;   // from 0
    std::string defaultExt;
    bool confirmOverwrite = false;   // a save asks before a file is replaced
};
struct TakeStep {
    enum class Kind {
        GoTo,     // a folder: it is shown
        Tell,     // text said, the dialog stays
        Ask,      // text asked: yes takes path
        Accept,   // path taken
    };
    Kind kind = Kind::Accept;
    std::string path;
    std::string text;
    bool operator==(const TakeStep&) const = default;
};
// Takes path (typed: from the name box's text, so an extension may be
// added): a folder is gone to; an open of a file that is not there, or a
// save into a folder that is not there, is told why; a save over a file
// asks first when asked to.
TakeStep takeStep(std::string path, bool typed, const TakeContext& context);

// The folder made (its path), or why none was: refusal is a message for
// the user, "" when the folder was made.
struct NewFolder {
    std::string path;
    std::string refusal;
};
// Makes the folder name (bytes, one name) inside parent, with the access
// any folder of the user's gets (0755 under the umask), as "New Folder"
// does. A name with "/", "." or "..", an empty one, one that is there
// already, and a folder the system refuses (no right to write parent, no
// room) are refused with the reason, naming the name as it shows.
NewFolder makeNewFolder(const std::string& parent, const std::string& name);

// What the dialog asks before it lets a file be replaced, and says of a
// typed name that names no file, for a file called name; of a save into a
// folder that is not there; and of a folder it cannot show (reason: the
// system's).
std::string replaceQuestionText(const std::string& name);
std::string fileNotFoundText(const std::string& name);
std::string missingFolderText(const std::string& folder);
std::string folderNotShownText(const std::string& folder, const std::string& reason);

} // namespace tq::platform
