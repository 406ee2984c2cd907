// The 21 looks of the window's picture buttons, drawn with QPainter at any size.
#pragma once

#include <QPixmap>
#include <QSize>

class QPainter;
class QRect;

namespace tarvio {

enum Look : int {
    kPlayIdle = 1,
    kPlayPressedStopped = 2,
    kLoopUnavailable = 3,
    kLoopReady = 4,
    kLoopPressed = 5,
    kPauseIdle = 6,
    kPausePressed = 7,
    kPauseEngaged = 8,
    kPlayPlaying = 9,
    kPlayPressedPlaying = 10,
    kRecordIdle = 11,
    kRecordPressed = 12,
    kToggleOff = 13,
    kToggleOn = 14,
    kTogglePressed = 15,
    kClearPressed = 16,
    kClearIdle = 17,
    kVolumeKnob = 18,
    kVolumeKnobHeld = 19,
    kHorizontalKnob = 20,
    kHorizontalKnobHeld = 21,
};

inline constexpr int kLookCount = 21;

void drawLook(QPainter &painter, const QRect &rect, int look);
QPixmap lookPixmap(int look, QSize size);

// The small "reset" picture beside the speed, pitch and pan knobs.
void drawResetPicture(QPainter &painter, const QRect &rect);

}  // namespace tarvio
