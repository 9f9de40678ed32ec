#include "console/ConsoleCommand.h"

#include "link/testkitStringMgr.h"
#include "resources/MessageTable.h"

ConsoleCommand::ConsoleCommand(ConsoleCommandHost &host, QObject *service)
    : QObject(service), m_host(host), m_service(service)
{
}

void ConsoleCommand::send(const std::function<void()> &request)
{
    m_started = true;
    m_host.disableControlsForCommand();
    try {
        request();
    } catch (...) {
        // Nothing was sent, so no event will end the command.
        m_ended = true;
        m_host.commandFinished();
        deleteLater();
        throw;
    }
}

void ConsoleCommand::end(const QStringList &texts)
{
    // One outcome per command: a late second event of the service is not
    // this command's.
    if (!m_started || m_ended)
        return;
    m_ended = true;
    for (const QString &text : texts) {
        if (!text.isEmpty())
            m_host.showCommandText(text);
    }
    m_host.commandFinished();
    deleteLater();
}

QString ConsoleCommand::kitErrorText(int messageId, int errorCode)
{
    return MessageTable::text(messageId) + QString::number(errorCode) + QLatin1Char(' ')
           + testkitStringMgr::instance()->getDbString(testkitStringMgr::kErrorTextSet, errorCode);
}
