// Which handler each element's mouse events and the timers run.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "button_looks.h"
#include "form1.h"

namespace tarvio {

void Form1::connectHandlers() {
    connect(btnQuit, &TextButton::clicked, this, &QWidget::close);

    connect(btnPlay, &PictureButton::mousePressed, this, [this] { playPressed(); });
    connect(btnPlay, &PictureButton::mouseReleased, this, [this] { playReleased(); });
    connect(btnPause, &PictureButton::mousePressed, this, [this] { pausePressed(); });
    connect(btnPause, &PictureButton::mouseReleased, this, [this] { pauseReleased(); });
    connect(&tmrPos, &QTimer::timeout, this, &Form1::positionTick);
    connect(btnPos, &PictureButton::mousePressed, this, [this](Qt::MouseButton, QPointF at) { positionPressed(at); });
    connect(btnPos, &PictureButton::mouseMoved, this, &Form1::positionMoved);
    connect(btnPos, &PictureButton::mouseReleased, this, [this] { positionReleased(); });

    struct Knob {
        PictureButton *knob;
        int heldLook, idleLook;
        void (Form1::*moved)(QPointF);
    };
    for (const Knob &k : {Knob{btnBPM, kHorizontalKnobHeld, kHorizontalKnob, &Form1::speedMoved},
                          Knob{btnPitch, kHorizontalKnobHeld, kHorizontalKnob, &Form1::pitchMoved},
                          Knob{btnVolume, kVolumeKnobHeld, kVolumeKnob, &Form1::volumeMoved},
                          Knob{btnPan, 0, 0, &Form1::panMoved}}) {
        connect(k.knob, &PictureButton::mousePressed, this,
                [this, k](Qt::MouseButton, QPointF at) { knobPressed(k.knob, k.heldLook, at); });
        connect(k.knob, &PictureButton::mouseMoved, this, k.moved);
        connect(k.knob, &PictureButton::mouseReleased, this, [this, k] { knobReleased(k.knob, k.idleLook); });
    }
    connect(btnResetSpeed, &PictureButton::mouseReleased, this, [this] { resetSpeed(); });
    connect(btnResetPitch, &PictureButton::mouseReleased, this, [this] { resetPitch(); });
    connect(btnResetBalance, &PictureButton::mouseReleased, this, [this] { resetBalance(); });

    connect(cmdPunchInOut, &QPushButton::clicked, this, &Form1::markLoopPoint);
    connect(btnLoopPlay, &PictureButton::mousePressed, this, [this] { loopPlayPressed(); });
    connect(btnLoopPlay, &PictureButton::mouseReleased, this, [this] { loopPlayReleased(); });
    connect(cmdClear, &PictureButton::mousePressed, this, [this] { clearPressed(); });
    connect(cmdClear, &PictureButton::mouseReleased, this, [this] { clearReleased(); });

    for (PictureButton *toggle : {bntContinuousPlay, btnDelay, ButtonSpec, btnDeleteSelected, btnRemoveAll})
        connect(toggle, &PictureButton::mousePressed, toggle, [toggle] { toggle->setLook(kTogglePressed); });
    connect(bntContinuousPlay, &PictureButton::mouseReleased, this, [this] { SetContinuousPlay(); });
    connect(btnDelay, &PictureButton::mouseReleased, this, [this] { SetDelay(); });
    connect(ButtonSpec, &PictureButton::mouseReleased, this, [this] {
        state.spectrumHidden = !state.spectrumHidden;
        SetSpec();
    });
    connect(btnDeleteSelected, &PictureButton::mouseReleased, this, [this] {
        btnDeleteSelected->setLook(kToggleOff);
        RemoveSelected();
    });
    connect(btnRemoveAll, &PictureButton::mouseReleased, this, [this] { deleteAllReleased(); });
    connect(lblDeleteSelected, &TextButton::clicked, this, &Form1::RemoveSelected);
    connect(lblDeleteAll, &TextButton::clicked, this, &Form1::RemoveAll);
    connect(btnLoadFile, &TextButton::clicked, this, &Form1::LoadAudioFile);
    connect(lblSavePlayList, &TextButton::clicked, this, [this] { openSongSets(true); });
    connect(lblLoadPlayList, &TextButton::clicked, this, [this] { openSongSets(false); });

    connect(lblDelay, &TextButton::mouseReleased, this, &Form1::delayLabelReleased);
    connect(DelayList, &QComboBox::activated, this, &Form1::delayChosen);
    connect(&tmrDelay, &QTimer::timeout, this, &Form1::delayTick);

    connect(PlayList1, &QListWidget::currentRowChanged, this, &Form1::selectionChanged);
    connect(btnRecord, &PictureButton::mousePressed, this, [this] { recordPressed(); });
    connect(btnRecord, &PictureButton::mouseReleased, this, [this] { recordReleased(); });
}

}  // namespace tarvio
