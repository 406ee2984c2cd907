#include "texts.h"

namespace tarvio {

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
    if (bpm == 0.0f) return QStringLiteral("BPM: Not available");
    // The engine reports hundredths at most; drop trailing zeros and a bare point.
    QString text = QString::number(static_cast<double>(bpm), 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QStringLiteral("BPM: ") + text;
}

}  // namespace tarvio
