#include <QListWidgetItem>
// An inline setter: no call of its own reaches the object.
void name(QListWidgetItem& item, const QString& path) { item.setToolTip(path); }
