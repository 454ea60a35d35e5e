/*
 * Builds the tools' parameter record from a settings record by copying the current tool, the
 * active colour and every tool's options field by field into a default-made record. Any field not
 * copied here keeps its default value in the result, so a tool reading such a field sees the
 * default and not the caller's setting.
 */
#include "tools/ToolParameters.h"

namespace tq::tools {

ToolParameters toolParametersFrom(const Settings& s)
{
    ToolParameters p;
    // The tool name is handed over as its text rather than as the name object itself.
    p.ToolName = s.ToolName.text();
    p.ActiveColor = s.ActiveColor;
    p.SelectMode = s.SelectMode;
    p.SelectShape = s.SelectShape;
    p.SelectPressure = s.SelectPressure;
    p.MoveSelection = s.MoveSelection;
    p.SelectionMovePressure = s.SelectionMovePressure;
    p.SelectionMoveFromClip = s.SelectionMoveFromClip;
    p.BrushMode = s.BrushMode;
    p.BrushSize = s.BrushSize;
    p.BrushPressure = s.BrushPressure;
    p.BrushContinuous = s.BrushContinuous;
    p.AirbrushSize = s.AirbrushSize;
    p.AirbrushPressure = s.AirbrushPressure;
    p.AirbrushQuantity = s.AirbrushQuantity;
    p.AirbrushDefinition = s.AirbrushDefinition;
    p.FillMode = s.FillMode;
    p.FillTolerance = s.FillTolerance;
    p.FillPressure = s.FillPressure;
    p.ShapeType = s.ShapeType;
    p.ShapePressure = s.ShapePressure;
    p.ShapeSides = s.ShapeSides;
    p.StampMaskColor = s.StampMaskColor;
    p.StampUseMaskColor = s.StampUseMaskColor;
    p.StampMask = s.StampMask;
    p.StampClearBack = s.StampClearBack;
    p.StampPressure = s.StampPressure;
    p.GradientMode = s.GradientMode;
    p.GradientColor1 = s.GradientColor1;
    p.GradientColor2 = s.GradientColor2;
    p.GradientTransparent1 = s.GradientTransparent1;
    p.GradientTransparent2 = s.GradientTransparent2;
    p.GradientPressure = s.GradientPressure;
    p.GradientFrequency = s.GradientFrequency;
    return p;
}

} // namespace tq::tools
