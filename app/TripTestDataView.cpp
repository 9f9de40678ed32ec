#include "app/TripTestDataView.h"

#include "app/AppMessageBox.h"
#include "link/testkitStringMgr.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramPaths.h"
#include "records/GenPurposeFormatRoutines.h"
#include "records/TkStoredTestFileData.h"
#include "resources/MessageTable.h"
#include "testing/performTestForm.h"

#include <QFile>

#include <cmath>

namespace {

constexpr int kTripBandMode = 2;

QString line(const QString &key, const QString &value)
{
    return key + QLatin1Char('\t') + value;
}

QString dbText(int set, int code)
{
    return testkitStringMgr::instance()->getDbString(set, code);
}

// "to n places", empty for the unknown value.
QString places(float value, int n)
{
    return breaker::isUnknownSingle(value) ? QString() : GenPurposeFormatRoutines::roundToPlacesText(value, n);
}

QString plain(float value)
{
    return breaker::isUnknownSingle(value) ? QString() : GenPurposeFormatRoutines::plainNumberText(value);
}

// The sign carries the on/off flag: above 0 is off, 0 and below is on.
QString delayText(float value)
{
    if (breaker::isUnknownSingle(value))
        return QString();
    if (value > 0)
        return GenPurposeFormatRoutines::roundToPlacesText(value, 1) + QStringLiteral(" OFF");
    return GenPurposeFormatRoutines::roundToPlacesText(std::fabs(value), 1) + QStringLiteral(" ON");
}

QString withoutLeadingSpaces(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

} // namespace

TripTestDataView::TripTestDataView(QWidget *parent)
    : QWidget(parent)
{
    hide();
}

QStringList TripTestDataView::tabDelimitedReportLines(const TkStoredTestFileData &theData)
{
    const breaker &b = theData.theBreaker();
    const auto code = [](quint8 value) { return value == breaker::unknownCode ? -1 : int(value); };
    QStringList lines;
    lines << line(QStringLiteral("VRNL_file"), theData.nameAtTestkit())
          << line(QStringLiteral("Test_Type"), theData.testType() != 0 ? QStringLiteral("AUTOMATIC") : QStringLiteral("MANUAL"))
          << line(MessageTable::text(105), dbText(1, b.breakerFamily()))
          << line(MessageTable::text(106), dbText(2, b.breakerType()))
          << line(MessageTable::text(107), dbText(4, b.rating()))
          << line(MessageTable::text(108), dbText(3, b.standard()))
          << line(MessageTable::text(109), b.numPoles() == breaker::unknownCode ? QString() : QString::number(b.numPoles()))
          << line(MessageTable::text(111), dbText(6, b.tripUnitFamily()))
          << line(MessageTable::text(112), dbText(5, b.tripUnitType()))
          << line(MessageTable::text(113), withoutLeadingSpaces(b.serialNum()))
          << line(MessageTable::text(114), places(b.hwVersion(), 3))
          << line(MessageTable::text(115), places(b.fwVersion(), 3))
          << line(MessageTable::text(116), dbText(7, b.commType()))
          << line(QStringLiteral("InVal"), plain(b.InVal()))
          << line(QStringLiteral("IoVal"), plain(b.IoVal()))
          << line(QStringLiteral("IrVal"), places(b.IrVal(), 2))
          << line(QStringLiteral("TrVal"), plain(b.trVal()))
          << line(QStringLiteral("idmtlVal"), code(b.idmtlVal()) < 0 ? QString() : dbText(9, b.idmtlVal()))
          << line(QStringLiteral("ImVal"), plain(b.ImVal()))
          << line(QStringLiteral("IsdVal"), plain(b.IsdVal()))
          << line(QStringLiteral("tsdVal"), delayText(b.tsdVal()))
          << line(QStringLiteral("IiVal"), places(b.IiVal(), 1))
          << line(QStringLiteral("IgVal"), places(b.IgVal(), 2))
          << line(QStringLiteral("TgVal"), delayText(b.tgVal()));

    const bool automatic = theData.testType() != 0;
    const char *prefixes[TkStoredTestFileData::bandCount] = {"Long", "Short", "Inst", "GF"};
    for (int position = 1; position <= TkStoredTestFileData::bandCount; ++position) {
        const QString prefix = QLatin1String(prefixes[position - 1]);
        const bool recorded = quint16(theData.tripTestsMask()) & quint16(TkStoredTestFileData::bandMaskBit(position));
        const TripTestConfig &c = theData.tripTestCfgSet(position);
        const TripTestData &d = theData.tripTestDataSet(position);
        const auto key = [&prefix](const char *what) { return prefix + QLatin1String(" Test ") + QLatin1String(what); };
        lines << line(key("Current"), recorded ? GenPurposeFormatRoutines::roundToPlacesText(c.Irms(), 2) : QString())
              << line(key("Min Time"), recorded && automatic ? GenPurposeFormatRoutines::roundToPlacesText(c.tdMin(), 2) : QString())
              << line(key("Max Time"), recorded && automatic ? GenPurposeFormatRoutines::roundToPlacesText(c.tdMax(), 2) : QString())
              << line(key("Actual Time"), recorded ? places(d.tdActual(), 2) : QString())
              << line(key("Status"), recorded ? GenPurposeFormatRoutines::formatTestStatus(d.errorCode(), d.status()) : QString());
    }
    return lines;
}

void TripTestDataView::createTabDelimitedReport(TkStoredTestFileData &theData)
{
    QFile report(ProgramPaths::filePath(QStringLiteral("TabFile.txt")));
    QByteArray text;
    for (const QString &l : tabDelimitedReportLines(theData))
        text += AnsiCodec::fromUnicode(l) + "\r\n";

    // The whole report is on disk before the test window opens: nothing of it
    // waits in a buffer while the acquisition runs.
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate) || report.write(text) != text.size()
        || !report.flush()) {
        AppMessageBox::inform(nullptr, MessageTable::text(362) + QLatin1Char(' ') + MessageTable::text(208)
                                           + QLatin1Char(' ') + report.fileName() + QStringLiteral("\r\n")
                                           + report.errorString());
        return;
    }

    performTestForm *testWindow = performTestForm::instance();
    testWindow->setTestedBreakerInfo(&theData);
    testWindow->setTestMode(kTripBandMode);
    testWindow->showModal(nullptr);
    report.close();
}
