#pragma once

#include <QStringList>
#include <QWidget>

class TkStoredTestFileData;

// Document window for one test file. Loaded hidden; a slot is free while its
// Tag is empty.
class TripTestDataView : public QWidget
{
    Q_OBJECT

public:
    explicit TripTestDataView(QWidget *parent = nullptr);

    QString Tag;

    // Writes "TabFile.txt" in the program's folder from theData, then runs the
    // test window in trip-band mode and returns when it has closed. The
    // window itself is neither shown nor changed.
    void createTabDelimitedReport(TkStoredTestFileData &theData);

    // The report's 44 lines (key, tab, value), without line ends.
    static QStringList tabDelimitedReportLines(const TkStoredTestFileData &theData);
};
