// The kit-service base over the real link (zero delays) and the simulated kit
// in memory: whoever held the link's completion handler before a request has
// it again once the request ends, however it ends, and a service's request
// that another replaced or that its destroyed service left behind reaches
// no one.
#include "link/KitCommandTable.h"
#include "link/KitService.h"
#include "link/zentraPrCmdForm.h"
#include "simkit/SimKitDevice.h"
#include "support/CompletionRecorder.h"
#include "support/KitConnection.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The smallest service: one command, one event per reply.
class ProbeService : public KitService
{
    Q_OBJECT

public:
    void ask(int commandId) { sendCommand(commandId); }

signals:
    void answered();

private:
    void replyReceived() override { emit answered(); }
};

void settle()
{
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
}

} // namespace

class TestKitService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KitConnection> m_kit;
    // A window's own handler, in place before any service takes the link.
    CompletionRecorder m_lender;

    zentraPrCmdForm *link() { return zentraPrCmdForm::instance(); }

private slots:
    void init()
    {
        m_kit = std::make_unique<KitConnection>(KitConnection::InMemory);
        QVERIFY(m_kit->start());
        m_lender.completions = 0;
        m_lender.failures = 0;
        link()->cmdCompleteHandler = &m_lender;
    }

    void cleanup()
    {
        link()->cmdCompleteHandler = nullptr;
        m_kit.reset();
    }

    void handlerGoesBackHoweverTheRequestEnds_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("completes");
        QTest::newRow("reply") << QString() << true;
        QTest::newRow("kit result code") << QStringLiteral("kit-result=5,cmd=298") << false;
        QTest::newRow("no reply") << QStringLiteral("no-reply,step=4") << false;
    }

    void handlerGoesBackHoweverTheRequestEnds()
    {
        QFETCH(QString, fault);
        QFETCH(bool, completes);
        if (!fault.isEmpty())
            m_kit->addFault(fault);
        ProbeService service;
        QSignalSpy answered(&service, &ProbeService::answered);
        QSignalSpy failed(&service, &KitService::handleFailedToComplete);

        service.ask(KitCommand::kStartScanner);
        QVERIFY(link()->cmdCompleteHandler != &m_lender);
        QVERIFY(completes ? answered.wait(5000) : failed.wait(5000));

        QCOMPARE(link()->cmdCompleteHandler, &m_lender);
        settle();
        QCOMPARE(answered.count() + failed.count(), 1);
        QCOMPARE(m_lender.completions + m_lender.failures, 0);
    }

    // A replaced request lends nothing: the window's handler comes back when
    // the request that replaced it ends, whichever service sent that one,
    // and the replaced request's outcome is never heard.
    void replacedRequestGivesTheFirstLenderBack_data()
    {
        QTest::addColumn<bool>("sameService");
        QTest::newRow("by another service") << false;
        QTest::newRow("by the same service") << true;
    }

    void replacedRequestGivesTheFirstLenderBack()
    {
        QFETCH(bool, sameService);
        ProbeService first;
        ProbeService other;
        ProbeService &second = sameService ? first : other;
        QSignalSpy firstAnswered(&first, &ProbeService::answered);
        QSignalSpy secondAnswered(&second, &ProbeService::answered);

        first.ask(KitCommand::kStartScanner);
        second.ask(KitCommand::kStopScanner);
        QVERIFY(secondAnswered.wait(5000));

        QCOMPARE(link()->cmdCompleteHandler, &m_lender);
        settle();
        QCOMPARE(secondAnswered.count(), 1);
        QCOMPARE(firstAnswered.count(), sameService ? 1 : 0);
        QCOMPARE(m_kit->device().commandsReceived().size(), 1);
        QCOMPARE(m_kit->device().commandsReceived().first().value(0), quint16(KitCommand::kStopScanner));
    }

    void destroyedServiceLeavesItsOutcomeToNoOne()
    {
        auto service = std::make_unique<ProbeService>();
        service->ask(KitCommand::kStartScanner);
        service.reset();

        QCOMPARE(link()->cmdCompleteHandler, nullptr);
        settle();
        QCOMPARE(m_lender.completions + m_lender.failures, 0);
        QCOMPARE(m_kit->device().commandsReceived().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKitService)
#include "tst_kitservice.moc"
