/*
 * Sets an action's tooltip directly to the given path text.
 */
#include <QAction>
void name(QAction& action, const QString& path) { action.setToolTip(path); }
