/*
 * Checks how CommandLine::Parse turns program arguments into notebooks and switches. parse runs
 * each row of parse_data against the fixed working directory /home/u/docs, comparing notebooks,
 * the automation and unregister flags, the splash choice and unknown switches. Rows cover relative
 * and dot-dot paths, switches written with a hyphen, slash or double hyphen in any case, a lone
 * double hyphen ending switches, file URLs and duplicates. switchesForTheFirstInstance checks that
 * the switches and notebooks handed on parse to the same result again.
 */
#include <QtTest>

#include "app/CommandLine.h"

using tessely::CommandLine;

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void switchesForTheFirstInstance();

private:
    QTemporaryDir m_home;
};

void CommandLineTest::initTestCase() {
    QVERIFY(m_home.isValid());
    // TESSELY_HOME points at a temporary folder for the whole run, kept alive by m_home.
    qputenv("TESSELY_HOME", m_home.path().toLocal8Bit());
}

void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("notebooks");
    QTest::addColumn<bool>("automation");
    QTest::addColumn<bool>("unregister");
    QTest::addColumn<QStringList>("unknown");

    const QStringList none;
    QTest::newRow("nothing given") << none << none << false << false << none;
    QTest::newRow("absolute path kept")
        << QStringList{"/data/Work.tsl"} << QStringList{"/data/Work.tsl"} << false << false << none;
    // Relative names are joined to the directory given to Parse, here /home/u/docs.
    QTest::newRow("relative path made absolute")
        << QStringList{"notes/a.tsl"} << QStringList{"/home/u/docs/notes/a.tsl"} << false << false
        << none;
    // ../b.tsl from /home/u/docs resolves to /home/u/b.tsl.
    QTest::newRow("dot-dot resolved")
        << QStringList{"../b.tsl"} << QStringList{"/home/u/b.tsl"} << false << false << none;
    QTest::newRow("hyphen switch") << QStringList{"-Automation"} << none << true << false << none;
    QTest::newRow("slash switch, any case")
        << QStringList{"/embedding"} << none << true << false << none;
    QTest::newRow("double hyphen switch")
        << QStringList{"--EMBEDDING"} << none << true << false << none;
    QTest::newRow("unregister forms")
        << QStringList{"/Unregserver", "-unregister"} << none << false << true << none;
    QTest::newRow("switch and notebook")
        << QStringList{"-Automation", "x.tsl"} << QStringList{"/home/u/docs/x.tsl"} << true << false
        << none;
    // Linux paths begin with a slash: only the four words count as switches.
    QTest::newRow("slash path is a path")
        << QStringList{"/Automation.tsl"} << QStringList{"/Automation.tsl"} << false << false
        << none;
    QTest::newRow("unknown switch listed, no crash")
        << QStringList{"-frobnicate", "-p", "-"} << none << false << false
        << QStringList{"-frobnicate", "-p", "-"};
    // After --, -Automation is a relative name joined to the directory and /Embedding is kept as
    // an absolute path.
    QTest::newRow("double hyphen ends switches")
        << QStringList{"--", "-Automation", "/Embedding"}
        << QStringList{"/home/u/docs/-Automation", "/Embedding"} << false << false << none;
    QTest::newRow("file URL decoded")
        << QStringList{"file:///home/u/My%20Notes.tsl"} << QStringList{"/home/u/My Notes.tsl"}
        << false << false << none;
    // ./a.tsl resolves to the same path as a.tsl and is listed once; the empty argument adds
    // nothing.
    QTest::newRow("several notebooks, duplicates once")
        << QStringList{"a.tsl", "/x/b.tsl", "./a.tsl", ""}
        << QStringList{"/home/u/docs/a.tsl", "/x/b.tsl"} << false << false << none;
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, notebooks);
    QFETCH(bool, automation);
    QFETCH(bool, unregister);
    QFETCH(QStringList, unknown);

    // The first argument is the program itself, as in a real argv, so every row gets one before
    // parsing.
    arguments.prepend(QStringLiteral("/usr/bin/tessely"));
    const CommandLine line = CommandLine::Parse(arguments, QStringLiteral("/home/u/docs"));
    QCOMPARE(line.notebooks, notebooks);
    QCOMPARE(line.automation, automation);
    // The splash is shown exactly when the program was not started for automation.
    QCOMPARE(line.ShowSplash(), !automation);
    QCOMPARE(line.unregister, unregister);
    QCOMPARE(line.unknownSwitches, unknown);
}

void CommandLineTest::switchesForTheFirstInstance() {
    const CommandLine line =
        CommandLine::Parse({"tessely", "/AUTOMATION", "n.tsl", "-zap"}, QStringLiteral("/w"));
    // /AUTOMATION comes back in one spelling, -Automation, and the unknown -zap is not handed on.
    QCOMPARE(line.SwitchArguments(), QStringList{"-Automation"});
    QCOMPARE(line.notebooks, QStringList{"/w/n.tsl"});
    // The result survives a second parse of what a second start hands over.
    const CommandLine again =
        CommandLine::Parse(QStringList{"tessely"} + line.SwitchArguments() + line.notebooks,
                           QStringLiteral("/elsewhere"));
    // The notebook path is already absolute, so the second parse's other directory leaves it
    // unchanged.
    QCOMPARE(again.automation, true);
    QCOMPARE(again.notebooks, line.notebooks);
}

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
