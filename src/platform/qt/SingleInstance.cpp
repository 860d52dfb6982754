#include "platform/qt/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/InstanceSocket.h"

namespace tessely {

namespace {

constexpr qsizetype kMaxLine = static_cast<qsizetype>(InstanceMessage::kMaxLineBytes);
constexpr qint64 kReadChunk = 64 * 1024;
constexpr qint64 kMaxPendingReplyBytes = 64 * 1024;
// How long a start waits for an instance that may be answering, and for a simultaneous
// start to finish setting up its server.
constexpr int kProbeTimeoutMs = 1000;
constexpr int kLockTimeoutMs = 3000;

std::string_view AsView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString Errno(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Holds an exclusive lock on a file while simultaneous starts decide who listens.
class StartLock {
public:
    explicit StartLock(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) return;
        // Never wait for ever on a start that was stopped while holding the lock.
        QDeadlineTimer deadline(kLockTimeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            if (deadline.hasExpired()) return;
            QThread::msleep(20);
        }
    }
    ~StartLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_fd = -1;
};

// Only this user's programs may hand requests over. The socket's folder already keeps others
// out; the peer's credentials also hold where that folder's rights were loosened.
bool IsOwnUser(QLocalSocket* socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::geteuid();
}

}  // namespace

struct SingleInstance::Client {
    QByteArray buffer;
    QTimer* idle = nullptr;  // owned by the socket
};

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath) {
    if (m_path.isEmpty()) {
        std::string error;
        m_path =
            QFile::decodeName(QByteArray::fromStdString(InstanceSocket::DefaultSocketPath(&error)));
        m_pathError = QString::fromStdString(error);
    }
    static const int registered = qRegisterMetaType<InstanceMessage>();
    Q_UNUSED(registered);
}

SingleInstance::~SingleInstance() {
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        it.key()->disconnect(this);
        it.value()->idle->disconnect(this);
        delete it.value();
    }
    m_clients.clear();
    if (m_server) m_server->close();  // also removes the socket file
}

bool SingleInstance::Listen() {
    if (IsListening()) return true;
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = m_pathError.isEmpty() ? QStringLiteral("no socket path") : m_pathError;
        return true;
    }
    StartLock lock(m_path + QStringLiteral(".lock"));
    return ListenLocked();
}

bool SingleInstance::ListenLocked() {
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        probe.abort();
        return false;
    }
    const QLocalSocket::LocalSocketError probeError = probe.error();
    if (probeError != QLocalSocket::ConnectionRefusedError &&
        probeError != QLocalSocket::ServerNotFoundError &&
        probeError != QLocalSocket::SocketAccessError) {
        // Typically a time-out: an instance whose queue is full because it is busy. Its socket
        // is alive and must not be taken away from it.
        m_error = probe.errorString();
        return false;
    }

    // Nobody answers: a socket file left here is stale. Remove only a socket of ours; any other
    // file of that name is not ours to delete.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            m_error = m_path + QStringLiteral(" is in the way and is not a socket of this user");
            return true;
        }
        if (::unlink(name.constData()) != 0) {
            m_error = Errno(QStringLiteral("cannot remove the stale socket ") + m_path);
            return true;
        }
    }

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        m_error = server->errorString();
        delete server;
        return true;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

bool SingleInstance::IsListening() const { return m_server && m_server->isListening(); }

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_clients.size() >= kMaxClients || !IsOwnUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* client = new Client;
        client->idle = new QTimer(socket);
        client->idle->setSingleShot(true);
        client->idle->setInterval(kIdleTimeoutMs);
        m_clients.insert(socket, client);
        connect(client->idle, &QTimer::timeout, this, [this, socket] { OnIdle(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, socket] { OnDisconnected(socket); });
        client->idle->start();
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    Client* client = m_clients.value(socket);
    if (!client) return;
    // Read in chunks so that no more than one over-long line plus a chunk is ever held.
    for (;;) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty()) break;
        client->buffer.append(chunk);
        qsizetype start = 0;
        qsizetype end;
        while ((end = client->buffer.indexOf('\n', start)) >= 0) {
            if (end - start > kMaxLine + 1) {  // +1: a '\r' before '\n'
                Drop(socket);
                return;
            }
            const QByteArray line = client->buffer.sliced(start, end + 1 - start);
            start = end + 1;
            client->idle->start();
            std::optional<InstanceMessage> message = InstanceMessage::Decode(AsView(line));
            socket->write(message ? "ok\n" : "error\n");
            // A client that sends without reading its answers would make them pile up here.
            if (socket->bytesToWrite() > kMaxPendingReplyBytes && !socket->flush() &&
                socket->bytesToWrite() > kMaxPendingReplyBytes) {
                Drop(socket);
                return;
            }
            if (message) Deliver(std::move(*message));
        }
        client->buffer.remove(0, start);
        if (client->buffer.size() > kMaxLine + 1) {
            Drop(socket);
            return;
        }
    }
}

void SingleInstance::Deliver(InstanceMessage message) {
    // From the event loop: a receiver that opens a dialog must not find a connection half-read
    // on the stack when it comes back.
    QMetaObject::invokeMethod(
        this, [this, m = std::move(message)] { emit messageReceived(m); }, Qt::QueuedConnection);
}

void SingleInstance::OnDisconnected(QLocalSocket* socket) {
    OnReadyRead(socket);
    // A script that pipes one message may close without a final newline: take that last line.
    if (Client* client = m_clients.value(socket); client && !client->buffer.isEmpty()) {
        if (std::optional<InstanceMessage> message =
                InstanceMessage::Decode(AsView(client->buffer))) {
            Deliver(std::move(*message));
        }
    }
    Drop(socket);
}

void SingleInstance::OnIdle(QLocalSocket* socket) {
    // A busy event loop may report the time-out before data that came meanwhile: read that
    // first, and keep a client that has just completed a line.
    OnReadyRead(socket);
    Client* client = m_clients.value(socket);
    if (client && !client->idle->isActive()) Drop(socket);
}

void SingleInstance::Drop(QLocalSocket* socket) {
    Client* client = m_clients.take(socket);
    if (!client) return;
    client->idle->stop();
    delete client;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

InstanceClient::Result SingleInstance::Send(const InstanceMessage& message, int timeoutMs,
                                            const QString& socketPath) {
    if (socketPath.isEmpty()) return InstanceClient::Send(message, timeoutMs);
    return InstanceClient::Send(message, timeoutMs, QFile::encodeName(socketPath).toStdString());
}

}  // namespace tessely
