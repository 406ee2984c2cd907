/*
 * Builds the filter list for Load Audio File and routes the file choice through a replaceable
 * chooser held in a function-local static. If a chooser is set, chooseAudioFiles hands it the
 * filters and start folder; otherwise it shows a modal Qt file dialog. The chooser is read on
 * every call, so a swap made through setAudioFileChooser applies to the next choice.
 */
#include "audio_file_dialog.h"

#include <QFileDialog>

namespace tarvio {
namespace {

// Several existing files may be picked. selectNameFilter uses filters.first(), so the list must
// not be empty, and audioFileFilters never returns an empty one. A cancel returns an empty list.
QStringList showFileDialog(QWidget *parent, const QStringList &filters, const QString &folder) {
    QFileDialog dialog(parent, QStringLiteral("Load Audio File"), folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// Created on first use and starts empty, which means the dialog is used.
AudioFileChooser &chooser() {
    static AudioFileChooser current;
    return current;
}

}  // namespace

// Only the last three characters are compared, after upper-casing, so "Track05.cda", "TRACK05.CDA"
// and any other path ending in "cda" count.
bool isCdTrackPath(const QString &path) { return path.right(3).toUpper() == QLatin1String("CDA"); }

QStringList audioFileFilters() {
    const QString supported = QStringLiteral(
        "*.mp3;*.mp2;*.wav;*.ogg;*.aiff;*.wma;*.wmv;*.asx;*.asf;*.m4a;*.mp4;*.flac;*.aac;*.ac3;*.wv;*.it;*.xm;*.s3m;"
        "*.mod;*.mtm;*.mo3;*.cda");
    // Qt reads the patterns from the last parentheses, separated by blanks; the dialog hides that
    // part, so the name shows as written.
    auto filter = [](const QString &name, QString patterns) {
        // Example: ("WAV sounds (*.wav)", "*.wav") becomes "WAV sounds (*.wav) (*.wav)"; the
        // dialog reads "*.wav" from the final parentheses and shows only the name.
        return name + QStringLiteral(" (") + patterns.replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    };
    return {
        filter(QStringLiteral("Supported sound formats (") + supported + QStringLiteral(")"), supported),
        filter(QStringLiteral("MP3 and MP2 sounds (*.mp3;*.mp2)"), QStringLiteral("*.mp3;*.mp2")),
        filter(QStringLiteral("AAC and MP4 sounds (*.aac;*.mp4)"), QStringLiteral("*.aac;*.mp4")),
        filter(QStringLiteral("WAV sounds (*.wav)"), QStringLiteral("*.wav")),
        filter(QStringLiteral("OGG Vorbis sounds (*.ogg)"), QStringLiteral("*.ogg")),
        filter(QStringLiteral("AIFF sounds (*.aiff)"), QStringLiteral("*.aiff")),
        filter(QStringLiteral("Windows Media sounds (*.wma;*.wmv;*.asx;*.asf)"), QStringLiteral("*.wma;*.wmv;*.asx;*.asf")),
        filter(QStringLiteral("AC3 sounds (*.ac3)"), QStringLiteral("*.ac3")),
        filter(QStringLiteral("ALAC sounds (*.m4a)"), QStringLiteral("*.m4a")),
        filter(QStringLiteral("FLAC sounds (*.flac)"), QStringLiteral("*.flac")),
        filter(QStringLiteral("WavPack sounds (*.wv)"), QStringLiteral("*.wv")),
        filter(QStringLiteral("MOD music (*.it;*.xm;*.s3m;*.mod;*.mtm;*.mo3)"), QStringLiteral("*.it;*.xm;*.s3m;*.mod;*.mtm;*.mo3")),
        filter(QStringLiteral("CD tracks (*.cda)"), QStringLiteral("*.cda")),
        filter(QStringLiteral("All files (*.*)"), QStringLiteral("*")),
    };
}

QStringList chooseAudioFiles(QWidget *parent, const QString &folder) {
    const AudioFileChooser &current = chooser();
    return current ? current(parent, audioFileFilters(), folder) : showFileDialog(parent, audioFileFilters(), folder);
}

AudioFileChooser setAudioFileChooser(AudioFileChooser replacement) {
    // The old chooser is moved out before the new one is stored, so the caller gets back exactly
    // what was set; passing it back later restores it.
    AudioFileChooser previous = std::move(chooser());
    chooser() = std::move(replacement);
    return previous;
}

}  // namespace tarvio
