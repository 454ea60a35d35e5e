/*
 * Makes a QIcon from the picture file at a given path.
 */
#include <QIcon>
QIcon readByName(const QString& path) { return QIcon(path); }
