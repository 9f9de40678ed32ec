// Source calibration from the console's Calibrate tab: the step-by-step
// dialog, its frequency dialog and the restore-default buttons, in-process
// and offscreen against the simulated kit in memory.
#include "console/dlgAcVoltageFreq.h"
#include "console/mainForm.h"
#include "console/newCalibrateForm.h"
#include "link/CommonRoutines.h"
#include "link/FailureCode.h"
#include "link/zentraPrCmdForm.h"
#include "bus/motorolaConvert.h"
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "resources/MessageIds.h"
#include "resources/MessageTable.h"
#include "simkit/SimKitDevice.h"
#include "support/EventLoopWait.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"
#include "support/NoNumbers.h"
#include "support/StringsDbFile.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Block = QVector<quint16>;

constexpr int kCurrent = 1;
constexpr int kVoltage = 2;

const QVector<float> kCurrentLevels = {0.03f, 0.1f, 0.21f, 0.25f, 0.3f, 0.5f};
const QVector<float> kVoltageLevels = {0.03f, 0.07f, 0.135f, 0.15f, 0.45f, 0.7f,
                                       0.8f,  2.0f,  3.9f,   5.0f,  14.0f, 20.0f};

void putFloat(Block &block, float value)
{
    quint16 high = 0;
    quint16 low = 0;
    motorolaConvert::singleToRegisters(value, high, low);
    block << high << low;
}

Block accuracy(bool on)
{
    return {206, 3, 1, quint16(on ? 1 : 0)};
}

Block sourceOn(int mode, float level, float freq)
{
    Block b = mode == kCurrent ? Block{201, 4, 1} : Block{204, 8, 1};
    putFloat(b, level);
    if (mode == kVoltage) {
        putFloat(b, freq);
        putFloat(b, 90.0f);
    }
    return b;
}

Block sourceOff(int mode)
{
    if (mode == kCurrent)
        return {202, 2, 1};
    Block b{205, 4, 1};
    putFloat(b, 90.0f);
    return b;
}

// What a complete run sends before Calibrate is offered.
QVector<Block> pointSequence(int mode, float freq)
{
    QVector<Block> blocks{accuracy(false)};
    for (float level : mode == kCurrent ? kCurrentLevels : kVoltageLevels)
        blocks << sourceOn(mode, level, freq) << sourceOff(mode);
    blocks << accuracy(true);
    return blocks;
}

// The user at the screen: answers every message box with OK (keeping its
// text), types the frequency and the measured levels it is given (the
// pre-filled text once they run out) and at the end presses Calibrate or
// Cancel. A hook may act on the calibration dialog first. After the time-out
// every dialog is closed, so a failing test cannot hang.
class CalibrationUser : public QObject
{
public:
    enum Finish { PressCalibrate, PressCancel };

    QStringList messageTexts;
    QStringList frequencies;
    QStringList measured;
    Finish finish = PressCalibrate;
    // Commands the kit had received when Calibrate was offered; -1 never.
    qsizetype commandsWhenCalibrateOffered = -1;
    // Returns true when it acted on the dialog.
    std::function<bool(newCalibrateForm *)> hook;
    // Sees the frequency dialog before anything is typed into it.
    std::function<void(dlgAcVoltageFreq *)> frequencyShown;
    bool timedOut = false;

    explicit CalibrationUser(const SimKitDevice &device, int timeoutMs = 15000)
        : m_device(device), m_deadline(QDateTime::currentMSecsSinceEpoch() + timeoutMs)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &CalibrationUser::poll);
        m_timer.start();
    }

    // Pressed from the event loop, not from inside the poll: a button that
    // opens a message box would otherwise keep the poll from answering it.
    void press(QAbstractButton *button)
    {
        m_pressPending = true;
        QTimer::singleShot(0, button, [this, button] {
            m_pressPending = false;
            button->click();
        });
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_pressPending)
            return;
        if (QDateTime::currentMSecsSinceEpoch() > m_deadline) {
            timedOut = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messageTexts << box->text();
            press(box->button(QMessageBox::Ok));
            // A desktop's window system activates the window under a box
            // that closes; the offscreen platform does not, so it is done
            // here as the desktop would.
            if (QWidget *under = box->parentWidget())
                QTimer::singleShot(0, under, [under] { under->window()->activateWindow(); });
        } else if (modal->findChild<QMessageBox *>()) {
            // A box answered in this pass has not yet returned from its
            // exec(): its window goes on (a refused entry gets its text
            // back) only then, and is not acted on before.
            return;
        } else if (auto *freq = qobject_cast<dlgAcVoltageFreq *>(modal)) {
            if (frequencyShown)
                frequencyShown(freq);
            if (!frequencies.isEmpty())
                freq->txtAcVoltageCalFreq->setText(frequencies.takeFirst());
            press(freq->OKButton);
        } else if (auto *dialog = qobject_cast<newCalibrateForm *>(modal)) {
            if (hook && hook(dialog))
                return;
            if (dialog->cmdOK->isEnabled()) {
                // A null text keeps what the box was given.
                const QString text = measured.isEmpty() ? QString() : measured.takeFirst();
                if (!text.isNull())
                    dialog->txtMeasuredLevel->setText(text);
                press(dialog->cmdOK);
            } else if (dialog->cmdDoCalibration->isEnabled()) {
                commandsWhenCalibrateOffered = m_device.commandsReceived().size();
                press(finish == PressCalibrate ? dialog->cmdDoCalibration : dialog->cmdCancel);
            }
        }
    }

    const SimKitDevice &m_device;
    QTimer m_timer;
    qint64 m_deadline;
    bool m_pressPending = false;
};

QString message(int id)
{
    return MessageTable::text(id);
}

} // namespace

class TestCalibration : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitConnection> m_kit;
    mainForm *m_console = nullptr;

    SimKitDevice &device() { return m_kit->device(); }
    const QVector<Block> &sent() { return device().commandsReceived(); }

    void setCalibrationReply(int mode, int code)
    {
        QJsonObject calibration = device().scenario().options.value("calibration").toObject();
        calibration[mode == kCurrent ? "currentReply" : "voltageReply"] = code;
        device().scenario().options["calibration"] = calibration;
    }

    // Presses "Set new ... calibration" and returns once the dialog has gone.
    void runNewCalibration(int mode, CalibrationUser &user)
    {
        (mode == kCurrent ? m_console->cmdDoNewCurrentCalibrate : m_console->cmdDoNewVoltageCalibrate)->click();
        QVERIFY2(!user.timedOut, qPrintable(QStringLiteral("dialog timed out; boxes: ")
                                            + user.messageTexts.join(QStringLiteral(" | "))));
        QVERIFY(!newCalibrateForm::instance()->isVisible());
    }

    QLabel *statusLabel(int mode)
    {
        return mode == kCurrent ? m_console->lblCurrentSrcCalStatus : m_console->lblVoltageSrcCalStatus;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        ProgramPaths::setProgramFolder(m_folder->path());
        std::array<QStringList, 9> sets;
        for (QStringList &set : sets)
            set = QStringList{QStringLiteral("item")};
        sets[7] = QStringList{QStringLiteral("SOURCE OVERLOAD")};
        QVERIFY(StringsDbFile::write(ProgramPaths::filePath(QStringLiteral("str.db")), sets, {44}));
        testkitStringMgr::resetForTests();
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        dlgAcVoltageFreq::instance()->currCalFreq = 60.0f;
        m_console = mainForm::instance();
        m_console->show();
        m_console->mainAppTab->setCurrentIndex(0);
    }

    void cleanup()
    {
        mainForm::unloadForm();
        m_console = nullptr;
        m_kit.reset();
        ProgramPaths::setProgramFolder(QString());
        m_folder.reset();
    }

    // Accuracy off, each point switched on and (after the entry) off again,
    // accuracy on: then Calibrate is offered and sends the table of levels
    // applied and levels typed.
    void completeRunSendsTheTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<int>("commandsBeforeCalibrate");
        QTest::newRow("current source") << kCurrent << QString() << 14;
        QTest::newRow("voltage source at the frequency proposed") << kVoltage << QString() << 26;
        QTest::newRow("voltage source at 50 Hz") << kVoltage << QStringLiteral("50") << 26;
    }
    void completeRunSendsTheTable()
    {
        QFETCH(int, mode);
        QFETCH(QString, frequency);
        QFETCH(int, commandsBeforeCalibrate);
        const QVector<float> &applied = mode == kCurrent ? kCurrentLevels : kVoltageLevels;
        const float freq = frequency.isEmpty() ? 60.0f : frequency.toFloat();

        CalibrationUser user(device());
        if (!frequency.isEmpty())
            user.frequencies << frequency;
        // The first point keeps the pre-filled text: the applied level.
        QVector<float> typed{applied.first()};
        user.measured << QString();
        for (int i = 1; i < applied.size(); ++i) {
            user.measured << GenPurposeFormatRoutines::plainNumberText(applied[i] * 1.02f + 0.001f * i);
            typed << user.measured.last().toFloat();
        }
        const QStringList typedTexts = QStringList{GenPurposeFormatRoutines::plainNumberText(applied.first())}
                                       + user.measured.mid(1);
        runNewCalibration(mode, user);

        QCOMPARE(user.commandsWhenCalibrateOffered, qsizetype(commandsBeforeCalibrate));
        QCOMPARE(sent().mid(0, commandsBeforeCalibrate), pointSequence(mode, freq));
        Block table = mode == kCurrent ? Block{211, quint16(4 * applied.size() + 3), 1, quint16(applied.size())}
                                       : Block{213, quint16(4 * applied.size() + 5), 1, quint16(applied.size())};
        if (mode == kVoltage)
            putFloat(table, freq);
        for (float level : applied)
            putFloat(table, level);
        for (float level : typed)
            putFloat(table, level);
        QCOMPARE(sent().size(), commandsBeforeCalibrate + 1);
        QCOMPARE(sent().last(), table);
        QCOMPARE(user.messageTexts, QStringList{message(MsgId::kNewCalibrationSettingsApplied)});
        newCalibrateForm *dialog = newCalibrateForm::instance();
        for (int i = 0; i < applied.size(); ++i)
            QCOMPARE(dialog->lblMeasured[i]->text(), typedTexts[i]);
        if (mode == kVoltage) {
            QCOMPARE(dialog->lblVoltageCalFreq->text(),
                     QStringLiteral("Cal Freq: ") + GenPurposeFormatRoutines::plainNumberText(freq) + QStringLiteral(" Hz"));
            // The next voltage calibration of the run proposes the frequency accepted.
            QCOMPARE(dlgAcVoltageFreq::instance()->currCalFreq, freq);
        }
    }

    // The kit's answer to the table, as the dialog's box and the tab's
    // status label show it.
    void calibrationReply_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("statusText"); // empty: the label stays hidden
        const QString applied = QStringLiteral("New Calibration Settings Applied");
        const QString source = QStringLiteral("Calibration Source Failure");
        const QString sensor = QStringLiteral("Calibration Sensor Failure");
        QTest::newRow("current applied") << kCurrent << 0 << applied
                                         << QStringLiteral("New Current Calibration Settings Applied");
        QTest::newRow("current source failure") << kCurrent << 1 << source << QString();
        QTest::newRow("current sensor failure") << kCurrent << 2 << sensor << QString();
        QTest::newRow("current unknown code") << kCurrent << 3 << source << QString();
        QTest::newRow("voltage applied") << kVoltage << 0 << applied
                                         << QStringLiteral("New Voltage Calibration Settings Applied");
        QTest::newRow("voltage source failure") << kVoltage << 1 << source << QString();
        QTest::newRow("voltage sensor failure") << kVoltage << 2 << sensor << QString();
        QTest::newRow("voltage unknown code") << kVoltage << 0x7F << source << QString();
    }
    void calibrationReply()
    {
        QFETCH(int, mode);
        QFETCH(int, reply);
        QFETCH(QString, boxText);
        QFETCH(QString, statusText);
        setCalibrationReply(mode, reply);
        // A status left from before must not stand for this calibration.
        m_console->showCalStatus(mode, true);

        CalibrationUser user(device());
        runNewCalibration(mode, user);

        QCOMPARE(user.messageTexts, QStringList{boxText});
        QCOMPARE(statusLabel(mode)->isVisible(), !statusText.isEmpty());
        if (!statusText.isEmpty()) {
            QCOMPARE(statusLabel(mode)->text(), statusText);
            QCOMPARE(statusLabel(mode)->palette().color(QPalette::WindowText), QColor(Qt::black));
        }
    }

    // Qt activates the dialog again when a message box over it closes: the
    // sequence must not take that for its start. Here a refused entry's box
    // closes while the first point waits for its measured level.
    void messageBoxClosingDoesNotAdvance()
    {
        CalibrationUser user(device());
        int prompts = 0;
        qsizetype sentAtPrompt[2] = {-1, -1};
        QString textAfterRefusal;
        user.hook = [&](newCalibrateForm *dialog) {
            if (!dialog->cmdOK->isEnabled())
                return false;
            sentAtPrompt[prompts] = sent().size();
            if (prompts++ == 0) {
                dialog->txtMeasuredLevel->setText(QStringLiteral("0.03 A"));
                user.press(dialog->cmdOK);
            } else {
                textAfterRefusal = dialog->txtMeasuredLevel->text();
                user.press(dialog->cmdCancel);
            }
            return true;
        };
        runNewCalibration(kCurrent, user);

        QCOMPARE(user.messageTexts, QStringList{QStringLiteral("You must enter a real number for this value")});
        QCOMPARE(sentAtPrompt[1], sentAtPrompt[0]);
        QCOMPARE(textAfterRefusal, QString());
        // Cancel then ends the point: source off, accuracy on, no table.
        QCOMPARE(sent(), (QVector<Block>{accuracy(false), sourceOn(kCurrent, 0.03f, 0), sourceOff(kCurrent),
                                         accuracy(true)}));
    }

    void measuredLevelThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.031 taken") << QStringLiteral("0.031") << true;
        for (const QString &text : kNoNumbers)
            QTest::addRow("\"%s\"", qPrintable(text)) << text << false;
    }

    // A measured level must be a finite Single: anything else gets 272 and
    // an empty box, the point stays, and nothing goes to the kit.
    void measuredLevelThatIsNoNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        CalibrationUser user(device());
        user.finish = CalibrationUser::PressCancel;
        bool entered = false;
        QStringList shown;
        QString boxAfter;
        qsizetype transactions = -1;
        user.hook = [&](newCalibrateForm *dialog) {
            if (!dialog->cmdOK->isEnabled())
                return false;
            if (entered) {
                user.press(dialog->cmdCancel);
                return true;
            }
            entered = true;
            ModalDriver driver(5000);
            if (!accepted)
                driver.answerMessageBox(QMessageBox::Ok);
            const qsizetype before = device().transcript().size();
            dialog->txtMeasuredLevel->setText(text);
            dialog->cmdOK->click();
            // Enough for the source-off an accepted level sends to reach the
            // kit (the accepted row shows it does).
            EventLoopWait::passes();
            transactions = device().transcript().size() - before;
            shown = driver.messageTexts;
            boxAfter = dialog->txtMeasuredLevel->text();
            return true;
        };
        runNewCalibration(kCurrent, user);

        QCOMPARE(shown, accepted ? QStringList() : QStringList{message(MsgId::kEnterRealNumberValue)});
        QCOMPARE(user.messageTexts, QStringList());
        QCOMPARE(transactions > 0, accepted);
        newCalibrateForm *dialog = newCalibrateForm::instance();
        if (accepted) {
            QCOMPARE(dialog->lblMeasured[0]->text(), text);
            QCOMPARE(sent().mid(0, 3), (QVector<Block>{accuracy(false), sourceOn(kCurrent, 0.03f, 0), sourceOff(kCurrent)}));
        } else {
            QCOMPARE(boxAfter, QString());
            QCOMPARE(dialog->lblMeasured[0]->text(), QStringLiteral(" "));
            // The Cancel that followed ends the same point: no second point.
            QCOMPARE(sent(), (QVector<Block>{accuracy(false), sourceOn(kCurrent, 0.03f, 0), sourceOff(kCurrent),
                                             accuracy(true)}));
        }
    }

    // The point being measured is the row shown in swapped colours.
    void currentPointIsHighlighted()
    {
        CalibrationUser user(device());
        user.finish = CalibrationUser::PressCancel;
        QList<int> highlighted;
        user.hook = [&](newCalibrateForm *dialog) {
            if (!dialog->cmdOK->isEnabled())
                return false;
            const QColor text = dialog->palette().color(QPalette::ButtonText);
            for (int i = 0; i < newCalibrateForm::kRowCount; ++i) {
                const bool swapped = dialog->lblApplied[i]->palette().color(QPalette::Window) == text
                                     && dialog->lblMeasured[i]->palette().color(QPalette::Window) == text;
                if (swapped)
                    highlighted << i;
            }
            return false;
        };
        runNewCalibration(kCurrent, user);
        QCOMPARE(highlighted, (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    // Enter in the entry box moves the focus to OK without pressing it.
    void enterMovesTheFocusToOk()
    {
        CalibrationUser user(device());
        bool done = false;
        qsizetype sentBefore = -1;
        qsizetype sentAfter = -1;
        QWidget *focusAfter = nullptr;
        user.hook = [&](newCalibrateForm *dialog) {
            if (done || !dialog->cmdOK->isEnabled())
                return false;
            done = true;
            sentBefore = sent().size();
            QTest::keyClick(dialog->txtMeasuredLevel, Qt::Key_Return);
            EventLoopWait::passes();
            sentAfter = sent().size();
            focusAfter = dialog->focusWidget();
            user.press(dialog->cmdCancel);
            return true;
        };
        runNewCalibration(kCurrent, user);
        QCOMPARE(sentAfter, sentBefore);
        QCOMPARE(focusAfter, newCalibrateForm::instance()->cmdOK);
    }

    // Cancel during a point switches the source off and the accuracy on and
    // sends no table; Cancel once Calibrate is offered closes at once.
    void cancel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pointsMeasured"); // -1: every point, Cancel instead of Calibrate
        QTest::newRow("current, at the first point") << kCurrent << 0;
        QTest::newRow("voltage, at point 4") << kVoltage << 3;
        QTest::newRow("current, instead of Calibrate") << kCurrent << -1;
        QTest::newRow("voltage, instead of Calibrate") << kVoltage << -1;
    }
    void cancel()
    {
        QFETCH(int, mode);
        QFETCH(int, pointsMeasured);
        const QVector<float> &applied = mode == kCurrent ? kCurrentLevels : kVoltageLevels;
        CalibrationUser user(device());
        user.finish = CalibrationUser::PressCancel;
        int prompts = 0;
        user.hook = [&](newCalibrateForm *dialog) {
            if (pointsMeasured < 0 || !dialog->cmdOK->isEnabled() || prompts++ < pointsMeasured)
                return false;
            user.press(dialog->cmdCancel);
            return true;
        };
        m_console->showCalStatus(mode, true);
        runNewCalibration(mode, user);

        QVector<Block> expected;
        if (pointsMeasured < 0) {
            expected = pointSequence(mode, 60.0f);
        } else {
            expected = pointSequence(mode, 60.0f).mid(0, 1 + 2 * pointsMeasured);
            expected << sourceOn(mode, applied[pointsMeasured], 60.0f) << sourceOff(mode) << accuracy(true);
        }
        QCOMPARE(sent(), expected);
        QCOMPARE(user.messageTexts, QStringList());
        QVERIFY(!statusLabel(mode)->isVisible());
    }

    // A failure of the link or a refusal of the kit: its text, the dialog
    // closes and sends nothing more (the kit may keep its source on), the
    // tab's status stays hidden and the console is usable.
    void failureAbortsTheCalibration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<int>("lastCommand");
        const QString noReply = CommonRoutines::buildErrorMessage(FailureCode::kNoReply, zentraPrCmdForm::StepSendCommand);
        QTest::newRow("no reply to accuracy off") << kCurrent << QStringLiteral("no-reply,cmd=206") << noReply << -1;
        QTest::newRow("no reply to the third source off")
            << kVoltage << QStringLiteral("no-reply,cmd=205,step=2,from=3") << noReply << 204;
        QTest::newRow("no reply to the table") << kCurrent << QStringLiteral("no-reply,cmd=211") << noReply << 206;
        QTest::newRow("kit refuses the current source")
            << kCurrent << QStringLiteral("kit-error=44,cmd=201")
            << QStringLiteral("Error setting current source:  44 SOURCE OVERLOAD") << 201;
        QTest::newRow("kit refuses the voltage source at point 5")
            << kVoltage << QStringLiteral("kit-error=44,cmd=204,from=5")
            << QStringLiteral("Error setting voltage source: 44 SOURCE OVERLOAD") << 204;
    }
    void failureAbortsTheCalibration()
    {
        QFETCH(int, mode);
        QFETCH(QString, fault);
        QFETCH(QString, boxText);
        QFETCH(int, lastCommand);
        m_kit->addFault(fault);
        CalibrationUser user(device());
        runNewCalibration(mode, user);

        QCOMPARE(user.messageTexts, QStringList{boxText});
        const qsizetype sentAtClose = sent().size();
        EventLoopWait::passes(50);
        QCOMPARE(sent().size(), sentAtClose);
        QCOMPARE(sent().isEmpty() ? -1 : int(sent().last().value(0)), lastCommand);
        QVERIFY(!statusLabel(mode)->isVisible());
        QVERIFY(m_console->cmdDoNewCurrentCalibrate->isEnabled());
        QVERIFY(m_console->mainAppTab->tabBar()->isEnabled());
    }

    // The frequency dialog keeps the last value it accepted and can be left
    // only with one from 1 to 100.
    void frequencyBounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lowest") << QStringLiteral("1") << true;
        QTest::newRow("highest") << QStringLiteral("100") << true;
        QTest::newRow("fraction") << QStringLiteral("42.5") << true;
        QTest::newRow("just below") << QStringLiteral("0.99") << false;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("just above") << QStringLiteral("100.01") << false;
        QTest::newRow("negative") << QStringLiteral("-50") << false;
        QTest::newRow("letters") << QStringLiteral("fifty") << false;
        QTest::newRow("empty") << QString() << false;
        for (const QString &text : kNoNumbers) {
            if (!text.isEmpty())
                QTest::addRow("\"%s\"", qPrintable(text)) << text << false;
        }
    }
    void frequencyBounds()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        dlgAcVoltageFreq *dialog = dlgAcVoltageFreq::instance();
        dialog->currCalFreq = 55.0f;
        CalibrationUser user(device());
        user.frequencies << text << QStringLiteral("45");
        QStringList shown;
        user.frequencyShown = [&shown](dlgAcVoltageFreq *d) {
            shown << d->txtAcVoltageCalFreq->text() + QLatin1Char('|') + d->txtAcVoltageCalFreq->selectedText();
        };
        dialog->showModal(m_console);
        QVERIFY(!user.timedOut);
        QVERIFY(!dialog->isVisible());

        if (accepted) {
            QCOMPARE(user.messageTexts, QStringList());
            QCOMPARE(dialog->currCalFreq, text.toFloat());
        } else {
            QCOMPARE(user.messageTexts,
                     QStringList{QStringLiteral("For AC voltage source frequency, you must enter a value between 1 and 100")});
            // The last accepted value, all of it selected, then 45 accepted.
            QCOMPARE(shown.size(), 2);
            QVERIFY(shown[0].startsWith(QStringLiteral("55|")));
            QCOMPARE(shown[1], QStringLiteral("55|55"));
            QCOMPARE(dialog->currCalFreq, 45.0f);
        }
    }

    // Restoring a default calibration runs as a console command: its block,
    // the tab's status line, and the console usable again.
    void restoreDefault_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("statusText"); // empty: a failure, the label hidden
        QTest::newRow("current") << kCurrent << QString() << QStringLiteral("Default Current Calibration Restored");
        QTest::newRow("voltage") << kVoltage << QString() << QStringLiteral("Default Voltage Calibration Restored");
        QTest::newRow("current, no reply") << kCurrent << QStringLiteral("no-reply,cmd=209,step=4") << QString();
        QTest::newRow("voltage, no reply") << kVoltage << QStringLiteral("no-reply,cmd=210,step=4") << QString();
    }
    void restoreDefault()
    {
        QFETCH(int, mode);
        QFETCH(QString, fault);
        QFETCH(QString, statusText);
        if (!fault.isEmpty())
            m_kit->addFault(fault);
        m_console->showCalStatus(mode, true);
        QPushButton *button = mode == kCurrent ? m_console->cmdDoDefCurrentCalibrate : m_console->cmdDoDefVoltageCalibrate;
        CalibrationUser user(device());
        button->click();
        QVERIFY(!button->isEnabled());
        QVERIFY(!statusLabel(mode)->isVisible());
        QTRY_VERIFY(button->isEnabled());

        QCOMPARE(sent().size(), 1);
        QCOMPARE(sent().first(), (Block{quint16(mode == kCurrent ? 209 : 210), 2, 1}));
        QCOMPARE(statusLabel(mode)->isVisible(), !statusText.isEmpty());
        if (statusText.isEmpty()) {
            QCOMPARE(user.messageTexts, QStringList{CommonRoutines::buildErrorMessage(
                                            FailureCode::kNoReply, zentraPrCmdForm::StepGetResult)});
        } else {
            QCOMPARE(user.messageTexts, QStringList());
            QCOMPARE(statusLabel(mode)->text(), statusText);
        }
        QCOMPARE(mainForm::tag(button), QStringLiteral("0"));
        QVERIFY(m_console->mainAppTab->tabBar()->isEnabled());
    }

    void showCalStatus_data()
    {
        QTest::addColumn<int>("calType");
        QTest::addColumn<bool>("successful");
        QTest::addColumn<bool>("currentShown");
        QTest::addColumn<bool>("voltageShown");
        QTest::newRow("current applied") << 1 << true << true << true;
        QTest::newRow("current rejected") << 1 << false << false << true;
        QTest::newRow("voltage applied") << 2 << true << true << true;
        QTest::newRow("voltage rejected") << 2 << false << true << false;
        QTest::newRow("other type applied") << 3 << true << true << true;
        QTest::newRow("other type rejected") << 0 << false << true << true;
    }
    void showCalStatus()
    {
        QFETCH(int, calType);
        QFETCH(bool, successful);
        QFETCH(bool, currentShown);
        QFETCH(bool, voltageShown);
        for (QLabel *l : {m_console->lblCurrentSrcCalStatus, m_console->lblVoltageSrcCalStatus}) {
            l->setText(QStringLiteral("before"));
            l->show();
        }
        m_console->showCalStatus(calType, successful);
        QCOMPARE(m_console->lblCurrentSrcCalStatus->isVisible(), currentShown);
        QCOMPARE(m_console->lblVoltageSrcCalStatus->isVisible(), voltageShown);
        const QString expected[] = {QStringLiteral("before"), QStringLiteral("New Current Calibration Settings Applied"),
                                    QStringLiteral("New Voltage Calibration Settings Applied")};
        QCOMPARE(m_console->lblCurrentSrcCalStatus->text(), expected[calType == 1 && successful ? 1 : 0]);
        QCOMPARE(m_console->lblVoltageSrcCalStatus->text(), expected[calType == 2 && successful ? 2 : 0]);
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
