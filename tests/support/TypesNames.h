// The user at the program's file dialog, for tests of the file-dialog
// port: once the dialog shows, each name of `typed` in turn goes into its
// name box and Return is pressed. `entered` counts the names typed, so a test sees
// whether the dialog stayed open for the next one. A message box of Qt's
// own that shows meanwhile is answered No and counted in `qtBoxes`: the
// program's messages come through the port, so a test expects none.
#pragma once

#include <QString>
#include <QTimer>

#include <cstddef>
#include <vector>

namespace tq::testing {

class TypesNames {
public:
    explicit TypesNames(std::vector<QString> typed);
    TypesNames(const TypesNames&) = delete;
    TypesNames& operator=(const TypesNames&) = delete;

    int entered = 0;
    int qtBoxes = 0;

private:
    void answerModal();

    std::vector<QString> typed_;
    std::size_t next_ = 0;
    QTimer timer_;
};

} // namespace tq::testing
