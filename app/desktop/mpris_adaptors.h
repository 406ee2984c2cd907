// The two MPRIS2 interfaces as Qt D-Bus adaptors: each maps its methods and properties onto the
// MprisService it belongs to, which holds the logic.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace tarvio {

// Only pointers to the service are held here, so a forward declaration is enough.
class MprisService;

// CanQuit and CanRaise share canControlWindow, so both are true only when the service was given a
// window.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canControlWindow)
    Q_PROPERTY(bool CanRaise READ canControlWindow)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService *service);
    bool canControlWindow() const;
    // No TrackList interface is exported, so this must stay false.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tarvio"); }
    QString desktopEntry() const { return QStringLiteral("org.example.tarvio"); }
    // Only file URIs are offered; OpenUri in the service acts on local files alone.
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;
public slots:
    void Raise();
    void Quit();

private:
    // The service is the adaptor's QObject parent and outlives it; the adaptor does not delete it.
    MprisService *service_;
};

// Rate, MinimumRate and MaximumRate all read rate(), so clients see a fixed rate of 1.0 they
// cannot change. CanPause reads canPlay.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService *service);
    QString playbackStatus() const;
    // The practice speed is the song's tempo, not a playback rate the desktop could change.
    double rate() const { return 1.0; }
    // Writes to Rate are accepted and dropped, which keeps the property writable as MPRIS declares
    // it.
    void setRate(double) {}
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    // Microseconds since the start of the playing song; 0 when nothing plays.
    qlonglong position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canSeek() const;
    // Always true, so the desktop keeps offering the controls; the individual Can* properties gate
    // each action.
    bool canControl() const { return true; }
public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    void OpenUri(const QString &uri);
signals:
    // Position is never announced through PropertiesChanged, so this signal is how clients learn
    // of jumps.
    void Seeked(qlonglong position);

private:
    MprisService *service_;
};

}  // namespace tarvio
