// What only tests need of the main window, built on its public members so
// that the window carries nothing for them: an engine result made a
// document's step through the window, and a trace of the keys its
// dispatchers match.
#pragma once

#include "core/BitsBuffer.h"

#include <functional>
#include <string>

namespace tq {

class Document;
class fMain;

namespace testing {

// An engine result becomes doc's pixels, the main window's engine mirrors
// doc, and the window ends the change as one undo step labelled `label`
// (fMain::Update: the window showing doc, if any, redraws). False, with
// nothing changed, when the result has another size than the picture or the
// document has none.
bool applyToDocument(fMain& main, Document& doc, BitsBuffer result, const std::string& label);

// Told the key and the command's name of every key a dispatcher matched,
// before its command runs.
using CommandTrace = std::function<void(const std::string& key, const char* command)>;

// Every command of the window's key table is registered again wrapped in
// the trace: the window's own and its subsystems' commands (through
// fMain::registerCommands), and those nobody registers as the trace alone.
// A command registered afterwards replaces its wrapper and is not traced;
// a trace installed again replaces this one.
void traceCommands(fMain& main, CommandTrace trace);

} // namespace testing
} // namespace tq
