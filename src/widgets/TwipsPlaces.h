// A widget's place written in twips (left, top, width, height), in pixels by
// each of the two rules of core/Twips.h.
#pragma once

#include "core/Twips.h"

#include <QRect>
#include <QWidget>

#include <cstdint>

namespace tq {

// Each side in whole pixels (truncated).
inline QRect twipsRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// Each side to the nearest pixel.
inline QRect nearestTwipsRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return QRect(twipsToNearestPixels(left), twipsToNearestPixels(top), twipsToNearestPixels(width),
                 twipsToNearestPixels(height));
}

// Puts w at a place written in twips, to the nearest pixel.
inline void placeNearest(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    w->setGeometry(nearestTwipsRect(left, top, width, height));
}

} // namespace tq
