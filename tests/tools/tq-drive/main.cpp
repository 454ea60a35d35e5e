// tq-drive: runs the program end to end for the project's own tests.
//
//   tq-drive --program-folder DIR | --executable-folder DIR --open FILE [STEP]...
//            [--save FILE] [--answer ok|cancel|yes|no|abort|retry|ignore]
//            [--carry-on] [--times] [--peak-memory] [--stay] [--x-display NAME]
//
// Starts the main window on the offscreen platform (or, with --x-display,
// on that X server through Qt's X11 platform, with the server's clipboard
// instead of the driver's own: other programs on the server read and take
// what it copies) with DIR as the program
// folder (or, with --executable-folder, with the folders the program's own
// rule finds for an executable in DIR: an installed copy or a folder the
// user may not write sends its files to the user's own folders, from HOME
// and the XDG variables; platform/Folders.h), opens the picture as a
// document, runs the steps in the order given
// (--key KEY hands a command key to the dispatcher that accepts it, with the
// key as the label of the step it records; the other steps are listed by
// --help), and saves the active document. Every message box is written to
// stderr and answered with --answer (its first button when none is given);
// file dialogs and the printer set-up are cancelled unless a step answers
// them. A warning or an error box fails the step that showed it; with
// --carry-on the run goes on with the next step instead, so a test can look
// at the state the program is left in after it. With --times each step's
// wall time (until its events have run and its snapshot is written) is
// written to stderr as "tq-drive: time: STEP MS ms". With --peak-memory the
// most memory the driver's process held (its peak resident set, VmHWM; the
// decoders are processes of their own) is written to stderr at the end, as
// "tq-drive: peak memory: KB kB". With --stay the driver then writes
// "tq-drive: staying" to stderr and runs on, as the program does, until
// the session ends it (SIGTERM or SIGHUP, which end it as the program's
// Exit does, without questions) instead of closing its window itself. The
// step --pause writes "tq-drive: paused" to stderr and waits for a line on
// standard input before the next step, so a test can run something else
// (a second copy) in between.
//
// Exit status: 0 when every step ran, 1 when a step failed (the message is
// written to stderr) or, with --carry-on, when any warning or error box was
// shown; 2 for a bad command line.
#include "Drive.h"

#include "program/ProgramContext.h"
#include "document/UndoStore.h"
#include "documentwindow/fImage.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/Folders.h"
#include "platform/ProcessSetup.h"
#include "platform/QtPorts.h"
#include "platform/SessionEnd.h"
#include "program/ProgramStart.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace tq::drive {

namespace fs = std::filesystem;

std::vector<StepFlag>& stepFlags()
{
    static std::vector<StepFlag> flags;
    return flags;
}

fImage* Drive::activeDocument() const { return main.currentDocument(); }

const platform::MessageBoxRequest* Drive::warningSince(size_t shownBefore) const
{
    const auto& shown = ports.messageBoxes.shown;
    for (size_t i = shownBefore; i < shown.size(); ++i) {
        const auto icon = shown[i].icon;
        if (icon == platform::MsgIcon::Critical || icon == platform::MsgIcon::Exclamation) return &shown[i];
    }
    return nullptr;
}

void Drive::settleWrites()
{
    if (const auto& writer = programContext().snapshotWriter) writer->drain();
}

bool Drive::settle(size_t shownBefore, std::string& error)
{
    QCoreApplication::processEvents();
    // A snapshot that could not be written is told within its step.
    settleWrites();
    const platform::MessageBoxRequest* warning = warningSince(shownBefore);
    if (warning) error = warning->text;
    return !warning;
}

const std::vector<std::string>* Step::attachedValues(const std::string& name) const
{
    for (const auto& [f, v] : attached)
        if (f == name) return &v;
    return nullptr;
}

std::vector<std::string> splitComma(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(',', start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return out;
        start = p + 1;
    }
}

std::optional<long long> parseNumber(const std::string& s)
{
    if (s.empty()) return std::nullopt;
    try {
        size_t used = 0;
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        const long long v = std::stoll(hex ? s.substr(2) : s, &used, hex ? 16 : 10);
        if (used != (hex ? s.size() - 2 : s.size())) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<int32_t> parseColour(const std::string& s)
{
    const auto v = parseNumber(s);
    if (!v || *v < 0 || *v > 0xFFFFFF) return std::nullopt;
    const auto rgb = static_cast<uint32_t>(*v);
    // 0xRRGGBB on the command line; the program keeps red in the low byte.
    return static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

namespace {

// A command key through the dispatcher that accepts it.
StepResult runKey(Drive& d, const Step& s)
{
    const std::string& key = s.values[0];
    const auto& t = fMain::commandTable();
    bool exec = false, stat = false;
    for (auto block : {t.execFirst, t.execSecond})
        for (const CommandEntry& e : block) exec |= key == e.key;
    for (auto block : {t.staticFirst, t.staticSecond})
        for (const CommandEntry& e : block) stat |= key == e.key;
    if (!exec && !stat) return "no command has this key";
    LastActionName() = key;
    const size_t before = d.ports.messageBoxes.shown.size();
    if (exec)
        d.main.MenuExec(key);
    else
        d.main.MenuStatic(key);
    std::string error;
    return d.settle(before, error) ? StepResult{} : error;
}

const Register keyFlag({"--key", 1, "KEY", {}, runKey});

// What undo back to the opening state cannot do without: plain reads of the
// snapshot files it would read (steps Undopos - 2 down to 0), one after
// another into one buffer.
StepResult readSnapshots(Drive& d, const Step&)
{
    fImage* doc = d.activeDocument();
    if (!doc) return "no active document";
    const UndoStore& store = doc->undoStore();
    // Kept from one such step to the next: a buffer already mapped, as the
    // store reads into the buffer it read into before.
    static std::vector<uint8_t> into;
    for (int step = store.Undopos() - 2; step >= 0; --step) {
        const int fd = ::open(store.snapshotPath(step).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "no snapshot of step " + std::to_string(step);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size > 0 && into.size() < size_t(size)) into.resize(size_t(size));
        size_t done = 0;
        ssize_t k = 1;
        while (size > 0 && done < size_t(size) && k > 0) {
            k = ::pread(fd, into.data() + done, size_t(size) - done, off_t(done));
            if (k > 0) done += size_t(k);
        }
        ::close(fd);
        if (size <= 0 || done != size_t(size)) return "cannot read the snapshot of step " + std::to_string(step);
    }
    return {};
}

const Register readSnapshotsFlag({"--read-snapshots", 0, "", {}, readSnapshots});

// Another program (a second copy of this one, say) runs between the steps
// before and those after: the driver says so and waits for a line on its
// standard input, or for its end.
StepResult pause(Drive&, const Step&)
{
    std::cerr << "tq-drive: paused" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return {};
}

const Register pauseFlag({"--pause", 0, "", {}, pause});

struct Options {
    std::string programFolder;
    std::string executableFolder;
    std::string open;
    std::vector<Step> steps;
    std::string save;
    std::optional<platform::MsgResult> answer;
    bool carryOn = false;
    bool times = false;
    bool peakMemory = false;
    bool stay = false;
    std::string xDisplay;
};

// The process's peak resident set in kB (VmHWM); -1 when it cannot be read.
long long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

int usage(const std::string& problem)
{
    std::cerr << "tq-drive: " << problem << "\n"
              << "usage: tq-drive --program-folder DIR | --executable-folder DIR --open FILE [STEP]...\n"
              << "                [--save FILE] [--answer ok|cancel|yes|no|abort|retry|ignore]\n"
              << "                [--carry-on] [--times] [--peak-memory] [--stay] [--x-display NAME]\n"
              << "  --program-folder: every file of the program's in DIR\n"
              << "  --executable-folder: the folders the program finds for an executable in DIR\n"
              << "              (the user's own, from HOME and the XDG variables, where DIR is an\n"
              << "              installed copy's or one the user may not write)\n"
              << "  --carry-on: a warning or error box does not end the run; the exit status is\n"
              << "              then 1 when any was shown\n"
              << "  --times:    each step's wall time to stderr, \"tq-drive: time: STEP MS ms\"\n"
              << "  --peak-memory: the process's peak resident set to stderr at the end,\n"
              << "              \"tq-drive: peak memory: KB kB\" (the decoders not counted)\n"
              << "  --stay:     after the steps and the save, \"tq-drive: staying\" to stderr, then\n"
              << "              run until SIGTERM or SIGHUP ends the program as its Exit does\n"
              << "  --x-display: on the X server NAME (\":5\") instead of offscreen, with its\n"
              << "              clipboard: other programs there read and take what is copied\n"
              << "  --read-snapshots (a step): plain reads of the snapshot files that undo back\n"
              << "              to the opening state would read\n"
              << "  --pause (a step): \"tq-drive: paused\" to stderr, then wait for a line on\n"
              << "              standard input (or its end) before the next step\n"
              << "steps, run in the order given:\n";
    std::vector<const StepFlag*> sorted;
    for (const StepFlag& f : stepFlags()) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->flag < b->flag; });
    for (const StepFlag* f : sorted) {
        std::cerr << "  " << f->flag << (f->usage.empty() ? "" : " ") << f->usage;
        for (const std::string& a : f->attached) std::cerr << " [" << a << " ...]";
        std::cerr << "\n";
    }
    return 2;
}

std::optional<platform::MsgResult> parseAnswer(const std::string& s)
{
    using platform::MsgResult;
    if (s == "ok") return MsgResult::OK;
    if (s == "cancel") return MsgResult::Cancel;
    if (s == "yes") return MsgResult::Yes;
    if (s == "no") return MsgResult::No;
    if (s == "abort") return MsgResult::Abort;
    if (s == "retry") return MsgResult::Retry;
    if (s == "ignore") return MsgResult::Ignore;
    return std::nullopt;
}

int fail(const std::string& step, const std::string& message)
{
    std::cerr << "tq-drive: " << step << " failed: " << message << "\n";
    return 1;
}

std::string describe(const Step& s)
{
    std::string d = s.flag;
    for (const std::string& v : s.values) d += " " + v;
    return d;
}

int run(const Options& o)
{
    platform::TestPorts ports;
    ports.messageBoxes.defaultAnswer = o.answer;
    ports.printerSetup.confirm = false;
    // Every box is written out as it is shown.
    struct Echo : platform::MessageBoxes {
        platform::FakeMessageBoxes& inner;
        explicit Echo(platform::FakeMessageBoxes& i) : inner(i) {}
        platform::MsgResult show(const platform::MessageBoxRequest& r) override
        {
            std::cerr << "tq-drive: message: " << (r.title.empty() ? platform::kProgramName : r.title) << ": "
                      << r.text << "\n";
            return inner.show(r);
        }
    } echo(ports.messageBoxes);
    platform::QtClipboard xClipboard;
    platform::ScopedPorts scope(
        platform::Ports{.messageBoxes = &echo, .clipboard = o.xDisplay.empty() ? nullptr : &xClipboard});

    if (!o.executableFolder.empty()) {
        platform::setProgramFolders(platform::findProgramFolders(platform::executablePlace(o.executableFolder)));
    } else {
        std::error_code ec;
        fs::create_directories(o.programFolder, ec);
        platform::setProgramFolder(o.programFolder);
    }
    platform::tempFolder();
    QTemporaryDir runtime;
    if (!runtime.isValid()) return fail("start", "no runtime folder");

    StartOptions start;
    start.folders = platform::programFolders();
    start.runtimeFolder = runtime.path().toStdString();
    mStart shell(start);
    // As the program does: the session's end ends it as Exit does, and a
    // signal that comes once it is ending is taken by that exit.
    const platform::SessionEndWatch sessionEnd([&shell] { shell.EndSession(); },
                                               platform::AfterTheWatch::TakenByTheExit);
    const auto& shown = ports.messageBoxes.shown;
    if (!shell.StartApplication()) return fail("start", shown.empty() ? "not started" : shown.back().text);
    Drive d{shell, *shell.main(), ports, o.answer};

    // Whatever happens, the run ends without a save prompt.
    struct Shutdown {
        mStart& shell;
        ~Shutdown()
        {
            for (fImage* doc : fImage::loadedDocuments()) doc->Changed = false;
            if (shell.main()) shell.main()->close();
            QCoreApplication::processEvents();
        }
    } shutdown{shell};

    const size_t before = shown.size();
    shell.main()->openPictureFile(o.open, lowerExtensionOf(o.open));
    QCoreApplication::processEvents();
    d.settleWrites();
    if (!d.activeDocument()) return fail("open " + o.open, shown.size() > before ? shown.back().text : "no document");

    for (const Step& s : o.steps) {
        const StepFlag* flag = nullptr;
        for (const StepFlag& f : stepFlags())
            if (f.flag == s.flag) flag = &f;
        const size_t shownBefore = shown.size();
        if (flag->prepare)
            if (const StepResult r = flag->prepare(d, s); !r.empty()) return fail(describe(s), r);
        const auto started = std::chrono::steady_clock::now();
        const StepResult r = flag->run(d, s);
        d.settleWrites();
        if (o.times)
            std::cerr << "tq-drive: time: " << describe(s) << " "
                      << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()
                      << " ms\n";
        // A step the program stopped with a box of its own goes on when
        // asked to; a step the driver could not take ends the run.
        if (!r.empty() && !(o.carryOn && d.warningSince(shownBefore))) return fail(describe(s), r);
    }

    if (!o.save.empty()) {
        fImage* doc = d.activeDocument();
        if (!doc) return fail("save " + o.save, "no active document");
        // What the save command would show.
        if (const mBitmap::SaveResult saved = doc->save(o.save, lowerExtensionOf(o.save)); !saved)
            return fail("save " + o.save, mBitmap::saveFailureMessage(o.save, saved));
    }
    if (o.peakMemory) std::cerr << "tq-drive: peak memory: " << peakResidentKb() << " kB\n";
    if (o.stay) {
        std::cerr << "tq-drive: staying" << std::endl;
        while (!shell.unloaded()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return o.carryOn && d.warningSince(0) ? 1 : 0;
}

const StepFlag* findFlag(const std::string& name)
{
    for (const StepFlag& f : stepFlags())
        if (f.flag == name) return &f;
    return nullptr;
}

bool isFlag(const std::string& s) { return s.size() > 2 && s[0] == '-' && s[1] == '-'; }

// The values of a flag: `count` of them, or every one up to the next flag.
bool takeValues(int argc, char** argv, int& i, int count, std::vector<std::string>& out)
{
    if (count < 0) {
        while (i + 1 < argc && !isFlag(argv[i + 1])) out.push_back(argv[++i]);
        return true;
    }
    for (int k = 0; k < count; ++k) {
        if (i + 1 >= argc) return false;
        out.push_back(argv[++i]);
    }
    return true;
}

} // namespace
} // namespace tq::drive

int main(int argc, char** argv)
{
    // Signals, memory, the heap and the picture decoders exactly as the
    // program has them.
    tq::platform::setUpProcess();
    tq::startProgram(argc, argv);
    using namespace tq::drive;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help") return usage("help");
        if (a == "--carry-on") {
            o.carryOn = true;
            continue;
        }
        if (a == "--times") {
            o.times = true;
            continue;
        }
        if (a == "--peak-memory") {
            o.peakMemory = true;
            continue;
        }
        if (a == "--stay") {
            o.stay = true;
            continue;
        }
        if (a == "--x-display" && hasValue)
            o.xDisplay = argv[++i];
        else if (a == "--program-folder" && hasValue)
            o.programFolder = argv[++i];
        else if (a == "--executable-folder" && hasValue)
            o.executableFolder = argv[++i];
        else if (a == "--open" && hasValue)
            o.open = argv[++i];
        else if (a == "--save" && hasValue)
            o.save = argv[++i];
        else if (a == "--answer" && hasValue) {
            o.answer = parseAnswer(argv[++i]);
            if (!o.answer) return usage(std::string("unknown answer: ") + argv[i]);
        } else if (const StepFlag* f = findFlag(a)) {
            Step s;
            s.flag = a;
            if (!takeValues(argc, argv, i, f->values, s.values) || (f->values > 0 && s.values.empty()))
                return usage(a + " needs " + (f->usage.empty() ? "a value" : f->usage));
            // The flags that belong to this step follow it.
            while (i + 1 < argc && std::find(f->attached.begin(), f->attached.end(), argv[i + 1]) != f->attached.end()) {
                std::pair<std::string, std::vector<std::string>> att{argv[++i], {}};
                if (!takeValues(argc, argv, i, -1, att.second) || att.second.empty())
                    return usage(att.first + " needs a value");
                s.attached.push_back(std::move(att));
            }
            o.steps.push_back(std::move(s));
        } else {
            return usage("unexpected argument: " + a);
        }
    }
    if (o.programFolder.empty() == o.executableFolder.empty())
        return usage("one of --program-folder and --executable-folder is required");
    if (o.open.empty()) return usage("--open is required");

    // Headless unless an X server is named: a desktop session's own
    // platform would show the windows while the driver runs.
    if (o.xDisplay.empty()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", o.xDisplay.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    QApplication app(argc, argv);
    tq::programContext();
    return run(o);
}
