// The elements added beside the described ones: the Waveform toggle, the speed as a percentage,
// the practice strip, and the mark of the playing row.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "button_looks.h"
#include "export_dialog.h"
#include "form1.h"
#include "knob_math.h"
#include "overview_view.h"
#include "own_settings.h"
#include "practice_strip.h"
#include "texts.h"

namespace tarvio {
namespace {

// Same conversion as the layout's: each value rounds on its own to the nearest pixel at 15 twips
// per pixel.
QRect twips(int x, int y, int width, int height) {
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

// The window's size without the strip, 661 by 464 pixels; SetWaveform adds the strip's height to
// it.
const QSize kDescribedSize(twipsToPixels(9915), twipsToPixels(6960));

}  // namespace

// Uses canvas and bottomPanel, so the layout must be built first. The toggle at 7560 follows the
// Spectrum caption, which ends at 6390 + 255 + 900 = 7545 twips.
void Form1::buildPracticeElements() {
    // After the last header toggle, where the play list's header has room to the right panel.
    btnWaveform = new PictureButton(canvas, kToggleOff);
    btnWaveform->setGeometry(twips(7560, 720, 210, 210));
    lblWaveform = new TextButton(canvas, QStringLiteral("Waveform"));
    lblWaveform->setGeometry(twips(7800, 705, 795, 240));
    lblWaveform->setColours(QColor(170, 170, 170), Qt::transparent);
    lblWaveform->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblWaveform->setCursor(Qt::PointingHandCursor);
    for (QWidget *w : {static_cast<QWidget *>(btnWaveform), static_cast<QWidget *>(lblWaveform)})
        w->setToolTip(QStringLiteral(" Show the time, the section's marks and the waveform below "));

    // Under the speed track, beside its knob.
    lblSpeedPercent = new QLabel(speedPercent(0), bottomPanel);
    // Starts at speedPercent(0) and follows each tempo the player reports.
    lblSpeedPercent->setGeometry(twips(3870, 735, 1050, 195));
    lblSpeedPercent->setAlignment(Qt::AlignCenter);
    lblSpeedPercent->setStyleSheet(QStringLiteral("QLabel { color: rgb(150, 255, 150); font-size: 10px; }"));
    lblSpeedPercent->setToolTip(QStringLiteral(" Speed in percent of normal (- / +: 1 %, Shift: 0.4 %) "));

    // Placed just below the described area at y 464, so it is seen only once SetWaveform grows the
    // window; it starts hidden.
    strip = new PracticeStrip(canvas);
    strip->setGeometry(0, kDescribedSize.height(), kDescribedSize.width(), PracticeStrip::kHeight);
    strip->hide();
}

void Form1::connectPracticeElements() {
    // Pressing shows the pressed look; the release flips the state, and SetWaveform then sets the
    // on or off look. The caption flips it on a click alone.
    connect(btnWaveform, &PictureButton::mousePressed, this, [this] { btnWaveform->setLook(kTogglePressed); });
    connect(btnWaveform, &PictureButton::mouseReleased, this, [this] { SetWaveform(!waveformShown()); });
    connect(lblWaveform, &TextButton::clicked, this, [this] { SetWaveform(!waveformShown()); });
    connect(&player_, &PracticePlayer::tempoChanged, lblSpeedPercent,
            [this](float tempo) { lblSpeedPercent->setText(speedPercent(tempo)); });
    connect(&player_, &PracticePlayer::timesChanged, strip, &PracticeStrip::showTimes);
    connect(&player_, &PracticePlayer::sectionChanged, strip, &PracticeStrip::showSection);
    // Section, aids and sections go both ways: the player's signals redraw the strip, and edits in
    // the strip go back to the player.
    connect(strip, &PracticeStrip::sectionEdited, &player_, &PracticePlayer::setSection);
    connect(&player_, &PracticePlayer::aidsChanged, strip, &PracticeStrip::showAids);
    connect(&player_, &PracticePlayer::passesChanged, strip, &PracticeStrip::showPasses);
    connect(strip, &PracticeStrip::aidsEdited, &player_, &PracticePlayer::setAids);
    connect(&player_, &PracticePlayer::sectionsChanged, strip, &PracticeStrip::showSections);
    connect(strip, &PracticeStrip::sectionKept, &player_, &PracticePlayer::keepSection);
    connect(strip, &PracticeStrip::sectionChosen, &player_, &PracticePlayer::chooseSection);
    connect(strip, &PracticeStrip::sectionDropped, &player_, &PracticePlayer::dropSection);
    connect(&player_, &PracticePlayer::overviewChanged, strip->overview, &OverviewView::setEnvelope);
    connect(strip->overview, &OverviewView::seekRequested, &player_, &PracticePlayer::seekSong);
    connect(strip->overview, &OverviewView::sectionDragged, &player_, &PracticePlayer::setSection);
    connect(strip->btnExport, &QPushButton::clicked, this, [this] { runExportDialog(this, player_); });
    connect(&player_, &PracticePlayer::playingRowChanged, this, &Form1::markPlayingRow);
    connect(&player_, &PracticePlayer::rowsChanged, this, [this] { markPlayingRow(player_.playingRow()); });
    // A double-click plays that row by its index in the list.
    connect(PlayList1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { player_.playRow(PlayList1->row(item)); });
    // The keys reach the window from every element that takes the focus but types no text.
    for (QWidget *w : canvas->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && !typesText(w)) w->installEventFilter(this);
}

// isHidden reflects the strip's own state, so the answer holds even before the window is shown.
bool Form1::waveformShown() const { return !strip->isHidden(); }

void Form1::SetWaveform(bool shown) {
    strip->setVisible(shown);
    btnWaveform->setLook(shown ? kToggleOn : kToggleOff);
    setFixedSize(kDescribedSize + QSize(0, shown ? PracticeStrip::kHeight : 0));
    // The choice is stored only while the player runs; otherwise the change shows but is not
    // written.
    if (player_.running())
        writeOwnSetting(state.programDir, QLatin1String(PracticeStrip::kShownKey), QLatin1String(shown ? "1" : "0"));
}

// Marks at most one row: a row of -1 or past the end clears every mark. The font is copied so only
// boldness changes, and the empty QVariant drops the background so the list's style sheet shows
// again.
void Form1::markPlayingRow(int row) {
    for (int i = 0; i < PlayList1->count(); ++i) {
        QFont font = PlayList1->item(i)->font();
        font.setBold(i == row);
        PlayList1->item(i)->setFont(font);
        PlayList1->item(i)->setData(Qt::BackgroundRole, i == row ? QVariant(QColor(0, 64, 48)) : QVariant());
    }
}

}  // namespace tarvio
