// One open picture, apart from any window: its pixels in a bordered buffer
// with the header and rectangle that describe them, its selection, the
// snapshot store of its undo steps, whether it changed since it was opened
// or saved, and its name. Commands and tests act on a Document; the document
// window (fImage) shows one and redraws after a change.
//
// The document tells the windows that show it, through DocumentView, when it
// takes a new size, when a change of its pixels ends, when an undo step put
// other pixels in, when a snapshot is taken or an undo or redo asked for,
// and what the snapshot store has to say; without a view it simply keeps its
// state. A command's document half changes a Document and ends the change
// (endChange); whatever shows the document shows the change through its view.
#pragma once

#include "document/ChangeEnd.h"
#include "document/UndoStore.h"
#include "document/cBitRegion.h"
#include "core/BitsBuffer.h"
#include "core/Region.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tq {

// The selection type a document holds.
using DocumentSelection = cBitRegion;

// Where a document keeps its undo steps: the program folder, or the user's
// cache folder that stands in for it (the snapshots go into its Temp
// folder; platform/Folders.h), the history rows that list the steps of the
// document shown (none: no rows are kept), the program's snapshot writer
// (none: each snapshot is written before its step returns) and the run of
// the program whose folder in Temp they go in (SnapshotRun; none: in Temp
// itself).
struct UndoPlace {
    std::filesystem::path programFolder;
    HistoryModel* history = nullptr;
    std::shared_ptr<SnapshotWriter> writer;
    std::string run = {};
};

// What a document tells the window showing it. Every member may be left as
// it is.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    // The picture took the size w x h.
    virtual void pictureSized(int32_t w, int32_t h) { (void)w, (void)h; }
    // A change of the pixels ends (its undo step, when it has one, is
    // recorded next): the window shows the change, repainting the picture
    // unless it is on the canvas already.
    virtual void showChange(Repaint repaint) { (void)repaint; }
    // An undo step became the pixels; with sizeChanged the picture took the
    // step's size and the selection became the whole of it (none).
    virtual void pictureRestored(bool sizeChanged) { (void)sizeChanged; }
    // The snapshot store's notices (see UndoTarget).
    virtual void setActionsPanel(const std::string& text) { (void)text; }
    virtual void setPixelPanel(const std::string& text) { (void)text; }
    virtual void snapshotNotWritten(const std::filesystem::path& folder, int error) { (void)folder, (void)error; }
    virtual void snapshotMissing(int step) { (void)step; }
    virtual void snapshotNotKept(const std::filesystem::path& folder, int step) { (void)folder, (void)step; }
    // A snapshot of the pixels was asked for, labelled `label` (whether or
    // not its file could be written).
    virtual void snapshotTaken(const std::string& label) { (void)label; }
    // A step back (forward) was asked for, whether or not there was one.
    virtual void undoAsked() {}
    virtual void redoAsked() {}
};

class Document : public UndoTarget {
public:
    explicit Document(UndoPlace place, int32_t meID = 0) : MeID(meID), Place_(std::move(place)) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() override;

    int32_t MeID = 0;          // the document's number, from the document counter
    std::string Tag;           // the document's name (its file path)
    bool Changed = false;      // changed since it was opened or saved
    bool BMExists = false;     // a picture is present
    DocumentSelection BitsRegion;

    // The views told of changes, in the order they were added. A view is
    // removed before it goes.
    void addView(DocumentView* view);
    void removeView(DocumentView* view);

    // ---- Pixels -------------------------------------------------------------

    // An all-zero W x H picture; false, with nothing changed, for a side
    // below 1 or above the largest picture side or without the memory.
    // Leaves the selection alone.
    bool CreateBlank(int32_t dstWidth, int32_t dstHeight);
    // The pixels, to read (a caller that keeps them makes its own copy); an
    // unallocated buffer when there is no picture. Valid until the picture
    // next changes.
    const BitsBuffer& Bits() const;
    // The pixels themselves, picture or not.
    const BitsBuffer& BitsRef() const { return Bits_; }
    // The pixels in place, for painting into; never resized through this.
    // They are the document's own block from here on (the engine may have
    // been reading the same one).
    BitsBuffer& paintBits()
    {
        Bits_.unshare();
        return Bits_;
    }
    // Keeps a copy of pixels of the document's own size; false, with the
    // document as it was, when there is no picture or the size differs (a
    // new size comes in through TakeNewPicture). Changes nothing else.
    bool setBits(const BitsBuffer& bits);
    bool setBits(BitsBuffer&& bits);
    // The buffer itself becomes the picture, at its size, with nothing
    // copied, and the selection the whole picture with nothing selected.
    // False, with the document as it was, for an unallocated buffer or a
    // side beyond the largest picture side.
    bool TakeNewPicture(BitsBuffer&& bits);
    // The same with a copy of bits; false too when the copy cannot be made.
    bool TakeNewPicture(const BitsBuffer& bits);
    // Takes a w x h picture in row by row: rowAt(y) gives row y (4 w bytes).
    // Whatever the source's fourth bytes hold, a picture taken in is no
    // lifted clip: its markers are 0. The selection becomes the whole
    // picture. False (document unchanged) for a bad size or without memory.
    bool TakeRows(int32_t w, int32_t h, const std::function<const uint8_t*(int32_t)>& rowAt);
    // The same from a margin-less picture.
    bool TakeRecord(const DibRecord& rec);
    // No picture any more: the buffer is released.
    void ClearPicture();
    // The picture without its margin and with 0 in every marker byte; empty
    // (0 x 0) without a picture.
    DibRecord PictureRecord() const;

    bool PictureExists() const { return BMExists; }
    int32_t PictureWidth() const { return BMExists ? ImageRect_.right : 0; }
    int32_t PictureHeight() const { return BMExists ? ImageRect_.bottom : 0; }
    const RectI& ImageRect() const { return ImageRect_; }
    const BitsHeader& Header() const { return BitsHeader_; }

    // ---- Undo ---------------------------------------------------------------

    // The snapshot store, made in the document's undo place with MeID on
    // first use (the maker may still set the number before the first
    // snapshot).
    UndoStore& undoStore();
    bool hasUndoStore() const { return Undo_ != nullptr; }
    // Writes the current pixels as snapshot Undopos named `name`.
    bool SaveUndoBits(const std::string& name);
    // Ends a change as one undo step: the snapshot labelled `label`, then
    // the changed mark. The mark is set even when the snapshot fails (it is
    // skipped, not thrown on), so closing still asks about the change.
    void recordStep(const std::string& label);
    // The common end of a change of the pixels: the views show it
    // (showChange), then, with UndoStep::Record, it is recorded as one undo
    // step labelled `label` (recordStep).
    void endChange(Repaint repaint, UndoStep step, const std::string& label);
    // The views show a change of the pixels (DocumentView::showChange); a
    // view that fails to show is skipped.
    void showChange(Repaint repaint);
    // Shows the step before (after) the one shown; true when one was restored.
    bool UndoBits();
    bool RedoBits();
    int32_t Undopos() const { return Undo_ ? Undo_->Undopos() : 0; }
    int32_t UndoMax() const { return Undo_ ? Undo_->UndoMax() : 0; }
    // Waits until the snapshot writer holds none of the pixels (nothing
    // to wait for without a store).
    void settleSnapshots()
    {
        if (Undo_) Undo_->settleFiles();
    }
    // The pixels are about to be written over in place: the snapshot of the
    // shown state goes to the writer when it was kept back, and the one
    // still being written from the very block the pixels are in is
    // returned (see UndoStore::writingFrom); nullptr when there is none.
    std::shared_ptr<const SnapshotProgress> snapshotWritingFromBits()
    {
        return Undo_ ? Undo_->writingFrom(Bits_) : nullptr;
    }
    // The pixels of the step shown now, put back from its snapshot; false
    // when there is none to read.
    bool reloadShownStep() { return Undo_ && Undo_->reloadShownStep(); }
    // Removes the document's snapshots (nothing before the first one).
    void DeleteUndoFiles()
    {
        if (Undo_) Undo_->DeleteUndoFiles();
    }

    // UndoTarget: the pixels the store keeps, and the restored ones taken
    // back (the view redraws).
    const BitsBuffer& undoBits() const override { return Bits_; }
    void restoreBits(BitsBuffer& bits, bool sizeChanged) override;
    void setActionsPanel(const std::string& text) override;
    void setPixelPanel(const std::string& text) override;
    void snapshotNotWritten(const std::filesystem::path& folder, int error) override;
    void snapshotMissing(int step) override;
    void snapshotNotKept(const std::filesystem::path& folder, int step) override;

private:
    // Tells every view, in the order they were added.
    template <class Tell>
    void tellViews(const Tell& tell)
    {
        // A view may leave while it is told (its window closes).
        const std::vector<DocumentView*> views = Views_;
        for (DocumentView* v : views)
            if (std::find(Views_.begin(), Views_.end(), v) != Views_.end()) tell(*v);
    }
    // Takes W x H as the picture's size (header, rectangle, present).
    void adoptSize(int32_t w, int32_t h);
    // There is a picture, and bits are pixels of its size.
    bool fitsPicture(const BitsBuffer& bits) const;

    BitsBuffer Bits_;
    BitsHeader BitsHeader_;
    RectI ImageRect_{};
    UndoPlace Place_;
    std::unique_ptr<UndoStore> Undo_;
    std::vector<DocumentView*> Views_;
};

} // namespace tq
