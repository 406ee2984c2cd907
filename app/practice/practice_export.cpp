// Export: the marked section (or the whole song) at the current speed and pitch into a file.
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "practice_player.h"

namespace tarvio {

namespace {

// "+10%", "-19.6%", "0%".
QString speedText(float tempo) {
    // Rounds to tenths first, so -19.64 gives "-19.6" and 10.04 gives "10.0", then "10". The "+"
    // test uses the rounded value, so 0.04 gives "0%" and not "+0%".
    const double tenths = std::round(static_cast<double>(tempo) * 10.0) / 10.0;
    QString number = QString::number(tenths, 'f', 1);
    if (number.endsWith(QLatin1String(".0"))) number.chop(2);
    // A tempo just below zero, such as -0.04, rounds to negative zero. That can print as "-0.0"
    // and, after the chop, "-0", so it is shown as "0".
    if (number == QLatin1String("-0")) number = QStringLiteral("0");
    return (tenths > 0 ? QStringLiteral("+") : QString()) + number + QLatin1Char('%');
}

// "+2", "-3", "0".
QString pitchText(int semitones) { return (semitones > 0 ? QStringLiteral("+") : QString()) + QString::number(semitones); }

// The export format named by the file's extension; -1 for none of them.
int32_t formatOf(const QString &path) {
    // The case is folded, so "take.FLAC" picks FLAC. A name without a dot has an empty suffix and
    // gives -1.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav")) return DJ_EXPORT_WAV;
    if (suffix == QLatin1String("flac")) return DJ_EXPORT_FLAC;
    if (suffix == QLatin1String("ogg") || suffix == QLatin1String("oga")) return DJ_EXPORT_OGG_VORBIS;
    if (suffix == QLatin1String("mp3")) return DJ_EXPORT_MP3;
    return -1;
}

const QString kExportTitle = QStringLiteral("Export");

}  // namespace

QString PracticePlayer::exportName(const QString &song, float tempo, int semitones, const QString &suffix) {
    // completeBaseName drops only the last extension. For example, "a.live.mp3" at -20 and +2 with
    // suffix "flac" gives "a.live (-20%, +2).flac".
    return QStringLiteral("%1 (%2, %3).%4").arg(QFileInfo(song).completeBaseName(), speedText(tempo), pitchText(semitones), suffix);
}

PracticePlayer::ExportPlan PracticePlayer::exportPlan() const {
    ExportPlan plan;
    // Without a selection the plan stays empty (no song, 0 to 0), which startExport reads as
    // nothing to export.
    if (state_.selectedIndex < 0 || state_.currentPath.isEmpty()) return plan;
    plan.song = state_.currentPath;
    // A loopStart of 0 counts as no section, so a section from 0 exports the whole song; so does
    // an end that is not past the start.
    if (state_.loopStart > 0 && state_.loopEnd > state_.loopStart) {
        plan.fromMs = state_.loopStart;
        plan.toMs = state_.loopEnd;
    }
    const QString name = exportName(plan.song, state_.tempo, state_.semitones, QStringLiteral("flac"));
    plan.suggestedPath = QFileInfo(plan.song).dir().filePath(name);
    return plan;
}

bool PracticePlayer::startExport(const QString &path) {
    const ExportPlan plan = exportPlan();
    const int32_t format = formatOf(path);
    QString refusal;
    // The checks run in order, so only the first refusal is reported. The last check refuses while
    // another entry plays, because the player then holds that other song.
    if (exporting_) refusal = QStringLiteral("An export is still running.");
    else if (plan.song.isEmpty()) refusal = QStringLiteral("Select a song to export.");
    else if (format < 0) refusal = QStringLiteral("Export writes .wav, .flac, .ogg or .mp3 files.");
    else if (state_.playing && state_.playingIndex != state_.selectedIndex)
        refusal = QStringLiteral("Stop the song that plays to export the selected one.");
    if (!refusal.isEmpty()) {
        emit notice(kExportTitle, refusal);
        return false;
    }
    // What plays is the selected song, loaded with the knobs' values; otherwise it is loaded now.
    if (!state_.playing) {
        // When nothing plays, the selected song is loaded into player 0, and only the volume is
        // sent again after the load here.
        if (control_.loadForMixing(0, state_.currentPath) < 0) {
            emit notice(kExportTitle, QStringLiteral("The song cannot be loaded."));
            return false;
        }
        control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state_.volume)));
    }
    // 0 means the engine's worker has begun; progress and the end then arrive through
    // onExportProgress and onExportFinished.
    const int32_t started = control_.exportSound(0, path, plan.fromMs, plan.toMs, format);
    if (started != 0) {
        emit notice(kExportTitle, QStringLiteral("The file cannot be written: %1.").arg(control_.resultText(started)));
        return false;
    }
    // This is set only after a successful start. The event handlers below ignore everything while
    // it is false.
    exporting_ = true;
    return true;
}

void PracticePlayer::cancelExport() {
    if (exporting_) control_.cancelExport(0);
}

void PracticePlayer::onExportProgress(int16_t, int32_t percent) {
    if (exporting_) emit exportProgress(percent);
}

void PracticePlayer::onExportFinished(int16_t, int32_t result) {
    // An end without a running export is dropped. A cancel reports no notice, but it still signals
    // exportFinished(false).
    if (!exporting_) return;
    exporting_ = false;
    if (result != 0 && result != DJ_ERR_CANCELLED)
        emit notice(kExportTitle, QStringLiteral("The file could not be written: %1.").arg(control_.resultText(result)));
    emit exportFinished(result == 0);
}

}  // namespace tarvio
