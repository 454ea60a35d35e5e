/*
 * Shows a message box with name as its text and returns its result.
 */
#include <QMessageBox>
int ask(const QString& name)
{
    QMessageBox box;
    box.setText(name);
    return box.exec();
}
