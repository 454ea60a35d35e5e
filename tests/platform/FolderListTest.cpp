// The file dialog's list without the dialog: a folder's entries read in the
// background and watched (FolderModel), sorted and filtered as the user
// asks (FolderSortFilter), and the completion of what is typed
// (NameCompletion).
#include "TempFolder.h"
#include "ScopedEnv.h"
#include "platform/FolderModel.h"
#include "platform/FolderSortFilter.h"
#include "platform/NameCompletion.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {
namespace {

// A folder of the test's own: files of the sizes and ages given, folders.
struct ListFolder {
    const testing::TempFolder temp{"tq-folder-list"};
    const std::string dir = temp.path().string();

    // A file of size bytes whose last change lies age seconds back from a
    // fixed time, so the order by date is known.
    void file(const std::string& name, std::size_t size, int age = 0) const
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << std::string(size, 'x');
        const timespec when[2] = {{1700000000 - age, 0}, {1700000000 - age, 0}};
        ::utimensat(AT_FDCWD, (dir + "/" + name).c_str(), when, 0);
    }
    // A folder changed at the fixed time: folders tie by date.
    void folder(const std::string& name) const
    {
        std::filesystem::create_directories(dir + "/" + name);
        const timespec when[2] = {{1700000000, 0}, {1700000000, 0}};
        ::utimensat(AT_FDCWD, (dir + "/" + name).c_str(), when, 0);
    }
};

// Runs the event loop until model has listed its folder.
[[nodiscard]] bool listed(const FolderModel& model)
{
    return QTest::qWaitFor([&] { return model.listingDone(); }, 60000);
}

std::vector<std::string> namesOf(const QAbstractItemModel& list)
{
    std::vector<std::string> out;
    for (int row = 0; row < list.rowCount(); ++row)
        out.push_back(list.index(row, 0).data(kNameBytesRole).toByteArray().toStdString());
    return out;
}

} // namespace

// Folders first whichever way a column sorts; names in number order by
// the locale's collation, case aside; sizes by bytes, dates by time, ties
// by name. A change of type lists again without reading the folder again.
TEST(FolderList, SortsByTheColumnClickedWithNamesInNumberOrder)
{
    const ListFolder f;
    f.file("img10.png", 3, 40);
    f.file("img2.png", 1, 10);
    f.file("Img3.png", 2, 30);
    f.file("img1.png", 10, 20);
    f.file("notes.txt", 3, 50);
    f.file("img02.png", 3, 0);
    f.folder("sub10");
    f.folder("Sub9");
    FolderModel model;
    FolderSortFilter sorted;
    sorted.setFolderModel(&model);
    ASSERT_TRUE(model.setFolder(f.dir));
    ASSERT_TRUE(listed(model));

    const struct {
        int column;
        Qt::SortOrder order;
        std::vector<std::string> names;
    } cases[] = {
        {FolderModel::Name, Qt::AscendingOrder,
         {"Sub9", "sub10", "img1.png", "img02.png", "img2.png", "Img3.png", "img10.png", "notes.txt"}},
        {FolderModel::Name, Qt::DescendingOrder,
         {"sub10", "Sub9", "notes.txt", "img10.png", "Img3.png", "img2.png", "img02.png", "img1.png"}},
        // img02, img10 and notes are all 3 bytes: by name among them.
        {FolderModel::Size, Qt::AscendingOrder,
         {"Sub9", "sub10", "img2.png", "Img3.png", "img02.png", "img10.png", "notes.txt", "img1.png"}},
        {FolderModel::Modified, Qt::AscendingOrder,
         {"Sub9", "sub10", "notes.txt", "img10.png", "Img3.png", "img1.png", "img2.png", "img02.png"}},
        {FolderModel::Modified, Qt::DescendingOrder,
         {"sub10", "Sub9", "img02.png", "img2.png", "img1.png", "Img3.png", "img10.png", "notes.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.column << " order " << c.order);
        sorted.sort(c.column, c.order);
        EXPECT_EQ(namesOf(sorted), c.names);
    }

    sorted.sort(FolderModel::Name, Qt::AscendingOrder);
    const int turns = model.turnsTaken();
    sorted.setType(DialogFilter{"Text", {"*.TXT"}});
    EXPECT_EQ(namesOf(sorted), (std::vector<std::string>{"Sub9", "sub10", "notes.txt"}));
    EXPECT_EQ(model.turnsTaken(), turns) << "the folder was read again";

    // The columns a user reads: size, type, date; a folder shows no size.
    const int png = model.rowOf("img1.png");
    ASSERT_GE(png, 0);
    EXPECT_FALSE(model.index(png, FolderModel::Size).data().toString().isEmpty());
    EXPECT_FALSE(model.index(png, FolderModel::Type).data().toString().isEmpty());
    EXPECT_FALSE(model.index(png, FolderModel::Modified).data().toString().isEmpty());
    EXPECT_TRUE(model.index(model.rowOf("Sub9"), FolderModel::Size).data().toString().isEmpty());
    EXPECT_EQ(model.index(model.rowOf("Sub9"), FolderModel::Type).data().toString(), "Folder");
    EXPECT_EQ(model.headerData(FolderModel::Modified, Qt::Horizontal, Qt::DisplayRole).toString(), "Date Modified");
}

// A wildcard typed lists the files it matches in place of the type's, by
// the names' bytes and in any case; the folders stay; none typed, the
// type's files come back.
TEST(FolderList, AWildcardTypedFiltersTheList)
{
    const ListFolder f;
    for (const char* name : {"a.jpg", "B.JPG", "c.png", "img1.png", "img10.png", "\xFF.jpg"}) f.file(name, 1);
    f.folder("sub");
    FolderModel model;
    FolderSortFilter sorted;
    sorted.setFolderModel(&model);
    sorted.sort(FolderModel::Name);
    sorted.setType(DialogFilter{"PNG", {"*.png"}});
    ASSERT_TRUE(model.setFolder(f.dir));
    ASSERT_TRUE(listed(model));

    const struct {
        std::vector<std::string> typed;
        std::vector<std::string> names;
    } cases[] = {
        {{}, {"sub", "c.png", "img1.png", "img10.png"}},
        {{"*.jpg"}, {"sub", "a.jpg", "B.JPG", "\xFF.jpg"}},
        {{"img?.png"}, {"sub", "img1.png"}},
        {{"*.jpg", "c.*"}, {"sub", "a.jpg", "B.JPG", "c.png", "\xFF.jpg"}},
        {{"*.gif"}, {"sub"}},
        {{}, {"sub", "c.png", "img1.png", "img10.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.empty() ? std::string("none") : c.typed.front());
        sorted.setTypedPatterns(c.typed);
        EXPECT_EQ(namesOf(sorted), c.names);
    }
}

// What is typed completes from the entries that begin with it, case aside,
// in the list's order, folders with a "/" after them; a path completes in
// the folder it names (listed apart, in the background), "~" being the
// home folder; a wildcard or an empty box completes nothing. A completion
// picked hands back the entry's bytes, whatever text shows for them.
TEST(FolderList, CompletesNamesAndPathsAsTyped)
{
    const ListFolder f;
    for (const char* name : {"img1.png", "img10.png", "img2.png", "Img3.png", "notes.txt", "\xFF\xFE.png"})
        f.file(name, 1);
    f.folder("images");
    f.folder("sub/deeper");
    f.file("sub/inner.png", 1);
    f.file("sub/other.png", 1);
    ScopedEnv home("HOME", f.dir + "/sub");
    FolderModel model;
    FolderSortFilter sorted;
    sorted.setFolderModel(&model);
    sorted.sort(FolderModel::Name);
    const DialogFilter png{"PNG", {"*.png"}};
    sorted.setType(png);
    ASSERT_TRUE(model.setFolder(f.dir));
    ASSERT_TRUE(listed(model));
    NameCompletion completion(&sorted);
    completion.setType(png);

    const struct {
        const char* typed;
        QStringList candidates;
    } cases[] = {
        {"im", {"images/", "img1.png", "img2.png", "Img3.png", "img10.png"}},
        {"IMG1", {"img1.png", "img10.png"}},
        {"img10.png", {"img10.png"}},
        {"no", {}},   // notes.txt is not of the type
        {"sub/", {"sub/deeper/", "sub/inner.png", "sub/other.png"}},
        {"sub/in", {"sub/inner.png"}},
        {"./sub/../sub/o", {"./sub/../sub/other.png"}},
        {"~/de", {"~/deeper/"}},
        {"*.png", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        completion.typed(QString::fromUtf8(c.typed), f.dir);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !completion.listing(); }, 60000));
        EXPECT_EQ(completion.candidates(), c.candidates);
    }
    const std::string absolute = f.dir + "/sub/d";
    completion.typed(QString::fromStdString(absolute), "/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completion.listing(); }, 60000));
    EXPECT_EQ(completion.candidates(), QStringList{QString::fromStdString(f.dir + "/sub/deeper/")});

    // The name that is no UTF-8 shows as U+FFFD twice; picked, it is its bytes.
    QString text;
    std::string path;
    QObject::connect(&completion, &NameCompletion::completed, [&](const QString& t, const std::string& p) {
        text = t;
        path = p;
    });
    completion.typed(QString::fromUtf16(u"\uFFFD"), f.dir);
    ASSERT_EQ(completion.candidates(), QStringList{QString::fromUtf16(u"\uFFFD\uFFFD.png")});
    QCompleter* completer = completion.completer();
    emit completer->activated(completer->completionModel()->index(0, 0));
    EXPECT_EQ(text, QString::fromUtf16(u"\uFFFD\uFFFD.png"));
    EXPECT_EQ(path, f.dir + "/\xFF\xFE.png");
}

// While a folder is shown it is watched: a file made appears, one written
// shows its new size, one removed or renamed goes, and a new folder shows.
TEST(FolderList, AFileMadeWhileWatchedAppears)
{
    const ListFolder f;
    f.file("old.png", 1);
    FolderModel model;
    ASSERT_TRUE(model.setFolder(f.dir));
    ASSERT_TRUE(listed(model));
    const auto shows = [&](const char* name) { return model.rowOf(name) >= 0; };

    f.file("new.png", 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("new.png"); }, 60000));
    EXPECT_EQ(model.entry(model.rowOf("new.png")).size, 5u);

    f.file("new.png", 7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.entry(model.rowOf("new.png")).size == 7u; }, 60000));

    std::filesystem::rename(f.dir + "/old.png", f.dir + "/renamed.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("renamed.png") && !shows("old.png"); }, 60000));
    f.folder("made");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("made"); }, 60000));
    EXPECT_TRUE(model.entry(model.rowOf("made")).folder);
    std::filesystem::remove(f.dir + "/new.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows("new.png"); }, 60000));
    // A hidden file comes marked hidden (the list decides whether it
    // shows it); a pipe comes and goes unseen.
    f.file(".hidden", 1);
    ::mkfifo((f.dir + "/pipe").c_str(), 0600);
    f.file("last.png", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("last.png") && shows(".hidden"); }, 60000));
    EXPECT_EQ(model.rowCount(), 4);   // renamed.png, made, .hidden, last.png
    EXPECT_TRUE(model.entry(model.rowOf(".hidden")).hidden);
    EXPECT_FALSE(model.entry(model.rowOf("last.png")).hidden);
}

// A folder of 50,000 entries is listed while the window's thread goes on
// answering: its entries come over many turns of the event loop, none
// taking more than a turn's most, and a timer of the window's ticks
// between every two of them. Judged by the events handled, never by time.
TEST(FolderList, AHugeFolderIsListedWhileTheWindowAnswers)
{
    const ListFolder f;
    constexpr int kEntries = 50000;
    for (int i = 0; i < kEntries; ++i) {
        const std::string path = f.dir + "/photo" + std::to_string(i) + ".jpg";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ::close(fd);
    }
    FolderModel model;
    FolderSortFilter sorted;
    sorted.setFolderModel(&model);
    sorted.sort(FolderModel::Name);

    int ticks = 0;
    QTimer window;
    window.setInterval(0);
    QObject::connect(&window, &QTimer::timeout, [&] { ++ticks; });
    // The ticks counted when each turn brought its entries, and its size.
    std::vector<int> ticksAtTurn;
    int largestTurn = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        ticksAtTurn.push_back(ticks);
        largestTurn = std::max(largestTurn, last - first + 1);
    });
    QEventLoop loop;
    QObject::connect(&model, &FolderModel::listingFinished, &loop, &QEventLoop::quit);
    window.start();
    ASSERT_TRUE(model.setFolder(f.dir));
    loop.exec();
    window.stop();

    ASSERT_TRUE(model.listingDone());
    EXPECT_EQ(model.rowCount(), kEntries);
    EXPECT_EQ(sorted.rowCount(), kEntries);
    EXPECT_LE(largestTurn, FolderModel::kMostRowsPerTurn);
    EXPECT_GE(int(ticksAtTurn.size()), kEntries / FolderModel::kMostRowsPerTurn);
    int unanswered = 0;
    for (std::size_t i = 1; i < ticksAtTurn.size(); ++i) unanswered += ticksAtTurn[i] == ticksAtTurn[i - 1];
    EXPECT_EQ(unanswered, 0) << "turns that followed one another without the window's timer between";
    EXPECT_EQ(namesOf(sorted)[10], "photo10.jpg") << "number order: photo0..photo9, then photo10";
}

} // namespace tq::platform
