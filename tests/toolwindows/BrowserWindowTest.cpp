// The thumbnail browser window driven as a user drives it: the saved view
// and folder at load, the list, the thumbnail build a file per turn (with
// the stop button, a folder change and the list buttons in between), the
// cells and their double-click, the size rules, roll-up and close.
//
// The build's turns are the platform timers' zero-delay actions; the test
// doubles keep them queued, so a test runs the build one file at a time and
// acts between two files as a user can.
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "toolwindows/BrowserFileList.h"
#include "toolwindows/FileTypeIcons.h"
#include "toolwindows/FolderTree.h"
#include "toolwindows/fToolBrowser.h"
#include "mainwindow/CommandFixture.h"
#include "widgets/Splitter.h"
#include "CancelledWaits.h"
#include "DecoderProcesses.h"
#include "DyingDecoder.h"
#include "core/PictureMemory.h"
#include "ScopedEnv.h"
#include "platform/PlainText.h"
#include "platform/QtPorts.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QIcon>
#include <QTreeView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <csignal>

using namespace tq;
using tq::testing::CommandFixture;
namespace fs = std::filesystem;

namespace {

class BrowserTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        programSettings() = defaultSettings(programDir.path().toStdString());
        root = programDir.path().toStdString() + "/pictures";
        // The browser opens at its saved folder, which a path longer than
        // the field cannot reach: under so long a TMPDIR the cases cannot
        // be built. The tests open folders of up to six more bytes.
        if (root.size() + 6 > programSettings().BrowserFolder.size) GTEST_SKIP() << "TMPDIR is too long for the saved folder";
        fs::create_directories(root);
    }
    void TearDown() override
    {
        browser.reset();
        CommandFixture::TearDown();
    }

    // count pictures w x h named <stem>NNN.png in a new folder.
    std::string makeFolder(const std::string& name, int count, int w = 16, int h = 12)
    {
        const std::string folder = root + "/" + name;
        fs::create_directories(folder);
        const DibRecord pic = tq::testing::makePicture(w, h);
        for (int i = 0; i < count; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/p%03d.png", i);
            EXPECT_TRUE(mBitmap::SaveImageFile(folder + file, "png", pic));
        }
        return folder;
    }

    fToolBrowser& open(const std::string& folder)
    {
        programSettings().BrowserFolder.assign(folder);
        browser = std::make_unique<fToolBrowser>(main.get());
        browser->show();
        return *browser;
    }

    // Runs the build's next file: its turns until a cell is made or none is
    // pending (a turn whose file is still being decoded comes back when a
    // decoder says something); false when nothing was pending. The cell may
    // still wait for its thumbnail, when the files after it were read first.
    bool step()
    {
        const int before = cells();
        bool ran = false;
        while (cells() == before && ports.timers.runNext()) ran = true;
        return ran;
    }
    void runBuild() { ports.timers.runAll(); }

    int cells() const { return static_cast<int>(browser->optThumb.size()); }

    // Runs the events queued so far and those they queue at once: a
    // zero-time timer of the event loop's goes off behind them. What a
    // step set going (a window's activation, a view's layout) has then
    // happened, or will not.
    static void runQueuedEvents()
    {
        bool behind = false;
        QTimer::singleShot(0, [&behind] { behind = true; });
        ASSERT_TRUE(QTest::qWaitFor([&behind] { return behind; }));
    }

    // Waits until the tree has listed the folders at the root of the file
    // system (it reads them on a thread of its own).
    static void waitForTheRootFolders(fToolBrowser& b)
    {
        QFileSystemModel* folders = b.fd->model();
        ASSERT_TRUE(QTest::qWaitFor([&] { return folders->rowCount(folders->index(QStringLiteral("/"))) > 0; }));
        runQueuedEvents();
    }

    // The part of a folder's row in sight, to click on. Under a deep
    // temporary folder the row is indented past the tree's right edge, so
    // the tree scrolls across to where its text starts; the column may reach
    // past the tree, so only the part in sight counts.
    static QRect rowInSight(QTreeView* tree, const QModelIndex& index)
    {
        tree->scrollTo(index);
        QScrollBar* across = tree->horizontalScrollBar();
        across->setValue(across->value() + tree->visualRect(index).left());
        return tree->visualRect(index).intersected(tree->viewport()->rect());
    }

    std::string root;
    std::unique_ptr<fToolBrowser> browser;
};

} // namespace

TEST_F(BrowserTest, LoadRestoresTheSavedFolderAndViewWithoutBuildingThumbnails)
{
    const std::string folder = makeFolder("saved", 3);
    const std::string stored = "   " + folder;
    if (stored.size() > programSettings().BrowserFolder.size) GTEST_SKIP() << "TMPDIR is too long for the saved folder";
    programSettings().BrowserView = 8;
    fToolBrowser& b = open(stored);
    EXPECT_EQ(programSettings().BrowserFolder.text(), folder) << "trimmed and written back";
    EXPECT_EQ(b.lv->ListCount(), 3);
    EXPECT_EQ(b.lv->View(), BrowserFileList::kReport) << "the thumbnail view opens as details";
    EXPECT_TRUE(b.lv->isVisibleTo(&b));
    EXPECT_FALSE(b.picSlide->isVisibleTo(&b));
    EXPECT_FALSE(b.ThumbnailFlag);
    EXPECT_TRUE(b.StopFlag());
    EXPECT_TRUE(ports.timers.pending.empty()) << "no build at start-up";
    for (int i = 1; i <= fToolBrowser::kButtonCount; ++i) {
        if (QAction* a = b.tbButton(i); a && a->isCheckable()) {
            EXPECT_FALSE(a->isChecked()) << i;
        }
    }
    EXPECT_EQ(programSettings().BrowserView, 8);
    EXPECT_EQ(b.fd->SelectedFolder().toStdString(), folder);
    // The splitter as stored: 30 % of the width, kept between 20 and 70.
    EXPECT_EQ(b.bSplitter->SplitterPosition(), 30);
    EXPECT_EQ(b.bSplitter->SplitterMin(), 20);
    EXPECT_EQ(b.bSplitter->SplitterMax(), 70);
    EXPECT_EQ(b.fd->width(), b.bSplitter->width() * 30 / 100);

    // A click on a folder of the tree lists it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    const QRect item = rowInSight(b.fd->view(), b.fd->model()->index(QString::fromStdString(root)));
    ASSERT_FALSE(item.isEmpty());
    QTest::mouseClick(b.fd->view()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(b.currentFolder(), root);
    EXPECT_EQ(programSettings().BrowserFolder.text(), root);
    EXPECT_EQ(b.lv->ListCount(), 0);

    // Each view button picks its view and is remembered.
    const std::pair<int, int> views[] = {{5, BrowserFileList::kSmallIcon}, {6, BrowserFileList::kIcon},
                                         {7, BrowserFileList::kList}, {4, BrowserFileList::kReport}};
    for (auto [button, view] : views) {
        b.tb_ButtonClick(button);
        EXPECT_EQ(b.lv->View(), view);
        EXPECT_EQ(programSettings().BrowserView, button);
    }
}

// A folder clicked in the tree leaves the keyboard with the tree: the arrow
// keys then move through the folders, listing each.
TEST_F(BrowserTest, AClickInTheFolderTreeGivesItTheKeyboard)
{
    const std::string first = makeFolder("a", 1);
    const std::string second = makeFolder("b", 2);
    fToolBrowser& b = open(root);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTreeView* tree = b.fd->view();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, 2000));
    const QModelIndex a = b.fd->model()->index(QString::fromStdString(first));
    // Both folders known to the tree, which reads and sorts them on its own
    // time.
    tree->expand(a.parent());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.fd->model()->rowCount(a.parent()) == 2; }, 5000));
    // The view lays the new rows out on its own time.
    QRect item;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(item = rowInSight(tree, a)).isEmpty(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(b.currentFolder(), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &b; }, 2000));
    // Nothing the click set going takes the keyboard back to the main window.
    runQueuedEvents();
    EXPECT_EQ(QApplication::activeWindow(), &b);
    EXPECT_TRUE(tree->hasFocus());

    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(b.currentFolder(), second);
    EXPECT_EQ(b.lv->ListCount(), 2);
    EXPECT_TRUE(tree->hasFocus());

    // A folder the program selects hands the keyboard to the main window.
    b.fd->setSelectedFolder(QString::fromStdString(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, 2000));
}

TEST_F(BrowserTest, AMissingSavedFolderListsNothing)
{
    programSettings().BrowserView = 6;
    fToolBrowser& b = open(root + "/gone");
    EXPECT_EQ(b.lv->ListCount(), 0);
    EXPECT_EQ(b.lv->View(), BrowserFileList::kIcon);
    EXPECT_EQ(programSettings().BrowserFolder.text(), root + "/gone");
    // Once the tree has filled in, it has listed nothing of its own accord
    // (the view makes an item current by itself as the folders arrive).
    b.fd->show();
    waitForTheRootFolders(b);
    EXPECT_EQ(b.lv->ListCount(), 0);
    EXPECT_EQ(b.currentFolder(), "");
    EXPECT_EQ(b.fd->SelectedFolder(), "");
    // A thumbnail build over no files shows the progress box and hides it
    // again; with no layout call of its own the panel stays hidden.
    b.CreateThumbs();
    EXPECT_EQ(cells(), 1);
    EXPECT_FALSE(b.picPb->isVisibleTo(&b));
    EXPECT_FALSE(b.picSlide->isVisibleTo(&b));
    EXPECT_TRUE(b.StopFlag());
}

TEST_F(BrowserTest, DeepFoldersScrollSidewaysInTheTree)
{
    // Fourteen levels of one-letter names, so that the path fits the saved
    // folder under a long temporary folder too; the depth, not the names,
    // pushes the deepest row past the tree's width.
    std::string deep = root;
    for (char level = 'a'; level < 'a' + 14; ++level) deep += std::string("/") + level;
    if (deep.size() > programSettings().BrowserFolder.size) GTEST_SKIP() << "TMPDIR is too long for the saved folder";
    fs::create_directories(deep);
    fToolBrowser& b = open(deep);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTreeView* tree = b.fd->view();
    const QModelIndex folder = b.fd->model()->index(QString::fromStdString(deep));
    ASSERT_TRUE(folder.isValid());
    // The saved folder is the one shown, once the view has laid it out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->currentIndex() == folder; }));
    runQueuedEvents();

    // The deepest name, after its indentation and icon, lies within the
    // column, and the tree can be scrolled to its end.
    const QString name = b.fd->model()->fileName(folder);
    const int end = tree->visualRect(folder).left() + tree->horizontalScrollBar()->value() + tree->iconSize().width() +
                    tree->fontMetrics().horizontalAdvance(name);
    EXPECT_GE(tree->columnWidth(0), end);
    EXPECT_GT(end, tree->viewport()->width()) << "the case needs a name past the tree's width";
    EXPECT_GE(tree->horizontalScrollBar()->maximum() + tree->viewport()->width(), end);
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
}

TEST_F(BrowserTest, TheDateColumnsShowTheirDatesWhole)
{
    fToolBrowser& b = open(makeFolder("dated", 2));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTreeView* details = b.lv->details();
    ASSERT_TRUE(details->isVisible());
    ASSERT_EQ(b.lv->ListCount(), 2);
    for (int column : {5, 6}) {
        const QModelIndex cell = b.lv->model()->index(0, column);
        const QString text = cell.data().toString();
        EXPECT_EQ(text.size(), column == 5 ? 10 : 19) << text.toStdString();
        // The width the list's own drawing asks for the cell.
        QStyleOptionViewItem option;
        option.initFrom(details);
        option.font = details->font();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = text;
        const int needed = details->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        EXPECT_GE(details->columnWidth(column), needed) << text.toStdString();
    }
}

TEST_F(BrowserTest, FiveHundredPicturesListAtOnceAndFillInOneCellATurn)
{
    const std::string big = makeFolder("big", 500);
    const std::string other = makeFolder("other", 4);
    fToolBrowser& b = open(big);
    EXPECT_EQ(b.lv->ListCount(), 500) << "listed at once";

    b.tb_ButtonClick(8);
    EXPECT_TRUE(b.ThumbnailFlag);
    EXPECT_FALSE(b.StopFlag());
    EXPECT_EQ(cells(), 1) << "nothing decoded before the event loop runs";
    EXPECT_TRUE(b.picSlide->isVisibleTo(&b)) << "cell 0 shows at once";
    EXPECT_TRUE(b.picPb->isVisibleTo(&b));
    EXPECT_EQ(b.cFilterProgress->maximum(), 500);

    for (int j = 1; j <= 3; ++j) {
        ASSERT_TRUE(step());
        EXPECT_EQ(cells(), j + 1);
        EXPECT_EQ(b.cFilterProgress->value(), j);
        EXPECT_TRUE(b.optThumb[size_t(j)]->isVisibleTo(&b));
        // Its thumbnail, or "Reading..." where the files after it were
        // read first: it comes at a later turn.
        const QString size = b.optResolution[size_t(j)]->text();
        EXPECT_TRUE(size == QStringLiteral("16x12x24b") || size == QStringLiteral("Reading..."))
            << size.toStdString();
        // Between two files the window answers: the grid follows a resize.
        b.resize(b.width() + 10, b.height());
    }
    EXPECT_EQ(ports.timers.pending.size(), 1u) << "one file per turn";

    // Another folder mid-way: the old build ends, the new folder's builds.
    b.fd->setSelectedFolder(QString::fromStdString(other));
    EXPECT_EQ(b.lv->ListCount(), 4);
    EXPECT_EQ(cells(), 1);
    runBuild();
    EXPECT_EQ(cells(), 5);
    EXPECT_TRUE(b.StopFlag());
    EXPECT_FALSE(b.picPb->isVisibleTo(&b));
    EXPECT_EQ(programSettings().BrowserFolder.text(), other);

    // And the whole folder of 500 to its end.
    b.fd->setSelectedFolder(QString::fromStdString(big));
    runBuild();
    ASSERT_EQ(cells(), 501);
    for (size_t i = 1; i <= 500; ++i) ASSERT_EQ(b.optResolution[i]->text(), QStringLiteral("16x12x24b")) << i;
    // Every cell has its place in the grid; the scroll range reaches the last row.
    const int k = std::max(1, (b.picFrame->width() - 75) / 70);
    EXPECT_EQ(b.optThumb[500]->y(), int(std::nearbyint((500 / k) * 1.55 * 60)));
    EXPECT_TRUE(b.V->isEnabled());
    EXPECT_EQ(b.V->maximum(), b.picSlide->height() - b.picFrame->height());
    b.V->setValue(b.V->maximum());
    EXPECT_EQ(b.picSlide->y(), -b.V->maximum());
}

// Each cell is placed once, as it comes, where a layout of the whole panel
// puts it: after a build the cells, their labels, the panel and the scroll
// range are as thumb_resize makes them, for either way of showing the
// labels.
TEST_F(BrowserTest, CellsPlacedAsTheyComeLieWhereAWholeLayoutPutsThem)
{
    const std::string folder = makeFolder("placed", 23);
    struct Geometry {
        std::vector<QRect> cells;
        QSize panel;
        int range = 0;
        bool operator==(const Geometry&) const = default;
    };
    const auto geometry = [&](fToolBrowser& b) {
        Geometry g;
        for (size_t i = 0; i < b.optThumb.size(); ++i)
            for (QWidget* w : {static_cast<QWidget*>(b.optThumb[i]), static_cast<QWidget*>(b.optLabel[i]),
                               static_cast<QWidget*>(b.optResolution[i])})
                g.cells.push_back(w->isVisibleTo(&b) ? w->geometry() : QRect());
        g.panel = b.picSlide->size();
        g.range = b.V->maximum();
        return g;
    };
    for (const uint8_t names : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(names ? "names shown" : "names hidden");
        programSettings().ShowFileName = names;
        fToolBrowser& b = open(folder);
        b.resize(420, 300);
        b.tb_ButtonClick(8);
        runBuild();
        ASSERT_EQ(cells(), 24);
        const Geometry built = geometry(b);
        b.thumb_resize();
        EXPECT_TRUE(geometry(b) == built);
        EXPECT_GT(built.range, 0) << "the panel reaches past the pane";
        browser.reset();
    }
}

// On the program's own event loop, a file whose decoder is held up does not
// hold the window or the cells after it: its cell comes at its turn saying
// it is still being read, the build goes on with the files after it, a
// timer of the window's ticks between every two cells made, and the held
// file's thumbnail comes once its read answers. Judged by the events
// handled, never by time.
TEST_F(BrowserTest, AFileHeldUpCostsItsOwnCellAndTheWindowAnswers)
{
    tq::testing::HeldDecoders decoders;
    platform::QtTimers programTimers;
    const platform::ScopedPorts timers(platform::Ports{.timers = &programTimers});
    const std::string folder = root + "/heldup";
    fs::create_directories(folder);
    const int files = int(readsSideBySide()) + 4;
    const int held = 2;
    std::string heldPath;
    for (int i = 1; i <= files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i == held ? "/p%02d-held.png" : "/p%02d.png", i);
        if (i == held) heldPath = folder + name;
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + name, "png", tq::testing::makePicture(16, 12)));
    }
    fToolBrowser& b = open(folder);
    int ticks = 0;
    std::vector<int> cellsAtTick;
    QTimer window;
    window.setInterval(0);
    QObject::connect(&window, &QTimer::timeout, [&] {
        ++ticks;
        cellsAtTick.push_back(cells());
    });
    window.start();
    b.tb_ButtonClick(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cells() == files + 1; }, 60000)) << cells() << " cells";
    EXPECT_FALSE(b.StopFlag()) << "the build waits for the held file's read";
    EXPECT_EQ(b.optResolution[held]->text().toStdString(), "Reading...");
    EXPECT_EQ(b.optThumb[held]->toolTip().toStdString(), "Reading the picture...");
    for (int i = held + 1; i <= files; ++i) EXPECT_EQ(b.optResolution[size_t(i)]->text(), "16x12x24b") << i;

    tq::testing::letGoHeldDecode(heldPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.StopFlag(); }, 60000));
    window.stop();
    EXPECT_EQ(b.optResolution[held]->text(), "16x12x24b");
    EXPECT_TRUE(b.optThumb[held]->toolTip().isEmpty());
    int unanswered = 0;
    for (size_t i = 1; i < cellsAtTick.size(); ++i) unanswered += cellsAtTick[i] > cellsAtTick[i - 1] + 1;
    EXPECT_EQ(unanswered, 0) << "cells made one after another without the window's timer between";
    EXPECT_GE(ticks, files) << "a tick at least between every two cells";
}

TEST_F(BrowserTest, CellsShowThumbnailNameAndSizeOrAPlaceholder)
{
    const std::string folder = root + "/mixed";
    fs::create_directories(folder);
    ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/a.png", "png", tq::testing::makePicture(120, 40)));
    std::ofstream(folder + "/b-broken.jpg") << "not a picture at all";
    ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/c-a-rather-long-file-name.png", "png", tq::testing::makePicture(8, 8)));
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 4);
    EXPECT_EQ(b.optLabel[0]->text(), "One Level up..");
    EXPECT_EQ(b.optResolution[0]->text(), "");
    EXPECT_EQ(b.optLabel[1]->text(), "a.png");
    EXPECT_EQ(b.optResolution[1]->text(), "120x40x24b");
    // 120 x 40 fitted into 65 x 55.
    EXPECT_EQ(b.optThumb[1]->iconSize(), QSize(65, 22));
    // The undecodable file: a placeholder of the cell less 5, no size.
    EXPECT_EQ(b.optResolution[2]->text(), "");
    EXPECT_EQ(b.optThumb[2]->iconSize(), QSize(65, 55));
    EXPECT_NE(b.optThumb[2]->icon().pixmap(65, 55).toImage(), b.optThumb[1]->icon().pixmap(65, 22).toImage());
    EXPECT_TRUE(b.optLabel[3]->text().endsWith("...")) << b.optLabel[3]->text().toStdString();
    EXPECT_EQ(b.optResolution[3]->text(), "8x8x24b");
    // Labels under the button, one after the other.
    EXPECT_EQ(b.optLabel[1]->y(), b.optThumb[1]->y() + 60);
    EXPECT_EQ(b.optResolution[1]->y(), b.optLabel[1]->y() + 17);

    // Every type has its two icons, and a row shows its type's; a type that
    // has lost them still shows the generic one, and its files stay listed.
    EXPECT_EQ(b.iLargeFormat.size(), qsizetype(browser::iconExtensions().size()));
    for (const QPixmap& p : b.iLargeFormat) EXPECT_FALSE(p.isNull());
    for (const QPixmap& p : b.iSmallFormat) EXPECT_FALSE(p.isNull());
    const auto rowIcon = [&](int row, int side) {
        const QVariant icon = b.lv->model()->data(b.lv->model()->index(row, 0), Qt::DecorationRole);
        return icon.value<QIcon>().pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (int side : {32, 16}) {
        EXPECT_EQ(rowIcon(0, side), browser::fileTypePicture("png", side)) << b.lv->ListItem(1)->name;
        EXPECT_NE(rowIcon(0, side), browser::fileTypePicture("", side));
    }
    b.iLargeFormat.remove(QStringLiteral("png"));
    b.iSmallFormat.remove(QStringLiteral("png"));
    b.FolderView(folder);
    EXPECT_EQ(b.lv->ListCount(), 3);
    const QVariant icon = b.lv->model()->data(b.lv->model()->index(0, 0), Qt::DecorationRole);
    EXPECT_FALSE(icon.value<QIcon>().isNull());
    runBuild();

    // A pane too narrow for one column still shows one.
    b.bSplitter->setSplitterPosition(70);
    b.resize(333, b.height());
    QCoreApplication::processEvents();
    ASSERT_LT(b.picFrame->width(), 75 + 70);
    for (int i = 1; i < cells(); ++i) EXPECT_EQ(b.optThumb[size_t(i)]->pos(), QPoint(0, i * 93)) << i;

    // Names hidden: the resolution label moves up under the button.
    programSettings().ShowFileName = 0;
    b.thumb_resize();
    EXPECT_FALSE(b.optLabel[1]->isVisibleTo(&b));
    EXPECT_TRUE(b.optLabel[0]->isVisibleTo(&b)) << "cell 0 keeps its caption";
    EXPECT_EQ(b.optResolution[1]->y(), b.optThumb[1]->y() + 60);
    EXPECT_EQ(b.picSlide->palette().color(QPalette::Window), QColor(Qt::white));
}

// Files whose decode dies, between good files, cost their own cells only: a
// placeholder as for a file that cannot be read, and the build goes on to
// the next cell. Opened from the grid, each is refused with the usual
// message and leaves nothing read ahead; the next file opens. One format of
// the libraries (read ahead) and one of the platform loader (not).
TEST_F(BrowserTest, ADecodeThatDiesCostsItsCellAndItsOpeningOnly)
{
    tq::testing::DyingDecoders decoders;
    struct File {
        const char* name;
        bool dies;
        const char* resolution;
    };
    const File files[] = {
        {"a.png", false, "16x12x24b"},
        {"b-dies.png", true, ""},
        {"c-dies.gif", true, ""},
        {"d.gif", false, "16x12x8b"},
    };
    const std::string folder = root + "/dying";
    fs::create_directories(folder);
    // Sound pictures all: only a decoder process refuses those that die.
    for (const File& f : files)
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + f.name, lowerExtensionOf(f.name),
                                           tq::testing::makePicture(16, 12)));
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 5);
    EXPECT_TRUE(b.StopFlag()) << "the build ran to its end";
    for (size_t i = 1; i <= 4; ++i) {
        const File& f = files[i - 1];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(b.optResolution[i]->text().toStdString(), f.resolution);
        // A placeholder fills the cell less 5; a 16 x 12 picture is never enlarged.
        EXPECT_EQ(b.optThumb[i]->iconSize(), f.dies ? QSize(65, 55) : QSize(16, 12));
    }
    EXPECT_TRUE(ports.messageBoxes.shown.empty());

    int documents = 0;
    for (size_t i = 1; i <= 4; ++i) {
        const File& f = files[i - 1];
        SCOPED_TRACE(f.name);
        const size_t shown = ports.messageBoxes.shown.size();
        QTest::mouseDClick(b.optThumb[i], Qt::LeftButton);
        EXPECT_FALSE(PreloadedBitmap());
        if (f.dies) {
            EXPECT_EQ(documentCount(), documents);
            ASSERT_EQ(ports.messageBoxes.shown.size(), shown + 1);
            EXPECT_EQ(ports.messageBoxes.shown.back().text, "Unexpected error loading image");
            continue;
        }
        ASSERT_EQ(documentCount(), ++documents);
        EXPECT_EQ(ports.messageBoxes.shown.size(), shown);
        fImage* doc = activeDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Tag, folder + "/" + f.name);
        EXPECT_EQ(doc->PictureWidth(), 16);
        EXPECT_EQ(doc->PictureHeight(), 12);
    }
}

// The file shown and those read ahead are decoded at once, each held to a
// share of the picture memory budget: a picture too large for its share is
// read again alone, and shows; one too large for the whole budget does not.
TEST_F(BrowserTest, ReadsSideBySideShareTheBudget)
{
    const std::string folder = root + "/shares";
    fs::create_directories(folder);
    struct File {
        const char* name;
        int w, h;
        const char* resolution;
    };
    const File files[] = {
        {"a.png", 16, 12, "16x12x24b"}, {"b.png", 64, 48, "64x48x24b"}, {"c.png", 16, 12, "16x12x24b"},
        {"d.png", 128, 96, ""},         {"e.png", 64, 48, "64x48x24b"},
    };
    for (const File& f : files)
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + f.name, "png", tq::testing::makePicture(f.w, f.h)));
    // 64 x 48 x 4 bytes fits the budget but not a share of it; 128 x 96 x 4
    // fits neither.
    setPictureMemoryBudget(2 * 64 * 48 * 4);
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 6);
    for (size_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(files[i - 1].name);
        EXPECT_EQ(b.optResolution[i]->text().toStdString(), files[i - 1].resolution);
    }
}

// A file whose decoder hangs holds up neither the window nor the other
// thumbnails: the build's turns wait for the reads' words (a watch of
// their descriptors) rather than in a read, the files after it show their
// thumbnails while it hangs (its own cell made at its turn, with its name,
// cell 0's picture and the word that it is being read), and the Stop
// button ends the build and the read
// with its decoder. Opened from the list, its read shows the wait box;
// cancelled there, it opens nothing and says nothing, and the next file
// opens.
TEST_F(BrowserTest, ADecodeThatHangsHoldsUpNeitherTheGridNorItsOpening)
{
    tq::testing::HangingDecoders decoders;
    const std::string folder = root + "/hanging";
    fs::create_directories(folder);
    for (const char* name : {"a-hangs.png", "b.png", "c.png"})
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + name, "png", tq::testing::makePicture(16, 12)));
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    const auto turn = [this] { ASSERT_TRUE(ports.timers.runNext()) << "the build stopped waiting"; };
    const auto shown = [&b](size_t cell) {
        return b.optThumb.size() > cell && b.optResolution[cell]->text() == QStringLiteral("16x12x24b");
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        turn();
        return shown(2) && shown(3);
    })) << "the thumbnails after the hanging file never showed";
    while (!ports.timers.pending.empty()) turn();
    ASSERT_EQ(cells(), 4);
    EXPECT_TRUE(b.optLabel[1]->text().startsWith(QStringLiteral("a-hang"))) << "named at its turn";
    EXPECT_EQ(b.optResolution[1]->text(), QStringLiteral("Reading...")) << "its file is still being read";
    EXPECT_EQ(b.optThumb[1]->icon().cacheKey(), b.optThumb[0]->icon().cacheKey());
    EXPECT_EQ(ports.timers.watching(), 1u) << "the build waits for the read's word";
    EXPECT_FALSE(b.StopFlag());
    const std::vector<pid_t> reading = tq::testing::decodersAtWork();
    EXPECT_FALSE(reading.empty());
    b.tb_ButtonClick(13);
    runBuild();
    EXPECT_TRUE(b.StopFlag());
    EXPECT_EQ(cells(), 4);
    for (const pid_t pid : reading)
        EXPECT_TRUE(QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; })) << "decoder " << pid << " still runs";

    b.tb_ButtonClick(5);
    {
        tq::testing::CancelWaits cancel(ports.timers);
        b.OpenListItem(1);
        EXPECT_EQ(cancel.boxes, 1);
    }
    EXPECT_EQ(documentCount(), 0);
    EXPECT_FALSE(PreloadedBitmap());
    b.OpenListItem(2);
    ASSERT_EQ(documentCount(), 1);
    EXPECT_EQ(activeDocument()->Tag, folder + "/b.png");
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// A thumbnail whose read a limit ended says which limit, in the words the
// open dialog's preview uses: in its tooltip, and with its name in the
// status line under the panes. A damaged file's cross says enough; the
// next build starts with nothing said.
TEST_F(BrowserTest, AThumbnailALimitEndedSaysWhichLimit)
{
    // Long enough for a decode of a 16 x 12 picture that does not hang, on
    // any machine (the limit counts from its decoder's taking the file).
    tq::testing::PlacedDecoders decoders("hanging", {}, std::chrono::seconds(2));
    const std::string folder = root + "/limits";
    fs::create_directories(folder);
    for (const char* name : {"a-hangs.png", "c.png"})
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + name, "png", tq::testing::makePicture(16, 12)));
    std::ofstream(folder + "/b-broken.jpg") << "not a picture at all";
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 4);
    EXPECT_TRUE(b.StopFlag());
    const std::string limit =
        "The picture could not be read: its decoder did not answer within 2 seconds. The file itself may be sound.";
    EXPECT_EQ(b.optResolution[1]->text(), QString());
    EXPECT_EQ(b.optThumb[1]->iconSize(), QSize(65, 55)) << "the placeholder";
    EXPECT_EQ(b.optThumb[1]->toolTip(), platform::toolTipShownAsWritten(QString::fromStdString(limit)));
    EXPECT_EQ(b.optThumb[2]->toolTip(), QString()) << "a damaged file";
    EXPECT_EQ(b.optThumb[3]->toolTip(), QString());
    EXPECT_EQ(b.optResolution[3]->text(), QStringLiteral("16x12x24b"));
    EXPECT_EQ(b.statusText().toStdString(), "a-hangs.png: " + limit);
    EXPECT_TRUE(b.lStatus->isVisibleTo(&b));
    EXPECT_EQ(b.lStatus->textFormat(), Qt::PlainText);

    b.fd->setSelectedFolder(QString::fromStdString(makeFolder("sound", 2)));
    runBuild();
    EXPECT_EQ(cells(), 3);
    EXPECT_EQ(b.statusText(), QString());
}

TEST_F(BrowserTest, TheStopButtonAndTheListButtonsEndABuild)
{
    const std::string folder = makeFolder("stop", 6);
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    b.tb_ButtonClick(13);
    EXPECT_TRUE(b.ThumbnailFlag) << "the thumbnail view stays on";
    runBuild();
    EXPECT_EQ(cells(), 3) << "the cells made so far stay";
    EXPECT_TRUE(b.picPb->isVisibleTo(&b)) << "a stopped build leaves its progress box";
    EXPECT_EQ(b.cFilterProgress->value(), b.cFilterProgress->maximum());
    EXPECT_TRUE(b.StopFlag());
    // The grid still follows a resize: at the narrowest two columns fit.
    EXPECT_EQ(b.optThumb[2]->pos(), QPoint(150, 0));
    b.resize(333, b.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(b.optThumb[2]->pos(), QPoint(0, 93));

    // The next build hides the box at its end.
    b.tb_ButtonClick(8);
    runBuild();
    EXPECT_EQ(cells(), 7);
    EXPECT_FALSE(b.picPb->isVisibleTo(&b));

    // A list view chosen during a build ends it and keeps the list in view.
    b.tb_ButtonClick(8);
    ASSERT_TRUE(step());
    b.tb_ButtonClick(5);
    runBuild();
    EXPECT_EQ(cells(), 2);
    EXPECT_FALSE(b.ThumbnailFlag);
    EXPECT_TRUE(b.lv->isVisibleTo(&b));
    EXPECT_FALSE(b.picSlide->isVisibleTo(&b));

    // The quality buttons only change the setting.
    b.tb_ButtonClick(11);
    EXPECT_EQ(programSettings().ThumbQuality, 1);
    b.tb_ButtonClick(10);
    EXPECT_EQ(programSettings().ThumbQuality, 0);
}

// A user stops a build by clicking where the stop button shows, whatever
// the window's width (its default, its narrowest, wider): the progress box
// of the build never covers a button of the tool bar, and still shows at
// the default size.
TEST_F(BrowserTest, TheStopButtonIsNeverUnderTheProgressBox)
{
    const std::string folder = makeFolder("stop", 6);
    fToolBrowser& b = open(folder);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    const auto onWindow = [&b](const QWidget* w) { return QRect(w->mapTo(&b, QPoint(0, 0)), w->size()); };
    for (const int width : {0, 333, 600, 1000}) {
        SCOPED_TRACE(width == 0 ? "the default width" : std::to_string(width) + " pixels wide");
        if (width != 0) b.resize(width, b.height());
        QCoreApplication::processEvents();
        b.tb_ButtonClick(8);
        ASSERT_TRUE(step());
        ASSERT_TRUE(b.picPb->isVisible());
        if (width == 0) {
            EXPECT_GE(b.picPb->width(), 100) << "the progress shows";
        }
        for (int i = 1; i <= fToolBrowser::kButtonCount; ++i) {
            const QWidget* button = b.tb->widgetForAction(b.tbButton(i));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(onWindow(button).intersects(onWindow(b.picPb))) << "button " << i;
        }
        QWidget* stop = b.tb->widgetForAction(b.tbButton(13));
        ASSERT_TRUE(stop->isVisible());
        const QPoint centre = stop->mapTo(&b, stop->rect().center());
        QWidget* there = b.childAt(centre);
        ASSERT_EQ(there, stop);
        QTest::mouseClick(there, Qt::LeftButton);
        EXPECT_TRUE(b.StopFlag());
        runBuild();
        EXPECT_EQ(cells(), 2) << "the build ended at its next file";
    }
}

// The wheel anywhere on the grid (a cell's picture, its labels, the panel,
// the pane beside it) scrolls it as the same wheel on its scroll bar does,
// both ways.
TEST_F(BrowserTest, TheWheelScrollsTheGridAsItsScrollBarDoes)
{
    const std::string folder = makeFolder("wheel", 24);
    fToolBrowser& b = open(folder);
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_TRUE(b.V->isEnabled());
    ASSERT_GT(b.V->maximum(), 0);
    const auto wheel = [](QWidget* w, int notches) {
        QWheelEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    wheel(b.V, 1);
    const int oneNotch = b.V->value();
    ASSERT_GT(oneNotch, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{b.optThumb[5], b.optLabel[5], b.optResolution[5], b.picSlide,
                                                        b.picFrame}) {
        SCOPED_TRACE(w->objectName().toStdString());
        b.V->setValue(0);
        wheel(w, 1);
        EXPECT_EQ(b.V->value(), oneNotch);
        EXPECT_EQ(b.picSlide->y(), -oneNotch);
        wheel(w, -1);
        EXPECT_EQ(b.V->value(), 0);
        EXPECT_EQ(b.picSlide->y(), 0);
    }
}

TEST_F(BrowserTest, DoubleClicksOpenPicturesAndGoUp)
{
    const std::string folder = makeFolder("open", 2, 30, 20);
    fToolBrowser& b = open(folder);
    // Nothing selected, nothing opened.
    b.tb_ButtonClick(1);
    b.OpenListItem(0);
    b.OpenListItem(3);
    EXPECT_EQ(documentCount(), 0);

    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 3);
    QTest::mouseDClick(b.optThumb[2], Qt::LeftButton);
    ASSERT_EQ(documentCount(), 1);
    fImage* doc = activeDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Tag, folder + "/p001.png");
    EXPECT_EQ(doc->PictureWidth(), 30);
    EXPECT_EQ(doc->PictureHeight(), 20);
    EXPECT_FALSE(PreloadedBitmap()) << "the document took the decoded picture over";

    // The same file again: the main window refuses it with its message.
    QTest::mouseDClick(b.optThumb[2], Qt::LeftButton);
    EXPECT_EQ(documentCount(), 1);
    ASSERT_FALSE(ports.messageBoxes.shown.empty());
    EXPECT_EQ(ports.messageBoxes.shown.back().text, "File Already Opened!");

    // From the list: the selected row.
    b.tb_ButtonClick(4);
    b.lv->selectRow(1);
    b.tb_ButtonClick(1);
    EXPECT_EQ(documentCount(), 2);

    // Cell 0: a click leaves no cell pressed, a double-click goes up.
    b.tb_ButtonClick(8);
    runBuild();
    QTest::mouseClick(b.optThumb[1], Qt::LeftButton);
    EXPECT_TRUE(b.optThumb[1]->isChecked());
    QTest::mouseClick(b.optThumb[0], Qt::LeftButton);
    for (QToolButton* cell : b.optThumb) EXPECT_FALSE(cell->isChecked());
    QTest::mouseDClick(b.optThumb[0], Qt::LeftButton);
    EXPECT_EQ(b.fd->SelectedFolder().toStdString(), root);
    EXPECT_EQ(programSettings().BrowserFolder.text(), root);
    EXPECT_EQ(b.lv->ListCount(), 0);
    // There is nothing above the root.
    b.fd->setSelectedFolder(QStringLiteral("/"));
    b.FolderUp();
    EXPECT_EQ(b.fd->SelectedFolder(), "/");
}

// A file whose name is no UTF-8 (FF FE ".png") is listed and opens as
// itself, from the list and from its cell. Its twin, the name such a path
// becomes through a QString, is another picture and opens as that one.
TEST_F(BrowserTest, ANameThatIsNoTextIsListedAndOpensAsItself)
{
    const std::string folder = root + "/bytes";
    fs::create_directories(folder);
    // Removed here: the program folder goes through Qt, which cannot list
    // these names and would leave them behind.
    const struct Remove {
        std::string folder;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removed{folder};
    const std::string noText = "\xFF\xFE.png", twin = "\xEF\xBF\xBD\xEF\xBF\xBD.png";
    ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + noText, "png", tq::testing::makePicture(30, 20)));
    ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + twin, "png", tq::testing::makePicture(7, 4)));
    fToolBrowser& b = open(folder);
    ASSERT_EQ(b.lv->ListCount(), 2);
    const QString shown = QString::fromUtf16(u"\uFFFD\uFFFD.png");
    int row = 0;
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(b.lv->model()->index(n - 1, 0).data().toString(), shown) << n;
        if (b.lv->ListItem(n)->name == noText) row = n;
    }
    ASSERT_NE(row, 0) << "listed by its bytes";
    EXPECT_EQ(b.lv->ListItem(row)->path, folder + "/" + noText);

    b.lv->selectRow(row);
    b.tb_ButtonClick(1);
    ASSERT_EQ(documentCount(), 1);
    fImage* doc = activeDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Tag, folder + "/" + noText);
    EXPECT_EQ(doc->PictureWidth(), 30);
    EXPECT_EQ(doc->windowTitle(), shown);

    // The twin's cell opens the twin.
    b.tb_ButtonClick(8);
    runBuild();
    ASSERT_EQ(cells(), 3);
    QTest::mouseDClick(b.optThumb[size_t(row == 1 ? 2 : 1)], Qt::LeftButton);
    ASSERT_EQ(documentCount(), 2);
    EXPECT_EQ(activeDocument()->Tag, folder + "/" + twin);
    EXPECT_EQ(activeDocument()->PictureWidth(), 7);
    EXPECT_EQ(b.optLabel[size_t(row)]->text(), shown);
}

TEST_F(BrowserTest, TheDesktopIsTheOneVirtualFolderListed)
{
    const std::string desk = makeFolder("Desk", 2);
    const std::string config = programDir.path().toStdString() + "/config";
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << desk << "\"\n";
    ScopedEnv env("XDG_CONFIG_HOME", config);
    const std::string folder = makeFolder("here", 1);
    fToolBrowser& b = open(folder);
    b.fd_FolderClick("", "Network");
    EXPECT_EQ(b.lv->ListCount(), 1) << "another virtual folder changes nothing";
    EXPECT_EQ(programSettings().BrowserFolder.text(), folder);
    b.fd_FolderClick("", "Desktop");
    EXPECT_EQ(b.lv->ListCount(), 2);
    EXPECT_EQ(programSettings().BrowserFolder.text(), desk);
}

TEST_F(BrowserTest, SizeFloorsRollUpAndClose)
{
    fToolBrowser& b = open(root);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    EXPECT_EQ(b.size(), QSize(467, 233)) << "7000 x 3500 twips";
    b.resize(100, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.size(), QSize(333, 200)) << "5000 x 3000 twips at the least";
    b.resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(int32_t(programSettings().BrowserBoxWidth), 600 * 15);
    EXPECT_EQ(int32_t(programSettings().BrowserBoxHeight), 400 * 15);
    // The pane fills the window under the tool bar; the list leaves 10 pixels.
    EXPECT_EQ(b.bSplitter->y(), 17 + fToolBrowser::kToolbarHeight);
    EXPECT_EQ(b.lv->width(), b.picFrame->width() - 10);

    b.pMm_Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.RolledUp());
    EXPECT_TRUE(programSettings().BrowserBoxCollapsed);
    EXPECT_EQ(b.size(), QSize(600, 24));
    b.resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.height(), 24) << "held at the strip";
    EXPECT_EQ(int32_t(programSettings().BrowserBoxHeight), 400 * 15) << "a rolled-up window stores no size";

    b.pExit_Click();
    EXPECT_FALSE(b.isVisible());
    EXPECT_FALSE(programSettings().BrowserBoxVisible);
    EXPECT_TRUE(programSettings().BrowserBoxCollapsed) << "it comes back rolled up";
    b.show();
    b.pMm_Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(b.RolledUp());
    EXPECT_EQ(b.size(), QSize(600, 400));
}
