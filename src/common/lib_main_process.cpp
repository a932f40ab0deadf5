/*
 * Opens documents and programs, waits for a started process while window events go on, installs or
 * removes the start-up shortcut, and asks for a restart. The wait polls the exit code in short
 * rounds and counts the waits on each process in a shared map, because event handlers can start
 * another wait before the first returns. The shortcut is a desktop entry whose command line is
 * built by quoting each argument first and escaping the whole value second. The log is written out
 * before the restart is requested.
 */
#include "common/lib_main_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_systeme.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/session_end.h"
#include "platform/win/shutdown.h"
#include "platform/win/whole_file.h"

using namespace Qt::StringLiterals;

namespace Lib_Main {
namespace {

// Bounds in milliseconds: a delay of 0 becomes 1000 and one of 500000 becomes 120000.
inline constexpr int32_t kMinDelay = 1000;
inline constexpr int32_t kMaxDelay = 120000;
inline constexpr int32_t kCsidlStartup = 7;
// Window events are processed at least this often while a process is awaited; between two
// turns the thread sleeps until the process ends or this time passes.
inline constexpr int kWaitRoundMs = 20;

// Waits in progress per process: a handler that runs during a wait may wait for the same process,
// and each wait must read its exit code.
std::map<int32_t, int>& waitsInProgress() {
    // No lock guards the map, so the waits must all run on one thread.
    static std::map<int32_t, int> waits;
    return waits;
}

// Creation and removal share this name; changing it would put shortcuts already installed out of
// reach of removal.
const QString kShortcutName = u"Tarvik - Feedmill.desktop"_s;

// One argument of an Exec line: quoted when it holds a reserved character, with the quote, the
// backquote, the dollar and the backslash escaped inside (Desktop Entry Specification, "Exec").
QString execArgument(const QString& argument) {
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`"_s;
    // An empty argument needs quotes too, or it would vanish from the command line.
    const bool quote =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString a = argument;
    // A percent sign starts a field code in an Exec line, quoted or not, so a literal one is
    // doubled in both cases.
    a.replace(u'%', u"%%"_s);
    if (!quote) {
        return a;
    }
    QString escaped;
    for (const QChar c : std::as_const(a)) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

// A value of a string key: backslashes, line ends and tabs escaped.
QString desktopValue(const QString& value) {
    // An Exec value has already been through execArgument, so its backslashes are doubled twice:
    // C:\a is quoted as "C:\\a" and stored as "C:\\\\a".
    QString v;
    for (const QChar c : value) {
        if (c == u'\\') {
            v += u"\\\\"_s;
        } else if (c == u'\n') {
            v += u"\\n"_s;
        } else if (c == u'\t') {
            v += u"\\t"_s;
        } else if (c == u'\r') {
            v += u"\\r"_s;
        } else {
            v += c;
        }
    }
    return v;
}

// The program the shortcut starts: the running one, or the fixed installation of development
// mode.
QString programForShortcut() {
    return Lib_Public::PbBModeDeveloppement
               ? u"C:\\Brennick\\Tarvik\\"_s + platform::win::executableTitle()
               : platform::win::executablePath();
}

} // namespace

int32_t ExecuterProgrammeExterne(QWidget* owner, const QString& verb, const QString& file,
                                 const QString& parameters, const QString& dossier,
                                 int32_t showMode) {
    Q_UNUSED(owner);
    Q_UNUSED(showMode);
    common::ErrorScope scope(u"Lib_Main:ExecuterProgrammeExterne"_s);
    // The fallback of 0 lies below the success range (above 32), so callers see an error as a
    // failed opening.
    return scope.step([&] { return platform::win::shellOpen(verb, file, parameters, dossier); },
                      int32_t{0});
}

int32_t AttenteFinProcessusExterne(int32_t processId, int32_t maxDelay) {
    common::ErrorScope scope(u"Lib_Main:AttenteFinProcessusExterne"_s);
    int32_t code = 0;
    scope.step([&] {
        // Read before the wait is counted, so a process that cannot be reached leaves no entry in
        // the map.
        const std::optional<int32_t> first = platform::win::processExitCode(processId);
        if (!first) {
            return;
        }
        code = *first;
        ++waitsInProgress()[processId];
        const int64_t startTick = GetTickCount64();
        while (code == kStillActive) {
            // Handlers run here and may enter this function again for the same process, which is
            // why the count was raised first.
            Lib_Main::DoEvents();
            platform::win::waitForProcess(processId, kWaitRoundMs);
            code = platform::win::processExitCode(processId).value_or(0);
            // Checked after the exit code is read, so a process that ended in this round still
            // returns its own code. The limit can be overrun by a round and by the time the
            // handlers take.
            if (maxDelay > 0 && std::llabs(GetTickCount64() - startTick) > maxDelay) {
                break;
            }
            // The session ends: the caller stops the process instead of holding the end.
            if (code == kStillActive && platform::win::SessionEnd::ending()) {
                break;
            }
        }
        // Only the last wait releases the process: with two nested waits the count falls from 2 to
        // 1 and the outer one can still read the exit code. A process still running is not
        // released, so the caller can stop it or wait again.
        if (--waitsInProgress()[processId] == 0) {
            waitsInProgress().erase(processId);
            if (code != kStillActive) {
                platform::win::releaseProcess(processId);
            }
        }
    });
    return code;
}

void CreateShortCutLaunchBroadcasting(bool create, int32_t& delay, const QString& caller) {
    Q_UNUSED(caller);
    common::ErrorScope scope(u"Lib_Main:CreateShortCutLaunchBroadcasting"_s);
    const QString startupFolder = Lib_Public::CheckRep(GetSpecialFolderLocation(kCsidlStartup));
    // Done before the create test, so the caller's variable is corrected on removal as well.
    delay = std::clamp(delay, kMinDelay, kMaxDelay);
    const QString programme = programForShortcut();
    const QString shortcut = startupFolder + kShortcutName;

    if (!create) {
        scope.step([&] {
            if (File_Exist(shortcut, u"Lib_Main:CreateShortCutLaunchBroadcasting"_s, false)) {
                static_cast<void>(File_Delete(shortcut));
            }
        });
        return;
    }

    scope.step([&] {
        const QString target = platform::win::toNativePath(programme);
        const QString dossierTravail = QFileInfo(target).absolutePath();
        QString arguments = u" /Wait="_s + QString::number(delay);
        if (Lib_Public::PbBHookActif) {
            arguments += u" "_s + u"/Veille=True"_s;
        }
        QString exec = execArgument(target);
        // Splitting at spaces drops the leading one and makes each switch an argument of its own:
        // a delay of 5000 gives /Wait=5000. A switch whose value holds a space would be torn apart
        // here.
        for (const QString& a : arguments.split(u' ', Qt::SkipEmptyParts)) {
            exec += u' ' + execArgument(a);
        }
        const QString content = u"[Desktop Entry]\n"
                                u"Type=Application\n"
                                u"Name=Tarvik - Feedmill\n"
                                u"Comment=Lancer les Feedmill Tarvik\n"_s +
                                u"Exec="_s + desktopValue(exec) + u"\n"_s + u"Path="_s +
                                desktopValue(dossierTravail) + u"\n"_s + u"Terminal=false\n"_s;
        const QString nativePath = platform::win::toNativePath(shortcut);
        if (!QDir().mkpath(QFileInfo(nativePath).absolutePath())) {
            common::raise(common::err::PathNotFound);
        }
        // A returned value means failure here; its cause goes along with the raised error.
        if (const auto failure = platform::win::commitWholeFile(nativePath, content.toUtf8())) {
            common::raise(common::err::PathFileAccessError, failure->cause);
        }
    });
}

void ShutdownWindowsNT(int32_t mode) {
    common::ErrorScope scope(u"Lib_Main:ShutdownWindowsNT"_s);
    scope.step([&] {
        // Kept in a step of its own ahead of the request, since log lines still in memory would
        // not survive the restart.
        QString dateText;
        Lib_Public::TraceLogForce(common::logControls().ListeLog, dateText, false);
    });
    scope.step([&] {
        const int32_t flags = mode | EWX_FORCE;
        // The force bit is ignored in the comparison, so modes 2 and 6 both pass. Any other mode
        // is only logged, with the force bit added: mode 1 appears as 5.
        if ((mode & ~EWX_FORCE) != EWX_REBOOT) {
            Lib_Public::TraceLog(
                -1, -1, -1, u"Shutdown: mode %1: only a restart can be asked here"_s.arg(flags),
                false, true);
            return;
        }
        switch (platform::win::requestRestart()) {
        case platform::win::ShutdownResult::NotConfigured:
            Lib_Public::TraceLog(-1, -1, -1,
                                 u"Shutdown: mode %1: no shutdown command configured"_s.arg(flags),
                                 false, true);
            break;
        case platform::win::ShutdownResult::Started:
            break;
        case platform::win::ShutdownResult::Failed:
            Lib_Public::TraceLog(
                -1, -1, -1, u"Shutdown: mode %1: the shutdown command did not start"_s.arg(flags),
                true, true);
            break;
        }
    });
}

} // namespace Lib_Main
