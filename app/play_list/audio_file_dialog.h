// The open-file dialog of "Load Audio File", behind a replaceable function so that tests can
// choose files without a person.
#pragma once

#include <QStringList>
#include <functional>

class QWidget;

namespace tarvio {

// A CD track's path ("d:\Track05.cda"): it names no file on disk.
bool isCdTrackPath(const QString &path);

// The dialog's filters in order; the first is preselected.
QStringList audioFileFilters();

// `folder` is where the dialog opens.
using AudioFileChooser = std::function<QStringList(QWidget *parent, const QStringList &filters, const QString &folder)>;

// The chosen files (empty when cancelled).
QStringList chooseAudioFiles(QWidget *parent, const QString &folder);
// Replaces the chooser; an empty one restores the file dialog. Returns the previous one.
AudioFileChooser setAudioFileChooser(AudioFileChooser chooser);

}  // namespace tarvio
