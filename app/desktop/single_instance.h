// One Tarvio per user: a program started while another runs hands its files to the running one
// over a local socket in the user's own runtime folder, and ends. The first one listens there.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace tarvio {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        HandedOver,  // a running instance took the files: this one has nothing more to do
        First,       // this is the running instance now; files opened later arrive as signals
        Alone,       // neither (no private folder for the socket, or a running one that does not
                     // answer): this one runs on its own and takes no files from others
    };

    // `socketPath` is the meeting point of one user's instances (defaultSocketPath() normally).
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);

    // The socket in the user's runtime folder, which only the user can enter; empty when there
    // is no such folder.
    static QString defaultSocketPath();

    // Hands `files` (absolute paths; none only raises the running window) to the running
    // instance, or becomes it.
    Role claim(const QStringList &files);

signals:
    // Another instance was started with these files (possibly none).
    void filesOpened(const QStringList &files);

private:
    bool handOver(const QStringList &files);
    bool listen();
    void receive();

    QString socketPath_;
    QLocalServer server_;
};

}  // namespace tarvio
