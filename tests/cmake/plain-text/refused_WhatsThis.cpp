/*
 * Sets a widget's What's This text to the given path text.
 */
#include <QWidget>
void explain(QWidget& widget, const QString& path) { widget.setWhatsThis(path); }
