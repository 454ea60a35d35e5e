/*
 * Completes the name box's text from a folder listing. typed decides whether the text is to be
 * completed at all, splits it at its last "/" into the folder part and the prefix, and points the
 * completer at the dialog's own list or at a second listing of the folder the path names. Each
 * candidate's text and each picked path are rebuilt from the FolderEntry behind the completer's
 * index. showCandidates runs after each keystroke and again as the other folder's rows arrive, so
 * the drop-down follows a listing still under way.
 */
#include "platform/NameCompletion.h"
#include "platform/DialogRules.h"
#include "platform/Folders.h"
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QWidget>
namespace tq::platform {
NameCompletion::NameCompletion(FolderSortFilter* shown, QObject* parent)
    : QObject(parent), shown_(shown), completer_(std::make_unique<QCompleter>())
{
    otherList_.setFolderModel(&other_);
    otherList_.sort(FolderModel::Name, Qt::AscendingOrder);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    // The completer is told the model is unsorted, so it scans every row and keeps the list's own
    // order rather than assume plain text order.
    completer_->setModelSorting(QCompleter::UnsortedModel);
    completer_->setCompletionColumn(FolderModel::Name);
    completer_->setCompletionRole(Qt::DisplayRole);
    completer_->setModel(shown_);
    connect(completer_.get(), qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& i) { pick(i); });
    // Highlighting a row picks it too, so moving through the drop-down fills the box as it goes.
    connect(completer_.get(), qOverload<const QModelIndex&>(&QCompleter::highlighted), this,
            [this](const QModelIndex& i) { pick(i); });
    // Another folder's candidates come as its listing does.
    connect(&other_, &FolderModel::rowsInserted, this, [this] {
        if (completer_->model() == &otherList_) showCandidates();
    });
}
NameCompletion::~NameCompletion()
{
    // The completer lets go of its model before the model goes.
    completer_->setModel(nullptr);
}
void NameCompletion::setWidget(QWidget* box) { completer_->setWidget(box); }
void NameCompletion::setType(std::optional<DialogFilter> type) { otherList_.setType(std::move(type)); }
void NameCompletion::setShowHidden(bool show) { otherList_.setShowHidden(show); }
void NameCompletion::typed(const QString& text, const std::string& folder)
{
    // Empty text, or a wildcard such as "*.jpg" that yields patterns, ends completion and hides
    // the drop-down.
    completing_ = !text.isEmpty() && typedPatterns(text.toStdString()).empty();
    if (!completing_) {
        completer_->popup()->hide();
        return;
    }
    // For "sub/ph" the slash is at 3, giving the folder part "sub/" and the prefix "ph"; with no
    // slash it is -1, the folder part is empty and the whole text is the prefix.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    folderPart_ = text.left(slash + 1);
    if (folderPart_.isEmpty()) {
        folder_ = folder;
        if (completer_->model() != shown_) completer_->setModel(shown_);
    } else {
        folder_ = typedPath(folderPart_.toUtf8().toStdString(), folder, homeFolder());
        if (folder_ == folder) {
            if (completer_->model() != shown_) completer_->setModel(shown_);
        } else {
            // The other folder is listed again only when it changed or holds no rows, so typing on
            // within one folder does not restart its listing.
            if (other_.folder() != folder_ || other_.rowCount() == 0) other_.setFolder(folder_);
            if (completer_->model() != &otherList_) completer_->setModel(&otherList_);
        }
    }
    completer_->setCompletionPrefix(text.mid(slash + 1));
    showCandidates();
}
void NameCompletion::showCandidates()
{
    QWidget* box = completer_->widget();
    if (!completing_ || completer_->completionCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    // The drop-down opens only while the box has the focus.
    if (box && box->hasFocus()) completer_->complete();
}
QStringList NameCompletion::candidates() const
{
    QStringList out;
    if (!completing_) return out;
    const QAbstractItemModel* list = completer_->completionModel();
    for (int row = 0; row < list->rowCount(); ++row) out << textOf(list->index(row, FolderModel::Name));
    return out;
}
const FolderEntry* NameCompletion::entryOf(QModelIndex index) const
{
    // The completer hands an index of its own list or of the model under
    // it; either leads to the folder's list through the proxies between.
    while (index.isValid()) {
        // Reaching a FolderSortFilter ends the walk through the proxies: its entry is the one
        // named.
        if (const auto* list = qobject_cast<const FolderSortFilter*>(index.model())) return &list->entryAt(index);
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy) return nullptr;
        index = proxy->mapToSource(index);
    }
    return nullptr;
}
QString NameCompletion::textOf(const QModelIndex& index) const
{
    const FolderEntry* e = entryOf(index);
    if (!e) return {};
    // A folder "Photos" under the folder part "sub/" gives "sub/Photos/".
    return folderPart_ + e->shown + (e->folder ? QStringLiteral("/") : QString());
}
bool NameCompletion::listing() const { return completer_->model() == &otherList_ && !other_.listingDone(); }
void NameCompletion::pick(const QModelIndex& index)
{
    const FolderEntry* e = entryOf(index);
    // The path joins the entry's name, its bytes, not the text shown.
    if (e) emit completed(textOf(index), joinPath(folder_, e->name));
}
} // namespace tq::platform
