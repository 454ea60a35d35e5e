// Turning one picture file into one thumbnail of the browser's grid, without
// any window: the decode (two routes), the fitting into the cell and the two
// reductions.
//
// Decoding: the file is read by the way in every picture file takes
// (readPicture), which refuses pictures beyond the program's memory budget
// and damaged files before decoding, in a decoder process. The depth a thumbnail's
// size text names is the decoded one, except that "gif", "wmf", "emf" and
// "dib" (which the platform's picture loader reads) are named 16 bits (8
// for "gif") whatever the file holds (thumbnailDepth, from the format
// table).
//
// Reducing: the picture is fitted into the cell less 5 pixels (never
// enlarged), then drawn on a box of that size filled with the background:
// quality 0 shrinks a 24-bit copy bilinearly (cDIBSection), any other
// quality averages areas of an opaque 32-bit copy and blends the result
// (cAlphaDibSection), so its partly covered top row shows the background.
#pragma once

#include "core/BitsBuffer.h"
#include "gdi/cAlphaDibSection.h"
#include "gdi/cDIBSection.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tq::browser {

inline constexpr int32_t kThumbMargin = 5;   // the thumbnail fits the cell less this

// The picture of the file at path for its thumbnail and the depth its size
// text names; false when it cannot be decoded (picture and depth untouched).
bool decodeThumbnailSource(const std::string& path, const std::string& lowerExt, BitsBuffer& picture,
                           int16_t& bitsPerPixel);

// The reads of the files a build shows next, asked for while it shows
// this one: each has a decoder process of its own, so the next files are
// decoded, side by side, while this one is reduced and drawn. The reads
// side by side share the picture memory budget; a file too large for its
// share is read again alone, with the whole budget.
class ThumbnailReadAhead {
public:
    // How many files are read ahead at most, beside the one shown: enough
    // that each file's decoder process (made, confined, ended) costs the
    // build no wait.
    static constexpr size_t kAhead = kMostReadsSideBySide - 1;

    // Asks for the file at path unless it is asked for already or kAhead
    // reads are (asked in the order the build will take them).
    void ask(const std::string& path, const std::string& lowerExt);
    // True once take(path) would not wait for a decoder. The read of path
    // is asked for here when it is not the first asked (the others are
    // let go).
    bool answered(const std::string& path, const std::string& lowerExt);
    // decodeThumbnailSource, from the read asked for path when it is the
    // first asked; any other read is let go.
    bool take(const std::string& path, const std::string& lowerExt, BitsBuffer& picture, int16_t& bitsPerPixel);
    // The descriptors that tell when the reads not answered at the last
    // look (answered) may have moved on (PictureReading::changes); valid
    // until the reads go (drop, or a look at another path).
    std::vector<int> changes();
    // Lets every read asked for go.
    void drop()
    {
        reads_.clear();
        taken_.reset();
    }

private:
    struct Read {
        std::string path;
        PictureReading reading;
        bool alone = false;      // read with the whole budget
        bool answered = false;   // at the last look
    };
    // A read of path with a share of the budget, or alone with all of it.
    static Read readOf(const std::string& path, const std::string& lowerExt, bool alone);
    std::deque<Read> reads_;
    // The first read's answer, when answered() had to look at it.
    std::optional<OpenedPixels> taken_;
};

// The size the picture takes in a cell: FitSize into the cell less 5.
void thumbnailSize(int32_t pictureW, int32_t pictureH, int32_t cellW, int32_t cellH, int32_t& outW, int32_t& outH);

// The bitmap objects a reduction leaves behind (the last one made): the
// one of the quality used holds the reduced copy, the other is emptied.
struct ThumbnailBitmaps {
    std::unique_ptr<cDIBSection> ThumbDib;
    std::unique_ptr<cAlphaDibSection> ThumbAlphaDib;
};

// The thumbnail of picture for a cellW x cellH cell: a top-down 32-bit
// picture of the fitted size on background (red in the low byte).
DibRecord reduceToThumbnail(const BitsBuffer& picture, int32_t cellW, int32_t cellH, int16_t quality,
                            int32_t background, ThumbnailBitmaps& bitmaps);

// What a file that cannot be decoded shows: a plain frame with a cross, the
// size of the cell less 5, on background.
DibRecord placeholderThumbnail(int32_t cellW, int32_t cellH, int32_t background);

} // namespace tq::browser
