// The strings database shared by the records and the strings service: the
// records may read it first, before the service exists.
#include "link/testkitStringMgr.h"
#include "platform/ProgramPaths.h"
#include "records/StringsDatabase.h"
#include "support/StringsDbFile.h"

#include <QtTest>

class TestStringsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void theServiceKeepsWhatTheRecordsReadFirst();

private:
    QTemporaryDir m_folder;
};

void TestStringsDatabase::theServiceKeepsWhatTheRecordsReadFirst()
{
    QVERIFY(m_folder.isValid());
    ProgramPaths::setProgramFolder(m_folder.path());
    std::array<QStringList, 9> sets;
    for (int s = 0; s < 9; ++s)
        sets[s] = QStringList{QStringLiteral("S%1").arg(s + 1)};
    QVERIFY(StringsDbFile::write(ProgramPaths::filePath(QStringLiteral("str.db")), sets, {42}));

    // This process's first look-up comes from a record: it reads the cache.
    const StringsDatabase *db = StringsDatabase::instance();
    QVERIFY(db->isFull());
    QCOMPARE(db->getDbString(8, 42), QStringLiteral("S8"));

    // Creating the service afterwards must not hide the sets already read.
    const testkitStringMgr *service = testkitStringMgr::instance();
    QVERIFY(service->isFull());
    QCOMPARE(service->getNumSubElements(3), 1);
    QCOMPARE(service->getDbString(3, 0), QStringLiteral("S3"));
    QCOMPARE(service->getDbString(8, 42), QStringLiteral("S8"));
    QVERIFY(db->isFull());

    ProgramPaths::setProgramFolder(QString());
}

QTEST_GUILESS_MAIN(TestStringsDatabase)
#include "tst_stringsdatabase.moc"
