// Rectangles of the designed layouts, given in twips (15 to a pixel).
#pragma once

#include <QRect>

#include "knob_math.h"

namespace tarvio {

inline QRect twipsRect(int x, int y, int width, int height) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

}  // namespace tarvio
