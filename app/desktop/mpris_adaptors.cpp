/*
 * Each method and property of the two MPRIS2 D-Bus adaptors forwards straight to the MprisService
 * that parents them, so all state and rules live in the service. The only logic here is that Seek
 * and SetPosition emit Seeked after the service has acted.
 */
#include "mpris_adaptors.h"

#include "mpris_service.h"

namespace tarvio {

// Passing the service as QObject parent makes Qt delete the adaptor with the service, and lets
// registerObject with ExportAdaptors find it.
MprisRootAdaptor::MprisRootAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), service_(service) {}

// Both CanQuit and CanRaise come from this one answer, so the desktop gets both window actions or
// neither.
bool MprisRootAdaptor::canControlWindow() const { return service_->canControlWindow(); }

// The types of the desktop entry's MimeType key.
QStringList MprisRootAdaptor::supportedMimeTypes() const {
    return {QStringLiteral("audio/mpeg"),    QStringLiteral("audio/mp2"),      QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/wav"),     QStringLiteral("audio/ogg"),      QStringLiteral("audio/x-vorbis+ogg"),
            QStringLiteral("audio/flac"),    QStringLiteral("audio/x-flac"),   QStringLiteral("audio/x-aiff"),
            QStringLiteral("audio/mp4"),     QStringLiteral("audio/x-m4a"),    QStringLiteral("audio/aac"),
            QStringLiteral("audio/ac3"),     QStringLiteral("audio/x-ms-wma"), QStringLiteral("audio/x-wavpack"),
            QStringLiteral("audio/x-mod"),   QStringLiteral("audio/x-it"),     QStringLiteral("audio/x-xm"),
            QStringLiteral("audio/x-s3m"),   QStringLiteral("audio/x-mo3")};
}

// Raise and Quit reach the service even when it has no window; the service then does nothing.
void MprisRootAdaptor::Raise() { service_->raise(); }
void MprisRootAdaptor::Quit() { service_->quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const { return service_->playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return service_->metadata(); }
double MprisPlayerAdaptor::volume() const { return service_->volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { service_->setVolume(volume); }
// The service reports microseconds, which is the unit MPRIS uses for Position.
qlonglong MprisPlayerAdaptor::position() const { return service_->positionUs(); }
bool MprisPlayerAdaptor::canGoNext() const { return service_->canGoNext(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return service_->canGoPrevious(); }
bool MprisPlayerAdaptor::canPlay() const { return service_->canPlay(); }
bool MprisPlayerAdaptor::canSeek() const { return service_->canSeek(); }

void MprisPlayerAdaptor::Next() { service_->next(); }
void MprisPlayerAdaptor::Previous() { service_->previous(); }
void MprisPlayerAdaptor::Pause() { service_->pause(); }
void MprisPlayerAdaptor::PlayPause() { service_->playPause(); }
void MprisPlayerAdaptor::Stop() { service_->stop(); }
void MprisPlayerAdaptor::Play() { service_->play(); }
// Seeked carries the position read back after the seek, not the requested one, so clients resync
// to where the player actually is.
void MprisPlayerAdaptor::Seek(qlonglong offset) {
    service_->seek(offset);
    emit Seeked(service_->positionUs());
}
// The service may ignore a position for another track or past the end; Seeked still reports the
// unchanged current position.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position) {
    service_->setPosition(trackId, position);
    emit Seeked(service_->positionUs());
}
void MprisPlayerAdaptor::OpenUri(const QString &uri) { service_->openUri(uri); }

}  // namespace tarvio
