/*
 * Shows a static warning box whose message text is the given name.
 */
#include <QMessageBox>
void tell(const QString& name) { QMessageBox::warning(nullptr, QStringLiteral("Talvex Quarlend"), name); }
