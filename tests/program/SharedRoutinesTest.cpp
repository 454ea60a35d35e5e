/*
 * Tests the shared helper routines: text splitting, strict UTF-8 checking, file titles, digit-key
 * filtering, slider and scroll syncing from a text box, DIB header setup, and folder lookup. Small
 * fakes stand in for the text, slider and up-down interfaces and record what the routines write.
 * The same routines also run through Qt adapters over real widgets, where their own text
 * assignments raise the widget's change signal again. Folder tests redirect lookups through
 * environment variables and temporary folders, and each restores what it changed.
 */
#include "program/ProgramContext.h"
#include "documentwindow/DocumentNames.h"
#include "program/PathParts.h"
#include "documentwindow/fImage.h"
#include "core/TextParts.h"
#include "platform/NamedFolders.h"
#include "widgets/NumericBoxes.h"
#include "documentwindow/PictureRoutines.h"
#include "platform/Folders.h"
#include "widgets/QtControls.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tq {
namespace {

using Strings = std::vector<std::string>;

// A text box that records the texts assigned and the selection.
class FakeText : public TextBox {
public:
    // The public fields let tests read the final text and the selection directly.
    explicit FakeText(std::string t) : text(std::move(t)) {}
    std::string Text() const override { return text; }
    void setText(const std::string& t) override
    {
        text = t;
        // Every assignment is kept in order, so intermediate writes stay visible after the call.
        assigned.push_back(t);
    }
    int32_t TextLength() const override { return static_cast<int32_t>(text.size()); }
    void setSelection(int32_t s, int32_t l) override
    {
        selStart = s;
        selLength = l;
    }
    std::string text;
    Strings assigned;
    // -1 marks that no selection was ever made; the tests look for start 0 and length 1.
    int32_t selStart = -1, selLength = -1;
};

class FakeSlider : public SliderControl {
public:
    // A fixed range, with a counter of setValue calls kept in sets.
    FakeSlider(int32_t mn, int32_t mx, int32_t v) : mn_(mn), mx_(mx), value(v) {}
    int32_t Min() const override { return mn_; }
    int32_t Max() const override { return mx_; }
    int32_t Value() const override { return value; }
    void setValue(int32_t v) override
    {
        value = v;
        ++sets;
    }
    int32_t mn_, mx_, value;
    int sets = 0;
};

class ThrowingUpDown : public UpDownControl {
public:
    int16_t Min() const override { return 1; }
    int16_t Max() const override { return 100; }
    int16_t Value() const override { return 1; }
    // Every assignment throws, to show which routines swallow a failed set and which pass it on.
    void setValue(int16_t) override { throw InvalidPropertyValue("Value"); }
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The previous value is saved first, so the destructor can put it back, or unset the variable
    // if it was absent.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

} // namespace

TEST(SharedText, SplitString)
{
    const struct {
        std::string text, delim;
        Strings parts;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {"a::b:::c", "::", {"a", "b", ":c"}},
        {"abc", "", {"abc"}},
    };
    // With an empty delimiter the text comes back whole. "::" is matched left to right, so ":::"
    // yields an empty-free split ending in ":c".
    for (const auto& c : cases) EXPECT_EQ(mAPI::SplitString(c.text, c.delim), c.parts) << c.text;
}

// Whether bytes are UTF-8, judged as a strict decoder judges them: the
// edges of each length, and each way a sequence goes wrong.
TEST(SharedText, Utf8IsTheShortestFormOfACodePoint)
{
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain.png", true},
        {"\x7F", true},
        {"\xC2\x80", true},                   // U+0080, the first of two bytes
        {"\xDF\xBF", true},                   // U+07FF
        {"\xE0\xA0\x80", true},               // U+0800, the first of three
        {"\xED\x9F\xBF", true},               // U+D7FF, before the surrogates
        {"\xEE\x80\x80", true},               // U+E000, after them
        {"\xEF\xBF\xBD", true},               // U+FFFD itself is text
        {"\xF0\x90\x80\x80", true},           // U+10000, the first of four
        {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF, the last
        {"\xFF\xFE.png", false},               // bytes no UTF-8 uses
        {"\x80", false},                       // a continuation alone
        {"\xC0\xAF", false},                   // "/" in two bytes
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},               // U+07FF in three bytes
        {"\xED\xA0\x80", false},               // U+D800, a surrogate
        {"\xF0\x8F\xBF\xBF", false},           // U+FFFF in four bytes
        {"\xF4\x90\x80\x80", false},           // U+110000
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x82", false},                   // cut short
        {"a\xE2\x82\xAC" "b\xF0\x9F\x98", false},   // cut short at the end
        {"\xE2\x82\xAC", true},               // the euro sign
        {"\xC3(", false},                      // a lead without its continuation
    };
    for (const auto& c : cases) {
        std::string shown;
        // Bytes from 0x80 up are shown as <XX> in hex, so failure messages stay readable.
        for (const unsigned char b : c.bytes) {
            static const char digits[] = "0123456789ABCDEF";
            // b >> 4 picks the high hex digit and b & 15 the low one; for example, 0xC3 prints as
            // "<C3>".
            shown += b < 0x80 ? std::string(1, char(b)) : std::string{'<', digits[b >> 4], digits[b & 15], '>'};
        }
        EXPECT_EQ(isUtf8(c.bytes), c.utf8) << shown;
    }
}

TEST(SharedText, ArrayCountStripAtNulFileTitle)
{
    EXPECT_EQ(mAPI::ArrayCount(std::vector<int>(5)), 5);
    EXPECT_EQ(mAPI::ArrayCount(std::vector<int>()), 0);
    // Built with an explicit length of 7 so the embedded NUL survives; StripAtNul cuts at it.
    EXPECT_EQ(mAPI::StripAtNul(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(mAPI::StripAtNul("abc"), "abc");

    const struct {
        const char* path;
        const char* title;
    } titles[] = {
        {"/home/u/Pictures/Photo.JPG", "Photo.JPG"},
        {"C:\\pics\\a b.bmp  ", "a b.bmp"},
        {"New.bmp  ", "New.bmp"},
        {"/folder/", ""},
        {"", ""},
    };
    // The title is what follows the last '/' or '\', with trailing blanks dropped; a path ending
    // in a separator gives an empty title.
    for (const auto& t : titles) EXPECT_EQ(Module4::FileTitle(t.path), t.title) << t.path;
}

TEST(SharedNumeric, FilterDigitKey)
{
    const struct {
        int16_t in, out;
    } cases[] = {{'0', '0'}, {'5', '5'}, {'9', '9'}, {8, 8}, {'-', 0}, {'.', 0}, {' ', 0}, {'a', 0}, {13, 0}};
    for (const auto& c : cases) {
        int16_t k = c.in;
        // The key is filtered in place: digits and code 8 pass unchanged, and anything else
        // becomes 0.
        mAPI::FilterDigitKey(k);
        EXPECT_EQ(k, c.out) << c.in;
    }
}

TEST(SharedNumeric, SyncSliderFromText)
{
    const struct {
        const char* text;
        const char* finalText;
        int32_t value;
        bool selected;
    } cases[] = {
        {"", "1", 1, true},
        {"150", "100", 100, false},
        {"0", "1", 1, false},
        {"42", "42", 42, false},
        {"42.5", "42.5", 42, false},
        {"43.5", "43.5", 44, false},
        {"42abc", "42abc", 42, false},
        {"abc", "1", 1, false},
        {"100.4", "100", 100, false},
    };
    for (const auto& c : cases) {
        FakeSlider s(1, 100, 7);
        FakeText t(c.text);
        // Only an empty box ends selected, so typing replaces the inserted "1".
        mAPI::SyncSliderFromText(s, t);
        EXPECT_EQ(t.text, c.finalText) << c.text;
        EXPECT_EQ(s.value, c.value) << c.text;
        EXPECT_EQ(t.selStart == 0 && t.selLength == 1, c.selected) << c.text;
    }
}

TEST(SharedNumeric, SyncScrollFromTextThroughQtControls)
{
    QLineEdit edit;
    QScrollBar bar(Qt::Vertical);
    bar.setRange(1, 100);
    LineEditTextBox text(&edit);
    ScrollBarUpDown upDown(&bar);
    int changes = 0;
    // Counts the widget's textChanged signal, to prove that writes through the adapter raise it.
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });

    edit.setText("");
    // Reset after the setup setText so only the routine's own writes are counted.
    changes = 0;
    mAPI::SyncScrollFromText(upDown, text);
    EXPECT_EQ(edit.text(), "1");
    EXPECT_EQ(edit.selectedText(), "1");
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(changes, 1);   // the assignment raised the box's own notification

    edit.setText("250");
    mAPI::SyncScrollFromText(upDown, text);
    EXPECT_EQ(edit.text(), "100");
    EXPECT_EQ(bar.value(), 100);

    edit.setText("62.5");
    // SyncScrollFromText2 takes its arguments in the other order; 62.5 rounds to 62.
    mAPI::SyncScrollFromText2(text, upDown);
    EXPECT_EQ(bar.value(), 62);

    bar.setValue(33);
    FakeSlider slider(1, 100, 5);
    mAPI::SliderFromScroll(upDown, slider);
    EXPECT_EQ(slider.value, 33);
    slider.value = 77;
    mAPI::ScrollFromSlider(upDown, slider);
    EXPECT_EQ(bar.value(), 77);
    // 70000 does not fit in 16 bits, so ScrollFromSlider makes no assignment.
    slider.value = 70000;   // beyond the up-down's 16 bits: left as it was
    mAPI::ScrollFromSlider(upDown, slider);
    EXPECT_EQ(bar.value(), 77);
}

TEST(SharedNumeric, OnlySyncScrollFromText2PassesFailuresOn)
{
    ThrowingUpDown ud;
    FakeText t("500");
    // SyncScrollFromText swallows the failed set, but only after correcting the text.
    EXPECT_NO_THROW(mAPI::SyncScrollFromText(ud, t));
    EXPECT_EQ(t.text, "100");   // the text steps still ran
    FakeText t2("500");
    EXPECT_THROW(mAPI::SyncScrollFromText2(t2, ud), InvalidPropertyValue);
}

TEST(SharedPictures, MakeDibHeader)
{
    DibRecord r;
    // A 3 by 2 picture gets 24 zeroed bytes, 4 per pixel, and a negative height of -2.
    mAPI::MakeDibHeader(r, 3, 2);
    EXPECT_EQ(r.header, BitsHeader::forDib(3, 2));
    EXPECT_EQ(r.header.biHeight, -2);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.bits, std::vector<uint8_t>(24, 0));
    mAPI::MakeDibHeader(r, 0, 5);
    // A zero width leaves no pixel bytes at all.
    EXPECT_TRUE(r.bits.empty());
}

TEST(SharedFolders, TempBitmapNameLivesInThePrivateFolder)
{
    QTemporaryDir dir;
    // The redirection is undone at the end so later tests see the normal folder.
    platform::setTempFolder(dir.path().toStdString());
    EXPECT_EQ(mAPI::GetTempDir(), dir.path().toStdString() + "/");
    EXPECT_EQ(mAPI::GetTempBitmapName(), dir.path().toStdString() + "/t65s8s98");
    platform::setTempFolder("");
}

TEST(SharedFolders, WindowsDirIsAFolderOfTheProgramsOwn)
{
    QTemporaryDir dir;
    // Points the data folder at a temporary directory; GetWindowsDir creates its own folder there,
    // which FileExists then confirms.
    ScopedEnv data("XDG_DATA_HOME", dir.path().toStdString());
    const std::string w = mAPI::GetWindowsDir();
    EXPECT_EQ(w, dir.path().toStdString() + "/talvex-quarlend");
    EXPECT_TRUE(mBitmap::FileExists(w));
}

TEST(SharedFolders, DesktopFolderFromUserDirsOrHome)
{
    QTemporaryDir home;
    const std::string h = home.path().toStdString();
    ScopedEnv homeEnv("HOME", h);
    ScopedEnv cfg("XDG_CONFIG_HOME", h + "/cfg");
    // With no user-dirs file present, the desktop falls back to HOME plus "/Desktop".
    EXPECT_EQ(mAPI::GetDesktopFolder(), h + "/Desktop");

    std::filesystem::create_directories(h + "/cfg");
    {
        std::ofstream f(h + "/cfg/user-dirs.dirs");
        // $HOME is expanded in the desktop line, and the other entries are ignored.
        f << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    }
    EXPECT_EQ(mAPI::GetDesktopFolder(), h + "/Schreibtisch");
    {
        std::ofstream f(h + "/cfg/user-dirs.dirs");
        // A desktop entry that names HOME itself counts as unset and falls back.
        f << "XDG_DESKTOP_DIR=\"$HOME/\"\n";   // "no desktop folder": fall back
    }
    EXPECT_EQ(mAPI::GetDesktopFolder(), h + "/Desktop");
}

} // namespace tq

#include <QSlider>
#include <QTest>

namespace tq {

// The handler calls SyncSliderFromText on every change. Typing "0" after "42" makes 420, which is
// rewritten to "100". That write raises the handler a second time; the nested call sees an
// in-range 100 and writes nothing, so the depth stops at 2.
TEST(SharedNumeric, TypingIntoATextBoxKeepsTheSliderInStep)
{
    // The host's change handler syncs on every change; the routine's own
    // text assignments raise the handler again, nested.
    QLineEdit edit;
    QSlider qslider(Qt::Horizontal);
    qslider.setRange(1, 100);
    LineEditTextBox text(&edit);
    AbstractSliderControl slider(&qslider);
    int depth = 0, maxDepth = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        mAPI::SyncSliderFromText(slider, text);
        --depth;
    });
    QTest::keyClicks(&edit, "42");
    EXPECT_EQ(qslider.value(), 42);
    QTest::keyClick(&edit, Qt::Key_0);   // 420: corrected to the maximum
    EXPECT_EQ(edit.text(), "100");
    EXPECT_EQ(qslider.value(), 100);
    EXPECT_EQ(maxDepth, 2);
    edit.selectAll();
    // Emptying the box inserts the minimum "1" and selects it, which raises the handler once more.
    QTest::keyClick(&edit, Qt::Key_Backspace);   // empty: the minimum, selected
    EXPECT_EQ(edit.text(), "1");
    EXPECT_EQ(edit.selectedText(), "1");
    EXPECT_EQ(qslider.value(), 1);
}

} // namespace tq
