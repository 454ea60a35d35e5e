// The open dialog's preview panel, the dialog filters, the extension rules
// and the open command's folder handling.
#include "DecodeHere.h"
#include "ChildProcess.h"
#include "DecoderProcesses.h"
#include "DyingDecoder.h"
#include "RecordingSink.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "mainwindow/FileCommands.h"
#include "platform/FileFilters.h"
#include "support/TestPorts.h"
#include "program/OpenPicture.h"
#include "documentwindow/PictureRoutines.h"
#include "mainwindow/OpenPreviewDialog.h"
#include "program/PictureWait.h"
#include "mainwindow/fMain.h"
#include "mainwindow/Startup.h"
#include "picturefiles/PictureFixtures.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMdiArea>
#include <QLabel>
#include <QTemporaryDir>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <csignal>

#include <sys/stat.h>

using namespace tq;
namespace fs = std::filesystem;

namespace {

// The panel reads in the background: its preview once the read has been
// answered.
[[nodiscard]] bool settled(frmControls& panel)
{
    return QTest::qWaitFor([&panel] { return !panel.previewPending(); }, 20000);
}

// Previews path and lets its read be answered.
void preview(frmControls& panel, const QString& path)
{
    panel.OpenDialogPreview(path.toStdString());
    ASSERT_TRUE(settled(panel)) << path.toStdString();
}

// The open dialog with its preview, in folder.
std::unique_ptr<platform::OneFileDialog> previewDialogIn(const std::string& folder)
{
    return std::unique_ptr<platform::OneFileDialog>(createOpenPreviewDialog(
        {.title = "Talvex Quarlend", .filter = OpenFileFilter(), .initialDir = folder, .fileName = {}, .defaultExt = {}},
        nullptr));
}

} // namespace

TEST(FileFilters, OpenAndSaveEntriesAsTheDialogsShowThem)
{
    const auto open = OpenFileFilterEntries();
    const auto save = SaveFileFilterEntries();
    ASSERT_EQ(open.size(), 34u);
    ASSERT_EQ(save.size(), 14u);
    struct Case { FileFilterEntry got; const char* caption; const char* patterns; };
    const Case cases[] = {
        {open[1], "Bitmap Files (*.BMP;*.DIB;*.RLE)", "*.bmp;*.dib;*.rle"},
        {open[3], "Graphical Interface Format(*.GIF)", "*.gif"},
        {open[15], "Commodore 64 Koala format (*.KOA)", " *.koa"},
        {open[27], "Alias  PIX (*.PIX)", "*.pix"},
        {open[33], "Raw Data (*.RAW)", "*.raw"},
        {save[0], "All Supported graphic formats ",
         "*.bmp;*.dib;*.rle;*.gif;*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.tga;*.vst;*.vda;*.icb;*.pcx;*.tif;*.pbm;"
         "*.pgm;*.ppm;*.psd;*.raw;*.sgi;*.bw;*.rgb;*.rgba"},
        {save[3], "Independent JPEG Group (*.JPG;*.JPEG)", "*.jpg;*.jpeg;"},
        {save[8], "Portable Bitmap(*.PBM)", "*.pbm"},
        {save[13], "Raw Data (RAW)", "*.raw"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.got.caption, c.caption);
        EXPECT_STREQ(c.got.patterns, c.patterns);
    }
    // Every single-format entry of the open list is among the first entry's
    // patterns (".tiff" is the one it does not list).
    const std::string all = std::string(";") + open[0].patterns + ";";
    for (std::size_t i = 1; i < open.size(); ++i) {
        std::string p = open[i].patterns;
        p.erase(0, p.find_first_not_of(' '));
        for (std::size_t s = 0, e; s < p.size(); s = e + 1) {
            e = p.find(';', s);
            if (e == std::string::npos) e = p.size();
            const std::string one = p.substr(s, e - s);
            if (one == "*.tiff") continue;
            EXPECT_NE(all.find(";" + one + ";"), std::string::npos) << one;
        }
    }
    const std::string joined = OpenFileFilter();
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '|'), 67);
    EXPECT_EQ(joined.rfind("Raw Data (*.RAW)|*.raw"), joined.size() - 22);
    const std::vector<platform::DialogFilter> types = platform::dialogFilters(SaveFileFilter());
    ASSERT_EQ(types.size(), 14u);
    EXPECT_EQ(types[3], (platform::DialogFilter{"Independent JPEG Group (*.JPG;*.JPEG)", {"*.jpg", "*.jpeg"}}));
}

// Whatever name the open dialogs let the user pick has a reader: the
// platform's loader or a row of the routing table. (Some readers still
// refuse every file of their format; that is the reader's matter.)
TEST(FileFilters, EveryExtensionTheOpenDialogOffersHasAReader)
{
    int offered = 0;
    for (const FileFilterEntry& entry : OpenFileFilterEntries()) {
        const std::string patterns = entry.patterns;
        for (size_t s = 0, e; s < patterns.size(); s = e + 1) {
            e = patterns.find(';', s);
            if (e == std::string::npos) e = patterns.size();
            std::string one = patterns.substr(s, e - s);
            one.erase(0, one.find_first_not_of(' '));
            if (one.empty()) continue;
            ASSERT_EQ(one.rfind("*.", 0), 0u) << one;
            const std::string ext = one.substr(2);
            ++offered;
            EXPECT_TRUE(opensThroughPlatformLoader(ext) || mBitmap::readRoute(ext).reader != mBitmap::Reader::None)
                << ext << " is offered but has no reader";
        }
    }
    EXPECT_GT(offered, 40);
}

TEST(FileFilters, ExtensionRules)
{
    struct Case { const char* path; const char* ext; bool inPlace; const char* folder; };
    const Case cases[] = {
        {"/pics/Photo.JPG", "jpg", true, "/pics/"},
        {"/pics/photo.jpg", "jpg", true, "/pics/"},
        {"/pics/photo.jpeg", "jpeg", false, "/pics/"},
        {"/pics/New.bmp", "bmp", true, "/pics/"},
        {"/pics.d/untitled", "", false, "/pics.d/"},
        {"", "", false, ""},
        {"a.b.PcX", "pcx", true, ""},
        {"/x/y.tiff", "tiff", false, "/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lowerExtensionOf(c.path), c.ext);
        EXPECT_EQ(SavesInPlace(c.path), c.inPlace);
        EXPECT_EQ(FolderWithSlash(c.path), c.folder);
    }
    EXPECT_EQ(ArrangeCode("TILEHORIZONTALLY"), 1);
    EXPECT_EQ(ArrangeCode("TILEVERTICALLY"), 2);
    EXPECT_EQ(ArrangeCode("CASCADE"), 0);
    EXPECT_EQ(ArrangeCode("cascade"), -1);
}

TEST(OpenPreview, SizeLabelAndFit)
{
    struct Size { std::uint64_t bytes; const char* label; };
    const Size sizes[] = {
        {0, "0 KB"}, {512, "0 KB"}, {513, "1 KB"}, {1536, "2 KB"}, {2560, "2 KB"}, {3584, "4 KB"},
        // Past the old 16-bit limit and past 4 GB.
        {33553920ull, "32768 KB"}, {5ull * 1024 * 1024 * 1024, "5242880 KB"},
    };
    for (const Size& s : sizes) EXPECT_EQ(SizeLabel(s.bytes), s.label) << s.bytes;

    struct Fit { QSize pic, room, want; };
    const Fit fits[] = {
        {{50, 40}, {198, 198}, {50, 40}},      // smaller: its own size
        {{640, 480}, {198, 198}, {198, 148}},  // larger: reduced, aspect kept (148.5 to even)
        {{200, 100}, {100, 50}, {100, 50}},   // equal ratios go to the height
        {{100, 400}, {198, 198}, {50, 198}},
        {{198, 198}, {198, 198}, {198, 198}},
        {{0, 10}, {198, 198}, {1, 10}},      // a side is never 0
    };
    for (const Fit& f : fits) {
        int32_t w = 0, h = 0;
        mBitmap::FitSize(f.pic.width(), f.pic.height(), f.room.width(), f.room.height(), w, h);
        EXPECT_EQ(QSize(w, h), f.want) << f.pic.width() << " x " << f.pic.height();
    }
}

TEST(OpenPreview, ShowsAPictureAndClearsItselfForOneItCannotRead)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("big.png");
    QImage(640, 480, QImage::Format_RGB32).save(png);
    const QString small = dir.filePath("small.bmp");
    QImage(3, 2, QImage::Format_RGB32).save(small);
    const QString bad = dir.filePath("broken.png");
    {
        std::ofstream(bad.toStdString(), std::ios::binary) << std::string(1536, 'z');
    }

    frmControls panel;
    panel.show();
    preview(panel, png);
    EXPECT_EQ(panel.LResolution->text(), "640 x 480");
    EXPECT_TRUE(panel.pic->isVisible());
    EXPECT_EQ(panel.pic->size(), QSize(198, 148));
    EXPECT_EQ(panel.pic->x(), (panel.Fram->width() - 198) / 2);
    EXPECT_FALSE(panel.LType->text().isEmpty());

    preview(panel, small);
    EXPECT_EQ(panel.LResolution->text(), "3 x 2");
    EXPECT_EQ(panel.pic->size(), QSize(3, 2));
    EXPECT_EQ(panel.pic->pos(), QPoint((panel.Fram->width() - 3) / 2, (panel.Fram->height() - 2) / 2));

    // Undecodable: no picture, no resolution, but the file's own size, and
    // the frame says why.
    preview(panel, bad);
    EXPECT_FALSE(panel.pic->isVisible());
    EXPECT_TRUE(panel.LResolution->text().isEmpty());
    EXPECT_EQ(panel.LSize->text(), "2 KB");
    EXPECT_EQ(panel.ImageWidth, 0);
    EXPECT_EQ(panel.Fram->text().toStdString(), noPreviewText(kLoadErrorText));
    // Of a type the program does not open: why, naming the type.
    const QString webp = dir.filePath("photo.webp");
    std::ofstream(webp.toStdString(), std::ios::binary) << "RIFF";
    preview(panel, webp);
    EXPECT_FALSE(panel.pic->isVisible());
    EXPECT_EQ(panel.Fram->text().toStdString(), noPreviewText(typeNotOpenedText(webp.toStdString())));

    // A folder: everything empty.
    preview(panel, png);
    EXPECT_TRUE(panel.Fram->text().isEmpty());
    preview(panel, dir.path());
    EXPECT_FALSE(panel.pic->isVisible());
    EXPECT_TRUE(panel.LSize->text().isEmpty());
    EXPECT_TRUE(panel.LResolution->text().isEmpty());
    EXPECT_TRUE(panel.Fram->text().isEmpty());
}

// A read that gives no picture says so in the frame, with the read's own
// reason: one refused (its decoder died on it: a file that cannot be read)
// and one that gave up (its decoder hung, asleep, until the wall-clock
// limit of a read nobody watches ended it: the limit, and that the file
// may be sound). The next file's picture, read by the program's own
// decoders, takes the word away.
TEST(OpenPreview, AReadThatWasRefusedOrGaveUpSaysSo)
{
    ScopedContext context;
    tq::testing::PictureTempDir dir;
    const std::string next = dir.path("next.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(next, "png", tq::testing::makePicture(5, 3)));
    // The wall-clock limit the hanging decode is ended by; the dying one
    // has the program's, so that no busy machine ends it before it dies.
    constexpr std::chrono::seconds kLimit{1};
    const struct {
        const char* file;
        const char* decode;
        std::chrono::seconds limit;
        std::string said;
    } cases[] = {{"dies.png", "dying", {}, kLoadErrorText},
                 {"hangs.png", "hanging", kLimit, notAnsweredText(kLimit.count())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path(c.file);
        ASSERT_TRUE(mBitmap::SaveImageFile(path, "png", tq::testing::makePicture(7, 4)));
        frmControls panel;
        panel.show();
        {
            tq::testing::PlacedDecoders decoders(c.decode, {}, c.limit);
            preview(panel, QString::fromStdString(path));
        }
        EXPECT_FALSE(panel.pic->isVisible());
        EXPECT_EQ(panel.Fram->textFormat(), Qt::PlainText);
        EXPECT_EQ(panel.Fram->text().toStdString(), noPreviewText(c.said));
        preview(panel, QString::fromStdString(next));
        EXPECT_TRUE(panel.pic->isVisible());
        EXPECT_TRUE(panel.Fram->text().isEmpty());
    }
}

TEST(OpenPreview, FormatsQtCannotReadGoThroughTheProgramsOwnLoader)
{
    QTemporaryDir dir;
    const QString sgi = dir.filePath("wide.sgi");
    DibRecord picture;
    picture.width = 300;
    picture.height = 150;
    picture.header.biSize = 40;
    picture.header.biWidth = 300;
    picture.header.biHeight = -150;
    picture.header.biPlanes = 1;
    picture.header.biBitCount = 32;
    picture.bits.assign(4u * 300 * 150, 0);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) {
            uint8_t* p = picture.row(y) + 4 * x;
            p[0] = 40;    // blue
            p[1] = 90;    // green
            p[2] = 200;   // red
        }
    ASSERT_TRUE(mBitmap::SaveImageFile(sgi.toStdString(), "sgi", picture));
    ASSERT_FALSE(QImageReader(sgi).canRead()) << "this case needs a format without a Qt reader";
    const QString bad = dir.filePath("broken.sgi");
    {
        std::ofstream(bad.toStdString(), std::ios::binary) << std::string(700, 'q');
    }

    PreloadedBitmap().reset();
    frmControls panel;
    panel.show();
    preview(panel, sgi);
    EXPECT_EQ(panel.LResolution->text(), "300 x 150");
    EXPECT_EQ(panel.ImageWidth, 300);
    EXPECT_EQ(panel.ImageHeight, 150);
    ASSERT_TRUE(panel.pic->isVisible());
    EXPECT_EQ(panel.pic->size(), QSize(198, 99));
    const QImage shown = panel.pic->pixmap().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, qRgb(200, 90, 40) & 0xFFFFFFu);
    // Opening the file takes this decode instead of reading it again.
    ASSERT_NE(PreloadedBitmap(), nullptr);
    EXPECT_EQ(PreloadedBitmap()->sourcePath, sgi.toStdString());

    // Not decodable by either: the panel clears itself and nothing is kept.
    preview(panel, bad);
    EXPECT_FALSE(panel.pic->isVisible());
    EXPECT_TRUE(panel.LResolution->text().isEmpty());
    EXPECT_EQ(panel.ImageWidth, 0);
    EXPECT_EQ(PreloadedBitmap(), nullptr);
}

// A FIFO named like a picture of either loader is not previewed, and the
// panel does not wait on it.
TEST(OpenPreview, AFifoIsNotPreviewedNorWaitedOn)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("small.png");
    QImage(3, 2, QImage::Format_RGB32).save(png);
    const QStringList fifos = {dir.filePath("pipe.png"), dir.filePath("pipe.gif"), dir.filePath("pipe.sgi")};
    for (const QString& fifo : fifos) ASSERT_EQ(::mkfifo(fifo.toStdString().c_str(), 0600), 0);
    frmControls panel;
    panel.show();
    tq::testing::expectZeroFromAChild([&] {
        int previewed = 0;
        for (const QString& fifo : fifos) {
            preview(panel, png);
            preview(panel, fifo);
            previewed += panel.pic->isVisible() || !panel.LResolution->text().isEmpty() ||
                         (PreloadedBitmap() && PreloadedBitmap()->sourcePath == fifo.toStdString());
        }
        return previewed;
    });
}

// A file whose decode dies is not previewed, as a file that cannot be read:
// the panel shows the file's size only and keeps nothing for the open; the
// next file is previewed. One format of each reader, the platform loader's
// (never read ahead) among them.
TEST(OpenPreview, ADecodeThatDiesLeavesThatFileUnpreviewedAndTheNextShows)
{
    ScopedContext context;
    tq::testing::DyingDecoders decoders;
    tq::testing::PictureTempDir dir;
    frmControls panel;
    panel.show();
    for (const std::string ext : {"png", "sgi", "gif"}) {
        SCOPED_TRACE(ext);
        // Both sound pictures: only a decoder process refuses the first.
        const std::string dies = dir.path("dies." + ext), next = dir.path("next." + ext);
        ASSERT_TRUE(mBitmap::SaveImageFile(dies, ext, tq::testing::makePicture(7, 4)));
        ASSERT_TRUE(mBitmap::SaveImageFile(next, ext, tq::testing::makePicture(5, 3)));
        const bool readAhead = !opensThroughPlatformLoader(ext);

        preview(panel, QString::fromStdString(next));
        ASSERT_TRUE(panel.pic->isVisible());
        preview(panel, QString::fromStdString(dies));
        EXPECT_FALSE(panel.pic->isVisible());
        EXPECT_TRUE(panel.LResolution->text().isEmpty());
        EXPECT_EQ(panel.ImageWidth, 0);
        EXPECT_EQ(panel.LSize->text().toStdString(), SizeLabel(fs::file_size(dies)));
        EXPECT_FALSE(PreloadedBitmap() && PreloadedBitmap()->sourcePath == dies);
        if (readAhead) {
            EXPECT_EQ(PreloadedBitmap(), nullptr) << "what the file before left is dropped too";
        }

        preview(panel, QString::fromStdString(next));
        EXPECT_TRUE(panel.pic->isVisible());
        EXPECT_EQ(panel.LResolution->text(), "5 x 3");
        EXPECT_EQ(panel.pic->size(), QSize(5, 3));
        EXPECT_EQ(PreloadedBitmap() && PreloadedBitmap()->sourcePath == next, readAhead);
    }
}

TEST(OpenPreview, DialogCarriesThePanelAndPreviewsTheSelection)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QImage(64, 32, QImage::Format_RGB32).save(png);
    std::unique_ptr<platform::OneFileDialog> dlg = previewDialogIn(dir.path().toStdString());
    EXPECT_EQ(dlg->windowTitle(), "Talvex Quarlend");
    EXPECT_EQ(dlg->filterCaptions().size(), 34);
    EXPECT_EQ(dlg->acceptCaption(), "Open");
    EXPECT_EQ(dlg->typeCaption(), "Select Type");
    auto* panel = dlg->findChild<frmControls*>("frmControls");
    ASSERT_NE(panel, nullptr);
    emit dlg->currentChanged(png.toStdString());
    ASSERT_TRUE(settled(*panel));
    EXPECT_EQ(panel->LResolution->text(), "64 x 32");
}

// The preview goes through the loader Open uses, chosen by extension: a PNG
// named .jpg, which Open refuses, gets no preview; a typed name gets one.
TEST(OpenPreview, UsesTheLoaderOpenUsesAndPreviewsATypedName)
{
    QTemporaryDir dir;
    const QString disguised = dir.filePath("photo.jpg");
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(disguised, "PNG"));
    const QString real = dir.filePath("real.jpg");
    ASSERT_TRUE(QImage(50, 20, QImage::Format_RGB32).save(real, "JPG"));
    ASSERT_FALSE(decodedPicture(disguised.toStdString(), "jpg").ok) << "Open refuses it";

    std::unique_ptr<platform::OneFileDialog> dlg = previewDialogIn(dir.path().toStdString());
    auto* panel = dlg->findChild<frmControls*>("frmControls");
    ASSERT_NE(panel, nullptr);
    emit dlg->currentChanged(disguised.toStdString());
    ASSERT_TRUE(settled(*panel));
    EXPECT_TRUE(panel->LResolution->text().isEmpty());
    EXPECT_EQ(panel->ImageWidth, 0);
    EXPECT_FALSE(panel->pic->isVisible());

    auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    dlg->show();
    name->setFocus();
    QTest::keyClicks(name, "real.jpg");
    ASSERT_TRUE(settled(*panel));
    EXPECT_EQ(panel->LResolution->text(), "50 x 20");
    dlg->hide();
}

// Typing never waits on a decoder: a name whose decoder hangs shows the
// file's size at once while its read goes on, and the next name typed
// drops that read, ending its decoder, and is previewed.
TEST(OpenPreview, TypingNeverWaitsAndANewerNameDropsTheOlderRead)
{
    ScopedContext context;
    tq::testing::HangingDecoders decoders;
    tq::testing::PictureTempDir dir;
    const std::string hangs = dir.path("hangs.png"), next = dir.path("next.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(hangs, "png", tq::testing::makePicture(7, 4)));
    ASSERT_TRUE(mBitmap::SaveImageFile(next, "png", tq::testing::makePicture(5, 3)));
    std::unique_ptr<platform::OneFileDialog> dlg = previewDialogIn(dir.path(""));
    auto* panel = dlg->findChild<frmControls*>("frmControls");
    auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(name, nullptr);
    dlg->show();
    name->setFocus();

    QTest::keyClicks(name, "hangs.png");
    EXPECT_EQ(panel->LSize->text().toStdString(), SizeLabel(fs::file_size(hangs)));
    EXPECT_FALSE(panel->pic->isVisible());
    // The read reaches a decoder once one is ready (asking waits for none).
    std::vector<pid_t> reading;
    ASSERT_TRUE(QTest::qWaitFor([&reading] {
        reading = tq::testing::decodersAtWork();
        return !reading.empty();
    })) << "the read was ended, not left to go on";
    for (const pid_t pid : reading) EXPECT_EQ(::kill(pid, 0), 0) << "decoder " << pid;

    name->selectAll();
    QTest::keyClicks(name, "next.png");
    ASSERT_TRUE(settled(*panel));
    EXPECT_EQ(panel->LResolution->text(), "5 x 3");
    EXPECT_EQ(PreloadedBitmap() ? PreloadedBitmap()->sourcePath : "", next);
    for (const pid_t pid : reading)
        EXPECT_TRUE(QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; })) << "decoder " << pid << " still runs";
    dlg->hide();
}

// The dialog takes one existing file: several quoted names typed into its
// name box are refused with a word, the dialog staying up with the names
// as typed; one name, quoted or not, is taken.
TEST(OpenPreview, TheDialogTakesOneFileOnly)
{
    platform::TestPorts ports;
    QTemporaryDir dir;
    for (const char* file : {"a.png", "b.png"}) ASSERT_TRUE(QImage(3, 2, QImage::Format_RGB32).save(dir.filePath(file)));
    std::unique_ptr<platform::OneFileDialog> dlg = previewDialogIn(dir.path().toStdString());
    EXPECT_EQ(dlg->mode(), platform::OneFileDialog::Mode::Open);
    auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {"\"a.png\" \"b.png\"", false},
        {"\"b.png\" \"a.png\"", false},
        {"\"a.png\"", true},
        {"a.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ports.messageBoxes.shown.clear();
        dlg->setResult(QDialog::Rejected);
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        name->setFocus();
        // Set whole: keys typed one by one meet the box's completer.
        name->setText(c.typed);
        QTest::keyClick(name, Qt::Key_Return);
        if (c.taken) {
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
            EXPECT_EQ(dlg->chosenPath(), dir.filePath("a.png").toStdString());
            EXPECT_TRUE(ports.messageBoxes.shown.empty());
        } else {
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_NE(dlg->result(), QDialog::Accepted);
            EXPECT_EQ(name->text(), c.typed);
            ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
            EXPECT_EQ(ports.messageBoxes.shown[0].text, "Only one file can be opened at a time.");
            EXPECT_EQ(ports.messageBoxes.shown[0].title, "");
        }
    }
    dlg->hide();
}

namespace {

} // namespace

TEST(OpenCommand, FolderFallbackPathAndFolderKept)
{
    QTemporaryDir programDir, runtimeDir, pictures;
    ScopedContext context;
    programSettings().OpenFolder.assign("/no/such/folder");
    platform::TestPorts ports;
    platform::FakeFileDialogs& dialog = ports.pictureDialogs;
    StartOptions o;
    o.folders = platform::ProgramFolders::inOne(programDir.path().toStdString());
    o.runtimeFolder = runtimeDir.path().toStdString();
    mStart shell(o);
    ASSERT_TRUE(shell.StartApplication());
    QMdiArea* documents = shell.main()->mdiArea();

    // Cancelled: nothing opens; the missing folder became the program folder.
    programSettings().OpenFolder.assign("/no/such/folder");
    shell.menus().item("FILE", 1)->trigger();
    ASSERT_EQ(dialog.openRequests.size(), 1u);
    EXPECT_EQ(dialog.openRequests[0].initialDir, programDir.path().toStdString());
    EXPECT_EQ(dialog.openRequests[0].title, "Open");
    EXPECT_EQ(dialog.openRequests[0].filter, OpenFileFilter());
    EXPECT_TRUE(documents->subWindowList().isEmpty());

    const std::string photo = pictures.filePath("Photo.JPG").toStdString();
    ASSERT_TRUE(QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(photo), "JPG"));
    dialog.answers.push_back(platform::FileDialogAnswer{photo, 1, pictures.path().toStdString()});
    shell.MenuStatic("OPEN");
    ASSERT_EQ(documents->subWindowList().size(), 1);
    EXPECT_TRUE(shell.IsImageOpen(photo));   // the name as it is
    EXPECT_EQ(programSettings().OpenFolder.text(), pictures.path().toStdString());
    EXPECT_EQ(dialog.openRequests.back().initialDir, programDir.path().toStdString());

    // A typed name that names no file loses its last four characters (the
    // extension the dialog put on it) before it is opened: here the photo,
    // already open.
    ports.messageBoxes.shown.clear();
    dialog.answers.push_back(platform::FileDialogAnswer{photo + ".bmp", 1, pictures.path().toStdString()});
    shell.MenuStatic("OPEN");
    EXPECT_EQ(documents->subWindowList().size(), 1);
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, kFileAlreadyOpenedText);
    EXPECT_EQ(dialog.openRequests.back().initialDir, pictures.path().toStdString());
    shell.main()->close();
}
