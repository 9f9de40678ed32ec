/*
 * Wraps a logger so that turning it on from off writes a header record; turning it on while it is
 * on writes none.
 */
#include "records/HeaderedLogger.h"

HeaderedLogger::HeaderedLogger(const QString &fileSpec, bool doTimeStampLogging)
{
    m_logger.setDoTimeStampLogging(doTimeStampLogging);
    m_logger.setFileSpec(fileSpec);
}

void HeaderedLogger::setIsEnabled(bool newSetting)
{
    const bool wasEnabled = m_logger.isEnabled();
    m_logger.setIsEnabled(newSetting);
    // Must follow the switch, because logHeader writes only while the logger is enabled.
    if (!wasEnabled && newSetting)
        logHeader();
}

void HeaderedLogger::logHeader()
{
    if (m_logger.isEnabled())
        writeRecord(headerRecord());
}

QString HeaderedLogger::headerRecord() const
{
    return QStringLiteral("Logging started\r\n\r\n");
}

void HeaderedLogger::writeRecord(const QString &record)
{
    m_buffer = record;
    m_logger.logRecord(m_buffer);
}
