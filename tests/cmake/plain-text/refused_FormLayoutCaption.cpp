#include <QFormLayout>
// The layout makes the caption's label itself, in the automatic format.
void row(QFormLayout& form, const QString& name, QWidget* field) { form.addRow(name, field); }
