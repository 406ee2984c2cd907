/*
 * Formatting and parsing helpers that turn engine values into the window's labels: tag lines, the
 * BPM label, song and mark clocks, and speed percentages. parseMarkClock does the reverse and
 * turns a typed mark back into milliseconds. Each function stands alone and keeps no state.
 */
#include "texts.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tarvio {

// Each tag is appended with its own prefix only when it has text. If all three tags are empty, the
// result is an empty string, which withNotPlayed then treats as having no line.
QString tagLine(const QString &title, const QString &album, const QString &artist) {
    QString line;
    if (!title.isEmpty()) line += QStringLiteral("  Title - ") + title;
    if (!album.isEmpty()) line += QStringLiteral("       Album - ") + album;
    if (!artist.isEmpty()) line += QStringLiteral("       Artist - ") + artist;
    return line;
}

QString withNotPlayed(const QString &line, const QStringList &files) {
    const QString note = QStringLiteral("Could not play - ") + files.join(QStringLiteral(", "));
    return line.isEmpty() ? QStringLiteral("  ") + note : line + QStringLiteral("       ") + note;
}

QString bpmLabel(float bpm) {
    // An exact zero is the "no value" case; any other value goes through the formatting below.
    if (bpm == 0.0f) return QStringLiteral("BPM: Not available");
    // The engine reports hundredths at most; drop trailing zeros and a bare point.
    QString text = QString::number(static_cast<double>(bpm), 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // Example: 120 formats as "120.00", loses both zeros to leave "120.", then loses the point,
    // giving "BPM: 120"; 128.5 gives "BPM: 128.5".
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QStringLiteral("BPM: ") + text;
}

QString songClock(int32_t ms) {
    if (ms < 0) return QStringLiteral("-:--");
    // Integer division truncates, so 59999 ms shows as "0:59", not "1:00".
    const int32_t seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString markClock(int32_t ms) {
    // A negative time already prints "-:--" from songClock; max(ms, 0) then yields "000" rather
    // than a negative remainder. Example: 83456 gives "1:23.456".
    return songClock(ms) + QStringLiteral(".%1").arg(std::max(ms, 0) % 1000, 3, 10, QLatin1Char('0'));
}

std::optional<int32_t> parseMarkClock(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(?:(\\d{1,5}):)?(\\d{1,7})(?:\\.(\\d{1,3}))?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int64_t minutes = m.captured(1).toLongLong();
    const int64_t seconds = m.captured(2).toLongLong();
    if (m.hasCaptured(1) && seconds >= 60) return std::nullopt;  // "1:75" is no time
    // Short fractions are padded on the right, so ".5" is 500 ms and ".05" is 50 ms; with no
    // fraction, the empty capture pads to "000".
    const QString fraction = m.captured(3).leftJustified(3, QLatin1Char('0'));
    // At most 5 digits of minutes and 7 of seconds cannot overflow int64 here, so the int32 check
    // below sees the true value. Example: "2:03.4" gives (2*60+3)*1000+400 = 123400.
    const int64_t ms = (minutes * 60 + seconds) * 1000 + fraction.toLongLong();
    if (ms > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int32_t>(ms);
}

QString speedPercent(float tempo) {
    // Tempo steps are tenths of a percent; more digits would only show rounding.
    const double percent = std::round((100.0 + static_cast<double>(tempo)) * 10.0) / 10.0;
    return QString::number(percent, 'f', percent == std::floor(percent) ? 0 : 1) + QLatin1Char('%');
}

}  // namespace tarvio
