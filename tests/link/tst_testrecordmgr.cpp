// The test-record service against the real link (zero delays) and the
// simulated kit in memory: the directory read with its names, fetch, count
// and delete, and what reaches testFileDirectory().
#include "link/TestFileDirEntry.h"
#include "link/TestRecordMgr.h"
#include "link/zentraPrCmdForm.h"
#include "records/TkStoredTestFileData.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/SignalLog.h"

#include <QtTest>

#include <memory>

namespace {

using Block = QVector<quint16>;
using Files = QVector<QPair<int, QString>>; // kit index, name, in the kit's order

// Values that depend on the index let a test see which file was fetched: index 7 gives InVal 1607
// and serial number "TU7". The two masks differ so that a mix-up between them would show.
SimKitScenario::TestFile testFile(int index, const QString &name)
{
    SimKitScenario::TestFile f;
    f.index = index;
    f.name = name;
    f.testType = 1;
    f.validTripTestsMask = 0xE000;
    f.tripTestsMask = 0xA000;
    f.breaker.InVal = 1600.0f + float(index);
    f.breaker.serialNum = QStringLiteral("TU%1").arg(index);
    return f;
}

// Keeps the order of the list, because the order in which the kit names its indexes decides which
// names are asked for.
SimKitScenario scenarioWith(const Files &files)
{
    SimKitScenario s;
    for (const auto &[index, name] : files)
        s.testFiles.append(testFile(index, name));
    return s;
}

// The directory as a previous read left it: every slot present and named.
void fillDirectoryWithOldEntries()
{
    // The directory is shared by all tests. Filling it with recognisable names shows which slots a
    // read changes, clears or leaves alone.
    for (int i = 0; i < kTestFileDirectorySize; ++i)
        testFileDirectory()[i] = {QStringLiteral("old %1").arg(i), true};
}

// The result is in ascending slot order, whatever order the kit listed the files in.
QVector<int> presentIndexes()
{
    QVector<int> present;
    for (int i = 0; i < kTestFileDirectorySize; ++i) {
        if (testFileDirectory()[i].present)
            present.append(i);
    }
    return present;
}

} // namespace

// Each test starts one operation of the service through run() and then checks three things: the
// signal raised, the commands the kit received, and the shared state, meaning the directory or the
// one stored-file record. The service is a single instance that is not reset between tests, so
// init renews the kit and the directory around it.
class TestTestRecordMgr : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KitConnection> m_kit;
    TestRecordMgr *m_mgr = nullptr;

    SimKitDevice &device() { return m_kit->device(); }
    void useKit(const SimKitScenario &scenario) { device().scenario() = scenario; }

    // Returns whole command blocks, so a test can compare every word sent as well as the number of
    // requests.
    QVector<Block> commands(int commandId)
    {
        QVector<Block> found;
        for (const Block &block : device().commandsReceived()) {
            if (block.value(0) == commandId)
                found.append(block);
        }
        return found;
    }

    // Runs an operation until the service raises any of its events; returns
    // how many it raised (exactly one is expected).
    int run(const std::function<void()> &start)
    {
        // The log has to listen before start runs, or an event raised within that call would be
        // missed.
        SignalLog log(m_mgr);
        start();
        // A timeout gives 0, which fails the callers' comparison with 1.
        if (!log.waitForCount(1, 10000))
            return 0;
        // A second event would arrive on the link's next zero-delay ticks.
        EventLoopWait::passes();
        return int(log.events.size());
    }

private slots:
    void init()
    {
        m_mgr = TestRecordMgr::instance();
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        // Three files at the indexes 0, 3 and 7. The count, delete and fetch tests rely on them,
        // for example on slot 4 being empty.
        useKit(scenarioWith({{0, "Feeder"}, {3, "Main CB A"}, {7, "Pump 2"}}));
        // Must be repeated for each test, since a directory read changes entries that outlive the
        // kit.
        fillDirectoryWithOldEntries();
    }

    // The device and its registered replies and faults go with the connection, so none of them
    // reaches the next test.
    void cleanup() { m_kit.reset(); }

    void directoryRead_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<Block>("indexReply"); // replaces the kit's 294 reply when not empty
        QTest::addColumn<QVector<int>>("namesAsked");
        QTest::addColumn<QVector<int>>("present");
        QTest::addColumn<QStringList>("names"); // of the present slots, in index order

        QTest::newRow("no stored files") << Files{} << Block{} << QVector<int>{} << QVector<int>{}
                                         << QStringList{};
        // Ascending order is the case in which both names are asked for.
        QTest::newRow("indexes 3 and 7") << Files{{3, "Main CB A"}, {7, "Pump 2"}} << Block{}
                                         << QVector<int>{3, 7} << QVector<int>{3, 7}
                                         << QStringList{"Main CB A", "Pump 2"};
        // After the name of 7 no request goes back to a lower index. Slot 3 is marked present from
        // the list alone, and its name stays what it was.
        QTest::newRow("7 listed before 3: 3 keeps its old name")
            << Files{{7, "Pump 2"}, {3, "Main CB A"}} << Block{} << QVector<int>{7} << QVector<int>{3, 7}
            << QStringList{"old 3", "Pump 2"};
        // 99 comes first, so 0 and 50 lie below it and keep their old names although they are
        // present.
        QTest::newRow("first and last slot") << Files{{99, "Last"}, {0, "First"}, {50, "Mid"}} << Block{}
                                             << QVector<int>{99} << QVector<int>{0, 50, 99}
                                             << QStringList{"old 0", "old 50", "Last"};
        // A name travels as two characters per word, so five characters leave half of the third
        // word unused.
        QTest::newRow("name of five characters") << Files{{4, "Abcde"}} << Block{} << QVector<int>{4}
                                                 << QVector<int>{4} << QStringList{"Abcde"};
        QTest::newRow("name with a line break") << Files{{4, "Line\r\none"}} << Block{} << QVector<int>{4}
                                                << QVector<int>{4} << QStringList{"Lineone"};
        // An empty name is still asked for and stored. It replaces the old name and does not count
        // as missing.
        QTest::newRow("empty name") << Files{{6, ""}} << Block{} << QVector<int>{6} << QVector<int>{6}
                                    << QStringList{""};
        // The first word is the count, 5, and the other five are indexes. 100, 0xFFFF and 0x8000
        // fall outside the range, 9 is the first usable one and gets its name request, and 5 comes
        // after it and is only marked present.
        QTest::newRow("indexes outside 0 to 99 are skipped")
            << Files{{5, "Five"}, {9, "Nine"}} << Block{5, 100, 0xFFFF, 9, 5, 0x8000}
            << QVector<int>{9} << QVector<int>{5, 9} << QStringList{"old 5", "Nine"};
        QTest::newRow("only indexes outside 0 to 99") << Files{} << Block{2, 100, 1000} << QVector<int>{}
                                                       << QVector<int>{} << QStringList{};
        // 0xFFFE is -2 as a signed count, so the words 1 and 2 behind it must not be taken as
        // indexes.
        QTest::newRow("negative count") << Files{} << Block{0xFFFE, 1, 2} << QVector<int>{}
                                        << QVector<int>{} << QStringList{};
    }

    void directoryRead()
    {
        QFETCH(Files, files);
        QFETCH(Block, indexReply);
        QFETCH(QVector<int>, namesAsked);
        QFETCH(QVector<int>, present);
        QFETCH(QStringList, names);
        useKit(scenarioWith(files));
        // Only the index list is replaced. The names still come from the scenario, which is why
        // the row with its own reply lists the files 5 and 9 too.
        if (!indexReply.isEmpty())
            device().registerCommand(294, [indexReply](SimKitRequest &) { return SimKitReply{0, indexReply, -1}; });

        QSignalSpy done(m_mgr, &TestRecordMgr::testRecDirObtained);
        QCOMPARE(run([this] { m_mgr->getTestRecDir(); }), 1);
        QCOMPARE(done.count(), 1);

        // The index list is read once for the whole operation, not again before each name.
        QCOMPARE(commands(294), QVector<Block>({{294, 2, 1}}));
        QVector<int> asked;
        for (const Block &block : commands(293)) {
            // Both checks come before block[3] is read. A mismatch ends the test there, so the
            // access can't run past a short block.
            QCOMPARE(block.mid(0, 3), Block({293, 3, 1}));
            QCOMPARE(block.size(), 4);
            asked.append(block[3]);
        }
        QCOMPARE(asked, namesAsked);
        // Only the request that starts the operation reads the semaphore.
        QCOMPARE(device().transactionCount(SimKitFault::StepSemaphore), 1);

        // Since all slots were present before, this also shows that the read clears the flag of
        // files the kit no longer lists.
        QCOMPARE(presentIndexes(), present);
        QStringList got;
        for (int index : present)
            got.append(testFileDirectory()[index].name);
        QCOMPARE(got, names);
        // No row lists index 1. Its name survives while its flag is cleared, so a name in the
        // directory means nothing unless present is set.
        QCOMPARE(testFileDirectory()[1].name, QStringLiteral("old 1"));
    }

    void directoryStopsAtLinkFailure()
    {
        useKit(scenarioWith({{3, "Main CB A"}, {7, "Pump 2"}}));
        // The kit refuses the second name request.
        device().registerCommand(293, [](SimKitRequest &request) {
            return SimKitReply{request.arg(3) == 7 ? 0x33 : 0, {2, 0x4142}, -1};
        });
        QSignalSpy failed(m_mgr, &TestRecordMgr::handleFailedToComplete);
        QSignalSpy done(m_mgr, &TestRecordMgr::testRecDirObtained);
        QCOMPARE(run([this] { m_mgr->getTestRecDir(); }), 1);
        QCOMPARE(failed.count(), 1);
        // The kit's error code arrives with 0x4000 added, here 0x4033, together with the command
        // that failed.
        QCOMPARE(failed.first(), QVariantList({0x4000 + 0x33, 293}));
        QCOMPARE(done.count(), 0);
        // The name received before the failure stays in the directory; there is no return to the
        // old entry.
        QCOMPARE(testFileDirectory()[3].name, QStringLiteral("AB"));
        QCOMPARE(testFileDirectory()[7].name, QStringLiteral("old 7"));
        // Both slots are present although the second name never came, because the flags follow
        // from the index list and not from the names.
        QCOMPARE(presentIndexes(), QVector<int>({3, 7}));
    }

    void numberOfStoredFiles()
    {
        QSignalSpy count(m_mgr, &TestRecordMgr::numTestRecsObtained);
        QCOMPARE(run([this] { m_mgr->getNumTestRecs(); }), 1);
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.first().first().toInt(), 3);
        // Counting sends the same command as a directory read but stops after its reply, so no
        // names are requested.
        QCOMPARE(commands(294), QVector<Block>({{294, 2, 1}}));
        QCOMPARE(commands(293).size(), 0);
        // The directory must be left alone: all slots still carry the flag from the old entries,
        // although the kit holds three files.
        QCOMPARE(presentIndexes().size(), kTestFileDirectorySize);
    }

    void deleteOne_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("resultCode");
        QTest::addColumn<int>("filesLeft");
        QTest::newRow("stored file") << 3 << 0 << 2;
        // The kit's refusal is not a link failure. Its code 21 arrives through the same completion
        // signal as a success, and the three files remain.
        QTest::newRow("empty slot") << 4 << 21 << 3;
    }

    void deleteOne()
    {
        QFETCH(int, index);
        QFETCH(int, resultCode);
        QFETCH(int, filesLeft);
        QSignalSpy deleted(m_mgr, &TestRecordMgr::deleteTestRecCompleted);
        QCOMPARE(run([this, index] { m_mgr->deleteSingleTestRec(index); }), 1);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toInt(), resultCode);
        // The fourth word is 0 for a single file, and the index follows it. deleteAll sends 1
        // there and 0 as the index.
        QCOMPARE(commands(292), QVector<Block>({{292, 4, 1, 0, quint16(index)}}));
        QCOMPARE(device().scenario().testFiles.size(), filesLeft);
    }

    void deleteAll()
    {
        QSignalSpy deleted(m_mgr, &TestRecordMgr::deleteAllTestRecsCompleted);
        QCOMPARE(run([this] { m_mgr->deleteAllTestRecs(); }), 1);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toInt(), 0);
        QCOMPARE(commands(292), QVector<Block>({{292, 4, 1, 1, 0}}));
        QVERIFY(device().scenario().testFiles.isEmpty());
    }

    void fetchFillsSharedRecord()
    {
        TkStoredTestFileData *record = TkStoredTestFileData::instance();
        // The record is shared and may hold data from an earlier fetch. 77 differs from the kit's
        // test type 1, so the check below can't pass on an old value.
        record->setTestType(77);
        QSignalSpy fetched(m_mgr, &TestRecordMgr::dataForTestRecObtained);
        QCOMPARE(run([this] { m_mgr->getTestRecData(7); }), 1);
        QCOMPARE(fetched.count(), 1);
        QCOMPARE(fetched.first().at(0).toInt(), 7);
        // The signal hands out the shared record itself, so the next successful fetch overwrites
        // what a receiver sees through this pointer.
        QCOMPARE(fetched.first().at(1).value<TkStoredTestFileData *>(), record);
        QCOMPARE(commands(295), QVector<Block>({{295, 3, 1, 7}}));
        QCOMPARE(record->testType(), qint16(1));
        // The mask is held as a signed 16-bit value, so 0xA000 reads as -24576 and the expected
        // value needs the same cast.
        QCOMPARE(record->tripTestsMask(), qint16(0xA000));
        QCOMPARE(record->theBreaker().InVal(), 1607.0f);
        QCOMPARE(record->theBreaker().serialNum(), QStringLiteral("TU7"));
    }

    void fetchRefused_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kitError");       // 295 reply register 0 from our own handler; -1: the kit's
        QTest::addColumn<bool>("wrongVersion");  // the kit answers data version 2
        QTest::addColumn<int>("expectedError");   // errorAtTestkit argument, -1 none
        QTest::addColumn<int>("expectedVersion"); // wrongDataVersionFromTestkit argument, -1 none
        QTest::newRow("kit error 12") << 3 << 12 << false << 12 << -1;
        // No handler is registered in this row: the simulated kit itself answers 21 for the empty
        // slot.
        QTest::newRow("file not stored") << 4 << -1 << false << 21 << -1;
        QTest::newRow("data version 2") << 3 << -1 << true << -1 << 2;
        // Both faults are active at once. Error 5 is reported and the version is not, so exactly
        // one event is raised.
        QTest::newRow("kit error wins over version") << 3 << 5 << true << 5 << -1;
    }

    // A refused fetch leaves the shared record as it was.
    void fetchRefused()
    {
        QFETCH(int, index);
        QFETCH(int, kitError);
        QFETCH(bool, wrongVersion);
        QFETCH(int, expectedError);
        QFETCH(int, expectedVersion);
        if (kitError >= 0) {
            device().registerCommand(295, [kitError](SimKitRequest &) {
                // The filler makes a wrongly decoded reply visible: if the error in register 0
                // were ignored, 0x1111 would end up in the record in place of the values set
                // below.
                Block registers(100, 0x1111);
                registers[0] = quint16(kitError);
                registers[1] = 3;
                return SimKitReply{0, registers, 1};
            });
        }
        if (wrongVersion)
            device().addFault({SimKitFault::WrongDataVersion, 295, SimKitFault::kAnyStep, SimKitFault::kAlways, 2});

        TkStoredTestFileData *record = TkStoredTestFileData::instance();
        record->setTestType(77);
        // Two marks in different parts of the record, the test type and the breaker's serial
        // number, so that a partial overwrite is noticed too.
        record->theBreaker().setSerialNum(QStringLiteral("kept"));
        QSignalSpy kitErrors(m_mgr, &TestRecordMgr::errorAtTestkit);
        QSignalSpy versions(m_mgr, &TestRecordMgr::wrongDataVersionFromTestkit);
        QSignalSpy fetched(m_mgr, &TestRecordMgr::dataForTestRecObtained);
        QCOMPARE(run([this, index] { m_mgr->getTestRecData(index); }), 1);

        QCOMPARE(fetched.count(), 0);
        QCOMPARE(kitErrors.count(), expectedError >= 0 ? 1 : 0);
        // first() needs a non-empty list, so the argument is read only in rows that expect this
        // signal.
        if (expectedError >= 0)
            QCOMPARE(kitErrors.first().first().toInt(), expectedError);
        QCOMPARE(versions.count(), expectedVersion >= 0 ? 1 : 0);
        if (expectedVersion >= 0)
            QCOMPARE(versions.first().first().toInt(), expectedVersion);
        QCOMPARE(record->testType(), qint16(77));
        QCOMPARE(record->theBreaker().serialNum(), QStringLiteral("kept"));
    }

    void linkFailurePassesBothValues()
    {
        // The fault strikes at the semaphore step, which comes at the start of an operation. Its
        // value 2 appears as the first argument of the signal.
        device().addFault({SimKitFault::Exception, SimKitFault::kAnyCommand, SimKitFault::StepSemaphore,
                            SimKitFault::kAlways, 2});
        QSignalSpy failed(m_mgr, &TestRecordMgr::handleFailedToComplete);
        QCOMPARE(run([this] { m_mgr->getTestRecData(3); }), 1);
        // The second value is 0 here, whereas a refused name request reports its command, 293.
        QCOMPARE(failed.first(), QVariantList({2, 0}));
    }
};

// The service runs on the event loop, so an application object is needed, though no window system.
QTEST_GUILESS_MAIN(TestTestRecordMgr)
#include "tst_testrecordmgr.moc"
