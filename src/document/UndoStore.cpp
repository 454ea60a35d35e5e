#include "document/UndoStore.h"

#include "platform/Folders.h"
#include "platform/PictureFiles.h"
#include "document/HistoryModel.h"
#include "document/SnapshotSum.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tq {

namespace fs = std::filesystem;

namespace {

const char* const kTempSuffix = ".tmp";

// A whole number with at least `digits` digits, zero-filled.
std::string zeroFilled(long long v, int digits)
{
    const bool negative = v < 0;
    std::string s = std::to_string(negative ? -v : v);
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    if (negative) s.insert(s.begin(), '-');
    return s;
}

// Snapshots go out in pieces this large: each is summed, which brings it
// into the core's own cache, then written from there, and a filter
// following the writer may change it once it is summed and out. A piece the
// core's cache cannot hold (2 MB on a core of 1 MB) is written from memory
// again after its sum: the checksum then cost 1.13 times a plain write
// where it costs 1.02 here. Smaller pieces leave the file in smaller blocks
// of the system's file cache, which makes the writing and every later read
// of it slower (a file written in 512 KB pieces reads back 7 % slower than
// one written in 2 MB pieces, one of 1 MB pieces 3 %).
constexpr size_t kPiece = size_t{1} << 20;
// They come back in smaller pieces: a read copies a piece out of the file
// cache, and the piece and its source must both still be in the core's own
// cache when the piece is summed. After a 2 MB read they no longer were, and
// the sum, reading from memory, took half as long again as the read.
constexpr size_t kReadPiece = size_t{256} << 10;

bool readAll(int fd, uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::read(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) return false;   // shorter than it said
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

bool isSnapshotName(const std::string& n)
{
    // b, at least six digits, ".dat", and optionally the temporary suffix.
    std::string s = n;
    const std::string tmp = kTempSuffix;
    if (s.size() > tmp.size() && s.compare(s.size() - tmp.size(), tmp.size(), tmp) == 0)
        s.resize(s.size() - tmp.size());
    if (s.size() < 1 + 6 + 4 || s[0] != 'b' || s.compare(s.size() - 4, 4, ".dat") != 0) return false;
    for (size_t i = 1; i < s.size() - 4; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The snapshot folder opened as itself. Every listing, read, write, rename
// and deletion in it goes through this handle, by name: a link put in place
// of the folder is never followed, and a folder swapped after the check is
// not the one acted on. A folder that is not a real folder of the user's own
// is not opened at all, so nothing behind it is ever listed or removed.
class SnapshotFolder {
public:
    // Opens the folder, making it (0700, and the folders above it) when
    // `create` and it is missing. Not usable (errno telling why) when it is
    // missing (when it was to be made: the reason it could not be), a link
    // (ELOOP), anything but a folder (ENOTDIR) or someone else's (EPERM).
    SnapshotFolder(const fs::path& folder, bool create)
    {
        openTemp(folder, create);
        if (fd_ < 0) failed_ = folder;
    }
    // A place's folder: its Temp as above, then the run's folder in it
    // under the same rules, reached through Temp's handle, so that a link
    // in place of either is never followed.
    SnapshotFolder(const SnapshotPlace& place, bool create)
    {
        if (place.run.empty()) {
            openTemp(place.temp, create);
            if (fd_ < 0) failed_ = place.temp;
            return;
        }
        const SnapshotFolder temp(place.temp, create);
        if (!temp.usable()) {
            failed_ = place.temp;
            return;
        }
        openWithin(temp, place.run, create);
        if (fd_ < 0) failed_ = place.folder();
    }
    // The folder `name` in `within`, under the same rules (made 0700 alone
    // when missing and `create`).
    SnapshotFolder(const SnapshotFolder& within, const std::string& name, bool create)
    {
        if (within.usable()) openWithin(within, name, create);
    }
    ~SnapshotFolder() { close(); }
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;

    bool usable() const { return fd_ >= 0; }
    // The folder that could not be opened (or made) when it is not usable.
    const fs::path& failed() const { return failed_; }
    int fd() const { return fd_; }
    // Removes the name itself (a link goes, never what it points to).
    bool remove(const std::string& name) const { return usable() && ::unlinkat(fd_, name.c_str(), 0) == 0; }
    bool rename(const std::string& from, const std::string& to) const
    {
        return usable() && ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
    }
    // Removes the empty folder `name` in it.
    bool removeFolder(const std::string& name) const
    {
        return usable() && ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0;
    }
    // The names of the regular files and links in the folder.
    std::vector<std::string> filesAndLinks() const
    {
        std::vector<std::string> names;
        if (!usable()) return names;
        const int listing = ::dup(fd_);
        if (listing < 0) return names;
        DIR* d = ::fdopendir(listing);
        if (!d) {
            ::close(listing);
            return names;
        }
        while (const dirent* e = ::readdir(d)) {
            struct stat st {};
            if (::fstatat(fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) names.emplace_back(e->d_name);
        }
        ::closedir(d);
        return names;
    }

private:
    void openTemp(const fs::path& folder, bool create)
    {
        const int notMade = create ? make(folder) : 0;
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            // A link is named as one whatever it points to.
            struct stat st {};
            if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                errno = ELOOP;
            else if (errno == ENOENT && notMade != 0)
                errno = notMade;   // missing because it could not be made: that is why
            return;
        }
        keepIfOwn();
    }
    void openWithin(const SnapshotFolder& within, const std::string& name, bool create)
    {
        if (create && ::mkdirat(within.fd(), name.c_str(), 0700) != 0 && errno != EEXIST) return;
        fd_ = ::openat(within.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            const int error = errno;
            struct stat st {};
            const bool link =
                ::fstatat(within.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            errno = link ? ELOOP : error;
            return;
        }
        keepIfOwn();
    }
    // Keeps the folder opened only when it is the user's own, and makes it
    // private to the user.
    void keepIfOwn()
    {
        struct stat st {};
        int error = 0;
        if (::fstat(fd_, &st) != 0)
            error = errno;
        else if (st.st_uid != ::geteuid())
            error = EPERM;
        if (error != 0) {
            close();
            errno = error;
            return;
        }
        // It holds the user's pictures: private to the user.
        if ((st.st_mode & 077) != 0) ::fchmod(fd_, 0700);
    }
    // Makes the folder, and the folders above it when they are missing too
    // (the user's cache folder of a first start), each private to the user.
    // 0 when it was made or is there already, else the error of the step
    // that failed (a read-only parent gives EACCES, not the ENOENT of
    // opening what was never made).
    static int make(const fs::path& folder) { return platform::makeFolders(folder.string(), 0700); }
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    fs::path failed_;
};

// The body of a snapshot's write and read, in a folder already opened.
bool writeInto(const SnapshotFolder& folder, const std::string& name, const BitsBuffer& bits, uint64_t* sum,
               SnapshotProgress* progress);
bool readFrom(const SnapshotFolder& folder, const std::string& name, BitsBuffer& into,
              std::optional<uint64_t> expectedSum);

} // namespace

// ---- UndoSnapshotFile ----

std::string UndoSnapshotFile::fileName(int32_t meID, int step)
{
    std::string name = "b";
    name += zeroFilled(meID, 4);
    name += zeroFilled(step, 2);
    name += ".dat";
    return name;
}

fs::path UndoSnapshotFile::folder(const fs::path& programFolder)
{
    // The snapshots' place in a folder that holds them, as the one table of
    // where files go says.
    const platform::ProgramFolders holding = platform::ProgramFolders::inOne(programFolder.string());
    return platform::fileFolder(platform::FileKind::Snapshots, holding).folder;
}

fs::path UndoSnapshotFile::path(const fs::path& programFolder, int32_t meID, int step)
{
    return folder(programFolder) / fileName(meID, step);
}

bool UndoSnapshotFile::ensureFolder(const fs::path& folder)
{
    return SnapshotFolder(folder, true).usable();
}

uint64_t UndoSnapshotFile::checksum(const uint8_t* header, const BitsBuffer& bits)
{
    SnapshotSum sum;
    sum.add(header, BitsHeader::kSize);
    sum.add(bits.data(), bits.byteSize());
    return sum.value();
}

bool UndoSnapshotFile::write(const fs::path& file, const BitsBuffer& bits, uint64_t* sum,
                             SnapshotProgress* progress)
{
    if (!bits.allocated()) {
        errno = EINVAL;
        return false;
    }
    const SnapshotFolder folder(folderOf(file), true);
    if (!folder.usable()) return false;
    return writeInto(folder, file.filename().string(), bits, sum, progress);
}

namespace {

bool writeInto(const SnapshotFolder& folder, const std::string& name, const BitsBuffer& bits, uint64_t* sum,
               SnapshotProgress* progress)
{

    uint8_t header[BitsHeader::kSize];
    BitsHeader::forBuffer(bits.width(), bits.height()).writeTo(header);

    // Written beside the final name and renamed over it when complete, so a
    // full disk never leaves a truncated snapshot under a step's name. No
    // fsync: snapshots do not outlive the run that wrote them. The temporary
    // name is created afresh and never followed through a link: whatever
    // is found under it (a half-written file, a planted link) is removed,
    // not written into.
    const std::string tmp = name + kTempSuffix;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder.fd(), tmp.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST && folder.remove(tmp)) fd = ::openat(folder.fd(), tmp.c_str(), flags, 0600);
    if (fd < 0) return false;
    Fd out(fd);
    SnapshotSum summed;
    summed.add(header, sizeof header);
    bool ok = writeAll(out.fd, header, sizeof header);
    // Each piece is summed, then written from the cache the sum left it in;
    // only once it is both summed and written may a filter following the
    // writer change it.
    for (size_t at = 0; ok && at < bits.byteSize(); at += kPiece) {
        if (progress) progress->pace();
        if (progress && progress->stopped()) {
            ok = false;
            errno = ECANCELED;
            break;
        }
        const size_t n = std::min(kPiece, bits.byteSize() - at);
        if (sum) summed.add(bits.data() + at, n);
        ok = writeAll(out.fd, bits.data() + at, n);
        if (ok && progress) progress->reached(at + n);
    }
    int error = ok ? 0 : errno;
    if (!out.close() && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        folder.remove(tmp);
        errno = error;
        return false;
    }
    // A step's old file is never needed once its replacement is complete (it
    // belongs to a discarded redo branch), so it goes before the rename: a
    // rename over an existing file makes ext4 start writing the new one back
    // at once, which triples the time of a snapshot. Both act on the names
    // themselves, never on what a link there points to.
    folder.remove(name);
    if (!folder.rename(tmp, name)) {
        error = errno;
        folder.remove(tmp);
        errno = error;
        return false;
    }
    if (sum) *sum = summed.value();
    return true;
}

bool readFrom(const SnapshotFolder& folder, const std::string& name, BitsBuffer& into,
              std::optional<uint64_t> expectedSum)
{
    if (!folder.usable()) return false;
    // Opened without waiting: a FIFO put under a step's name would hold the
    // open until a writer came; it is refused below as no regular file.
    Fd in(::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) return false;
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto length = static_cast<unsigned long long>(st.st_size);
    if (length < BitsHeader::kSize) return false;

    uint8_t raw[BitsHeader::kSize];
    if (!readAll(in.fd, raw, sizeof raw)) return false;
    const BitsHeader h = BitsHeader::readFrom(raw);
    if (h.biSize != 40 || h.biPlanes != 1 || h.biBitCount != 32) return false;
    // Widened before negating: biHeight may be any 32-bit value.
    const long long bw = h.biWidth;
    const long long bh = -static_cast<long long>(h.biHeight);
    if (bw < 5 || bh < 5 || bw - 4 > kMaxPictureSide || bh - 4 > kMaxPictureSide) return false;
    const int w = static_cast<int>(bw - 4);
    const int hgt = static_cast<int>(bh - 4);
    if (length != BitsHeader::kSize + BitsBuffer::byteSizeFor(w, hgt)) return false;

    // Fresh memory of a whole picture costs a page fault per page; a buffer
    // of the same size is overwritten in place instead. Every byte comes
    // from the file, so a new block is not cleared first; the old one goes
    // before it is made.
    // Memory that cannot be had fails the read like a damaged file: the
    // step is not restored and the document stays as it was.
    if (!into.allocated() || into.shared() || into.width() != w || into.height() != hgt) {
        into.clear();
        try {
            into = BitsBuffer::forOverwrite(w, hgt);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            return false;
        }
    }
    // Bytes changed on disk while the length stayed pass every check above;
    // each piece is summed right after its read, while it is in the caches.
    SnapshotSum sum;
    sum.add(raw, sizeof raw);
    const size_t piece = expectedSum ? kReadPiece : into.byteSize();
    bool ok = true;
    for (size_t at = 0; ok && at < into.byteSize(); at += piece) {
        const size_t n = std::min(piece, into.byteSize() - at);
        ok = readAll(in.fd, into.data() + at, n);
        if (ok && expectedSum) sum.add(into.data() + at, n);
    }
    if (!ok || (expectedSum && sum.value() != *expectedSum)) {
        into.clear();
        return false;
    }
    return true;
}

} // namespace

bool UndoSnapshotFile::read(const fs::path& file, BitsBuffer& into, std::optional<uint64_t> expectedSum)
{
    // Read only from a folder the snapshots could have been written in.
    return readFrom(SnapshotFolder(folderOf(file), false), file.filename().string(), into, expectedSum);
}

std::optional<BitsBuffer> UndoSnapshotFile::read(const fs::path& file)
{
    BitsBuffer bits;
    if (!read(file, bits)) return std::nullopt;
    return bits;
}

// ---- SnapshotRun ----

namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::size_t kRunIdLength = 8;
constexpr std::string_view kRunIdLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// "run-" and eight small letters or digits.
bool isRunName(std::string_view n)
{
    return n.size() == kRunPrefix.size() + kRunIdLength && n.substr(0, kRunPrefix.size()) == kRunPrefix &&
           n.find_first_not_of(kRunIdLetters, kRunPrefix.size()) == std::string_view::npos;
}

// The run whose lock `name` is; "" for any other name.
std::string runOfLock(std::string_view name)
{
    if (name.size() <= kLockSuffix.size() || name.substr(name.size() - kLockSuffix.size()) != kLockSuffix) return {};
    const std::string_view run = name.substr(0, name.size() - kLockSuffix.size());
    return isRunName(run) ? std::string(run) : std::string();
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// A name no other run is likely to have taken (the lock's exclusive
// creation settles it): it need not be unpredictable, since the folder it
// is made in is the user's own and nobody else's to plant in.
std::string newRunName()
{
    unsigned char random[kRunIdLength] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No random bytes yet this early in the machine's life: the process
        // and the time, which two runs do not share.
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^ now;
        for (std::size_t i = 0; i < kRunIdLength; ++i) random[i] = static_cast<unsigned char>(mix >> (8 * i));
    }
    std::string name(kRunPrefix);
    for (const unsigned char r : random) name += kRunIdLetters[r % kRunIdLetters.size()];
    return name;
}

// Removes a run's folder, the snapshots in it first; true when it is gone.
// Only names the program writes there go: anything else keeps the folder.
bool removeRunFolder(const SnapshotFolder& temp, const std::string& run)
{
    {
        const SnapshotFolder folder(temp, run, false);
        if (!folder.usable()) return errno == ENOENT;
        for (const std::string& name : folder.filesAndLinks())
            if (isSnapshotName(name)) folder.remove(name);
    }
    return temp.removeFolder(run) || errno == ENOENT;
}

// What the lock of a run says of the machine it ran on.
std::string lockedHost(int fd)
{
    char text[257] = {};
    ssize_t got = 0;
    do got = ::pread(fd, text, sizeof text - 1, 0);
    while (got < 0 && errno == EINTR);
    std::string host(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (const std::size_t end = host.find('\n'); end != std::string::npos) host.resize(end);
    return host;
}

} // namespace

SnapshotRun::SnapshotRun(fs::path programFolder) : programFolder_(std::move(programFolder))
{
    removeGone(programFolder_);
    name_ = newRunName();
    const SnapshotFolder temp(UndoSnapshotFile::folder(programFolder_), true);
    if (!temp.usable()) return;   // the first snapshot tells the user why
    // A name another run has taken already is drawn again.
    for (int attempt = 0; attempt < 16; ++attempt, name_ = newRunName()) {
        const std::string lock = name_ + std::string(kLockSuffix);
        const int fd = ::openat(temp.fd(), lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        // Held until the run ends; the system lets go of it when the run's
        // process dies, however it dies.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            temp.remove(lock);
            return;
        }
        const std::string host = hostName() + "\n";
        if (!writeAll(fd, reinterpret_cast<const uint8_t*>(host.data()), host.size()) ||
            (::mkdirat(temp.fd(), name_.c_str(), 0700) != 0 && errno != EEXIST)) {
            ::close(fd);
            temp.remove(lock);
            return;
        }
        lockFd_ = fd;
        return;
    }
}

SnapshotRun::~SnapshotRun()
{
    const SnapshotFolder temp(UndoSnapshotFile::folder(programFolder_), false);
    // The folder first: a lock without a folder is removed by the next
    // run, a folder without its lock by none.
    if (removeRunFolder(temp, name_) && lockFd_ >= 0) temp.remove(name_ + std::string(kLockSuffix));
    if (lockFd_ >= 0) ::close(lockFd_);
}

fs::path SnapshotRun::folder() const { return UndoSnapshotFile::folder(programFolder_) / name_; }

int SnapshotRun::removeGone(const fs::path& programFolder)
{
    // Looked at and removed as names: a link goes itself, and what it points
    // to is never touched. A Temp that is a link, or not the user's own, is
    // left as it is: the snapshots cannot be kept there, and the user is
    // told so at the first one.
    const SnapshotFolder temp(UndoSnapshotFile::folder(programFolder), false);
    const std::string here = hostName();
    int removed = 0;
    for (const std::string& name : temp.filesAndLinks()) {
        // Snapshots directly in Temp are an earlier build's, which kept
        // every run's there and removed them all at each start: they go as
        // that build's next start would have removed them.
        if (isSnapshotName(name)) {
            removed += temp.remove(name);
            continue;
        }
        const std::string run = runOfLock(name);
        if (run.empty()) continue;
        Fd lock(::openat(temp.fd(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (lock.fd < 0 || ::fstat(lock.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // Held: the run goes on. Not to be had at all (a file system that
        // keeps no locks): nothing tells that the run has ended.
        if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) continue;
        // A run of another machine sharing this folder: a lock taken here
        // says nothing of it where the file system does not pass locks
        // between machines. It is that machine's to remove.
        const std::string host = lockedHost(lock.fd);
        if (!host.empty() && host != here) continue;
        if (removeRunFolder(temp, run) && temp.remove(name)) ++removed;
    }
    return removed;
}

// ---- UndoStore ----

UndoStore::UndoStore(const fs::path& programFolder, int32_t meID, UndoTarget& target, HistoryModel* history,
                     std::shared_ptr<SnapshotWriter> writer, std::string run)
    : place_{UndoSnapshotFile::folder(programFolder), std::move(run)}, meID_(meID), target_(target),
      history_(history), writer_(std::move(writer))
{
}

UndoStore::~UndoStore()
{
    // The newest step's snapshot was never needed: nothing reads it now.
    kept_.clear();
    if (writer_) writer_->forget(this);
}

const std::string& UndoStore::UndoNames(int step) const
{
    static const std::string none;
    if (step < 0 || step > kMaxSteps) return none;
    return names_[static_cast<size_t>(step)];
}

bool UndoStore::historyShowsMe() const
{
    return history_ && history_->ImageID == meID_;
}

bool UndoStore::writeStepFile(const SnapshotPlace& place, int32_t meID, int step, const BitsBuffer& bits,
                              NotWritten& why, StepSums& sums, SnapshotProgress* progress)
{
    uint64_t sum = 0;
    bool written = bits.allocated();
    why = NotWritten{place.folder(), EINVAL};
    if (written) {
        const SnapshotFolder folder(place, true);
        written = folder.usable() && writeInto(folder, UndoSnapshotFile::fileName(meID, step), bits, &sum, progress);
        why.error = errno;
        if (!folder.usable()) why.folder = folder.failed();
    }
    // The pixels are not read again: whoever follows the write may go on.
    if (progress) progress->finish();
    sums[static_cast<size_t>(step)].reset();
    if (written) {
        sums[static_cast<size_t>(step)] = sum;
    } else {
        // Whatever an earlier branch left under this step's name is not
        // this state.
        SnapshotFolder(place, false).remove(UndoSnapshotFile::fileName(meID, step));
    }
    return written;
}

void UndoStore::dropStepFiles(const SnapshotPlace& place, int32_t meID, int from, int step, int undoMax,
                              StepSums& sums)
{
    // A new action after undo: the redo branch goes (from the step recorded
    // itself when its snapshot is not written yet: an earlier branch's file
    // under its name is not this state).
    const SnapshotFolder folder(place, false);
    for (int i = from; i < std::max(undoMax, step + 1); ++i) {
        folder.remove(UndoSnapshotFile::fileName(meID, i));
        sums[static_cast<size_t>(i)].reset();
    }
    if (step >= kMaxSteps) ShiftUndoFiles(place, meID, sums);
}

bool UndoStore::SaveUndoBits(const std::string& lastActionName)
{
    // A snapshot that cannot be written does not undo the change: the step
    // still counts (so closing still asks about it) and the redo branch
    // still goes, or Redo would bring back a step older than the change.
    // Only the way back to this state is lost, and the user is told why.
    const int step = undoPos_;
    const int undoMax = undoMax_;
    bool written = true;
    if (writer_) {
        // The state shown until now is left: an undo from here reads it.
        writeKeptStep();
        writer_->post(this, [this, place = place_, meID = meID_, step, undoMax]() -> SnapshotWriter::Notice {
            dropStepFiles(place, meID, step, step, undoMax, sums_);
            return {};
        });
    } else {
        NotWritten why;
        written = writeStepFile(place_, meID_, step, target_.undoBits(), why, sums_);
        dropStepFiles(place_, meID_, step + 1, step, undoMax, sums_);
        if (!written) target_.snapshotNotWritten(why.folder, why.error);
    }

    for (int i = undoPos_ + 1; i <= kMaxSteps; ++i) names_[static_cast<size_t>(i)].clear();
    names_[static_cast<size_t>(undoPos_)] = lastActionName;

    bool shifted = false;
    if (undoPos_ >= kMaxSteps) {
        // The names slide with their files, so row 0 ("Original") is always
        // the oldest snapshot there is.
        for (int i = 1; i <= kMaxSteps; ++i)
            names_[static_cast<size_t>(i - 1)] = std::move(names_[static_cast<size_t>(i)]);
        names_[kMaxSteps].clear();
        shifted = true;
        undoPos_ = undoMax_ = kMaxSteps;
    } else {
        ++undoPos_;
        undoMax_ = undoPos_;
    }

    // The new state's pixels are kept as they are now: a share of the
    // block, which the document leaves alone (a new picture is a new block,
    // and painting in place copies a shared block first).
    if (writer_) {
        kept_ = target_.undoBits().share();
        keptStep_ = undoPos_ - 1;
        keeping_ = true;
    }

    // The count goes up with the step itself, before the rows: the history
    // window is drawn from here on (rows made, laid out, shown), and nothing
    // that goes wrong there may leave the count of a recorded step behind.
    showActions();
    // Recording a step makes the history show this document.
    if (history_) {
        if (!historyShowsMe() || shifted) {
            rebuildHistory();
        } else {
            history_->unloadRowsFrom(undoMax_);
            if (undoPos_ >= 2) history_->loadHistory(undoPos_ - 1, lastActionName);
        }
    }
    return written;
}

void UndoStore::settleFiles()
{
    if (writer_) writer_->wait(this);
}

std::optional<int> UndoStore::writeKeptStep()
{
    if (!keeping_) return std::nullopt;
    keeping_ = false;
    const int step = keptStep_;
    auto progress = std::make_shared<SnapshotProgress>(writer_->pace());
    progress->stopWhen(&closing_);
    lastWrite_ = progress;
    lastWriteBlock_ = kept_.data();
    writer_->post(this, [this, place = place_, meID = meID_, step, bits = std::move(kept_),
                         progress]() -> SnapshotWriter::Notice {
        // However the job ends (a throw included), nothing waits on it any
        // more.
        const std::unique_ptr<SnapshotProgress, void (*)(SnapshotProgress*)> ends(
            progress.get(), [](SnapshotProgress* p) { p->finish(); });
        NotWritten why;
        if (closing_) {
            SnapshotFolder(place, false).remove(UndoSnapshotFile::fileName(meID, step));
            sums_[static_cast<size_t>(step)].reset();
            return {};
        }
        // A write stopped by the close is no failure to tell.
        if (writeStepFile(place, meID, step, bits, why, sums_, progress.get()) || closing_) return {};
        return [this, why] { target_.snapshotNotWritten(why.folder, why.error); };
    });
    kept_.clear();
    return step;
}

std::shared_ptr<const SnapshotProgress> UndoStore::writingFrom(const BitsBuffer& bits)
{
    // The shown state's pixels are about to change: its snapshot is wanted
    // (an undo, or the reload of a filter that fails half-way).
    if (keeping_ && bits.allocated() && kept_.data() == bits.data()) writeKeptStep();
    // While the write is not finished its job holds the block, so no other
    // block can have come to the same address.
    if (!lastWrite_ || lastWrite_->finished() || !bits.allocated() || bits.data() != lastWriteBlock_) return nullptr;
    return lastWrite_;
}

// ---- SnapshotProgress ----

void SnapshotProgress::reached(size_t bytes)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        done_.store(bytes, std::memory_order_release);
        // Only when a waiter's bytes are in: waking every follower at every
        // piece would take the writer's processor time from it.
        wake = bytes >= nearestWait_;
        if (wake) nearestWait_ = SIZE_MAX;
    }
    if (wake) moved_.notify_all();
}

void SnapshotProgress::waitFor(size_t bytes) const
{
    if (done_.load(std::memory_order_acquire) >= bytes) return;
    std::unique_lock lock(mutex_);
    while (done_.load(std::memory_order_acquire) < bytes) {
        nearestWait_ = std::min(nearestWait_, bytes);
        moved_.wait(lock);
    }
}

bool UndoStore::restore(const fs::path& file, std::optional<int> step)
{
    // The caller has settled the files this read needs. A step of this
    // store is read back only as it was written; a step without a checksum
    // has no snapshot to read.
    std::optional<uint64_t> sum;
    if (step) {
        if (*step < 0 || *step > kMaxSteps || !sums_[static_cast<size_t>(*step)]) return false;
        sum = sums_[static_cast<size_t>(*step)];
    }
    // This store's own files through its place, so that neither its Temp
    // nor its run's folder is followed if a link stands in for it.
    const bool own = file.parent_path() == place_.folder();
    const SnapshotFolder folder(own ? place_ : SnapshotPlace{folderOf(file), {}}, false);
    if (!readFrom(folder, file.filename().string(), spare_, sum)) return false;
    const int w = spare_.width();
    const int h = spare_.height();
    const BitsBuffer& current = target_.undoBits();
    const bool sizeChanged = !current.allocated() || current.width() != w || current.height() != h;
    target_.restoreBits(spare_, sizeChanged);
    target_.setPixelPanel(std::to_string(w) + "x" + std::to_string(h));
    return true;
}

bool UndoStore::reloadShownStep()
{
    if (undoPos_ < 1) return false;
    writeKeptStep();
    settleFiles();
    return restoreStep(undoPos_ - 1);
}

bool UndoStore::restoreStep(int step)
{
    return restore(snapshotPath(step), step);
}

void UndoStore::tellNotRestored(int step)
{
    // A step without a checksum never had its snapshot written (the target
    // heard why when it was recorded): the file is not missing, it was
    // never kept.
    if (step >= 0 && step <= kMaxSteps && !sums_[static_cast<size_t>(step)])
        target_.snapshotNotKept(place_.folder(), step);
    else
        target_.snapshotMissing(step);
}

bool UndoStore::LoadUndoBits(const fs::path& bName)
{
    // One of this store's own snapshots is checked against its checksum.
    for (int step = 0; step < undoMax_; ++step)
        if (snapshotPath(step) == bName) {
            if (keeping_ && keptStep_ == step) writeKeptStep();
            settleFiles();
            return restore(bName, step);
        }
    settleFiles();
    return restore(bName, std::nullopt);
}

bool UndoStore::UndoBits()
{
    // A failed write of the steps before is told before the way back is.
    settleFiles();
    bool loaded = false;
    if (undoPos_ >= 2) {
        // The state left is read again by a redo: the writer writes its
        // snapshot while the step before is read here (only the files
        // settled above are read).
        writeKeptStep();
        if (restoreStep(undoPos_ - 2)) {
            --undoPos_;
            loaded = true;
        } else {
            tellNotRestored(undoPos_ - 2);
        }
    }
    showActions();
    if (historyShowsMe()) {
        history_->enableAll();
        if (undoPos_ >= 1) history_->placeIndicator(undoPos_ - 1);
    }
    return loaded;
}

bool UndoStore::RedoBits()
{
    settleFiles();
    // Only a step of this document's own branch is ever redone.
    bool loaded = false;
    if (undoPos_ >= 1 && undoPos_ < undoMax_) {
        if (restoreStep(undoPos_)) {
            ++undoPos_;
            loaded = true;
        } else {
            tellNotRestored(undoPos_);
        }
    }
    // The count of actions in the shown state changes with redo as with
    // undo; a panel left at the old count would contradict the history.
    if (loaded) showActions();
    if (historyShowsMe()) {
        history_->enableAll();
        if (undoPos_ >= 1) history_->placeIndicator(undoPos_ - 1);
    }
    return loaded;
}

bool UndoStore::JumpToStep(int index)
{
    settleFiles();
    if (index < 0 || index >= undoMax_) return false;
    // The state left may be jumped back to; the step read may be the very
    // one whose snapshot was kept back until now.
    if (writeKeptStep() == index) settleFiles();
    if (!restoreStep(index)) {
        tellNotRestored(index);
        return false;
    }
    undoPos_ = index + 1;
    showActions();
    if (historyShowsMe()) history_->placeIndicator(index);
    return true;
}

void UndoStore::showActions() { target_.setActionsPanel("Total Actions: " + std::to_string(undoPos_)); }

void UndoStore::rebuildHistory()
{
    std::vector<std::string> rows;
    for (int i = 1; i < undoMax_; ++i) rows.push_back(names_[static_cast<size_t>(i)]);
    history_->showSteps(meID_, rows, undoPos_ >= 1 ? undoPos_ - 1 : 0);
}

void UndoStore::SwapHistoy()
{
    if (!history_ || history_->ImageID == meID_) return;
    rebuildHistory();
}

void UndoStore::DeleteUndoFiles()
{
    // The newest step's snapshot would be deleted unread: it is never
    // written.
    kept_.clear();
    keeping_ = false;
    if (writer_) {
        // Snapshots not begun are skipped and one being written stops; the
        // renames and removals queued with them still run, so the names
        // below are all there can be.
        closing_ = true;
        writer_->wait(this);
        closing_ = false;
    }
    // By exact name and only the steps this document has: a pattern such as
    // "b1000*.dat" would also match the files of document 10001.
    const SnapshotFolder folder(place_, false);
    for (int i = 0; i < undoMax_; ++i) {
        folder.remove(stepName(i));
        folder.remove(stepName(i) + kTempSuffix);
    }
    for (std::string& n : names_) n.clear();
    sums_.fill(std::nullopt);
    undoPos_ = undoMax_ = 0;
}

void UndoStore::ShiftUndoFiles(const SnapshotPlace& place, int32_t meID, StepSums& sums)
{
    const SnapshotFolder folder(place, false);
    folder.remove(UndoSnapshotFile::fileName(meID, 0));
    for (int i = 1; i <= kMaxSteps; ++i) {
        const bool moved = folder.rename(UndoSnapshotFile::fileName(meID, i), UndoSnapshotFile::fileName(meID, i - 1));
        sums[static_cast<size_t>(i - 1)] = moved ? sums[static_cast<size_t>(i)] : std::nullopt;
    }
    sums[kMaxSteps].reset();
}

// ---- SnapshotWriter ----

SnapshotWriter::SnapshotWriter(std::function<void()> wake) : wake_(std::move(wake))
{
    // Where no thread can be started (a limit on the user's processes),
    // each job runs as it is posted, on the posting thread: the steps wait
    // for their snapshots, and the files are the same.
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

SnapshotWriter::~SnapshotWriter()
{
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    thread_.join();
}

SnapshotWriter::Notice SnapshotWriter::runJob(Job& job)
{
    Notice notice;
    try {
        notice = job();
    } catch (const std::exception&) {
        // Only memory can run out here; the files stay as the job left
        // them, and the reader that needs one finds it missing.
    }
    // The job's share of the pixels goes before anyone waiting is let go,
    // so the document finds its block its own again.
    job = nullptr;
    return notice;
}

void SnapshotWriter::post(const void* owner, Job job)
{
    if (!thread_.joinable()) {
        Notice notice = runJob(job);
        if (!notice) return;
        {
            const std::lock_guard lock(mutex_);
            notices_.emplace_back(owner, std::move(notice));
        }
        if (wake_) wake_();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back(owner, std::move(job));
    }
    work_.notify_one();
}

bool SnapshotWriter::pending(const void* owner) const
{
    if (running_ == owner) return true;
    for (const auto& j : jobs_)
        if (j.first == owner) return true;
    return false;
}

void SnapshotWriter::wait(const void* owner)
{
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return !pending(owner); });
    }
    deliver();
}

void SnapshotWriter::drain()
{
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return jobs_.empty() && !running_; });
    }
    deliver();
}

void SnapshotWriter::deliver()
{
    // One at a time: a notice may show a box whose event loop closes a
    // document, and that document's notices must then still be droppable.
    for (;;) {
        Notice notice;
        {
            const std::lock_guard lock(mutex_);
            if (notices_.empty()) return;
            notice = std::move(notices_.front().second);
            notices_.pop_front();
        }
        notice();
    }
}

void SnapshotWriter::forget(const void* owner)
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return !pending(owner); });
    std::erase_if(notices_, [owner](const auto& n) { return n.first == owner; });
}

void SnapshotWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;   // stopping, and every job done
        auto [owner, job] = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = owner;
        lock.unlock();
        Notice notice = runJob(job);
        lock.lock();
        running_ = nullptr;
        const bool told = static_cast<bool>(notice);
        if (told) notices_.emplace_back(owner, std::move(notice));
        done_.notify_all();
        if (told && wake_) {
            lock.unlock();
            wake_();
            lock.lock();
        }
    }
}

} // namespace tq
