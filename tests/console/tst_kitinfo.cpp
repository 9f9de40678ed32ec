// The console's kit information tabs (Read Sensors, Miscellaneous, Bus
// Statistics, Set Switches), in-process and offscreen against the simulated
// kit in memory: what each command writes to the kit, what the tab then
// shows, and how a refusal or a silent kit ends the command.
#include "console/mainForm.h"
#include "platform/ProgramPaths.h"
#include "records/SensorsLogger.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"
#include "support/ModalDriver.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Each row runs against a fresh in-memory kit and a fresh console, built in init and torn down in
// cleanup. A test puts the kit's answers into the scenario options, opens a tab through selectTab,
// which also empties the kit's transcript, and then clicks a button. Commands run on after the
// click returns, so finished must come before a look at the result. The test then compares the
// block that reached the kit with the labels, boxes, colours and focus of the console. The failure
// rows follow the same path with a fault set first and a ModalDriver answering the message box.
constexpr int kReadSensorsTab = 3;
constexpr int kMiscellaneousTab = 4;
constexpr int kBusStatisticsTab = 7;
constexpr int kSetSwitchesTab = 9;
constexpr int kDriverTimeoutMs = 10000;

using Block = QVector<quint16>;

// The order of the array is the order of the result, and busStatistics relies on it: entries 0 to
// 7 are the Modbus counters and 8 to 11 the Zentrabus ones.
QStringList captions(const std::array<QLabel *, 12> &labels)
{
    QStringList texts;
    for (const QLabel *l : labels)
        texts << l->text();
    return texts;
}

// Names come in the order of the box array, not in the order of their bits, and the lists are
// compared in order. An expected list must therefore name Igain (0x1000) before Vgain (0x0800).
QStringList ticked(const mainForm *console)
{
    QStringList names;
    for (const QCheckBox *box : console->chkSwSettings) {
        if (box->isChecked())
            names << box->text();
    }
    return names;
}

// The control that starts a command, named so test rows can say which.
using Start = std::function<void(mainForm *)>;

} // namespace

// A test data column needs a type known to the meta-object system, and the macro has to stand at
// global scope, hence after the unnamed namespace. Block needs no such line, because Qt registers
// its vectors of known types by itself.
Q_DECLARE_METATYPE(Start)

class TestKitInfo : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so files written by one row are still there for the next.
    // Rows that look for a file must use names of their own.
    QTemporaryDir m_folder;
    std::unique_ptr<KitConnection> m_kit;
    // Not owned here: mainForm hands out its instance and unloadForm ends it. Null between tests.
    mainForm *m_console = nullptr;

    SimKitDevice &device() { return m_kit->device(); }
    // A reference into the running kit's scenario, so an assignment to an entry changes what the
    // kit answers from then on. Set entries before the command that reads them is started.
    QJsonObject &options() { return device().scenario().options; }

    // Lets every command that was started run to its end.
    bool finished()
    {
        // The tab strip is disabled in the same call that starts a command and enabled again at
        // its end, which makes it the sign of a running command. Waiting runs the event loop,
        // without which no reply would arrive. With no command running this returns true at once;
        // after ten seconds it gives up with false.
        return QTest::qWaitFor([this] { return m_console->mainAppTab->tabBar()->isEnabled(); }, kDriverTimeoutMs);
    }

    // The reverse of the busy state: one push button left disabled anywhere in the window, or a
    // cursor still in its waiting shape, makes this false.
    bool everythingUsable()
    {
        if (!m_console->mainAppTab->tabBar()->isEnabled())
            return false;
        for (const QPushButton *b : m_console->findChildren<QPushButton *>()) {
            if (!b->isEnabled())
                return false;
        }
        return m_console->cursor().shape() == Qt::ArrowCursor;
    }

    // Opening the switches tab sends a read of its own (command 274), so the wait has to come
    // before the transcript is emptied. Otherwise that read could land among the traffic of the
    // command under test. Tests that want to see this read select the tab directly instead.
    void selectTab(int tab)
    {
        m_console->mainAppTab->setCurrentIndex(tab);
        QVERIFY(finished());
        device().clearTranscript();
    }

    // The control named has the focus (a tab strip through its tab bar).
    bool hasFocus(const QString &name)
    {
        // A QTabWidget passes its focus on to its tab bar, so the focus widget is then the bar and
        // not the control named. The comparison with the focus proxy covers that case.
        QWidget *control = name == m_console->mainAppTab->objectName()
                               ? m_console->mainAppTab
                               : m_console->findChild<QWidget *>(name);
        if (!control)
            return false;
        // Asks the window for its own focus widget rather than the application, so the answer does
        // not depend on the window being the active one, which cannot be relied on offscreen.
        QWidget *focus = m_console->focusWidget();
        return focus && (focus == control || focus == control->focusProxy());
    }

    // With nothing received the index is -1, and value() then gives an empty block. The comparison
    // in the test fails with a readable message instead of reading out of bounds.
    Block lastBlock() { return device().commandsReceived().value(device().commandsReceived().size() - 1); }

private slots:
    void initTestCase() { ProgramPaths::setProgramFolder(m_folder.path()); }
    void cleanupTestCase() { ProgramPaths::setProgramFolder(QString()); }

    void init()
    {
        // The kit has to be running before the console is created, so that a command finds it. The
        // window is shown and exposed because isVisible() is false for any child of a hidden
        // window, and most tests ask for it.
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        m_console = mainForm::instance();
        m_console->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_console));
    }

    void cleanup()
    {
        // The console goes first, while the kit it talks to still exists. The logger is shared by
        // the whole process, so a log switched on by one row would otherwise go on writing in the
        // next.
        mainForm::unloadForm();
        m_console = nullptr;
        SensorsLogger::instance()->setIsEnabled(false);
        m_kit.reset();
    }

    // The request carries the last accepted voltage-source frequency while
    // it lies from 1 to 100, else 60.
    void sensorsRequestFrequency_data()
    {
        QTest::addColumn<float>("lastAcFrequency");
        QTest::addColumn<quint16>("frequencyHighWord");
        // The frequency travels as a 32-bit float in two words, high word first. 60.0 is
        // 0x42700000, so the words are 0x4270 and 0x0000; 50.0 is 0x42480000. The low word is zero
        // for all these rows, so only the high one is a column.
        QTest::newRow("no source switched on yet: 60") << 0.0f << quint16(0x4270);
        QTest::newRow("switched on at 50 Hz") << 50.0f << quint16(0x4248);
        QTest::newRow("switched on at 100 Hz: the top of the range") << 100.0f << quint16(0x42C8);
        QTest::newRow("1 Hz: the bottom of the range") << 1.0f << quint16(0x3F80);
        // 100.5 would be 0x42C9 if it were passed on, so 0x4270 shows that the value was replaced
        // by 60 and not cut down to 100 (0x42C8).
        QTest::newRow("above 100: 60") << 100.5f << quint16(0x4270);
    }

    void sensorsRequestFrequency()
    {
        QFETCH(float, lastAcFrequency);
        QFETCH(quint16, frequencyHighWord);
        selectTab(kReadSensorsTab);
        // Set in the console directly, which spares the test a voltage-source command and allows
        // values such as 100.5 that lie outside the range.
        m_console->lastAcFrequency = lastAcFrequency;
        m_console->cmdReadSensors->click();
        QVERIFY(finished());
        // The second word of a block counts the words from itself to the end: 5 here for six words
        // in all, 3 for the four-word option blocks and 2 for the three-word reads.
        QCOMPARE(lastBlock(), (Block{277, 5, 1, 15, frequencyHighWord, 0x0000}));
    }

    void sensorReadings_data()
    {
        QTest::addColumn<int>("tempCelsius");
        QTest::addColumn<int>("tripVoltageRegister");
        QTest::addColumn<double>("dcCurrentAmps");
        QTest::addColumn<double>("acVoltageVrms");
        QTest::addColumn<QString>("shown");
        // Fahrenheit is Celsius times 1.8 plus 32: 25 gives 77, printed without a decimal point,
        // and 21 gives 69.8. Current and AC voltage are printed with four decimals, so 1.23456
        // becomes 1.2346 and 119.99996 becomes 120.0000.
        QTest::newRow("a warm kit")
            << 25 << 1234 << 0.5 << 12.0
            << "Temperature Is: 25 degrees Celsius (77 degrees Fahrenheit)\r\n\r\nTrip Voltage Is: 1234 mV\r\n\r\n"
               "DC Current Is: 0.5000 Amps\r\n\r\nAC Voltage Is: 12.0000 V rms";
        QTest::newRow("a Fahrenheit with a fraction, rounded readings")
            << 21 << 24150 << 1.23456 << 119.99996
            << "Temperature Is: 21 degrees Celsius (69.8 degrees Fahrenheit)\r\n\r\nTrip Voltage Is: 24150 mV\r\n\r\n"
               "DC Current Is: 1.2346 Amps\r\n\r\nAC Voltage Is: 120.0000 V rms";
        // -40 × 1.8 + 32 is -40 again, so a lost sign shows in either scale. The trip voltage of
        // 0xFFFF must read 65535; taken as a signed word it would be -1, which is how the bus
        // counters show the same value.
        QTest::newRow("-40 is -40 in both, a trip voltage above 32767 unsigned")
            << -40 << 0xFFFF << 0.0 << 0.0
            << "Temperature Is: -40 degrees Celsius (-40 degrees Fahrenheit)\r\n\r\nTrip Voltage Is: 65535 mV\r\n\r\n"
               "DC Current Is: 0.0000 Amps\r\n\r\nAC Voltage Is: 0.0000 V rms";
    }

    void sensorReadings()
    {
        QFETCH(int, tempCelsius);
        QFETCH(int, tripVoltageRegister);
        QFETCH(double, dcCurrentAmps);
        QFETCH(double, acVoltageVrms);
        QFETCH(QString, shown);
        options()["sensors"] = QJsonObject{{"tempCelsius", tempCelsius},
                                           {"tripVoltageMv", tripVoltageRegister},
                                           {"dcCurrentAmps", dcCurrentAmps},
                                           {"acVoltageVrms", acVoltageVrms}};
        selectTab(kReadSensorsTab);
        m_console->cmdReadSensors->click();
        // Hidden while the request runs.
        QVERIFY(!m_console->lblCurrentSensorReadings->isVisible());
        // The click has returned but the event loop has not run since, so the command is still
        // waiting for its reply. This is the one moment at which the busy state can be seen
        // without a race.
        QVERIFY(!m_console->mainAppTab->tabBar()->isEnabled());
        QVERIFY(finished());
        QCOMPARE(m_console->lblCurrentSensorReadings->text(), shown);
        QVERIFY(m_console->lblCurrentSensorReadings->isVisible());
        QVERIFY(everythingUsable());
        // Polled rather than checked once, because the focus need not be back at the moment the
        // tab strip is enabled.
        QTRY_VERIFY(hasFocus(QStringLiteral("cmdReadSensors")));
    }

    // With the log on each reading is one record; off, nothing is written;
    // a log that cannot be written is named and the readings still show.
    void sensorsLog_data()
    {
        QTest::addColumn<QString>("logFile");
        QTest::addColumn<bool>("logOn");
        // A folder for each row: the files of a row stay in the shared temporary folder, and the
        // row with the log off must find none.
        QTest::newRow("log on: one record") << "on/Sensors.log" << true;
        QTest::newRow("log off: nothing written, no message") << "off/Sensors.log" << false;
        QTest::newRow("log file gone: message 334 with its name") << "gone/Sensors.log" << true;
    }

    void sensorsLog()
    {
        QFETCH(QString, logFile);
        QFETCH(bool, logOn);
        const QString path = m_folder.filePath(logFile);
        // The folder has to exist when the log is switched on, since the entry keeps its tick only
        // if the file can be opened. In the row with the log off it also makes sure that a missing
        // file is not due to a missing folder.
        QDir(m_folder.path()).mkpath(QFileInfo(path).path());
        SensorsLogger::instance()->setFileSpec(path);
        if (logOn) {
            m_console->mnuLogSensors->trigger();
            QVERIFY(m_console->mnuLogSensors->isChecked());
        }
        const bool fileGone = logFile.startsWith(QStringLiteral("gone/"));
        // Removed after the log was switched on with success, so the error arises when the reading
        // is recorded. Removed earlier, it would make the menu entry fail instead, which is a
        // different path.
        if (fileGone)
            QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
        options()["sensors"] = QJsonObject{
            {"tempCelsius", 23}, {"tripVoltageMv", 24150}, {"dcCurrentAmps", 1.5}, {"acVoltageVrms", 119.5}};
        selectTab(kReadSensorsTab);

        ModalDriver driver(kDriverTimeoutMs);
        // The answer is queued before the click. A modal box runs an event loop of its own, so
        // once it is open the test function cannot get at it.
        if (fileGone)
            driver.answerMessageBox(QMessageBox::Ok);
        m_console->cmdReadSensors->click();
        QVERIFY(finished());
        QVERIFY(driver.allHandled());
        QVERIFY(m_console->lblCurrentSensorReadings->isVisible());
        QVERIFY(m_console->lblCurrentSensorReadings->text().startsWith(QStringLiteral("Temperature Is: 23 ")));
        QVERIFY(everythingUsable());

        if (fileGone) {
            QCOMPARE(driver.messageTexts,
                     QStringList{QStringLiteral("An error occurred while attempting to access the following file:  ")
                                 + path});
            // The file and its folder are gone, so there is no record to read in this row.
            return;
        }
        QVERIFY(driver.messageTexts.isEmpty());
        QFile log(path);
        if (!logOn) {
            QVERIFY(!log.exists());
            return;
        }
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // Header, two empty lines, the record, and the end after its CR LF.
        QCOMPARE(lines.size(), 5);
        // Splitting at the line feed leaves the carriage return on the record, which is why the
        // expected text ends in one. Only the end of the line is compared; what stands before the
        // temperature is left open. 23 degrees Celsius gives 73.4 Fahrenheit.
        const QByteArray record = lines[3];
        QVERIFY2(record.endsWith("Temp (C): 23        Temp (F): 73.4      Trip Voltage(mV): 24150"
                                 "       Idc (Amps): 1.5000       Vac (rms Volts): 119.5000\r"),
                 record.constData());
    }

    // Index 0 of a pair is the on button and index 1 the off button, while the last word of the
    // block is 1 for on and 0 for off. Index and word are thus opposite, and so are the index
    // pressed and the index that gets the focus.
    void kitOptions_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<int>("index");
        QTest::addColumn<Block>("block");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("focus");
        const QColor green(0x00, 0xFF, 0x00);
        const QColor red(0xFF, 0x00, 0x00);
        QTest::newRow("power-source accuracy on")
            << "cmdPwrSrcAcc" << 0 << Block{206, 3, 1, 1} << "lblPowerSrcAccuracyStatus"
            << "Power Src Accuracy Enabled" << green << "cmdPwrSrcAcc(1)";
        QTest::newRow("power-source accuracy off")
            << "cmdPwrSrcAcc" << 1 << Block{206, 3, 1, 0} << "lblPowerSrcAccuracyStatus"
            << "Power Src Accuracy Disabled" << red << "cmdPwrSrcAcc(0)";
        QTest::newRow("help screens on")
            << "cmdTkHelpScreensEnabled" << 0 << Block{312, 3, 1, 1} << "lblTestkitHelpScreens"
            << "Local Help Screens Enabled" << green << "cmdTkHelpScreensEnabled(1)";
        QTest::newRow("help screens off")
            << "cmdTkHelpScreensEnabled" << 1 << Block{312, 3, 1, 0} << "lblTestkitHelpScreens"
            << "Local Help Screens Disabled" << red << "cmdTkHelpScreensEnabled(0)";
        QTest::newRow("inter-test wait on")
            << "cmdTkAutoTestWaitEnabled" << 0 << Block{313, 3, 1, 1} << "lblLocalInterTestWait"
            << "Local Inter-Test Wait Enabled" << green << "cmdTkAutoTestWaitEnabled(1)";
        QTest::newRow("inter-test wait off")
            << "cmdTkAutoTestWaitEnabled" << 1 << Block{313, 3, 1, 0} << "lblLocalInterTestWait"
            << "Local Inter-Test Wait Disabled" << red << "cmdTkAutoTestWaitEnabled(0)";
    }

    // Each button sends its option's block; the answer shows in the option's
    // own line in its colour, and the focus moves to the other button.
    void kitOptions()
    {
        QFETCH(QString, pair);
        QFETCH(int, index);
        QFETCH(Block, block);
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        QFETCH(QString, focus);
        selectTab(kMiscellaneousTab);
        // The buttons of a pair carry their index in the object name, as in "cmdPwrSrcAcc(0)". A
        // name that is not found gives null, which the check below catches before the click.
        auto *pressed = m_console->findChild<QPushButton *>(QStringLiteral("%1(%2)").arg(pair).arg(index));
        auto *line = m_console->findChild<QLabel *>(status);
        QVERIFY(pressed && line);
        pressed->click();
        QVERIFY(finished());
        QCOMPARE(lastBlock(), block);
        QCOMPARE(line->text(), shown);
        QVERIFY(line->isVisible());
        // A label draws its text in the WindowText colour of its palette, so this is the colour
        // the user sees.
        QCOMPARE(line->palette().color(QPalette::WindowText), colour);
        // Only this option's line shows.
        for (QLabel *other : {m_console->lblPowerSrcAccuracyStatus, m_console->lblTestkitHelpScreens,
                              m_console->lblLocalInterTestWait}) {
            if (other != line)
                QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
        }
        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(focus));

        // Another tab and back: the line is hidden again.
        m_console->mainAppTab->setCurrentIndex(kReadSensorsTab);
        // Going back is what gives the check its meaning: on a page that is not the current one
        // the line would count as not visible even if it had not been hidden.
        m_console->mainAppTab->setCurrentIndex(kMiscellaneousTab);
        QVERIFY(!line->isVisible());
    }

    void versions()
    {
        // Each register has a value of its own, so a label that reads its neighbour shows. 0xFFFE
        // is read as signed, giving -2. The version words hold the major number in the high byte
        // and the minor in the low one: 0x0305 is 3.5 and 0x0A00 is 10.0. The CRC words are shown
        // as four hex digits. The second register, 0x7777, must appear nowhere.
        device().scenario().versionRegisters = {0xFFFE, 0x7777, 0x0102, 0x0305, 0x0A00, 0x0003, 0x00AF, 0x1B7E};
        selectTab(kMiscellaneousTab);
        m_console->cmdGetVersions->click();
        QVERIFY(finished());
        // Compares the whole transcript, which proves that a single register read was made and no
        // command block sent; lastBlock would have nothing to return here.
        QCOMPARE(device().transcript(),
                 QStringList{"read fn3 40100 n=8 step=7 -> ok [FFFE 7777 0102 0305 0A00 0003 00AF 1B7E]"});
        QCOMPARE(m_console->lblTestkitVersionInfo->text(),
                 QStringLiteral("Hardware Version: -2\r\nFirmware Version: 1.2\r\nBootLoader Version: 3.5\r\n"
                                "MMI Data Version: 10.0\r\nEEProm Data Version: 0.3\r\n"
                                "Application CRC Value: 00AF\r\nBootLoader CRC Value: 1B7E"));
        QVERIFY(m_console->lblTestkitVersionInfo->isVisible());
        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(QStringLiteral("cmdGetVersions")));
    }

    // Each button fills its own group; the other keeps its captions. A
    // counter of 0xFFFF shows as -1.
    void busStatistics()
    {
        // Counters are shown as signed 16-bit numbers: 65535 becomes -1 and 32768 becomes -32768,
        // while values up to 32767 stay as they are.
        options()["busStatistics"] = QJsonObject{
            {"modbus", QJsonArray{1204, 65535, 3, 2, 1207, 1, 0, 32768}},
            {"zentrabus", QJsonArray{7, 2, 65535, 1}},
        };
        selectTab(kBusStatisticsTab);
        // Taken before the first command, so these are the captions the window was built with.
        const QStringList design = captions(m_console->lblBusCounters);
        const QStringList zentrabus = {
            "Zentrabus Command Error Count: 7", "Zentrabus Check Sum Error Count: 2",
            "Zentrabus Parity Error Count: -1", "Zentrabus Format Error Count: 1"};
        const QStringList modbus = {
            "Modbus Test Kit Mesages Received: 1204", "Modbus Broadcast Messages Received: -1",
            "Modbus Unsupported Commands Received: 3", "Modbus Exception Frames Sent: 2",
            "Modbus Frames Received with Valid CRC: 1207", "Modbus Frames Received with Invalid CRC: 1",
            "Modbus Frames Received with Invalid Length: 0", "Modbus Uart Receive Error Count: -32768"};

        // Zentrabus goes first so that the Modbus labels still have their first captions when they
        // are compared. The second command then has to leave the Zentrabus numbers standing.
        m_console->cmdGetZentrabusStatistics->click();
        QVERIFY(finished());
        QCOMPARE(lastBlock(), (Block{286, 2, 1}));
        QCOMPARE(captions(m_console->lblBusCounters), design.mid(0, 8) + zentrabus);
        QTRY_VERIFY(hasFocus(QStringLiteral("cmdGetZentrabusStatistics")));

        m_console->cmdGetModbusStatistics->click();
        QVERIFY(finished());
        QCOMPARE(lastBlock(), (Block{287, 2, 1}));
        QCOMPARE(captions(m_console->lblBusCounters), modbus + zentrabus);
        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(QStringLiteral("cmdGetModbusStatistics")));
    }

    void switchWordShown_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("shown");
        // 0x1801 is 0x1000 (Igain) + 0x0800 (Vgain) + 0x0001 (Enable Vsrc).
        QTest::newRow("0x1801: Enable Vsrc and both gains")
            << "0x1801" << QStringList{"Enable Vsrc", "Igain", "Vgain"};
        QTest::newRow("0x2000: a bit outside the masks ticks none") << "0x2000" << QStringList{};
        QTest::newRow("0x00FF: the eight low switches")
            << "0x00FF"
            << QStringList{"Enable Vsrc", "Apply Vsrc", "Test Vsrc", "Vrange", "TU Test", "Rev I", "Fwd I",
                           "Enable Isrc"};
        QTest::newRow("0x0800: Vgain alone") << "0x0800" << QStringList{"Vgain"};
        QTest::newRow("0x1000: Igain alone") << "0x1000" << QStringList{"Igain"};
        // The ten boxes cover 0x18FF, so the bits 0x0100, 0x0200, 0x0400 and those from 0x2000 up
        // are ignored here.
        QTest::newRow("0xFFFF: all ten") << "0xFFFF"
                                        << QStringList{"Enable Vsrc", "Apply Vsrc", "Test Vsrc", "Vrange",
                                                       "TU Test", "Rev I", "Fwd I", "Enable Isrc", "Igain", "Vgain"};
        QTest::newRow("0x0000: none") << "0x0000" << QStringList{};
    }

    // Selecting the tab reads the word at once; the tab strip waits for the
    // reply and then has the focus back.
    void switchWordShown()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, shown);
        // Ticks left from before are replaced by the kit's word.
        for (QCheckBox *box : m_console->chkSwSettings)
            box->setChecked(true);
        options()["switches"] = word;
        device().clearTranscript();
        // Not done through selectTab, which would wait for the reply and then wipe the very read
        // that is checked below.
        m_console->mainAppTab->setCurrentIndex(kSetSwitchesTab);
        QVERIFY(!m_console->mainAppTab->tabBar()->isEnabled());
        QVERIFY(finished());
        QCOMPARE(lastBlock(), (Block{274, 2, 1}));
        QCOMPARE(ticked(m_console), shown);
        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(QStringLiteral("mainAppTab")));
    }

    void switchWordWritten_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<quint16>("word");
        QTest::newRow("Rev I and Vgain: 0x820") << QStringList{"Rev I", "Vgain"} << quint16(0x0820);
        QTest::newRow("Igain alone: 0x1000") << QStringList{"Igain"} << quint16(0x1000);
        QTest::newRow("none: 0") << QStringList{} << quint16(0);
        QTest::newRow("all ten: 0x18FF")
            << QStringList{"Enable Vsrc", "Apply Vsrc", "Test Vsrc", "Vrange", "TU Test", "Rev I", "Fwd I",
                           "Enable Isrc", "Igain", "Vgain"}
            << quint16(0x18FF);
    }

    void switchWordWritten()
    {
        QFETCH(QStringList, ticks);
        QFETCH(quint16, word);
        // The kit starts with a word that none of the rows writes, so the ticks read back at the
        // end can come only from the word sent here.
        options()["switches"] = QStringLiteral("0x0004");
        selectTab(kSetSwitchesTab);
        for (QCheckBox *box : m_console->chkSwSettings)
            box->setChecked(ticks.contains(box->text()));
        m_console->cmdSetSwitches->click();
        QVERIFY(finished());
        QCOMPARE(lastBlock(), (Block{273, 3, 1, word}));
        // Not read back: the boxes stay as they were ticked.
        QCOMPARE(ticked(m_console), ticks);
        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(QStringLiteral("cmdSetSwitches")));
        // The kit now holds the word: selecting the tab again reads it back.
        for (QCheckBox *box : m_console->chkSwSettings)
            box->setChecked(!box->isChecked());
        // Selecting the tab that is already current changes nothing and sends nothing, so another
        // tab has to come in between. The boxes were inverted just before, and without a real read
        // they would stay wrong.
        m_console->mainAppTab->setCurrentIndex(kReadSensorsTab);
        m_console->mainAppTab->setCurrentIndex(kSetSwitchesTab);
        QVERIFY(finished());
        QCOMPARE(ticked(m_console), ticks);
    }

    void failure_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("focus");

        const QString noReplyAtResult =
            QStringLiteral("Could not locate Varnel.\r\nCheck cabling.\r\n\r\n(Command state: Getting Result of command)");
        // The text ends in the kit's result code and the command number, so a refused sensor
        // request reads "(5:277)".
        const auto refused = [](int command) {
            return QStringLiteral("Failure from Varnel while processing protected command\r\n\r\n(5:%1)").arg(command);
        };
        // The rows are built before init has made a console, so the commands are kept as functions
        // that receive the console when the test runs.
        const Start sensors = [](mainForm *c) { c->cmdReadSensors->click(); };
        const Start option = [](mainForm *c) { c->cmdTkHelpScreensEnabled[0]->click(); };
        const Start versions = [](mainForm *c) { c->cmdGetVersions->click(); };
        const Start modbus = [](mainForm *c) { c->cmdGetModbusStatistics->click(); };
        const Start readSwitches = [](mainForm *c) { c->mainAppTab->setCurrentIndex(kSetSwitchesTab); };
        const Start setSwitches = [](mainForm *c) { c->cmdSetSwitches->click(); };

        QTest::newRow("sensors: kit refuses") << kReadSensorsTab << sensors << "kit-result=5,cmd=277"
                                              << refused(277) << "cmdReadSensors";
        QTest::newRow("sensors: no reply") << kReadSensorsTab << sensors << "no-reply,cmd=277,step=4"
                                           << noReplyAtResult << "cmdReadSensors";
        QTest::newRow("help screens on: kit refuses") << kMiscellaneousTab << option << "kit-result=5,cmd=312"
                                                      << refused(312) << "cmdTkHelpScreensEnabled(1)";
        QTest::newRow("help screens on: no reply") << kMiscellaneousTab << option << "no-reply,cmd=312,step=4"
                                                   << noReplyAtResult << "cmdTkHelpScreensEnabled(1)";
        // The version read goes straight to the registers as step 7, outside the numbered steps of
        // a command block. A fault for it therefore names no command, and its message has no line
        // with the command state.
        QTest::newRow("versions: register refused, no link step")
            << kMiscellaneousTab << versions << "exception=2,step=7"
            << "Inaccessible Modbus Register.  Operation Aborted." << "cmdGetVersions";
        QTest::newRow("versions: no reply, no link step") << kMiscellaneousTab << versions << "no-reply,step=7"
                                                          << "Could not locate Varnel.\r\nCheck cabling."
                                                          << "cmdGetVersions";
        QTest::newRow("Modbus counters: kit refuses") << kBusStatisticsTab << modbus << "kit-result=5,cmd=287"
                                                      << refused(287) << "cmdGetModbusStatistics";
        QTest::newRow("Modbus counters: no reply") << kBusStatisticsTab << modbus << "no-reply,cmd=287,step=4"
                                                   << noReplyAtResult << "cmdGetModbusStatistics";
        // Here selecting the tab is itself the command, so the row has to start on another tab.
        // The focus ends on the tab strip because that is the control that started it.
        QTest::newRow("switch read on selecting the tab: kit refuses")
            << kReadSensorsTab << readSwitches << "kit-result=5,cmd=274" << refused(274) << "mainAppTab";
        QTest::newRow("switch read on selecting the tab: no reply")
            << kReadSensorsTab << readSwitches << "no-reply,cmd=274,step=4" << noReplyAtResult << "mainAppTab";
        QTest::newRow("Set Switches: kit refuses") << kSetSwitchesTab << setSwitches << "kit-result=5,cmd=273"
                                                   << refused(273) << "cmdSetSwitches";
    }

    // The failure's text in one OK box; the labels the command hid stay
    // hidden, the counters and boxes keep what they showed, and the tab is
    // usable again with the focus where a success would leave it.
    void failure()
    {
        QFETCH(int, tab);
        QFETCH(Start, start);
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        QFETCH(QString, focus);
        // 0x0021 ticks Enable Vsrc and Rev I. A state that is neither empty nor full makes boxes
        // that were cleared or all ticked by the failed command stand out.
        options()["switches"] = QStringLiteral("0x0021");
        selectTab(kSetSwitchesTab);
        const QStringList switchesBefore = ticked(m_console);
        const QStringList countersBefore = captions(m_console->lblBusCounters);
        selectTab(tab);
        // Labels shown by an earlier success.
        m_console->lblCurrentSensorReadings->show();
        m_console->lblTestkitVersionInfo->setText(QStringLiteral("earlier versions"));
        m_console->lblTestkitVersionInfo->show();

        // Added after both tab changes, as the switch read they cause would otherwise run into the
        // faults meant for command 274.
        m_kit->addFault(fault);
        ModalDriver driver(kDriverTimeoutMs);
        driver.answerMessageBox(QMessageBox::Ok);
        start(m_console);
        QVERIFY(finished());
        QVERIFY(driver.allHandled());
        QCOMPARE(driver.messageTexts, QStringList{shown});

        QVERIFY(everythingUsable());
        QTRY_VERIFY(hasFocus(focus));
        QCOMPARE(ticked(m_console), switchesBefore);
        QCOMPARE(captions(m_console->lblBusCounters), countersBefore);
        for (QLabel *line : {m_console->lblPowerSrcAccuracyStatus, m_console->lblTestkitHelpScreens,
                             m_console->lblLocalInterTestWait})
            QVERIFY2(!line->isVisible(), qPrintable(line->objectName()));
        // The rows that read the switches start on this tab too but do not hide the readings, so
        // the tab alone is not enough to pick the sensor rows.
        if (tab == kReadSensorsTab && focus == QLatin1String("cmdReadSensors"))
            QVERIFY(!m_console->lblCurrentSensorReadings->isVisible());
        if (focus == QLatin1String("cmdGetVersions")) {
            QVERIFY(!m_console->lblTestkitVersionInfo->isVisible());
            QCOMPARE(m_console->lblTestkitVersionInfo->text(), QString());
        }

        // The same command again, the kit answering this time.
        device().clearFaults();
        // Matters for the switch-read rows, which the failed command left on the switches tab:
        // without the way back the second start would change no tab and send nothing. For the
        // other rows the tab is current already.
        m_console->mainAppTab->setCurrentIndex(tab);
        QVERIFY(finished());
        start(m_console);
        QVERIFY(finished());
        QVERIFY(everythingUsable());
        // Still the one message from the first attempt, so the repeated command ended without a
        // box.
        QCOMPARE(driver.messageTexts.size(), 1);
    }
};

QTEST_MAIN(TestKitInfo)
#include "tst_kitinfo.moc"
