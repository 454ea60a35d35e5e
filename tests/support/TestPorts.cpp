/*
 * Holds the doubles' behaviour that needs more than a line: queued answers are popped in order,
 * requests are recorded before anything is decided, and the clipboard, printer, screen grab and
 * wallpaper build their answers from fields a test sets. FakeTimers never runs anything by itself;
 * a test steps it with tick or runNext. Each ticker or watch keeps its state in a shared_ptr owned
 * by the handle it returns, while FakeTimers holds only weak_ptrs, so destroying the handle ends
 * it. TestPorts installs every double through ScopedPorts.
 */
#include "support/TestPorts.h"

#include <poll.h>

#include <algorithm>

namespace tq::platform {

// The trailing return covers a value outside the listed button sets.
MsgResult firstButton(MsgButtons b)
{
    switch (b) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel: return MsgResult::OK;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    }
    return MsgResult::OK;
}

namespace {

// An empty queue gives nullopt, the same as a queued cancel, so the caller sees no difference
// between the two.
std::optional<FileDialogAnswer> nextAnswer(std::deque<std::optional<FileDialogAnswer>>& answers)
{
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
}

} // namespace

// The request is recorded and onShow runs before the answer is chosen, so onShow may queue the
// answer for this very box; a queued answer wins over defaultAnswer.
MsgResult FakeMessageBoxes::show(const MessageBoxRequest& request)
{
    shown.push_back(request);
    if (onShow) onShow(request);
    if (!answers.empty()) {
        const MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    return defaultAnswer ? *defaultAnswer : firstButton(request.buttons);
}

std::optional<FileDialogAnswer> FakeFileDialogs::open(const FileDialogRequest& request)
{
    openRequests.push_back(request);
    return nextAnswer(answers);
}

std::optional<FileDialogAnswer> FakeFileDialogs::save(const FileDialogRequest& request)
{
    saveRequests.push_back(request);
    return nextAnswer(answers);
}

// The caller's types are tried in order and the first match wins. A picture from another program
// hides the clipboard's own one completely, because the own BMP is offered only while
// fromAnotherProgram is empty.
std::optional<ClipboardPicture> FakeClipboard::encodedPicture(const std::vector<std::string>& types)
{
    asked.push_back(types);
    for (const std::string& type : types) {
        if (fromAnotherProgram && fromAnotherProgram->type == type) {
            std::optional<ClipboardPicture> handed = fromAnotherProgram;
            // The copy is taken before the reset, so this reader gets the bytes and a later call
            // finds nothing.
            if (handsOverOnce) fromAnotherProgram.reset();
            return handed;
        }
        if (picture && !fromAnotherProgram && type == kOwnClipboardType)
            return ClipboardPicture{type, bmpFileOf(*picture)};
    }
    return std::nullopt;
}

bool FakeClipboard::setBitmap(const BitsBuffer& pixels)
{
    // A refused or empty buffer leaves both pictures as they were.
    if (!accepts || !pixels.allocated() || pixels.width() <= 0 || pixels.height() <= 0) return false;
    picture = DibRecord::fromPixels(pixels);
    // Only the address is kept, for a test to compare; it is not read here.
    handedBlock = pixels.data();
    // Without this reset, encodedPicture would keep handing out the other program's picture over
    // the new one.
    fromAnotherProgram.reset();
    ++setCount;
    return true;
}

std::vector<std::string> FakePrinter::deviceNames()
{
    std::vector<std::string> names = installed;
    // The PDF printer is always listed last, so selectDevice accepts it even when installed is
    // empty.
    names.emplace_back(kPdfPrinterName);   // as QtPrinter's: see there
    return names;
}

bool FakePrinter::selectDevice(const std::string& name)
{
    const std::vector<std::string> names = deviceNames();
    // An unknown name leaves current and selected unchanged.
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    current = name;
    selected.push_back(name);
    return true;
}

std::optional<PrintableArea> FakePrinter::printableArea(bool landscape)
{
    // Landscape swaps width with height, top with left and paper width with paper height; the
    // default {11520, 15120, 360, 360, 12240, 15840} becomes {15120, 11520, 360, 360, 15840,
    // 12240}.
    if (!area || !landscape) return area;
    const PrintableArea& a = *area;
    return PrintableArea{a.height, a.width, a.top, a.left, a.paperHeight, a.paperWidth};
}

std::optional<DibRecord> FakeScreenGrab::grabWindow(uint64_t window, int32_t left, int32_t top, int32_t width,
                                                    int32_t height)
{
    // Counting, recording and onGrab come before the checks, so a failed grab is still counted.
    ++grabs;
    windowGrabs.push_back({window, left, top, width, height});
    if (onGrab) onGrab();
    if (!screen || width < 1 || height < 1) return std::nullopt;
    // The part of the screen the rectangle covers; black outside it.
    DibRecord out;
    out.header = BitsHeader::forDib(width, height);
    out.width = width;
    out.height = height;
    // Four zeroed bytes per pixel; only three channels are copied below, so the fourth stays 0
    // everywhere.
    out.bits.assign(4u * size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        // The sum is widened, so a left or top near the int32 limit cannot overflow.
        const int64_t sy = int64_t(top) + y;
        if (sy < 0 || sy >= screen->height) continue;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t(left) + x;
            if (sx < 0 || sx >= screen->width) continue;
            const uint8_t* from = screen->row(int(sy)) + 4 * sx;
            uint8_t* to = out.row(y) + 4 * size_t(x);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

StoreWrite FakeWallpaper::setString(const std::string& keyPath, const std::string& name, const std::string& value)
{
    writes.push_back({keyPath, name, value});
    return writeResult;
}

bool FakeWallpaper::setWallpaper(const std::string& file, const DibRecord& picture)
{
    (void)picture;
    wallpapers.push_back(file);
    // This stores how many writes came before the wallpaper; two setString calls followed by
    // setWallpaper store 2.
    writesBeforeWallpaper.push_back(writes.size());
    return sets;
}

namespace {

class FakeTicker : public Ticker {
public:
    explicit FakeTicker(std::shared_ptr<FakeTimers::TickerState> state) : state_(std::move(state)) {}
    // The state can outlive this handle inside tick's list of due tickers; marking it inactive
    // makes tick skip it.
    ~FakeTicker() override { state_->active = false; }
    void start() override { state_->active = true; }
    void stop() override { state_->active = false; }
    bool isActive() const override { return state_->active; }
    int interval() const override { return state_->ms; }

private:
    std::shared_ptr<FakeTimers::TickerState> state_;
};

} // namespace

std::unique_ptr<Ticker> FakeTimers::ticker(int ms, std::function<void()> action)
{
    auto state = std::make_shared<TickerState>(TickerState{ms, std::move(action), false});
    // Expired entries are pruned only here, which keeps the rest in creation order.
    std::erase_if(tickers_, [](const std::weak_ptr<TickerState>& t) { return t.expired(); });
    tickers_.push_back(state);
    return std::make_unique<FakeTicker>(std::move(state));
}

void FakeTimers::tick()
{
    // Locking the active tickers first keeps them alive and keeps the loop off tickers_, which an
    // action may grow. A ticker made during this tick waits for the next one, and one stopped by
    // an earlier action fails the second check.
    std::vector<std::shared_ptr<TickerState>> due;
    for (const auto& t : tickers_)
        if (auto state = t.lock(); state && state->active) due.push_back(std::move(state));
    for (const auto& state : due)
        if (state->active) state->action();
}

namespace {

class FakeWatch : public DescriptorWatch {
public:
    explicit FakeWatch(std::shared_ptr<FakeTimers::WatchState> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<FakeTimers::WatchState> state_;
};

} // namespace

std::unique_ptr<DescriptorWatch> FakeTimers::whenReadable(const std::vector<int>& fds, int ms,
                                                          std::function<void()> action)
{
    auto state = std::make_shared<WatchState>(WatchState{{}, ms, std::move(action)});
    // Negative descriptors are dropped; a watch left with none still fires once its interval
    // passes.
    for (const int fd : fds)
        if (fd >= 0) state->fds.push_back(fd);
    std::erase_if(watches_, [](const std::weak_ptr<WatchState>& w) { return w.expired(); });
    watches_.push_back(state);
    return std::make_unique<FakeWatch>(std::move(state));
}

size_t FakeTimers::watching() const
{
    return size_t(std::count_if(watches_.begin(), watches_.end(), [](const auto& w) { return !w.expired(); }));
}

bool FakeTimers::runNext()
{
    // Single-shot actions run one per call in FIFO order, and ms is ignored. The action is popped
    // before it runs, so it can queue more.
    if (!pending.empty()) {
        auto p = std::move(pending.front());
        pending.pop_front();
        p.second();
        return true;
    }
    std::vector<std::shared_ptr<WatchState>> live;
    for (const auto& w : watches_)
        if (auto state = w.lock()) live.push_back(std::move(state));
    if (live.empty()) return false;
    std::vector<pollfd> polled;
    int interval = 0;
    for (const auto& state : live) {
        for (const int fd : state->fds) polled.push_back({fd, POLLIN, 0});
        // Zero counts as unset, so intervals 50 and 20 give 20, and 0 and 30 give 30.
        interval = interval == 0 ? state->ms : std::min(interval, state->ms);
    }
    // poll waits for up to the interval; a result of zero or less, meaning a timeout or an error,
    // wakes every watch.
    const int ready = ::poll(polled.data(), nfds_t(polled.size()), interval);
    // at walks polled in the order the descriptors were pushed, so each watch reads only its own
    // slice.
    size_t at = 0;
    for (const auto& state : live) {
        bool woken = ready <= 0;   // the interval passed with no word
        for (size_t i = 0; i < state->fds.size(); ++i, ++at) woken = woken || polled[at].revents != 0;
        // A watch an earlier action ended runs no more; the action runs
        // from a copy, as it may end its own watch.
        if (!woken || state.use_count() == 1) continue;
        const std::function<void()> action = state->action;
        action();
    }
    return true;
}

std::vector<int> FakeTimers::running() const
{
    std::vector<int> intervals;
    for (const auto& t : tickers_)
        if (auto state = t.lock(); state && state->active) intervals.push_back(state->ms);
    return intervals;
}

// scope_ is declared after every double, so the doubles exist before they are installed and are
// removed before they are destroyed.
TestPorts::TestPorts()
    : scope_(Ports{&messageBoxes, &fileDialogs, &pictureDialogs, &clipboard, &pump, &printerSetup, &printer, &browser,
                   &screenGrab, &processes, &colourPicker, &timers, &wallpaper, &pointerConfinement, &bell})
{
}

} // namespace tq::platform
