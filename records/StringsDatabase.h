#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// The kit's strings database as the records read it: nine sets of texts that
// turn the kit's codes into words, cached in "str.db" in the program's
// folder, which is read when the shared instance is created. The strings
// service fills it from the kit; the records only look texts up, so they
// need nothing of the link.
//
// Set ids: 1 breaker families, 2 breaker types, 3 standards, 4 interrupt
// ratings, 5 trip-unit types, 6 trip-unit families, 7 communication types,
// 8 the kit's error texts (looked up by error id), 9 Idmtl types.
class StringsDatabase
{
public:
    static constexpr int kSetCount = 9;
    static constexpr int kErrorTextSet = 8;
    static constexpr int kCacheVersion = 2;

    static StringsDatabase *instance();

    // Set 8 is looked up by the kit's error id ("Unknown Error" when absent),
    // the others by index ("Unknown" when outside the set or the set id is
    // outside 1 to 9).
    QString getDbString(int stringSetId, int subElementId) const;
    // -1 while the set has not been read; 0 for a set id outside 1 to 9.
    int getNumSubElements(int stringSetId) const;
    bool isFull() const { return m_isFull; }

    // Filling, for the strings service. Every set becomes unread and the
    // database not full; the texts stay until a new fill overwrites them.
    void forgetCounts();
    // The set's count is now known: one empty text per id (set 8 carries the
    // kit's error ids, the other sets 0 each).
    void beginSet(int stringSetId, const QVector<qint32> &ids);
    void setText(int stringSetId, int position, const QString &text);
    // The id at a position of a set that has begun; 0 outside it.
    qint32 idAt(int stringSetId, int position) const;
    // All nine sets are read: the database is full and "str.db" is rewritten.
    void fillCompleted();

    // Tests only: forgets every set and reads "str.db" again from the
    // (possibly redirected) program folder, as a newly created instance does.
    static void resetForTests();

private:
    struct StringSet
    {
        int count = -1;
        QStringList strings;
        QVector<qint32> ids;
    };

    StringsDatabase();

    void readCache();
    void writeCache() const;
    const StringSet *set(int stringSetId) const;
    StringSet *set(int stringSetId);

    std::array<StringSet, kSetCount> m_sets;
    bool m_isFull = false;
};
