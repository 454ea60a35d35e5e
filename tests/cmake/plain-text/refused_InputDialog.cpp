/*
 * Asks for text in a modal dialog, with name as its label.
 */
#include <QInputDialog>
QString rename(const QString& name) { return QInputDialog::getText(nullptr, QStringLiteral("Rename"), name); }
