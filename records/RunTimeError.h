#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A run-time error raised to the caller, carried as its number and the
// place it arose; it has no description of its own. Each kind of error the
// callers catch is a class of its own derived from this one.
class RunTimeError : public std::exception
{
public:
    RunTimeError(int number, const QString &source);

    int number() const { return m_number; }
    QString source() const { return m_source; }

    const char *what() const noexcept override;

private:
    int m_number;
    QString m_source;
    QByteArray m_what;
};
