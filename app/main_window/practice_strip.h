// The practice strip below the described window content: the song's elapsed and total time and
// the section's marks as editable times. The window shows it or hides it with the Waveform toggle.
#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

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
    static constexpr int kHeight = 30;  // pixels below the described window
    static constexpr const char *kShownKey = "Window/Waveform";  // own setting: "1" shown

    explicit PracticeStrip(QWidget *parent);

    void showTimes(int32_t elapsedMs, int32_t totalMs);
    // The marks as times; a field being edited keeps what is typed.
    void showSection(int32_t start, int32_t end);

    QLabel *lblTime = nullptr;
    MarkEdit *txtStart = nullptr, *txtEnd = nullptr;

signals:
    // A mark typed (the other one as it stands) or nudged.
    void sectionEdited(int32_t start, int32_t end);

private:
    void takeTyped(MarkEdit *edit);
    void nudge(MarkEdit *edit, int deltaMs);

    int32_t start_ = 0, end_ = 0;
};

}  // namespace tarvio
