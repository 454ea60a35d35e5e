// The user at the program's file dialog picking entries of its list, for
// tests that drive the real dialog through a port: once the dialog shows
// and has listed its folder, each name of `names` in turn (the bytes the
// file system holds) is found in the list and clicked; a folder is then double-clicked, which opens it,
// and the last name, a file, is taken with the dialog's Open or Save
// button. What the list and the name box showed for each name is kept, so
// a test sees the name as the user saw it. A dialog that stays up once the
// names are done, or that does not list the next one, is cancelled.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <string>
#include <vector>

namespace tq::testing {

class PicksEntries {
public:
    explicit PicksEntries(std::vector<std::string> names);
    PicksEntries(const PicksEntries&) = delete;
    PicksEntries& operator=(const PicksEntries&) = delete;

    // The names found and clicked.
    int picked = 0;
    // The list's text of each name clicked, and the name box's text once
    // the last was clicked.
    QStringList listed;
    QString nameBox;
    // The dialog was cancelled: a name was not listed, or the dialog stayed
    // up after the last.
    bool leftOpen = false;

private:
    void answerModal();

    std::vector<std::string> names_;
    std::size_t next_ = 0;
    QTimer timer_;
};

} // namespace tq::testing
