// A view that writes down what a document tells the windows showing it: the
// ends of changes shown, the snapshots asked for (and the label of the
// last), the steps back and forward asked for, each also as a line of
// `calls` in the order they came. A test adds one to a document of its own,
// or watches the document of a window with recorded(window), instead of
// counting through a subclass of the window.
#pragma once

#include "document/Document.h"
#include "documentwindow/fImage.h"

#include <QObject>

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

namespace detail {

// A window's recording view, a child of the window: it goes with the window,
// after the window's document, so the document never tells a view that is
// gone.
class WatchingView : public QObject {
public:
    static constexpr const char* kName = "tq-recording-view";
    explicit WatchingView(fImage& window) : QObject(&window)
    {
        setObjectName(QString::fromLatin1(kName));
        window.document().addView(&view);
    }
    RecordingView view;
};

} // namespace detail

// The recording view of the window's document; the first call starts it, so
// a test calls it as soon as it has made the window.
inline RecordingView& recorded(fImage& window)
{
    auto* watching =
        window.findChild<QObject*>(QString::fromLatin1(detail::WatchingView::kName), Qt::FindDirectChildrenOnly);
    if (!watching) watching = new detail::WatchingView(window);
    return static_cast<detail::WatchingView*>(watching)->view;
}
inline RecordingView& recorded(fImage* window) { return recorded(*window); }

} // namespace tq::testing
