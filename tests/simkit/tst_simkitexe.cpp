// The trevond-simkit executable as end-to-end tests start it: the slave path
// on stdout, the symlink, a clean exit on SIGTERM, refusal of bad arguments.
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the built binary as a child process and judges it only from outside, by its
// output streams, its exit status and the symlink it leaves in the file system.
class TestSimKitExe : public QObject
{
    Q_OBJECT

private slots:
    void servesUntilTerminated();
    void refusesBadArguments_data();
    void refusesBadArguments();
};

void TestSimKitExe::servesUntilTerminated()
{
    // Declared before the process, so it is destroyed after it: if a check fails early, QProcess
    // kills the child before the directory is removed.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    const QString transcript = dir.filePath(QStringLiteral("kit.log"));
    QProcess kit;
    kit.start(QStringLiteral(SIMKIT_EXE),
              {QStringLiteral("--scenario"), QStringLiteral(TREVOND_SOURCE_DIR "/simkit/scenarios/default.json"),
               QStringLiteral("--link"), link, QStringLiteral("--transcript"), transcript,
               QStringLiteral("--fault"), QStringLiteral("no-reply,step=0,times=1"), QStringLiteral("--pace")});
    // Output is reported from the event loop, which first runs inside wait(), so a spy made after
    // start() misses nothing.
    QSignalSpy output(&kit, &QProcess::readyReadStandardOutput);
    QVERIFY(output.wait(5000));
    const QString path = QString::fromLocal8Bit(kit.readLine()).trimmed();
    QVERIFY2(path.startsWith(QStringLiteral("/dev/pts/")), qPrintable(path));
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);

    QSignalSpy finished(&kit, &QProcess::finished);
    kit.terminate();
    QVERIFY(finished.wait(5000));
    // A process that SIGTERM kills by default action counts as CrashExit, so NormalExit shows that
    // the program handled the signal.
    QCOMPARE(kit.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kit.exitCode(), 0);
    // isSymLink() looks at the link itself; exists() would follow it and also be false for a
    // dangling link.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimKitExe::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing scenario file") << QStringList{"--scenario", "/nonexistent/kit.json"}
                                           << "/nonexistent/kit.json";
    QTest::newRow("bad fault") << QStringList{"--fault", "explode"} << "explode";
    // Here the message must name the option, while the rows above expect the rejected value.
    QTest::newRow("bad poll count") << QStringList{"--not-done-polls", "-3"} << "--not-done-polls";
}

void TestSimKitExe::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess kit;
    QSignalSpy finished(&kit, &QProcess::finished);
    kit.start(QStringLiteral(SIMKIT_EXE), arguments);
    QVERIFY(finished.wait(5000));
    QCOMPARE(kit.exitCode(), 2);
    // Stdout carries the slave path, so a refused start must leave it empty and complain on stderr
    // alone.
    QVERIFY(kit.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromLocal8Bit(kit.readAllStandardError()).contains(message));
}

QTEST_GUILESS_MAIN(TestSimKitExe)
#include "tst_simkitexe.moc"
