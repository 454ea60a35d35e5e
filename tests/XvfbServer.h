// An X server of the test's own: Xvfb on a display number it picks itself
// (-displayfd), stopped when the object ends. Only the code a test points
// at name() talks to it; DISPLAY and everything else are left alone. A
// machine without Xvfb fails the test (scripts/install-deps installs it).
// No X header comes with this one, so Xlib's one-word macros (None,
// Status...) stay out of the test that includes it.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

class XvfbServer {
public:
    // screen: "WIDTHxHEIGHTxDEPTH".
    explicit XvfbServer(const std::string& screen = "64x48x24");
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& name() const { return name_; }
    ::testing::AssertionResult started() const
    {
        if (!name_.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error_;
    }

private:
    void stop();

    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

// Runs one case of this test program (its "Suite.Case" name) again in a
// program of its own on Qt's X11 platform, talking only to the server. A
// success when that run ended well and ran the case rather than skipped it;
// otherwise its output says why. A case that runs only so, and skips
// anywhere else, belongs to a suite whose name ends in "OnTheDisplay":
// ctest does not list those (tests/CMakeLists.txt).
::testing::AssertionResult runCaseOnTheServer(const XvfbServer& server, const std::string& testCase,
                                              int timeoutMs = 90000);

// A connection of the test's own to the server, and what a test reads back.
class XTestConnection {
public:
    explicit XTestConnection(const std::string& name);
    ~XTestConnection();
    XTestConnection(const XTestConnection&) = delete;
    XTestConnection& operator=(const XTestConnection&) = delete;

    unsigned long root() const;
    // The root window's pixels as 0xRRGGBB, rows top-down (24-bit
    // true-colour servers only).
    std::vector<uint32_t> rootPixels(int& width, int& height) const;
    // Where the pointer is, in root coordinates.
    std::pair<int, int> pointer() const;
    // Asks the server to put the pointer there and says where it went.
    std::pair<int, int> warpPointer(int x, int y) const;
    // The server's number for the name (made if new).
    unsigned long atom(const std::string& name) const;
    // Asks the program that owns the window to close it, as a window
    // manager's close button does: WM_DELETE_WINDOW in a WM_PROTOCOLS
    // message, which reaches the server before this returns.
    void closeAsAWindowManagerDoes(unsigned long window) const;

    _XDisplay* d;
};
