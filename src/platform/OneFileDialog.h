// Qt's own file dialog, taking one file. In every mode it reads several
// quoted names typed into its name box ("a.pal" "b.pal") as several files,
// selecting each in its list, and in its one-file modes hands back one of
// them. The program reads or writes one file at a time, so such a name box,
// or a list with several files selected, is refused with a word, and the
// dialog stays up with the names as typed, rather than cut to a name the
// user did not pick.
//
// Qt's dialog also speaks for itself: it asks before a file is replaced,
// says when a typed name names no file, and in its menus renames, deletes
// and makes folders, with boxes of its own that name the file in Qt's
// automatic text format, where a name that looks like markup is read as
// markup (its <img> decoded inside the program). Here the question and the
// word go through the message box port, as every other message of the
// program, with the name as written; and the dialog changes no file (no
// renaming, deleting or making folders). The folders it offers from its
// history are those still there, so none is named as missing.
#pragma once

#include <QFileDialog>

#include <string>

namespace tq::platform {

// What the dialog asks before it lets a file be replaced, and says of a
// typed name that names no file, for a file called name.
std::string replaceQuestionText(const std::string& name);
std::string fileNotFoundText(const std::string& name);

class OneFileDialog : public QFileDialog {
public:
    // refusal: what the word says.
    OneFileDialog(QWidget* parent, const QString& caption, const QString& folder, std::string refusal);

    // Whether a save asks before a file that is there is replaced (no by
    // default).
    void setConfirmOverwrite(bool confirm) { confirmOverwrite_ = confirm; }

protected:
    void accept() override;

private:
    std::string refusal_;
    bool confirmOverwrite_ = false;
};

} // namespace tq::platform
