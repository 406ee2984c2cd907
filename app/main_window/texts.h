// Texts the window builds from values: the tag line and the BPM label.
#pragma once

#include <QString>

namespace tarvio {

QString tagLine(const QString &title, const QString &album, const QString &artist);
// "BPM: 128.5", "BPM: 120", or "BPM: Not available" for 0.
QString bpmLabel(float bpm);

}  // namespace tarvio
