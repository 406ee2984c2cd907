// The practice strip below the described window content: the song's elapsed and total time and
// the section's marks as editable times. The window shows it or hides it with the Waveform toggle.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include "../practice/app_state.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tarvio {

// A section mark as a time to type; Up / Down nudge it while it has the focus.
class MarkEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MarkEdit(QWidget *parent);

signals:
    void nudged(int deltaMs);  // ±10 ms, ±100 ms with Shift

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class PracticeStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReadoutHeight = 30;
    static constexpr int kAidsHeight = 26;
    static constexpr int kSectionsHeight = 26;
    static constexpr int kOverviewHeight = 64;
    // Pixels below the described window.
    static constexpr int kHeight = kReadoutHeight + kAidsHeight + kSectionsHeight + kOverviewHeight;
    static constexpr const char *kShownKey = "Window/Waveform";  // own setting: "1" shown

    explicit PracticeStrip(QWidget *parent);

    void showTimes(int32_t elapsedMs, int32_t totalMs);
    void showAids(const PracticeAids &aids);
    void showPasses(int passes);
    // The song's named sections; `current` is the one chosen (-1 none).
    void showSections(const QStringList &names, int current);
    // The marks as times; a field being edited keeps what is typed.
    void showSection(int32_t start, int32_t end);

    QLabel *lblTime = nullptr;
    MarkEdit *txtStart = nullptr, *txtEnd = nullptr;
    class OverviewView *overview = nullptr;
    QSpinBox *spnRepeats = nullptr, *spnEvery = nullptr;
    QCheckBox *chkTrainer = nullptr;
    QDoubleSpinBox *spnFrom = nullptr, *spnStep = nullptr, *spnTo = nullptr;
    QLabel *lblPasses = nullptr;
    QPushButton *btnExport = nullptr;  // Export...: the section (or the song) into a file
    QSpinBox *spnCountIn = nullptr, *spnCountBpm = nullptr;
    QComboBox *cboSections = nullptr;
    QPushButton *btnDropSection = nullptr;

signals:
    // A mark typed (the other one as it stands) or nudged.
    void sectionEdited(int32_t start, int32_t end);
    void aidsEdited(const PracticeAids &aids);
    void sectionKept(const QString &name);  // a name typed in the list: the section kept under it
    void sectionChosen(int index);
    void sectionDropped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeTyped(MarkEdit *edit);
    void nudge(MarkEdit *edit, int deltaMs);
    void buildAidsRow();
    void buildSectionsRow();
    PracticeAids aidsShown() const;

    int32_t start_ = 0, end_ = 0;
};

}  // namespace tarvio
