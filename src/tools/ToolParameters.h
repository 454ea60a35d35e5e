// What the canvas tools paint and select with: the current tool (ToolName),
// the colours and each tool's options, as the settings record holds them.
// The tools' maker hands them a copy at each phase of a stroke and at each
// key (the main window: the program's settings as they are then), so the
// tools read nothing of the program's settings themselves and a test hands
// them the options it means.
#pragma once

#include "program/Settings.h"

#include <functional>

namespace tq::tools {

using ToolParameters = Settings;

// Where the tools take their parameters from at each phase.
using ToolParametersSource = std::function<ToolParameters()>;

} // namespace tq::tools
