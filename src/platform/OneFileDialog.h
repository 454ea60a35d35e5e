// The program's file dialog, taking one file: a folder's files listed as
// the file system names them, and the one the user picks handed back as
// those very bytes.
//
// A name on Linux is bytes, not text: a file copied from an old archive or
// another system may be called FF FE ".png", which is no UTF-8. Qt's own
// dialog cannot offer such a file. Qt 6 decodes every file name as UTF-8,
// under a UTF-8 locale and under "C" alike; its folder listing (QDir,
// QDirIterator, the QFileSystemModel its dialog shows) leaves out every name
// that does not decode; and a QString cannot carry the name back: each
// undecodable byte becomes U+FFFD, which encodes as EF BF BD, so a path taken
// through a QString names another file, or none. So this dialog reads the
// folder itself (FolderModel.h), keeps every name and path as bytes, and
// makes text of a name only to show it (an undecodable byte shows as
// U+FFFD, in item views and line edits, which show text as written). What
// it hands back is the bytes of the entry picked or completed, or of the
// name typed (typed text is UTF-8).
//
// It behaves as the desktop's file dialogs do:
// - the list: folders first, then the files of the chosen type, in
//   columns of name, size, type and date, sorted by a click on a column's
//   header, names in number order ("img2" before "img10") by the locale's
//   collation (FolderSortFilter.h); a wildcard typed in the name box
//   ("*.jpg") lists the files it matches instead;
// - the folder is read off the window's thread and shown as it comes, and
//   watched while it is shown (FolderModel.h);
// - the name box completes names and paths as they are typed
//   (NameCompletion.h);
// - each box's keys, and what the text typed in a box names, are the rules
//   of DialogRules.h; Alt+Up, Alt+Left and Alt+Right go to the parent,
//   back and forward (FolderHistory.h), as the buttons beside "Look in" do;
// - the places beside the list (Places.h); "Look in" lists the folders
//   recently used;
// - "New Folder" makes a folder where the user asks;
// - hidden files (names beginning with ".") are listed and completed once
//   Ctrl+H (or "Show Hidden Files" in the list's menu) asks for them, until
//   it is pressed again, and the next dialog of the run does as this one
//   was left; typed, they are taken either way.
// It takes one file; a save into a folder that is not there says so and
// stays open. Its questions and words go through the message box port, as
// every other message of the program, with the name as shown. It changes
// no file: it neither renames nor deletes one; the one folder it makes is
// the one the user asks for.
#pragma once

#include "platform/DialogRules.h"
#include "platform/FileFilters.h"
#include "platform/FileNames.h"
#include "platform/FolderHistory.h"
#include "platform/FolderModel.h"
#include "platform/Ports.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class QGridLayout;

namespace tq::platform {

class FolderSortFilter;
class NameCompletion;

class OneFileDialog : public QDialog {
    Q_OBJECT
public:
    using Mode = DialogMode;

    // The request's title ("Open" or "Save As" when it names none), folder
    // (the working folder when it names none), types (the first, or the
    // one its index names, chosen), proposed name (a name, or a path whose
    // folder is shown) and the extension a typed name without one takes.
    // refusal: what the word to several names says.
    OneFileDialog(QWidget* parent, Mode mode, const FileDialogRequest& request, std::string refusal);
    ~OneFileDialog() override;

    // Whether a save asks before a file that is there is replaced (no by
    // default).
    void setConfirmOverwrite(bool confirm) { confirmOverwrite_ = confirm; }
    // The captions of the two buttons and of the name and type boxes.
    void setCaptions(const QString& accept, const QString& reject, const QString& name, const QString& type);
    // Puts a panel of the caller's own at the dialog's right, beside the
    // list and the boxes.
    void addSidePanel(QWidget* panel);

    // The folder shown, as the file system names it.
    const std::string& folder() const { return folder_; }
    // Shows folder (a path of bytes), a step of the history; false, with
    // nothing changed, when it is no folder the dialog can read.
    bool showFolder(const std::string& folder);
    // True once the folder shown has been listed whole.
    bool listingDone() const;
    // The parent folder, and back and forward through the folders visited.
    void goUp();
    void goBack();
    void goForward();
    // Asks for a name and makes a folder of it in the folder shown.
    void makeFolder();
    // Lists hidden files or leaves them out, and completes them or not.
    void showHidden(bool show);
    // The path the name box names now: the entry picked in the list (or a
    // completion picked) while the box shows its text, else the text typed,
    // taken in the folder shown; "" for an empty box. Quotes are not read.
    std::string pathNamed(const QString& typed) const;

    // The file chosen, as the file system names it; "" until accepted.
    const std::string& chosenPath() const { return chosen_; }
    // The type chosen, counted from 1.
    int filterIndex() const;
    // The types' descriptions, as the type box lists them.
    QStringList filterCaptions() const;
    Mode mode() const { return mode_; }

    QString acceptCaption() const;
    QString typeCaption() const;

    // The Open or Save button, Return in the name box: takes the name box's
    // file, goes to its folder, or lists the files its wildcard matches.
    void accept() override;

signals:
    // The list's current entry changed: its path (a file or a folder).
    void currentChanged(const std::string& path);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The parts, made and joined: the "Look in" row, the places and the
    // list, the name and type rows; the signals; the keys of each box and
    // of the dialog; the folder and name the request starts with.
    void makeFolderRow();
    void makeLists();
    void makeNameRows();
    void connectParts();
    void routeKeys();
    void start(const FileDialogRequest& request);
    // What key does in box (DialogRules.h); false: the key goes on to the
    // box or the toolkit.
    bool keyIn(DialogBox box, DialogKey key);

    // Shows folder; record: a new step of the history (not a step back or
    // forward). Says why when the folder cannot be shown and tell is set.
    bool goTo(const std::string& folder, bool record, bool tell);
    void goToPathOf(const QByteArray& path);
    void goToPlace(const QModelIndex& place);
    void typeChosen();
    void nameEdited(const QString& text);
    void lookInTyped();
    void entryChanged(const QModelIndex& index);
    void entryActivated(const QModelIndex& index);
    // Picks the entry the name box names once the listing brings it.
    void pickProposed();
    void updateButtons();
    void fillLookIn();
    void addToLookIn(const std::string& folder);
    void fillPlaces();
    // Takes path as the answer, or goes there when it is a folder; typed:
    // it came from the name box's text, so an extension may be added.
    void take(const std::string& path, bool typed);

    Mode mode_;
    std::string refusal_;
    std::string defaultExt_;
    bool typeExtension_ = false;
    bool confirmOverwrite_ = false;
    std::string folder_;
    std::string chosen_;
    // The entry picked in the list or completed in the name box (a path),
    // and the text the name box showed for it: while the box still shows
    // that text, the entry's bytes count.
    std::string pickedPath_;
    QString pickedShown_;
    bool pickPending_ = false;
    std::vector<DialogFilter> filters_;
    int requestedFilter_ = 1;
    FolderHistory history_;

    std::unique_ptr<FolderModel> folders_;
    std::unique_ptr<FolderSortFilter> sorted_;
    std::unique_ptr<NameCompletion> completion_;
    std::unique_ptr<QStandardItemModel> places_;
    QGridLayout* grid_ = nullptr;
    QComboBox* lookIn_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* toParent_ = nullptr;
    QToolButton* newFolder_ = nullptr;
    QListView* placesView_ = nullptr;
    QTreeView* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* reject_ = nullptr;
    QLabel* nameCaption_ = nullptr;
    QLabel* typeCaption_ = nullptr;
};

} // namespace tq::platform
