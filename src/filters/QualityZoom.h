// The quality zoom's document half, apart from any window: a document's
// picture made a whole factor larger or smaller in an engine, resampled or
// by the nearest pixels, as one undo step. A zoom that follows a zoom of
// the same document, with no other step between, starts again from the
// picture before that zoom, so that a run of zooms keeps one step, its
// last one's: "2x" then "3x" is three times the picture, not six. The
// window half (fMain::ZoomImage) resets the view zoom, keeps the mark of a
// run and lays the window out for the new size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;

// A key of the dispatcher and what it asks: ZoomIn multiplies both sides by
// Factor, otherwise they are divided by it, each to the nearest whole
// number, halves to even; Alias resamples (bilinear), otherwise each new
// pixel is the nearest one.
struct QualityZoom {
    const char* key;
    int16_t Factor;
    bool ZoomIn;
    bool Alias;
};

// The keys, in the order the dispatcher compares them.
std::span<const QualityZoom> qualityZooms();
// The key's row; nullptr for a key that is none.
const QualityZoom* findQualityZoom(std::string_view key);

// Whether the zoom continues a run: the document's last step is a zoom,
// which this one replaces, or it starts one.
enum class ZoomRun { Starts, Continues };

struct ZoomOutcome {
    enum Kind {
        Done,
        NoSuchSize,   // a side of the new size below 1 or above kMaxPictureSide
        OverBudget,   // the new picture needs more memory than the budget
        NoMemory,     // the engine or the document could not have the new picture
    };
    Kind kind = NoMemory;
    // The new size that was asked (OverBudget: the picture to name).
    int64_t width = 0;
    int64_t height = 0;
};

// doc's picture resized by zoom in `engine` (its progress to `progress`):
// the new picture becomes doc's, nothing selected, the engine walks it, and
// the change ends as one undo step labelled `label`, its views told that
// the picture is not on the canvas yet (Repaint::OnCanvasAlready: a window
// repaints when it lays the new size out). With ZoomRun::Continues doc
// first steps back over its last step (the zoom this one replaces) and the
// new size is reckoned from the picture of before it. Done when doc
// changed; otherwise doc is as it was (a step stepped back over is shown
// again), no step is recorded and the engine mirrors doc. A document
// without a picture is NoMemory, with nothing done.
ZoomOutcome zoomPicture(Document& doc, cBitFilter& engine, const QualityZoom& zoom, ZoomRun run,
                        ProgressSink& progress, const std::string& label);

} // namespace tq
