#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/qt/InstanceMessage.h"
#include "platform/qt/SingleInstance.h"

using tessely::InstanceMessage;
using tessely::SingleInstance;

namespace {

// Runs work (which blocks on a socket) on its own thread while this thread serves the
// instance; the work's own time-outs bound the wait.
void RunWhileServing(const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    while (!thread->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    thread->wait();
}

bool SendServing(const InstanceMessage& message, const QString& path) {
    bool delivered = false;
    RunWhileServing([&] { delivered = SingleInstance::Send(message, 20000, path); });
    return delivered;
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
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(20000)) {
        }
        if (repliesWanted < 0) {
            socket.disconnectFromServer();
            return;
        }
        while (replies.count('\n') < repliesWanted && socket.waitForReadyRead(20000)) {
            replies += socket.readAll();
        }
        if (repliesWanted == 0) socket.waitForDisconnected(20000);
        replies += socket.readAll();
        if (socket.state() == QLocalSocket::UnconnectedState) replies += "<closed>";
    });
    return replies;
}

sockaddr_un AddressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min<size_t>(name.size(), sizeof address.sun_path - 1));
    return address;
}

InstanceMessage Received(const QSignalSpy& spy, qsizetype index) {
    return spy.at(index).at(0).value<InstanceMessage>();
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void refusesMalformed_data();
    void refusesMalformed();
    void lineLimitIsExact();

    void secondStartHandsOverOpenAndShow();
    void staleSocketIsReplaced();
    void foreignFileAtSocketIsLeftAlone();
    void refusedLineIsAnsweredAndConnectionStays();
    void oversizedLineDropsConnection();
    void unreadAnswersDropConnection();
    void excessClientsAreTurnedAway();
    void lastLineWithoutNewlineIsTaken();

    void privateFolder_data();
    void privateFolder();
    void defaultSocketIsPrivatePerDataFolder();

private:
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
};

void SingleInstanceTest::initTestCase() {
    QVERIFY(m_home.isValid());
    qputenv("TESSELY_HOME", m_home.path().toLocal8Bit());
}

void SingleInstanceTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_socket = m_dir->filePath(QStringLiteral("s"));
}

void SingleInstanceTest::roundTrip_data() {
    QTest::addColumn<InstanceMessage>("message");
    QTest::newRow("show") << InstanceMessage::MakeShow();
    QTest::newRow("open with switches") << InstanceMessage::MakeOpen(
        {"/home/u/Notes.tsl", "/home/u/Ünïcode \"quoted\".tsl"}, {"-Automation"});
    QTest::newRow("open, nothing else") << InstanceMessage::MakeOpen({"/a.tsl"});
    QTest::newRow("page") << InstanceMessage::MakeAddNoteFromIE("https://example.org/a?b=c",
                                                                "A page", 0);
    QTest::newRow("links in HTML caption") << InstanceMessage::MakeAddNoteFromIE(
        "https://example.org/", "<a href=\"x\">x</a>\n<a href='y'>y</a>", 3);
    QTest::newRow("selection with line breaks") << InstanceMessage::MakeAddSelectFromIE(
        "https://example.org/", "Title", "<p>one\r\ntwo</p>\n<p>\t\u00e9</p>");
    QTest::newRow("files") << InstanceMessage::MakeAddNotesFromFiles({"/tmp/a b.pdf", "/c"});
    QTest::newRow("start import") << InstanceMessage::MakeStartImport();
}

void SingleInstanceTest::roundTrip() {
    QFETCH(InstanceMessage, message);
    const QByteArray line = message.Encode();
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);  // one message, one line, whatever the texts hold
    const std::optional<InstanceMessage> decoded = InstanceMessage::Decode(line);
    QVERIFY(decoded.has_value());
    QVERIFY(*decoded == message);
}

void SingleInstanceTest::refusesMalformed_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("show\n");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{\x01", 5);
    QTest::newRow("array") << QByteArray("[\"show\"]");
    QTest::newRow("no kind") << QByteArray("{}");
    QTest::newRow("kind not text") << QByteArray("{\"kind\":5}");
    QTest::newRow("unknown kind") << QByteArray("{\"kind\":\"format-disk\"}");
    QTest::newRow("kind in wrong case") << QByteArray("{\"kind\":\"SHOW\"}");
    QTest::newRow("open without paths") << QByteArray("{\"kind\":\"open\"}");
    QTest::newRow("paths not a list") << QByteArray("{\"kind\":\"open\",\"paths\":\"/a\"}");
    QTest::newRow("path not text") << QByteArray("{\"kind\":\"open\",\"paths\":[\"/a\",7]}");
    QTest::newRow("relative path") << QByteArray("{\"kind\":\"open\",\"paths\":[\"a.tsl\"]}");
    QTest::newRow("empty path") << QByteArray("{\"kind\":\"open\",\"paths\":[\"\"]}");
    QTest::newRow("NUL in path") << QByteArray(
        "{\"kind\":\"AddNotesFromFiles\",\"paths\":[\"/a\\u0000/etc/passwd\"]}");
    QTest::newRow("arguments not texts")
        << QByteArray("{\"kind\":\"open\",\"paths\":[\"/a\"],\"arguments\":[{}]}");
    QTest::newRow("page without url") << QByteArray("{\"kind\":\"AddNoteFromIE\"}");
    QTest::newRow("url not text") << QByteArray("{\"kind\":\"AddNoteFromIE\",\"url\":[]}");
    QTest::newRow("type as text") << QByteArray(
        "{\"kind\":\"AddNoteFromIE\",\"url\":\"u\",\"type\":\"3\"}");
    QTest::newRow("type fraction")
        << QByteArray("{\"kind\":\"AddNoteFromIE\",\"url\":\"u\",\"type\":2.5}");
    QTest::newRow("type beyond 32 bits")
        << QByteArray("{\"kind\":\"AddNoteFromIE\",\"url\":\"u\",\"type\":1e20}");
    QTest::newRow("html not text")
        << QByteArray("{\"kind\":\"AddSelectFromIE\",\"url\":\"u\",\"html\":null}");
    QTest::newRow("files without paths") << QByteArray("{\"kind\":\"AddNotesFromFiles\"}");
    QTest::newRow("two lines") << QByteArray("{\"kind\":\"show\"}\n{\"kind\":\"show\"}\n");
    QTest::newRow("deep nesting") << QByteArray("{\"kind\":\"show\",\"x\":") +
                                         QByteArray(100000, '[');
}

void SingleInstanceTest::refusesMalformed() {
    QFETCH(QByteArray, line);
    QString error;
    QVERIFY(!InstanceMessage::Decode(line, &error).has_value());
    QVERIFY(!error.isEmpty());
}

void SingleInstanceTest::lineLimitIsExact() {
    // Unknown members are ignored, which lets the padding sit in one.
    const QByteArray head = "{\"kind\":\"StartImport\",\"pad\":\"";
    const QByteArray tail = "\"}";
    const qsizetype fill = InstanceMessage::kMaxLineBytes - head.size() - tail.size();
    const QByteArray atLimit = head + QByteArray(fill, 'a') + tail;
    QCOMPARE(atLimit.size(), InstanceMessage::kMaxLineBytes);
    QVERIFY(InstanceMessage::Decode(atLimit + "\r\n").has_value());
    QVERIFY(!InstanceMessage::Decode(head + QByteArray(fill + 1, 'a') + tail).has_value());

    // A message that would not fit is not encoded at all, and so never sent.
    const InstanceMessage huge = InstanceMessage::MakeAddSelectFromIE(
        "https://example.org/", "t", QString(InstanceMessage::kMaxLineBytes, u'x'));
    QVERIFY(huge.Encode().isEmpty());
    QVERIFY(!SingleInstance::Send(huge, 1000, m_socket));
}

void SingleInstanceTest::secondStartHandsOverOpenAndShow() {
    auto first = std::make_unique<SingleInstance>(m_socket);
    QVERIFY(first->Listen());
    QVERIFY2(first->IsListening(), qPrintable(first->ErrorString()));
    QCOMPARE(ModeOf(m_socket) & 077, mode_t{0});  // no one else may connect
    QSignalSpy received(first.get(), &SingleInstance::messageReceived);

    SingleInstance second(m_socket);
    QVERIFY(!second.Listen());
    QVERIFY(!second.IsListening());

    const InstanceMessage open =
        InstanceMessage::MakeOpen({"/home/u/Work.tsl", "/home/u/Private.tsl"}, {"-Automation"});
    QVERIFY(SendServing(open, m_socket));
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket));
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
    QVERIFY(instance.Listen());
    QVERIFY2(instance.IsListening(), qPrintable(instance.ErrorString()));
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeStartImport(), m_socket));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::foreignFileAtSocketIsLeftAlone() {
    QFile file(m_socket);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());  // the caller runs, only without hand-over
    QVERIFY(!instance.IsListening());
    QVERIFY(!instance.ErrorString().isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void SingleInstanceTest::refusedLineIsAnsweredAndConnectionStays() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    const QByteArray replies =
        RawExchange(m_socket,
                    "garbage\n{\"kind\":\"open\",\"paths\":[\"rel\"]}\r\n" +
                        InstanceMessage::MakeAddNoteFromIE("https://e.org/", "E").Encode(),
                    3);
    QCOMPARE(replies.left(15), QByteArray("error\nerror\nok\n"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QCOMPARE(Received(received, 0).url, QStringLiteral("https://e.org/"));
}

void SingleInstanceTest::oversizedLineDropsConnection() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    // A valid message that is too long, then more: the connection goes before the newline.
    QByteArray flood = "{\"kind\":\"StartImport\",\"pad\":\"" +
                       QByteArray(InstanceMessage::kMaxLineBytes + 100, 'a') + "\"}\n" +
                       InstanceMessage::MakeShow().Encode();
    const QByteArray replies = RawExchange(m_socket, flood, 0);
    QCOMPARE(replies, QByteArray("<closed>"));

    // The instance is still there for everyone else.
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::unreadAnswersDropConnection() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    // Two million refused lines from a client that never reads the answers: far more answer
    // bytes than any socket buffer holds. The instance cuts it off before it has sent them all.
    QByteArray flood;
    for (int i = 0; i < 2000000; ++i) flood += "x\n";
    bool cutOff = false;
    RunWhileServing([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = AddressOf(m_socket);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        for (qsizetype sent = 0; sent < flood.size();) {
            const ssize_t n =
                ::send(fd, flood.constData() + sent, flood.size() - sent, MSG_NOSIGNAL);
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
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::excessClientsAreTurnedAway() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::kMaxClients; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(m_socket);
        QVERIFY(socket->waitForConnected(20000));
        idle.push_back(std::move(socket));
    }
    QLocalSocket extra;
    extra.connectToServer(m_socket);
    QVERIFY(extra.waitForConnected(20000));
    QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QLocalSocket::UnconnectedState, 20000);
    for (const auto& socket : idle) QCOMPARE(socket->state(), QLocalSocket::ConnectedState);

    // Room again once they leave.
    for (auto& socket : idle) socket->abort();
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QVERIFY(SendServing(InstanceMessage::MakeShow(), m_socket));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
}

void SingleInstanceTest::lastLineWithoutNewlineIsTaken() {
    SingleInstance instance(m_socket);
    QVERIFY(instance.Listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);
    QByteArray line = InstanceMessage::MakeAddNotesFromFiles({"/x/y.pdf"}).Encode();
    line.chop(1);
    RawExchange(m_socket, line, -1);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 20000);
    QCOMPARE(Received(received, 0).paths, QStringList{"/x/y.pdf"});
}

void SingleInstanceTest::privateFolder_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("created") << "none" << true;
    QTest::newRow("open folder tightened") << "folder-0755" << true;
    QTest::newRow("symbolic link refused") << "link" << false;
    QTest::newRow("file refused") << "file" << false;
}

void SingleInstanceTest::privateFolder() {
    QFETCH(QString, setup);
    QFETCH(bool, accepted);
    const QString path = m_dir->filePath(QStringLiteral("private"));
    const QByteArray name = QFile::encodeName(path);
    if (setup == "folder-0755") {
        QVERIFY(::mkdir(name.constData(), 0755) == 0);
    } else if (setup == "link") {
        const QString target = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(::mkdir(QFile::encodeName(target).constData(), 0755) == 0);
        QVERIFY(QFile::link(target, path));
    } else if (setup == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString error;
    QCOMPARE(SingleInstance::EnsurePrivateFolder(path, &error), accepted);
    if (accepted) {
        QVERIFY(S_ISDIR(ModeOf(path)));
        QCOMPARE(ModeOf(path) & 0777, mode_t{0700});
    } else {
        QVERIFY(!error.isEmpty());
        if (setup == "link") {
            QCOMPARE(ModeOf(m_dir->filePath(QStringLiteral("elsewhere"))) & 0777, mode_t{0755});
        }
    }
}

void SingleInstanceTest::defaultSocketIsPrivatePerDataFolder() {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString own = SingleInstance::DefaultSocketPath();
    QCOMPARE(QFileInfo(own).absolutePath(), runtime);
    QVERIFY(QFileInfo(own).fileName().startsWith(QStringLiteral("tessely-%1-").arg(::geteuid())));
    qputenv("TESSELY_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("other-home"))));
    QVERIFY(SingleInstance::DefaultSocketPath() != own);
    qputenv("TESSELY_HOME", m_home.path().toLocal8Bit());
    QCOMPARE(SingleInstance::DefaultSocketPath(), own);

    // A runtime folder that others may enter is not used.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther));
    const QString fallback = SingleInstance::DefaultSocketPath();
    QCOMPARE(QFileInfo(fallback).absolutePath(),
             QStringLiteral("/tmp/tessely-%1").arg(::geteuid()));
    QCOMPARE(ModeOf(QFileInfo(fallback).absolutePath()) & 0777, mode_t{0700});

    if (savedRuntime.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
