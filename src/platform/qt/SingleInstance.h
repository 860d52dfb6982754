#pragma once
// One running Tessely per user (and per data folder): the first start listens on a local
// socket that only its user can reach; a second start, the browser integration and tessely-cli
// hand their requests to it as InstanceMessage lines.
//
// The socket is InstanceSocket::DefaultSocketPath(), and the lines are read with the same
// InstanceMessage code that Qt-free senders (InstanceClient) write them with.
//
// The first instance answers each accepted line with "ok\n" and each refused line with
// "error\n". Input from other processes is bounded: a line over InstanceMessage::kMaxLineBytes
// drops its connection, as does a client that completes no line for too long or leaves its
// answers unread, and only a few clients are served at once.

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "platform/InstanceClient.h"
#include "platform/InstanceMessage.h"

class QLocalServer;
class QLocalSocket;

namespace tessely {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Clients served at the same time; further connections are closed at once.
    static constexpr int kMaxClients = 16;
    // A client that completes no line for this long is dropped.
    static constexpr int kIdleTimeoutMs = 10000;

    // socketPath empty: InstanceSocket::DefaultSocketPath().
    explicit SingleInstance(const QString& socketPath = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // False when another instance answers on the socket, or holds it but is too busy to take
    // the connection: the caller then sends its request and ends. True otherwise: this instance is
    // the first. A stale socket left by a killed instance is replaced. If the server could not be
    // set up (see IsListening and ErrorString) the caller still runs, only without hand-over.
    bool Listen();
    bool IsListening() const;
    QString ErrorString() const { return m_error; }
    QString SocketPath() const { return m_path; }

    // Hands one message to the running instance and waits up to timeoutMs in all for its
    // answer (InstanceClient::Send; socketPath empty: the default socket).
    static InstanceClient::Result Send(const InstanceMessage& message, int timeoutMs,
                                       const QString& socketPath = {});

signals:
    // One accepted message. Delivered from the event loop, never from inside the socket
    // handling, so a receiver may open dialogs.
    void messageReceived(const tessely::InstanceMessage& message);

private:
    struct Client;

    bool ListenLocked();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    void OnDisconnected(QLocalSocket* socket);
    void OnIdle(QLocalSocket* socket);
    void Deliver(InstanceMessage message);
    void Drop(QLocalSocket* socket);

    QString m_path;
    QString m_pathError;  // why there is no default socket path
    QString m_error;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, Client*> m_clients;
};

}  // namespace tessely

Q_DECLARE_METATYPE(tessely::InstanceMessage)
