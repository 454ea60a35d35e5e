// The clipboard's picture is read as a picture file is: the bytes another
// program offers are decoded in a decoder, never in the program, and come in
// with 0 in every marker byte; a picture that cannot be read is said so in
// the words of an open (tests/mainwindow/CreateFromClipboardTest.cpp holds
// them to an open's).
#include "DyingDecoder.h"
#include "program/ClipboardPicture.h"
#include "program/ProgramContext.h"
#include "core/PictureMemory.h"
#include "support/TestPorts.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tq {
namespace {

// Refuses every file, as a decoder that could read none would.
OpenedPixels refusingDecode(const PictureRequest&, const PictureFile&, const PixelsMaker&) { return refusedPicture(); }
const NamedPictureDecode refusing{"refusing", &refusingDecode};

// A 2 x 1 PNG as another program offers it, with alpha: opaque red, and a
// half-transparent (green 100, blue 50) whose colour is taken as it is.
platform::ClipboardPicture anotherProgramsPng()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 100, 50, 128));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&out, "PNG"));
    return {"image/png", std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

TEST(ClipboardPicture, AnotherProgramsPictureIsReadByADecoder)
{
    ScopedContext context;
    platform::TestPorts ports;
    ports.clipboard.fromAnotherProgram = anotherProgramsPng();
    const std::optional<DibRecord> got = readClipboardPicture();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->width, 2);
    ASSERT_EQ(got->height, 1);
    EXPECT_EQ(got->bits, (std::vector<uint8_t>{0, 0, 255, 0, 50, 100, 0, 0}));

    // Decoders that read nothing: nothing is read in their place, and the
    // user is told.
    {
        testing::PlacedDecoders decoders("refusing");
        EXPECT_FALSE(readClipboardPicture());
    }
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, kLoadErrorText);

    // 2 x 1 pixels need 8 bytes.
    setPictureMemoryBudget(7);
    EXPECT_FALSE(readClipboardPixels());
    ASSERT_EQ(ports.messageBoxes.shown.size(), 2u);
    EXPECT_EQ(ports.messageBoxes.shown[1].text.rfind("This picture is too large to open: 2 x 1 pixels", 0), 0u)
        << ports.messageBoxes.shown[1].text;
}

} // namespace
} // namespace tq
