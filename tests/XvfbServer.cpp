/*
 * Starts a private Xvfb, runs single test cases of this same program against it, and reads state
 * back over Xlib. The constructor forks Xvfb with -displayfd and takes the display number it
 * writes on a pipe; stop() ends and reaps it. A test checks started() before using name(), either
 * to rerun a case through runCaseOnTheServer or to open an XTestConnection on it.
 */
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer(const std::string& screen)
{
    int fds[2];
    std::string fd;
    // The pipe's write end is passed to Xvfb as a decimal descriptor number; if pipe fails, pid_
    // stays -1, so started() reports the error and stop() does nothing.
    if (pipe(fds) == 0) fd = std::to_string(fds[1]);
    if (fd.empty()) {
        error_ = "no pipe";
        return;
    }
    pid_ = fork();
    // In the child the write end stays open across exec so Xvfb can write to it; if execlp fails,
    // the child exits 127 and the parent reads end of file.
    if (pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops its copy of the write end, so read returns 0 once the child has closed or
    // exited instead of waiting for the timeout.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "fork failed";
        return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Each poll waits up to 20 seconds for the next byte; a timeout, end of file or newline stops
    // the read, so "1\n" gives the name ":1".
    while (poll(&p, 1, 20000) > 0) {
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is it installed? scripts/install-deps installs it)";
        // Stops and reaps a child that never reported a number.
        stop();
        return;
    }
    name_ = ":" + number;
}

void XvfbServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Retries only when a signal interrupts waitpid, so the child is always reaped and not
        // left as a zombie.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

::testing::AssertionResult runCaseOnTheServer(const XvfbServer& server, const std::string& testCase, int timeoutMs)
{
    if (::testing::AssertionResult started = server.started(); !started) return started;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server.name()));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Its own output and none of this run's (an XML report, say).
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this same executable, limited by the gtest filter to the one case.
    run.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + testCase)});
    // On timeout the process is killed and awaited before its partial output is read.
    if (!run.waitForFinished(timeoutMs)) {
        run.kill();
        run.waitForFinished();
        return ::testing::AssertionFailure() << testCase << " did not end on the X server:\n"
                                             << run.readAll().toStdString();
    }
    const std::string out = run.readAll().toStdString();
    // Exit code 0 alone is not enough, because a skipped case also exits 0 and prints no OK line.
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
        out.find("[       OK ] " + testCase) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testCase << " failed or skipped itself on the X server:\n" << out;
}

XTestConnection::XTestConnection(const std::string& name) : d(XOpenDisplay(name.c_str())) {}

XTestConnection::~XTestConnection()
{
    if (d) XCloseDisplay(d);
}

unsigned long XTestConnection::root() const { return DefaultRootWindow(d); }

std::vector<uint32_t> XTestConnection::rootPixels(int& width, int& height) const
{
    // Width and height are set even when XGetImage fails and the vector comes back empty.
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
    std::vector<uint32_t> out;
    XImage* image = XGetImage(d, root(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

std::pair<int, int> XTestConnection::pointer() const
{
    Window r = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, root(), &r, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

std::pair<int, int> XTestConnection::warpPointer(int x, int y) const
{
    XWarpPointer(d, None, root(), 0, 0, 0, 0, x, y);
    // XSync makes the server carry out the warp before the query, so the returned position is
    // where the pointer ended up.
    XSync(d, False);
    return pointer();
}

unsigned long XTestConnection::atom(const std::string& name) const { return XInternAtom(d, name.c_str(), False); }

void XTestConnection::closeAsAWindowManagerDoes(unsigned long window) const
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = atom("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the event to the client that created the window.
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}
