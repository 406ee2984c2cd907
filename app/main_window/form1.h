// The main window: layout, shared state, start-up, configuration, shutdown, and the handlers of
// the transport, the knobs, the loop section and the play list. It reaches the engine only
// through the PlayerControl and handles the control's events on the window thread.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "app_state.h"
#include "picture_button.h"
#include "../player_control/player_control.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tarvio {

class Form1 : public QMainWindow, public PlayerControlEvents {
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
    void CheckForParams();
    void LoadAudioFile();
    void RemoveSelected();
    void RemoveAll();
    // Appends files to the play list as Load Audio File does (also for files dropped on the window).
    void addFiles(const QStringList &paths);
    // Opens the song-set window modally, for saving or for loading.
    void openSongSets(bool save);

    // Control events.
    void onSoundFinished(int16_t player) override;
    void onPlaying(int16_t player) override;
    void onStopped(int16_t player) override;
    void onLoaded(int16_t player) override;
    void onBpm(int16_t player, float bpm) override;

    QString configPath() const;

    AppState state;

    // Window elements, by their names in the layout.
    QWidget *canvas = nullptr;
    TextButton *btnLoadFile = nullptr, *lblLoadPlayList = nullptr, *lblSavePlayList = nullptr;
    TextButton *cmdHelp = nullptr, *btmAbout = nullptr, *btnQuit = nullptr;
    PictureButton *btnDeleteSelected = nullptr, *btnRemoveAll = nullptr, *bntContinuousPlay = nullptr;
    PictureButton *btnDelay = nullptr, *ButtonSpec = nullptr;
    TextButton *lblDeleteSelected = nullptr, *lblDeleteAll = nullptr, *lblContinuousPlay = nullptr;
    TextButton *lblDelay = nullptr, *lblSpectrum = nullptr;
    QListWidget *PlayList1 = nullptr;
    QWidget *SpecBox = nullptr;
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
    QTimer tmrPos;
    QTimer tmrDelay;

protected:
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

    // Transport.
    void playPressed();
    void playReleased();
    void pausePressed();
    void pauseReleased();
    void stopHandling();
    void positionTick();
    void positionPressed(QPointF screenPos);
    void positionMoved(QPointF screenPos);
    void positionReleased();
    void rebuildTagLine();

    // Knobs.
    void knobPressed(PictureButton *knob, int heldLook, QPointF screenPos);
    void knobReleased(PictureButton *knob, int idleLook);
    void speedMoved(QPointF screenPos);
    void pitchMoved(QPointF screenPos);
    void volumeMoved(QPointF screenPos);
    void panMoved(QPointF screenPos);
    void resetSpeed();
    void resetPitch();
    void resetBalance();
    void placeVolumeKnob();

    // Loop section, delay and continuous play.
    void markLoopPoint();
    void loopPlayPressed();
    void loopPlayReleased();
    void clearPressed();
    void clearReleased();
    void delayLabelReleased(Qt::MouseButton button);
    void delayChosen(int index);
    void delayTick();
    void afterSoundFinished();
    void playLoopSection();
    bool waiting() const;
    void endWait();
    void holdOrResumeWait();
    void endPractice();
    void endHalfMadeMark();
    void applyDelayInterval();

    // Play list.
    void selectionChanged(int row);
    void recordPressed();
    void recordReleased();
    int selectedIndex() const;
    // Selects the entry after the selected one (the first when none is); false at the last.
    bool selectNextEntry();
    void removeRow(int row);
    void deleteAllReleased();

    PlayerControl &control_;
    bool started_ = false;
};

}  // namespace tarvio
