#pragma once

#include "console/ConsoleCommandHost.h"
#include "link/CommonRoutines.h"
#include "link/KitService.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <type_traits>

// One kit command of the console, run on one of the console's own service
// instances: the busy state starts, the request goes out, the first ending
// event of the service turns into the texts to show (one OK box each, an
// empty text shows none; a handler may return one QString), and
// the busy state ends exactly once, on every path. A service derived from
// KitService ends with buildErrorMessage(errCode, additionalErrorInfo) on a
// link failure unless the command gives its own handler for that event.
//
//   setTag(cmdTurnOffDcCurrentSrc, "1");   // focus after the command
//   ConsoleCommand::on(*this, myISrc)
//       .ending(&CurrentSrc::enabled, [this](int errorCode, float measured) {
//           return sourceOnTexts(errorCode, measured);   // QStringList
//       })
//       .ending(&CurrentSrc::disabled, [] { return QStringList(); })
//       .send([this, level] { myISrc->enable(level); });
//
// A service outside KitService names its failure event itself:
//   .ending(&TestkitVersionInfo::handleFailedToComplete,
//           [](int errCode) { return QStringList{CommonRoutines::buildErrorMessage(errCode)}; })
//
// The command object belongs to the service and is gone once the command
// has ended; events of the service after that are not its concern.
class ConsoleCommand : public QObject
{
    Q_OBJECT

public:
    template<class Service>
    static ConsoleCommand &on(ConsoleCommandHost &host, Service *service)
    {
        auto *command = new ConsoleCommand(host, service);
        if constexpr (std::is_base_of_v<KitService, Service>) {
            QObject::connect(service, &KitService::handleFailedToComplete, command,
                             [command](int errCode, int additionalErrorInfo) {
                                 if (!command->m_ownFailureHandler)
                                     command->end({CommonRoutines::buildErrorMessage(errCode, additionalErrorInfo)});
                             });
        }
        return *command;
    }

    // An event of the service that ends the command; the handler does its
    // display work and returns the texts to show, in order.
    template<class Service, class... Args, class Handler>
    ConsoleCommand &ending(void (Service::*event)(Args...), Handler handler)
    {
        if constexpr (std::is_same_v<Service, KitService>) {
            if (event == &KitService::handleFailedToComplete)
                m_ownFailureHandler = true;
        }
        QObject::connect(static_cast<Service *>(m_service), event, this, [this, handler](Args... args) {
            if constexpr (std::is_convertible_v<decltype(handler(args...)), QString>)
                end({handler(args...)});
            else
                end(handler(args...));
        });
        return *this;
    }

    // Starts the busy state and sends the request. A failure raised by the
    // send itself ends the busy state before it reaches the caller.
    void send(const std::function<void()> &request);

    // The kit's refusal as the console shows it: the message (its own
    // trailing blanks kept), the code in decimal, a blank and the kit's own
    // text for the code from the strings database.
    static QString kitErrorText(int messageId, int errorCode);

    // True while a command has started and not yet ended (tests).
    bool isRunning() const { return m_started && !m_ended; }

private:
    ConsoleCommand(ConsoleCommandHost &host, QObject *service);
    void end(const QStringList &texts);

    ConsoleCommandHost &m_host;
    QObject *m_service;
    bool m_started = false;
    bool m_ended = false;
    bool m_ownFailureHandler = false;
};
