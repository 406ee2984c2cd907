#include "single_instance.h"

#include <QtEndian>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace tarvio {
namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 10000;  // generous: a busy running instance still answers
constexpr char kAck = 'k';
// The message: its length (4 bytes, big-endian), then each path in UTF-8 followed by a NUL byte
// (which no path contains). A list of paths is far below the limit; a longer one is refused
// before anything is kept of it.
constexpr int kLengthBytes = 4;
constexpr quint32 kMaxMessage = 4 * 1024 * 1024;

QByteArray encode(const QStringList &files) {
    QByteArray body;
    for (const QString &file : files) body += file.toUtf8() + '\0';
    QByteArray message(kLengthBytes, '\0');
    qToBigEndian(static_cast<quint32>(body.size()), message.data());
    return message + body;
}

QStringList decode(const QByteArray &body) {
    QStringList files;
    for (QByteArrayView rest(body); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\0');
        files << QString::fromUtf8(rest.first(end));
        rest = rest.sliced(end + 1);
    }
    return files;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent) : QObject(parent), socketPath_(std::move(socketPath)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::receive);
}

QString SingleInstance::defaultSocketPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1String("/tarvio.socket");
}

SingleInstance::Role SingleInstance::claim(const QStringList &files) {
    if (socketPath_.isEmpty()) return Role::Alone;
    // Two instances starting together take turns, so that only one of them ends up listening.
    // A lock left by a crashed instance is recognised by its process being gone.
    QLockFile turn(socketPath_ + QLatin1String(".lock"));
    turn.tryLock(kAnswerMs);
    if (handOver(files)) return Role::HandedOver;
    return listen() ? Role::First : Role::Alone;
}

bool SingleInstance::handOver(const QStringList &files) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    // The running instance confirms once it has the whole list.
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    return socket.read(1) == QByteArray(1, kAck);
}

bool SingleInstance::listen() {
    // Nobody answered: a socket left behind by an instance that ended without closing it would
    // block the name, so it goes.
    QLocalServer::removeServer(socketPath_);
    return server_.listen(socketPath_);
}

void SingleInstance::receive() {
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kLengthBytes) return;
            QByteArray length = socket->peek(kLengthBytes);
            const quint32 size = qFromBigEndian<quint32>(length.constData());
            if (size > kMaxMessage) return socket->abort();
            if (socket->bytesAvailable() < kLengthBytes + qint64(size)) return;
            socket->skip(kLengthBytes);
            QByteArray body = socket->read(size);
            if (!body.isEmpty() && !body.endsWith('\0')) return socket->abort();
            socket->write(QByteArray(1, kAck));
            socket->flush();
            socket->disconnectFromServer();
            emit filesOpened(decode(body));
        });
    }
}

}  // namespace tarvio
