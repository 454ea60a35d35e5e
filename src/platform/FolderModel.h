// A folder's entries for the file dialog's list: its folders and regular
// files (after following links), each by the bytes the file system names
// it, with its size, type and the time of its last change.
//
// The folder is read off the window's thread and its entries shown as they
// come: a thread of the model's own reads the names and stats each entry
// (the slow part: a folder of 50,000 files takes a good part of a second,
// more on a network share), and hands them over through a mailbox; the
// window's thread takes a bounded number of them at a turn of its event
// loop (fewer as the list grows, since each costs more to place), and asks
// for another turn while any wait, so whatever the folder's size the
// window answers between two turns. A listing of another folder
// ends the one under way (its thread is stopped and joined; an entry being
// stat'ed finishes first).
//
// While a folder is shown it is watched (inotify, by the folder's bytes,
// which a QFileSystemWatcher's text path could not name): an entry made,
// removed, renamed or written is stat'ed again by its name and added,
// changed or taken out. Names that change while the listing is under way
// are stat'ed again once it ends, so a file removed after the thread saw
// it does not stay. A lost event (the kernel's queue overflowed) lists the
// folder again.
//
// Names beginning with "." are hidden files: listed, marked so, for the
// list to show or leave out (FolderSortFilter.h). Anything that is neither
// a folder nor a regular file (a pipe, a device, a link to nothing) is not
// listed, nor are "." and "..". Each entry carries its sort key by name (the
// locale's collation, numbers in number order: "img2" before "img10";
// FolderSortFilter.h), made on the listing's thread.
#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QSocketNotifier;

namespace tq::platform {

// The role of the dialog's list that holds an entry's name as the file
// system holds it (a QByteArray).
inline constexpr int kNameBytesRole = 0x0100 + 1;   // Qt::UserRole + 1

struct FolderEntry {
    FolderEntry() = default;
    // Moved, not copied, when a list of them grows (a sort key has no move
    // of its own; its copy only counts a reference and cannot fail).
    FolderEntry(FolderEntry&&) noexcept = default;
    FolderEntry& operator=(FolderEntry&&) noexcept = default;
    FolderEntry(const FolderEntry&) = default;
    FolderEntry& operator=(const FolderEntry&) = default;

    std::string name;   // as the file system holds it
    bool folder = false;
    bool hidden = false;   // its name begins with "."
    uint64_t size = 0;
    int64_t modifiedNs = 0;   // since the epoch
    QString shown;            // the name as text (shownName)
    QString type;             // "Folder", or the type its name tells
    std::optional<QCollatorSortKey> key;
};

// The collation names sort by: the locale's, case aside, numbers by their
// value. The "C" locale has no collation of its own (it compares code
// points, which puts "img10" before "img2"), so it sorts as the
// languages' common root does.
QCollator nameCollator();

class FolderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Type, Modified, ColumnCount };
    // How many entries one turn of the window's event loop adds: a sorted
    // list places each new row at a cost that grows with the rows it holds
    // already, so a turn adds up to kTurnWork / (rows held) of them, at
    // least kFewestRowsPerTurn and at most kMostRowsPerTurn.
    static constexpr int kFewestRowsPerTurn = 200;
    static constexpr int kMostRowsPerTurn = 5000;
    static constexpr long kTurnWork = 4'000'000;

    explicit FolderModel(QObject* parent = nullptr);
    ~FolderModel() override;

    // Empties the list and lists folder (a path of bytes) in the
    // background, watching it; false, with the list empty and nothing
    // watched, when folder cannot be opened as a folder.
    bool setFolder(const std::string& folder);
    const std::string& folder() const { return folder_; }
    // True once the listing of the folder has handed over every entry.
    bool listingDone() const { return done_; }
    // How many turns of the event loop took entries for the last listing
    // (for the tests and the benchmark of the window's pauses).
    int turnsTaken() const { return turns_; }

    const FolderEntry& entry(int row) const { return rows_[std::size_t(row)]; }
    // The row of the entry named name; -1 when there is none.
    int rowOf(std::string_view name) const;
    // Stats name in the folder again and adds, changes or removes its row
    // (what a change the watch reports does; a folder made by the dialog
    // is shown at once through it).
    void refresh(const std::string& name);

    void setIcons(const QIcon& folder, const QIcon& file);

    // Made without asking the counts through the model's virtual calls:
    // a sort asks for two indexes at each of its many comparisons.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The listing has handed over its last entry.
    void listingFinished();

private:
    struct Listing;
    void stopListing();
    void takeArrived();
    void append(std::vector<FolderEntry> fresh);
    void removeRow(int row);
    void watch();
    void unwatch();
    void readChanges();
    void reindex(std::size_t from);

    std::string folder_;
    // Counts the folders shown, so that work asked for one is not done
    // for the next.
    int shown_ = 0;
    std::vector<FolderEntry> rows_;
    std::unordered_map<std::string, int> index_;
    std::unique_ptr<Listing> listing_;
    bool done_ = true;
    int turns_ = 0;
    // The names the watch saw change while the listing was under way.
    std::unordered_set<std::string> changedWhileListing_;
    int watchFd_ = -1;
    int folderFd_ = -1;   // the folder shown, for the stats of the changes
    std::unique_ptr<QSocketNotifier> notifier_;
    QCollator collator_;
    QIcon folderIcon_;
    QIcon fileIcon_;
};

} // namespace tq::platform
