#include "support/MainWindowSeams.h"

#include "document/Document.h"
#include "mainwindow/fMain.h"

#include <memory>
#include <utility>

namespace tq::testing {

bool applyToDocument(fMain& main, Document& doc, BitsBuffer result, const std::string& label)
{
    if (!doc.setBits(std::move(result))) return false;
    main.cFilter.shareBits(doc.Bits());
    main.Update(doc, Repaint::Picture, UndoStep::Record, label);
    return true;
}

namespace {

// Registers into the window what is registered into it, each handler
// wrapped in the trace.
class TracingRegistry : public CommandRegistry {
public:
    TracingRegistry(fMain& main, std::shared_ptr<const CommandTrace> trace) : main_(main), trace_(std::move(trace)) {}
    bool registerCommand(const std::string& command, CommandHandler handler) override
    {
        return main_.registerCommand(command, [trace = trace_, command, handler = std::move(handler)](
                                                  const std::string& key, const std::string& label) {
            (*trace)(key, command.c_str());
            if (handler) handler(key, label);
        });
    }

private:
    fMain& main_;
    std::shared_ptr<const CommandTrace> trace_;
};

} // namespace

void traceCommands(fMain& main, CommandTrace trace)
{
    auto shared = std::make_shared<const CommandTrace>(std::move(trace));
    const fMain::CommandTable& table = fMain::commandTable();
    for (auto block : {table.execFirst, table.execSecond, table.staticFirst, table.staticSecond})
        for (const CommandEntry& e : block)
            main.registerCommand(e.command, [shared, command = e.command](const std::string& key, const std::string&) {
                (*shared)(key, command);
            });
    TracingRegistry tracing(main, shared);
    main.registerCommands(tracing);
}

} // namespace tq::testing
