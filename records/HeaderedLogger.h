#pragma once

#include "records/Logger.h"

#include <QString>

// What every log of the program shares: one private Logger, and a header
// written when the log is switched from off to on. Each log is one shared
// instance kept for the whole run, so it can be neither copied nor moved.
//
// Errors (LoggerError 2000, see Logger) reach the caller unless a log says
// otherwise: callers inside Qt slots catch them.
class HeaderedLogger
{
public:
    HeaderedLogger(const HeaderedLogger &) = delete;
    HeaderedLogger &operator=(const HeaderedLogger &) = delete;
    virtual ~HeaderedLogger() = default;

    QString fileSpec() const { return m_logger.fileSpec(); }
    void setFileSpec(const QString &newSetting) { m_logger.setFileSpec(newSetting); }

    bool isEnabled() const { return m_logger.isEnabled(); }
    // Switching on empties the file every time (raises "Logger.isEnabled"
    // when it cannot; the switch stays on); only the switch from off to on
    // then writes the header through logHeader.
    void setIsEnabled(bool newSetting);

    // While on, writes the header record. Raises "Logger.logRecord".
    virtual void logHeader();

protected:
    HeaderedLogger(const QString &fileSpec, bool doTimeStampLogging);

    // "Logging started" and two empty lines; logs with another header
    // override it.
    virtual QString headerRecord() const;
    // Appends one record while on. Raises "Logger.logRecord".
    void writeRecord(const QString &record);

private:
    Logger m_logger;
    // The record being written.
    QString m_buffer;
};
