// The rows of an 8-bit RGB or RGBA PNG as the whole-stream decode
// (StraightPngWhole.cpp) takes them from its inflated image data: each row's
// filter undone against the row above, then the row placed as a document
// keeps it. The same bytes as the PNG library gives with the settings the
// straight decode asks of it (blue, green, red, a fourth byte of 0).
//
// Reads and writes run a little past a row's end, so every pointer handed
// here has kRowSlack bytes of room behind its row (the rows of a block
// lie inside it, the scratch rows are made that much longer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tq {

constexpr size_t kRowSlack = 16;

// Undoes the filter of one stored row of w pixels of bpp bytes (3 or 4):
// stored is the row as the image data holds it, its filter type first;
// prior the row above as already undone (zeros above the first). out
// receives the bpp * w bytes of the row. False for a filter type PNG does
// not define (out then holds nothing of use).
bool unfilterPngRow(const uint8_t* stored, const uint8_t* prior, uint8_t* out, int w, int bpp);

// The same for a row of any number of bytes a pixel (1 to 8: the high
// bytes of a 16-bit PNG's samples, whose filters never mix them with the low
// bytes), bytes bytes long, one byte at a time.
bool unfilterPngBytes(const uint8_t* stored, const uint8_t* prior, uint8_t* out, size_t bytes, int bpp);

// Writes w pixels of raw (red, green, blue and, with bpp 4, alpha) to dest
// as blue, green, red and 0; with a table, each colour sample v becomes
// table[v] (the display's gamma correction).
void placePngRow(const uint8_t* raw, uint8_t* dest, int w, int bpp, const uint8_t* table);

// Undoes the filters of h stored rows (rowBytes apart, each as
// unfilterPngRow takes it) and places row y at placed + y placedStride (as
// placePngRow does), each row once it is undone, one after another (a row
// needs the row above undone). Placing row y must not write over stored
// row y + 1 or any after it. False for a filter type PNG does not define
// (the rows placed before it are then of no use either).
bool unfilterAndPlacePngRows(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed,
                             size_t placedStride, const uint8_t* table);

// The same, on a thread of its own, following an inflate that stores the
// rows in order: the inflate says how many rows it has stored whole
// (stored), and the rows are undone and placed behind it, a batch at a
// time (the thread sleeps between batches: a stretch of work for each
// wake). Whoever makes one calls finish() or abandon() before the rows go;
// the destructor abandons. Where no thread can start, finish() does the
// work.
class PngRowsBehind {
public:
    PngRowsBehind(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed,
                  size_t placedStride, const uint8_t* table);
    ~PngRowsBehind();
    PngRowsBehind(const PngRowsBehind&) = delete;
    PngRowsBehind& operator=(const PngRowsBehind&) = delete;

    // Rows 0 .. rows - 1 are stored whole (rows only grows).
    void storedRows(int rows);
    // Once every row is stored: waits until they are placed; false for a
    // filter type PNG does not define.
    bool finish();
    // No more rows come: the thread stops where it is, and is waited for.
    void abandon();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tq
