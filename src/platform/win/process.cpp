#include "platform/win/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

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

// Released processes whose last error line and ending signal are kept at most.
inline constexpr std::size_t kReleasedKept = 64;

struct Started {
    std::unique_ptr<QProcess> process;
    std::optional<int32_t> exitCode;
    QString lastErrorLine;
    std::optional<int> signal;
};

// What stays known of a released process.
struct Released {
    int32_t id = 0;
    QString lastErrorLine;
    std::optional<int> signal;
};

std::map<int32_t, Started>& table() {
    static std::map<int32_t, Started> started;
    return started;
}

// Released processes, oldest first.
std::deque<Released>& released() {
    static std::deque<Released> kept;
    return kept;
}

const Released* findReleased(int32_t id) {
    const auto& kept = released();
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (it->id == id) {
            return &*it;
        }
    }
    return nullptr;
}

// Passes what the process wrote to its error output on to ours, as a process started hidden
// would show it on the terminal, and keeps its last non-blank line.
void readErrors(Started& s) {
    const QByteArray bytes = s.process->readAllStandardError();
    if (bytes.isEmpty()) {
        return;
    }
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    const QStringList lines = QString::fromLocal8Bit(bytes).split(u'\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty()) {
            s.lastErrorLine = it->trimmed();
            return;
        }
    }
}

void noteEnd(Started& s) {
    readErrors(s);
    if (s.exitCode || s.process->state() != QProcess::NotRunning) {
        return;
    }
    if (s.process->exitStatus() == QProcess::NormalExit) {
        s.exitCode = s.process->exitCode();
        return;
    }
    s.exitCode = kKilledExitCode;
    // On Unix, QProcess gives a child ended by a signal that signal's number as its exit code;
    // 0 would be a start that failed, no signal.
    if (const int signal = s.process->exitCode(); signal > 0) {
        s.signal = signal;
    }
}

bool isLink(const QString& file) {
    const QUrl url(file, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !file.startsWith(QStringLiteral("\\\\"));
}

} // namespace

int32_t startProcess(const QString& program, const QStringList& arguments,
                     const QString& workingFolder, ProcessLife life) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // Like a program started hidden: no console input, its error output kept for the terminal.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!workingFolder.isEmpty()) {
        process->setWorkingDirectory(workingFolder);
    }
    // Its own process group: a stop reaches the programs it starts in turn (the converter's
    // ffmpeg), which would otherwise go on writing after it.
    // The kernel sends the parent-death signal when the thread that started the child ends (the
    // main thread: the program's end), a program killed outright included. A starter that died
    // before the request took effect has left the child to another parent and will send
    // nothing: the child then ends at once.
    const pid_t starter = ::getpid();
    const bool endsWithProgram = life == ProcessLife::EndsWithProgram;
    process->setChildProcessModifier([starter, endsWithProgram] {
        static_cast<void>(::setpgid(0, 0));
        if (endsWithProgram &&
            (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != starter)) {
            ::_exit(127);
        }
    });
    process->start();
    if (!process->waitForStarted()) {
        return 0;
    }
    const auto id = static_cast<int32_t>(process->processId());
    std::erase_if(released(), [id](const Released& entry) { return entry.id == id; });
    table()[id] = Started{.process = std::move(process),
                          .exitCode = std::nullopt,
                          .lastErrorLine = {},
                          .signal = std::nullopt};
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
        auto& kept = released();
        kept.push_back(Released{
            .id = id, .lastErrorLine = it->second.lastErrorLine, .signal = it->second.signal});
        if (kept.size() > kReleasedKept) {
            kept.pop_front();
        }
        table().erase(it);
    }
}

void stopProcess(int32_t id, int graceMilliseconds) {
    const auto it = table().find(id);
    if (it == table().end()) {
        return;
    }
    QProcess* process = it->second.process.get();
    if (process->state() != QProcess::NotRunning) {
        const auto group = static_cast<pid_t>(process->processId());
        static_cast<void>(::kill(-group, SIGTERM));
        const bool ended = process->waitForFinished(graceMilliseconds);
        // What is left of the group, the process itself or what it started and left behind.
        static_cast<void>(::kill(-group, SIGKILL));
        if (!ended) {
            process->waitForFinished();
        }
    }
    const auto after = table().find(id);
    if (after != table().end()) {
        noteEnd(after->second);
    }
}

QString lastErrorLine(int32_t id) {
    if (const auto it = table().find(id); it != table().end()) {
        readErrors(it->second);
        return it->second.lastErrorLine;
    }
    const Released* r = findReleased(id);
    return r != nullptr ? r->lastErrorLine : QString();
}

std::optional<int> endingSignal(int32_t id) {
    if (const auto it = table().find(id); it != table().end()) {
        noteEnd(it->second);
        return it->second.signal;
    }
    const Released* r = findReleased(id);
    return r != nullptr ? r->signal : std::nullopt;
}

QString signalName(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name == nullptr ? QString::number(signal)
                           : QStringLiteral("%1 (SIG%2)").arg(signal).arg(QLatin1StringView(name));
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
    released().clear();
}

} // namespace platform::win
