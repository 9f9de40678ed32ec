// The COM port dialog: its choice reaches every register control then alive
// and every one created afterwards; Cancel changes nothing.
#include "app/disableSysClose.h"
#include "app/dlgComPortSelection.h"
#include "bus/ModbusRegisterControl.h"
#include "bus/RegisterControlRegistry.h"
#include "link/genModbusReadWriteForm.h"
#include "link/zentraPrCmdForm.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "support/ModalDriver.h"
#include "support/ScriptedRegisterBus.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

struct Shown
{
    int checkedIndex = -1;
    QStringList texts;
    bool closeRemoved = false;
};

// Shows the dialog, notes what it shows, picks the option and presses OK or Cancel.
Shown runDialog(int pickIndex, bool ok)
{
    Shown shown;
    ModalDriver driver(10000);
    driver.expect(QStringLiteral("COM port dialog"), [&](QWidget *w) {
        auto *dialog = qobject_cast<dlgComPortSelection *>(w);
        if (!dialog)
            return false;
        for (int i = 0; i < 2; ++i)
            if (dialog->optComPort[i]->isChecked())
                shown.checkedIndex = i;
        shown.texts = {dialog->windowTitle(), dialog->Frame1->title(), dialog->OKButton->text(),
                       dialog->CancelButton->text(), dialog->optComPort[0]->text(),
                       dialog->optComPort[1]->text()};
        shown.closeRemoved = disableSysClose::isSystemCloseRemoved(dialog);
        if (pickIndex >= 0)
            dialog->optComPort[pickIndex]->click();
        (ok ? dialog->OKButton : dialog->CancelButton)->click();
        return true;
    });
    dlgComPortSelection::showModal(nullptr);
    if (!driver.allHandled())
        qWarning("dialog not answered: %s", qPrintable(driver.pending()));
    return shown;
}

QVector<int> adaptersOf(const QList<ModbusRegisterControl *> &controls)
{
    QVector<int> ports;
    for (ModbusRegisterControl *c : controls)
        ports << c->adapter();
    return ports;
}

QList<ModbusRegisterControl *> linkControls()
{
    QList<ModbusRegisterControl *> controls;
    for (int step = 0; step < zentraPrCmdForm::StepCount; ++step)
        controls << zentraPrCmdForm::instance()->control(step);
    return controls;
}

} // namespace

class TestComPortSelection : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        zentraPrCmdForm::instance()->unload();
        genModbusReadWriteForm::instance()->unload();
        RegisterControlRegistry::applyComPort(RegisterControlRegistry::kDefaultComPort);
    }

    // Before any choice: COM 1 shown and used; the texts come from the
    // message table and the dialog closes only through its buttons.
    void firstShowing()
    {
        QCOMPARE(dlgComPortSelection::selectedPortIndex(), 0);
        zentraPrCmdForm::instance()->load();
        QCOMPARE(adaptersOf(linkControls()), QVector<int>(zentraPrCmdForm::StepCount, 1));

        const Shown shown = runDialog(-1, false);
        QCOMPARE(shown.checkedIndex, 0);
        QCOMPARE(shown.texts, (QStringList{MessageTable::text(MsgId::kSelectCOMPort),
                                           MessageTable::text(MsgId::kSelectCOMPort),
                                           MessageTable::text(MsgId::kOk),
                                           MessageTable::text(MsgId::kCancel),
                                           MessageTable::text(MsgId::kCom1),
                                           MessageTable::text(MsgId::kCom2)}));
        QCOMPARE(shown.texts.last(), QStringLiteral("COM 2"));
        QVERIFY(shown.closeRemoved);
    }

    void choice_data()
    {
        QTest::addColumn<int>("startPort");
        QTest::addColumn<int>("pickIndex"); // -1: leave the selection as shown
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expectedPort");

        QTest::newRow("COM 2 and OK") << 1 << 1 << true << 2;
        QTest::newRow("COM 2 and Cancel") << 1 << 1 << false << 1;
        QTest::newRow("back to COM 1 and OK") << 2 << 0 << true << 1;
        QTest::newRow("COM 1 and Cancel keeps COM 2") << 2 << 0 << false << 2;
        QTest::newRow("OK unchanged sets the port shown") << 2 << -1 << true << 2;
    }

    // The outcome reaches the link's seven controls, the plain read's control
    // and any other live control, and the next showing starts from it.
    void choice()
    {
        QFETCH(int, startPort);
        QFETCH(int, pickIndex);
        QFETCH(bool, ok);
        QFETCH(int, expectedPort);

        RegisterControlRegistry::applyComPort(startPort);
        zentraPrCmdForm::instance()->load();
        ModbusRegisterControl *plainRead = genModbusReadWriteForm::instance()->genModbusAS();
        // A control put on the other port by hand: OK sets it, Cancel leaves it.
        ModbusRegisterControl stray;
        stray.setAdapter(3 - startPort);

        const Shown shown = runDialog(pickIndex, ok);
        QCOMPARE(shown.checkedIndex, startPort - 1);

        QCOMPARE(dlgComPortSelection::selectedPortIndex(), expectedPort - 1);
        QCOMPARE(adaptersOf(linkControls()), QVector<int>(zentraPrCmdForm::StepCount, expectedPort));
        QCOMPARE(plainRead->adapter(), expectedPort);
        QCOMPARE(stray.adapter(), ok ? expectedPort : 3 - startPort);
        QCOMPARE(runDialog(-1, false).checkedIndex, expectedPort - 1);
    }

    // A window loaded after the choice talks through the chosen port, not
    // through COM 1.
    void windowLoadedAfterwardsTakesTheChoice()
    {
        runDialog(1, true);
        QVERIFY(!zentraPrCmdForm::instance()->isLoaded());
        QVERIFY(!genModbusReadWriteForm::instance()->isLoaded());

        ScriptedRegisterBus bus;
        zentraPrCmdForm::instance()->load();
        QCOMPARE(adaptersOf(linkControls()), QVector<int>(zentraPrCmdForm::StepCount, 2));
        genModbusReadWriteForm *plainRead = genModbusReadWriteForm::instance();
        plainRead->sendCmd(false);
        QTRY_COMPARE(int(bus.transactions.size()), 1);
        QCOMPARE(bus.transactions.first().adapter, 2);
    }

    // Controls that are gone are not touched: applying a port after a window
    // was unloaded must not reach its deleted controls.
    void unloadedControlsLeaveTheRegistry()
    {
        const qsizetype before = RegisterControlRegistry::liveControls().size();
        zentraPrCmdForm::instance()->load();
        QCOMPARE(RegisterControlRegistry::liveControls().size(), before + zentraPrCmdForm::StepCount);
        zentraPrCmdForm::instance()->unload();
        QCOMPARE(RegisterControlRegistry::liveControls().size(), before);
        runDialog(1, true);
    }
};

QTEST_MAIN(TestComPortSelection)
#include "tst_comportselection.moc"
