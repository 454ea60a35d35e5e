// A view that writes down what a document tells the windows showing it: the
// ends of changes shown, the snapshots asked for (and the label of the
// last), the steps back and forward asked for, each also as a line of
// `calls` in the order they came. A test adds one to a document of its own
// (a window's: documentwindow/WindowRecording.h), instead of counting
// through a subclass of the window.
#pragma once

#include "document/Document.h"

#include <string>
#include <vector>

namespace tq::testing {

struct RecordingView : DocumentView {
    int shown = 0;
    int snapshots = 0;
    int undos = 0;
    int redos = 0;
    std::string label;
    std::vector<std::string> calls;

    void showChange(bool OnlyPan) override
    {
        ++shown;
        calls.push_back(OnlyPan ? "shown, picture not repainted" : "shown");
    }
    void snapshotTaken(const std::string& name) override
    {
        ++snapshots;
        label = name;
        calls.push_back("snapshot " + name);
    }
    void undoAsked() override
    {
        ++undos;
        calls.push_back("undo");
    }
    void redoAsked() override
    {
        ++redos;
        calls.push_back("redo");
    }
};

} // namespace tq::testing
