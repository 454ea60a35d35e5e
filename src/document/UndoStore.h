// Whole-picture undo: every finished change of a document is kept as a
// snapshot file of its own, and two counters say which snapshot is shown and
// how many exist.
//
//   Undopos  the number of snapshots up to and including the shown state; the
//            shown state is snapshot Undopos - 1, the next one is written as
//            number Undopos.
//   UndoMax  the number of snapshots on disk (0 .. UndoMax - 1); redo goes
//            forward while Undopos < UndoMax.
//
// After the first snapshot 1 <= Undopos <= UndoMax <= 200. From the 201st
// snapshot on the oldest one is dropped and the rest are renumbered down, so a
// document never has more than 200 files.
//
// Snapshot file (UndoSnapshotFile), all little-endian, nothing else:
//   <program folder>/Temp/<run>/b<MeID, at least 4 digits><step, at least 2 digits>.dat
//   (<run> the folder of the run of the program that wrote it, SnapshotRun;
//   a store made outside a run writes in Temp itself)
//   offset 0   40 bytes  BitsHeader: biSize 40, biWidth W + 4,
//                        biHeight -(H + 4), biPlanes 1, biBitCount 32, rest 0
//   offset 40  4 (W + 4) (H + 4) bytes: the BitsBuffer, margin included, in
//                        its own array order (see BitsBuffer.h)
// Document 3, step 7 is "b000307.dat"; document 12, step 150 "b0012150.dat".
// The store keeps each snapshot's checksum (SnapshotSum, of the file's bytes)
// in memory as it is written and reads a snapshot back only when its bytes
// still give it: a file changed on disk with its size kept passes every check
// of the header and length. The sum is taken piece by piece as the file is
// written and read, each piece while it is in the caches.
//
// The store does the bookkeeping; the Document supplies its pixels and takes
// restored ones back through UndoTarget (telling the window that shows it),
// and the rows of the history window are kept in a HistoryModel.
//
// Given a SnapshotWriter, a store leaves its files to the writer's thread: a
// step's counters, names and history rows change at once, and the removal of
// a dropped redo branch and the slide at the cap follow there in the order
// they were asked for. The newest step's snapshot is not written with them:
// it is read only once its state has been left (a redo after an undo, a jump
// back to it, the reload of a filter that failed half-way through the
// pixels), so the store keeps a share of its pixels and hands the snapshot
// to the writer only when the state is left: the next step is recorded, an
// undo or a jump goes elsewhere, or a filter is about to write over the
// pixels in place. A document that closes first never writes it, and a
// snapshot being written when its document closes stops where it is.
// Whatever reads or removes the files (undo, redo, a jump, a load, closing)
// first waits for this store's work; an undo reads the step before while the
// writer writes the one it leaves.
#pragma once

#include "core/BitsBuffer.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tq {

class HistoryModel;

// How far the writing of one snapshot file has come: the bytes of its buffer
// already in the file and in its checksum. Whatever writes over the very
// pixels being written follows it, changing a byte only once the mark is past
// it. Once the writing ends, whether it succeeded, failed or was skipped, the
// mark is past every byte. Safe to wait on from any number of threads.
class SnapshotProgress {
public:
    // `pace` runs on the writing thread before each piece is written (a test
    // slows the writer with it).
    explicit SnapshotProgress(std::function<void()> pace = {}) : pace_(std::move(pace)) {}
    void pace() const
    {
        if (pace_) pace_();
    }
    // The writing stops before its next piece once `stop` holds (the
    // document closes and will delete the file); null: it never stops.
    void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    bool stopped() const { return stop_ && stop_->load(std::memory_order_acquire); }
    // The first `bytes` bytes are written (and summed).
    void reached(size_t bytes);
    // Nothing more will be read from the buffer.
    void finish() { reached(SIZE_MAX); }
    bool finished() const { return done_.load(std::memory_order_acquire) == SIZE_MAX; }
    // Returns once the first `bytes` bytes are written.
    void waitFor(size_t bytes) const;

private:
    std::function<void()> pace_;
    const std::atomic<bool>* stop_ = nullptr;
    std::atomic<size_t> done_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable moved_;
    // The fewest bytes any waiter waits for (none: SIZE_MAX).
    mutable size_t nearestWait_ = SIZE_MAX;
};

// Reading and writing one snapshot file.
struct UndoSnapshotFile {
    // "b" + MeID as "0000" + step as "00" + ".dat".
    static std::string fileName(int32_t meID, int step);
    // The folder the snapshots live in: "Temp" under the program folder
    // (each run's in a folder of its own there, SnapshotRun).
    static std::filesystem::path folder(const std::filesystem::path& programFolder);
    // A snapshot of a store without a run: in Temp itself.
    static std::filesystem::path path(const std::filesystem::path& programFolder, int32_t meID, int step);

    // Writes header and buffer to a temporary file beside `file` and renames
    // it over `file` only when complete; creates the folder when missing.
    // False (and `file` untouched, errno telling why) on any failure or for
    // an unallocated buffer. The file is the owner's alone (0600), its
    // temporary name is created exclusively and no link under either name
    // is ever followed.

    // With sum, the checksum of what was written (see checksum()) goes there.
    // With progress, the buffer is written piece by piece, the mark moving
    // after each (it is not finished here: the caller owns its end); once
    // it says stop, the write ends before its next piece, false with errno
    // ECANCELED and no file left.
    static bool write(const std::filesystem::path& file, const BitsBuffer& bits, uint64_t* sum = nullptr,
                      SnapshotProgress* progress = nullptr);
    // Makes the snapshot folder private to the user (0700), creating it when
    // missing; false (errno set) when it cannot be made or is not a real
    // folder of the user's own (a link under its name is refused, whatever it
    // points to). Snapshots are read, written, renamed and removed only in
    // such a folder, through a handle of the folder itself.
    static bool ensureFolder(const std::filesystem::path& folder);

    // Reads a snapshot back. The header must say 40 bytes, 1 plane, 32 bits
    // and a bordered size of at least 5 x 5 (a picture of at least 1 x 1, at
    // most kMaxPictureSide a side), and the file must be exactly
    // 40 + 4 (W + 4) (H + 4) bytes long, before any size in it is trusted.
    // nullopt for a missing, truncated or foreign file, or one in a folder
    // that ensureFolder would refuse.
    static std::optional<BitsBuffer> read(const std::filesystem::path& file);
    // The same into `into`, whose bytes are reused when it already has the
    // snapshot's size. False for a bad file: `into` is then untouched, or
    // cleared when the file ended early. With expectedSum, a file whose
    // checksum differs (its bytes changed on disk while its size stayed) is
    // a bad file too, and `into` is cleared.
    static bool read(const std::filesystem::path& file, BitsBuffer& into,
                     std::optional<uint64_t> expectedSum = std::nullopt);
    // The checksum of a snapshot's bytes: its header, then its buffer.
    static uint64_t checksum(const uint8_t* header, const BitsBuffer& bits);
};

// Where a store keeps its snapshots: a Temp folder and the run's own folder
// in it (SnapshotRun), or Temp itself when `run` is "".
struct SnapshotPlace {
    std::filesystem::path temp;
    std::string run;
    std::filesystem::path folder() const { return run.empty() ? temp : temp / run; }
};

// The snapshots of one run of the program. Two runs of one user's program
// may share a Temp folder where the one-copy lock cannot see the other (a
// copy started through ssh, su or a sandbox with another runtime folder, a
// home two machines share), so each run keeps its snapshots in a folder of
// its own, with a lock beside it that the run holds (flock) while it lives
// and that names the machine it runs on:
//
//   Temp/run-k3v9q2xa.lock   the lock: "<host name>\n"
//   Temp/run-k3v9q2xa/       the run's snapshots (b000307.dat ...)
//
// A run makes both when it starts and removes both when it ends. A run that
// could not remove them (killed, the machine went down) leaves them, and the
// next run on that machine removes them at its start, its lock being free.
// A run never removes or writes another run's files while that run holds
// its lock, nor a lock that names another machine: a lock taken over a
// network file system that passes no locks between machines says nothing
// of a run there, which that machine's next run removes.
class SnapshotRun {
public:
    // Removes what runs that are gone left in the Temp of `programFolder`
    // (removeGone), then makes this run's folder and its lock there. When
    // they cannot be made the run has a folder's name all the same: the
    // first snapshot written there fails and tells the user why.
    explicit SnapshotRun(std::filesystem::path programFolder);
    // Removes the run's folder, with the snapshots in it, then its lock.
    ~SnapshotRun();
    SnapshotRun(const SnapshotRun&) = delete;
    SnapshotRun& operator=(const SnapshotRun&) = delete;

    const std::filesystem::path& programFolder() const { return programFolder_; }
    // The run's folder in Temp ("run-k3v9q2xa"), and its whole path.
    const std::string& name() const { return name_; }
    std::filesystem::path folder() const;
    // True while the run holds its lock.
    bool locked() const { return lockFd_ >= 0; }

    // Removes from the Temp of `programFolder` the folders and locks of the
    // runs of this machine that are gone (their locks free), and the
    // snapshots an earlier build kept in Temp itself. The count of runs and
    // files removed. A Temp that is a link or not the user's own folder is
    // neither listed nor emptied.
    static int removeGone(const std::filesystem::path& programFolder);

private:
    std::filesystem::path programFolder_;
    std::string name_;
    int lockFd_ = -1;
};

// Writes snapshot files on a thread of its own, so that a step's pixels are
// on screen without waiting for their snapshot: one writer per program, its
// jobs run one at a time in the order they were posted (a step's file is
// complete before a later job renames or removes it). Where its thread
// cannot be started, each job runs as it is posted.
//
// A job may leave a notice (a failed write to tell the user about). Notices
// run only on the thread that posts the jobs, oldest first: at its next
// wait(), drain() or deliver(). `wake` is called on the writer's thread as a
// notice is left, to have deliver() run soon on the posting thread.
class SnapshotWriter {
public:
    using Notice = std::function<void()>;
    using Job = std::function<Notice()>;

    explicit SnapshotWriter(std::function<void()> wake = {});
    // Runs every job already posted (no half-written file stays behind),
    // then stops; notices not delivered by then are dropped.
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Queues `job` on behalf of `owner` (the key for wait and forget).
    void post(const void* owner, Job job);
    // Blocks until every job of `owner` has run, then delivers the notices.
    void wait(const void* owner);
    // Blocks until every job has run, then delivers the notices.
    void drain();
    // Runs the notices left so far on the calling thread, oldest first.
    void deliver();
    // Blocks until every job of `owner` has run and drops its notices: the
    // owner is going away.
    void forget(const void* owner);
    // Runs on the writer's thread before each piece of a snapshot is written;
    // set before the first job is posted (a test slows the writer with it).
    void setPace(std::function<void()> pace) { pace_ = std::move(pace); }
    const std::function<void()>& pace() const { return pace_; }

private:
    bool pending(const void* owner) const;
    void run();
    // Runs a job and lets it go; the notice it left.
    static Notice runJob(Job& job);

    std::function<void()> wake_;
    std::function<void()> pace_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::pair<const void*, Job>> jobs_;
    std::deque<std::pair<const void*, Notice>> notices_;
    // The owner of the job running now; null when none runs.
    const void* running_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

// What the store needs of the document it keeps snapshots for.
class UndoTarget {
public:
    virtual ~UndoTarget() = default;
    // The document's current pixels (`Bits`).
    virtual const BitsBuffer& undoBits() const = 0;
    // Makes a restored snapshot the document's picture: the shared engine's
    // pixels, the document's `Bits`, a redraw and the navigator. When
    // `sizeChanged` the selection is reset to the whole new picture (none)
    // and the document takes the new size; otherwise the selection stays.
    // The window showing the document also sets SaveUndoOnNudge then.
    // The pixels may be copied out of `bits` or swapped with the document's
    // old ones: whatever is left there the store reuses for its next read,
    // which spares a fresh allocation of a whole picture.
    virtual void restoreBits(BitsBuffer& bits, bool sizeChanged) = 0;
    // Status panel 2: "Total Actions: n".
    virtual void setActionsPanel(const std::string& text) = 0;
    // The "Pixel" status panel: "WxH" after a restore.
    virtual void setPixelPanel(const std::string& text) = 0;
    // A snapshot could not be written in `folder` (`error`: the system's
    // error number); the step was recorded all the same.
    virtual void snapshotNotWritten(const std::filesystem::path& folder, int error) { (void)folder, (void)error; }
    // Undo, redo or a jump reached a step whose snapshot is missing or
    // damaged; nothing was changed.
    virtual void snapshotMissing(int step) { (void)step; }
    // Undo, redo or a jump reached a step whose snapshot was never kept: it
    // could not be written in `folder` (the target was told then, through
    // snapshotNotWritten); nothing was changed.
    virtual void snapshotNotKept(const std::filesystem::path& folder, int step) { (void)folder, (void)step; }
};

class UndoStore {
public:
    static constexpr int kMaxSteps = 200;

    // The snapshots go in the Temp of `programFolder`, in the folder of the
    // run `run` there (SnapshotRun::name), or in Temp itself without one.
    // Without a writer every file is written before SaveUndoBits returns.
    UndoStore(const std::filesystem::path& programFolder, int32_t meID, UndoTarget& target,
              HistoryModel* history = nullptr, std::shared_ptr<SnapshotWriter> writer = nullptr,
              std::string run = {});
    // Waits for the writer to finish this store's files; notices it still
    // holds for the target are dropped.
    ~UndoStore();
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    int32_t MeID() const { return meID_; }
    int32_t Undopos() const { return undoPos_; }
    int32_t UndoMax() const { return undoMax_; }
    // The name of step k (the action's name when snapshot k was written);
    // empty for a step that does not exist.
    const std::string& UndoNames(int step) const;

    // The folder this store's snapshots are in.
    std::filesystem::path snapshotFolder() const { return place_.folder(); }
    std::filesystem::path snapshotPath(int step) const
    {
        return place_.folder() / UndoSnapshotFile::fileName(meID_, step);
    }
    void setHistory(HistoryModel* history) { history_ = history; }

    // Records the current pixels as snapshot Undopos named `lastActionName`,
    // drops any redo branch, advances the counters (or slides them at the
    // cap), updates the history rows and "Total Actions: n". A failed write
    // records the step all the same, without a snapshot (the target is told
    // why), and returns false. With a writer the snapshot is a share of the
    // pixels kept until the state is left (the document copies them before
    // it paints in place), then handed to the writer; this returns true,
    // and a failed write is told to the target when the writer's notices
    // are delivered.
    bool SaveUndoBits(const std::string& lastActionName);
    // Shows snapshot Undopos - 2; true when it was restored.
    bool UndoBits();
    // Shows snapshot Undopos while one is ahead; true when it was restored.
    bool RedoBits();
    // Makes the snapshot file `bName` the document's picture. The counters
    // and history are left to the caller. False, with the document as it was,
    // for a missing or invalid file, and for one of this store's snapshots
    // whose bytes are not the ones written (its checksum differs).
    bool LoadUndoBits(const std::filesystem::path& bName);
    // Jumps to step `index` (a click on a history row, or back to the opening
    // state with 0): on success Undopos = index + 1, UndoMax stays so redo
    // goes on from there. A step that does not exist or fails to load changes
    // nothing.
    bool JumpToStep(int index);
    // Puts the pixels of the step shown now back from its snapshot (after
    // they were changed without a step being recorded); false, with nothing
    // changed, when there is no such snapshot or it cannot be read.
    bool reloadShownStep();
    // Makes the history rows show this document's steps, unless they already
    // do.
    void SwapHistoy();
    // Removes every snapshot of this document; the counters return to 0.
    // Snapshots still waiting for the writer are not written, and one being
    // written stops where it is.
    void DeleteUndoFiles();
    // Waits for the writer to finish the files handed to it (and so to let
    // go of the pixels it was given) and tells the target what went wrong
    // with them. The newest step's pixels stay kept, unwritten.
    void settleFiles();
    // The pixels in `bits` are about to be written over in place: the
    // snapshot of the shown state is handed to the writer when it was kept
    // back, and the writing of the last step's snapshot while it is still
    // going on (or waiting its turn) from the very block `bits` holds is
    // returned, so that a caller may write over the block behind it;
    // nullptr otherwise.
    std::shared_ptr<const SnapshotProgress> writingFrom(const BitsBuffer& bits);

private:
    // The checksum of each step's snapshot as it was written; none for a
    // step without one. Kept with the files: changed only where they are
    // (on the writer's thread when there is one) and read after
    // settleFiles().
    using StepSums = std::array<std::optional<uint64_t>, kMaxSteps + 1>;

    // Why a snapshot was not written: the folder it could not be written in
    // (the place's Temp where that is what failed) and the system's error.
    struct NotWritten {
        std::filesystem::path folder;
        int error = 0;
    };
    // Writes the snapshot of step `step` from `bits` with its checksum;
    // false, with `why` set and no file under the step's name, when it
    // could not be written.
    static bool writeStepFile(const SnapshotPlace& place, int32_t meID, int step, const BitsBuffer& bits,
                              NotWritten& why, StepSums& sums, SnapshotProgress* progress = nullptr);
    // The files that go when step `step` is recorded with `undoMax` steps
    // before it: those from `from` on of the dropped redo branch (and the
    // step's own name from a branch before, when `from` is `step`), then the
    // slide at the cap.
    static void dropStepFiles(const SnapshotPlace& place, int32_t meID, int from, int step, int undoMax,
                              StepSums& sums);
    static void ShiftUndoFiles(const SnapshotPlace& place, int32_t meID, StepSums& sums);
    std::string stepName(int step) const { return UndoSnapshotFile::fileName(meID_, step); }
    // Status panel 2: "Total Actions: " and Undopos. Every change of Undopos
    // shows it before the history rows are touched.
    void showActions();
    void rebuildHistory();
    bool historyShowsMe() const;
    // Reads file, checked against the checksum of `step` when it is one of
    // this store's steps, and makes it the document's picture. The caller
    // has settled the files it needs first.
    bool restore(const std::filesystem::path& file, std::optional<int> step);
    bool restoreStep(int step);
    // Tells the target why step could not be restored.
    void tellNotRestored(int step);
    // Hands the kept snapshot of the newest step to the writer; the step it
    // was (its file is complete once this store's files settle), or nullopt
    // when none was kept.
    std::optional<int> writeKeptStep();

    SnapshotPlace place_;
    int32_t meID_;
    UndoTarget& target_;
    HistoryModel* history_;
    int32_t undoPos_ = 0;
    int32_t undoMax_ = 0;
    // Names of steps 0 .. 200: step 200 is named before the files slide down.
    std::array<std::string, kMaxSteps + 1> names_;
    // The buffer snapshots are read into (see UndoTarget::restoreBits).
    BitsBuffer spare_;
    StepSums sums_{};
    std::shared_ptr<SnapshotWriter> writer_;
    // The last snapshot given to the writer and the block it is written
    // from (which its job holds until it ends).
    std::shared_ptr<const SnapshotProgress> lastWrite_;
    const uint8_t* lastWriteBlock_ = nullptr;
    // With a writer: the pixels of the newest step, whose snapshot is
    // written only once its state is left, and that step's number (it moves
    // with the slide at the cap); unallocated when none is kept.
    BitsBuffer kept_;
    int keptStep_ = 0;
    bool keeping_ = false;
    // Set while the document closes: its snapshots not yet written are not
    // wanted any more. Read by the writer's thread.
    std::atomic<bool> closing_{false};
};

} // namespace tq
