/*
 * Builds the count-in as a WAV image in memory: countInSound fills a vector of 16-bit mono
 * samples, silent except for decaying sine clicks at rounded frame offsets, and wavImage puts a
 * 44-byte RIFF header before them, writing every field and sample little-endian through putWord.
 */
#include "count_in_sound.h"

#include <QtEndian>
#include <cmath>
#include <vector>

namespace tarvio {
namespace {

constexpr double kClickHz = 1760.0;
constexpr double kClickMs = 30.0;   // each click dies away over this
constexpr double kLevel = 0.6;

void putWord(QByteArray &out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray wavImage(const std::vector<int16_t> &samples) {
    const quint32 dataBytes = static_cast<quint32>(samples.size() * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own 8-byte tag and size field.
    putWord(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    putWord(out, 16, 4);
    putWord(out, 1, 2);  // PCM
    putWord(out, 1, 2);  // mono
    putWord(out, kCountInRate, 4);
    putWord(out, kCountInRate * 2, 4);
    putWord(out, 2, 2);
    putWord(out, 16, 2);
    out.append("data");
    putWord(out, dataBytes, 4);
    for (const int16_t sample : samples) putWord(out, static_cast<quint16>(sample), 2);
    return out;
}

}  // namespace

QByteArray countInSound(double leadMs, int clicks, double intervalMs) {
    // Negated comparisons also refuse NaN.
    if (clicks <= 0 || !(intervalMs > 0) || !(leadMs >= 0)) return {};
    const auto clickFrames = static_cast<size_t>(kCountInRate * kClickMs / 1000.0);
    const double lead = leadMs * kCountInRate / 1000.0, interval = intervalMs * kCountInRate / 1000.0;
    // The last click's start plus one click: with lead 0, 2 clicks and 500 ms, 22050 + 1323 =
    // 23373 frames.
    const auto total = static_cast<size_t>(std::llround(lead + interval * (clicks - 1))) + clickFrames;
    std::vector<int16_t> samples(total, 0);
    for (int click = 0; click < clicks; ++click) {
        const auto start = static_cast<size_t>(std::llround(lead + interval * click));
        for (size_t i = 0; i < clickFrames && start + i < total; ++i) {
            const double t = static_cast<double>(i) / kCountInRate;
            // Falls from 1 to about e^-5 over the click.
            const double envelope = std::exp(-5.0 * static_cast<double>(i) / static_cast<double>(clickFrames));
            samples[start + i] = static_cast<int16_t>(std::lround(32767.0 * kLevel * envelope * std::sin(2.0 * M_PI * kClickHz * t)));
        }
    }
    return wavImage(samples);
}

}  // namespace tarvio
