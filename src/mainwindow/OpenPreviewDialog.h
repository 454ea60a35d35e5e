// The open dialog with its preview panel: the program's file dialog
// (platform/OneFileDialog.h, which lists and hands back a file whatever
// bytes its name holds) with the panel frmControls at its right, which
// shows the selected picture fitted into its frame with the file's size,
// type and picture size. The open command reaches it through the
// platform's picture-dialog port, so tests can answer it.
#pragma once

#include "picturefiles/decoder/ReadPicture.h"
#include "program/SizeLabel.h"
#include "platform/OneFileDialog.h"
#include "platform/Ports.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace tq {

// The preview panel.
class frmControls : public QWidget {
    Q_OBJECT
public:
    explicit frmControls(QWidget* parent = nullptr);
    ~frmControls() override;

    // Shows the file's size on disk and type at once and has it decoded in
    // the background: the picture and its size follow, fitted and centred
    // in Fram, when its decoder answers, so the name box never waits on a
    // decoder. A newer name drops the read of the older one (ending its
    // decoder). A file that cannot be decoded (or a folder, or a vanished
    // file) clears the picture and the resolution; the size and type are
    // those of the new file, or empty. A read that was refused, or that a
    // limit ended (its decode's processor time, or the wall-clock limit of
    // a read nobody watches), says so in the frame, with the read's own
    // reason (noPreviewText). path is the file's as the file system names
    // it.
    void OpenDialogPreview(const std::string& path);
    // True while a file's read is under way.
    bool previewPending() const { return reading_ != nullptr; }

    QLabel* Fram = nullptr;   // the frame the preview is centred in
    QLabel* pic = nullptr;    // the fitted preview
    QLabel* LSize = nullptr;
    QLabel* LType = nullptr;
    QLabel* LResolution = nullptr;
    // The size of the last decoded picture (0 x 0 when the last one failed).
    int ImageWidth = 0;
    int ImageHeight = 0;

private:
    struct Reading;
    // Takes the read when its decoder has answered (when watch_ tells).
    void takeAnsweredRead();
    void showPicture(const OpenedPixels& opened);

    std::unique_ptr<Reading> reading_;
    // Watches reading_'s descriptor; goes before it.
    std::unique_ptr<platform::DescriptorWatch> watch_;
};

// What the preview's frame says when the read of the file gave no picture:
// "No preview" and, on a line of its own, the reason (refusalText).
std::string noPreviewText(const std::string& reason);

// What the dialog says to several names typed into its name box: the
// program opens one picture at a time.
inline constexpr const char* kOneFileAtATimeText = "Only one file can be opened at a time.";

// Makes the open dialog with the preview panel the program's picture open
// dialog (the platform's picture-dialog port), unless a test swapped it.
void installPictureOpenDialog();

// Builds the dialog (not shown) for a request; the panel is reachable as
// the dialog's child named "frmControls". It takes one existing file, and
// refuses several names typed into its name box (kOneFileAtATimeText).
platform::OneFileDialog* createOpenPreviewDialog(const platform::FileDialogRequest& request, QWidget* parent);

// The open dialog with its preview as a picture-dialog port, for a test
// that drives the real dialog.
platform::FileDialogs& pictureOpenDialogs();

} // namespace tq
