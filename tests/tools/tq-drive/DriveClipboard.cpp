// --paste-file FILE: the file's bytes put on the clipboard as another
// program puts a picture there (in the type its extension names: png, bmp,
// tif, gif, jpg), then "CREATEFROMCLIPBOARD" run, so the picture becomes a
// document as Edit > Create From Clipboard makes one. The bytes are read
// before the step's time starts, and the clipboard hands them over once and
// keeps none, as a transfer from another program brings them: the program
// then holds the one copy of them there is, as in a session.
// --open-file FILE: the file opened as File > Open opens the file the
// dialog was answered with, beside the document --open made.
// Both fail on a warning or an error box, or when no document came of them.
// Side by side they show what a paste costs beside an open of the same
// bytes (--times, --peak-memory).
#include "Drive.h"

#include "picturefiles/formats/PictureRouting.h"
#include "program/ProgramContext.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

namespace tq::drive {
namespace {

StepResult withNewDocument(Drive& d, const std::function<void()>& run)
{
    const fImage* before = d.activeDocument();
    const size_t shown = d.ports.messageBoxes.shown.size();
    run();
    std::string error;
    if (!d.settle(shown, error)) return error;
    if (d.activeDocument() == before) return "no document was made";
    return {};
}

StepResult offerFile(Drive& d, const Step& s)
{
    static const std::map<std::string, std::string> types = {
        {"png", "image/png"}, {"bmp", "image/bmp"}, {"tif", "image/tiff"}, {"gif", "image/gif"}, {"jpg", "image/jpeg"}};
    const std::string& path = s.values[0];
    const auto type = types.find(lowerExtensionOf(path));
    if (type == types.end()) return "the clipboard offers png, bmp, tif, gif or jpg";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return "cannot read " + path;
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return "cannot read " + path;
    d.ports.clipboard.fromAnotherProgram = platform::ClipboardPicture{type->second, std::move(bytes)};
    d.ports.clipboard.handsOverOnce = true;
    return {};
}

StepResult pasteFile(Drive& d, const Step&)
{
    LastActionName() = "CREATEFROMCLIPBOARD";
    return withNewDocument(d, [&d] { d.main.MenuExec("CREATEFROMCLIPBOARD"); });
}

StepResult openFile(Drive& d, const Step& s)
{
    const std::string& path = s.values[0];
    return withNewDocument(d, [&] { d.main.openPictureFile(path, lowerExtensionOf(path)); });
}

const Register pasteFlag({"--paste-file", 1, "FILE", {}, pasteFile, offerFile});
const Register openFlag({"--open-file", 1, "FILE", {}, openFile});

} // namespace
} // namespace tq::drive
