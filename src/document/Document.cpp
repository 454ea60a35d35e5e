/*
 * Keeps one picture's pixels and tells its views of each change. Every path that brings in new
 * pixels checks the size first and builds or copies the buffer into a local; only once that
 * succeeds does it move the buffer into Bits_ and call adoptSize, so a failure leaves the document
 * as it was. adoptSize is where the header, rectangle and BMExists follow a new size and the views
 * hear pictureSized. Undo work goes to an UndoStore made on first use, and restoreBits swaps the
 * store's pixels with the document's own.
 */
#include "document/Document.h"

#include "core/DroppedFailures.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace tq {

Document::~Document() = default;

void Document::addView(DocumentView* view)
{
    // A null view, or one already listed, is ignored, so each view hears every notice once however
    // often it is added.
    if (view && std::find(Views_.begin(), Views_.end(), view) == Views_.end()) Views_.push_back(view);
}

void Document::removeView(DocumentView* view) { std::erase(Views_, view); }

bool Document::CreateBlank(int32_t dstWidth, int32_t dstHeight)
{
    if (dstWidth < 1 || dstHeight < 1 || dstWidth > kMaxPictureSide || dstHeight > kMaxPictureSide) return false;
    BitsBuffer fresh;
    try {
        fresh = BitsBuffer(dstWidth, dstHeight);
    } catch (const std::exception&) {
        return false;   // out of memory: the document keeps what it had
    }
    Bits_ = std::move(fresh);
    adoptSize(dstWidth, dstHeight);
    return true;
}

void Document::adoptSize(int32_t w, int32_t h)
{
    BitsHeader_ = BitsHeader::forBuffer(w, h);
    ImageRect_ = RectI{0, 0, w, h};
    BMExists = true;
    tellViews([&](DocumentView& v) { v.pictureSized(w, h); });
}

const BitsBuffer& Document::Bits() const
{
    // A function-local static gives an empty buffer that lives for the run, so the reference
    // returned without a picture never dangles.
    static const BitsBuffer none;
    return BMExists ? Bits_ : none;
}

bool Document::fitsPicture(const BitsBuffer& bits) const
{
    return BMExists && bits.allocated() && bits.width() == PictureWidth() && bits.height() == PictureHeight();
}

bool Document::setBits(const BitsBuffer& bits)
{
    if (!fitsPicture(bits)) return false;
    try {
        // The copy may throw bad_alloc, and Bits_ keeps its old pixels when it does; the rvalue
        // overload below only moves, so it has no such case.
        Bits_ = bits;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Document::setBits(BitsBuffer&& bits)
{
    if (!fitsPicture(bits)) return false;
    Bits_ = std::move(bits);
    return true;
}

bool Document::TakeNewPicture(BitsBuffer&& bits)
{
    const int32_t w = bits.width();
    const int32_t h = bits.height();
    if (!bits.allocated() || w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    Bits_ = std::move(bits);
    adoptSize(w, h);
    // Unlike CreateBlank, taking a new picture also resets the selection to cover the whole new
    // size.
    BitsRegion.Init(0, 0, w, h);
    return true;
}

bool Document::TakeNewPicture(const BitsBuffer& bits)
{
    if (!bits.allocated()) return false;
    BitsBuffer copy;
    try {
        copy = bits;
    } catch (const std::exception&) {
        return false;   // out of memory: the document keeps what it had
    }
    return TakeNewPicture(std::move(copy));
}

bool Document::TakeRows(int32_t w, int32_t h, const std::function<const uint8_t*(int32_t)>& rowAt)
{
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
    BitsBuffer fresh;
    try {
        fresh = BitsBuffer(w, h);
    } catch (const std::exception&) {
        return false;
    }
    // One block move per row; the margin keeps the zeros of the allocation.
    const size_t rowBytes = 4u * static_cast<size_t>(w);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = fresh.row(y);
        std::memcpy(d, rowAt(y), rowBytes);
        // Offsets 3, 7, 11 and so on are each pixel's fourth byte. For w = 2, rowBytes is 8 and
        // bytes 3 and 7 are cleared.
        for (size_t i = 3; i < rowBytes; i += 4) d[i] = 0;
    }
    Bits_ = std::move(fresh);
    adoptSize(w, h);
    BitsRegion.Init(0, 0, w, h);
    return true;
}

bool Document::TakeRecord(const DibRecord& rec)
{
    const int32_t w = rec.width;
    const int32_t h = rec.height;
    // The size check ensures every rec.row(y) lies inside rec.bits: a 3 x 2 record needs at least
    // 4 * 3 * 2 = 24 bytes.
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide ||
        rec.bits.size() < 4u * static_cast<size_t>(w) * static_cast<size_t>(h))
        return false;
    return TakeRows(w, h, [&rec](int32_t y) { return rec.row(y); });
}

void Document::ClearPicture()
{
    Bits_.clear();
    BMExists = false;
}

DibRecord Document::PictureRecord() const
{
    const int32_t w = PictureWidth();
    const int32_t h = PictureHeight();
    // This yields an empty record when there is no picture (PictureWidth is 0) or when the buffer
    // is smaller than the picture rectangle.
    if (w < 1 || h < 1 || Bits_.width() < w || Bits_.height() < h) return DibRecord{};
    // The margin stays behind.
    return DibRecord::fromRows(w, h, [&](int y) { return Bits_.row(y); });
}

// ---- Undo ---------------------------------------------------------------------

UndoStore& Document::undoStore()
{
    // MeID and Place_ are read only here, at the first call; later changes to them do not reach
    // the store.
    if (!Undo_)
        Undo_ = std::make_unique<UndoStore>(Place_.programFolder, MeID, *this, Place_.history, Place_.writer,
                                            Place_.run);
    return *Undo_;
}

bool Document::SaveUndoBits(const std::string& name)
{
    // The views hear snapshotTaken before the store writes, so they hear it even when the write
    // fails.
    tellViews([&](DocumentView& v) { v.snapshotTaken(name); });
    return undoStore().SaveUndoBits(name);
}

void Document::recordStep(const std::string& label)
{
    dropFailures([&] { SaveUndoBits(label); });
    Changed = true;
}

void Document::endChange(Repaint repaint, UndoStep step, const std::string& label)
{
    // The views show the change before the snapshot is taken, so they get showChange before
    // snapshotTaken.
    showChange(repaint);
    if (step == UndoStep::Record) recordStep(label);
}

void Document::showChange(Repaint repaint)
{
    // Each view's call is guarded on its own, so one view that fails does not keep the others from
    // showing the change.
    tellViews([&](DocumentView& v) { dropFailures([&] { v.showChange(repaint); }); });
}

bool Document::UndoBits()
{
    tellViews([](DocumentView& v) { v.undoAsked(); });
    return undoStore().UndoBits();
}

bool Document::RedoBits()
{
    tellViews([](DocumentView& v) { v.redoAsked(); });
    return undoStore().RedoBits();
}

void Document::restoreBits(BitsBuffer& bits, bool sizeChanged)
{
    const int32_t w = bits.width();
    const int32_t h = bits.height();
    // Another size: the selection becomes the whole new picture (none).
    if (sizeChanged) BitsRegion.Init(0, 0, w, h);
    // The old pixels go back to the store, which reads the next snapshot
    // into them.
    std::swap(Bits_, bits);
    if (sizeChanged) adoptSize(w, h);
    tellViews([&](DocumentView& v) { v.pictureRestored(sizeChanged); });
}

void Document::setActionsPanel(const std::string& text)
{
    // This forwards the store's notice to every view; with no views, nothing happens.
    tellViews([&](DocumentView& v) { v.setActionsPanel(text); });
}

void Document::setPixelPanel(const std::string& text)
{
    tellViews([&](DocumentView& v) { v.setPixelPanel(text); });
}

void Document::snapshotNotWritten(const std::filesystem::path& folder, int error)
{
    tellViews([&](DocumentView& v) { v.snapshotNotWritten(folder, error); });
}

void Document::snapshotMissing(int step)
{
    tellViews([&](DocumentView& v) { v.snapshotMissing(step); });
}

void Document::snapshotNotKept(const std::filesystem::path& folder, int step)
{
    tellViews([&](DocumentView& v) { v.snapshotNotKept(folder, step); });
}

} // namespace tq
