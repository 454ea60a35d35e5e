// tq-drive's painting steps: settings by name, the tool, the colours, and
// strokes made of mouse and key events sent to the active document's canvas.
//
//   --set FIELD=VALUE    any Settings field by its name (NAME[i] for an entry
//                        of a list field); numbers may be written 0x...,
//                        Booleans as true/false or -1/0
//   --tool NAME          clicks the tool-bar button of that ToolKey
//   --colour 0xRRGGBB    the active colour; --colour2 the second one
//   --drag X,Y X,Y ...   a left-button stroke through picture points at zoom 1:
//                        the pointer comes to the first point, presses there,
//                        moves to each next point and releases on the last
//   --rdrag X,Y ...      the same with the right button
//   --key-press NAME     Space, Left, Up, Right, Down or Ctrl, pressed and
//                        released on the canvas
//   --seed N             seeds the program's random generator (the airbrush)
#include "Drive.h"

#include "documentwindow/ImageCanvas.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "platform/Random.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace tq::drive {
namespace {

// ---- Settings fields by name ------------------------------------------------------

std::optional<bool> parseBool(const std::string& v)
{
    // "1" is also taken as true, beside the "true"/"-1" the usage names; anything else, such as
    // "yes" or "", gives nullopt so the caller reports a bad value.
    if (v == "true" || v == "-1" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

// The parsed number must fit T: for a uint8_t field, "300" or "-1" fail and the field keeps its
// old value, while "255" or "0xFF" are stored.
template <class T>
bool setWhole(T& field, const std::string& v)
{
    const auto n = parseNumber(v);
    if (!n || *n < std::numeric_limits<T>::min() || *n > std::numeric_limits<T>::max()) return false;
    field = static_cast<T>(*n);
    return true;
}

// On text parseBool refuses, the field is left untouched and false is returned.
bool setValue(bool& f, const std::string& v)
{
    const auto b = parseBool(v);
    if (b) f = *b;
    return b.has_value();
}
bool setValue(int16_t& f, const std::string& v) { return setWhole(f, v); }
bool setValue(int32_t& f, const std::string& v) { return setWhole(f, v); }
bool setValue(uint8_t& f, const std::string& v) { return setWhole(f, v); }
// The value is range-checked as a 32-bit whole number, then handed to the Twips16 assignment.
bool setValue(Twips16& f, const std::string& v)
{
    int32_t n = 0;
    if (!setWhole(n, v)) return false;
    f = n;
    return true;
}
// Text fields take any value: this overload never reports failure.
template <std::size_t N>
bool setValue(FixedText<N>& f, const std::string& v)
{
    f.assign(v);
    return true;
}

// A field, or an entry of a list field.
template <class T>
bool setField(T& f, const std::string& v, std::optional<size_t> index)
{
    // A plain field refuses an index, so "AskSave[0]=true" fails as a bad value.
    if (index) return false;
    return setValue(f, v);
}
template <class T, std::size_t N>
bool setField(std::array<T, N>& f, const std::string& v, std::optional<size_t> index)
{
    // A list field needs an index below N: "RecentFiles=x" without an index fails, as does index N
    // itself.
    if (!index || *index >= N) return false;
    return setValue(f[*index], v);
}

// The bytes a field takes in the settings file.
template <class T>
constexpr size_t storedSize()
{
    // The type picks the width: uint8_t 1, int32_t 4, a type with a size member its own size,
    // everything else 2.
    if constexpr (std::is_same_v<T, uint8_t>) return 1;
    else if constexpr (std::is_same_v<T, int32_t>) return 4;
    else if constexpr (requires { T::size; }) return T::size;
    else return 2;   // 16-bit numbers, twips and Booleans
}
template <class T>
constexpr size_t fieldBytes(const T*)
{
    return storedSize<T>();
}
// An array counts N entries of its element's width: four int32_t entries give 16 bytes.
template <class T, std::size_t N>
constexpr size_t fieldBytes(const std::array<T, N>*)
{
    return N * storedSize<T>();
}

// One row of the name table: the field's name as written after --set, a setter that writes it into
// a Settings, and its stored width, used only by the check on the table's total.
struct NamedField {
    const char* name;
    bool (*set)(Settings&, const std::string&, std::optional<size_t>);
    size_t bytes;
};

// #f makes the field's name the lookup key; the lambda captures nothing, so it converts to the
// plain function pointer NamedField holds; the null pointer of the field's type picks the
// fieldBytes overload without needing a Settings object.
#define TQ_FIELD(f)                                                                                        \
    NamedField                                                                                             \
    {                                                                                                      \
        #f, [](Settings& s, const std::string& v, std::optional<size_t> i) { return setField(s.f, v, i); }, \
            fieldBytes(static_cast<const decltype(Settings::f)*>(nullptr))                                 \
    }

// runSet scans these rows in order and takes the first whose name matches exactly.
constexpr NamedField kFields[] = {
    TQ_FIELD(MainWidth), TQ_FIELD(MainHeight), TQ_FIELD(MainMaximized), TQ_FIELD(ImageMaximized),
    TQ_FIELD(OpenFolder), TQ_FIELD(SaveFolder), TQ_FIELD(AskSave), TQ_FIELD(InitialZoom), TQ_FIELD(RecentFiles),
    TQ_FIELD(ColorBoxVisible), TQ_FIELD(TexturesBoxVisible), TQ_FIELD(HistoryBoxVisible),
    TQ_FIELD(PanoramicBoxVisible), TQ_FIELD(BrowserBoxVisible), TQ_FIELD(ColorSpare), TQ_FIELD(ActiveColor),
    TQ_FIELD(SecondColor), TQ_FIELD(ColorTable), TQ_FIELD(ColorTableFlag), TQ_FIELD(ToolName),
    TQ_FIELD(SelectMode), TQ_FIELD(SelectShape), TQ_FIELD(SelectPressure), TQ_FIELD(MoveSelection),
    TQ_FIELD(BrushMode), TQ_FIELD(BrushSize), TQ_FIELD(BrushPressure), TQ_FIELD(BrushContinuous),
    TQ_FIELD(AirbrushSize), TQ_FIELD(AirbrushPressure), TQ_FIELD(AirbrushQuantity), TQ_FIELD(AirbrushDefinition),
    TQ_FIELD(FillMode), TQ_FIELD(FillTolerance), TQ_FIELD(FillPressure), TQ_FIELD(ShapeType),
    TQ_FIELD(ShapePressure), TQ_FIELD(ShapeSides), TQ_FIELD(StampMaskColor), TQ_FIELD(StampUseMaskColor),
    TQ_FIELD(StampMask), TQ_FIELD(StampClearBack), TQ_FIELD(StampPressure), TQ_FIELD(GradientMode),
    TQ_FIELD(GradientColor1), TQ_FIELD(GradientColor2), TQ_FIELD(GradientTransparent1),
    TQ_FIELD(GradientTransparent2), TQ_FIELD(GradientPressure), TQ_FIELD(GradientFrequency),
    TQ_FIELD(SelectionMovePressure), TQ_FIELD(SelectionMoveFromClip), TQ_FIELD(HistoryBoxLeft),
    TQ_FIELD(HistoryBoxTop), TQ_FIELD(HistoryBoxHeight), TQ_FIELD(HistoryBoxWidth), TQ_FIELD(HistoryBoxCollapsed),
    TQ_FIELD(TexturesBoxLeft), TQ_FIELD(TexturesBoxTop), TQ_FIELD(TexturesBoxCollapsed), TQ_FIELD(ColorBoxLeft),
    TQ_FIELD(ColorBoxTop), TQ_FIELD(ColorBoxCollapsed), TQ_FIELD(PanoramicBoxLeft), TQ_FIELD(PanoramicBoxTop),
    TQ_FIELD(PanoramicBoxHeight), TQ_FIELD(PanoramicBoxWidth), TQ_FIELD(PanoramicBoxCollapsed),
    TQ_FIELD(BrowserBoxLeft), TQ_FIELD(BrowserBoxTop), TQ_FIELD(BrowserBoxHeight), TQ_FIELD(BrowserBoxWidth),
    TQ_FIELD(BrowserBoxCollapsed), TQ_FIELD(ThumbWidth), TQ_FIELD(ThumbHeight), TQ_FIELD(ThumbQuality),
    TQ_FIELD(BrowserView), TQ_FIELD(ShowResolution), TQ_FIELD(ShowFileName), TQ_FIELD(ThumbBackColor),
    TQ_FIELD(BrowserFolder), TQ_FIELD(WebSaveWidth), TQ_FIELD(WebSaveHeight), TQ_FIELD(WebSaveFolder),
    TQ_FIELD(WebSaveTab), TQ_FIELD(WebSavePreset), TQ_FIELD(WebSaveJpegQuality),
};
#undef TQ_FIELD

// Every field of the record is named: the names cover its whole length.
constexpr size_t namedBytes()
{
    size_t n = 0;
    for (const NamedField& f : kFields) n += f.bytes;
    return n;
}
// A field added to the record but missing here leaves the sum short, and a row listed twice makes
// it too long; either way the build stops.
static_assert(namedBytes() == kSettingsRecordSize, "a settings field has no name in tq-drive");

// The split is at the first '=', so a value may itself contain '=': "OpenFolder=a=b" stores "a=b".
// A leading '=' leaves no name and is refused.
StepResult runSet(Drive&, const Step& s)
{
    const std::string& arg = s.values[0];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return "expected FIELD=VALUE";
    std::string name = arg.substr(0, eq);
    const std::string value = arg.substr(eq + 1);
    std::optional<size_t> index;
    // The index counts only when the name ends in ']': "RecentFiles[2]" becomes name "RecentFiles"
    // with index 2, while "RecentFiles[2" keeps its bracket and matches no field.
    if (const size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
        const auto i = parseNumber(name.substr(open + 1, name.size() - open - 2));
        // Only negative indexes are refused here; one past the list's end is caught by setField
        // and reported as a bad value.
        if (!i || *i < 0) return "bad index in " + name;
        index = static_cast<size_t>(*i);
        name.resize(open);
    }
    for (const NamedField& f : kFields)
        if (name == f.name) return f.set(programSettings(), value, index) ? StepResult{} : "bad value for " + name;
    return "no settings field " + name;
}

// ---- Tool and colours -------------------------------------------------------------

StepResult runTool(Drive& d, const Step& s)
{
    for (const tools::ToolButtonRow& b : tools::kToolButtons) {
        if (s.values[0] != b.key) continue;
        // A toggle already pressed stays pressed: the tool is chosen.
        if (b.style == tools::ButtonStyle::Check && d.main.tbTool->ButtonValue(b.index)) return {};
        // Message boxes are counted before the click, so settle looks only at those the click
        // brought up.
        const size_t before = d.ports.messageBoxes.shown.size();
        d.main.tbTool->button(b.index)->click();
        std::string error;
        return d.settle(before, error) ? StepResult{} : error;
    }
    return "no tool " + s.values[0];
}

// The member pointer lets one body serve both --colour and --colour2; only the settings field is
// written.
StepResult runColour(int32_t Settings::*field, const Step& s)
{
    const auto c = parseColour(s.values[0]);
    if (!c) return "expected 0xRRGGBB";
    programSettings().*field = *c;
    return {};
}

StepResult runSeed(Drive&, const Step& s)
{
    const auto n = parseNumber(s.values[0]);
    // The accepted range is exactly that of uint32_t, so the cast below loses nothing.
    if (!n || *n < 0 || *n > 0xFFFFFFFFLL) return "expected a whole number";
    programRandom().seed(static_cast<uint32_t>(*n));
    return {};
}

// ---- Strokes and keys on the canvas -------------------------------------------------

// The canvas of the active document, its view at zoom 1.
ImageCanvas* canvasAtZoom1(Drive& d)
{
    // Null when there is no document or it holds no picture; a stroke then fails with "no picture
    // to paint on".
    fImage* doc = d.activeDocument();
    if (!doc || !doc->PictureExists()) return nullptr;
    // Points are given at zoom 1, so any other zoom is reset first; processEvents lets the work
    // queued by that change run before points are mapped.
    if (doc->ZoomFactor() != 1) doc->setZoomFactor(1);
    QCoreApplication::processEvents();
    return doc->iDst;
}

void sendMouse(ImageCanvas& canvas, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // The global position is derived from the canvas point, so handlers reading either see the
    // same spot.
    QMouseEvent e(type, QPointF(at), QPointF(canvas.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &e);
}

// Every point is parsed and checked before any event is sent, so a bad point leaves the picture
// untouched.
StepResult runDrag(Drive& d, const Step& s, Qt::MouseButton button)
{
    std::vector<QPoint> points;
    for (const std::string& v : s.values) {
        const std::vector<std::string> xy = splitComma(v);
        // A missing number reads as one out of range.
        constexpr long long kMissing = -100001;
        // A value without exactly one comma, like "5" or "1,2,3", leaves both coordinates missing
        // and fails the range check with the rest.
        const long long x = (xy.size() == 2 ? parseNumber(xy[0]) : std::nullopt).value_or(kMissing);
        const long long y = (xy.size() == 2 ? parseNumber(xy[1]) : std::nullopt).value_or(kMissing);
        if (x < -100000 || x > 100000 || y < -100000 || y > 100000) return "expected X,Y: " + v;
        points.emplace_back(int(x), int(y));
    }
    if (points.empty()) return "expected X,Y ...";
    ImageCanvas* canvas = canvasAtZoom1(d);
    if (!canvas) return "no picture to paint on";
    fImage* doc = d.activeDocument();
    const size_t before = d.ports.messageBoxes.shown.size();
    // Picture point to canvas point at zoom 1.
    const auto at = [&](QPoint p) { return QPoint(p.x() - doc->hSB->Value(), p.y() - doc->vSB->Value()); };
    // A move without a button comes first, so the tool sees the pointer at the start before the
    // press.
    sendMouse(*canvas, QEvent::MouseMove, at(points.front()), Qt::NoButton, Qt::NoButton);
    sendMouse(*canvas, QEvent::MouseButtonPress, at(points.front()), button, button);
    // Moves carry the pressed button as held, as a drag does; with a single point there are none,
    // and press and release fall on the same spot.
    for (size_t i = 1; i < points.size(); ++i) sendMouse(*canvas, QEvent::MouseMove, at(points[i]), Qt::NoButton, button);
    // The release names the button that was let go while reporting none still held.
    sendMouse(*canvas, QEvent::MouseButtonRelease, at(points.back()), button, Qt::NoButton);
    std::string error;
    return d.settle(before, error) ? StepResult{} : error;
}

// Keys go straight to the document's canvas; unlike a stroke, the zoom is left as it is and no
// picture is needed.
StepResult runKeyPress(Drive& d, const Step& s)
{
    static const std::pair<const char*, Qt::Key> kKeys[] = {{"Space", Qt::Key_Space}, {"Left", Qt::Key_Left},
                                                            {"Up", Qt::Key_Up},       {"Right", Qt::Key_Right},
                                                            {"Down", Qt::Key_Down},   {"Ctrl", Qt::Key_Control}};
    // The names differ, so at most one row matches; a name outside the table, such as "Tab", fails
    // before any event is sent.
    std::optional<Qt::Key> key;
    for (const auto& [name, k] : kKeys)
        if (s.values[0] == name) key = k;
    if (!key) return "no key " + s.values[0];
    fImage* doc = d.activeDocument();
    if (!doc) return "no document";
    const size_t before = d.ports.messageBoxes.shown.size();
    // Each key is pressed and released at once; no modifier is held, even for Ctrl itself.
    QKeyEvent press(QEvent::KeyPress, *key, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->iDst, &press);
    QKeyEvent release(QEvent::KeyRelease, *key, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->iDst, &release);
    std::string error;
    return d.settle(before, error) ? StepResult{} : error;
}

const Register setFlag({"--set", 1, "FIELD=VALUE", {}, runSet});
const Register toolFlag({"--tool", 1, "NAME", {}, runTool});
const Register colourFlag({"--colour", 1, "0xRRGGBB", {},
                           [](Drive&, const Step& s) { return runColour(&Settings::ActiveColor, s); }});
const Register colour2Flag({"--colour2", 1, "0xRRGGBB", {},
                            [](Drive&, const Step& s) { return runColour(&Settings::SecondColor, s); }});
// Both strokes share runDrag; the lambdas only fix which button it presses.
const Register dragFlag({"--drag", -1, "X,Y [X,Y]...", {},
                         [](Drive& d, const Step& s) { return runDrag(d, s, Qt::LeftButton); }});
const Register rdragFlag({"--rdrag", -1, "X,Y [X,Y]...", {},
                          [](Drive& d, const Step& s) { return runDrag(d, s, Qt::RightButton); }});
const Register keyPressFlag({"--key-press", 1, "Space|Left|Up|Right|Down|Ctrl", {}, runKeyPress});
const Register seedFlag({"--seed", 1, "N", {}, runSeed});

} // namespace
} // namespace tq::drive
