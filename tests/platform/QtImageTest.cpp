#include "platform/QtImage.h"

#include <gtest/gtest.h>

namespace tq::platform {

TEST(QtImage, PicturesFromQtGetZeroMarkersAndKeepTheirColours)
{
    // 3 x 2, every pixel distinct; Qt stores 0xFF in the fourth byte.
    QImage img(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgba(10 * x + 1, 20 * y + 2, 30 + x + y, 255));
    const DibRecord r = dibFromImage(img);
    ASSERT_EQ(r.width, 3);
    ASSERT_EQ(r.height, 2);
    EXPECT_EQ(r.header, BitsHeader::forDib(3, 2));
    ASSERT_EQ(r.bits.size(), 24u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = r.row(y) + 4 * x;
            EXPECT_EQ(p[0], 30 + x + y);    // blue
            EXPECT_EQ(p[1], 20 * y + 2);    // green
            EXPECT_EQ(p[2], 10 * x + 1);    // red
            EXPECT_EQ(p[3], 0);             // marker
        }
    const QImage back = imageFromDib(r);
    ASSERT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixel(2, 1), img.pixel(2, 1));
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 255);
}

TEST(QtImage, NullAndIndexedImages)
{
    EXPECT_EQ(dibFromImage(QImage()).width, 0);
    EXPECT_TRUE(dibFromImage(QImage()).bits.empty());
    EXPECT_TRUE(imageFromDib(DibRecord{}).isNull());

    QImage mono(2, 1, QImage::Format_Indexed8);
    mono.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    mono.setPixel(0, 0, 0);
    mono.setPixel(1, 0, 1);
    const DibRecord r = dibFromImage(mono);
    EXPECT_EQ(r.bits, (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 0, 0}));
}

// A smaller picture made from a bordered buffer's rows where they lie: the
// rows are found past the margins, the markers (255 here, as a lifted clip
// has them) never reach the image, and the image holds its own pixels, not
// a view of the buffer's.
TEST(QtImage, ASmallerPictureIsMadeFromTheBuffersOwnRows)
{
    // 4 x 2: the left half red, the right half blue; the margins white.
    BitsBuffer pixels(4, 2);
    pixels.fill(0xFF);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = pixels.pixel(x, y);
            p[0] = x < 2 ? 0 : 200;
            p[1] = 0;
            p[2] = x < 2 ? 200 : 0;
            p[3] = 255;
        }

    const QImage half = smallerImageOfPixels(pixels, QSize(2, 1));
    ASSERT_EQ(half.size(), QSize(2, 1));
    EXPECT_EQ(half.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(half.pixel(1, 0), qRgb(0, 0, 200));

    const QImage same = smallerImageOfPixels(pixels, QSize(4, 2));
    ASSERT_EQ(same.size(), QSize(4, 2));
    pixels.fill(0);
    EXPECT_EQ(same.pixel(3, 1), qRgb(0, 0, 200)) << "the image still read the buffer";

    struct Refused {
        const char* why;
        BitsBuffer pixels;
        QSize size;
    };
    const Refused refused[] = {
        {"no picture", BitsBuffer(), QSize(1, 1)},
        {"an empty size", BitsBuffer(4, 2), QSize(0, 1)},
        {"wider than the picture", BitsBuffer(4, 2), QSize(5, 2)},
        {"taller than the picture", BitsBuffer(4, 2), QSize(4, 3)},
    };
    for (const Refused& r : refused) EXPECT_TRUE(smallerImageOfPixels(r.pixels, r.size).isNull()) << r.why;
}

} // namespace tq::platform

