/*
 * Makes a QLabel whose text is name, with parent as its owner.
 */
#include <QLabel>
QLabel* caption(QWidget* parent, const QString& name) { return new QLabel(name, parent); }
