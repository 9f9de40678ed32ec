// The serial port over a pty with the program's real serial stack: the link
// holds the port (and its lock file) only while it is loaded. Unloading lets
// go of both, so another program or user can open the port; the next use
// opens it again and reaches the kit.
#include "link/TestRecordMgr.h"
#include "link/zentraPrCmdForm.h"
#include "simkit/SimKitPtyServer.h"
#include "support/KitConnection.h"
#include "support/SerialPortUse.h"

#include <QSignalSpy>
#include <QtTest>

class TestPortRelease : public QObject
{
    Q_OBJECT

private slots:
    void unloadClosesThePortAndTheNextLoadReopensIt()
    {
        KitConnection kit(KitConnection::OverPty);
        QString error;
        QVERIFY2(kit.start(&error), qPrintable(error));
        const QString port = kit.server()->slavePath();
        const int serverSide = SerialPortUse::openCountHere(port);
        TestRecordMgr *records = TestRecordMgr::instance();
        QSignalSpy counted(records, &TestRecordMgr::numTestRecsObtained);

        records->getNumTestRecs();
        QVERIFY(counted.wait(5000));
        QCOMPARE(SerialPortUse::openCountHere(port), serverSide + 1);
        QVERIFY2(!SerialPortUse::lockFile(port).isEmpty(), "no lock file while the port is open");

        zentraPrCmdForm::instance()->unload();
        QCOMPARE(SerialPortUse::openCountHere(port), serverSide);
        QCOMPARE(SerialPortUse::lockFile(port), QString());

        records->getNumTestRecs();
        QVERIFY(counted.wait(5000));
        QCOMPARE(counted.count(), 2);
        QCOMPARE(SerialPortUse::openCountHere(port), serverSide + 1);
    }
};

QTEST_GUILESS_MAIN(TestPortRelease)
#include "tst_portrelease.moc"
