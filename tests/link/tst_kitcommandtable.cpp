// The command table against the link's reply rules, group by group: every
// id of a group must read the group's fixed reply and say whether a variable
// part follows. Ids no group names get one fixed register and nothing more.
#include "link/KitCommandTable.h"

#include <QtTest>

// Each row is a group of ids that share a reply shape. An id is checked only if a row lists it, so
// a new command needs adding to the row that fits its reply.
class TestKitCommandTable : public QObject
{
    Q_OBJECT

private slots:
    void replyRules_data()
    {
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<int>("fixedReturnLen");
        QTest::addColumn<bool>("hasVariableData");

        // Zero differs from the one register that unnamed ids get, so the table has to name each
        // of these ids.
        QTest::newRow("no fixed reply")
            << QVector<int>{202, 205, 206, 207, 208, 209, 210, 217, 218, 273} << 0 << false;
        QTest::newRow("two registers") << QVector<int>{215, 216} << 2 << false;
        QTest::newRow("three registers") << QVector<int>{201, 204} << 3 << false;
        QTest::newRow("Zentrabus statistics") << QVector<int>{286} << 4 << false;
        QTest::newRow("sensors") << QVector<int>{277} << 6 << false;
        QTest::newRow("manual test status") << QVector<int>{304} << 7 << false;
        QTest::newRow("Modbus statistics") << QVector<int>{287} << 8 << false;
        QTest::newRow("automatic test status") << QVector<int>{307} << 19 << false;
        QTest::newRow("automatic test configuration") << QVector<int>{308} << 27 << false;
        QTest::newRow("breaker parameters") << QVector<int>{300} << 48 << false;
        QTest::newRow("test file") << QVector<int>{295} << 100 << false;
        // The fixed length counts only the registers before the variable part, whose size isn't
        // included.
        QTest::newRow("variable after one register") << QVector<int>{266, 293, 294, 301, 309} << 1 << true;
        QTest::newRow("variable after two registers") << QVector<int>{297} << 2 << true;
        QTest::newRow("usual, named")
            << QVector<int>{211, 213, 274, 279, 292, 298, 299, 302, 303, 305, 306, 311, 312, 313, 314} << 1 << false;
        // An id the table doesn't name must still give a usable entry that carries the id asked
        // for.
        QTest::newRow("usual, unnamed") << QVector<int>{203, 250, 296, 310} << 1 << false;
    }

    void replyRules()
    {
        QFETCH(QVector<int>, ids);
        QFETCH(int, fixedReturnLen);
        QFETCH(bool, hasVariableData);
        // The first mismatch ends the row, leaving its later ids unchecked. A wrong length or flag
        // is reported with the row's name but not the id.
        for (int id : ids) {
            const KitCommandInfo info = KitCommandTable::info(id);
            QCOMPARE(info.id, id);
            QCOMPARE(info.fixedReturnLen, fixedReturnLen);
            QCOMPARE(info.hasVariableData(), hasVariableData);
            // The delay is the same for every id listed, so it is checked here and has no column.
            QCOMPARE(info.resultDelayMs, 10);
        }
    }
};

QTEST_GUILESS_MAIN(TestKitCommandTable)
#include "tst_kitcommandtable.moc"
