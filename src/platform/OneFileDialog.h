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
// folder itself, keeps every name and path as bytes, and makes text of a
// name only to show it (an undecodable byte shows as U+FFFD, in item views
// and line edits, which show text as written). What it hands back is the
// bytes of the entry picked, or of the name typed (typed text is UTF-8).
//
// It lists the folders and the regular files (after following links) of
// the folder shown, folders first, each group by name without regard to
// case; the files are those of the chosen type (FileFilters.h). Names
// beginning with "." are hidden files and are not listed (typed, they are
// taken). A folder entry opens with a double click or Return; the button
// above the list goes to the parent folder; a folder's name or path typed
// in the name box goes there.
//
// It takes one file. Several names typed between quotes ("a.pal" "b.pal"),
// which file dialogs read as several files, are refused with a word, and
// the dialog stays up with the names as typed, rather than cut to a name
// the user did not pick; one quoted name is that name. Its question before
// a file is replaced and its word for a typed name that names no file go
// through the message box port, as every other message of the program,
// with the name as shown. It changes no file: it neither renames nor
// deletes one, nor makes a folder.
#pragma once

#include "platform/FileFilters.h"
#include "platform/FileNames.h"
#include "platform/FolderModel.h"
#include "platform/Ports.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;
class QGridLayout;

namespace tq::platform {

// What the dialog asks before it lets a file be replaced, and says of a
// typed name that names no file, for a file called name.
std::string replaceQuestionText(const std::string& name);
std::string fileNotFoundText(const std::string& name);

class OneFileDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Open, Save };

    // The request's title, folder (the working folder when it names none),
    // types (the first, or the one its index names, chosen), proposed name
    // (a name, or a path whose folder is shown) and default extension,
    // added to a typed name that has none. refusal: what the word to
    // several names says.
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
    // Shows folder (a path of bytes); false, with nothing changed, when it
    // is no folder the dialog can read.
    bool showFolder(const std::string& folder);
    // The path the name box names now: the entry picked in the list while
    // the box shows its name, else the text typed, taken in the folder
    // shown; "" for an empty box. Quotes are not read.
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
    // file, or goes to its folder.
    void accept() override;

signals:
    // The list's current entry changed: its path (a file or a folder).
    void currentChanged(const std::string& path);

private:
    struct Entries;
    void relist();
    void entryChanged(int row);
    void entryActivated(int row);
    // Takes path as the answer, or goes there when it is a folder; typed:
    // it came from the name box's text, so the default extension applies.
    void take(std::string path, bool typed);

    Mode mode_;
    std::string refusal_;
    std::string defaultExt_;
    bool confirmOverwrite_ = false;
    std::string folder_;
    std::string chosen_;
    // The file entry picked in the list, and the text the name box showed
    // for it: while the box still shows that text, the entry's bytes count.
    std::string picked_;
    QString pickedShown_;
    std::vector<DialogFilter> filters_;
    int requestedFilter_ = 1;

    std::unique_ptr<Entries> entries_;
    QGridLayout* grid_ = nullptr;
    QLineEdit* lookIn_ = nullptr;
    QToolButton* toParent_ = nullptr;
    QTreeView* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* reject_ = nullptr;
    QLabel* nameCaption_ = nullptr;
    QLabel* typeCaption_ = nullptr;
};

} // namespace tq::platform
