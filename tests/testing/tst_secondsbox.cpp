// The seconds box of the self-dismissing setting takes its value from the
// arrows and the spinner only: text that comes by any other way the window
// system offers is not taken. Runs on an X server of its own, whose
// selection a middle click pastes.
#include "support/ModalDriver.h"
#include "support/OwnXServer.h"
#include "testing/dlgEnableAutoDismiss.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

// Drops come through the window system's interface, as from another program.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

enum class Way { CtrlV, ShiftInsert, MiddleClick, ContextMenu, InputMethod, Drop };

struct Outcome
{
    QString text;
    bool popup = false;
    bool dropAccepted = false;
};

// Offers text to the box of a shown setting dialog by one way, then cancels
// the dialog.
Outcome offer(Way way, const QString &text)
{
    Outcome outcome;
    ModalDriver driver(10000);
    driver.expect(QStringLiteral("setting dialog"), [&](QWidget *w) {
        auto *dialog = qobject_cast<dlgEnableAutoDismiss *>(w);
        if (!dialog || !QTest::qWaitForWindowActive(dialog))
            return false;
        dialog->chkEnableAutoDismiss->setChecked(true);
        QLineEdit *box = dialog->txtAutoDismissSecs;
        // Room for one more character.
        box->setText(QStringLiteral("1"));
        box->setFocus();
        const QPoint middle = box->rect().center();
        switch (way) {
        case Way::CtrlV:
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::ShiftInsert:
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Way::MiddleClick:
            QApplication::clipboard()->setText(text, QClipboard::Selection);
            QTest::mouseClick(box, Qt::MiddleButton, {}, middle);
            break;
        case Way::ContextMenu: {
            QApplication::clipboard()->setText(text);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, middle, box->mapToGlobal(middle));
            QApplication::sendEvent(box, &menu);
            outcome.popup = QApplication::activePopupWidget() != nullptr;
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            break;
        }
        case Way::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
            break;
        }
        case Way::Drop: {
            QMimeData data;
            data.setText(text);
            QWindow *window = dialog->windowHandle();
            const QPoint at = window->mapFromGlobal(box->mapToGlobal(middle));
            // The window system drops only where the drag was accepted.
            outcome.dropAccepted = QWindowSystemInterface::handleDrag(window, &data, at, Qt::CopyAction, Qt::LeftButton, {})
                                       .isAccepted();
            if (outcome.dropAccepted)
                QWindowSystemInterface::handleDrop(window, &data, at, Qt::CopyAction, Qt::LeftButton, {});
            break;
        }
        }
        outcome.text = box->text();
        dialog->cmdCancel->click();
        return true;
    });
    dlgEnableAutoDismiss::showModal(nullptr);
    if (!driver.allHandled())
        qWarning("setting dialog not answered: %s", qPrintable(driver.pending()));
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestSecondsBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!OwnXServer::whyNone().isEmpty())
            QSKIP(qPrintable(OwnXServer::whyNone()));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(QApplication::clipboard()->supportsSelection());
    }

    void textFromElsewhereIsNotTaken_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        const std::pair<Way, const char *> ways[] = {
            {Way::CtrlV, "Ctrl+V"},
            {Way::ShiftInsert, "Shift+Insert"},
            {Way::MiddleClick, "middle click on the selection"},
            {Way::ContextMenu, "context menu"},
            {Way::InputMethod, "input method"},
            {Way::Drop, "drop"},
        };
        // A number beyond 16 bits, and one the box would cut to 30.
        for (const auto &[way, name] : ways)
            for (const char *text : {"-1e40", "40000"})
                QTest::addRow("%s, \"%s\"", name, text) << way << QString::fromLatin1(text);
    }

    void textFromElsewhereIsNotTaken()
    {
        QFETCH(Way, way);
        QFETCH(QString, text);
        const Outcome outcome = offer(way, text);
        QCOMPARE(outcome.text, QStringLiteral("1"));
        QVERIFY(!outcome.popup);
        QVERIFY(!outcome.dropAccepted);
    }
};

int main(int argc, char **argv)
{
    if (const std::optional<int> code = OwnXServer::runAgainOnIt(argc, argv))
        return *code;
    QApplication app(argc, argv);
    TestSecondsBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secondsbox.moc"
