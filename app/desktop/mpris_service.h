// Media keys and desktop player controls: the practice player published on the session bus as
// an MPRIS2 media player (the root and Player interfaces; no track list). Without a session bus
// nothing is published and nothing else changes.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

class QWidget;

namespace tarvio {

class PlayerControl;
class PracticePlayer;

class MprisService : public QObject {
    Q_OBJECT
public:
    // `window` is raised and closed for the desktop (may be null: then neither is offered).
    MprisService(PracticePlayer &player, PlayerControl &control, QWidget *window = nullptr);

    // Publishes the player on `bus`; false when there is no bus or no name to be had on it.
    bool publish(QDBusConnection bus);
    QString serviceName() const { return serviceName_; }

    // org.mpris.MediaPlayer2
    bool canControlWindow() const { return window_ != nullptr; }
    void raise();
    void quit();

    // org.mpris.MediaPlayer2.Player
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionUs() const;
    double volume() const;
    void setVolume(double volume);
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canSeek() const;
    void playPause();
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void seek(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath &track, qlonglong positionUs);
    void openUri(const QString &uri);

private:
    int currentRow() const;  // the playing entry, else the selected one; -1 for none
    QDBusObjectPath trackId(int row) const;
    void step(int delta);
    QVariantMap changingProperties() const;
    void announceChanges();

    PracticePlayer &player_;
    PlayerControl &control_;
    QWidget *window_;
    QDBusConnection bus_;
    QString serviceName_;
    QVariantMap announced_;  // the changing properties' values the desktop was last told
};

}  // namespace tarvio
