/*
 * Runs the main window's start-up, settings and shutdown. The constructor builds the elements and
 * connects them, then makes the window answer the engine's questions; Load must follow before
 * showing, starting the player on the window's handle, attaching the spectrum display and applying
 * Config.dat and the strip setting. closeEvent shuts the player down and saves Config.dat only
 * when the player had started, so a failed Load leaves the file unchanged.
 */
#include "form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cmath>

#include "button_looks.h"
#include "config_file.h"
#include "knob_math.h"
#include "message_box.h"
#include "own_settings.h"
#include "practice_strip.h"
#include "spectrum_panel.h"

namespace tarvio {

// state refers to the player's state; this works because player_ is declared before state and is
// therefore built first.
Form1::Form1(PlayerControl &control, QWidget *parent)
    : QMainWindow(parent), player_(control), state(player_.state()), control_(control) {
    buildLayout();
    buildPracticeElements();
    connectHandlers();
    connectPlayer();
    connectPracticeElements();
    setAcceptDrops(true);
    // Questions of the engine are answered here, in a box over the window.
    control_.setMessageAnswerer([this](const QString &caption, const QString &text, bool yesNo) {
        // Ok and Yes both give true; only No gives false.
        return showMessage(this, {caption, text, yesNo ? MessageIcon::Exclamation : MessageIcon::None,
                                  yesNo ? MessageButtons::YesNo : MessageButtons::Ok}) != MessageAnswer::No;
    });
}

// The answerer captures this window, so it is cleared before the window goes.
Form1::~Form1() { control_.setMessageAnswerer({}); }

QString Form1::configPath() const { return state.programDir + QLatin1Char('/') + QLatin1String(kConfigFileName); }

bool Form1::Load() {
    if (!player_.start(static_cast<uint32_t>(winId()))) {
        showMessage(this, {QStringLiteral("Tarvio"), QStringLiteral("No sound card installed. the program cannot execute"),
                           MessageIcon::None, MessageButtons::Ok});
        return false;
    }
    SpecBox->attach(0);
    control_.setSpectrumStyle(0, 11);
    control_.showSpectrum(0, -1);
    LoadConfig();
    // The strip is shown only when the stored setting is exactly "1".
    SetWaveform(readOwnSetting(state.programDir, QLatin1String(PracticeStrip::kShownKey)) == QLatin1String("1"));
    return true;
}

void Form1::LoadConfig() {
    const ConfigValues values = configValuesFrom(readConfigLines(configPath()));
    view.spectrumHidden = values.spectrumHidden;
    SetSpec();
    player_.applyConfig(values);
}

void Form1::SaveConfig() {
    ConfigValues values = player_.config();
    values.spectrumHidden = view.spectrumHidden;
    writeConfig(configPath(), values);  // a folder without write access loses the settings silently
}

void Form1::SetSpec() {
    if (view.spectrumHidden) {
        ButtonSpec->setLook(kToggleOff);
        // Without the spectrum the list grows taller, 4590 twips rather than 3390, taking its
        // place.
        PlayList1->resize(PlayList1->width(), twipsToPixels(4590));
    } else {
        ButtonSpec->setLook(kToggleOn);
        PlayList1->resize(PlayList1->width(), twipsToPixels(3390));
    }
}

void Form1::closeEvent(QCloseEvent *event) {
    if (player_.running()) {
        player_.shutdown();
        SaveConfig();
    }
    event->accept();
}

}  // namespace tarvio
