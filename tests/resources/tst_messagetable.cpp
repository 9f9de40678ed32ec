/*
 * Checks the message texts that MessageTable serves by id from a text file compiled in as a
 * resource. Some tests ask MessageTable itself and compare whole texts byte by byte, or ask for
 * ids it does not hold. The others read the raw table and the header with the named ids, and check
 * that lines are well formed, ids are unique and each name leads to the text its comment
 * announces.
 */
#include "resources/MessageTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestMessageTable : public QObject
{
    Q_OBJECT

private slots:
    void textsKeepTheirLayout_data();
    void textsKeepTheirLayout();
    void absentIdIsAnErrorWithEmptyText();
    void tableFileIsWellFormed();
    void everyNamedIdExistsWithItsText();
};

// The rows cover what trimming or reformatting would destroy: tabs before breaks, empty lines,
// outer and double blanks. A table line may hold no tab inside its text and ends at its line
// break, so tabs and breaks cannot stand literally in the file; MessageTable has to produce them.
void TestMessageTable::textsKeepTheirLayout_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("tab before each break")
        << 328 << QByteArray("The data received from the Varnel\t\r\nis not correctly formatted for "
                             "this version\t\r\nof the application.  Processing aborted.");
    QTest::newRow("ends in an empty line")
        << 319 << QByteArray("The following error occurred\t\r\nat the Varnel:\t\r\n\t\r\n");
    QTest::newRow("empty line inside")
        << 353 << QByteArray("Are you sure you want to purge this Test File from\t\r\nthe Varnel?\t\r\n"
                             "\t\r\nPress <OK> to continue or <Cancel> to abort.");
    QTest::newRow("two trailing blanks") << 250 << QByteArray("Error setting current source:  ");
    QTest::newRow("one trailing blank") << 188 << QByteArray("Command state: ");
    QTest::newRow("leading blank")
        << 325 << QByteArray(" Invalid PickList List Id processed by application.  Processing Aborted.");
    QTest::newRow("leading blank and quotes")
        << 349 << QByteArray(" 'Close Breaker' Warning message settings");
    QTest::newRow("double blank inside")
        << 196 << QByteArray("Inaccessible Modbus Register.  Operation Aborted.");
    QTest::newRow("single character") << 208 << QByteArray(":");
    QTest::newRow("spelling kept") << 280 << QByteArray("Modbus Test Kit Mesages Received: ");
    QTest::newRow("parenthesis inside") << 167 << QByteArray("I(rms) Level:");
    QTest::newRow("first id") << 101 << QByteArray("Circuit Breaker Parameters:");
    QTest::newRow("last id")
        << 364 << QByteArray("The file you selected does not appear to\t\r\ncontain properly formatted "
                             "Test File data.\t\r\nThe input operation has been aborted.");
}

void TestMessageTable::textsKeepTheirLayout()
{
    QFETCH(int, id);
    QFETCH(QByteArray, bytes);

    // Asked first, so that an id that is not in the table fails here and not as a difference
    // between texts.
    QVERIFY(MessageTable::contains(id));
    QCOMPARE(MessageTable::text(id).toLatin1(), bytes);
}

void TestMessageTable::absentIdIsAnErrorWithEmptyText()
{
    // Lies between the first id 101 and the last id 364 but is not used, so a mere range check in
    // contains would not be enough.
    const int absentId = 103;
    QVERIFY(!MessageTable::contains(absentId));
    // Has to be announced before the call that logs it. The test fails if the message does not
    // come or names another id.
    QTest::ignoreMessage(QtCriticalMsg, "MessageTable: no text with id 103");
    QVERIFY(MessageTable::text(absentId).isEmpty());
    QVERIFY(!MessageTable::contains(0));
    QVERIFY(!MessageTable::contains(1101));
}

// A duplicated or mistyped id would silently hide a text.
void TestMessageTable::tableFileIsWellFormed()
{
    QVERIFY(MessageTable::contains(101)); // registers the resource
    QFile file(QStringLiteral(":/messages.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An entry is a number, one tab and a text that is not empty and has no further tab.
    static const QRegularExpression entry(QStringLiteral("^(\\d+)\\t([^\\t]+)$"));
    QSet<int> ids;
    int lineNumber = 0;
    for (QByteArray line : file.readAll().split('\n')) {
        // Counted before blank and comment lines are skipped, so the number in a failure is the
        // line's number in the file.
        ++lineNumber;
        // Allows both kinds of line ending. With the carriage return left on, a blank line would
        // not count as empty and would fail as a malformed entry.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QRegularExpressionMatch m = entry.match(QString::fromLatin1(line));
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("line %1").arg(lineNumber)));
        // The pattern lets only digits through, but a number too large for int gives 0, which the
        // range check below refuses.
        const int id = m.captured(1).toInt();
        QVERIFY2(id >= 101 && id <= 364, qPrintable(QString::number(id)));
        QVERIFY2(!ids.contains(id), qPrintable(QStringLiteral("id %1 twice").arg(id)));
        ids.insert(id);
    }
    // A table that is empty or cut short would pass the loop without a complaint; this lower bound
    // catches it.
    QVERIFY(ids.size() > 200);
}

// Every text is asked for through a name of MessageIds.h: each name must
// stand for an id of the table whose text begins as the name's comment says
// (a name moved to the wrong number reads another text).
void TestMessageTable::everyNamedIdExistsWithItsText()
{
    // Captures the name, the number and the comment. The multiline option lets ^ and $ match at
    // each line of the header, which is read as one string.
    static const QRegularExpression name(QStringLiteral(
        "^constexpr int (k\\w+) = (\\d+); // (.*)$"), QRegularExpression::MultilineOption);
    // The header is no resource: it is read from the source tree, whose path is a string macro
    // joined to the literal at compile time.
    QFile file(QStringLiteral(TREVOND_SOURCE_DIR "/resources/MessageIds.h"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(file.readAll());

    QSet<QString> names;
    QSet<int> ids;
    // Collects all names with a wrong text for one report at the end, while a duplicate name or
    // number stops the test at once.
    QStringList wrong;
    for (const QRegularExpressionMatch &m : name.globalMatch(header)) {
        const int id = m.captured(2).toInt();
        QVERIFY2(!names.contains(m.captured(1)), qPrintable(m.captured(1)));
        QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
        names.insert(m.captured(1));
        ids.insert(id);
        // Turns each run of blanks, tabs and breaks into one blank, so a one-line comment can
        // match a text of several lines.
        QString start = m.captured(3).simplified();
        // Three dots at the end mean that the comment cuts the text short, unless the text itself
        // ends that way. "Are you sure you want..." is compared as "Are you sure you want", while
        // a text that really ends in dots keeps them.
        if (start.endsWith(QLatin1String("...")) && !MessageTable::text(id).simplified().endsWith(start))
            start.chop(3);
        if (!MessageTable::contains(id) || !MessageTable::text(id).simplified().startsWith(start))
            wrong.append(QStringLiteral("%1 = %2").arg(m.captured(1)).arg(id));
    }
    // Declarations written in another form do not match the pattern and would go unchecked; a high
    // count shows that the pattern still fits the header.
    QVERIFY(names.size() > 200);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", ")));
}

QTEST_GUILESS_MAIN(TestMessageTable)
#include "tst_messagetable.moc"
