/*
 * Starts the restart command set in the environment as a detached process, reading the variable
 * anew at each request.
 */
#include "platform/win/shutdown.h"

#include <QProcess>
#include <QRegularExpression>

namespace platform::win {

ShutdownCommand shutdownCommand() {
    QStringList words = qEnvironmentVariable("TARVIK_SHUTDOWN_COMMAND")
                            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    ShutdownCommand command;
    // Taking the first word out leaves just the arguments: "systemctl reboot" gives the program
    // systemctl and one argument, reboot.
    command.program = words.takeFirst();
    command.arguments = words;
    return command;
}

ShutdownResult requestRestart() {
    const ShutdownCommand command = shutdownCommand();
    if (command.program.isEmpty()) {
        return ShutdownResult::NotConfigured;
    }
    // Started says only that the process was launched, not that the command succeeded.
    return QProcess::startDetached(command.program, command.arguments) ? ShutdownResult::Started
                                                                       : ShutdownResult::Failed;
}

} // namespace platform::win
