// The recording view of a document window's document, made a child of the
// window so that it goes with it: recorded(window).
#pragma once

#include "document/RecordingView.h"
#include "documentwindow/fImage.h"

#include <QObject>

namespace tq::testing {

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
