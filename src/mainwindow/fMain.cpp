/*
 * Builds the main window: a multi-document area as the central widget, with the tool-button bar
 * and the tool option panel on two top toolbar rows. It routes document activation, filter
 * progress, navigator and colour-window calls to the current document or to helper functions. The
 * constructor connects signals, registers commands and publishes the window as the program
 * context's host. The destructor disconnects the area first and withdraws that host only while it
 * still names this window.
 */
#include "mainwindow/fMain.h"
#include "mainwindow/fSplash.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/OpenDocument.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolOptionPanel.h"
#include "toolwindows/ToolWindows.h"

#include <QEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>

namespace tq {

fMain::fMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Talvex Quarlend"));
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    tbTool = new tools::ToolButtonBar(this);
    addToolBar(Qt::TopToolBarArea, tbTool);
    // The break puts the option panel on its own row below the button bar rather than beside it.
    addToolBarBreak(Qt::TopToolBarArea);
    picStatus = new tools::ToolOptionPanel(this);
    addToolBar(Qt::TopToolBarArea, picStatus);
    connect(tbTool, &tools::ToolButtonBar::ButtonClick, this,
            [this](int16_t Index, const QString& Key, int Value) { tbTool_ButtonClick(Index, Key.toStdString(), Value); });
    resize(1024, 768);
    cFilter.onProgress([this](int32_t& percent) { cFilter_Progress(percent); });
    connect(mdi_, &QMdiArea::subWindowActivated, this, &fMain::documentActivated);
    registerCommands(*this);
    // Commands are registered before the host is published.
    programContext().host = MainHost::of(*this);
}

fMain::~fMain()
{
    // The children outlive this part of the window: no activation reaches it.
    disconnect(mdi_, nullptr, this, nullptr);
    // Closed between a desktop capture and its grab: the desktop gets the
    // other programs' windows back all the same.
    endShowingDesktop();
    // A host that has since been set to another window is left in place.
    if (programContext().host.isOf(*this)) programContext().host = {};
}

void fMain::mirrorDocument(const BitsBuffer& bits, const Region* region)
{
    // The bits are shared before the region is set.
    cFilter.shareBits(bits);
    cFilter.setBitsRegion(region);
}

fImage* fMain::currentDocument() const
{
    // There is no document when no subwindow is current or when its widget is not an fImage.
    QMdiSubWindow* sub = mdi_ ? mdi_->currentSubWindow() : nullptr;
    return sub ? qobject_cast<fImage*>(sub->widget()) : nullptr;
}

void fMain::activateDocument(fImage* doc)
{
    // A document whose parent is not a subwindow is ignored.
    if (auto* window = doc ? qobject_cast<QMdiSubWindow*>(doc->parentWidget()) : nullptr)
        mdi_->setActiveSubWindow(window);
}

int32_t fMain::documentAreaWidth() const { return mdi_->viewport()->width(); }
int32_t fMain::documentAreaHeight() const { return mdi_->viewport()->height(); }

QMdiSubWindow* fMain::addDocument(fImage* doc)
{
    QMdiSubWindow* sub = mdi_->addSubWindow(doc);
    // Its window menu's keys give way to the main window's menus.
    yieldMenuKeys(sub, menuBar());
    // Closing the subwindow deletes it together with the document it holds.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(programIcon());
    // Form_Load runs before the window is shown and activated, so the activation handler gets a
    // loaded document.
    doc->Form_Load();
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return sub;
}

void fMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    backInSight();
}

void fMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) backInSight();
}

void fMain::backInSight()
{
    // Hidden or minimized, nothing is done; documents that skipped layout while out of sight catch
    // up once the window is visible again.
    if (!isVisible() || isMinimized()) return;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->layOutIfSkipped();
}

fImage* fMain::newDocumentWindow(const std::function<bool(fImage&)>& fill, const std::optional<std::string>& name,
                                 const std::string& caption)
{
    fImage* doc = CreateDocumentWindow(*this, NewDocument{fill, name, caption});
    // The caption replaces the title only when a name is given and the caption is not empty.
    if (doc && name && !caption.empty()) doc->setWindowTitle(QString::fromStdString(caption));
    return doc;
}

void fMain::Update(Document& doc, Repaint repaint, UndoStep step, const std::string& label)
{
    doc.endChange(repaint, step, label);
}

void fMain::cFilter_Progress(int32_t& percent)
{
    // With no active document, the progress report is dropped.
    if (fImage* doc = ActiveImage().data()) doc->progress(percent);
}

void fMain::fPanView_UpdateImage() { navigatorUpdateImage(this); }

void fMain::fPanView_UpdateClipRct() { navigatorUpdateClipRct(this); }

void fMain::fPanView_Clear() { navigatorClear(this); }

void fMain::colourPicked(int32_t colour) { colourWindowPicked(this, colour); }
// The helper takes a non-const window, hence the const_cast.
int16_t fMain::SelectedColorIndex() const { return colourWindowSelectedIndex(const_cast<fMain*>(this)); }

void fMain::documentActivated(QMdiSubWindow* sub)
{
    // Leaving the main window for another program deactivates the child
    // without activating another: the document stays the active one.
    fImage* doc = sub ? qobject_cast<fImage*>(sub->widget()) : nullptr;
    // Activating the document that is already active does not repeat the Form_Deactivate and
    // Form_Activate pair.
    if (!doc || doc == activeDocument_) return;
    if (fImage* previous = activeDocument_.data()) {
        previous->Form_Deactivate();
        // Switching documents ends a run of quality zooms: the next zoom of
        // either document must never step back over its last edit.
        previous->image_is_zoomed = false;
    }
    doc->image_is_zoomed = false;
    // The new document is recorded as active before Form_Activate runs.
    activeDocument_ = doc;
    doc->Form_Activate();
}

} // namespace tq
