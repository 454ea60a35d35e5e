/*
 * Sets a progress dialog's label text to the given name text.
 */
#include <QProgressDialog>
void reading(QProgressDialog& progress, const QString& name) { progress.setLabelText(name); }
