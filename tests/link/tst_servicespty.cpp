// A device service over the real stack (command link with its real timers,
// serial register bus, Qt's Modbus RTU client) against the simulated kit on
// a pseudo-terminal: the current source switched on with the default
// scenario, whose kit reads its current 0.5 % high.
#include "link/CurrentSrc.h"
#include "simkit/SimKitDevice.h"
#include "support/KitConnection.h"

#include <QtTest>

#include <memory>

class TestServicesPty : public QObject
{
    Q_OBJECT

private slots:
    void currentSourceOn()
    {
        KitConnection kit;
        QString error;
        QVERIFY2(kit.start(&error), qPrintable(error));

        CurrentSrc source;
        QSignalSpy enabled(&source, &CurrentSrc::enabled);
        QSignalSpy failed(&source, &CurrentSrc::handleFailedToComplete);
        QEventLoop loop;
        connect(&source, &CurrentSrc::enabled, &loop, &QEventLoop::quit);
        connect(&source, &CurrentSrc::handleFailedToComplete, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        source.enable(1.5f);
        loop.exec();

        QCOMPARE(failed, QList<QList<QVariant>>{});
        QCOMPARE(enabled.size(), 1);
        QCOMPARE(enabled.first().at(0).toInt(), 0);
        QCOMPARE(enabled.first().at(1).toFloat(), 1.5075f);
        QCOMPARE(kit.device().commandsReceived(),
                 (QVector<QVector<quint16>>{{0x00C9, 0x0004, 0x0001, 0x3FC0, 0x0000}}));
    }
};

QTEST_GUILESS_MAIN(TestServicesPty)
#include "tst_servicespty.moc"
