#include "support/PicksEntries.h"

#include "platform/OneFileDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace tq::testing {

PicksEntries::PicksEntries(std::vector<std::string> names) : names_(std::move(names))
{
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerModal(); });
    timer_.start();
}

void PicksEntries::answerModal()
{
    auto* dialog = qobject_cast<platform::OneFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (next_ >= names_.size()) {
        // Every name was clicked and the dialog is still up: the user gives up.
        leftOpen = true;
        dialog->reject();
        return;
    }
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("listView"));
    auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("acceptButton"));
    // The user looks for the name once the folder is listed whole.
    if (!list || !accept || !dialog->listingDone()) return;
    const QAbstractItemModel* model = list->model();
    std::vector<std::string> here;
    for (int row = 0; row < model->rowCount(); ++row)
        here.push_back(model->index(row, 0).data(platform::kNameBytesRole).toByteArray().toStdString());
    const std::string& wanted = names_[next_];
    int row = 0;
    while (row < model->rowCount() && here[std::size_t(row)] != wanted) ++row;
    if (row == model->rowCount()) {
        // Not listed: the user can do nothing more with this dialog.
        next_ = names_.size();
        leftOpen = true;
        dialog->reject();
        return;
    }
    const QModelIndex entry = model->index(row, 0);
    list->scrollTo(entry);
    const QPoint at = list->visualRect(entry).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    listed << entry.data(Qt::DisplayRole).toString();
    ++picked;
    if (++next_ < names_.size()) {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nameBox = name->text();
    QTest::mouseClick(accept, Qt::LeftButton);
}

} // namespace tq::testing
