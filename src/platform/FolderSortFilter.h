// The dialog's list in the order and the selection the user asks for: a
// sort/filter proxy over a FolderModel.
//
// Folders come first whichever way a column is sorted, as in the desktop's
// own dialogs; within each group the rows go by the column clicked: names
// by the locale's collation with numbers by their value ("img2" before
// "img10"; nameCollator in FolderModel.h), sizes by bytes, types by their
// text, dates by time, each tie broken by name and then by the name's
// bytes, so two names that show alike keep one order.
//
// Hidden entries (names beginning with ".") are listed only while the
// user asks for them. Folders are always listed. Files are those of the
// type chosen, or,
// while the name box holds a wildcard ("*.jpg"), those it matches instead,
// as a desktop dialog filters by what is typed; the patterns match as the
// types' do (FileFilters.h: any case, by the name's bytes).
#pragma once

#include "platform/FileFilters.h"
#include "platform/FolderModel.h"

#include <QSortFilterProxyModel>

#include <optional>
#include <string>
#include <vector>

namespace tq::platform {

class FolderSortFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FolderSortFilter(QObject* parent = nullptr);

    void setFolderModel(FolderModel* model);

    // The type chosen; nullopt lists every file.
    void setType(std::optional<DialogFilter> type);
    // The wildcards typed (typedPatterns); none: the type's files again.
    void setTypedPatterns(std::vector<std::string> patterns);
    const std::vector<std::string>& typedPatterns() const { return typed_; }
    // Whether hidden entries are listed (not by default).
    void setShowHidden(bool show);
    bool showHidden() const { return showHidden_; }

    // The entry a row of this proxy shows.
    const FolderEntry& entryAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    FolderModel* folders_ = nullptr;
    std::optional<DialogFilter> type_;
    std::vector<std::string> typed_;
    bool showHidden_ = false;
};

} // namespace tq::platform
