// The values the practice player owns while the program runs.
#pragma once

#include <QString>
#include <cstdint>

namespace tarvio {

struct AppState {
    QString programDir;      // folder of Config.dat and the song sets: the working directory at start-up
    QString currentPath;     // path of the selected play-list entry
    QString tagTitle, tagArtist, tagAlbum;
    bool playing = false;
    bool paused = false;
    int selectedIndex = -1;    // list index of the selected entry, -1 for none
    int16_t playingIndex = 0;  // list index of the entry last started
    QString lastStartedPath;
    float volume = 50;         // 0..100
    float tempo = 0;           // percent
    int16_t semitones = 0;
    int32_t loopStart = 0;     // milliseconds; 0 means no loop section
    int32_t loopEnd = 0;
    bool markingEnd = false;   // the next mark is the section's end
    bool loopActive = false;   // the loop section is playing and is to be repeated
    bool continuousPlay = true;
    bool delayOn = false;
    float delayMs = 5000;
    bool waitHeld = false;     // Pause holds the wait before a repeat or the next song
};

}  // namespace tarvio
