// What the host's CD drives hold, as the "Add CD tracks" dialog lists it.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

namespace tarvio {

// CD drive status as the engine reports it.
enum CdStatus : int16_t {
    kCdNotChecked = -1,
    kCdTrayOpen = 0,
    kCdNoDisc = 1,
    kCdDisc = 2,
    kCdInUse = 3,
};

struct CdTrackInfo {
    int16_t number = 0;   // from 1
    int32_t seconds = 0;
    QString title;        // the disc's CD-TEXT title of the track, empty when it has none
    QString path;         // the track path the play list takes ("d:\Track01.cda")
};

struct CdDriveInfo {
    QString description;
    int16_t status = kCdNotChecked;
    QList<CdTrackInfo> tracks;  // only while a disc is present
};

}  // namespace tarvio
