/*
 * Lists a folder for a Qt table model without stalling the window's thread. setFolder resets the
 * rows, starts an inotify watch and starts a jthread. That thread stats each entry, builds its
 * shown name, type and sort key, and pushes batches into a mutex-guarded mailbox. It queues
 * takeArrived on the model's thread, which moves a bounded share into rows_ and index_ (name to
 * row) through append, and queues itself again while entries remain. Watch events and the end of a
 * listing go through refresh, which re-stats a single name to add, replace or remove its row.
 */
#include "platform/FolderModel.h"

#include "platform/FileNames.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QSocketNotifier>

#include <algorithm>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// The folder itself and its parent are no entries of it.
bool notAnEntry(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// The type a file's name tells, as the desktop names it ("PNG image"),
// looked up once per extension: a folder holds few kinds of files and
// many files of each.
class TypeNames {
public:
    QString of(const QString& shown, bool folder)
    {
        if (folder) return QStringLiteral("Folder");
        const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
        // "README", ".bashrc" (dot at 0) and "a." each get "File".
        if (dot <= 0 || dot == shown.size() - 1) return QStringLiteral("File");
        const QString ext = shown.mid(dot + 1).toLower();
        if (const auto at = known_.constFind(ext); at != known_.constEnd()) return *at;
        // Only the extension decides: MatchExtension with a made-up name reads nothing from disk.
        const QMimeType type = mime_.mimeTypeForFile(QStringLiteral("name.") + ext, QMimeDatabase::MatchExtension);
        // An extension the database does not know gives e.g. "XYZ File" for "xyz".
        const QString name = type.isDefault() ? ext.toUpper() + QStringLiteral(" File") : type.comment();
        // Unknown extensions are cached too, so each one is looked up once per TypeNames.
        known_.insert(ext, name);
        return name;
    }

private:
    QMimeDatabase mime_;
    QHash<QString, QString> known_;
};

// The entry name in the folder fd names, as an open follows it; nullopt
// for a name gone meanwhile, a link to nothing, "." and "..", or anything
// that is neither a folder nor a regular file.
std::optional<FolderEntry> entryOf(int fd, const std::string& name, const QCollator& collator, TypeNames& types)
{
    if (notAnEntry(name)) return std::nullopt;
    struct stat st {};
    // Flags 0 follow symlinks: a link is listed as what it points to, and a dangling link fails
    // here.
    if (::fstatat(fd, name.c_str(), &st, 0) != 0) return std::nullopt;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) return std::nullopt;
    FolderEntry e;
    e.name = name;
    e.folder = folder;
    e.hidden = name.front() == '.';
    e.size = folder ? 0 : static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds are merged: 2 s and 5 ns give 2000000005.
    e.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    e.shown = shownName(name);
    e.type = types.of(e.shown, folder);
    // The sort key is made here, off the window's thread, so comparisons in the proxy only compare
    // keys.
    e.key = collator.sortKey(e.shown);
    return e;
}

} // namespace

QCollator nameCollator()
{
    QLocale locale;
    // Example: under LANG=C this switches to English, so "img2" sorts before "img10".
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The entries the listing's thread has read and the window's thread has
// not taken yet. posted: a turn to take them is asked for already.
struct FolderModel::Listing {
    struct Mailbox {
        std::mutex mutex;
        std::deque<FolderEntry> ready;
        bool finished = false;
        bool posted = false;
    };
    Mailbox box;
    std::jthread thread;
};

// The model keeps its own collator for refresh, which runs on the window's thread; the listing
// thread makes another.
FolderModel::FolderModel(QObject* parent) : QAbstractTableModel(parent), collator_(nameCollator()) {}

FolderModel::~FolderModel()
{
    // The thread posts to this model: it is gone before the model is.
    stopListing();
    // The watch is closed after the thread is joined.
    unwatch();
}

void FolderModel::setIcons(const QIcon& folder, const QIcon& file)
{
    folderIcon_ = folder;
    fileIcon_ = file;
}

void FolderModel::stopListing()
{
    if (!listing_) return;
    // The thread checks the stop request between entries, so join waits at most for the entry
    // under way.
    listing_->thread.request_stop();
    // The jthread is joined before listing_ is reset: the thread uses the mailbox inside it.
    if (listing_->thread.joinable()) listing_->thread.join();
    listing_.reset();
}

bool FolderModel::setFolder(const std::string& folder)
{
    // Stops the old listing before any reset, so its thread cannot hand over rows of the previous
    // folder.
    stopListing();
    unwatch();
    beginResetModel();
    rows_.clear();
    index_.clear();
    changedWhileListing_.clear();
    folder_ = folder;
    // Bumping shown_ makes the queued watch actions of the previous folder do nothing (see
    // readChanges).
    ++shown_;
    // Marks the listing done for now, so a folder that cannot be opened leaves listingDone() true.
    done_ = true;
    turns_ = 0;
    endResetModel();

    // The thread takes ownership of fd: closedir closes it, or it is closed when fdopendir fails.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    done_ = false;
    // The watch starts before the thread reads, so a change during the listing is recorded in
    // changedWhileListing_.
    watch();
    listing_ = std::make_unique<Listing>();
    // The thread captures the mailbox, not listing_. The mailbox lives until stopListing has
    // joined the thread.
    Listing::Mailbox* box = &listing_->box;
    listing_->thread = std::jthread([this, box, fd](std::stop_token stop) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) ::close(fd);
        // The thread makes its own collator and type cache and shares neither with the model.
        const QCollator collator = nameCollator();
        TypeNames types;
        std::vector<FolderEntry> chunk;
        // Handed over a few at a time: each hand-over takes the lock the
        // window's thread takes too.
        constexpr std::size_t kChunk = 64;
        // Posts at most one takeArrived until that call clears posted. Many hand-overs therefore
        // queue a single turn.
        const auto handOver = [&](bool last) {
            std::lock_guard lock(box->mutex);
            for (FolderEntry& e : chunk) box->ready.push_back(std::move(e));
            chunk.clear();
            box->finished = last;
            if (box->posted) return;
            box->posted = true;
            // Queued, so takeArrived runs on the model's thread, not on this one.
            QMetaObject::invokeMethod(this, [this] { takeArrived(); }, Qt::QueuedConnection);
        };
        // An empty dir means fdopendir failed, and the loop is skipped.
        while (dir && !stop.stop_requested()) {
            const dirent* d = ::readdir(dir);
            if (!d) break;
            if (std::optional<FolderEntry> e = entryOf(::dirfd(dir), d->d_name, collator, types))
                chunk.push_back(std::move(*e));
            // Each full chunk of 64 is handed over at once, so rows appear while the folder is
            // still being read.
            if (chunk.size() == kChunk) handOver(false);
        }
        if (dir) ::closedir(dir);
        // A stopped listing hands nothing over. The final call runs even with an empty chunk, so
        // an empty folder still gets finished and a turn.
        if (!stop.stop_requested()) handOver(true);
    });
    return true;
}

void FolderModel::takeArrived()
{
    // A queued call that arrives after stopListing finds no listing and does nothing.
    if (!listing_) return;
    Listing::Mailbox& box = listing_->box;
    std::vector<FolderEntry> taken;
    bool more = false;
    bool finished = false;
    {
        std::lock_guard lock(box.mutex);
        // Example: with 1000 rows, 4000000/1000 gives 4000, within [200, 5000]. With 0 rows, the
        // divisor becomes 1 and the share is clamped to 5000. With 40000 rows, the share is 100
        // and is raised to 200.
        const long share = kTurnWork / std::max<long>(long(rows_.size()), 1);
        const std::size_t n =
            std::min<std::size_t>(box.ready.size(), std::size_t(std::clamp<long>(share, kFewestRowsPerTurn, kMostRowsPerTurn)));
        taken.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            taken.push_back(std::move(box.ready.front()));
            box.ready.pop_front();
        }
        more = !box.ready.empty();
        finished = box.finished && !more;
        // While entries wait, this side asks for the next turn itself.
        box.posted = more;
    }
    ++turns_;
    append(std::move(taken));
    if (more) {
        QMetaObject::invokeMethod(this, [this] { takeArrived(); }, Qt::QueuedConnection);
        return;
    }
    // Finished needs the thread's last hand-over and an empty mailbox. done_ keeps the end from
    // running twice.
    if (!finished || done_) return;
    done_ = true;
    // The thread has already returned after its last hand-over, so this join does not wait on
    // reading.
    stopListing();
    // What changed under the listing is looked at again, now that no
    // older sight of it can arrive.
    const std::unordered_set<std::string> changed = std::move(changedWhileListing_);
    changedWhileListing_.clear();
    for (const std::string& name : changed) refresh(name);
    emit listingFinished();
}

// A name already listed replaces its row in place, as when a refresh and the listing both see it.
// New names go at the end in one insert; the proxy sorts them.
void FolderModel::append(std::vector<FolderEntry> fresh)
{
    std::vector<FolderEntry> added;
    added.reserve(fresh.size());
    for (FolderEntry& e : fresh) {
        if (const auto at = index_.find(e.name); at != index_.end()) {
            rows_[std::size_t(at->second)] = std::move(e);
            emit dataChanged(index(at->second, 0), index(at->second, ColumnCount - 1));
        } else {
            added.push_back(std::move(e));
        }
    }
    if (added.empty()) return;
    const int first = int(rows_.size());
    // Example: with 10 rows and 3 added, the insert covers rows 10 to 12.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (FolderEntry& e : added) {
        index_.emplace(e.name, int(rows_.size()));
        rows_.push_back(std::move(e));
    }
    endInsertRows();
}

int FolderModel::rowOf(std::string_view name) const
{
    const auto at = index_.find(std::string(name));
    return at == index_.end() ? -1 : at->second;
}

void FolderModel::refresh(const std::string& name)
{
    // Only direct entries are handled. folderFd_ is -1 when the folder is unwatched, and then
    // nothing is re-stated.
    if (folderFd_ < 0 || notAnEntry(name) || name.find('/') != std::string::npos) return;
    // The name is stat'ed again when the listing ends, because the thread's older view of it may
    // still arrive and overwrite this one.
    if (!done_) changedWhileListing_.insert(name);
    TypeNames types;
    // fstatat works relative to the O_PATH descriptor, by the name's bytes.
    std::optional<FolderEntry> e = entryOf(folderFd_, name, collator_, types);
    const int row = rowOf(name);
    if (e) {
        std::vector<FolderEntry> one;
        one.push_back(std::move(*e));
        append(std::move(one));
    } else if (row >= 0) {
        removeRow(row);
    }
}

void FolderModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    index_.erase(rows_[std::size_t(row)].name);
    rows_.erase(rows_.begin() + row);
    // Each row after the removed one moves up by one, so its index_ entry is rewritten. The cost
    // grows with the rows that follow.
    reindex(std::size_t(row));
    endRemoveRows();
}

void FolderModel::reindex(std::size_t from)
{
    for (std::size_t i = from; i < rows_.size(); ++i) index_[rows_[i].name] = int(i);
}

void FolderModel::watch()
{
    // This descriptor is kept for refresh's stats, relative to the folder.
    folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    watchFd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folderFd_ < 0 || watchFd_ < 0) return;
    // IN_CLOSE_WRITE reports a write once the file is closed. IN_EXCL_UNLINK skips events from
    // children already unlinked. IN_ONLYDIR refuses a path that is not a folder.
    constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
    // A folder the user may read but the watch may not (the limit on
    // watches reached) is listed all the same, unwatched.
    if (::inotify_add_watch(watchFd_, folder_.c_str(), kChanges) < 0) {
        ::close(watchFd_);
        watchFd_ = -1;
        return;
    }
    // The notifier runs on the model's thread and calls readChanges when the inotify descriptor
    // becomes readable.
    notifier_ = std::make_unique<QSocketNotifier>(watchFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readChanges(); });
}

void FolderModel::unwatch()
{
    notifier_.reset();
    if (watchFd_ >= 0) ::close(watchFd_);
    if (folderFd_ >= 0) ::close(folderFd_);
    watchFd_ = -1;
    folderFd_ = -1;
}

void FolderModel::readChanges()
{
    if (watchFd_ < 0) return;
    std::vector<std::string> names;
    bool lost = false;
    bool gone = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        // The descriptor is non-blocking: reads go on until the queue is drained and read returns
        // -1.
        const ssize_t n = ::read(watchFd_, buffer, sizeof buffer);
        if (n <= 0) break;
        // Events vary in length: a header followed by len bytes of name. The loop stops before a
        // header that does not fit in the bytes read.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(ev->len);
            if (ev->mask & IN_Q_OVERFLOW) lost = true;
            // IN_IGNORED comes when the kernel drops the watch, for example after the folder is
            // deleted.
            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) gone = true;
            if (ev->len > 0) {
                std::string name(ev->name);   // the kernel pads it with zeros
                // Several events for one name collapse, so each name is stat'ed once.
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
            }
        }
    }
    // Both end the notifier whose signal runs now: done once it has returned.
    if (gone) {
        // The folder itself was removed or moved: its list stays as it was
        // last seen, unwatched.
        QMetaObject::invokeMethod(this, [this, shown = shown_] { if (shown == shown_) unwatch(); },
                                  Qt::QueuedConnection);
        return;
    }
    if (lost) {
        // After an overflow, events are missing, so the same folder is listed again from scratch.
        QMetaObject::invokeMethod(this, [this, shown = shown_] { if (shown == shown_) setFolder(folder_); },
                                  Qt::QueuedConnection);
        return;
    }
    for (const std::string& name : names) refresh(name);
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const
{
    // Bounds are checked against rows_ and ColumnCount directly.
    if (parent.isValid() || row < 0 || row >= int(rows_.size()) || column < 0 || column >= ColumnCount) return {};
    return createIndex(row, column);
}

int FolderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int FolderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const FolderEntry& e = rows_[std::size_t(index.row())];
    // The name's bytes, for callers that must open the file exactly as it is named.
    if (role == kNameBytesRole) return QByteArray(e.name.data(), qsizetype(e.name.size()));
    if (role == Qt::DecorationRole && index.column() == Name) return e.folder ? folderIcon_ : fileIcon_;
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Name: return e.shown;
    case Size:
        // Folders show no size. Files show one decimal in the traditional 1024-based units.
        return e.folder ? QString() : QLocale().formattedDataSize(qint64(e.size), 1, QLocale::DataSizeTraditionalFormat);
    case Type: return e.type;
    default:
        // Nanoseconds become milliseconds for QDateTime.
        return QLocale().toString(QDateTime::fromMSecsSinceEpoch(e.modifiedNs / 1000000), QLocale::ShortFormat);
    }
}

QVariant FolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The order matches the Column enum: Name, Size, Type, Modified.
    static const char* const headers[] = {"Name", "Size", "Type", "Date Modified"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}

} // namespace tq::platform
