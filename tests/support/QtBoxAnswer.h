// A message shown through the program's real message box port (Qt's box,
// not the test double), as a user sees it: once the box is the modal
// window, `look` examines it, then its OK button is pressed. True when the
// box showed and the port answered OK.
#pragma once

#include "platform/Ports.h"

#include <QMessageBox>

#include <functional>

namespace tq::testing {

bool showInQtBoxAndPressOk(const platform::MessageBoxRequest& request, const std::function<void(QMessageBox&)>& look);

} // namespace tq::testing
