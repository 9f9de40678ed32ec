#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class SimKitScenario;

// Writes a strings-database cache ("str.db") the way the program lays it
// out, so a test can give testkitStringMgr a complete database without a kit.
class StringsDbFile
{
public:
    // texts[i] is set i + 1; set 8 pairs its texts with errorIds (missing ids
    // are 0), the other sets carry id 0.
    static bool write(const QString &filePath, const std::array<QStringList, 9> &texts,
                      const QList<qint32> &errorIds = {});
    // Two texts per set, "S<set> zero" and "S<set> one" (set 8 under the
    // error ids 5 and 9), as "str.db" in the program's folder; then has
    // testkitStringMgr read it. True when the database is then complete.
    static bool installTwoPerSet();
    // The kit's own sets as "str.db" in the program's folder, read by
    // testkitStringMgr: what the PC holds after a refill from this kit.
    static bool installFrom(const SimKitScenario &scenario);
};
