// The command-line converter's stand-in: takes the arguments the program passes, maps their
// Windows paths through the drive map and converts with ffmpeg. Exit code 0 when the target is
// written, else one code per cause with one line on standard error.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "converter_version.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;
using platform::converter::JobError;

namespace {

// The fixed part of a version resource (signature, structure version 1.0, file version, product
// version, flags, system, type, date), as a converter file carries it; the program reads the
// file version from it. Kept in the file although nothing here reads it.
[[gnu::used]] const uint32_t kFixedFileInfo[13] = {
    0xFEEF04BDU,
    0x00010000U,
    (uint32_t{converter::kVersionMajor} << 16) | converter::kVersionMinor,
    (uint32_t{converter::kVersionBuild} << 16) | converter::kVersionRevision,
    (uint32_t{converter::kVersionMajor} << 16) | converter::kVersionMinor,
    (uint32_t{converter::kVersionBuild} << 16) | converter::kVersionRevision,
    0x3FU,
    0U,
    0x40004U,
    1U,
    0U,
    0U,
    0U};

std::atomic<bool> g_stop{false};

extern "C" void onTerminate(int) {
    g_stop = true;
}

const char* const kUsage = R"usage(Usage: CoreConverter.exe -infile="<source>" -outfile="<cible>"
         [-dspeffect1="<effet>" [-dspeffect2="<effet>"]]
         -convert_to="<format>" -freq="<Hz>" -b="<kbit/s>" -c="<canaux>"
Formats: "mp3 (Lame)", "mp2", "ogg", "wma", "wav" (débit ignoré).
Effets ({qt} tient lieu de guillemet):
  Trim Silence= [-nobegin] [-noend] [-digsilence] -dbsilence={qt}dB{qt} -threshold={qt}ms{qt}
    coupe le silence du début (sauf -nobegin) et de la fin (sauf -noend). Le silence est le zéro
    numérique avec -digsilence, sinon tout niveau sous -dbsilence (défaut -50). -threshold est la
    durée en millisecondes au-dessus de ce niveau qui met fin à un silence (défaut 100).
  Volume Normalize= -mode={qt}peak|rg|adapt|fixed{qt} -maxamp={qt}dB{qt} -desiredb={qt}dB{qt}
                    -adapt_wnd={qt}ms{qt} -fixed={qt}dB{qt}
    peak: crête à -desiredb (défaut 0); rg: niveau moyen à -desiredb; gain limité à -maxamp
    (défaut 8); adapt: correction progressive sur -adapt_wnd (défaut 6000); fixed: gain -fixed.
    Sans mode: peak. Une valeur vide ou non numérique prend son défaut, avec un avertissement.
Codes de sortie: 0 fait, 2 arguments, 3 source, 4 format, 5 cible = source, 6 dossier cible,
  7 ffmpeg, 8 arrêt.
)usage";

int usage(const QString& why) {
    std::fprintf(stderr, "%s\n%s", qPrintable(u"Arguments invalides: "_s + why), kUsage);
    return static_cast<int>(JobError::Arguments);
}

// "-name=value" as one argument, or nothing when the argument is not that option.
bool take(const QString& argument, const QString& name, QString& value) {
    const QString prefix = u"-"_s + name + u"="_s;
    if (!argument.startsWith(prefix)) {
        return false;
    }
    value = argument.mid(prefix.size());
    return true;
}

bool toInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// The converter and its ffmpeg form one process group. A guard outside that group waits for the
// converter's end, however it comes (SIGKILL included: its end of a pipe closes), then ends what
// is left of the group and removes the unfinished hidden ".part" files of the target. (The ffmpeg
// runs also die with the converter on their own: the job asks the system for it.) The program
// starts the converter to die with it in turn, so a program killed outright ends the converter,
// and the guard then ends its ffmpeg and removes its temporary file.
//
// The guard is this program started again in its guard mode, not a fork of it: a forked copy of
// a Qt program costs every page this process writes afterwards a copy-on-write fault, tens of
// milliseconds of each conversion on a busy machine. It is started as /proc/self/exe, so its
// process name is not the converter's and a stop of the converter by its name leaves the guard
// to clean up after it. What it needs comes through its environment, never as command text.
//
// The converter tells the guard through the pipe which temporary file is its own ("T" and its
// path, a line) and that its job ended ("E", a line): the guard removes that file and clears the
// target's lock only after a job that did not end, and never touches another job's files.
constexpr const char* kGuardMode = "--guard";
// How long the guard tries to clear the lock of a killed converter whose files the system is
// still closing; a job of another process that took the lock meanwhile removes it itself.
constexpr int kLockTries = 100;
constexpr int kLockTryMs = 20;

// Writes a whole line to the guard's pipe; a guard that is gone is nobody's loss.
void tellGuard(int pipe, const QByteArray& line) {
    if (pipe < 0) {
        return;
    }
    const QByteArray bytes = line + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pipe, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += n;
    }
}

// Starts the guard; the write end of its pipe, or -1.
int guardTheGroup(const QString& target) {
    // A converter started in a session of its own (setsid) leads its group already and may not
    // make another one: that group is the one to guard.
    if (::setpgid(0, 0) != 0 && ::getpgrp() != ::getpid()) {
        return -1;
    }
    const QFileInfo info(target);
    const QByteArray group = "GUARD_GROUP=" + QByteArray::number(::getpid());
    const QByteArray folder = "GUARD_FOLDER=" + QFile::encodeName(info.absolutePath());
    const QByteArray name = "GUARD_NAME=" + QFile::encodeName(info.fileName());
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // Its own group, out of the one it ends; the caller reads the converter's outputs to their
    // end, so the guard holds none of them.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* const arguments[] = {"converter-guard", kGuardMode, nullptr};
    const char* const environment[] = {group.constData(), folder.constData(), name.constData(),
                                       nullptr};
    pid_t guard = 0;
    const int spawned =
        ::posix_spawn(&guard, "/proc/self/exe", &actions, &attributes,
                      const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    // The write end stays open in this process only (ffmpeg does not inherit it).
    ::close(ends[0]);
    if (spawned != 0) {
        ::close(ends[1]);
        return -1;
    }
    return ends[1];
}

// Removes the target's lock file left by a killed converter, once its lock is free and the file
// still bears the name; a lock another job holds is that job's. A file whose lock cannot be told
// (read only, on a file system that locks only written files) or that has no locks is left: the
// next job takes it as free.
void clearTargetLock(const std::string& path) {
    using platform::win::FileLock;
    for (int i = 0; i < kLockTries; ++i) {
        FileLock lock;
        if (!lock.open(QFile::decodeName(QByteArray::fromStdString(path)))) {
            return;
        }
        const FileLock::State state = lock.tryLock();
        if (state == FileLock::State::Taken) {
            lock.removeAndClose();
            return;
        }
        if (state != FileLock::State::Held) {
            return;
        }
        lock.close();
        ::usleep(kLockTryMs * 1000);
    }
}

// The guard mode: reads its standard input to its end (the converter's end of the pipe), ends
// the converter's group and, unless the converter said its job ended, removes the temporary file
// it named, ".<name>.<characters>.part" of the folder, and clears the target's lock.
int runGuard() {
    const char* group = std::getenv("GUARD_GROUP");
    const char* folder = std::getenv("GUARD_FOLDER");
    const char* name = std::getenv("GUARD_NAME");
    if (group == nullptr || folder == nullptr || name == nullptr) {
        return 2;
    }
    const long leader = std::strtol(group, nullptr, 10);
    std::string told;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        told.append(buffer, static_cast<size_t>(n));
    }
    if (leader > 1) {
        ::kill(-static_cast<pid_t>(leader), SIGKILL);
    }
    std::string own;
    bool ended = false;
    size_t start = 0;
    for (size_t end = told.find('\n'); end != std::string::npos; end = told.find('\n', start)) {
        const std::string line = told.substr(start, end - start);
        if (line == "E") {
            ended = true;
        } else if (line.starts_with('T')) {
            own = line.substr(1);
        }
        start = end + 1;
    }
    if (ended) {
        return 0;
    }
    const std::string base = std::string(folder) + '/';
    const std::string prefix = base + '.' + name + '.';
    const std::string suffix = ".part";
    if (own.size() > prefix.size() + suffix.size() && own.starts_with(prefix) &&
        own.ends_with(suffix) && own.find('/', base.size()) == std::string::npos) {
        ::unlink(own.c_str());
    }
    clearTargetLock(base + '.' + name + ".lock");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kGuardMode) == 0) {
        return runGuard();
    }
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    QStringList args = app.arguments().mid(1);
    platform::converter::JobRequest request;
    QString freq;
    QString bitRate;
    QString channels;
    int next = 0;
    if (args.size() < 6 || !take(args.value(next++), u"infile"_s, request.source) ||
        !take(args.value(next++), u"outfile"_s, request.target)) {
        return usage(u"-infile et -outfile attendus en tête"_s);
    }
    QString effect;
    while (take(args.value(next), u"dspeffect%1"_s.arg(request.effects.size() + 1), effect)) {
        request.effects << effect;
        ++next;
    }
    if (args.size() != next + 4 || !take(args[next], u"convert_to"_s, request.format) ||
        !take(args[next + 1], u"freq"_s, freq) || !take(args[next + 2], u"b"_s, bitRate) ||
        !take(args[next + 3], u"c"_s, channels)) {
        return usage(u"-convert_to, -freq, -b et -c attendus après les effets"_s);
    }
    if (!toInt(freq, request.frequency) || !toInt(bitRate, request.bitRateKbps) ||
        !toInt(channels, request.channels)) {
        return usage(u"-freq, -b et -c doivent être des nombres"_s);
    }
    if (request.source.isEmpty() || request.target.isEmpty()) {
        return usage(u"-infile et -outfile ne peuvent être vides"_s);
    }
    request.source = platform::win::toNativePath(request.source);
    request.target = platform::win::toNativePath(request.target);
    const int guard = guardTheGroup(request.target);
    const auto result = platform::converter::runConversion(
        request, [] { return g_stop.load(); }, {},
        [guard](const QString& path) { tellGuard(guard, 'T' + QFile::encodeName(path)); });
    tellGuard(guard, "E");
    for (const QString& warning : result.warnings) {
        std::fprintf(stderr, "Avertissement: %s\n", qPrintable(warning));
    }
    if (result.error != JobError::None) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
    }
    return static_cast<int>(result.error);
}
