// The current stamp: the built-in pictures, the Stamps folder listing and
// choice, StampBits, and the mask colour swatch.
#include "ChildProcess.h"
#include "CancelledWaits.h"
#include "DyingDecoder.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/Folders.h"
#include "platform/QtImage.h"
#include "support/TestPorts.h"
#include "widgets/ColourSwatch.h"
#include "tools/StampPictures.h"
#include "tools/ToolOptionPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>

namespace tq::tools {
namespace {

namespace fs = std::filesystem;

// A w x h picture in one colour with a mark at its top-left pixel.
QImage picture(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixel(0, 0, qRgb(1, 2, 3));
    return img;
}

void writeGif(const fs::path& path, const QImage& img)
{
    ASSERT_TRUE(mBitmap::SaveImageFile(path.string(), "gif", platform::dibFromImage(img)));
}

void writeText(const fs::path& path, const char* text) { std::ofstream(path) << text; }

// Stamp pixel (x, y) as a colour, red in the low byte.
int32_t stampPixel(int x, int y)
{
    const BitsBuffer& b = StampBits();
    return b.at(2, x, y) + 256 * b.at(1, x, y) + 65536 * b.at(0, x, y);
}

struct Stamps : ::testing::Test {
    QTemporaryDir programDir;
    fs::path program{programDir.path().toStdString()};
    fs::path stamps{program / "Stamps"};
    ScopedContext context;
    platform::TestPorts ports;
    std::unique_ptr<ToolOptionPanel> panel;

    void SetUp() override
    {
        platform::setProgramFolder(program.string());
        programSettings() = defaultSettings(program);
    }
    void makePanel()
    {
        panel = std::make_unique<ToolOptionPanel>();
        panel->show();
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> e;
        for (int i = 0; i < panel->cbStamps->count(); ++i) e.push_back(panel->cbStamps->itemText(i).toStdString());
        return e;
    }
};

} // namespace

TEST_F(Stamps, BuiltInStampsHaveTheirSizes)
{
    makePanel();
    // The window's load makes built-in stamp 1 current.
    EXPECT_EQ(StampBits().width(), 48);
    EXPECT_EQ(StampBits().height(), 48);
    ASSERT_EQ(panel->icStamp->count(), 9);
    for (int n = 1; n <= 9; ++n) {
        panel->icStamp->setCurrentIndex(n - 1);
        panel->icStamp_Click();
        const int side = n == 2 || n == 3 ? 100 : 48;
        EXPECT_EQ(StampBits().width(), side) << n;
        EXPECT_EQ(StampBits().height(), side) << n;
        // The pixels are the picture's; a corner of every stamp is white
        // background, and the picture is not blank.
        EXPECT_EQ(stampPixel(0, 0), 0xFFFFFF) << n;
        const QImage img = builtInStamp(n);
        EXPECT_EQ(stampPixel(side / 2, side / 2),
                  qRed(img.pixel(side / 2, side / 2)) + 256 * qGreen(img.pixel(side / 2, side / 2)) +
                      65536 * qBlue(img.pixel(side / 2, side / 2)))
            << n;
        EXPECT_EQ(panel->GetStampBits(), StampBits()) << n;
    }
}

TEST_F(Stamps, FolderListsItsDecodablePicturesAndTheFirstBecomesCurrent)
{
    fs::create_directories(stamps / "dir.gif");
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "rose.bmp").string()), "BMP"));
    writeGif(stamps / "star.gif", picture(12, 16, qRgb(0, 0, 255)));
    writeText(stamps / "broken.bmp", "not a picture at all");
    writeText(stamps / "notes.txt", "stamps");
    makePanel();
    panel->Stamp_Init();
    EXPECT_EQ(entries(), (std::vector<std::string>{"rose", "star"}));
    // rose replaced built-in stamp 1.
    EXPECT_EQ(StampBits().width(), 30);
    EXPECT_EQ(StampBits().height(), 20);
    EXPECT_EQ(stampPixel(5, 5), 200);
    EXPECT_EQ(stampPixel(0, 0), 1 + 256 * 2 + 65536 * 3);
    // The "Defined" list still shows item 1.
    EXPECT_EQ(panel->icStamp->currentIndex(), 0);

    panel->cbStamps->setCurrentIndex(1);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 12);
    EXPECT_EQ(stampPixel(4, 4), 0xFF0000);

    // A file spoilt after the listing keeps the stamp as it was and leaves
    // the list, which shows the stamp's entry again.
    writeText(stamps / "rose.bmp", "spoilt");
    panel->cbStamps->setCurrentIndex(0);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 12);
    EXPECT_EQ(stampPixel(4, 4), 0xFF0000);
    EXPECT_EQ(entries(), std::vector<std::string>{"star"});
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);
    EXPECT_EQ(panel->flStamps, std::vector<std::string>{"star.gif"});
}

// Listing reads a few bytes of each file; a picture is decoded when it is
// chosen, once: a 4000 x 4000 stamp is not decoded twice at start-up.
TEST_F(Stamps, ListingDecodesNothingAndABadPictureLeavesWhenChosen)
{
    fs::create_directories(stamps);
    writeText(stamps / "a-cut.gif", "GIF89a and then nothing a decoder could use");
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "b-rose.bmp").string()), "BMP"));
    writeText(stamps / "c-cut.bmp", "BM.............\x28 but no picture");
    writeGif(stamps / "d-star.gif", picture(12, 16, qRgb(0, 0, 255)));
    makePanel();
    panel->Stamp_Init();
    // The header is all the listing looks at.
    EXPECT_EQ(entries(), (std::vector<std::string>{"a-cut", "b-rose", "d-star"}));
    // Nothing decoded yet: built-in stamp 1 is the picture until the stamp
    // is needed, and the first entry is shown chosen.
    EXPECT_TRUE(programContext().PendingStamp);
    EXPECT_EQ(panel->iStamp.width, 48);
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);

    // Needed: the first entry does not decode and leaves; the next is taken.
    EXPECT_EQ(StampBits().width(), 30);
    EXPECT_FALSE(programContext().PendingStamp);
    EXPECT_EQ(entries(), (std::vector<std::string>{"b-rose", "d-star"}));
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);

    // A built-in choice, then a file that no longer decodes: the built-in
    // stamp stays, the file leaves, the list shows the entry it showed.
    panel->icStamp->setCurrentIndex(1);
    panel->icStamp_Click();
    writeText(stamps / "d-star.gif", "GIF89a spoilt");
    panel->cbStamps->setCurrentIndex(1);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 100);
    EXPECT_EQ(entries(), std::vector<std::string>{"b-rose"});
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);
}

// A stamp file that became a FIFO after the listing is neither waited on
// by the header check nor by the decode when it is chosen: it leaves the
// list like any file that does not decode, and the stamp stays.
TEST_F(Stamps, AFileThatBecameAFifoLeavesWithoutBeingWaitedOn)
{
    fs::create_directories(stamps);
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "b-rose.bmp").string()), "BMP"));
    writeGif(stamps / "d-star.gif", picture(12, 16, qRgb(0, 0, 255)));
    makePanel();
    panel->Stamp_Init();
    ASSERT_EQ(entries(), (std::vector<std::string>{"b-rose", "d-star"}));
    ASSERT_EQ(StampBits().width(), 30);
    fs::remove(stamps / "d-star.gif");
    ASSERT_EQ(::mkfifo((stamps / "d-star.gif").c_str(), 0600), 0);
    testing::expectZeroFromAChild([&] {
        if (stampHeaderSound((stamps / "d-star.gif").string())) return 1;
        panel->cbStamps->setCurrentIndex(1);
        panel->cbStamps_Click();
        return entries() == std::vector<std::string>{"b-rose"} && StampBits().width() == 30 ? 0 : 2;
    });
}

// A stamp file whose decode dies leaves the list like a file that does not
// decode, whether it is the first file, taken when the stamp is first
// needed, or one chosen later; the stamp stays and the next file is taken.
// The platform's loader reads stamps by their content, whatever their name.
TEST_F(Stamps, AFileWhoseDecodeDiesLeavesAndTheNextIsTaken)
{
    testing::DyingDecoders decoders;
    fs::create_directories(stamps);
    // Sound pictures all: only a decoder process refuses those that die.
    ASSERT_TRUE(picture(40, 10, qRgb(0, 90, 0)).save(QString::fromStdString((stamps / "a-dies.bmp").string()), "BMP"));
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "b-rose.bmp").string()), "BMP"));
    writeGif(stamps / "c-dies.gif", picture(14, 6, qRgb(0, 90, 0)));
    writeGif(stamps / "d-star.gif", picture(12, 16, qRgb(0, 0, 255)));
    makePanel();
    panel->Stamp_Init();
    ASSERT_EQ(entries(), (std::vector<std::string>{"a-dies", "b-rose", "c-dies", "d-star"}));

    EXPECT_EQ(StampBits().width(), 30);
    EXPECT_EQ(stampPixel(5, 5), 200);
    EXPECT_EQ(entries(), (std::vector<std::string>{"b-rose", "c-dies", "d-star"}));
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);

    panel->cbStamps->setCurrentIndex(1);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 30);
    EXPECT_EQ(stampPixel(5, 5), 200);
    EXPECT_EQ(entries(), (std::vector<std::string>{"b-rose", "d-star"}));
    EXPECT_EQ(panel->cbStamps->currentIndex(), 0);

    panel->cbStamps->setCurrentIndex(1);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 12);
    EXPECT_EQ(stampPixel(4, 4), 0xFF0000);
    EXPECT_EQ(panel->cbStamps->currentIndex(), 1);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// A stamp file whose decoder hangs holds nothing up: the start-up choice
// read when the Stamp frame shows, or a file chosen in the list, shows the
// wait box, and cancelled there the file stays listed and chosen, without
// a word, and nothing is stamped (not the stamp of before either) until it
// is read. The next need of the stamp reads it: then it becomes the stamp,
// or, when it does not decode, leaves the list and the stamp of before
// comes back with its entry and preview.
TEST_F(Stamps, AReadCancelledKeepsTheFileChosenAndReadsItWhenNeeded)
{
    fs::create_directories(stamps);
    // Sound pictures all: only a decoder process holds up those that hang.
    ASSERT_TRUE(picture(40, 10, qRgb(0, 90, 0)).save(QString::fromStdString((stamps / "a-hangs.bmp").string()), "BMP"));
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "b-rose.bmp").string()), "BMP"));
    writeGif(stamps / "c-hangs.gif", picture(14, 6, qRgb(0, 90, 0)));
    const std::vector<std::string> all{"a-hangs", "b-rose", "c-hangs"};
    for (const bool spoilt : {false, true}) {
        SCOPED_TRACE(spoilt ? "the file no longer decodes when needed" : "the file decodes when needed");
        ScopedContext next;
        platform::TestPorts nextPorts;
        programSettings() = defaultSettings(program);
        writeGif(stamps / "c-hangs.gif", picture(14, 6, qRgb(0, 90, 0)));
        ToolOptionPanel p;
        p.show();
        const auto listed = [&p] {
            std::vector<std::string> e;
            for (int i = 0; i < p.cbStamps->count(); ++i) e.push_back(p.cbStamps->itemText(i).toStdString());
            return e;
        };
        std::optional<testing::HangingDecoders> decoders(std::in_place);
        p.Stamp_Init();
        p.Tool_Frame();
        {
            testing::CancelWaits cancel(nextPorts.timers);
            p.Stamp->show();
            EXPECT_EQ(cancel.boxes, 1);
        }
        EXPECT_EQ(listed(), all);
        EXPECT_EQ(p.cbStamps->currentIndex(), 0);
        EXPECT_TRUE(programContext().PendingStamp);
        EXPECT_FALSE(programContext().StampBits.allocated()) << "built-in stamp 1 is not the one chosen";
        EXPECT_TRUE(p.iStampD->pixmap().isNull());

        p.cbStamps->setCurrentIndex(1);
        p.cbStamps_Click();
        EXPECT_FALSE(programContext().PendingStamp);
        EXPECT_EQ(programContext().StampBits.width(), 30);
        const QImage rosePreview = p.iStampD->pixmap().toImage();

        {
            testing::CancelWaits cancel(nextPorts.timers, 2);
            p.cbStamps->setCurrentIndex(2);
            p.cbStamps_Click();
            EXPECT_EQ(cancel.boxes, 1);
            // Needed again while its decoder still hangs: asked, cancelled.
            EXPECT_FALSE(StampBits().allocated());
            EXPECT_EQ(cancel.boxes, 2);
        }
        EXPECT_EQ(listed(), all);
        EXPECT_EQ(p.cbStamps->currentIndex(), 2);
        EXPECT_TRUE(programContext().PendingStamp);
        EXPECT_TRUE(p.iStampD->pixmap().isNull());

        decoders.reset();
        if (spoilt) writeText(stamps / "c-hangs.gif", "GIF89a spoilt");
        if (!spoilt) {
            EXPECT_EQ(StampBits().width(), 14);
            EXPECT_EQ(stampPixel(4, 4), 90 * 256);
            EXPECT_EQ(listed(), all);
            EXPECT_EQ(p.cbStamps->currentIndex(), 2);
            EXPECT_FALSE(p.iStampD->pixmap().isNull());
        } else {
            EXPECT_EQ(StampBits().width(), 30);
            EXPECT_EQ(stampPixel(5, 5), 200);
            EXPECT_EQ(listed(), (std::vector<std::string>{"a-hangs", "b-rose"}));
            EXPECT_EQ(p.cbStamps->currentIndex(), 1);
            EXPECT_EQ(p.iStampD->pixmap().toImage(), rosePreview);
        }
        EXPECT_FALSE(programContext().PendingStamp);
        EXPECT_TRUE(nextPorts.messageBoxes.shown.empty());
    }
}

// A choice made while a stamp file is still read stands: a file that does
// not decode, chosen then, leaves the list, and the file read first, then
// cancelled, stays listed where that left it; the stamp stays as it was.
TEST_F(Stamps, AChoiceMadeWhileAFileIsReadStands)
{
    testing::HangingDecoders decoders;
    fs::create_directories(stamps);
    writeText(stamps / "a-cut.gif", "GIF89a and then nothing a decoder could use");
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "b-rose.bmp").string()), "BMP"));
    writeGif(stamps / "c-hangs.gif", picture(14, 6, qRgb(0, 90, 0)));
    makePanel();
    panel->Stamp_Init();
    panel->icStamp->setCurrentIndex(1);
    panel->icStamp_Click();
    ASSERT_EQ(entries(), (std::vector<std::string>{"a-cut", "b-rose", "c-hangs"}));

    {
        testing::ActDuringAWait user(ports.timers, [&] {
            panel->cbStamps->setCurrentIndex(0);
            panel->cbStamps_Click();
        });
        panel->cbStamps->setCurrentIndex(2);
        panel->cbStamps_Click();
        EXPECT_TRUE(user.cancelled);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"b-rose", "c-hangs"}));
    EXPECT_EQ(panel->flStamps, (std::vector<std::string>{"b-rose.bmp", "c-hangs.gif"}));
    EXPECT_EQ(StampBits().width(), 100);
    EXPECT_EQ(panel->cbStamps->currentIndex(), -1);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// The stamp waiting at start-up is made current when its preview is shown,
// and dropped unread when another stamp is chosen first.
TEST_F(Stamps, TheStartUpStampIsDecodedWhenFirstNeeded)
{
    fs::create_directories(stamps);
    ASSERT_TRUE(picture(30, 20, qRgb(200, 0, 0)).save(QString::fromStdString((stamps / "rose.bmp").string()), "BMP"));
    makePanel();
    panel->Stamp_Init();
    ASSERT_TRUE(programContext().PendingStamp);
    panel->Tool_Frame();
    panel->Stamp->show();
    EXPECT_FALSE(programContext().PendingStamp);
    EXPECT_EQ(panel->iStamp.width, 30);
    EXPECT_EQ(programContext().StampBits.width(), 30);
    ASSERT_FALSE(panel->iStampD->pixmap().isNull());
    EXPECT_EQ(panel->iStampD->pixmap().size(), panel->iStampD->size());

    ScopedContext next;
    platform::TestPorts nextPorts;
    programSettings() = defaultSettings(program);
    ToolOptionPanel again;
    again.Stamp_Init();
    ASSERT_TRUE(programContext().PendingStamp);
    again.icStamp->setCurrentIndex(2);
    again.icStamp_Click();
    EXPECT_FALSE(programContext().PendingStamp);
    EXPECT_EQ(again.iStamp.width, 100);
    EXPECT_EQ(StampBits().width(), 100);
}

// A stamp file's header is read in a decoder, as any picture's, by its
// content as the stamp is read: a bitmap, GIF or icon whose sides can be
// read is a stamp, whatever its name; a header cut short, a cursor, an icon
// of no picture or one whose picture lies past the end is not.
TEST_F(Stamps, HeaderChecksByKind)
{
    fs::create_directories(stamps);
    const auto file = [&](const char* name, const std::string& bytes) {
        std::ofstream(stamps / name, std::ios::binary) << bytes;
        return (stamps / name).string();
    };
    const auto saved = [&](const char* name, const char* format) {
        const fs::path path = stamps / (std::string("saved-") + name);
        if (std::string(format) == "GIF") writeGif(path, picture(5, 3, qRgb(9, 9, 9)));
        else picture(5, 3, qRgb(9, 9, 9)).save(QString::fromStdString(path.string()), format);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string bmp = saved("bmp", "BMP"), gif = saved("gif", "GIF"), ico = saved("ico", "ICO");
    ASSERT_GT(ico.size(), 22u);
    std::string cursor = ico, farIcon = ico;
    std::string noImage(18, '\0');   // an icon header that names no image
    noImage[2] = 1;
    cursor[2] = 2;
    farIcon[21] = char(0x7F);   // its picture's start far past the end
    struct Case {
        const char* name;
        std::string bytes;
        bool sound;
    };
    const Case cases[] = {
        {"a.bmp", bmp, true},
        {"b.bmp", bmp.substr(0, 18), false},   // the information header cut before the sides
        {"c.bmp", "BM", false},
        {"d.gif", gif, true},
        {"e.gif", "GIF87a", false},
        {"f.ico", ico, true},
        {"g.ico", cursor, false},
        {"h.ico", noImage, false},
        {"i.ico", farIcon, false},
        {"j.gif", bmp, true},   // read by its content
        {"k.gif", "not a picture at all", false},
    };
    for (const Case& c : cases) EXPECT_EQ(stampHeaderSound(file(c.name, c.bytes)), c.sound) << c.name;
}

TEST_F(Stamps, ListingComparesExtensionsWithoutCase)
{
    fs::create_directories(stamps);
    ASSERT_TRUE(picture(4, 4, qRgb(9, 9, 9)).save(QString::fromStdString((stamps / "Moon.BMP").string()), "BMP"));
    ASSERT_TRUE(picture(4, 4, qRgb(9, 9, 9)).save(QString::fromStdString((stamps / "sun.Ico").string()), "ICO"));
    ASSERT_TRUE(picture(4, 4, qRgb(9, 9, 9)).save(QString::fromStdString((stamps / "leaf.png").string()), "PNG"));
    writeGif(stamps / "apple.GIF", picture(3, 3, qRgb(1, 1, 1)));
    EXPECT_EQ(ListStampFiles(stamps.string()), (std::vector<std::string>{"apple.GIF", "Moon.BMP", "sun.Ico"}));
    EXPECT_EQ(stampEntryCaption("Moon.BMP"), "Moon");
}

// Where the user's own folders stand in for the program folder, the
// user's stamps are listed beside the shipped ones; one of the user's with
// a shipped one's name stands for it, and each is read from its own folder.
TEST_F(Stamps, TheUsersOwnStampsAreListedBesideTheShippedOnes)
{
    platform::ProgramFolders folders = platform::ProgramFolders::inOne(program.string());
    folders.perUser = true;
    folders.shipped = (program / "share").string();
    folders.userFiles = (program / "own").string();
    platform::setProgramFolders(folders);
    const fs::path shipped = program / "share/Stamps", own = program / "own/Stamps";
    fs::create_directories(shipped);
    fs::create_directories(own);
    writeGif(shipped / "Leaf.gif", picture(5, 5, qRgb(0, 90, 0)));
    writeGif(shipped / "star.gif", picture(6, 6, qRgb(0, 0, 90)));
    writeGif(own / "star.gif", picture(7, 7, qRgb(90, 0, 0)));
    writeGif(own / "moon.gif", picture(8, 8, qRgb(9, 9, 9)));
    makePanel();
    panel->Stamp_Init();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Leaf", "moon", "star"}));
    EXPECT_EQ(panel->flStampFolders, (std::vector<std::string>{shipped.string(), own.string(), own.string()}));
    panel->cbStamps->setCurrentIndex(2);
    panel->cbStamps_Click();
    EXPECT_EQ(StampBits().width(), 7);
    EXPECT_EQ(stampPixel(4, 4), 90);
}

TEST_F(Stamps, WithoutStampPicturesBuiltInStampOneStays)
{
    makePanel();
    panel->Stamp_Init();   // no Stamps folder
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(StampBits().width(), 48);

    fs::create_directories(stamps);
    writeText(stamps / "broken.gif", "GIF89a but nothing more");
    ScopedContext next;
    platform::TestPorts nextPorts;
    programSettings() = defaultSettings(program);
    ToolOptionPanel again;
    again.Stamp_Init();
    // Listed by its header, dropped when it is needed and does not decode.
    EXPECT_EQ(StampBits().width(), 48);
    EXPECT_EQ(again.cbStamps->count(), 0);
}

TEST_F(Stamps, MaskColourSwatchAsksThePickerAndKeepsACancel)
{
    makePanel();
    programSettings().StampMaskColor = 0x00FF00;
    panel->Stamp_Init();
    panel->Tool_Frame();
    panel->Stamp->show();
    EXPECT_EQ(panel->MaskColor->BackColor(), 0x00FF00);

    ports.colourPicker.answers = {std::nullopt, 255};
    QTest::mouseClick(panel->MaskColor, Qt::LeftButton);
    EXPECT_EQ(ports.colourPicker.asked, (std::vector<int32_t>{0x00FF00}));
    EXPECT_EQ(panel->MaskColor->BackColor(), 0x00FF00);
    EXPECT_EQ(programSettings().StampMaskColor, 0x00FF00);
    QTest::mouseClick(panel->MaskColor, Qt::LeftButton);
    EXPECT_EQ(panel->MaskColor->BackColor(), 255);
    EXPECT_EQ(programSettings().StampMaskColor, 255);
}

} // namespace tq::tools
