// Completion of what is typed in a file dialog's name box, as desktop
// dialogs complete it: a name in the folder shown, or the last part of a
// path ("sub/ph", "/media/stick/Ph", "~/Pic") in the folder the path
// names. The candidates are the entries that begin with what is typed,
// case aside, in the list's order (folders first, numbers by value), a
// folder's completion ending in "/" so that typing goes on inside it;
// files are those of the type chosen, and hidden entries are candidates
// while the list shows them. A wildcard typed ("*.jpg") filters
// the list instead (FolderSortFilter.h) and is not completed.
//
// A completion names an entry by its bytes: picked, it is handed back as
// the text it shows and the path it names, so a name that is no UTF-8 is
// taken as itself, not as the text the box shows for it.
//
// The names of the folder shown are the dialog's own list; another
// folder's are listed apart, in the background as the list is
// (FolderModel.h), and the candidates follow as its entries come.
#pragma once

#include "platform/FolderSortFilter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QCompleter;
class QWidget;

namespace tq::platform {

class NameCompletion : public QObject {
    Q_OBJECT
public:
    // shown: the dialog's list of the folder it shows.
    NameCompletion(FolderSortFilter* shown, QObject* parent = nullptr);
    ~NameCompletion() override;

    // The box the completions drop down from.
    void setWidget(QWidget* box);
    QCompleter* completer() const { return completer_.get(); }

    // The type chosen, and whether hidden entries are listed, for the
    // entries of another folder (the folder shown's follow its list).
    void setType(std::optional<DialogFilter> type);
    void setShowHidden(bool show);

    // The text typed now, in the folder (bytes) the dialog shows: the
    // candidates follow it, and drop down from the box while it has the
    // focus and there are any.
    void typed(const QString& text, const std::string& folder);

    // The texts of the candidates now, in order.
    QStringList candidates() const;
    // True while the candidates still wait on a folder being listed.
    bool listing() const;

signals:
    // A candidate was picked (or highlighted in the list): the text the box
    // shows for it and the path it names.
    void completed(const QString& text, const std::string& path);

private:
    void pick(const QModelIndex& index);
    const FolderEntry* entryOf(QModelIndex index) const;
    QString textOf(const QModelIndex& index) const;
    void showCandidates();

    FolderSortFilter* shown_;
    FolderModel other_;
    FolderSortFilter otherList_;
    std::unique_ptr<QCompleter> completer_;
    // What is typed before the name completed, as typed, and the folder it
    // names.
    QString folderPart_;
    std::string folder_;
    bool completing_ = false;
};

} // namespace tq::platform
