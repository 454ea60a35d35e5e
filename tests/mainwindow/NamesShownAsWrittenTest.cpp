// Names that look like markup are shown as their characters. A folder or a
// file may be called `<img src="...">`; read as rich text, such a name would
// have Qt decode the picture it names inside the program, past the decoder
// processes. Each window that shows a name is given three: one whose <img>
// names a real picture the test makes, watched for being opened (by its
// absolute path where a path is shown, the name's slashes making folders;
// by its name, relative to the current folder, where one name is shown),
// one carrying the picture itself as a data: URL, and markup with runs of
// spaces, which rich text would fold. Each label must be plain text
// showing the name as written, each tooltip and each message must show it
// as written (the file dialogs' own included), and the watched picture
// must stay unopened.
#include "export/FWeb.h"
#include "export/fProperties.h"
#include "mainwindow/CommandFixture.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/OneFileDialog.h"
#include "platform/QtPorts.h"
#include "toolwindows/fBrowse.h"
#include "toolwindows/fToolBrowser.h"
#include "support/QtBoxAnswer.h"
#include "support/TypesNames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace tq {
namespace {

namespace fs = std::filesystem;

// Tells whether a file was opened since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS), 0) << path;
    }
    ~OpenWatch() { close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool opened() const
    {
        char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// A small PNG whose base64 holds no "/", so that it fits in one file name.
QByteArray pictureWithoutSlashes()
{
    for (int shade = 0; shade < 256; ++shade) {
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(qRgb(shade, 255 - shade, 40));
        QByteArray png;
        QBuffer into(&png);
        into.open(QIODevice::WriteOnly);
        picture.save(&into, "PNG");
        if (!png.toBase64().contains('/')) return png;
    }
    ADD_FAILURE() << "every shade's PNG has a / in its base64";
    return {};
}

class NamesShownAsWritten : public testing::CommandFixture {
protected:
    void SetUp() override
    {
        testing::CommandFixture::SetUp();
        programSettings() = defaultSettings(programDir.path().toStdString());
        root = QDir(programDir.path()).filePath(QStringLiteral("names")).toStdString();
        fs::create_directories(root);
        png = pictureWithoutSlashes();
        target = root + "/target.png";
        QFile out(QString::fromStdString(target));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);
    }

    // The two names: an <img> of the real picture and one of a data: URL,
    // as a path shows it and as a file's name.
    struct Name {
        const char* kind;
        QString inPath;
        QString inName;
    };
    std::vector<Name> names() const
    {
        const QString data = QStringLiteral("<img src=\"data:;base64,%1\">").arg(QString::fromLatin1(png.toBase64()));
        // (No closing tag: its slash would make a folder of a file's name.)
        const QString spaced = QStringLiteral("<b>a  name   with runs of spaces");
        return {{"an <img> of a picture file", QStringLiteral("<img src=\"%1\">").arg(QString::fromStdString(target)),
                 QStringLiteral("<img src=\"target.png\">")},
                {"an <img> of a data: URL", data, data},
                {"markup with runs of spaces", spaced, spaced}};
    }

    // A folder of root whose path ends in the name (its slashes make folders).
    std::string folderNamed(const QString& name) const
    {
        const std::string path = root + "/" + name.toStdString();
        fs::create_directories(path);
        return path;
    }

    // The label is plain text and shows exactly what it is given.
    static void expectPlain(const QLabel* label, const QString& shown)
    {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        EXPECT_EQ(label->text(), shown) << label->objectName().toStdString();
    }

    // A tooltip as Qt shows it: as plain text where it does not look like
    // markup, otherwise as rich text, which must hold no picture and read
    // as the text.
    static void expectToolTipShows(const QString& tip, const QString& shown)
    {
        if (!Qt::mightBeRichText(tip)) {
            EXPECT_EQ(tip, shown);
            return;
        }
        const QTextDocumentFragment read = QTextDocumentFragment::fromHtml(tip);
        EXPECT_FALSE(read.toHtml().contains(QStringLiteral("<img"))) << tip.toStdString();
        EXPECT_EQ(read.toPlainText(), shown) << tip.toStdString();
    }

    std::string root;
    QByteArray png;
    std::string target;
};

TEST_F(NamesShownAsWritten, InEveryWindowThatShowsOne)
{
    // A relative <img> is read from the current folder: the picture's.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root)));
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{before};

    const auto folderChooser = [&](const Name& name) {
        const std::string path = folderNamed(name.inPath);
        fBrowse chooser(nullptr);
        chooser.show();
        chooser.fT_FolderChosen(path);
        expectPlain(chooser.FileName, QString::fromStdString(path));
        QCoreApplication::processEvents();
        EXPECT_EQ(chooser.FileName->grab().isNull(), false);   // painted, as a user sees it
    };

    // The real message box port, answered by pressing its button.
    const auto messageBox = [&](const Name& name) {
        const QString text = QString::fromStdString(root) + QStringLiteral("/") + name.inPath + QStringLiteral(".png could not be read");
        const auto look = [&](QMessageBox& box) {
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.text(), text);
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            expectPlain(label, text);
            box.grab();
        };
        EXPECT_TRUE(testing::showInQtBoxAndPressOk(
            {text.toStdString(), platform::MsgButtons::OK, platform::MsgIcon::Critical, ""}, look));
    };

    // A cell of the thumbnail browser, wide enough for the whole name.
    const auto thumbnailBrowser = [&](const Name& name) {
        const std::string folder = root + "/cells";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const QString file = name.inName + QStringLiteral(".png");
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/" + file.toStdString(), "png", testing::makePicture(8, 8)));
        programSettings().ThumbWidth = 1500;
        fToolBrowser browser(main.get());
        browser.show();
        browser.FolderView(folder);
        browser.tb_ButtonClick(8);
        ports.timers.runAll();
        ASSERT_EQ(browser.optLabel.size(), 2u);
        expectPlain(browser.optLabel[1], file);
        browser.grab();
    };

    // The optimised save's caption, and its tooltip with the name whole.
    const auto optimisedSave = [&](const Name& name) {
        fImage* doc = openDocument(30, 20);
        doc->setWindowTitle(name.inPath);
        main->MenuStatic("IMAGESAVEOPTIONS");
        QPointer<FWeb> dialog;
        for (FWeb* d : main->findChildren<FWeb*>())
            if (d->isVisible()) dialog = d;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->FileType1->textFormat(), Qt::PlainText);
        const QString shown = dialog->FileType1->text();
        EXPECT_TRUE(shown == name.inPath || shown.contains(QChar(0x2026))) << shown.toStdString();
        expectToolTipShows(dialog->FileType1->toolTip(), name.inPath);
        dialog->grab();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Image Properties of a file named so, in a folder named so.
    const auto imageProperties = [&](const Name& name) {
        const std::string folder = folderNamed(name.inPath);
        const QString file = name.inName + QStringLiteral(".png");
        const std::string path = folder + "/" + file.toStdString();
        ASSERT_TRUE(mBitmap::SaveImageFile(path, "png", testing::makePicture(8, 8)));
        openDocument(8, 8, path);
        main->MenuExec("IMAGEPROPERTIES");
        QPointer<fProperties> dialog;
        for (fProperties* d : main->findChildren<fProperties*>())
            if (d->isVisible()) dialog = d;
        ASSERT_TRUE(dialog);
        expectPlain(dialog->PName, file);
        expectPlain(dialog->PParent, QFileInfo(QString::fromStdString(path)).absolutePath());
        dialog->grab();
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // The file dialog: the question before a file is replaced and the word
    // for a typed name that names no file come through the message box
    // port with the name as written, and Qt shows no box of its own.
    // (A name typed with quotes is several names to the dialog: the <img>
    // is typed unquoted, as rich text reads it too.)
    const auto fileDialogs = [&](const Name& name) {
        const std::string folder = root + "/dialog";
        fs::remove_all(folder);
        fs::create_directories(folder);
        QString file = name.inName + QStringLiteral(".png");
        file.remove(QLatin1Char('"'));
        const QString missing = QStringLiteral("missing ") + file;
        std::ofstream(folder + "/" + file.toStdString()) << "old";
        platform::QtFileDialogs dialogs;
        platform::FileDialogRequest request;
        request.title = "Talvex Quarlend";
        request.filter = "Pictures (*.png)|*.png";
        request.initialDir = folder;

        ports.messageBoxes.answers = {platform::MsgResult::Yes};
        request.overwritePrompt = true;
        // Saving over the file asks first; opening a name that is not there
        // says so and the dialog stays open for the name typed next.
        const struct {
            bool saving;
            std::vector<QString> typed;
            platform::MessageBoxRequest word;
        } uses[] = {
            {true,
             {file},
             {platform::replaceQuestionText(file.toStdString()), platform::MsgButtons::YesNo,
              platform::MsgIcon::Exclamation, ""}},
            {false,
             {missing, file},
             {platform::fileNotFoundText(missing.toStdString()), platform::MsgButtons::OK,
              platform::MsgIcon::Exclamation, ""}},
        };
        for (const auto& use : uses) {
            SCOPED_TRACE(use.saving ? "saving" : "opening");
            ports.messageBoxes.shown.clear();
            {
                testing::TypesNames user(use.typed);
                const std::optional<platform::FileDialogAnswer> chosen =
                    use.saving ? dialogs.save(request) : dialogs.open(request);
                ASSERT_TRUE(chosen);
                EXPECT_EQ(chosen->path, folder + "/" + file.toStdString());
                EXPECT_EQ(user.qtBoxes, 0);
            }
            ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
            EXPECT_EQ(ports.messageBoxes.shown[0], use.word);
        }
    };

    const struct {
        const char* window;
        std::function<void(const Name&)> show;
    } windows[] = {
        {"the folder chooser's path", folderChooser},
        {"a message box", messageBox},
        {"a thumbnail browser cell", thumbnailBrowser},
        {"the optimised save's caption and tooltip", optimisedSave},
        {"Image Properties' name and folder", imageProperties},
        {"the file dialogs' question and word", fileDialogs},
    };
    for (const auto& w : windows)
        for (const Name& n : names()) {
            SCOPED_TRACE(std::string(w.window) + ", " + n.kind);
            const OpenWatch watch(target);
            w.show(n);
            QCoreApplication::processEvents();
            EXPECT_FALSE(watch.opened()) << "the picture the name names was read";
        }
}

} // namespace
} // namespace tq
