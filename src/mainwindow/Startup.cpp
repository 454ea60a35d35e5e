#include "mainwindow/Startup.h"

#include "core/Twips.h"
#include "colour/GradientColourPicker.h"
#include "dialogs/fPaletteApply.h"
#include "dialogs/fUserFilter.h"
#include "picturefiles/formats/PictureRouting.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "document/UndoStore.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "effects/library/EffectsLibrary.h"
#include "platform/Ports.h"
#include "platform/SessionEnd.h"
#include "platform/Waiting.h"
#include "program/Settings.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/ImageCommands.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSplash.h"
#include "platform/Random.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolOptionPanel.h"
#include "toolwindows/ToolWindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <system_error>
#include <vector>

namespace tq {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockFileName = "talvex-quarlend.lock";

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// A path shown as a menu caption: "&" would be taken for a mnemonic.
QString menuCaption(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    return s;
}

// Destroys the main window with the shell's event filters taken off first:
// its destructor sends events to itself and its children, and the shell's
// filter would otherwise call into a window already half torn down.
void destroyMainWindow(std::unique_ptr<fMain>& main, QObject* filter)
{
    if (!main) return;
    main->removeEventFilter(filter);
    main->mdiArea()->viewport()->removeEventFilter(filter);
    main.reset();
}

} // namespace

mStart::mStart(StartOptions options)
    : options_(std::move(options)), colourPicker_(std::make_unique<GradientColourPicker>())
{
    installPictureOpenDialog();
    // Every swatch of the program asks its colours of this picker.
    platform::setDefaultColourPicker(colourPicker_.get());
}

mStart::~mStart()
{
    if (main_) main_->setShell(nullptr);
    for (QWidget*& w : tools_) {
        delete w;
        w = nullptr;
    }
    destroyMainWindow(main_, this);
    // The documents have waited for their snapshots; the writer stops once
    // the last store lets it go, and then the run's folder goes.
    programContext().snapshotWriter.reset();
    programContext().snapshotRun.reset();
    platform::setDefaultColourPicker(nullptr);
}

platform::MessageBoxes& mStart::messages() { return *platform::ports().messageBoxes; }

bool mStart::StartApplication(fSplash* splash)
{
    // The program's windows run in the loop the start-up is called from.
    mainLoopLevel_ = QThread::currentThread()->loopLevel();
    Settings& s = programSettings();
    // 2. The settings, or the defaults on a first start.
    if (Module8::LoadSettings(s, options_.folders) == Module8::SettingsLoad::Reset)
        messages().show({Module8::kSettingsResetMessage, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::kProgramName});
    // What this run changes from here on is what it writes over the file.
    programContext().settingsSync = SettingsSync{true, s, {}};

    // 3. The main window and its menus; the effects library is bound when
    // the first effect is drawn.
    effects::registerEffectsLibrary();
    main_ = std::make_unique<fMain>();
    main_->setObjectName(QStringLiteral("fMain"));
    QApplication::setWindowIcon(programIcon());
    main_->setWindowIcon(programIcon());
    menus_ = BuildMainMenus(main_->menuBar(), *this);
    main_->installEventFilter(this);
    main_->mdiArea()->viewport()->installEventFilter(this);
    // The title bar's close while a read's box shows is an exit as well.
    platform::passWindowManagerCloses(main_.get());
    programRandom().seed(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));

    // 4. The tool windows that are part of the program, loaded hidden.
    auto toolSlots = toolWindowSlots();
    for (int i : toolWindowLoadOrder()) {
        const ToolWindowSlot& slot = toolSlots[static_cast<std::size_t>(i)];
        if (slot.create) {
            QWidget* w = slot.create(main_.get());
            if (w) w->hide();
            tools_[static_cast<std::size_t>(i)] = w;
        }
    }
    for (std::size_t i = 0; i < toolSlots.size(); ++i)
        if (QAction* a = menus_.item("VIEWS", toolSlots[i].viewsIndex)) a->setEnabled(tools_[i] != nullptr);
    // No window of the program answers a key of the menus.
    yieldMenuKeys(main_.get(), main_->menuBar());
    for (QWidget* w : tools_) yieldMenuKeys(w, main_->menuBar());

    // 5. One copy at a time.
    std::error_code ec;
    fs::create_directories(options_.runtimeFolder, ec);
    lock_ = std::make_unique<QLockFile>(QString::fromStdString((options_.runtimeFolder / kLockFileName).string()));
    lock_->setStaleLockTime(0);   // only a lock whose owner has died is stale
    if (!lock_->tryLock(0)) {
        lock_.reset();
        messages().show({kAlreadyRunning, platform::MsgButtons::OK, platform::MsgIcon::Information, platform::kProgramName});
        MDIForm_Unload();
        destroyMainWindow(main_, this);
        if (splash) splash->close();
        return false;
    }

    // The run's own folder of snapshots. Another run of this user's program
    // may be under way where the lock above cannot see it (another runtime
    // folder: ssh, su, a home two machines share): its snapshots are its
    // own, and only those of runs that are gone are swept away now.
    programContext().snapshotRun = std::make_shared<SnapshotRun>(options_.folders.cache);
    // Only now may snapshots be written, and from here on they are written
    // beside the work: a failed one is told as soon as it is known.
    auto writerRef = std::make_shared<std::weak_ptr<SnapshotWriter>>();
    auto writer = std::make_shared<SnapshotWriter>([writerRef] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [writerRef] {
                    if (const auto w = writerRef->lock()) w->deliver();
                },
                Qt::QueuedConnection);
    });
    *writerRef = writer;
    programContext().snapshotWriter = std::move(writer);

    main_->setShell(this);
    setToolWindowClosedHandler([this](const std::string& name) { ToolWindowClosed(name); });

    // 6. Size and state.
    if (!s.MainMaximized) main_->resize(twipsToPixels(s.MainWidth), twipsToPixels(s.MainHeight));
    // 7. The dialogs' folders are read from the settings when a dialog opens.
    // 8. Recent files. (9: the shared filter engine lives in the main window.)
    FillRecent();
    // 10. The tool-option frames from the settings.
    main_->SelectionMove_Init();
    main_->Select_Init();
    main_->Airbrush_Init();
    main_->Brush_Init();
    main_->Fill_Init();
    main_->Shape_Init();
    main_->Gradient_init();
    main_->Stamp_Init();
    // 11, 12. State again, then show.
    if (s.MainMaximized)
        main_->showMaximized();
    else
        main_->showNormal();

    // 13. The tool windows that were showing at the last exit.
    for (std::size_t i = 0; i < toolSlots.size(); ++i) {
        const ToolWindowSlot& slot = toolSlots[i];
        QWidget* w = tools_[i];
        if (!w || !(s.*slot.visible)) continue;
        if (s.*slot.collapsed) {
            w->move(twipsToPixels(s.*slot.left), twipsToPixels(s.*slot.top));
            if (slot.rolledUpWidth && slot.width) w->resize(twipsToPixels(s.*slot.width), w->height());
            if (slot.pMm_Click) slot.pMm_Click(w);
        } else {
            placeToolWindow(static_cast<int>(i), false);
        }
        if (QAction* a = menus_.item("VIEWS", slot.viewsIndex)) a->setChecked(true);
        w->show();
    }
    keepDefaultPlacesClearOfBars();

    // 14, 15.
    main_->activateWindow();
    if (splash) splash->close();
    return true;
}

void mStart::keepDefaultPlacesClearOfBars()
{
    // The default places were laid out for a main window whose tool bar and
    // option panel take less height than they do here. A window at its
    // default place that would cover one of them goes just below them, and
    // the windows it then reaches in its column go down with it; the new
    // places are its saved ones from now on. A window manager frames and
    // places the main window only after it is shown, so this runs again
    // whenever the main window moves, until the user arranges the windows.
    // A hidden or minimised main window (a capture hides it and shows the
    // tool windows again before it) shows no bars to keep clear of: the
    // windows stay where they are until it is back in sight.
    if (!main_ || !main_->isVisible() || main_->isMinimized()) return;
    Settings& s = programSettings();
    const Settings defaults = defaultSettings(options_.folders);
    const auto toolSlots = toolWindowSlots();
    if (!defaultsRecorded_) {
        defaultsRecorded_ = true;
        for (std::size_t i = 0; i < toolSlots.size(); ++i) {
            const ToolWindowSlot& slot = toolSlots[i];
            QWidget* w = tools_[i];
            if (w && w->isVisible() && s.*slot.left == defaults.*slot.left && s.*slot.top == defaults.*slot.top)
                defaultPlaced_.push_back({i, s.*slot.top, w->pos(), w->size(), s.*slot.collapsed});
        }
    }
    // Once the user has moved, sized, rolled up or closed one of them, every
    // tool window stays where the user left it: laid out again without the
    // old room of the one arranged, the windows below it would move up.
    if (std::any_of(defaultPlaced_.begin(), defaultPlaced_.end(),
                    [this](const DefaultPlaced& p) { return arrangedByUser(p); })) {
        defaultPlaced_.clear();
        return;
    }
    // A window the window system has put elsewhere for a moment (the window
    // puts itself back) is no place to lay the others out around: nothing
    // moves until each is where it was put.
    for (const DefaultPlaced& p : defaultPlaced_)
        if (tools_[p.slot]->pos() != p.place) return;

    std::vector<QRect> bars;
    for (const QWidget* bar : {static_cast<const QWidget*>(main_->tbTool), static_cast<const QWidget*>(main_->picStatus)})
        if (bar && bar->isVisible()) bars.emplace_back(bar->mapToGlobal(QPoint(0, 0)), bar->size());

    struct Window {
        DefaultPlaced* placed;
        QRect was;
        QRect now;
    };
    std::vector<Window> windows;
    for (DefaultPlaced& p : defaultPlaced_) {
        const ToolWindowSlot& slot = toolSlots[p.slot];
        const QRect was(QPoint(twipsToPixels(defaults.*slot.left), twipsToPixels(defaults.*slot.top)), p.size);
        windows.push_back({&p, was, was});
    }
    std::stable_sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.was.top() < b.was.top(); });
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Window& win = windows[i];
        for (bool moved = true; moved;) {
            moved = false;
            int below = win.now.top();
            for (const QRect& bar : bars)
                if (win.now.intersects(bar)) below = std::max(below, bar.bottom() + 1);
            for (std::size_t j = 0; j < i; ++j)
                if (win.now.intersects(windows[j].now)) below = std::max(below, windows[j].now.bottom() + 1);
            if (below != win.now.top()) {
                win.now.moveTop(below);
                moved = true;
            }
        }
        const ToolWindowSlot& slot = toolSlots[win.placed->slot];
        QWidget* w = tools_[win.placed->slot];
        if (w->pos() != win.now.topLeft()) w->move(win.now.topLeft());
        s.*slot.top = win.now.top() * kTwipsPerPixel;
        win.placed->top = s.*slot.top;
        win.placed->place = win.now.topLeft();
    }
}

bool mStart::arrangedByUser(const DefaultPlaced& placed) const
{
    const Settings& s = programSettings();
    const ToolWindowSlot& slot = toolWindowSlots()[placed.slot];
    const QWidget* w = tools_[placed.slot];
    // A drag saves the window's new place (the navigator saves it as it
    // redraws), a roll-up its flag, a close its visible flag.
    return !w || !(s.*slot.visible) || s.*slot.top != placed.top ||
           s.*slot.left != defaultSettings(options_.folders).*slot.left ||
           s.*slot.collapsed != placed.collapsed || w->size() != placed.size;
}

void mStart::placeToolWindow(int index, bool fromMenu)
{
    const Settings& s = programSettings();
    const ToolWindowSlot& slot = toolWindowSlots()[static_cast<std::size_t>(index)];
    QWidget* w = tools_[static_cast<std::size_t>(index)];
    if (!w) return;
    w->move(twipsToPixels(s.*slot.left), twipsToPixels(s.*slot.top));
    const bool useWidth = slot.width && (fromMenu || slot.startupWidth);
    const bool useHeight = slot.height && (fromMenu || slot.startupHeight);
    w->resize(useWidth ? twipsToPixels(s.*slot.width) : w->width(),
              useHeight ? twipsToPixels(s.*slot.height) : w->height());
}

// ---- Recent files and the "&Windows" menu -----------------------------

void mStart::FillRecent()
{
    const Settings& s = programSettings();
    const TextWidth measure = options_.measure ? options_.measure : screenTextWidth();
    for (std::size_t i = 0; i < kRecentFileCount; ++i) {
        QAction* item = menus_.RF[i];
        if (!item) continue;
        const std::string path = s.RecentFiles[i].text();
        std::error_code ec;
        // A file behind a folder the user may no longer search stays listed:
        // opening it says why it cannot be read.
        const bool there = !path.empty() && (fs::exists(fs::u8path(path), ec) || ec == std::errc::permission_denied);
        if (there) {
            item->setText(menuCaption(Module8::CompactPath(measure, path, 400)));
            item->setVisible(true);
            item->setEnabled(true);
        } else if (i == 0) {
            item->setText(QStringLiteral("Empty"));
            item->setVisible(true);
            item->setEnabled(false);
        } else {
            item->setText(QString());
            item->setVisible(false);
        }
    }
}

void mStart::RF_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(kRecentFileCount)) return;
    const std::string path = trimmed(programSettings().RecentFiles[static_cast<std::size_t>(index)].text());
    const std::string ext = trimmed(lowerExtensionOf(path));
    if (main_) main_->openPictureFile(path, ext);
}

bool mStart::IsImageOpen(const std::string& path) const
{
    if (!main_) return false;
    bool open = false;
    for (QMdiSubWindow* sub : main_->mdiArea()->subWindowList()) {
        if (auto* doc = qobject_cast<fImage*>(sub->widget()); doc && doc->Tag == path) open = true;
    }
    return open;
}

void mStart::VIEWS_Click(int index)
{
    ToolWindowSlot* slot = toolWindowForMenuIndex(index);
    if (!slot) return;
    const auto i = static_cast<std::size_t>(slot - toolWindowSlots().data());
    QWidget* w = tools_[i];
    QAction* item = menus_.item("VIEWS", index);
    if (!w || !item) return;
    Settings& s = programSettings();
    if (item->isChecked()) {
        w->hide();
        s.*slot->visible = false;
        item->setChecked(false);
    } else {
        s.*slot->visible = true;
        item->setChecked(true);
        placeToolWindow(static_cast<int>(i), true);
        w->show();
    }
}

void mStart::ToolWindowClosed(const std::string& name)
{
    ToolWindowSlot* slot = toolWindowByName(name);
    if (!slot) return;
    const auto i = static_cast<std::size_t>(slot - toolWindowSlots().data());
    if (tools_[i]) tools_[i]->hide();
    programSettings().*slot->visible = false;
    if (QAction* item = menus_.item("VIEWS", slot->viewsIndex)) item->setChecked(false);
}

// ---- Main window events -------------------------------------------------

void mStart::MDIForm_Resize()
{
    if (!main_ || main_->isMinimized()) return;
    Settings& s = programSettings();
    s.MainWidth = main_->width() * kTwipsPerPixel;
    s.MainHeight = main_->height() * kTwipsPerPixel;
    s.MainMaximized = main_->isMaximized();
}

bool mStart::closeDocuments()
{
    QMdiArea* mdi = main_->mdiArea();
    // One at a time, each brought forward before it asks: a refusal ends
    // the whole exit there, so no later document is asked, saved or lost.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder)) windows << w;
    for (const QPointer<QMdiSubWindow>& w : windows) {
        if (!w) continue;
        mdi->setActiveSubWindow(w);
        if (!w->close()) return false;
    }
    return mdi->subWindowList().isEmpty();
}

void mStart::unloadToolWindows()
{
    // The most recently loaded first.
    const auto order = toolWindowLoadOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        QWidget*& w = tools_[static_cast<std::size_t>(*it)];
        delete w;
        w = nullptr;
    }
}

void mStart::MDIForm_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    if (main_ && main_->shell() == this) setToolWindowClosedHandler({});
    unloadToolWindows();
    if (resetting_) {
        // The next start finds no settings file and takes the defaults.
        std::error_code ec;
        fs::remove(Module8::SettingsFile(options_.folders), ec);
    } else {
        Module8::KeepSettings(programSettings(), options_.folders, &programContext().settingsSync);
    }
    // A stamp never needed is not decoded on the way out.
    programContext().PendingStamp = nullptr;
    programContext().StampBits.clear();
    lock_.reset();
}

bool mStart::eventFilter(QObject* watched, QEvent* e)
{
    if (main_ && watched == main_.get()) {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange: MDIForm_Resize(); break;
        case QEvent::Close:
            if (unloaded_) break;
            if (platform::waiting()) {
                // A read still waited for holds windows the unload would
                // take away under it: the read ends as its Cancel ends it,
                // and the close is made, with its questions, once the code
                // that waited has let go.
                platform::endWaitsThen(main_.get(), [main = QPointer<fMain>(main_.get())] {
                    if (main) main->close();
                });
                e->ignore();
                return true;
            }
            if (!closeDocuments()) {
                // A document refused: the program keeps running, and a
                // reset that asked for this close is off.
                resetting_ = false;
                e->ignore();
                return true;
            }
            MDIForm_Unload();
            break;
        default: break;
        }
        if (!defaultPlaced_.empty() && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
            keepDefaultPlacesClearOfBars();
    } else if (main_ && watched == main_->mdiArea()->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        MenuStatic("OPEN");
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void mStart::EndSession()
{
    // Before the start-up, nothing is there to keep.
    if (!main_) {
        platform::refuseQuestions();
        QCoreApplication::quit();
        return;
    }
    // The main window's close ends the program as Exit's does.
    platform::endSessionThen(this, mainLoopLevel_, [this] {
        if (main_ && !unloaded_) main_->close();
    });
}

// ---- Direct menu items ----------------------------------------------------

void mStart::ResetSettings()
{
    std::error_code ec;
    if (!fs::exists(Module8::SettingsFile(options_.folders), ec)) return;
    if (messages().show({kResetQuestion, platform::MsgButtons::YesNo, platform::MsgIcon::None, platform::kProgramName}) !=
        platform::MsgResult::Yes)
        return;
    // The file goes only once every document has agreed to close.
    resetting_ = true;
    if (main_) main_->close();
}

void mStart::openInBrowser(const std::string& address)
{
    if (platform::browser().open(address)) return;
    messages().show({std::string(kNoBrowser) + "\r\n\r\n" + address, platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, platform::kProgramName});
}

void mStart::ShowHelp()
{
    const fs::path page = fs::path(options_.folders.shipped) / "Help" / "default.htm";
    std::error_code ec;
    if (fs::is_regular_file(page, ec))
        openInBrowser(page.string());
    else
        messages().show({kHelpMissing, platform::MsgButtons::OK, platform::MsgIcon::Information, "Help Files Missing!"});
}

// ---- CommandSink ------------------------------------------------------------

void mStart::MenuExec(const std::string& key)
{
    if (main_) main_->MenuExec(key);
}

void mStart::MenuStatic(const std::string& key)
{
    if (main_) main_->MenuStatic(key);
}

void mStart::ApplyLayerEffects(int id)
{
    if (main_) main_->ApplyLayerEffects(static_cast<int16_t>(id));
}

bool mStart::GetActiveImage() { return mBitmap::GetActiveImage(ActiveImage()); }

void mStart::SetLastActionName(const std::string& label) { LastActionName() = label; }

void mStart::MenuDirectAction(MenuDirect action, const MenuItemRow& item)
{
    switch (action) {
    case MenuDirect::Exit:
        if (main_) main_->close();
        break;
    case MenuDirect::ResetSettings: ResetSettings(); break;
    case MenuDirect::ToggleToolWindow: VIEWS_Click(item.index); break;
    case MenuDirect::RecentFile: RF_Click(item.index); break;
    case MenuDirect::Help: ShowHelp(); break;
    case MenuDirect::WebPage: openInBrowser(std::string(kPublisherSite) + item.webPage); break;
    case MenuDirect::About: {
        auto* about = new fAbout(main_.get());
        about->show();
        break;
    }
    case MenuDirect::BumpMapping:
        if (main_) BumpMapping(*main_, MenuItemLabel(item));
        break;
    case MenuDirect::RevertToOriginal:
        if (GetActiveImage()) RevertToOriginal(*ActiveImage().data());
        break;
    case MenuDirect::UserFilters:
    case MenuDirect::ApplyPalette:
        if (GetActiveImage()) {
            // Both dialogs act on the document active now; without one
            // nothing opens.
            if (action == MenuDirect::UserFilters)
                showUserFilterDialog();
            else
                showPaletteDialog();
        }
        break;
    case MenuDirect::None: break;
    }
}

} // namespace tq
