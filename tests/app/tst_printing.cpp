// The document window's Print command against a print server of the test's
// own: what reaches the print system, and what the user is told when there is
// no printer or the printer's queue will not take the job. The server must
// run: without it nothing here is shown, so the test fails.
#include "app/TripTestDataView.h"
#include "platform/ProgramPaths.h"
#include "records/TkStoredTestFileData.h"
#include "support/ModalDriver.h"
#include "support/PrintServer.h"
#include "support/StringsDbFile.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Printer situation a data row asks for, which setQueue() turns into calls on the print server.
// Refusing still has a default queue, so it reaches the printing error and not the "no printer"
// message that None gives.
enum class Queue { None, Accepting, Refusing };

constexpr int kJobMs = 30000;

} // namespace

// Lets QTest::addColumn and QFETCH carry a Queue in a QVariant. The macro has to stand outside any
// namespace and ahead of the first use as a column type.
Q_DECLARE_METATYPE(Queue)

class TestPrinting : public QObject
{
    Q_OBJECT

public:
    // Only a reference to the server is kept, so the server must outlive this object; main()
    // declares it first for that reason.
    explicit TestPrinting(PrintServer &server)
        : m_server(server)
    {
    }

private:
    PrintServer &m_server;
    QTemporaryDir m_folder;
    // Turns null by itself when the window is destroyed, so cleanup() can delete it without the
    // risk of a second delete.
    QPointer<TripTestDataView> m_view;

    bool setQueue(Queue queue, QString *why)
    {
        switch (queue) {
        case Queue::None:
            return m_server.removeQueue(why);
        case Queue::Accepting:
            return m_server.addDefaultQueue(why);
        case Queue::Refusing:
            // The queue has to exist before it can be told to refuse; when adding it fails, the
            // second call is skipped and the result is false.
            return m_server.addDefaultQueue(why) && m_server.setAcceptingJobs(false, why);
        }
        return false;
    }

    // The text of a PDF's pages, one line each, blanks run together.
    QString pdfText(const QByteArray &pdf)
    {
        const QString file = m_folder.filePath(QStringLiteral("job.pdf"));
        QFile out(file);
        // A short write counts as a failure too. Failures come back as text in angle brackets, so
        // the caller's search for expected words fails and prints the reason.
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
            return QStringLiteral("<cannot write %1>").arg(file);
        // Closing flushes the buffered bytes before pdftotext opens the file by its name.
        out.close();
        QProcess extract;
        extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!extract.waitForFinished(20000) || extract.exitCode() != 0)
            return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(extract.readAllStandardError()));
        // Line breaks count as blanks here, so the whole page becomes one line and a phrase is
        // found whatever the column spacing.
        return QString::fromUtf8(extract.readAllStandardOutput()).simplified();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A failure in initTestCase() keeps Qt Test from running any of the test functions.
        QVERIFY2(m_server.start(&why), qPrintable(QStringLiteral("no print server: ") + why));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is not installed");
        QVERIFY(m_folder.isValid());
        ProgramPaths::setProgramFolder(m_folder.path());
        QVERIFY(StringsDbFile::installTwoPerSet());
    }

    // Runs after each row, also when a check returned early; deleting a null pointer does nothing.
    void cleanup() { delete m_view.data(); }

    void cleanupTestCase()
    {
        m_server.stop();
        ProgramPaths::setProgramFolder(QString());
    }

    void printMenuEntry_data()
    {
        QTest::addColumn<Queue>("queue");
        QTest::addColumn<QString>("message");
        QTest::newRow("no default printer: request ignored")
            << Queue::None << QStringLiteral("No printer is installed for your system.  Printing request ignored.");
        QTest::newRow("default queue takes the job: the window printed, nothing said") << Queue::Accepting << QString();
        QTest::newRow("default queue refuses jobs: print aborted")
            << Queue::Refusing
            << QStringLiteral("An error occurred while attempting to print.\t\r\nThe print operation has been aborted.");
    }

    void printMenuEntry()
    {
        QFETCH(Queue, queue);
        QFETCH(QString, message);
        QString why;
        QVERIFY2(setQueue(queue, &why), qPrintable(why));

        TkStoredTestFileData data;
        data.theBreaker().setBreakerFamily(1);
        data.theBreaker().setSerialNum(QStringLiteral("  PRN 5"));
        m_view = new TripTestDataView;
        m_view->displayTestFileFromTestkit(data);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        m_view->txtAnnotate->setFocus();
        // This text goes in through the widget and not through the data record, so finding it on
        // the page proves that the window's present contents were printed.
        QTest::keyClicks(m_view->txtAnnotate, QStringLiteral("Typed at the desk"));

        // Counted before the print request, so that a job from an earlier row is not taken for the
        // new one.
        const qsizetype jobsBefore = m_server.printedJobs().size();
        ModalDriver driver(10000);
        if (!message.isEmpty())
            driver.answerMessageBox(QMessageBox::Ok);
        m_view->menuEntryPrint->trigger();
        QVERIFY2(driver.allHandled(), qPrintable(QStringLiteral("no message box: ") + driver.pending()));
        // The whole list is compared, so a second box fails the row, as does any box when the
        // queue accepts.
        QCOMPARE(driver.messageTexts, message.isEmpty() ? QStringList() : QStringList{message});
        if (queue != Queue::Accepting)
            return;

        const std::optional<QByteArray> job = m_server.waitForJob(jobsBefore, kJobMs);
        QVERIFY2(job, qPrintable(QStringLiteral("no job printed\n") + m_server.logTail()));
        QVERIFY2(job->startsWith("%PDF-"), job->left(64).constData());
        const QString page = pdfText(*job);
        for (const char *expected : {"Circuit Breaker Parameters:", "S1 one", "PRN 5", "Comments:", "Typed at the desk"}) {
            QVERIFY2(page.contains(QLatin1String(expected)),
                     qPrintable(QStringLiteral("missing %1 in: %2").arg(QLatin1String(expected), page)));
        }
    }
};

int main(int argc, char **argv)
{
    // Declared first, so it is destroyed last, after the test and the application that use it.
    PrintServer server;
    server.serveThisProcess();
    QApplication app(argc, argv);
    TestPrinting test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printing.moc"
