/*
 * Sorts and filters a FolderModel's rows through a QSortFilterProxyModel. Both the filter and the
 * comparison read FolderEntry data directly from the source model via folders_. The setters store
 * the selected type, the typed patterns or the hidden flag, and then invalidate the proxy so it
 * filters or sorts again.
 */
#include "platform/FolderSortFilter.h"

#include <utility>

namespace tq::platform {

FolderSortFilter::FolderSortFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Rows that the source inserts or changes during a listing are placed and filtered as they
    // arrive.
    setDynamicSortFilter(true);
}

void FolderSortFilter::setFolderModel(FolderModel* model)
{
    folders_ = model;
    setSourceModel(model);
}

void FolderSortFilter::setType(std::optional<DialogFilter> type)
{
    type_ = std::move(type);
    // Sorted again whole, once: rows the filter lets in one by one would
    // each be placed apart, at a cost that grows with the list.
    invalidate();
}

void FolderSortFilter::setTypedPatterns(std::vector<std::string> patterns)
{
    // Unchanged patterns skip the costly full re-sort.
    if (patterns == typed_) return;
    typed_ = std::move(patterns);
    invalidate();
}

void FolderSortFilter::setShowHidden(bool show)
{
    if (show == showHidden_) return;
    showHidden_ = show;
    // Only the filter is rerun; the order of the rows stays the same.
    invalidateFilter();
}

const FolderEntry& FolderSortFilter::entryAt(const QModelIndex& index) const
{
    return folders_->entry(mapToSource(index).row());
}

bool FolderSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The source is a flat table, so a row with a parent is never accepted.
    if (sourceParent.isValid() || !folders_) return false;
    const FolderEntry& e = folders_->entry(sourceRow);
    if (e.hidden && !showHidden_) return false;
    if (e.folder) return true;
    // Typed wildcards replace the chosen type; the type is not checked while they are present.
    if (!typed_.empty()) return matchesAnyPattern(e.name, typed_);
    // No type selected means every non-hidden file is accepted.
    return !type_ || matchesFilter(e.name, *type_);
}

bool FolderSortFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const FolderEntry& a = folders_->entry(left.row());
    const FolderEntry& b = folders_->entry(right.row());
    // A descending sort asks with the two swapped: folders stay first.
    if (a.folder != b.folder) return sortOrder() == Qt::AscendingOrder ? a.folder : b.folder;
    const auto byName = [&] {
        // A missing sort key gives 0, so the order falls to the name's bytes, and names that show
        // alike keep a fixed order.
        const int c = a.key && b.key ? a.key->compare(*b.key) : 0;
        return c != 0 ? c < 0 : a.name < b.name;
    };
    switch (left.column()) {
    case FolderModel::Size:
        if (a.size != b.size) return a.size < b.size;
        break;
    case FolderModel::Type:
        // Types compare case-insensitively as text. Equal types fall through to the name.
        if (const int c = a.type.compare(b.type, Qt::CaseInsensitive); c != 0) return c < 0;
        break;
    case FolderModel::Modified:
        if (a.modifiedNs != b.modifiedNs) return a.modifiedNs < b.modifiedNs;
        break;
    default: break;
    }
    return byName();
}

} // namespace tq::platform
