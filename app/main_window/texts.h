// Texts the window builds from values: the tag line and the BPM label.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tarvio {

QString tagLine(const QString &title, const QString &album, const QString &artist);
// The tag line followed by the names of the files that could not be played.
QString withNotPlayed(const QString &line, const QStringList &files);
// "BPM: 128.5", "BPM: 120", or "BPM: Not available" for 0.
QString bpmLabel(float bpm);

// Song times: "m:ss" (minutes as many as there are), "-:--" for a negative (unknown) time.
QString songClock(int32_t ms);
// A section mark: "m:ss.mmm".
QString markClock(int32_t ms);
// A typed mark: "m:ss.mmm", "m:ss", "s.mmm" or "s" (fewer digits of milliseconds are tenths or
// hundredths); empty for anything else or beyond what an int32 of ms holds.
std::optional<int32_t> parseMarkClock(const QString &text);
// The speed as a percentage of normal: "100%", "90.4%".
QString speedPercent(float tempo);

}  // namespace tarvio
