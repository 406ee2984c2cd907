#include "form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "button_looks.h"
#include "config_file.h"
#include "knob_math.h"
#include "message_box.h"

namespace tarvio {

Form1::Form1(PlayerControl &control, QWidget *parent) : QMainWindow(parent), control_(control) {
    buildLayout();
    connectHandlers();
    tmrPos.setInterval(1000);
    setAcceptDrops(true);
    control_.setEvents(this);
}

Form1::~Form1() { control_.setEvents(nullptr); }

QString Form1::configPath() const { return state.programDir + QLatin1Char('/') + QLatin1String(kConfigFileName); }

bool Form1::Load() {
    state.continuousPlay = true;
    state.delayMs = 5000;
    state.tempo = 0;
    if (control_.outputCount() <= 0) {
        showMessage(this, {QStringLiteral("Tarvio"), QStringLiteral("No sound card installed. the program cannot execute"),
                           MessageIcon::None, MessageButtons::Ok});
        return false;
    }
    control_.start(3, static_cast<uint32_t>(winId()));
    // The engine draws into X11 windows; on other platforms the display stays blank.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    control_.attachSpectrum(0, x11 ? static_cast<uint32_t>(SpecBox->winId()) : 0);
    control_.setSpectrumStyle(0, 11);
    control_.showSpectrum(0, -1);
    state.programDir = QDir::currentPath();
    started_ = true;
    LoadConfig();
    return true;
}

void Form1::LoadConfig() {
    state.spectrumHidden = true;
    state.delayOn = false;
    state.volume = 50;
    const ConfigLines lines = readConfigLines(configPath());
    const ConfigValues values = configValuesFrom(lines);
    state.spectrumHidden = values.spectrumHidden;
    state.volume = values.volume;
    state.delayMs = values.delayMs;
    SetSpec();
    if (values.delayOn) {
        state.delayOn = true;
        btnDelay->setLook(kToggleOn);
    }
    applyDelayInterval();
    control_.setPositionUnit(kUnitSeconds);
    control_.setVolume(0, static_cast<int32_t>(std::nearbyint(state.volume)));
    lblVolume->setText(formatNumber(state.volume));
    placeVolumeKnob();
}

void Form1::SaveConfig() {
    ConfigValues values;
    values.spectrumHidden = state.spectrumHidden;
    values.volume = state.volume;
    values.delayOn = state.delayOn;
    values.delayMs = state.delayMs;
    writeConfig(configPath(), values);  // a folder without write access loses the settings silently
}

void Form1::applyDelayInterval() {
    // An interval the timer cannot take leaves the previous one in force.
    const double ms = std::nearbyint(static_cast<double>(state.delayMs));
    if (ms >= 0 && ms <= 2147483647.0) tmrDelay.setInterval(static_cast<int>(ms));
}

void Form1::SetSpec() {
    if (state.spectrumHidden) {
        ButtonSpec->setLook(kToggleOff);
        PlayList1->resize(PlayList1->width(), twipsToPixels(4590));
    } else {
        ButtonSpec->setLook(kToggleOn);
        PlayList1->resize(PlayList1->width(), twipsToPixels(3390));
    }
}

void Form1::closeEvent(QCloseEvent *event) {
    if (started_) {
        tmrPos.stop();
        tmrDelay.stop();
        control_.stop(0);
        control_.shutdown();
        SaveConfig();
        started_ = false;
    }
    event->accept();
}

}  // namespace tarvio
