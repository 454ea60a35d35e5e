// Turning one picture file into one thumbnail of the browser's grid, without
// any window: the decode (two routes), the fitting into the cell and the two
// reductions.
//
// Decoding: the file is read by the way in every picture file takes
// (readPicture), which refuses pictures beyond the program's memory budget
// and damaged files before decoding, in a decoder process. The read asks
// for the picture fitted into the cell less 5 pixels (thumbnailBox), so a
// format that gives a reduced picture cheaply (a JPEG's scaled decode)
// gives one no smaller than the thumbnail needs; the size text and the
// fitting go by the picture's sides whole. The depth a thumbnail's size
// text names is the decoded one, except that "gif", "wmf", "emf" and "dib"
// (which the platform's picture loader reads) are named 16 bits (8 for
// "gif") whatever the file holds (thumbnailDepth, from the format table).
//
// Reducing: the picture whole is fitted into the cell less 5 pixels (never
// enlarged), then the pixels read (the picture, or its reduction) are drawn
// on a box of that size filled with the background: quality 0 shrinks them
// bilinearly into a 24-bit bitmap (cDIBSection) the height the picture
// whole gives, any other quality averages areas of an opaque 32-bit copy
// and blends the result (cAlphaDibSection), so its partly covered top row
// shows the background.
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

// The box a cellW x cellH cell's thumbnail is fitted into: the cell less 5.
FitBox thumbnailBox(int32_t cellW, int32_t cellH);

// What a thumbnail is made of: the pixels read (the picture whole, or
// reduced for the cell), the picture's sides whole and the depth its size
// text names.
struct ThumbnailSource {
    BitsBuffer pixels;
    int32_t wholeWidth = 0;
    int32_t wholeHeight = 0;
    int16_t bitsPerPixel = 0;
};

// The file at path read for a thumbnail of the box given (none: the
// picture whole); nothing when it cannot be decoded.
std::optional<ThumbnailSource> decodeThumbnailSource(const std::string& path, const std::string& lowerExt,
                                                     FitBox box = {});

// A thumbnail's source from the read of its file; nothing when it was not
// read.
std::optional<ThumbnailSource> thumbnailSourceOf(OpenedPixels opened, const std::string& lowerExt);

// The reads of a build's files, each for one cell of the grid: the file
// shown and those after it are asked for at once, each decoded by a
// decoder process of its own, side by side, while the build shows what
// has come; a file that takes long is overtaken by those after it rather
// than hold them up. The reads side by side share the picture memory
// budget; a file too large for its share is read again alone, with the
// whole budget, once the reads asked before it are taken (the others let
// go then, to be asked again).
class ThumbnailReads {
public:
    // How many reads are under way at most: one for each core
    // (readsSideBySide).
    static size_t most() { return readsSideBySide(); }

    // The box the files are read for (thumbnailBox): reads asked from now
    // on ask for their pictures fitted into it.
    void setBox(FitBox box) { box_ = box; }
    // Asks for the read of cell's file unless it is asked for already,
    // most() reads are under way, or one is read alone. True when it is
    // under way (asked now or before).
    bool ask(int cell, const std::string& path, const std::string& lowerExt);
    bool asked(int cell) const;
    // How many reads are under way (asked and not taken).
    size_t underWay() const { return reads_.size(); }
    // Looks at every read under way (a read asked before a decoder was
    // ready for it goes to one as it comes ready, when looked at). A read
    // too large for its share counts as unanswered; once it is the first
    // under way it is asked for again alone, the others let go.
    void look();
    // As at the last look: cell's read has answered, take() would not wait.
    bool answered(int cell) const;
    // As at the last look: cell's read has not answered, though at least
    // one read was asked after it and every read asked after it has: it
    // takes longer than the files that follow it.
    bool overtaken(int cell) const;
    // The answer of cell's read, waiting for it if need be; a cell not
    // asked for is read now, alone. The read is let go.
    OpenedPixels take(int cell, const std::string& path, const std::string& lowerExt);
    // The descriptors that tell when the reads not answered at the last
    // look may have moved on (PictureReading::changes); valid until the
    // reads go (drop, take, or a look that reads one alone).
    std::vector<int> changes();
    // Lets every read go.
    void drop() { reads_.clear(); }

private:
    struct Read {
        int cell = 0;
        std::string path;
        std::string lowerExt;
        PictureReading reading;
        bool alone = false;        // read with the whole budget
        bool wantsAlone = false;   // too large for its share: to read alone
        bool answered = false;     // at the last look
        std::optional<OpenedPixels> answer;   // taken from the reading at a look
    };
    // A read of path with a share of the budget, or alone with all of it.
    Read readOf(int cell, const std::string& path, const std::string& lowerExt, bool alone) const;
    std::deque<Read>::iterator find(int cell);
    std::deque<Read>::const_iterator find(int cell) const;
    // In the order asked.
    std::deque<Read> reads_;
    FitBox box_;
};

// The size the picture takes in a cell: FitSize into the cell less 5.
void thumbnailSize(int32_t pictureW, int32_t pictureH, int32_t cellW, int32_t cellH, int32_t& outW, int32_t& outH);

// The bitmap objects a reduction leaves behind (the last one made): the
// one of the quality used holds the reduced copy, the other is emptied.
struct ThumbnailBitmaps {
    std::unique_ptr<cDIBSection> ThumbDib;
    std::unique_ptr<cAlphaDibSection> ThumbAlphaDib;
};

// The thumbnail of a picture for a cellW x cellH cell: a top-down 32-bit
// picture of the fitted size on background (red in the low byte), of the
// picture whole or of the source read for it.
DibRecord reduceToThumbnail(const BitsBuffer& picture, int32_t cellW, int32_t cellH, int16_t quality,
                            int32_t background, ThumbnailBitmaps& bitmaps);
DibRecord reduceToThumbnail(const ThumbnailSource& source, int32_t cellW, int32_t cellH, int16_t quality,
                            int32_t background, ThumbnailBitmaps& bitmaps);

// What a file that cannot be decoded shows: a plain frame with a cross, the
// size of the cell less 5, on background.
DibRecord placeholderThumbnail(int32_t cellW, int32_t cellH, int32_t background);

} // namespace tq::browser
