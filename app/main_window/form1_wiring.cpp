// Which handler each element's mouse events run, and how the window shows what the player tells.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "../dialogs/frm_about.h"
#include "../dialogs/help_window.h"
#include "../dialogs/shipped_pages.h"
#include "button_looks.h"
#include "form1.h"
#include "knob_math.h"
#include "message_box.h"
#include "texts.h"

namespace tarvio {

// Most pictures follow one pattern: the press only changes the look, and the release runs the
// action, often on the player, which then serves as the connection's context object.
void Form1::connectHandlers() {
    connect(btnQuit, &TextButton::clicked, this, &QWidget::close);
    connect(cmdHelp, &TextButton::clicked, this, [this] { HelpWindow::open(this, shippedPage(kHelpPage)); });
    connect(btmAbout, &TextButton::clicked, this, [this] { frmAbout(this).exec(); });

    connect(btnPlay, &PictureButton::mousePressed, this, [this] { playPressed(); });
    connect(btnPlay, &PictureButton::mouseReleased, &player_, [this] { player_.playOrStop(); });
    connect(btnPause, &PictureButton::mousePressed, this, [this] { pausePressed(); });
    connect(btnPause, &PictureButton::mouseReleased, &player_, [this] { player_.pauseOrResume(); });
    // The position knob gets the pointer's screen point on press and on each move; the release
    // ends the drag.
    connect(btnPos, &PictureButton::mousePressed, this, [this](Qt::MouseButton, QPointF at) { positionPressed(at); });
    connect(btnPos, &PictureButton::mouseMoved, this, &Form1::positionMoved);
    connect(btnPos, &PictureButton::mouseReleased, this, [this] { positionReleased(); });

    // One row per knob; the pan row's looks are 0, and knobPressed and knobReleased skip setLook
    // for 0, so the pan knob keeps one look throughout.
    struct Knob {
        PictureButton *knob;
        int heldLook, idleLook;
        void (Form1::*moved)(QPointF);
    };
    for (const Knob &k : {Knob{btnBPM, kHorizontalKnobHeld, kHorizontalKnob, &Form1::speedMoved},
                          Knob{btnPitch, kHorizontalKnobHeld, kHorizontalKnob, &Form1::pitchMoved},
                          Knob{btnVolume, kVolumeKnobHeld, kVolumeKnob, &Form1::volumeMoved},
                          Knob{btnPan, 0, 0, &Form1::panMoved}}) {
        // k is captured by value, so each lambda keeps its own row after the initializer list is
        // gone.
        connect(k.knob, &PictureButton::mousePressed, this,
                [this, k](Qt::MouseButton, QPointF at) { knobPressed(k.knob, k.heldLook, at); });
        connect(k.knob, &PictureButton::mouseMoved, this, k.moved);
        connect(k.knob, &PictureButton::mouseReleased, this, [this, k] { knobReleased(k.knob, k.idleLook); });
    }
    // Only the value is reset here; the knob and caption follow when the player reports the new
    // tempo or pitch.
    connect(btnResetSpeed, &PictureButton::mouseReleased, &player_, [this] { player_.setTempo(0); });
    connect(btnResetPitch, &PictureButton::mouseReleased, &player_, [this] { player_.setPitch(0); });
    connect(btnResetBalance, &PictureButton::mouseReleased, this, [this] { resetBalance(); });

    connect(cmdPunchInOut, &QPushButton::clicked, &player_, &PracticePlayer::markLoopPoint);
    connect(btnLoopPlay, &PictureButton::mousePressed, this, [this] { loopPlayPressed(); });
    connect(btnLoopPlay, &PictureButton::mouseReleased, &player_, [this] { player_.loopPlay(); });
    connect(cmdClear, &PictureButton::mousePressed, this, [this] { cmdClear->setLook(kClearPressed); });
    // The section is cleared first, then the idle look returns.
    connect(cmdClear, &PictureButton::mouseReleased, this, [this] {
        player_.clearSection();
        cmdClear->setLook(kClearIdle);
    });

    // Each toggle shows the pressed look while held; its release handler below decides the look
    // afterwards.
    for (PictureButton *toggle : {bntContinuousPlay, btnDelay, ButtonSpec, btnDeleteSelected, btnRemoveAll})
        connect(toggle, &PictureButton::mousePressed, toggle, [toggle] { toggle->setLook(kTogglePressed); });
    connect(bntContinuousPlay, &PictureButton::mouseReleased, this, [this] { SetContinuousPlay(); });
    connect(btnDelay, &PictureButton::mouseReleased, this, [this] { SetDelay(); });
    connect(ButtonSpec, &PictureButton::mouseReleased, this, [this] {
        // The flag flips first, so SetSpec runs with the new value in place.
        view.spectrumHidden = !view.spectrumHidden;
        SetSpec();
    });
    connect(btnDeleteSelected, &PictureButton::mouseReleased, this, [this] {
        btnDeleteSelected->setLook(kToggleOff);
        RemoveSelected();
    });
    connect(btnRemoveAll, &PictureButton::mouseReleased, this, [this] { deleteAllReleased(); });
    // The captions act on a click alone, with no pressed look.
    connect(lblDeleteSelected, &TextButton::clicked, this, &Form1::RemoveSelected);
    connect(lblDeleteAll, &TextButton::clicked, this, &Form1::RemoveAll);
    connect(btnLoadFile, &TextButton::clicked, this, &Form1::LoadAudioFile);
    connect(btnAddCdTracks, &TextButton::clicked, this, &Form1::AddCdTracks);
    // true for the save caption, false for the load caption.
    connect(lblSavePlayList, &TextButton::clicked, this, [this] { openSongSets(true); });
    connect(lblLoadPlayList, &TextButton::clicked, this, [this] { openSongSets(false); });

    // The Delay caption answers on release, unlike the other captions, which use clicked.
    connect(lblDelay, &TextButton::mouseReleased, this, &Form1::delayLabelReleased);
    connect(DelayList, &QComboBox::activated, this, &Form1::delayChosen);

    connect(PlayList1, &QListWidget::currentRowChanged, this, &Form1::selectionChanged);
    connect(btnRecord, &PictureButton::mousePressed, this, [this] { recordPressed(); });
    // The idle look returns before the settings are recorded.
    connect(btnRecord, &PictureButton::mouseReleased, &player_, [this] {
        btnRecord->setLook(kRecordIdle);
        player_.recordSettings();
    });
}

// The other direction: each player signal sets a look, a caption, a text or a knob's place on the
// window.
void Form1::connectPlayer() {
    PracticePlayer *p = &player_;
    connect(p, &PracticePlayer::playShown, this, [this](bool on) { btnPlay->setLook(on ? kPlayPlaying : kPlayIdle); });
    connect(p, &PracticePlayer::pauseShown, this, [this](bool on) { btnPause->setLook(on ? kPauseEngaged : kPauseIdle); });
    connect(p, &PracticePlayer::loopPlayShown, this, &Form1::showLoopPlay);
    connect(p, &PracticePlayer::soundLoaded, this, [this] {
        btnPlay->setEnabled(true);
        btnLoopPlay->setEnabled(true);
    });
    connect(p, &PracticePlayer::markCaptionChanged, this, [this](bool markingEnd) {
        cmdPunchInOut->setText(markingEnd ? QStringLiteral("Loop End") : QStringLiteral("Loop Start"));
    });
    connect(p, &PracticePlayer::sectionChanged, this, &Form1::showSection);
    connect(p, &PracticePlayer::tagLineChanged, lblID3, &QLabel::setText);
    connect(p, &PracticePlayer::tempoChanged, this, &Form1::showTempo);
    connect(p, &PracticePlayer::pitchChanged, this, &Form1::showPitch);
    connect(p, &PracticePlayer::volumeChanged, this, &Form1::showVolume);
    connect(p, &PracticePlayer::bpmChanged, this, [this](float bpm) { LabelBPM->setText(bpmLabel(bpm)); });
    connect(p, &PracticePlayer::positionChanged, this, &Form1::placePositionKnob);
    // While the position knob is dragged, a reset from the player is ignored, so the knob does not
    // jump to 0 under the pointer.
    connect(p, &PracticePlayer::positionReset, this, [this] {
        if (!view.positionDragged) placePositionKnob(0);
    });
    connect(p, &PracticePlayer::continuousPlayChanged, this,
            [this](bool on) { bntContinuousPlay->setLook(on ? kToggleOn : kToggleOff); });
    connect(p, &PracticePlayer::delayChanged, this, [this](bool on) { btnDelay->setLook(on ? kToggleOn : kToggleOff); });
    connect(p, &PracticePlayer::recordAvailable, this, &Form1::showRecordAvailable);
    connect(p, &PracticePlayer::rowsChanged, this, &Form1::PlayListAddItem);
    connect(p, &PracticePlayer::rowSelected, this, &Form1::showSelectedRow);
    connect(p, &PracticePlayer::rowRemoved, this, &Form1::removeRow);
    // Notices appear as an information box with a single OK button.
    connect(p, &PracticePlayer::notice, this, [this](const QString &title, const QString &text) {
        showMessage(this, {title, text, MessageIcon::Information, MessageButtons::Ok});
    });
}

}  // namespace tarvio

