#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// What the simulated kit holds: its stored test files, its strings database,
// its version registers and options for further commands. Loaded from a small
// JSON file (format in simkit/scenarios/README.md); every key is optional and
// unknown keys are ignored.
class SimKitScenario
{
public:
    // A breaker with its trip unit; a new one holds the kit's "unknown" values.
    struct Breaker
    {
        quint8 breakerFamily = 255;
        quint8 breakerType = 255;
        quint8 standard = 255;
        quint8 rating = 255;
        quint8 numPoles = 255;
        quint8 tripUnitFamily = 255;
        quint8 tripUnitType = 255;
        quint8 commType = 255;
        QString serialNum;
        float hwVersion = -1.0f;
        float fwVersion = -1.0f;
        float InVal = -1.0f;
        float IoVal = -1.0f;
        float IrVal = -1.0f;
        float trVal = -1.0f;
        quint8 idmtlVal = 255;
        float ImVal = -1.0f;
        float IsdVal = -1.0f;
        float tsdVal = -1.0f;
        float IiVal = -1.0f;
        float IgVal = -1.0f;
        float tgVal = -1.0f;
        qint16 IrRangeIndexVal = -1;
        qint16 IgRangeIndexVal = -1;
        qint16 IiRangeIndexVal = -1;
        quint16 protectionParamsMask = 0;
        quint16 adjustableProtectionParamsMask = 0;
        quint16 displayedProtectionParamsMask = 0;
        quint16 tripTypesMask = 0;

        // A numeric field by its record name (masks and the serial number
        // excluded); nullopt for any other name.
        std::optional<double> field(const QString &name) const;
        // Sets a numeric field by its record name; false for any other name.
        bool setField(const QString &name, double value);
    };

    struct TripTestConfig
    {
        float Irms = 0.0f;
        float tdMin = 0.0f;
        float tdMax = 0.0f;
    };

    struct TripTestData
    {
        float tdActual = 0.0f;
        qint16 errorCode = 0;
        quint8 status = 0;
    };

    // One stored test file; configs and results in the band order long time,
    // short time, instantaneous, ground fault.
    struct TestFile
    {
        int index = 0; // the kit's slot, 0 to 99
        QString name;
        Breaker breaker;
        qint16 testType = 0;
        quint16 validTripTestsMask = 0;
        std::array<TripTestConfig, 4> configs{};
        quint16 tripTestsMask = 0;
        std::array<TripTestData, 4> results{};
    };

    // One text of a string set; id is the kit's error id in set 8, else 0.
    struct StringItem
    {
        int id = 0;
        QString text;
    };

    static constexpr int kStringSetCount = 9;
    static constexpr int kErrorTextSet = 8;
    static constexpr int kMaxTestFiles = 100;

    // Stored files in the order the kit lists them (its directory order).
    QVector<TestFile> testFiles;
    // Version registers 40100 to 40107.
    std::array<quint16, 8> versionRegisters{};
    // The "options" object as loaded, for commands that want settings of their own.
    QJsonObject options;

    // Set 1 to 9. Read-only access answers an empty set for any other id.
    QVector<StringItem> &stringSet(int set);
    const QVector<StringItem> &stringSet(int set) const;

    const TestFile *testFile(int index) const;
    // Removes the file at the kit index; false when there was none.
    bool removeTestFile(int index);

    // Fills every set up to `minimum` items with generated texts (set 8 with
    // fresh error ids above the highest one); the "minStringsPerSet" option.
    void padStringSets(int minimum);

    static std::optional<SimKitScenario> fromJson(const QByteArray &json, QString *error = nullptr);
    static std::optional<SimKitScenario> fromFile(const QString &path, QString *error = nullptr);
    // simkit/scenarios/default.json, compiled in.
    static SimKitScenario builtInDefault();

private:
    std::array<QVector<StringItem>, kStringSetCount> m_stringSets;
};
