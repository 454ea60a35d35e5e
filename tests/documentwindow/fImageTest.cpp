/*
 * Checks how a document window holds its picture: CreateBlank makes a zeroed, bordered buffer and
 * its header, Bits and setBits pass copies and refuse another size, and SetPicture and PPicture
 * take a Qt image and reset the selection. recorded attaches a view, before the call it watches,
 * that counts undo snapshots and keeps their label.
 */
#include "documentwindow/WindowRecording.h"
#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"

#include <QProgressBar>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tq {
namespace {

using testing::recorded;

// A 3 x 2 picture as Qt holds it, alpha 0xFF everywhere.
QImage picture3x2()
{
    // Red is 10x + 1, green 20y + 2 and blue 100 + x + 3y, so every pixel and channel holds a
    // different value and a swapped channel or mirrored row shows at once.
    QImage img(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgba(10 * x + 1, 20 * y + 2, 100 + x + 3 * y, 255));
    return img;
}

void expectMarginZero(const BitsBuffer& b)
{
    // The buffer has a two-pixel border on each side, so the loops run from -2 to width + 1 and
    // height + 1 and skip the picture itself.
    for (int y = -2; y <= b.height() + 1; ++y)
        for (int x = -2; x <= b.width() + 1; ++x) {
            if (x >= 0 && x < b.width() && y >= 0 && y < b.height()) continue;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(b.at(c, x, y), 0) << c << "," << x << "," << y;
        }
}

} // namespace

TEST(fImagePixels, CreateBlankOneByOne)
{
    fImage doc;
    EXPECT_FALSE(doc.BMExists);
    doc.CreateBlank(1, 1);
    EXPECT_TRUE(doc.BMExists);
    const BitsBuffer b = doc.Bits();
    ASSERT_TRUE(b.allocated());
    EXPECT_EQ(b.width(), 1);
    EXPECT_EQ(b.height(), 1);
    // A 1 x 1 picture with its border is 5 x 5 pixels of 4 bytes: 5 * 5 * 4 = 100.
    EXPECT_EQ(b.byteSize(), 100u);
    for (size_t i = 0; i < b.byteSize(); ++i) ASSERT_EQ(b.data()[i], 0);
    const BitsHeader& h = doc.Header();
    EXPECT_EQ(h.biSize, 40);
    EXPECT_EQ(h.biWidth, 5);
    // The header describes the bordered buffer; in the bitmap-header convention a negative height
    // marks rows stored top down.
    EXPECT_EQ(h.biHeight, -5);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(doc.ImageRect(), (RectI{0, 0, 1, 1}));
    EXPECT_EQ(doc.PictureWidth(), 1);
    EXPECT_EQ(doc.PictureHeight(), 1);
}

TEST(fImagePixels, CreateBlankRefusesSidesBelowOne)
{
    fImage doc;
    doc.CreateBlank(0, 10);
    EXPECT_FALSE(doc.BMExists);
    doc.CreateBlank(4, 3);
    BitsBuffer b = doc.Bits();
    // A mark in one pixel shows below that each refused call left the earlier pixels in place
    // rather than clearing them.
    b.at(2, 1, 1) = 99;
    doc.setBits(b);
    const struct {
        int w, h;
    } bad[] = {{0, 10}, {10, -1}, {-3, -3}, {0, 0}, {40000, 2}};
    for (const auto& s : bad) {
        doc.CreateBlank(s.w, s.h);
        EXPECT_TRUE(doc.BMExists);
        EXPECT_EQ(doc.Bits(), b) << s.w << "x" << s.h;
        EXPECT_EQ(doc.PictureWidth(), 4);
        EXPECT_EQ(doc.PictureHeight(), 3);
        EXPECT_EQ(doc.Header(), BitsHeader::forBuffer(4, 3));
    }
}

TEST(fImagePixels, BitsWithoutAPicture)
{
    fImage doc;
    EXPECT_FALSE(doc.Bits().allocated());
    // Without a picture the pixels are not taken, so setBits cannot create a document.
    doc.setBits(BitsBuffer(2, 2));
    EXPECT_FALSE(doc.BMExists);
    EXPECT_FALSE(doc.Bits().allocated());
    EXPECT_EQ(doc.PictureWidth(), 0);
}

TEST(fImagePixels, BitsAreCopiesAndAnotherSizeIsRefused)
{
    fImage doc;
    doc.CreateBlank(3, 2);
    BitsBuffer b = doc.Bits();
    b.at(0, 0, 0) = 7;
    EXPECT_EQ(doc.Bits().at(0, 0, 0), 0);   // reading gave a copy
    doc.setBits(b);
    b.at(0, 0, 0) = 8;
    EXPECT_EQ(doc.Bits().at(0, 0, 0), 7);   // writing kept a copy

    // A 5 x 5 buffer on a 3 x 2 picture returns false and leaves pixels, header and size as they
    // were.
    EXPECT_FALSE(doc.setBits(BitsBuffer(5, 5)));
    EXPECT_EQ(doc.Bits().width(), 3);
    EXPECT_EQ(doc.Header(), BitsHeader::forBuffer(3, 2));
    EXPECT_EQ(doc.PictureWidth(), 3);
    EXPECT_EQ(doc.PictureHeight(), 2);
}

// Pixels of another size never become the document's: its size lives in the
// holder and the header, which only TakeNewPicture changes.
TEST(fImagePixels, SetBitsRefusesAnotherSize)
{
    fImage doc;
    EXPECT_FALSE(doc.setBits(BitsBuffer(5, 4)));   // no picture yet
    doc.CreateBlank(5, 4);
    BitsBuffer same(5, 4);
    same.fill(9);
    EXPECT_TRUE(doc.setBits(same));
    for (const auto& [w, h] : {std::pair{9, 9}, std::pair{4, 4}, std::pair{5, 5}, std::pair{0, 0}})
        EXPECT_FALSE(doc.setBits(BitsBuffer(w, h))) << w << " x " << h;
    EXPECT_FALSE(doc.setBits(BitsBuffer()));
    EXPECT_EQ(doc.Bits(), same);
    EXPECT_EQ(doc.PictureWidth(), 5);
}

TEST(fImagePixels, SetPictureTakesThreeByTwoWithZeroMarginAndMarker)
{
    fImage doc;
    const auto& seen = recorded(doc);
    { const Region r = Region::rect(0, 0, 1, 1); doc.BitsRegion.setRegion(&r); }
    doc.iSrc.AutoRedraw = true;
    doc.iSrc.setPicture(picture3x2());
    bool saveundo = false;
    doc.hSB->show();
    doc.SetPicture(saveundo);

    EXPECT_TRUE(doc.BMExists);
    EXPECT_EQ(doc.PictureWidth(), 3);
    EXPECT_EQ(doc.PictureHeight(), 2);
    EXPECT_EQ(doc.Header(), BitsHeader::forBuffer(3, 2));
    EXPECT_EQ(doc.ImageRect(), (RectI{0, 0, 3, 2}));
    EXPECT_TRUE(doc.hSB->isHidden());
    const BitsBuffer b = doc.Bits();
    ASSERT_EQ(b.width(), 3);
    ASSERT_EQ(b.height(), 2);
    expectMarginZero(b);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Channel 0 holds blue, 1 green and 2 red; channel 3 is 0 although every source pixel
            // has alpha 255.
            EXPECT_EQ(b.at(0, x, y), 100 + x + 3 * y);
            EXPECT_EQ(b.at(1, x, y), 20 * y + 2);
            EXPECT_EQ(b.at(2, x, y), 10 * x + 1);
            EXPECT_EQ(b.at(3, x, y), 0) << "marker at " << x << "," << y;
        }
    // The selection is reset to the whole picture with nothing selected.
    EXPECT_TRUE(doc.BitsRegion.IsEmptyRegion());
    EXPECT_EQ(doc.BitsRegion.RegionMain()->boundingBox(), (RectI{0, 0, 3, 2}));
    // The holder's picture is emptied but it keeps its size.
    EXPECT_TRUE(doc.iSrc.Picture.isNull());
    EXPECT_EQ(doc.iSrc.Width, 3);
    EXPECT_EQ(seen.snapshots, 0);
}

TEST(fImagePixels, SetPictureWithUndoLabelsTheStep)
{
    fImage doc;
    const auto& seen = recorded(doc);
    doc.iSrc.setPicture(picture3x2());
    bool saveundo = true;
    doc.SetPicture(saveundo);
    EXPECT_EQ(seen.snapshots, 1);
    EXPECT_EQ(seen.label, "Update from Layers");
}

TEST(fImagePixels, SetPictureOfAnEmptyHolderGivesBlackOfItsSize)
{
    fImage doc;
    // The holder has a 4 x 3 size but no picture; SetPicture then gives an all-zero buffer of that
    // size.
    doc.iSrc.move(0, 0, 4, 3);
    bool saveundo = false;
    doc.SetPicture(saveundo);
    EXPECT_TRUE(doc.BMExists);
    EXPECT_EQ(doc.Bits(), BitsBuffer(4, 3));

    fImage none;   // a holder without a size holds nothing to take
    none.SetPicture(saveundo);
    EXPECT_FALSE(none.BMExists);
}

TEST(fImagePixels, SelectionSurvivesCreateBlankButNotPPicture)
{
    fImage doc;
    doc.CreateBlank(5, 5);
    doc.BitsRegion.Init(0, 0, 5, 5);
    { const Region r = Region::rect(1, 1, 3, 3); doc.BitsRegion.setRegion(&r); }
    // CreateBlank with a new size keeps the selection, while PPicture below replaces it with the
    // whole 3 x 2 picture and nothing selected.
    doc.CreateBlank(6, 6);
    EXPECT_FALSE(doc.BitsRegion.IsEmptyRegion());
    doc.PPicture(picture3x2());
    EXPECT_TRUE(doc.BitsRegion.IsEmptyRegion());
    EXPECT_EQ(doc.BitsRegion.RegionMain()->boundingBox(), (RectI{0, 0, 3, 2}));
    EXPECT_EQ(doc.BitsRegion.walkRegion(), doc.BitsRegion.RegionMain());
    EXPECT_EQ(doc.PictureWidth(), 3);
    // Channel 2 of pixel (2, 1) is red, 10 * 2 + 1 = 21; the marker channel stays 0.
    EXPECT_EQ(doc.Bits().at(2, 2, 1), 21);
    EXPECT_EQ(doc.Bits().at(3, 2, 1), 0);
}

TEST(fImagePixels, PPictureOfAnEmptyPictureClearsTheDocument)
{
    fImage doc;
    doc.CreateBlank(3, 3);
    // A null image empties the document instead of being refused.
    doc.PPicture(QImage());
    EXPECT_FALSE(doc.BMExists);
    EXPECT_FALSE(doc.PictureExists());
    EXPECT_EQ(doc.PictureWidth(), 0);
    EXPECT_FALSE(doc.Bits().allocated());
}

TEST(fImagePixels, ProgressBoxStartsHiddenWithAnEmptyBar)
{
    fImage doc;
    EXPECT_TRUE(doc.picPb->isHidden());
    // The bar runs from 0 to 100 and sits inside the box, so hiding the box hides it too.
    EXPECT_EQ(doc.cFilterProgress->value(), 0);
    EXPECT_EQ(doc.cFilterProgress->maximum(), 100);
    EXPECT_EQ(doc.cFilterProgress->parentWidget(), doc.picPb);
}

} // namespace tq
