#include "platform/QtPorts.h"

#include "platform/HeapTuning.h"
#include "platform/OneFileDialog.h"
#include "platform/PictureFiles.h"
#include "platform/PlainText.h"
#include "platform/QtImage.h"
#include "platform/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tq::platform {

x11::Display* qtX11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& rq, bool saving)
{
    OneFileDialog dlg(nullptr, saving ? OneFileDialog::Mode::Save : OneFileDialog::Mode::Open, rq, kOneFileText);
    dlg.setConfirmOverwrite(saving && rq.overwritePrompt);
    if (dlg.exec() != QDialog::Accepted || dlg.chosenPath().empty()) return std::nullopt;
    FileDialogAnswer a;
    a.path = dlg.chosenPath();
    a.filterIndex = dlg.filterIndex();
    return a;
}

} // namespace

MsgResult QtMessageBoxes::show(const MessageBoxRequest& rq)
{
    // A message often names a file: its text is plain, never markup.
    const std::unique_ptr<QMessageBox> made =
        plainMessageBox(rq.title.empty() ? QString::fromUtf8(kProgramName) : qs(rq.title), qs(rq.text));
    QMessageBox& box = *made;
    switch (rq.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    QMessageBox::StandardButtons buttons;
    switch (rq.buttons) {
    case MsgButtons::OK: buttons = QMessageBox::Ok; break;
    case MsgButtons::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::AbortRetryIgnore: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    case MsgButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::RetryCancel: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(buttons);
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok: return MsgResult::OK;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Abort: return MsgResult::Abort;
    case QMessageBox::Retry: return MsgResult::Retry;
    case QMessageBox::Ignore: return MsgResult::Ignore;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: break;
    }
    // Closed without a button.
    switch (rq.buttons) {
    case MsgButtons::OK: return MsgResult::OK;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    default: return MsgResult::Cancel;
    }
}

std::optional<FileDialogAnswer> QtFileDialogs::open(const FileDialogRequest& rq) { return runFileDialog(rq, false); }
std::optional<FileDialogAnswer> QtFileDialogs::save(const FileDialogRequest& rq) { return runFileDialog(rq, true); }

namespace {

// ---- A copy served to other programs --------------------------------------
//
// A picture this program copies is held as a share of the block its
// pixels are in, nothing copied: a holder that changes a shared block in
// place copies it first (BitsBuffer), so the document that goes on
// changing leaves the copy as it was, and the program holds the picture
// and at most one copy of it. The copy is let go when another picture or
// another program takes the clipboard and Qt deletes the data object;
// then the heap's free memory goes back to the system, since the heap
// keeps freed blocks for the next picture buffers (HeapTuning.h) and
// would keep what the copy held for good.
//
// A read of it gets a file: the BMP file of the pixels, made from the rows
// for that read (this program's own paste reads it), or a PNG, which other
// programs mostly read. Their read reaches the program as a request Qt
// hands to the data object on the window's thread, which must answer with
// the whole encoding. Made there, a large picture's encoding froze the
// window for as long as it took (seconds); so it is made on a thread of its
// own while the window waits with its event loop running: it paints, its
// menus answer, further requests are taken. The PNG made is kept for the
// next read; its room is taken at once for the largest PNG the rows can
// make, since growing it as it is written would hold the old room and the
// new side by side (pages of the room left unwritten cost nothing).
//
// The wait may outlive the data object: the clipboard deletes it when
// another picture takes its place, even while a request waits on it. What
// the wait uses is therefore shared, never the object's own.

std::function<void()>& encodingHook()
{
    static std::function<void()> hook;
    return hook;
}

// The PNG of the held picture: the worker's until done, then the window
// thread's. stop gives it up (the copy is gone).
struct Encoding {
    QByteArray bytes;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
};

// Bytes appended to an encoding, refused once it is given up, so that a
// writer in the middle of a large picture ends soon.
class StoppableOutput : public QIODevice {
public:
    explicit StoppableOutput(Encoding& into) : into_(into) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        if (into_.stop.load(std::memory_order_relaxed)) return -1;
        into_.bytes.append(data, n);
        return n;
    }

private:
    Encoding& into_;
};

// The most bytes the PNG of a w x h true-colour picture can take: its rows
// of three bytes a pixel and a filter byte, deflated at worst (zlib's
// deflateBound, with its wrapper), in chunks of 8 KB with 12 bytes each,
// and the file's other chunks.
qsizetype largestPngBytes(int w, int h)
{
    const uint64_t rows = uint64_t(h) * (3 * uint64_t(w) + 1);
    const uint64_t deflated = rows + (rows >> 12) + (rows >> 14) + (rows >> 25) + 13 + 6;
    return qsizetype(deflated + 12 * (deflated / 8192 + 1) + 4096);
}

// The picture's rows as a PNG; empty when it cannot be made or is given up.
void encodePng(const BitsBuffer& pixels, Encoding& job)
{
    if (const std::function<void()>& hook = encodingHook()) hook();
    try {
        try {
            job.bytes.reserve(largestPngBytes(pixels.width(), pixels.height()));
        } catch (const std::bad_alloc&) {
            // Grown as it is written, then.
        }
        // The rows read in place: the writer takes three bytes of each
        // pixel and never the fourth (the program's marker).
        const QImage rows(pixels.row(0), pixels.width(), pixels.height(), pixels.stride(), QImage::Format_RGB32);
        StoppableOutput out(job);
        if (!rows.save(&out, "PNG")) job.bytes = QByteArray();
    } catch (const std::bad_alloc&) {
        job.bytes = QByteArray();
    }
}

// The BMP file of the picture, its margins left out and 0 in every marker
// byte; empty when its memory cannot be had.
QByteArray bmpFileOfPixels(const BitsBuffer& pixels)
{
    const int w = pixels.width(), h = pixels.height();
    const size_t rowBytes = 4u * size_t(w);
    QByteArray file;
    try {
        // Mapped on its own: it goes back to the system once the last
        // reader (the toolkit's transfer to another program) lets it go.
        const LargeBlocksMapped ownMapping;
        file = QByteArray(qsizetype(kBmpFileHeadSize + rowBytes * size_t(h)), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        return {};
    }
    auto* out = reinterpret_cast<uint8_t*>(file.data());
    writeBmpFileHead(w, h, out);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = out + kBmpFileHeadSize + rowBytes * size_t(y);
        std::memcpy(d, pixels.row(y), rowBytes);
        // The marker is the program's own, never part of a picture handed out.
        for (size_t i = 3; i < rowBytes; i += 4) d[i] = 0;
    }
    return file;
}

class ServedCopy {
public:
    // Keeps a share of the block, as it is.
    explicit ServedCopy(const BitsBuffer& pixels) : pixels_(pixels.share()) {}
    ~ServedCopy()
    {
        if (png_) png_->stop.store(true, std::memory_order_relaxed);
        if (worker_.joinable()) worker_.join();
        giveBack_.large = png_ || pixels_.holders() == 1;
    }
    ServedCopy(const ServedCopy&) = delete;
    ServedCopy& operator=(const ServedCopy&) = delete;

    // The BMP file, made for the read that asks.
    QByteArray bmp() const { return bmpFileOfPixels(pixels_); }

    // The PNG, with the event loop running until it is made.
    static QByteArray png(const std::shared_ptr<ServedCopy>& self)
    {
        if (!self->png_) self->start();
        const std::shared_ptr<Encoding> job = self->png_;
        if (!job->done.load(std::memory_order_acquire)) {
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(kWaitPollMs);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!job->done.load(std::memory_order_acquire)) return;
                poll.stop();
                loop.quit();
            });
            poll.start();
            loop.exec();
        }
        return job->bytes;
    }

private:
    // Gone last, once the rest has let go: what the copy held goes back to
    // the system when it was the one hold on something large.
    struct GiveBack {
        bool large = false;
        ~GiveBack()
        {
            if (large) giveBackFreeHeap();
        }
    };

    void start()
    {
        auto job = std::make_shared<Encoding>();
        png_ = job;
        // Held by the worker too: the block is shared, not copied.
        BitsBuffer pixels = pixels_.share();
        try {
            worker_ = std::thread([job, pixels = std::move(pixels)] {
                encodePng(pixels, *job);
                job->done.store(true, std::memory_order_release);
            });
        } catch (const std::system_error&) {
            // No thread to be had (a limit on the user's processes): made
            // here, the window waiting, as it always was.
            encodePng(pixels_, *job);
            job->done.store(true, std::memory_order_release);
        }
    }

    GiveBack giveBack_;
    const BitsBuffer pixels_;
    std::shared_ptr<Encoding> png_;
    std::thread worker_;
};

// A picture this program put on the clipboard: offered as a BMP file, and
// as a PNG encoded only when a program asks for one (a copy costs no
// encoding until something pastes it), off the window's thread.
class OwnPictureMime : public QMimeData {
public:
    explicit OwnPictureMime(const BitsBuffer& pixels) : served_(std::make_shared<ServedCopy>(pixels)) {}

    // What holds the picture.
    const std::shared_ptr<ServedCopy>& served() const { return served_; }

    QStringList formats() const override
    {
        return {QString::fromLatin1(kOwnClipboardType), QStringLiteral("image/png")};
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == QLatin1String(kOwnClipboardType)) return served_->bmp();
        if (!hasFormat(type)) return {};
        // Held here: this object may be deleted while the encoding is
        // awaited, and is not touched after.
        const std::shared_ptr<ServedCopy> served = served_;
        return ServedCopy::png(served);
    }

private:
    std::shared_ptr<ServedCopy> served_;
};

// The bytes of a QByteArray, kept by a share of it: nothing copied.
HeldBytes heldBytesOf(QByteArray bytes)
{
    auto kept = std::make_shared<const QByteArray>(std::move(bytes));
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(kept->constData()), size_t(kept->size()));
    return HeldBytes(view, std::move(kept));
}

} // namespace

void setClipboardEncodingHook(std::function<void()> hook) { encodingHook() = std::move(hook); }

bool QtClipboard::hasBitmap()
{
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    if (!md) return false;
    if (md->hasImage()) return true;
    const QStringList offered = md->formats();
    return std::any_of(offered.begin(), offered.end(),
                       [](const QString& type) { return type.startsWith(QLatin1String("image/")); });
}

std::optional<ClipboardPicture> QtClipboard::encodedPicture(const std::vector<std::string>& types)
{
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    if (!md) return std::nullopt;
    // This program's own picture comes back as its held BMP file, whatever
    // else the caller prefers.
    if (const auto* own = dynamic_cast<const OwnPictureMime*>(md);
        own && std::find(types.begin(), types.end(), kOwnClipboardType) != types.end())
    {
        QByteArray bmp = own->served()->bmp();
        if (bmp.isEmpty()) throw std::bad_alloc();
        return ClipboardPicture{kOwnClipboardType, heldBytesOf(std::move(bmp))};
    }
    // The bytes as they were offered, in the one piece Qt gives them:
    // asking for the picture itself (QClipboard::image) would have Qt
    // decode them here.
    const QStringList offered = md->formats();
    for (const std::string& type : types) {
        const QString name = QString::fromStdString(type);
        if (!offered.contains(name)) continue;
        QByteArray bytes = md->data(name);
        if (bytes.isEmpty()) continue;
        return ClipboardPicture{type, heldBytesOf(std::move(bytes))};
    }
    return std::nullopt;
}

bool QtClipboard::setBitmap(const BitsBuffer& pixels)
{
    if (!pixels.allocated() || pixels.width() < 1 || pixels.height() < 1) return false;
    QGuiApplication::clipboard()->setMimeData(new OwnPictureMime(pixels));
    return true;
}

void QtClipboard::clear() { QGuiApplication::clipboard()->clear(); }

void QtMessagePump::processPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Printer ------------------------------------------------------------------

namespace {

// The printer is made on first use, so a run that never prints never asks
// the print system for its printers, and released when the application is
// about to quit, while the print system is still there.
QPrinter* keptPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { printer.reset(); });
    }
    return printer.get();
}

// The file the PDF printer writes, kept for the run as the file system
// names it: a QString would turn a name that is no UTF-8 into another.
std::string& keptPdfFile()
{
    static std::string file;
    return file;
}

// Qt's page lengths are points (1/72 inch); the printer's scale is twips.
constexpr double kTwipsPerPoint = 20.0;

} // namespace

bool QtPrinterSetup::show()
{
    QPrinter* printer = keptPrinter();
    QWidget* owner = QApplication::activeWindow();
    // Qt's page set-up works only on a printer of the print system; with
    // none installed the print dialog is the set-up there is (a printer or
    // a file to choose).
    if (printer->outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(printer, owner);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A PDF file chosen there is where the PDF printer writes from now on.
    if (accepted && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        keptPdfFile() = printer->outputFileName().toStdString();
    return accepted;
}

std::vector<std::string> QtPrinter::deviceNames()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    // Made in place: GCC 12 takes the move of a temporary string here for
    // a copy past its end (-Warray-bounds) once the C++ library's headers
    // come precompiled.
    names.emplace_back(kPdfPrinterName);
    return names;
}

std::string QtPrinter::deviceName()
{
    QPrinter* printer = keptPrinter();
    if (printer->outputFormat() == QPrinter::PdfFormat) return kPdfPrinterName;
    return printer->printerName().toStdString();
}

bool QtPrinter::selectDevice(const std::string& name)
{
    QPrinter* printer = keptPrinter();
    if (name == kPdfPrinterName) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        return true;
    }
    const QString wanted = qs(name);
    if (!QPrinterInfo::availablePrinterNames().contains(wanted)) return false;
    printer->setOutputFormat(QPrinter::NativeFormat);
    // Pages go to the printer itself, not to a file chosen before.
    printer->setOutputFileName(QString());
    printer->setPrinterName(wanted);
    return printer->outputFormat() == QPrinter::NativeFormat && printer->printerName() == wanted;
}

std::string QtPrinter::pdfFile() { return keptPdfFile(); }

void QtPrinter::setPdfFile(const std::string& path) { keptPdfFile() = path; }

std::optional<PrintableArea> QtPrinter::printableArea(bool landscape)
{
    QPrinter* printer = keptPrinter();
    if (!printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait)) return std::nullopt;
    const QPageLayout layout = printer->pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    if (paint.width() <= 0 || paint.height() <= 0) return std::nullopt;
    auto twips = [](double points) { return static_cast<float>(points * kTwipsPerPoint); };
    return PrintableArea{twips(paint.width()), twips(paint.height()), twips(paint.left()),
                         twips(paint.top()),   twips(sheet.width()),  twips(sheet.height())};
}

bool QtPrinter::print(const PrintJob& job)
{
    const QImage img = imageFromDib(job.picture);
    if (img.isNull()) return false;
    QPrinter* printer = keptPrinter();
    if (!printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait)) return false;
    // The quality list has no codes of its own here: it picks among the
    // resolutions the printer names.
    const QList<int> named = printer->supportedResolutions();
    if (const int dpi = resolutionForQuality({named.begin(), named.end()}, job.quality); dpi > 0)
        printer->setResolution(dpi);
    const int copies = job.copies < 1 ? 1 : job.copies;
    // A printer of the print system makes the copies itself; a PDF file
    // holds them as pages of its own.
    const bool pdf = printer->outputFormat() == QPrinter::PdfFormat;
    printer->setCopyCount(pdf ? 1 : copies);
    const auto pages = [&] {
        QPainter painter;
        // begin() fails before anything reaches the printer or the file.
        if (!painter.begin(printer)) return false;
        // The painter's origin is the printable area's top-left corner.
        const double scale = printer->resolution() / 1440.0;
        const QRectF target(job.left * scale, job.top * scale, job.width * scale, job.height * scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        bool ok = true;
        for (int page = 0; page < (pdf ? copies : 1) && ok; ++page) {
            if (page > 0) ok = printer->newPage();
            if (ok) painter.drawImage(target, img);
        }
        return painter.end() && ok;
    };
    if (!pdf) return pages();
    if (keptPdfFile().empty()) return false;
    // Written beside the file it replaces and renamed over it only when
    // complete: a print that fails leaves the earlier file as it was.
    return replaceFileSafely(keptPdfFile(), [&](const std::string& temp) {
        printer->setOutputFileName(qs(temp));
        const bool ok = pages();
        // The printer names the file the user chose, not the one written
        // on the way (set-up reads it back); an empty name would turn the
        // printer into the system's default.
        printer->setOutputFileName(qs(keptPdfFile()));
        return ok;
    });
}

// ---- Browser, screen, processes, colour, timers -------------------------

namespace {

// Collects a program left running, once it ends, so it leaves no zombie.
void reapWhenDone(pid_t pid)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pid] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) poll->deleteLater();
    });
    poll->start(1000);
}

// Runs program with one argument. False when it cannot start or ends with
// an error within waitMs; true when it ends well or is still running then.
// The program's windows are repainted meanwhile.
bool runsWithoutRefusal(const std::string& program, const std::string& argument, int waitMs)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0) return true;
        if (clock.elapsed() >= waitMs) {
            reapWhenDone(pid);
            return true;
        }
        DoEvents();
        QThread::msleep(10);
    }
}

} // namespace

bool QtBrowser::open(const std::string& urlOrPath)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) return runsWithoutRefusal(opener.toStdString(), urlOrPath, answerMs_);
    const QString s = qs(urlOrPath);
    const QUrl url = s.contains(QLatin1String("://")) ? QUrl(s) : QUrl::fromLocalFile(s);
    return QDesktopServices::openUrl(url);
}

std::optional<DibRecord> QtScreenGrab::grabScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QImage img = screen->grabWindow(0).toImage();
    if (img.isNull() || img.width() < 1 || img.height() < 1) return std::nullopt;
    return dibFromImage(img);
}

ScreenSize QtScreenGrab::screenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

bool QtScreenGrab::canGrab()
{
    return QGuiApplication::primaryScreen() != nullptr &&
           !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::optional<DibRecord> QtScreenGrab::grabWindow(uint64_t window, int32_t left, int32_t top, int32_t width,
                                                  int32_t height)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || width < 1 || height < 1) return std::nullopt;
    const QImage img = screen->grabWindow(static_cast<WId>(window), left, top, width, height).toImage();
    if (img.isNull() || img.width() < 1 || img.height() < 1) return std::nullopt;
    return dibFromImage(img);
}

bool QtScreenGrab::canShowDesktop() { return x11::showingDesktopSupported(qtX11Display()); }

bool QtScreenGrab::showDesktop(bool show) { return x11::requestShowingDesktop(qtX11Display(), show); }

int QtProcesses::run(const std::string& program, const std::vector<std::string>& args)
{
    QStringList list;
    for (const std::string& a : args) list << qs(a);
    QProcess p;
    p.start(qs(program), list);
    if (!p.waitForStarted()) return -1;
    // A program that hangs would hold the window still: past the limit it
    // is stopped and counts as failed.
    if (!p.waitForFinished(timeLimitMs_)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QtPointerConfinement::QtPointerConfinement() = default;

QtPointerConfinement::~QtPointerConfinement()
{
    // At the end of the run Qt's connection may be closed already: a grab
    // still held then is not let go through it (it ended with the
    // connection).
    (void)held_.release();
}

bool QtPointerConfinement::confine(const PointerConfinementRequest& rq)
{
    release();
    x11::Display* display = qtX11Display();
    if (!display) return false;
    held_ = std::make_unique<x11::PointerGrab>(display);
    if (held_->confine(rq.window, rq.left, rq.top, rq.width, rq.height)) return true;
    held_.reset();
    return false;
}

void QtPointerConfinement::release() { held_.reset(); }

std::optional<std::string> qtX11DisplayName()
{
    x11::Display* display = qtX11Display();
    if (!display) return std::nullopt;
    return x11::displayName(display);
}

std::optional<int32_t> QtColourPicker::pick(int32_t oldColour)
{
    const QColor start = oldColour < 0 ? QColor(Qt::black)
                                       : QColor(oldColour & 0xFF, (oldColour >> 8) & 0xFF, (oldColour >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, QApplication::activeWindow());
    if (!c.isValid()) return std::nullopt;
    return static_cast<int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

namespace {

// A descriptor watched by the event loop, and the timer beside it. The
// action runs from the event loop, posted, with nothing of the watch's on
// the stack, so that it may end the watch; the descriptor is not watched
// meanwhile, so that it is posted once for each turn it stays readable.
class EventLoopWatch final : public DescriptorWatch {
public:
    EventLoopWatch(const std::vector<int>& wakes, int ms, std::function<void()> action) : action_(std::move(action))
    {
        for (const int wake : wakes) {
            if (wake < 0) continue;
            auto notifier = std::make_unique<QSocketNotifier>(qintptr(wake), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, n = notifier.get()] {
                n->setEnabled(false);
                post();
            });
            notifiers_.push_back(std::move(notifier));
        }
        again_.setInterval(ms);
        QObject::connect(&again_, &QTimer::timeout, &again_, [this] { post(); });
        again_.start();
    }
    ~EventLoopWatch() override
    {
        for (const auto& n : notifiers_) n->setEnabled(false);
    }
    EventLoopWatch(const EventLoopWatch&) = delete;
    EventLoopWatch& operator=(const EventLoopWatch&) = delete;

private:
    void post()
    {
        if (posted_) return;
        posted_ = true;
        QMetaObject::invokeMethod(
            qApp,
            [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.expired()) return;
                posted_ = false;
                const std::function<void()> action = action_;
                action();
                if (alive.expired()) return;
                for (const auto& n : notifiers_) n->setEnabled(true);
            },
            Qt::QueuedConnection);
    }

    std::function<void()> action_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
    QTimer again_;
    bool posted_ = false;
    // Gone with the watch: an action posted before then is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace

std::unique_ptr<DescriptorWatch> eventLoopWatch(const std::vector<int>& fds, int ms, std::function<void()> action)
{
    return std::make_unique<EventLoopWatch>(fds, ms, std::move(action));
}

std::unique_ptr<DescriptorWatch> QtTimers::whenReadable(const std::vector<int>& fds, int ms,
                                                        std::function<void()> action)
{
    return eventLoopWatch(fds, ms, std::move(action));
}

void QtTimers::singleShot(int ms, std::function<void()> action) { QTimer::singleShot(ms, std::move(action)); }

namespace {

class QtTicker : public Ticker {
public:
    QtTicker(int ms, std::function<void()> action)
    {
        timer_.setInterval(ms);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [action = std::move(action)] { action(); });
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<Ticker> QtTimers::ticker(int ms, std::function<void()> action)
{
    return std::make_unique<QtTicker>(ms, std::move(action));
}

void QtBell::ring() { QApplication::beep(); }

} // namespace tq::platform
