// One whole strings-database fill over the program's real serial stack and
// the link's real timers, from the simulated kit on a pseudo-terminal; then
// the cache it wrote is read back as the next run would read it.
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"

#include <QtTest>

class TestStringsPty : public QObject
{
    Q_OBJECT

private slots:
    void wholeDatabaseFromKit()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ProgramPaths::setProgramFolder(folder.path());
        testkitStringMgr::resetForTests();
        testkitStringMgr *mgr = testkitStringMgr::instance();
        QVERIFY(!mgr->isFull());

        KitConnection kit;
        QString error;
        QVERIFY2(kit.start(&error), qPrintable(error));
        const SimKitScenario &scenario = kit.device().scenario();
        int total = 0;
        for (int set = 1; set <= testkitStringMgr::kSetCount; ++set)
            total += int(scenario.stringSet(set).size());

        QSignalSpy populated(mgr, &testkitStringMgr::populated);
        QSignalSpy failed(mgr, &testkitStringMgr::handleFailedToComplete);
        QSignalSpy items(mgr, &testkitStringMgr::newItemObtained);
        mgr->startFill();
        QTRY_VERIFY_WITH_TIMEOUT(!populated.isEmpty() || !failed.isEmpty(), 60000);
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("link failure %1 at %2")
                                                  .arg(failed.value(0).value(0).toInt())
                                                  .arg(failed.value(0).value(1).toInt())));
        QCOMPARE(populated.count(), 1);
        QCOMPARE(items.count(), total);
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("str.db"))).size() > 2);

        // What this run learnt and what the next run reads must agree.
        for (int pass = 0; pass < 2; ++pass) {
            QVERIFY(mgr->isFull());
            for (int set = 1; set <= testkitStringMgr::kSetCount; ++set) {
                const auto &expected = scenario.stringSet(set);
                QCOMPARE(mgr->getNumSubElements(set), int(expected.size()));
                for (int i = 0; i < expected.size(); ++i) {
                    const int key = set == testkitStringMgr::kErrorTextSet ? expected[i].id : i;
                    QCOMPARE(mgr->getDbString(set, key),
                             GenPurposeFormatRoutines::removeLineBreaks(expected[i].text));
                }
            }
            testkitStringMgr::resetForTests();
        }

        ProgramPaths::setProgramFolder(QString());
    }
};

QTEST_GUILESS_MAIN(TestStringsPty)
#include "tst_stringspty.moc"
