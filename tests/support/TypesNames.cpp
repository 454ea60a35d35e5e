/*
 * Answers modal windows for a test: a 1 ms timer looks at the active modal widget, closing a
 * QMessageBox with No and typing the next queued name into a OneFileDialog.
 */
#include "support/TypesNames.h"

#include "platform/OneFileDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace tq::testing {

TypesNames::TypesNames(std::vector<QString> typed) : typed_(std::move(typed))
{
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerModal(); });
    timer_.start();
}

// With every name used, or with no fileNameEdit child, the dialog is left up; next_ advances only
// when a name goes in.
void TypesNames::answerModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        ++qtBoxes;
        box->done(QMessageBox::No);
        return;
    }
    auto* dialog = qobject_cast<platform::OneFileDialog*>(modal);
    if (!dialog || next_ >= typed_.size()) return;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return;
    name->setText(typed_[next_++]);
    QTest::keyClick(name, Qt::Key_Return);
    ++entered;
}

} // namespace tq::testing
