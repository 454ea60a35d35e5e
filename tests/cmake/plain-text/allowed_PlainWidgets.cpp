#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
// Widgets that show their text as plain text whatever it looks like.
void show(QComboBox& combo, QLineEdit& edit, QPushButton& button, QStatusBar& bar, const QString& name)
{
    combo.addItem(name);
    edit.setText(name);
    button.setText(name);
    button.setWindowTitle(name);
    bar.showMessage(name);
}
