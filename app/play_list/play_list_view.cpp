// The play-list rows, what selecting a row does, and the per-song settings of the selected song.
#include <QLabel>
#include <QListWidget>

#include "../main_window/button_looks.h"
#include "../main_window/form1.h"
#include "../main_window/knob_math.h"
#include "audio_file_dialog.h"
#include "song_settings.h"

namespace tarvio {

int Form1::selectedIndex() const { return PlayList1->currentRow(); }

bool Form1::selectNextEntry() {
    if (selectedIndex() + 1 >= PlayList1->count()) return false;
    PlayList1->setCurrentRow(selectedIndex() + 1);
    return true;
}

void Form1::PlayListAddItem() {
    const int16_t count = control_.playListCount(0);
    PlayList1->clear();
    for (int16_t i = 0; i < count; ++i) {
        const QString row = QStringLiteral("%1. [%2] %3")
                                .arg(i + 1)
                                .arg(control_.playListItemText(0, i, kEntryDuration))
                                .arg(control_.playListItemText(0, i, kEntryTitle));
        PlayList1->addItem(row);
    }
}

void Form1::selectionChanged(int row) {
    if (row < 0) return;
    const auto index = static_cast<int16_t>(row);
    const QString path = control_.playListItemText(0, index, kEntryPath);
    // A mark begun in one song is no mark in another.
    if (path != state.currentPath) endHalfMadeMark();
    state.currentPath = path;
    const bool cdTrack = isCdTrackPath(state.currentPath);
    btnRecord->setEnabled(!cdTrack);
    btnRecord->setLook(cdTrack ? kRecordPressed : kRecordIdle);
    state.tagTitle = control_.playListItemText(0, index, kEntryTitle);
    state.tagAlbum = control_.playListItemText(0, index, kEntryAlbum);
    state.tagArtist = control_.playListItemText(0, index, kEntryArtist);
    if (!state.playing) {
        // While a song plays its settings stay; the new entry's follow at its end.
        CheckForParams();
        rebuildTagLine();
    }
}

void Form1::CheckForParams() {
    if (state.currentPath.isEmpty()) return;
    const auto lines = readSongSettings(songSettingsPath(state.currentPath));
    if (!lines) {
        state.semitones = 0;
        state.tempo = 0;
        state.loopStart = 0;
        state.loopEnd = 0;
        btnLoopPlay->setEnabled(false);
        btnLoopPlay->setLook(kLoopUnavailable);
    } else {
        state.tempo = lines->tempo.value_or(state.tempo);
        state.semitones = lines->semitones.value_or(state.semitones);
        state.loopStart = lines->loopStart.value_or(state.loopStart);
        state.loopEnd = lines->loopEnd.value_or(state.loopEnd);
    }
    control_.setTempo(0, state.tempo);
    control_.setPitch(0, state.semitones);
    btnBPM->move(twipsToPixels(speedKnobTwips(state.tempo)), btnBPM->y());
    btnPitch->move(twipsToPixels(pitchKnobTwips(state.semitones)), btnPitch->y());
    lblPitchPercent->setText(QString::number(state.semitones));
    lblStartPos->setText(QString::number(state.loopStart));
    lblEndPos->setText(QString::number(state.loopEnd));
    if (state.loopEnd > 0) {
        btnLoopPlay->setEnabled(true);
        btnLoopPlay->setLook(kLoopReady);
    }
}

void Form1::recordPressed() {
    if (selectedIndex() >= 0) btnRecord->setLook(kRecordPressed);
}

void Form1::recordReleased() {
    btnRecord->setLook(kRecordIdle);
    // Without a selected row the path may be that of a removed entry: nothing is written.
    if (state.currentPath.isEmpty() || selectedIndex() < 0) return;
    // A song folder without write access keeps no settings; nothing is reported.
    writeSongSettings(songSettingsPath(state.currentPath), state.tempo, state.semitones, state.loopStart, state.loopEnd);
}

}  // namespace tarvio
