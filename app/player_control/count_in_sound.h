// The count-in heard before a repeat: a sound file made in memory holding a number of short
// clicks at an exact interval, so that the engine plays them on the beat whatever the timers do.
#pragma once

#include <QByteArray>

namespace tarvio {

// A mono 16-bit WAV image of `leadMs` of silence, then `clicks` clicks, each `intervalMs` after
// the one before; empty when there is nothing to click.
QByteArray countInSound(double leadMs, int clicks, double intervalMs);

// Sample rate of the image.
constexpr int kCountInRate = 44100;

}  // namespace tarvio
