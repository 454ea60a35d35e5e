/*
 * Adds the picture file at a path to the given icon.
 */
#include <QIcon>
void addByName(QIcon& icon, const QString& path) { icon.addFile(path); }
