/*
 * Shows path as a tooltip at the given screen point, as written.
 */
#include <QToolTip>
void tip(const QPoint& at, const QString& path) { QToolTip::showText(at, path); }
