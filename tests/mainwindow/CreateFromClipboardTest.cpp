// A picture pasted from another program (Edit > Create From Clipboard) is
// read as File > Open reads the same bytes from a file: the same picture,
// and, when it cannot be read, the same message and no document.
#include "CommandFixture.h"
#include "DyingDecoder.h"
#include "core/PictureMemory.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/decodes/DecodedPixels.h"

#include <QBuffer>
#include <QImage>

#include <fstream>

namespace tq {
namespace {

using testing::CommandFixture;

using Bytes = std::vector<uint8_t>;

// A w x h PNG, every pixel its own colour.
Bytes pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10 + 7 * x, 20 + 5 * y, 3 * x + y));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&out, "PNG"));
    return Bytes(bytes.begin(), bytes.end());
}

// Decoders that could decode nothing for want of memory.
OpenedPixels outOfMemoryDecode(const PictureRequest&, const PictureFile&, const PixelsMaker&)
{
    return refusedPicture({PictureRefusal::Kind::OutOfMemory, 0, 0});
}
const NamedPictureDecode outOfMemory{"out of memory", &outOfMemoryDecode};

struct CreateFromClipboard : CommandFixture {
    // The texts of the boxes shown since `before`.
    std::vector<std::string> shownSince(size_t before) const
    {
        std::vector<std::string> texts;
        for (size_t i = before; i < ports.messageBoxes.shown.size(); ++i)
            texts.push_back(ports.messageBoxes.shown[i].text);
        return texts;
    }
    // What File > Open says of the bytes as a file of that extension, and
    // what a paste of them in that type says; each makes no document.
    std::pair<std::vector<std::string>, std::vector<std::string>> openAndPaste(const Bytes& bytes, const char* ext,
                                                                               const char* type)
    {
        const std::string path = programDir.filePath(QStringLiteral("picture.%1").arg(ext)).toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const int documents = documentCount();
        size_t before = ports.messageBoxes.shown.size();
        main->openPictureFile(path, ext);
        const std::vector<std::string> opened = shownSince(before);
        EXPECT_EQ(documentCount(), documents) << "opened";
        before = ports.messageBoxes.shown.size();
        ports.clipboard.fromAnotherProgram = platform::ClipboardPicture{type, bytes};
        main->MenuExec("CREATEFROMCLIPBOARD");
        EXPECT_EQ(documentCount(), documents) << "pasted";
        std::filesystem::remove(path);
        return {opened, shownSince(before)};
    }
};

TEST_F(CreateFromClipboard, APastedPictureIsTheOpenedOne)
{
    const Bytes png = pngOf(5, 4);
    const std::string path = programDir.filePath(QStringLiteral("picture.png")).toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    main->openPictureFile(path, "png");
    ports.clipboard.fromAnotherProgram = platform::ClipboardPicture{"image/png", png};
    main->MenuExec("CREATEFROMCLIPBOARD");
    ASSERT_EQ(documentCount(), 2);
    const auto docs = fImage::loadedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0]->Bits(), docs[1]->Bits());
    EXPECT_EQ(docs[1]->Bits().width(), 5);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

TEST_F(CreateFromClipboard, EveryRefusalSaysWhatOpenSays)
{
    // Its IHDR cut short.
    Bytes damaged = pngOf(40, 30);
    damaged.resize(30);
    // A screen 40000 pixels wide holding a picture of one pixel: clear
    // code, colour 0, end code, three bits each.
    Bytes wideGif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x9C, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
    wideGif.insert(wideGif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});

    struct Case {
        const char* name;
        Bytes bytes;
        const char* ext;
        const char* type;
        uint64_t budget;          // 0: the machine's
        const char* decode;       // a decoder double, or the program's own
        std::string said;         // empty: the budget's message for 40 x 30, as it stands then
    };
    const Case cases[] = {
        {"damaged", damaged, "png", "image/png", 0, nullptr, kLoadErrorText},
        {"a side past the limit", wideGif, "gif", "image/gif", 0, nullptr,
         "This picture is too large to open: 40000 x 1 pixels; a side may have at most 32767 pixels."},
        // 40 x 30 pixels need 4800 bytes.
        {"over the memory budget", pngOf(40, 30), "png", "image/png", 4799, nullptr, ""},
        // A claim no limit of the program's bears out is not believed.
        {"a decoder's unfounded out-of-memory claim", pngOf(4, 3), "png", "image/png", 0, "out of memory",
         kLoadErrorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t budget = pictureMemoryBudget();
        if (c.budget) setPictureMemoryBudget(c.budget);
        std::optional<testing::PlacedDecoders> decoders;
        if (c.decode) decoders.emplace(c.decode);
        const std::string said = c.said.empty() ? pictureTooLargeToOpenText(40, 30) : c.said;
        const auto [opened, pasted] = openAndPaste(c.bytes, c.ext, c.type);
        setPictureMemoryBudget(budget);
        EXPECT_EQ(opened, std::vector<std::string>{said});
        EXPECT_EQ(pasted, opened);
    }
}

} // namespace
} // namespace tq
