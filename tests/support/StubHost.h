// A main window that is not there, for a test of a document window alone:
// every member of MainHost does nothing or answers "none", except that it
// keeps an engine of its own and ends a change on the document it is given.
// It is the context's host while it lives. A test overrides the members it
// watches (the painting tools a window asks for, say) instead of making a
// subclass of the main window.
#pragma once

#include "document/Document.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "filters/cBitFilter.h"

#include <utility>

namespace tq::testing {

class StubHost : public MainHost {
public:
    StubHost() : previous_(programContext().host) { programContext().host = this; }
    ~StubHost() override
    {
        if (programContext().host == this) programContext().host = previous_;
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
    void Update(Document& doc, bool OnlyPan, bool saveundo, const std::string& label) override
    {
        doc.endChange(OnlyPan, saveundo, label);
    }
    bool applyToDocument(Document& doc, BitsBuffer result, const std::string& label) override
    {
        if (!doc.setBits(std::move(result))) return false;
        engine_.shareBits(doc.Bits());
        doc.endChange(false, true, label);
        return true;
    }
    void MenuExec(const std::string&) override {}
    void MenuStatic(const std::string&) override {}
    fImage* currentDocument() const override { return nullptr; }
    void activateDocument(fImage*) override {}
    QMdiSubWindow* addDocument(fImage*) override { return nullptr; }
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
    void DisableTools(int16_t) override {}

private:
    MainHost* previous_;
    cBitFilter engine_;
};

} // namespace tq::testing
