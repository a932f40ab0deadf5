#include "platform/win/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <map>
#include <memory>

#include "platform/win/paths.h"

namespace platform::win {
namespace {

inline constexpr int32_t kStillActive = 259;
// What the shell answers on success: any value above 32.
inline constexpr int32_t kShellSuccess = 42;
inline constexpr int32_t kFileNotFound = 2;
inline constexpr int32_t kPathNotFound = 3;
inline constexpr int32_t kAccessDenied = 5;
inline constexpr int32_t kNoAssociation = 31;
// The exit code of a process ended by a signal, as Windows reports a process it terminated.
inline constexpr int32_t kKilledExitCode = 1;

struct Started {
    std::unique_ptr<QProcess> process;
    std::optional<int32_t> exitCode;
};

std::map<int32_t, Started>& table() {
    static std::map<int32_t, Started> started;
    return started;
}

void noteEnd(Started& s) {
    if (s.exitCode || s.process->state() != QProcess::NotRunning) {
        return;
    }
    s.exitCode =
        s.process->exitStatus() == QProcess::NormalExit ? s.process->exitCode() : kKilledExitCode;
}

bool isLink(const QString& file) {
    const QUrl url(file, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !file.startsWith(QStringLiteral("\\\\"));
}

} // namespace

int32_t startProcess(const QString& program, const QStringList& arguments,
                     const QString& workingFolder) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // Like a program started hidden: no console input, its error output kept for the terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workingFolder.isEmpty()) {
        process->setWorkingDirectory(workingFolder);
    }
    process->start();
    if (!process->waitForStarted()) {
        return 0;
    }
    const auto id = static_cast<int32_t>(process->processId());
    table()[id] = Started{.process = std::move(process), .exitCode = std::nullopt};
    return id;
}

std::optional<int32_t> processExitCode(int32_t id) {
    const auto it = table().find(id);
    if (it == table().end()) {
        return std::nullopt;
    }
    noteEnd(it->second);
    return it->second.exitCode.value_or(kStillActive);
}

void waitForProcess(int32_t id, int milliseconds) {
    const auto it = table().find(id);
    if (it == table().end() || it->second.exitCode) {
        return;
    }
    // Sleeps in the system until the child ends or the time is up.
    QProcess* process = it->second.process.get();
    process->waitForFinished(milliseconds);
    const auto after = table().find(id);
    if (after != table().end()) {
        noteEnd(after->second);
    }
}

void releaseProcess(int32_t id) {
    const auto it = table().find(id);
    if (it != table().end() && it->second.exitCode) {
        table().erase(it);
    }
}

int32_t shellOpen(const QString& verb, const QString& file, const QString& parameters,
                  const QString& workingFolder) {
    const QString v = verb.trimmed().toLower();
    if (!v.isEmpty() && v != QStringLiteral("open") && v != QStringLiteral("explore")) {
        return kNoAssociation;
    }
    if (file.trimmed().isEmpty()) {
        return kFileNotFound;
    }
    const QString opener = QStringLiteral("xdg-open");
    if (isLink(file)) {
        return QProcess::startDetached(opener, {file}) ? kShellSuccess : kNoAssociation;
    }
    const QString native = toNativePath(file);
    const QFileInfo info(native);
    if (!info.exists()) {
        return QFileInfo(info.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
    }
    const QString folder =
        workingFolder.trimmed().isEmpty() ? QString() : toNativePath(workingFolder);
    if (info.isFile() && info.isExecutable()) {
        QProcess process;
        process.setProgram(native);
        process.setArguments(QProcess::splitCommand(parameters));
        process.setWorkingDirectory(folder);
        return process.startDetached() ? kShellSuccess : kAccessDenied;
    }
    if (!info.isReadable()) {
        return kAccessDenied;
    }
    QProcess process;
    process.setProgram(opener);
    process.setArguments({native});
    process.setWorkingDirectory(folder);
    return process.startDetached() ? kShellSuccess : kNoAssociation;
}

void resetProcessTable() {
    for (auto& [id, s] : table()) {
        if (s.process->state() != QProcess::NotRunning) {
            s.process->kill();
            s.process->waitForFinished();
        }
    }
    table().clear();
}

} // namespace platform::win
