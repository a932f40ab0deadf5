#pragma once

#include <QString>
#include <QStringList>

namespace platform::win {

// The computer restart that the program may request: the program and arguments of
// TARVIK_SHUTDOWN_COMMAND, split on blanks and run without a shell. Empty by default.
struct ShutdownCommand {
    QString program;
    QStringList arguments;
};
ShutdownCommand shutdownCommand();

enum class ShutdownResult { NotConfigured, Started, Failed };
// Runs the configured command; with none, nothing happens.
[[nodiscard]] ShutdownResult requestRestart();

} // namespace platform::win
