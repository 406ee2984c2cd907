// The main window: layout, start-up, configuration and shutdown. It shows the practice player's
// state and forwards the input of its elements to the player, which holds the rules; only the
// spectrum display is attached to the control directly (it draws into the window).
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "key_commands.h"
#include "picture_button.h"
#include "../practice/practice_player.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace tarvio {

// What the window alone keeps: the spectrum toggle and the state of a drag.
struct WindowState {
    bool spectrumHidden = false;
    bool sliderDragging = false;
    bool positionDragged = false;
    int32_t dragAnchor = 0;    // pointer coordinate minus knob offset at the press, pixels
    int32_t seekPercent = 0;
    bool saveMode = false;
};

class SpectrumPanel;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(PlayerControl &control, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up when the window loads. False when the program cannot run; the window must then
    // be dropped without being shown (the configuration file is left as it is).
    bool Load();

    void LoadConfig();
    void SaveConfig();
    void StartPlay();
    void SetContinuousPlay();
    void SetDelay();
    void SetSpec();
    void PlayListAddItem();
    void LoadAudioFile();
    void AddCdTracks();  // beside the described window: CD tracks have no files here
    void RemoveSelected();
    void RemoveAll();
    // Appends files to the play list as Load Audio File does (also for files dropped on the window).
    void addFiles(const QStringList &paths);
    // Opens the song-set window modally, for saving or for loading.
    void openSongSets(bool save);

    QString configPath() const;

    // The practice strip below the described content, and the window's height with it.
    void SetWaveform(bool shown);
    bool waveformShown() const;
    // Runs the command of a key; false when the key means none.
    bool runKey(int key, Qt::KeyboardModifiers modifiers);

    PracticePlayer &player() { return player_; }

private:
    PracticePlayer player_;

public:
    AppState &state;   // the player's
    WindowState view;

    // Window elements, by their names in the layout.
    QWidget *canvas = nullptr;
    TextButton *btnLoadFile = nullptr, *lblLoadPlayList = nullptr, *lblSavePlayList = nullptr;
    TextButton *btnAddCdTracks = nullptr;
    TextButton *cmdHelp = nullptr, *btmAbout = nullptr, *btnQuit = nullptr;
    PictureButton *btnDeleteSelected = nullptr, *btnRemoveAll = nullptr, *bntContinuousPlay = nullptr;
    PictureButton *btnDelay = nullptr, *ButtonSpec = nullptr;
    TextButton *lblDeleteSelected = nullptr, *lblDeleteAll = nullptr, *lblContinuousPlay = nullptr;
    TextButton *lblDelay = nullptr, *lblSpectrum = nullptr;
    QListWidget *PlayList1 = nullptr;
    SpectrumPanel *SpecBox = nullptr;
    QLabel *lblID3 = nullptr;
    QWidget *positionBar = nullptr;
    PictureButton *btnPos = nullptr;
    QWidget *rightPanel = nullptr, *volumeTrack = nullptr;
    QLabel *lblVolume = nullptr;
    PictureButton *btnVolume = nullptr, *btnPan = nullptr, *btnResetBalance = nullptr;
    QPushButton *cmdPunchInOut = nullptr;
    QLabel *lblStartPos = nullptr, *lblEndPos = nullptr;
    PictureButton *cmdClear = nullptr;
    QWidget *bottomPanel = nullptr, *speedTrack = nullptr, *pitchTrack = nullptr;
    PictureButton *btnPlay = nullptr, *btnLoopPlay = nullptr, *btnPause = nullptr, *btnRecord = nullptr;
    PictureButton *btnBPM = nullptr, *btnResetSpeed = nullptr, *btnPitch = nullptr, *btnResetPitch = nullptr;
    QLabel *LabelBPM = nullptr, *lblPitchPercent = nullptr;
    QComboBox *DelayList = nullptr;

    // Added beside the described elements.
    PictureButton *btnWaveform = nullptr;
    TextButton *lblWaveform = nullptr;
    QLabel *lblSpeedPercent = nullptr;
    class PracticeStrip *strip = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildLayout();
    void buildTopBar();
    void buildPlayListArea();
    void buildRightPanel();
    void buildBottomPanel();
    void connectHandlers();
    void connectPlayer();
    void buildPracticeElements();
    void connectPracticeElements();
    void runCommand(KeyCommand command);
    static bool typesText(const QObject *widget);
    void markPlayingRow(int row);

    // Transport.
    void playPressed();
    void pausePressed();
    void positionPressed(QPointF screenPos);
    void positionMoved(QPointF screenPos);
    void positionReleased();
    void placePositionKnob(int32_t percent);

    // Knobs.
    void knobPressed(PictureButton *knob, int heldLook, QPointF screenPos);
    void knobReleased(PictureButton *knob, int idleLook);
    void speedMoved(QPointF screenPos);
    void pitchMoved(QPointF screenPos);
    void volumeMoved(QPointF screenPos);
    void panMoved(QPointF screenPos);
    void resetBalance();
    void showTempo(float tempo);
    void showPitch(int semitones);
    void showVolume(float volume);

    // Loop section and delay.
    void loopPlayPressed();
    void showLoopPlay(bool ready);
    void showSection(int32_t start, int32_t end);
    void delayLabelReleased(Qt::MouseButton button);
    void delayChosen(int index);

    // Play list.
    void selectionChanged(int row);
    void showSelectedRow(int row);
    void removeRow(int row);
    void recordPressed();
    void showRecordAvailable(bool available);
    void deleteAllReleased();

    PlayerControl &control_;  // for the spectrum display, song sets and CD drives
};

}  // namespace tarvio
