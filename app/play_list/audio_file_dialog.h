// The open-file dialog of "Load Audio File", behind a replaceable function so that tests can
// choose files without a person.
#pragma once

#include <QStringList>
#include <functional>

class QWidget;

namespace tarvio {

// The dialog's filters in order; the first is preselected.
QStringList audioFileFilters();

using AudioFileChooser = std::function<QStringList(QWidget *parent, const QStringList &filters)>;

// The chosen files (empty when cancelled).
QStringList chooseAudioFiles(QWidget *parent);
// Replaces the chooser; an empty one restores the file dialog. Returns the previous one.
AudioFileChooser setAudioFileChooser(AudioFileChooser chooser);

}  // namespace tarvio
