/*
 * Sets a widget's tooltip directly to the given path text.
 */
#include <QWidget>
void name(QWidget& widget, const QString& path) { widget.setToolTip(path); }
