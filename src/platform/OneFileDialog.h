// Qt's own file dialog, taking one file. In every mode it reads several
// quoted names typed into its name box ("a.pal" "b.pal") as several files,
// selecting each in its list, and in its one-file modes hands back one of
// them. The program reads or writes one file at a time, so such a name box,
// or a list with several files selected, is refused with a word, and the
// dialog stays up with the names as typed, rather than cut to a name the
// user did not pick.
#pragma once

#include <QFileDialog>

#include <string>

namespace tq::platform {

class OneFileDialog : public QFileDialog {
public:
    // refusal: what the word says.
    OneFileDialog(QWidget* parent, const QString& caption, const QString& folder, std::string refusal);

protected:
    void accept() override;

private:
    std::string refusal_;
};

} // namespace tq::platform
