// A number typed into a box, as each type the boxes use holds it: only a
// finite number within the type's range converts, written the region's way.
#include "records/GenPurposeFormatRoutines.h"
#include "records/TypedNumber.h"

#include <QtTest>

// One table serves both conversions: the result of either is put into an optional double, so the
// same two columns hold the expectation for Single and for Integer.
class TestTypedNumber : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every row, also after a failed one. The separator is set through a
    // static function, so it has to be taken back here or it would outlast the row that set it.
    void cleanup() { GenPurposeFormatRoutines::setDecimalSeparatorForTests(std::nullopt); }

    // Integer is a signed 16-bit number: 32767 and -32768 convert, one step further on either side
    // does not. Single ends near 3.4028235e38, so 3.402823E+38 still converts and 1e40 does not.
    // The exponent form belongs to Single alone; as an Integer even 1e1 is refused, although its
    // value is whole.
    void conversion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<double>("value");

        // Expected Single values are written as floats widened to double. 2.38f is about
        // 2.38000011, which differs from the double 2.38 by more than QCOMPARE tolerates.
        const struct
        {
            const char *name;
            const char *type;
            const char *separator;
            const char *text;
            bool converts;
            // Looked at only in rows that convert; the 0 of a refused row is a filler.
            double value;
        } rows[] = {
            {"Single, point region: 2.38", "Single", ".", "2.38", true, double(2.38f)},
            {"Single, blanks around -1.5", "Single", ".", " -1.5 ", true, -1.5},
            {"Single, exponent form as a box shows it", "Single", ".", "1.5E+08", true, 1.5e8},
            {"Single, the largest a box shows", "Single", ".", "3.402823E+38", true, double(3.402823e38f)},
            {"Single, comma region: 2,38", "Single", ",", "2,38", true, double(2.38f)},
            {"Single, comma region: exponent form as a box shows it", "Single", ",", "1,234568E+07",
             true, double(1.234568e7f)},
            {"Single, comma region: a point is no separator", "Single", ",", "2.38", false, 0},
            {"Single, empty", "Single", ".", "", false, 0},
            {"Single, blank", "Single", ".", "   ", false, 0},
            {"Single, letters", "Single", ".", "abc", false, 0},
            {"Single, nan", "Single", ".", "nan", false, 0},
            {"Single, NaN", "Single", ".", "NaN", false, 0},
            {"Single, inf", "Single", ".", "inf", false, 0},
            {"Single, -inf", "Single", ".", "-inf", false, 0},
            {"Single, INF", "Single", ".", "INF", false, 0},
            {"Single, infinity", "Single", ".", "infinity", false, 0},
            {"Single, Infinity", "Single", ".", "Infinity", false, 0},
            {"Single, comma region: nan", "Single", ",", "nan", false, 0},
            {"Single, 1e40 beyond the type", "Single", ".", "1e40", false, 0},
            {"Single, -1e40 beyond the type", "Single", ".", "-1e40", false, 0},
            {"Integer, 15", "Integer", ".", "15", true, 15},
            {"Integer, blanks around -5", "Integer", ".", " -5 ", true, -5},
            {"Integer, 32767, the largest", "Integer", ".", "32767", true, 32767},
            {"Integer, -32768, the smallest", "Integer", ".", "-32768", true, -32768},
            {"Integer, 32768 beyond the type", "Integer", ".", "32768", false, 0},
            {"Integer, -32769 beyond the type", "Integer", ".", "-32769", false, 0},
            {"Integer, 12.5 is no whole number", "Integer", ".", "12.5", false, 0},
            {"Integer, comma region: 12,5 is no whole number", "Integer", ",", "12,5", false, 0},
            {"Integer, 1e1", "Integer", ".", "1e1", false, 0},
            {"Integer, nan", "Integer", ".", "nan", false, 0},
            {"Integer, inf", "Integer", ".", "inf", false, 0},
            {"Integer, -inf", "Integer", ".", "-inf", false, 0},
            {"Integer, infinity", "Integer", ".", "infinity", false, 0},
            {"Integer, empty", "Integer", ".", "", false, 0},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.type) << QString::fromLatin1(r.separator)
                                  << QString::fromLatin1(r.text) << r.converts << r.value;
    }

    void conversion()
    {
        QFETCH(QString, type);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(bool, converts);
        QFETCH(double, value);
        // Has to come before the conversion, whose result depends on it: with a comma set, "2,38"
        // converts and "2.38" is refused.
        GenPurposeFormatRoutines::setDecimalSeparatorForTests(separator);
        // Stays empty when the conversion refuses the text, which keeps a refusal apart from a
        // typed 0.
        std::optional<double> number;
        if (type == QLatin1String("Single")) {
            // Widening a float to double is exact, so this step adds no rounding of its own to the
            // compared value.
            if (const std::optional<float> single = TypedNumber::toSingle(text))
                number = *single;
        } else if (const std::optional<qint16> integer = TypedNumber::toInteger(text)) {
            // Every type text other than "Single" ends up here; the table uses only "Integer"
            // besides it.
            number = *integer;
        }
        QCOMPARE(number.has_value(), converts);
        // A refused text leaves the optional empty, and an empty optional must not be
        // dereferenced.
        if (converts)
            QCOMPARE(*number, value);
    }
};

QTEST_GUILESS_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"
