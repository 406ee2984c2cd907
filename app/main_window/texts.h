// Texts the window builds from values: the tag line and the BPM label.
#pragma once

#include <QString>
#include <QStringList>

namespace tarvio {

QString tagLine(const QString &title, const QString &album, const QString &artist);
// The tag line followed by the names of the files that could not be played.
QString withNotPlayed(const QString &line, const QStringList &files);
// "BPM: 128.5", "BPM: 120", or "BPM: Not available" for 0.
QString bpmLabel(float bpm);

}  // namespace tarvio
