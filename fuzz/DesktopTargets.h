// The targets of the desktop's own files the program reads, each the file's
// text as the program reads it (the home folder, where it matters, on the
// input's first line; none unless it is absolute). Each holds its reader
// to what the desktop writes: what it reads, written back as the desktop
// writes it, reads the same.
//
//   stamp-header: the extension, a line feed, then a stamp file: its
//     header's sides, read as a decoder reads them to list it;
//   user-dirs: the home, then user-dirs.dirs: the user's folders it names,
//     each absolute, none the home, each read again from the line the
//     desktop would write for it;
//   bookmarks: GTK's bookmarks file: each bookmark absolute and labelled,
//     read again from its line as GTK writes it;
//   mountinfo: the home, then the kernel's mountinfo, its mounts handed
//     over as the toolkit's storage info gives them: the volumes offered,
//     each once, each read again from its line as the kernel writes it;
//   settings-store: the desktop settings store's file: a wallpaper value
//     written reads back and leaves every other value as it was, a write
//     that fails leaves the file, and a file too large to trust reads as
//     none.
#pragma once

#include "FuzzTargets.h"

namespace tq::fuzzing {

FuzzOutcome stampHeader(ByteView b);
FuzzOutcome userDirs(ByteView b);
FuzzOutcome bookmarks(ByteView b);
FuzzOutcome mountInfo(ByteView b);
FuzzOutcome settingsStore(ByteView b);

} // namespace tq::fuzzing
