/*
 * Tests the single-instance hand-over over a Unix domain socket. The first SingleInstance listens
 * at a path, later starts send InstanceMessage lines to it, and each accepted line is raised as
 * messageReceived. Clients run on a worker thread through RunWhileServing while the test thread
 * pumps events, because the server reads and answers from events on this thread. Raw sockets and a
 * forked child send malformed, oversized, unread or foreign-user traffic to check that only the
 * offending connection is answered or dropped. Further tests compare InstanceMessage bytes and the
 * socket name with Qt's JSON and hashing, and check InstanceClient's reports.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/InstanceClient.h"
#include "platform/InstanceMessage.h"
#include "platform/InstanceSocket.h"
#include "platform/qt/SingleInstance.h"

using tessely::InstanceClient;
using tessely::InstanceMessage;
using tessely::InstanceSocket;
using tessely::SingleInstance;

namespace {

// Runs work (which blocks on a socket) on its own thread while this thread serves the
// instance; the work's own time-outs bound the wait.
void RunWhileServing(const std::function<void()>& work) {
    // The thread must be joined before the unique_ptr destroys it, since destroying a running
    // QThread is not allowed.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    // Without processEvents the server on this thread would never accept or answer, and the work
    // would block until its own time-out. The 1 ms sleep keeps the loop from spinning flat out
    // when nothing is pending.
    while (!thread->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    thread->wait();
}

InstanceClient::Result SendServing(const InstanceMessage& message, const QString& path) {
    InstanceClient::Result result;
    // result is written on the worker and read here only after the thread has been joined, so the
    // two never touch it at once.
    RunWhileServing([&] { result = SingleInstance::Send(message, 20000, path); });
    return result;
}

QByteArray Encoded(const InstanceMessage& message) {
    // Encode's output ends in its own newline, which lastLineWithoutNewlineIsTaken removes with
    // chop(1).
    return QByteArray::fromStdString(message.Encode());
}

QJsonArray ToArray(const std::vector<std::string>& texts) {
    QJsonArray array;
    for (const std::string& text : texts) array.append(QString::fromStdString(text));
    return array;
}

// A message as Qt's JSON writes it, the way instances built before the Qt-free code wrote
// and read their lines.
QByteArray QtEncoding(const InstanceMessage& message) {
    using Kind = InstanceMessage::Kind;
    // QJsonObject keeps its keys sorted, so byte equality in bytesAgreeWithQtJson requires Encode
    // to write its keys in that same order.
    QJsonObject object;
    object.insert("kind", QString::fromUtf8(InstanceMessage::KindName(message.kind)));
    // Fields depend on the kind: paths for Open and AddNotesFromFiles, arguments only for Open,
    // url and title for both IE kinds, type only for AddNoteFromIE and html only for
    // AddSelectFromIE.
    if (message.kind == Kind::Open || message.kind == Kind::AddNotesFromFiles) {
        object.insert("paths", ToArray(message.paths));
    }
    if (message.kind == Kind::Open) object.insert("arguments", ToArray(message.arguments));
    if (message.kind == Kind::AddNoteFromIE || message.kind == Kind::AddSelectFromIE) {
        object.insert("url", QString::fromStdString(message.url));
        object.insert("title", QString::fromStdString(message.title));
    }
    if (message.kind == Kind::AddNoteFromIE) object.insert("type", message.type);
    if (message.kind == Kind::AddSelectFromIE) {
        object.insert("html", QString::fromStdString(message.html));
    }
    // Compact output keeps the whole message on one line, ended by the newline the protocol splits
    // on.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Writes raw bytes as a hostile or careless client would. With repliesWanted above 0 it reads
// that many answer lines; with 0 it waits for the instance to close the connection; with -1 it
// closes the connection itself. Returns the answers, with "<closed>" when the instance closed.
QByteArray RawExchange(const QString& path, const QByteArray& bytes, qsizetype repliesWanted) {
    QByteArray replies;
    RunWhileServing([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(20000)) return;
        socket.write(bytes);
        // Waits until every byte has left before reading; the loop also stops when a write wait
        // fails or times out.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(20000)) {
        }
        if (repliesWanted < 0) {
            socket.disconnectFromServer();
            return;
        }
        // Reads until the wanted number of answer lines has arrived; a close or time-out ends the
        // loop, because waitForReadyRead then returns false.
        while (replies.count('\n') < repliesWanted && socket.waitForReadyRead(20000)) {
            replies += socket.readAll();
        }
        // With 0 wanted, the only outcome the client can see is the server closing the connection.
        if (repliesWanted == 0) socket.waitForDisconnected(20000);
        // A last readAll collects answers that came with the close; the marker is added only if
        // the connection is really gone.
        replies += socket.readAll();
        if (socket.state() == QLocalSocket::UnconnectedState) replies += "<closed>";
    });
    return replies;
}

sockaddr_un AddressOf(const QString& path) {
    // Zero-initialising leaves sun_path terminated, and the copy takes at most one byte less than
    // the field, so a long path is cut short rather than overrunning it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    return address;
}

InstanceMessage Received(const QSignalSpy& spy, qsizetype index) {
    // The message is the first signal argument; index must be below the spy's count.
    return spy.at(index).at(0).value<InstanceMessage>();
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so this is the mode of the entry itself. A missing
    // path gives 0, which matches neither a socket nor any permission bit.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void bytesAgreeWithQtJson_data();
    void bytesAgreeWithQtJson();
    void socketNameAgreesWithQtRule();

    void secondStartHandsOverOpenAndShow();
    void staleSocketIsReplaced();
    void foreignFileAtSocketIsLeftAlone();
    void refusedLineIsAnsweredAndConnectionStays();
    void oversizedLineDropsConnection();
    void unreadAnswersDropConnection();
    void excessClientsAreTurnedAway();
    void lastLineWithoutNewlineIsTaken();
    void anotherUsersLinesAreRefused();

    void posixClientTalksToTheServer();

private:
    QTemporaryDir m_home;
    // Replaced in init before each test, which removes the previous folder and gives every test an
    // empty one and a fresh socket path.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
};

void SingleInstanceTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // Points TESSELY_HOME at a private folder, so the tests never touch the user's own data
    // folder.
    qputenv("TESSELY_HOME", m_home.path().toLocal8Bit());
}

void SingleInstanceTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_socket = m_dir->filePath(QStringLiteral("s"));
}

void SingleInstanceTest::secondStartHandsOverOpenAndShow() {
    auto first = std::make_unique<SingleInstance>(m_socket);
    QVERIFY(first->Listen());
    QVERIFY2(first->IsListening(), qPrintable(first->ErrorString()));
    // Bits 077 are the group and other permissions; all must be clear.
    QCOMPARE(ModeOf(m_socket) & 077, mode_t{0});  // no one else may connect
    QSignalSpy received(first.get(), &SingleInstance::messageReceived);

    SingleInstance second(m_socket);
    // A live listener already holds the path, so Listen returns false, which tells this start to
    // hand over instead of running.
    QVERIFY(!second.Listen());
    QVERIFY(!second.IsListening());

    const InstanceMessage open =
        InstanceMessage::MakeOpen({"/home/u/Work.tsl", "/home/u/Private.tsl"}, {"-Automation"});
    QVERIFY(SendServing(open, m_socket).Accepted());
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket).Accepted());
    // Signals arrive only while events are processed; QTRY_COMPARE keeps processing until both
    // have come.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 20000);
    QVERIFY(Received(received, 0) == open);
    QCOMPARE(Received(received, 1).kind, InstanceMessage::Kind::Show);

    // Once the first instance ends, the next start becomes the first.
    first.reset();
    SingleInstance third(m_socket);
    QVERIFY(third.Listen());
    QVERIFY(third.IsListening());
}

void SingleInstanceTest::staleSocketIsReplaced() {
    // What a killed instance leaves: a socket file with no one listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    const sockaddr_un address = AddressOf(m_socket);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(S_ISSOCK(ModeOf(m_socket)));

    SingleInstance instance(m_socket);
    // Listen must notice that no one answers and replace the file rather than give up.
    QVERIFY(instance.Listen());
    QVERIFY2(instance.IsListening(), qPrintable(instance.ErrorString()));
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeStartImport(), m_socket).Accepted());
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::foreignFileAtSocketIsLeftAlone() {
    QFile file(m_socket);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());  // the caller runs, only without hand-over
    // The regular file is not a socket, so it is not removed. Listening fails with an error string
    // and the contents stay intact.
    QVERIFY(!instance.IsListening());
    QVERIFY(!instance.ErrorString().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void SingleInstanceTest::refusedLineIsAnsweredAndConnectionStays() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    // Three lines: unparseable text, an open message with a relative path ended by CR LF, and a
    // valid add-note message. Each gets its own answer, and the connection survives both refusals.
    const QByteArray replies =
        RawExchange(m_socket,
                    "garbage\n{\"kind\":\"open\",\"paths\":[\"rel\"]}\r\n" +
                        Encoded(InstanceMessage::MakeAddNoteFromIE("https://e.org/", "E")),
                    3);
    // left(15) looks only at the three answers, ignoring anything after them such as a close
    // marker.
    QCOMPARE(replies.left(15), QByteArray("error\nerror\nok\n"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QCOMPARE(Received(received, 0).url, "https://e.org/");
}

void SingleInstanceTest::oversizedLineDropsConnection() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    // A valid message that is too long, then more: the connection goes before the newline.
    QByteArray flood = "{\"kind\":\"StartImport\",\"pad\":\"" +
                       QByteArray(InstanceMessage::kMaxLineBytes + 100, 'a') + "\"}\n" +
                       Encoded(InstanceMessage::MakeShow());
    const QByteArray replies = RawExchange(m_socket, flood, 0);
    QCOMPARE(replies, QByteArray("<closed>"));

    // The instance is still there for everyone else.
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket).Accepted());
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::unreadAnswersDropConnection() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    // Two million refused lines from a client that never reads the answers: far more answer
    // bytes than any socket buffer holds. The instance cuts it off before it has sent them all.
    QByteArray flood;
    // Each two-byte line is refused and answered. With error answers like those in
    // refusedLineIsAnsweredAndConnectionStays, that is 2000000 times 6, or 12000000, answer bytes.
    for (int i = 0; i < 2000000; ++i) flood += "x\n";
    bool cutOff = false;
    RunWhileServing([&] {
        // A raw POSIX socket is used because the cut-off shows only as a failing send.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = AddressOf(m_socket);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        for (qsizetype sent = 0; sent < flood.size();) {
            const ssize_t n =
                ::send(fd, flood.constData() + sent, flood.size() - sent, MSG_NOSIGNAL);
            // EINTR is retried; any other failure, or a send of zero bytes, counts as being cut
            // off.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                cutOff = true;
                break;
            }
            sent += n;
        }
        ::close(fd);
    });
    QVERIFY(cutOff);
    // The spy is made after the flood, so it counts only the Show sent afterwards.
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket).Accepted());
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::excessClientsAreTurnedAway() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Fills every client slot with connections that never send anything.
    for (int i = 0; i < SingleInstance::kMaxClients; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(m_socket);
        QVERIFY(socket->waitForConnected(20000));
        idle.push_back(std::move(socket));
    }
    QLocalSocket extra;
    extra.connectToServer(m_socket);
    // The extra connection is first accepted at the socket level and only then closed by the
    // server, so it connects before it drops.
    QVERIFY(extra.waitForConnected(20000));
    QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QLocalSocket::UnconnectedState, 20000);
    for (const auto& socket : idle) QCOMPARE(socket->state(), QLocalSocket::ConnectedState);

    // Room again once they leave.
    for (auto& socket : idle) socket->abort();
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket).Accepted());
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::lastLineWithoutNewlineIsTaken() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QByteArray line = Encoded(InstanceMessage::MakeAddNotesFromFiles({"/x/y.pdf"}));
    // Drops the newline that Encode writes. Closing with -1 then requires the server to take the
    // unterminated last line at end of input.
    line.chop(1);
    RawExchange(m_socket, line, -1);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QVERIFY(Received(received, 0).paths == std::vector<std::string>{"/x/y.pdf"});
}

void SingleInstanceTest::anotherUsersLinesAreRefused() {
    // Changing to another user id needs root.
    if (::geteuid() != 0) QSKIP("needs root to speak as another user");
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    // Rights loosened by mistake: only the peer's credentials still keep the other user out.
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_socket).constData(), 0777), 0);
    const sockaddr_un address = AddressOf(m_socket);
    const QByteArray line = Encoded(InstanceMessage::MakeShow());
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit 0: connected, sent, and closed without an answer; anything else is a fault.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        (void)!::send(fd, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL);
        char answer[16];
        ::_exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = -1;
    QDeadlineTimer deadline(20000);
    // Polls without blocking so this thread keeps serving the child's connection. After 20 seconds
    // status is still -1, which does not read as a normal exit.
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // One more round of events lets a late messageReceived arrive before the count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QCOMPARE(received.count(), 0);
}

void SingleInstanceTest::bytesAgreeWithQtJson_data() {
    QTest::addColumn<InstanceMessage>("message");
    QTest::newRow("show") << InstanceMessage::MakeShow();
    QTest::newRow("open with switches") << InstanceMessage::MakeOpen(
        {"/home/u/Notes.tsl", "/home/u/\u00dcn\u00efcode \"quoted\".tsl"}, {"-Automation"});
    QTest::newRow("open, nothing else") << InstanceMessage::MakeOpen({"/a.tsl"});
    QTest::newRow("page") << InstanceMessage::MakeAddNoteFromIE("https://example.org/a?b=c",
                                                                "A page", 0);
    QTest::newRow("links in HTML caption") << InstanceMessage::MakeAddNoteFromIE(
        "https://example.org/", "<a href=\"x\">x</a>\n<a href='y'>y</a>", -3);
    // Every byte from 0 to 0x1f, plus DEL, backslash and slash, must be escaped by Encode exactly
    // as Qt escapes it.
    std::string controls;
    for (char c = 0; c < 0x20; ++c) controls += c;
    QTest::newRow("selection with every control character") << InstanceMessage::MakeAddSelectFromIE(
        "https://example.org/", controls + "\x7f\\/", "<p>\u00e9\u2028\U0001F600 \u4e2d</p>");
    QTest::newRow("files") << InstanceMessage::MakeAddNotesFromFiles({"/tmp/a b.pdf", "/c"});
    QTest::newRow("start import") << InstanceMessage::MakeStartImport();
}

// An instance built before the Qt-free code and a newer sender, or the other way round, must
// understand each other: the bytes are the same both ways.
void SingleInstanceTest::bytesAgreeWithQtJson() {
    QFETCH(InstanceMessage, message);
    const QByteArray line = Encoded(message);
    // Equal bytes in one direction, and Qt's bytes decoding to an equal message in the other.
    QCOMPARE(line, QtEncoding(message));
    const std::optional<InstanceMessage> decoded =
        InstanceMessage::Decode(QtEncoding(message).toStdString());
    QVERIFY(decoded.has_value());
    QVERIFY(*decoded == message);
}

void SingleInstanceTest::socketNameAgreesWithQtRule() {
    // Saved so the relative home below resolves inside the test folder and the working directory
    // can be restored.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    for (const QString& home : {m_home.path(), QStringLiteral("/a/./b//c/../"),
                                QStringLiteral("relative/x"), QStringLiteral("/\u00e9t\u00e9")}) {
        qputenv("TESSELY_HOME", home.toUtf8());
        // The expected name is tessely-, the effective user id, a dash, and the first 8 hex digits
        // of the SHA-1 of the cleaned absolute home. For example, /a/./b//c/../ cleans to /a/b
        // before hashing.
        const QByteArray hash = QCryptographicHash::hash(
            QDir::cleanPath(QDir(home).absolutePath()).toUtf8(), QCryptographicHash::Sha1);
        QCOMPARE(QString::fromStdString(InstanceSocket::SocketName()),
                 QStringLiteral("tessely-%1-").arg(::geteuid()) +
                     QString::fromLatin1(hash.toHex().left(8)));
    }
    // Restores the private home that the other tests rely on.
    qputenv("TESSELY_HOME", m_home.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(saved));
}

void SingleInstanceTest::posixClientTalksToTheServer() {
    auto instance = std::make_unique<SingleInstance>(m_socket);
    QVERIFY(instance->Listen());
    QSignalSpy received(instance.get(), &SingleInstance::messageReceived);
    const std::string path = QFile::encodeName(m_socket).toStdString();
    // The 2 MiB html makes one line far larger than a socket buffer, so it crosses in many pieces.
    const InstanceMessage selection = InstanceMessage::MakeAddSelectFromIE(
        "https://e.org/\u00e9", "T", std::string(2 * 1024 * 1024, 'h'));

    InstanceClient::Result accepted;
    InstanceClient::Result refused;
    RunWhileServing([&] {
        accepted = InstanceClient::Send(selection, 20000, path);
        refused = InstanceClient::Send(InstanceMessage::MakeOpen({"relative.tsl"}), 20000, path);
    });
    // Refused means the instance answered without taking the message, so only the accepted one
    // raises the signal.
    QCOMPARE(accepted.outcome, InstanceClient::Outcome::Accepted);
    QCOMPARE(refused.outcome, InstanceClient::Outcome::Refused);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QVERIFY(Received(received, 0) == selection);

    // Once the instance is gone, the client says so.
    instance.reset();
    // Called without serving, since with no listener there is nothing for events to handle.
    QCOMPARE(InstanceClient::Send(InstanceMessage::MakeShow(), 20000, path).outcome,
             InstanceClient::Outcome::NoInstance);
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
