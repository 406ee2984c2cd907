// The values the practice player owns while the program runs.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace tarvio {

// Aids of a loop practice: a limit on the passes and a speed trainer that steps the speed up every
// few passes.
struct PracticeAids {
    int repeatLimit = 0;         // passes before loop play stops; 0 repeats without end
    bool trainerOn = false;
    float trainerStart = -20;    // tempo percent of the first pass (80 % speed)
    float trainerStep = 2;       // tempo percent added each step
    int trainerEvery = 2;        // passes per step
    float trainerTarget = 0;     // tempo percent the trainer stops at
    int countIn = 0;             // clicks in the wait before a repeat; 0 none
    float countInBpm = 0;        // their tempo; 0 the song's own beat at the speed it plays
};

// A section of a song kept under a name, in ms of song time.
struct NamedSection {
    QString name;
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const NamedSection &) const = default;
};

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
    PracticeAids aids;
    int passes = 0;            // passes of the section played since Loop Play
    float songBpm = 0;         // the song's beat as the engine found it; 0 unknown
    QList<NamedSection> sections;  // the selected song's named sections
};

}  // namespace tarvio
