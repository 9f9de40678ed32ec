#pragma once

#include <QString>

#include <exception>

// The run-time error a log raises when its file cannot be emptied or
// appended to. Callers catch it and tell the user which file failed; the
// error itself carries no description, only its number and where it arose.
class LoggerError : public std::exception
{
public:
    static constexpr int kFileAccess = 2000;
    // A point asked for that the test execution service does not hold.
    static constexpr int kSubscriptOutOfRange = 9;

    LoggerError(int number, const QString &source);

    int number() const { return m_number; }
    QString source() const { return m_source; }

    const char *what() const noexcept override;

private:
    int m_number;
    QString m_source;
    QByteArray m_what;
};
