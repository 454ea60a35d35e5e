// The install: the build installed into a temporary prefix through DESTDIR,
// each file where the desktop and the program look for it and nothing else,
// the desktop entry and the metadata held to what the desktop's validators
// and the program need, and the decoders' launcher found in libexec after
// the whole prefix has been moved.
#include "TempFolder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tq::testing::TempFolder;

const std::string kAppId = TQ_APP_ID;

struct Ran {
    int status = -1;
    std::string output;
};

// A program run to its end, its output and errors together.
Ran run(const std::string& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(program), args);
    if (!p.waitForStarted(-1)) return {-1, "could not start " + program};
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// Installs the build into stage through DESTDIR, under prefix, with the
// install rules `cmake --install` runs (packaging/CMakeLists.txt says why
// their own script).
::testing::AssertionResult install(const fs::path& stage, const std::string& prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage.string()));
    const Ran ran = run(TQ_CMAKE_COMMAND, {QString::fromStdString("-DCMAKE_INSTALL_PREFIX=" + prefix),
                                           QStringLiteral("-P"), QStringLiteral(TQ_INSTALL_SCRIPT)},
                        env);
    if (ran.status != 0) return ::testing::AssertionFailure() << "the install failed:\n" << ran.output;
    return ::testing::AssertionSuccess();
}

// Every path under root that is not a folder, relative to root.
std::set<std::string> filesUnder(const fs::path& root)
{
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) found.insert(fs::relative(e.path(), root).string());
    return found;
}

// Gives the tree's owner back the right to write it, so it can be removed
// whoever runs the test.
void makeWritable(const fs::path& root)
{
    std::error_code ec;
    if (!fs::exists(root, ec)) return;
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

void makeReadOnly(const fs::path& root)
{
    const auto noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_symlink()) fs::permissions(e.path(), noWrite, fs::perm_options::remove);
    fs::permissions(root, noWrite, fs::perm_options::remove);
}

// The hicolor theme's folders the icon is drawn for, and its drawing.
const std::vector<int> kIconSides = {16, 22, 24, 32, 48, 64, 128, 256, 512};

std::string iconFile(int side)
{
    return "share/icons/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/" + kAppId + ".png";
}

// A program is run by every user, a module loaded, data read.
enum class Kind { Program, Module, Data };

// What an install holds under its prefix, written apart from the install
// rules: each file and its kind.
std::map<std::string, Kind> expectedInstall()
{
    std::map<std::string, Kind> files = {
        {"bin/talvex-quarlend", Kind::Program},
        {"libexec/talvex-quarlend/talvex-quarlend-decoders", Kind::Program},
        {"libexec/talvex-quarlend/talvex-quarlend-platform-reader.so", Kind::Module},
        {"share/applications/" + kAppId + ".desktop", Kind::Data},
        {"share/metainfo/" + kAppId + ".metainfo.xml", Kind::Data},
        {"share/icons/hicolor/scalable/apps/" + kAppId + ".svg", Kind::Data},
    };
    for (int side : kIconSides) files[iconFile(side)] = Kind::Data;
    // The program's shipped data, as the source tree holds it, but for the
    // files that keep an empty folder in the repository.
    const fs::path resources = fs::path(TQ_SOURCE_DIR) / "resources";
    for (const std::string& shipped : filesUnder(resources))
        if (fs::path(shipped).filename() != ".gitkeep") files["share/talvex-quarlend/" + shipped] = Kind::Data;
    return files;
}

// One install under /usr, shared by the cases that only read it.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<TempFolder>("tq-install");
        installed_ = install(folder_->path() / "stage", "/usr");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override { ASSERT_TRUE(installed_); }

    static fs::path stage() { return folder_->path() / "stage"; }
    static fs::path prefix() { return stage() / "usr"; }

    static inline std::unique_ptr<TempFolder> folder_;
    static inline ::testing::AssertionResult installed_ = ::testing::AssertionFailure();
};

TEST_F(InstallTest, PutsEachFileInItsFolderAndNothingElse)
{
    // DESTDIR holds the whole install, under the prefix and nowhere else.
    EXPECT_EQ(filesUnder(stage()), [] {
        std::set<std::string> under;
        for (const std::string& f : filesUnder(prefix())) under.insert("usr/" + f);
        return under;
    }());

    const std::map<std::string, Kind> expected = expectedInstall();
    std::set<std::string> expectedNames;
    for (const auto& [name, kind] : expected) expectedNames.insert(name);
    // Nothing more: no test program, tq-drive or benchmark, and no launcher
    // on everyone's PATH beside the program.
    EXPECT_EQ(filesUnder(prefix()), expectedNames);
    // Each shipped folder, an empty one too (Stamps has no file in the
    // repository, but it is where the program looks for stamps).
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TQ_SOURCE_DIR) / "resources"))
        if (e.is_directory()) {
            EXPECT_TRUE(fs::is_directory(prefix() / "share/talvex-quarlend" /
                                         fs::relative(e.path(), fs::path(TQ_SOURCE_DIR) / "resources")))
                << e.path();
        }

    // Installed by root for every user: each folder searched, each file read
    // by all, programs run by all, data run by none.
    using fs::perms;
    for (const auto& [name, kind] : expected) {
        const fs::path file = prefix() / name;
        if (!fs::exists(file)) continue;
        const perms p = fs::status(file).permissions();
        EXPECT_NE(p & perms::others_read, perms::none) << name;
        if (kind == Kind::Program) {
            EXPECT_NE(p & perms::others_exec, perms::none) << name;
        }
        if (kind == Kind::Data) {
            EXPECT_EQ(p & (perms::owner_exec | perms::group_exec | perms::others_exec), perms::none) << name;
        }
        for (fs::path up = file.parent_path(); up != prefix(); up = up.parent_path())
            EXPECT_NE(fs::status(up).permissions() & perms::others_exec, perms::none) << up;
    }

    // Each bitmap icon is drawn at the size of its folder.
    for (int side : kIconSides) {
        QImageReader icon(QString::fromStdString((prefix() / iconFile(side)).string()));
        EXPECT_EQ(icon.size(), QSize(side, side)) << iconFile(side);
    }

    // The install rules are all in packaging/, whose script the cases run:
    // the top folder's, tests/ and bench/ hold none.
    for (const char* other : {"", "tests/", "bench/"}) {
        const fs::path script = fs::path(TQ_BUILD_DIR) / other / "cmake_install.cmake";
        if (!fs::exists(script)) continue;
        std::ifstream in(script);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find("file(INSTALL"), std::string::npos) << script;
    }
}

// The [Desktop Entry] group's keys.
std::map<std::string, std::string> desktopEntryKeys(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

TEST_F(InstallTest, DesktopEntryStartsTheProgramAndNamesItsIconAndMetadata)
{
    const fs::path entry = prefix() / "share/applications" / (kAppId + ".desktop");
    const auto keys = desktopEntryKeys(entry);
    EXPECT_EQ(keys.count("Type") ? keys.at("Type") : "", "Application");
    EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Talvex Quarlend");
    // The program takes no command line: no file argument, and so no types
    // of file the desktop would offer to open with it.
    EXPECT_EQ(keys.count("Exec") ? keys.at("Exec") : "", "talvex-quarlend");
    EXPECT_TRUE(fs::exists(prefix() / "bin/talvex-quarlend"));
    EXPECT_EQ(keys.count("MimeType"), 0u);
    // The icon by the name its files carry.
    EXPECT_EQ(keys.count("Icon") ? keys.at("Icon") : "", kAppId);

    // The metadata is the same program's, launched by this entry.
    QFile metainfo(QString::fromStdString((prefix() / "share/metainfo" / (kAppId + ".metainfo.xml")).string()));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    std::string id, launchable;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("id"))
            id = xml.readElementText().toStdString();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText().toStdString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id, kAppId);
    EXPECT_EQ(launchable, kAppId + ".desktop");
}

TEST_F(InstallTest, DesktopEntryAndMetadataPassTheDesktopsValidators)
{
    struct Validator {
        const char* program;
        QStringList args;
        std::string file;
    };
    const std::vector<Validator> validators = {
        {"desktop-file-validate", {}, "share/applications/" + kAppId + ".desktop"},
        // --no-net: the test reaches nothing outside the machine.
        {"appstreamcli", {QStringLiteral("validate"), QStringLiteral("--no-net")},
         "share/metainfo/" + kAppId + ".metainfo.xml"},
    };
    std::string missing;
    for (const Validator& v : validators) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(v.program));
        if (found.isEmpty()) {
            missing += std::string(missing.empty() ? "" : ", ") + v.program;
            continue;
        }
        QStringList args = v.args;
        args << QString::fromStdString((prefix() / v.file).string());
        const Ran ran = run(found.toStdString(), args);
        EXPECT_EQ(ran.status, 0) << v.program << " refuses " << v.file << ":\n" << ran.output;
        // desktop-file-validate exits 0 on hints it would still print.
        if (std::string(v.program) == "desktop-file-validate") {
            EXPECT_EQ(ran.output, "") << v.file;
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed, so not validated: " << missing;
}

// A picture of 9 x 6 pixels, every pixel different.
QImage smallPicture()
{
    QImage img(9, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) img.setPixel(x, y, qRgb(20 + 25 * x, 40 + 30 * y, 200 - 11 * x - 7 * y));
    return img;
}

TEST(MovedInstall, FindsItsLauncherAndKeepsItsFilesAmongTheUsers)
{
    TempFolder folder("tq-moved-install");
    const fs::path stage = folder / "stage";
    ASSERT_TRUE(install(stage, "/opt/talvex-quarlend"));
    // The whole prefix, to a place of another depth than it was installed
    // for, and read-only as an installed program is.
    const fs::path moved = folder / "moved/to/another/place";
    fs::create_directories(moved.parent_path());
    fs::rename(stage / "opt/talvex-quarlend", moved);
    // tq-drive stands in for the program, which reads no command line:
    // placed where the program is, it starts the decoders' launcher as the
    // program does, from the executable's own folder, and keeps its files
    // by the program's rule for that folder.
    ASSERT_FALSE(fs::exists(moved / "bin/talvex-quarlend-decoders"));
    fs::copy_file(TQ_DRIVE_PATH, moved / "bin/tq-drive");
    struct Writable {
        fs::path root;
        ~Writable() { makeWritable(root); }
    } writableAgain{moved};
    makeReadOnly(moved);

    // Run as a user whose own folders are all fresh and empty.
    QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const fs::path own = folder / "user" / var;
        fs::create_directories(own);
        user.insert(QString::fromLatin1(var), QString::fromStdString(own.string()));
    }

    // A PNG the program decodes itself, and an X pixmap that the launcher's
    // module (Qt's reader, beside the launcher) decodes. Each is changed
    // twice, undone to the start and redone once, so the undo snapshots are
    // written and read back beside a read-only install: the picture saved is
    // the first change alone.
    const QImage picture = smallPicture();
    for (const char* format : {"png", "xpm"}) {
        SCOPED_TRACE(format);
        const fs::path in = folder / (std::string("in.") + format);
        const fs::path out = folder / (std::string("out-") + format + ".bmp");
        ASSERT_TRUE(picture.save(QString::fromStdString(in.string()), format));
        const Ran ran = run((moved / "bin/tq-drive").string(),
                            {QStringLiteral("--executable-folder"), QString::fromStdString((moved / "bin").string()),
                             QStringLiteral("--open"), QString::fromStdString(in.string()), QStringLiteral("--key"),
                             QStringLiteral("INVERT"), QStringLiteral("--key"), QStringLiteral("FLIPH"),
                             QStringLiteral("--key"), QStringLiteral("UNDO"), QStringLiteral("--key"),
                             QStringLiteral("UNDO"), QStringLiteral("--key"), QStringLiteral("REDO"),
                             QStringLiteral("--save"), QString::fromStdString(out.string())},
                            user);
        ASSERT_EQ(ran.status, 0) << ran.output;
        const QImage saved(QString::fromStdString(out.string()));
        ASSERT_EQ(saved.size(), picture.size());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb was = picture.pixel(x, y), now = saved.pixel(x, y);
                ASSERT_EQ(qRed(now), 255 - qRed(was)) << x << "," << y;
                ASSERT_EQ(qGreen(now), 255 - qGreen(was)) << x << "," << y;
                ASSERT_EQ(qBlue(now), 255 - qBlue(was)) << x << "," << y;
            }
    }
    // Nothing was written into the install: the snapshots were kept among
    // the user's own files and are gone, the settings are there.
    const fs::path cache = folder / "user/XDG_CACHE_HOME/talvex-quarlend/Temp";
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_TRUE(fs::is_empty(cache)) << "a snapshot was left";
    EXPECT_TRUE(fs::is_regular_file(folder / "user/XDG_CONFIG_HOME/talvex-quarlend/tqStart.up"));
}

} // namespace
