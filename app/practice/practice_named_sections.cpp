// Named sections: several sections of a song kept under names, chosen from a list, and kept with
// the song's practice aids when its settings are recorded.
#include "practice_player.h"

namespace tarvio {

QStringList PracticePlayer::sectionNames() const {
    QStringList names;
    for (const NamedSection &section : state_.sections) names << section.name;
    return names;
}

void PracticePlayer::keepSection(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || state_.loopEnd <= state_.loopStart) return;
    const NamedSection kept{trimmed, state_.loopStart, state_.loopEnd};
    qsizetype at = 0;
    while (at < state_.sections.size() && state_.sections[at].name != trimmed) ++at;
    if (at < state_.sections.size()) state_.sections[at] = kept;
    else state_.sections.append(kept);
    emit sectionsChanged(sectionNames(), static_cast<int>(at));
}

void PracticePlayer::chooseSection(int index) {
    if (index < 0 || index >= state_.sections.size()) return;
    const NamedSection &chosen = state_.sections[index];
    setSection(chosen.start, chosen.end);
}

void PracticePlayer::dropSection(int index) {
    if (index < 0 || index >= state_.sections.size()) return;
    state_.sections.removeAt(index);
    emit sectionsChanged(sectionNames(), -1);
}

}  // namespace tarvio
