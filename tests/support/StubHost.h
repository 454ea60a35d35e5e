// A main window that is not there, for a test of a document window alone:
// every member of the host's pieces (MainHost.h) does nothing or answers
// "none", except that it keeps an engine of its own that mirrors what it is
// given. It is every piece of the context's host while it lives. A test
// overrides the members it watches (the painting tools a window asks for, say) instead of making a
// subclass of the main window.
#pragma once

#include "document/Document.h"
#include "documentwindow/DocumentWindows.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "filters/cBitFilter.h"

#include <utility>

namespace tq::testing {

class StubHost : public DialogHost,
                 public EngineHost,
                 public DocumentAreaHost,
                 public ToolWindowHost,
                 public ToolBarHost,
                 public CommandHost {
public:
    StubHost() : previous_(programContext().host) { programContext().host = MainHost::of(*this); }
    ~StubHost() override
    {
        if (programContext().host.isOf(*this)) programContext().host = previous_;
    }
    StubHost(const StubHost&) = delete;
    StubHost& operator=(const StubHost&) = delete;

    QWidget* mainWidget() override { return nullptr; }
    cBitFilter& engine() override { return engine_; }
    void mirrorDocument(const BitsBuffer& bits, const Region* region) override
    {
        engine_.shareBits(bits);
        engine_.setBitsRegion(region);
    }
    void MenuExec(const std::string&) override {}
    void MenuStatic(const std::string&) override {}
    fImage* currentDocument() const override { return nullptr; }
    void activateDocument(fImage*) override {}
    fImage* newDocumentWindow(const std::function<bool(fImage&)>&, const std::optional<std::string>&,
                              const std::string&) override
    {
        return nullptr;
    }
    int32_t documentAreaWidth() const override { return 0; }
    int32_t documentAreaHeight() const override { return 0; }
    bool mainMinimized() const override { return false; }
    void fPanView_UpdateImage() override {}
    void fPanView_UpdateClipRct() override {}
    void fPanView_Clear() override {}
    bool HandScrollButtonPressed() const override { return false; }
    void EnableMouseScrolling() override {}

private:
    MainHost previous_;
    cBitFilter engine_;
};

} // namespace tq::testing
