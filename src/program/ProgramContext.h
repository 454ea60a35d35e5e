// The program context: everything the run shares, in one object. The
// settings record, the history rows, the state the commands pass between
// them (the label of the next step, the document counters, the current
// clip...; the active document is the document windows' own part), the
// main window's host interfaces, and the platform's own part (ports, random
// generator, clock, folders).
//
// The names the rest of the program knows (programSettings(),
// LastActionName() ..., and from documentwindow/ up ActiveImage()) are thin
// accessors into the context in use. A test makes a fresh context with
// ScopedContext instead of saving and restoring globals.
#pragma once

#include "document/HistoryModel.h"
#include "program/MainHost.h"
#include "program/Settings.h"
#include "core/BitsBuffer.h"
#include "platform/PlatformContext.h"
#include "effectslib/EffectsLibraryApi.h"
#include "gdi/DrawingRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tq {

class SnapshotRun;
class SnapshotWriter;
struct LoadedBitmap;
struct PaletteRecord;
struct UndoPlace;

// The document windows' own part of the context: the active document and
// the windows alive (documentwindow/DocumentWindows.h).
struct DocumentWindowState;

struct ProgramContext {
    platform::PlatformContext platform;
    Settings settings{};
    // What this run knows of the settings file, so that what another copy
    // wrote there since is kept when this one writes it.
    SettingsSync settingsSync;
    HistoryModel history;

    // Both only grow for the whole run. DocumentCount is advanced by every
    // call of Module3::UniqueDocName and gives a new document window its
    // MeID; DupNameCount is the number of the last "[n]" suffix given.
    int32_t DocumentCount = 0;
    int32_t DupNameCount = 0;
    // The caption the last menu (or tool-bar) click stored: the command it
    // starts reads it and labels the step it records with it.
    std::string LastActionName;
    // When true the next keyboard nudge of floating pixels records an undo
    // step; a document's activation and every restore of a snapshot set it.
    bool SaveUndoOnNudge = false;
    // The MeID of the document activated last; -1 before the first activation.
    int32_t LastMeID = -1;
    // Pasted pixels float over the active document and are not merged yet.
    bool PasteFloating = false;
    // A pencil stroke asks for one more undo snapshot, taken (labelled with
    // the new tool) at the next choice of a tool while a document is active.
    bool UndoPending = false;
    // The caption-drag flag the floating tool windows share: a press on any
    // window's caption sets it, the next move over any caption acts on it.
    bool TitleDrag = false;
    // The pixels of the current clip: filled by cut, copy, a clipboard
    // import or a clip of the history, placed by the paste command. Pixels of
    // the box outside the selection carry 255 in their marker byte.
    BitsBuffer ClipBits;
    // The pixels of the current stamp picture, without margin meaning; empty
    // until a stamp is chosen.
    BitsBuffer StampBits;
    // A stamp file chosen but not read yet is read only when the stamp is
    // needed (a tool paints with it, its preview is shown): the one chosen
    // at start-up, so that a large stamp picture does not hold up start-up,
    // and one whose read the user cancelled. Until then StampBits is empty
    // and this reads it (with the windows answering); StampBits() runs it
    // once and drops it (a read cancelled again leaves it anew), and a later
    // choice of stamp drops it unrun.
    std::function<void()> PendingStamp;

    // The user has been told that undo snapshots, or the settings, cannot
    // be written; once a run is enough for each.
    bool UndoFailureTold = false;
    bool SettingsFailureTold = false;
    // The program's one writer of undo snapshots, started once the snapshots
    // of an earlier run are swept away; documents made without it write
    // their snapshots before each step returns.
    std::shared_ptr<SnapshotWriter> snapshotWriter;
    // This run's own folder of snapshots, made at start-up; documents made
    // without it keep theirs in Temp itself.
    std::shared_ptr<SnapshotRun> snapshotRun;

    // The main window, reached through the pieces of its interface; each
    // null without one.
    MainHost host;
    // Told the name of a floating tool window the user closed (the shell
    // clears the window's visible flag); empty before start-up.
    std::function<void(const std::string& name)> ToolWindowClosed;

    // The document windows' state, made when first asked for.
    std::shared_ptr<DocumentWindowState> documentWindows;
    // The picture that the open dialog's preview and the thumbnail browser
    // read ahead for opening the file (preloadForOpening, OpenPicture.h).
    std::shared_ptr<const LoadedBitmap> PreloadedBitmap;
    // The one palette the palette dialog edits and PaletteApply uses
    // (filters/Palette.h); made empty at its first use.
    std::shared_ptr<PaletteRecord> palette;
    // The selection file the selection dialogs offer next: the last one
    // loaded or saved.
    std::string SelectionDialogFile;
    // The drawing layer's device contexts and objects alive now, so that a
    // handle already deleted (or never made) is refused instead of used.
    gdi::DrawingRegistry drawing;
    // The effects library as bound now and who binds it (EffectsLibraryApi.h).
    ZorveliBinding zorveli;
};

// The context in use.
ProgramContext& programContext();

// Where the documents of the run keep their undo steps: the program folder
// (the run's), the history rows, the snapshot writer and the run of the
// context in use.
UndoPlace programUndoPlace();

// Installs a fresh context for its lifetime and puts the previous one back
// when it ends. The fresh context starts from the defaults (the settings of
// a first start in its program folder), but keeps the folders, the ports and
// the effects library of the context around it, so a test's files stay in
// its own folders and its doubles stay in place.
class ScopedContext {
public:
    ScopedContext();
    ~ScopedContext();
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    ProgramContext& operator*() { return *ctx_; }
    ProgramContext* operator->() { return ctx_.get(); }

private:
    std::unique_ptr<ProgramContext> ctx_;
    ProgramContext* savedProgram_;
    platform::PlatformContext* savedPlatform_;
};

// ---- The shared names, as accessors into the context in use ---------------

inline Settings& programSettings() { return programContext().settings; }
inline HistoryModel& programHistory() { return programContext().history; }
inline int32_t& DocumentCount() { return programContext().DocumentCount; }
inline int32_t& DupNameCount() { return programContext().DupNameCount; }
inline std::string& LastActionName() { return programContext().LastActionName; }
inline bool& SaveUndoOnNudge() { return programContext().SaveUndoOnNudge; }
inline int32_t& LastMeID() { return programContext().LastMeID; }
inline bool& PasteFloating() { return programContext().PasteFloating; }
inline bool& UndoPending() { return programContext().UndoPending; }
inline bool& TitleDrag() { return programContext().TitleDrag; }
inline BitsBuffer& ClipBits() { return programContext().ClipBits; }
// Reads the stamp chosen but not read yet, when there is one.
inline void takePendingStamp()
{
    ProgramContext& c = programContext();
    if (c.PendingStamp) std::exchange(c.PendingStamp, nullptr)();
}
// The current stamp's pixels, a stamp chosen but not read yet read first.
inline BitsBuffer& StampBits()
{
    takePendingStamp();
    return programContext().StampBits;
}
inline std::shared_ptr<const LoadedBitmap>& PreloadedBitmap() { return programContext().PreloadedBitmap; }
// The pieces of the main window (MainHost.h); each null when there is none
// (a test of a document alone).
inline DialogHost* dialogHost() { return programContext().host.dialogs; }
inline EngineHost* engineHost() { return programContext().host.engine; }
inline DocumentAreaHost* documentAreaHost() { return programContext().host.documents; }
inline ToolWindowHost* toolWindowHost() { return programContext().host.toolWindows; }
inline ToolBarHost* toolBarHost() { return programContext().host.toolBar; }
inline CommandHost* commandHost() { return programContext().host.commands; }

} // namespace tq
