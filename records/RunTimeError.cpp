/*
 * Builds the what() text once and keeps it as a member, so the returned pointer stays valid as
 * long as the error does; an example is "2000 (Logger.logRecord)".
 */
#include "records/RunTimeError.h"

RunTimeError::RunTimeError(int number, const QString &source)
    : m_number(number), m_source(source),
      m_what(QStringLiteral("%1 (%2)").arg(number).arg(source).toUtf8())
{
}

const char *RunTimeError::what() const noexcept
{
    return m_what.constData();
}
