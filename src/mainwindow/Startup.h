// Start-up and shutdown of the program, and the main window's own menu
// handling that needs no document: the recent-file menu, the "&Windows"
// menu with the tool windows, help, About, reset and exit.
//
// The shell makes the main window, builds its menus from the menu table and
// implements the menus' CommandSink: keys go straight to the main window's
// two dispatchers and its effects, labels to LastActionName, the document
// test to mBitmap::GetActiveImage; the direct items that act on a document
// are in ImageCommands.h.
#pragma once

#include "platform/Folders.h"
#include "platform/Ports.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/OpenPreviewDialog.h"
#include "platform/TextWidth.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLockFile;
class QWidget;

namespace tq {

class fMain;
class fSplash;
class GradientColourPicker;
struct Settings;

struct StartOptions {
    platform::ProgramFolders folders;      // tqStart.up, Temp, Help, ... (platform/Folders.h)
    std::filesystem::path runtimeFolder;   // the user's runtime folder: the single-instance lock
    TextWidth measure;                     // empty: the screen's font
};

class mStart : public QObject, public CommandSink {
    Q_OBJECT
public:
    explicit mStart(StartOptions options);
    ~mStart() override;

    // The start-up routine; splash may be null. False when another copy is
    // running (the message was shown and every window is gone again).
    bool StartApplication(fSplash* splash = nullptr);

    fMain* main() const { return main_.get(); }
    MainMenus& menus() { return menus_; }
    QWidget* toolWindow(int slot) const { return tools_[static_cast<std::size_t>(slot)]; }
    // The folders the program keeps its files in; the open dialog starts in
    // their fallback() when the kept folder is gone.
    const platform::ProgramFolders& folders() const { return options_.folders; }

    // ---- Recent files and the "&Windows" menu ---------------------------
    void FillRecent();
    void RF_Click(int index);
    bool IsImageOpen(const std::string& path) const;
    void VIEWS_Click(int index);
    // A tool window closed by its own button: hidden, flag and item cleared.
    void ToolWindowClosed(const std::string& name);

    // ---- Main window events ---------------------------------------------
    void MDIForm_Resize();
    // Closes the documents (each may refuse); true when all closed.
    bool closeDocuments();
    // Unloads the other windows, writes the settings file (unless a reset
    // is under way, which deletes it instead) and lets the lock go.
    void MDIForm_Unload();
    bool unloaded() const { return unloaded_; }

    // The session ends the program (SessionEnd.h): as Exit, once any read
    // waited for has ended and the code that waited has returned, but
    // without a question: what asks one now goes as after its Cancel, and
    // a changed document closes unsaved, nothing written over its file.
    void EndSession();

    // ---- Direct menu items ----------------------------------------------
    void ResetSettings();
    void ShowHelp();

    // ---- CommandSink ----------------------------------------------------
    void MenuExec(const std::string& key) override;
    void MenuStatic(const std::string& key) override;
    void ApplyLayerEffects(int id) override;
    bool GetActiveImage() override;
    void SetLastActionName(const std::string& label) override;
    void MenuDirectAction(MenuDirect action, const MenuItemRow& item) override;

    static constexpr const char* kAlreadyRunning = "Talvex Quarlend is already running!";
    static constexpr const char* kHelpMissing = "Help Files are Missing! Please Re-install Talvex Quarlend Again";
    static constexpr const char* kNoBrowser = "No web browser could be started to show this page:";
    static constexpr const char* kResetQuestion = "Talvex Quarlend will be closed down to apply the default settings!";

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static platform::MessageBoxes& messages();
    void placeToolWindow(int slot, bool fromMenu);
    void keepDefaultPlacesClearOfBars();
    // Opens a page or address in the web browser; says so when none starts.
    void openInBrowser(const std::string& address);
    void unloadToolWindows();

    StartOptions options_;
    // The program's colour picker, installed as the colour-picker port.
    std::unique_ptr<GradientColourPicker> colourPicker_;
    std::unique_ptr<fMain> main_;
    MainMenus menus_;
    std::array<QWidget*, 5> tools_{};
    std::unique_ptr<QLockFile> lock_;
    bool resetting_ = false;
    bool unloaded_ = false;
    int mainLoopLevel_ = 0;
    // The tool windows shown at their default places at start-up, while
    // the main window is being placed: the saved top each was given
    // (twips), where it was put, its size and its saved rolled-up flag then.
    struct DefaultPlaced {
        std::size_t slot;
        int32_t top;
        QPoint place;
        QSize size;
        bool collapsed;
    };
    // The user has moved, sized, rolled or closed the window since it was
    // put in its place.
    bool arrangedByUser(const DefaultPlaced& placed) const;
    std::vector<DefaultPlaced> defaultPlaced_;
    bool defaultsRecorded_ = false;
};

} // namespace tq
