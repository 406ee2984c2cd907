// The play list as the player sees it: rows, selection, adding and removing entries, and the
// per-song settings of the selected song.
#include <QFileInfo>

#include "../main_window/own_settings.h"
#include "../play_list/audio_file_dialog.h"
#include "../play_list/song_aids.h"
#include "../play_list/song_settings.h"
#include "practice_player.h"

namespace tarvio {
namespace {
const QString kLastFolderKey = QStringLiteral("Dialog/LastFolder");
}  // namespace

QStringList PracticePlayer::rows() const {
    QStringList texts;
    const int16_t count = control_.playListCount(0);
    for (int16_t i = 0; i < count; ++i)
        texts << QStringLiteral("%1. [%2] %3")
                     .arg(i + 1)
                     .arg(control_.playListItemText(0, i, kEntryDuration))
                     .arg(control_.playListItemText(0, i, kEntryTitle));
    return texts;
}

void PracticePlayer::select(int row) {
    state_.selectedIndex = row;
    if (row < 0) return;
    const auto index = static_cast<int16_t>(row);
    const QString path = control_.playListItemText(0, index, kEntryPath);
    if (path != state_.currentPath && state_.markingEnd) {
        // A mark begun in one song is no mark in another.
        state_.markingEnd = false;
        emit markCaptionChanged(false);
    }
    if (path != state_.currentPath) {
        // The aids follow the selection at once: they apply from the next Loop Play.
        setAids(readSongAids(songAidsPath(path)));
        emit aidsChanged(state_.aids);
        state_.sections = readSongSections(songAidsPath(path));
        emit sectionsChanged(sectionNames(), -1);
    }
    state_.currentPath = path;
    emit recordAvailable(!isCdTrackPath(path));
    state_.tagTitle = control_.playListItemText(0, index, kEntryTitle);
    state_.tagAlbum = control_.playListItemText(0, index, kEntryAlbum);
    state_.tagArtist = control_.playListItemText(0, index, kEntryArtist);
    if (!state_.playing) {
        // While a song plays its settings stay; the new entry's follow at its end.
        CheckForParams();
        rebuildTagLine();
    }
}

void PracticePlayer::selectAndShow(int row) {
    select(row);
    emit rowSelected(row);
}

bool PracticePlayer::selectNextEntry() {
    if (state_.selectedIndex + 1 >= control_.playListCount(0)) return false;
    selectAndShow(state_.selectedIndex + 1);
    return true;
}

QString PracticePlayer::lastFolder() const {
    const QString folder = readOwnSetting(state_.programDir, kLastFolderKey);
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? state_.programDir : folder;
}

bool PracticePlayer::addFiles(const QStringList &paths) {
    const int selected = state_.selectedIndex;
    QString lastAdded;
    for (const QString &path : paths) {
        // Appended after the last entry, so several files keep the order they were chosen in.
        if (control_.playListAdd(0, path, control_.playListCount(0)) >= 0) lastAdded = path;
    }
    if (lastAdded.isEmpty()) return false;
    if (!isCdTrackPath(lastAdded)) writeOwnSetting(state_.programDir, kLastFolderKey, QFileInfo(lastAdded).absolutePath());
    emit rowsChanged();
    if (selected >= 0) selectAndShow(selected);
    return true;
}

void PracticePlayer::removeEntry(int row) {
    control_.playListRemove(0, static_cast<int16_t>(row));
    state_.selectedIndex = -1;  // no other row is selected in its place
    emit rowRemoved(row);
}

void PracticePlayer::removeSelected() {
    if (state_.selectedIndex < 0) return;
    removeEntry(state_.selectedIndex);
    emit tagLineChanged(QString());
}

void PracticePlayer::removeAll() {
    if (control_.playListCount(0) == 0) return;
    while (control_.playListCount(0) > 0) {
        select(0);
        removeEntry(0);
    }
    emit tagLineChanged(QString());
}

void PracticePlayer::CheckForParams() {
    if (state_.currentPath.isEmpty()) return;
    const auto lines = readSongSettings(songSettingsPath(state_.currentPath));
    if (!lines) {
        state_.semitones = 0;
        state_.tempo = 0;
        state_.loopStart = 0;
        state_.loopEnd = 0;
        emit loopPlayShown(false);
    } else {
        state_.tempo = lines->tempo.value_or(state_.tempo);
        state_.semitones = lines->semitones.value_or(state_.semitones);
        state_.loopStart = lines->loopStart.value_or(state_.loopStart);
        state_.loopEnd = lines->loopEnd.value_or(state_.loopEnd);
    }
    setTempo(state_.tempo);
    setPitch(state_.semitones);
    emit sectionChanged(state_.loopStart, state_.loopEnd);
    if (state_.loopEnd > 0) emit loopPlayShown(true);
}

void PracticePlayer::recordSettings() {
    // Without a selected row the path may be that of a removed entry: nothing is written.
    if (state_.currentPath.isEmpty() || state_.selectedIndex < 0) return;
    // A song folder without write access keeps no settings; nothing is reported.
    writeSongSettings(songSettingsPath(state_.currentPath), state_.tempo, state_.semitones, state_.loopStart, state_.loopEnd);
    writeSongAids(songAidsPath(state_.currentPath), state_.aids, state_.sections);
}

}  // namespace tarvio
