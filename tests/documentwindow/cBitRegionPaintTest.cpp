// The selection's outline as a document window paints it.
#include "document/cBitRegion.h"
#include "documentwindow/cBitRegionPaint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(cBitRegion, DrawToDCPaintsTheOutlineWithThePattern)
{
    cBitRegion sel;
    sel.Init(0, 0, 10, 10);
    sel.CreateRect(0, 0, 3, 2, 2, false);
    sel.setZoomFactor(2.0f);   // canvas square (0,0)-(6,4)
    sel.RotateBrush();         // brush 1: rows 120, 60, 30, ...

    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    DrawToDC(sel, img, 1, 1);   // outline of (1,1)-(7,5)
    const QRgb blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    auto at = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(0, 0), blue & 0xFFFFFFu);
    EXPECT_EQ(at(3, 3), blue & 0xFFFFFFu);   // inside, not on the frame
    // Device row 1 uses brush row 1 = 60 = 0011 1100: columns 2..5 white.
    EXPECT_EQ(at(1, 1), black & 0xFFFFFFu);
    EXPECT_EQ(at(2, 1), white & 0xFFFFFFu);
    EXPECT_EQ(at(6, 1), black & 0xFFFFFFu);
    EXPECT_EQ(at(7, 1), blue & 0xFFFFFFu);

    // Through a painter the same pixels come out.
    QImage viaPainter(8, 6, QImage::Format_RGB32);
    viaPainter.fill(QColor(0, 0, 255));
    {
        QPainter p(&viaPainter);
        DrawToDC(sel, p, 1, 1);
    }
    EXPECT_EQ(viaPainter, img);
}

} // namespace
} // namespace tq
