#pragma once

#include <QObject>

class QWidget;
class TkStoredTestFileData;
class breaker;

// The test window's entry points as the report writer uses them. The trip-band
// acquisition window itself is not part of this build: showModal returns at
// once, so the start-up road ends after the report.
class performTestForm : public QObject
{
    Q_OBJECT

public:
    static performTestForm *instance();

    // Keeps a reference to the file's breaker (not a copy).
    void setTestedBreakerInfo(TkStoredTestFileData *theData);
    breaker *testedBreaker() const { return m_testedBreaker; }

    int testMode = 0;

    void showModal(QWidget *owner);
    int timesShown() const { return m_timesShown; }

private:
    performTestForm() = default;

    breaker *m_testedBreaker = nullptr;
    int m_timesShown = 0;
};
