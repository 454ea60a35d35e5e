// What the canvas tools paint and select with: the current tool, the
// colours and each tool's options. The tools' maker fills it from the
// program's settings (toolParametersFrom) at each phase of a stroke and at
// each key, so the tools read nothing of the program's settings themselves
// and a test hands them the options it means.
#pragma once

#include "program/Settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tq::tools {

struct ToolParameters {
    std::string ToolName;   // the ToolKey of the current tool
    int32_t ActiveColor = 0;
    // Selection tool
    int16_t SelectMode = 0;
    int16_t SelectShape = 0;
    int16_t SelectPressure = 0;
    bool MoveSelection = false;
    // Moving the selection's pixels, and a pasted clip's
    int16_t SelectionMovePressure = 0;
    bool SelectionMoveFromClip = false;
    // Brush
    int16_t BrushMode = 0;
    int16_t BrushSize = 0;
    int16_t BrushPressure = 0;
    bool BrushContinuous = false;
    // Airbrush
    int16_t AirbrushSize = 0;
    int16_t AirbrushPressure = 0;
    int16_t AirbrushQuantity = 0;
    int16_t AirbrushDefinition = 0;
    // Fill
    int16_t FillMode = 0;
    int16_t FillTolerance = 0;
    int16_t FillPressure = 0;
    // Shape
    int16_t ShapeType = 0;
    int16_t ShapePressure = 0;
    int16_t ShapeSides = 0;
    // Stamp
    int32_t StampMaskColor = 0;
    bool StampUseMaskColor = false;
    bool StampMask = false;
    bool StampClearBack = false;
    int16_t StampPressure = 0;
    // Gradient
    int32_t GradientMode = 0;
    int32_t GradientColor1 = 0;
    int32_t GradientColor2 = 0;
    bool GradientTransparent1 = false;
    bool GradientTransparent2 = false;
    int16_t GradientPressure = 0;
    int16_t GradientFrequency = 0;
};

// The parameters as the settings hold them.
ToolParameters toolParametersFrom(const Settings& s);

// Where the tools take their parameters from at each phase.
using ToolParametersSource = std::function<ToolParameters()>;

} // namespace tq::tools
