// The status dialog's ways out: Esc and a close request from the title bar
// never end a running operation; once the operation has ended (or in the
// About box) they close the dialog as OK does.
#include "app/frmSplash.h"
#include "link/testkitStringMgr.h"
#include "link/zentraPrCmdForm.h"
#include "platform/ProgramPaths.h"
#include "support/ModalDriver.h"
#include "support/ScriptedRegisterBus.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestFrmSplash : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *folder = nullptr;
    ScriptedRegisterBus *bus = nullptr;
    // While set, the kit answers every result read with "not done".
    bool kitBusy = true;

    static void requestClose(frmSplash *splash, const QString &how)
    {
        if (how == QLatin1String("Esc"))
            QTest::keyClick(splash, Qt::Key_Escape);
        else
            splash->close();
    }

private slots:
    void init()
    {
        folder = new QTemporaryDir;
        ProgramPaths::setProgramFolder(folder->path());
        testkitStringMgr::resetForTests();
        zentraPrCmdForm::setDelayOverrideForTests(0);
        kitBusy = true;
        bus = new ScriptedRegisterBus;
        // Done with kit result 5 once released: every operation then fails.
        bus->setResponder([this](const RegisterTransaction &t) {
            ScriptedRegisterBus::Answer a;
            if (ScriptedRegisterBus::stepOf(t) == 4)
                a.values = kitBusy ? QVector<quint16>{0, 0} : QVector<quint16>{1, 5};
            return a;
        });
    }

    void cleanup()
    {
        zentraPrCmdForm::instance()->unload();
        delete bus;
        zentraPrCmdForm::setDelayOverrideForTests(std::nullopt);
        ProgramPaths::setProgramFolder(QString());
        delete folder;
    }

    void closeRequestsWaitForTheOperation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::newRow("about box, Esc") << int(frmSplash::ModeAbout) << "Esc";
        QTest::newRow("about box, title bar") << int(frmSplash::ModeAbout) << "close";
        QTest::newRow("refill and wait, Esc") << int(frmSplash::ModeRefillAndWait) << "Esc";
        QTest::newRow("directory read, Esc") << int(frmSplash::ModeReadDirectory) << "Esc";
        QTest::newRow("directory read, title bar") << int(frmSplash::ModeReadDirectory) << "close";
        QTest::newRow("fetch, Esc") << int(frmSplash::ModeFetchTestFile) << "Esc";
        QTest::newRow("refill and close, Esc") << int(frmSplash::ModeRefillAndClose) << "Esc";
        QTest::newRow("purge, Esc") << int(frmSplash::ModePurgeTestFile) << "Esc";
        // A mode that starts nothing offers no OK; Esc is then the way out.
        QTest::newRow("no operation for mode 2, Esc") << 2 << "Esc";
    }

    void closeRequestsWaitForTheOperation()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        const bool runsAnOperation = mode != frmSplash::ModeAbout && mode != 2;
        frmSplash *splash = frmSplash::instance();
        bool stayedWhileRunning = false;
        int pollsAtRequest = 0;

        ModalDriver driver(10000);
        if (runsAnOperation) {
            driver.expect(QStringLiteral("close request while the kit is busy"), [&](QWidget *w) {
                if (w != splash || bus->countOf(4) < 3)
                    return false;
                pollsAtRequest = bus->countOf(4);
                requestClose(splash, how);
                stayedWhileRunning = splash->isVisible() && splash->cmdOK->isHidden();
                kitBusy = false;
                return true;
            });
            driver.answerMessageBox(QMessageBox::Ok, QStringLiteral("Failure from Varnel"));
        }
        bool closedWhereOkIs = false;
        driver.expect(QStringLiteral("close request with nothing running"), [&](QWidget *w) {
            if (w != splash || (splash->cmdOK->isHidden() && mode != 2))
                return false;
            requestClose(splash, how);
            closedWhereOkIs = !splash->isVisible();
            return true;
        });

        splash->mode = mode;
        splash->OperatingTestFileIndex = 3;
        splash->showModal(nullptr);

        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("never seen: ") + driver.pending()));
        QVERIFY(!driver.timedOut());
        if (runsAnOperation) {
            QVERIFY(stayedWhileRunning);
            // The link went on to the end of the operation after the request.
            QVERIFY(bus->countOf(4) > pollsAtRequest);
        }
        QVERIFY(closedWhereOkIs);
        QVERIFY(!splash->lastOperationSuccessful());
    }

    // After a refill that waits for OK, Esc is as good as OK.
    void escAfterACompleteRefillKeepsTheSuccess()
    {
        kitBusy = false;
        // A kit that holds no strings at all: every set is empty.
        bus->setResponder([](const RegisterTransaction &t) {
            ScriptedRegisterBus::Answer a;
            if (ScriptedRegisterBus::stepOf(t) == 4)
                a.values = {1, 0};
            return a;
        });
        frmSplash *splash = frmSplash::instance();
        bool closed = false;
        ModalDriver driver(10000);
        driver.expect(QStringLiteral("Esc with OK offered"), [splash, &closed](QWidget *w) {
            if (w != splash || splash->cmdOK->isHidden())
                return false;
            QTest::keyClick(splash, Qt::Key_Escape);
            closed = !splash->isVisible();
            return true;
        });
        splash->mode = frmSplash::ModeRefillAndWait;
        splash->showModal(nullptr);
        QVERIFY2(driver.allHandled(), qPrintable(driver.pending()));
        QVERIFY(closed);
        QVERIFY(splash->lastOperationSuccessful());
    }
};

QTEST_MAIN(TestFrmSplash)
#include "tst_frmsplash.moc"
