#include "support/QtBoxAnswer.h"

#include "platform/QtPorts.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace tq::testing {

bool showInQtBoxAndPressOk(const platform::MessageBoxRequest& request, const std::function<void(QMessageBox&)>& look)
{
    bool seen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answer.stop();
        seen = true;
        look(*box);
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    platform::QtMessageBoxes port;
    const bool ok = port.show(request) == platform::MsgResult::OK;
    return seen && ok;
}

} // namespace tq::testing
