#include "common/lib_public_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringBuilder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/date_vb.h"
#include "common/day_file_seam.h"
#include "common/errors.h"
#include "common/kept_log_record.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_texte.h"
#include "common/log_lists.h"
#include "common/vb_text.h"
#include "platform/win/ansi.h"
#include "platform/win/clock.h"
#include "platform/win/file_lock.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/sysinfo.h"
#include "platform/win/text_viewer.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

bool PbBTraceLogDebug = false;
bool PbBTraceDebugEcran = false;
std::array<int16_t, kNbZones> incidentsMuted{};

namespace {

using common::trimBlanks;

// Lines of failed writes that wait for the day file they were meant for: a write after midnight
// puts the lines kept before it into the file of their own day.
struct KeptBatch {
    QString dateText;       // the file's date, YYYYMMDD
    bool headerDue = false; // the header block of this run had not reached that file
    QStringList lines;
};

// The run's log bookkeeping.
struct LogState {
    QString lastHeaderDay; // day of the last header block, in PbSFormatDate
    QString lastPurgeDay;  // day of the last purge, in PbSFormatDate
    bool advised45 = false;
    bool advised48 = false;
    std::vector<KeptBatch> kept;    // lines of failed writes, oldest first
    qsizetype droppedLines = 0;     // kept lines dropped past the bound while writes failed
    qsizetype droppedLockedOut = 0; // ... while another process held the day file's lock
    bool failing = false;           // the last write of the day file failed (and was reported)
    bool lockWaitRanOut = false;    // the last write waited for the day file's lock in vain
    bool lockedOut = false;         // the last write that kept lines found the lock held
    bool ending = false;            // the end's writes: they wait for the lock until endWait
    QDeadlineTimer endWait;
    bool endedRunsSaid = false; // what ended processes left unwritten was said in the day file
    std::unique_ptr<common::KeptLogRecord> record = std::make_unique<common::KeptLogRecord>();
};
LogState PvTEtatLibPublic;

const QString kFiller = u"==:==:==:====:=:=:=:"_s;

QString dayText(const common::DateVb& d) {
    return Date2StringEx(d, PbSFormatDate);
}

QString columnText(int16_t value, bool letters) {
    if (value < 0) {
        return u" "_s;
    }
    if (letters && value >= 10) {
        return QString(QChar(static_cast<char16_t>(value + 55)));
    }
    return QString::number(value);
}

// Time, " :" and the three columns, or "Debug:" in their place.
QString linePrefix(int16_t col1, int16_t col2, int16_t col3) {
    const QString time = Lib_Main::TimingMilliSec();
    if (col2 == -2 && col3 == -2) {
        return time % u" :Debug:";
    }
    return time % u" :" % columnText(col1, false) % u':' % columnText(col2, false) % u':' %
           columnText(col3, true) % u':';
}

struct Uptime {
    int64_t days = 0;
    QString text;
};

Uptime uptime() {
    // The computer's 64-bit uptime: what the tick counter's 64-bit reading measures.
    const double seconds = static_cast<double>(platform::win::clock::uptimeMilliseconds()) / 1000.0;
    int64_t minutes = static_cast<int64_t>(std::floor(seconds / 60.0));
    // Nearest whole second, a half to the even one (the default rounding mode).
    const int64_t secs = static_cast<int64_t>(std::nearbyint(seconds)) % 60;
    int64_t hours = 0;
    int64_t days = 0;
    if (minutes >= 60) {
        hours = minutes / 60;
        minutes %= 60;
    }
    if (hours >= 24) {
        days = hours / 24;
        hours %= 24;
    }
    QString text;
    if (days > 0) {
        text = u"%1 D %2 H "_s.arg(days).arg(hours);
    } else if (hours > 0) {
        text = u"%1 H "_s.arg(hours);
    }
    text += u"%1 Min %2 Sec"_s.arg(minutes).arg(secs);
    return {.days = days, .text = text};
}

std::function<QString()>& stationIdentity() {
    static std::function<QString()> source;
    return source;
}

QStringList headerBlock(const Uptime& up) {
    QString theme;
    const int32_t rc = Lib_Main::GetRegValue(
        Lib_Main::HKEY_CURRENT_USER,
        u"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"_s, u"ThemeActive"_s, theme);
    const bool themeOn = rc == 0 && theme.trimmed().toLongLong() != 0;
    const QString separator = kFiller + QString(43, u'=');
    return {
        separator,
        kFiller + u"System started since "_s + up.text,
        kFiller + u"App.Version: "_s + Lib_Main::VersionApplication(),
        kFiller + u"App.ExeName: "_s + platform::win::executablePath(),
        kFiller + u"App.ProductName: "_s + platform::win::ownVersionResource().productName,
        kFiller + u"Computer.Name: "_s + Lib_Main::ComputerName() + u" |"_s +
            common::logControls().TexteAdresseIP,
        kFiller + u"ActiveTheme: "_s + (themeOn ? u"WinXP"_s : u"WinClassic"_s),
        kFiller + u"Operating System: "_s + Lib_Main::GetOSDisplayString(),
        // The same identity as the caption's and the start-up's framed line.
        kFiller + u"Id Radio: "_s + (stationIdentity() ? stationIdentity()() : QString()),
        separator,
    };
}

void rebootAdvice(const Uptime& up) {
    if (up.days > 45 && !PvTEtatLibPublic.advised45) {
        TraceLog(-1, -1, -1, u"Reboot needed because computer started since more 45 days"_s, true,
                 false);
        PvTEtatLibPublic.advised45 = true;
    }
    if (up.days > 48 && !PvTEtatLibPublic.advised48) {
        TraceLog(-1, -1, -1, u"Reboot needed because computer started since more 48 days"_s, true,
                 false);
        PvTEtatLibPublic.advised48 = true;
    }
}

qsizetype keptCount() {
    qsizetype count = 0;
    for (const KeptBatch& batch : PvTEtatLibPublic.kept) {
        count += batch.lines.size();
    }
    return count;
}

// Holds the kept lines within the bound: the oldest go, counted by why they could not be written.
void boundKept() {
    LogState& state = PvTEtatLibPublic;
    qsizetype excess = keptCount() - common::kMaxKeptLogLines;
    (state.lockedOut ? state.droppedLockedOut : state.droppedLines) +=
        std::max<qsizetype>(excess, 0);
    for (auto batch = state.kept.begin(); excess > 0 && batch != state.kept.end();) {
        const qsizetype gone = std::min(excess, batch->lines.size());
        batch->lines.erase(batch->lines.begin(), batch->lines.begin() + gone);
        excess -= gone;
        batch = batch->lines.isEmpty() ? state.kept.erase(batch) : batch + 1;
    }
}

struct AppendFailure {
    int32_t number = 0;
    QString cause; // the system's own words
    // Another process held the file's lock past the wait: nothing was written, and nothing
    // failed that the user should hear of.
    bool lockedOut = false;
};

// Every process of the site appends under the day file's lock for the moment of a write. One
// that holds it longer is stopped or hung (held in a debugger, a tool that locks the file): the
// write waits a bounded time, on the main thread, then leaves its lines for the next write. It
// does not write without the lock: a holder stopped between its size read and its cut-back
// could then no longer take back a write of its own that a full disk cut, and the file would
// hold a torn line.
constexpr int kDayFileLockWaitMs = 300;
// Once a wait ran out, the holder may still be stopped: the next writes wait only this long,
// until one gets the lock again.
constexpr int kDayFileLockWaitAgainMs = 20;
// The end's writes wait this long in all for a held lock: past it, what is kept goes to the
// standard error, and the record of the kept lines tells the next start.
constexpr int kDayFileLockWaitAtEndMs = 1000;
// While lines wait for a lock that another process holds, a write is tried this often without
// waiting for another line, so that they reach the file within seconds of the lock's release.
constexpr int kKeptLinesRetryMs = 1000;

enum class DayFileLock { Taken, HeldByAnother, NotAvailable };

// Takes the file's exclusive lock within `waitMs`.
DayFileLock lockWithin(int fd, const QString& nativePath, int waitMs) {
    using platform::win::FileLock;
    FileLock lock;
    lock.adopt(fd, nativePath);
    const FileLock::State state =
        lock.lockWithin(std::chrono::milliseconds(waitMs), FileLock::Kind::Exclusive, [&] {
            // Tried again after the pause, however long it took.
            common::DayFileBusyObserver::notify(nativePath);
            return true;
        });
    // The caller closes the file: a close may report a failed write.
    static_cast<void>(lock.release());
    switch (state) {
    case FileLock::State::Taken:
        return DayFileLock::Taken;
    case FileLock::State::Held:
        return DayFileLock::HeldByAnother;
    default:
        return DayFileLock::NotAvailable;
    }
}

// Appends the bytes to the file whole or not at all: a write that stops half-way (a full disk)
// is cut back, so the file ends on a whole line. The failure when nothing was added.
// Every process of the site appends to the same day file: the size read, the write and the
// cut-back hold the file's lock, so what another process appended is never cut.
std::optional<AppendFailure> appendWhole(const QString& nativePath, const QByteArray& bytes) {
    // Made for the site's group, with read and write for it: every station of the group
    // appends to it, whoever made it.
    const int fd = platform::win::openShared(nativePath, O_WRONLY | O_APPEND);
    if (fd < 0) {
        const int error = errno;
        const int32_t number = error == ENOSPC || error == EDQUOT ? common::err::DiskFull
                               : QFileInfo(nativePath).absoluteDir().exists()
                                   ? common::err::PermissionDenied
                                   : common::err::PathNotFound;
        return AppendFailure{number, qt_error_string(error)};
    }
    // A file system without locks still gets the lines: the cut-back below checks that the end
    // of the file is this write's own before it cuts.
    LogState& state = PvTEtatLibPublic;
    bool& ranOut = state.lockWaitRanOut;
    const int waitMs = state.ending ? static_cast<int>(std::max<qint64>(
                                          kDayFileLockWaitAgainMs, state.endWait.remainingTime()))
                       : ranOut     ? kDayFileLockWaitAgainMs
                                    : kDayFileLockWaitMs;
    ranOut = lockWithin(fd, nativePath, waitMs) == DayFileLock::HeldByAnother;
    if (ranOut) {
        ::close(fd);
        return AppendFailure{.number = 0, .cause = {}, .lockedOut = true};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return AppendFailure{common::err::DeviceIoError, qt_error_string(error)};
    }
    common::DayFileMeasuredObserver::notify(nativePath);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Only this write's own bytes go: the file must end where they end.
            struct stat now {};
            if (written > 0 && ::fstat(fd, &now) == 0 && now.st_size == st.st_size + written) {
                static_cast<void>(::ftruncate(fd, st.st_size));
            }
            ::close(fd);
            const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
            return AppendFailure{full ? common::err::DiskFull : common::err::DeviceIoError,
                                 qt_error_string(error)};
        }
        written += n;
    }
    // Some file systems report a failed write only when the file is closed (which also lets
    // the lock go).
    if (::close(fd) != 0) {
        return AppendFailure{common::err::DeviceIoError, qt_error_string(errno)};
    }
    return std::nullopt;
}

void purge(const common::DateVb& today) {
    const QString limit = D2S(today.addDays(-common::kLogKeepDays));
    const QDir dir(platform::win::toNativePath(PbSDossierLog));
    const QStringList names =
        dir.entryList({u"*.log"_s}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        EclateRepFicExt(name);
        const QString title = PbTRepFicExt.Fic;
        // Only day files: a title of eight digits, a date before the limit.
        const bool isDayFile =
            title.size() == 8 &&
            std::all_of(title.begin(), title.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (isDayFile && title < limit) {
            static_cast<void>(Lib_Main::File_Delete(PbSDossierLog + name, 0, 0));
        }
    }
}

QStringList lossLines() {
    const LogState& state = PvTEtatLibPublic;
    QStringList lines;
    if (state.droppedLockedOut > 0) {
        lines.append(linePrefix(-1, -1, -1) +
                     u"Log: %1 lines lost: the day file was locked by another process"_s.arg(
                         state.droppedLockedOut));
    }
    if (state.droppedLines > 0) {
        lines.append(
            linePrefix(-1, -1, -1) +
            u"Log: %1 lines lost: the day file could not be written"_s.arg(state.droppedLines));
    }
    return lines;
}

// What processes that have ended left out of the day file, as their records say.
QStringList endedRunLines(const common::EndedRunRecords& ended) {
    QStringList lines;
    if (ended.lostLines() > 0) {
        lines.append(
            linePrefix(-1, -1, -1) +
            u"Log: %1 lines of an earlier run did not reach the day file"_s.arg(ended.lostLines()));
    }
    if (ended.linesSentToStandardError() > 0) {
        lines.append(linePrefix(-1, -1, -1) +
                     u"Log: %1 lines of an earlier run did not reach the day file; its end wrote "
                     u"them to the standard error"_s.arg(ended.linesSentToStandardError()));
    }
    return lines;
}

// Tells the record beside the day files how many lines no day file got, so that a kill does not
// cost them without a word: all of them while the program runs; at its end, those it dropped,
// and those it wrote to the standard error.
void recordKeptLines(std::optional<qsizetype> sentAtEnd = std::nullopt) {
    const LogState& state = PvTEtatLibPublic;
    const QString folder =
        PbSDossierLog.isEmpty() ? QString() : platform::win::toNativePath(PbSDossierLog);
    const qsizetype dropped = state.droppedLines + state.droppedLockedOut;
    // Only a word about lines already out of the file's reach: when it cannot be written either,
    // nothing more can be done for them.
    static_cast<void>(sentAtEnd ? state.record->set(folder, dropped, *sentAtEnd)
                                : state.record->set(folder, keptCount() + dropped, 0));
}

void writeKeptLines();

QPointer<QTimer>& retryTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

// While lines wait for a lock that another process holds, the write is tried again from the
// event loop, so that an idle program does not keep them until it logs again. The timer belongs
// to the application and goes with it; with no application, or off its thread, the lines wait
// for the next write.
void scheduleRetry() {
    const LogState& state = PvTEtatLibPublic;
    QPointer<QTimer>& timer = retryTimer();
    if (state.kept.empty() || !state.lockedOut || state.ending) {
        if (timer) {
            timer->stop();
        }
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        return;
    }
    if (!timer) {
        timer = new QTimer(application);
        timer->setInterval(kKeptLinesRetryMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] { writeKeptLines(); });
    }
    if (!timer->isActive()) {
        timer->start();
    }
}

} // namespace

void setStationIdentitySource(std::function<QString()> source) {
    stationIdentity() = std::move(source);
}

void TraceLog(int16_t col1, int16_t col2, int16_t col3, const QString& text, bool incident,
              bool writeAllowed) {
    common::ErrorScope scope(u"Lib_Public:TraceLog"_s, col1);
    if (PbBTraceDebugEcran) {
        TraceDebugEcran(u"Lib_Public:TraceLog"_s);
    }
    scope.step([&] {
        common::LogControls& c = common::logControls();
        const QString prefix = linePrefix(col1, col2, col3);
        if (PbBFrmSetupCharge) {
            if (!c.ListeLogTemp.isEmpty()) {
                c.ListeLog.append(c.ListeLogTemp);
                c.ListeLogTemp.clear();
            }
            c.ListeLog.append(prefix + text);
        } else {
            c.ListeLogTemp.append(prefix + text);
        }
        if (incident) {
            if (c.ListeIncidents.ListCount() > common::kMaxIncidentLines) {
                c.ListeIncidents.Clear();
            }
            QString shortText = trimBlanks(text);
            if (shortText.startsWith(u':')) {
                shortText = trimBlanks(shortText.mid(1));
            }
            c.ListeIncidents.AddItem(prefix + shortText);
            if (incidentsMuted[0] == 0) {
                c.CheckIncidents.setValue(true);
            }
            if (PbBFrmSetupCharge && writeAllowed) {
                QString date;
                TraceLogForce(c.ListeLog, date, false);
            }
        }
        if (PbBFrmSetupCharge && c.ListeLog.size() >= common::kLogBatchLines &&
            !PbSDossierLog.isEmpty() && writeAllowed) {
            QString date;
            TraceLogForce(c.ListeLog, date, false);
        }
    });
}

void TraceLogEncadre(int16_t col1, int16_t col2, int16_t col3, const QString& text,
                     const QString& cadre, bool incident) {
    common::ErrorScope scope(u"Lib_Public:TraceLogEncadre"_s, col1);
    if (PbBTraceDebugEcran) {
        TraceDebugEcran(u"Lib_Public:TraceLogEncadre"_s);
    }
    QString line;
    if (cadre.isEmpty()) {
        scope.report(common::err::InvalidProcedureCall);
    } else {
        line = QString(text.size(), cadre.at(0));
    }
    TraceLog(col1, col2, col3, line, false, true);
    TraceLog(col1, col2, col3, text, incident, true);
    TraceLog(col1, col2, col3, line, false, true);
}

namespace {

// Writes the list and the kept lines; `keptOnly` writes the kept lines alone, as the retry does,
// which leaves the day's header block to the day's next line.
void writeLog(QStringList& list, QString& dateText, bool yesterday, bool keptOnly) {
    common::ErrorScope scope(u"Lib_Public:TraceLogForce"_s, -1);
    if (PbBTraceDebugEcran) {
        TraceDebugEcran(u"Lib_Public:TraceLogForce"_s);
    }
    LogState& state = PvTEtatLibPublic;
    const common::DateVb today = common::DateVb::now().dateOnly();
    const common::DateVb reference = yesterday ? today.addDays(-1) : today;
    const QString referenceText = dayText(reference);
    if (list.isEmpty() && state.kept.empty() && referenceText == state.lastHeaderDay) {
        return;
    }
    if (trimBlanks(dateText).isEmpty()) {
        dateText = D2S(reference);
    }
    int32_t error = 0;
    scope.step([&] {
        // Each kept batch goes to the file of its own day; the list to this write's file, after
        // the lines kept for that same file.
        std::vector<KeptBatch> batches = std::exchange(state.kept, {});
        auto own = std::find_if(batches.begin(), batches.end(),
                                [&](const KeptBatch& b) { return b.dateText == dateText; });
        if (own == batches.end()) {
            own = batches.insert(batches.end(),
                                 KeptBatch{.dateText = dateText, .headerDue = false, .lines = {}});
        }
        const auto ownIndex = static_cast<size_t>(own - batches.begin());
        batches[ownIndex].lines.append(std::exchange(list, {}));
        const bool ownWritten = !keptOnly || !batches[ownIndex].lines.isEmpty();
        const bool header = ownWritten && referenceText != state.lastHeaderDay;
        QStringList opening;
        if (header) {
            const Uptime up = uptime();
            opening = headerBlock(up);
            // Logged into the list, so they go out in this very batch.
            rebootAdvice(up);
        }
        std::optional<common::EndedRunRecords> ended;
        if (ownWritten) {
            opening.append(lossLines());
            if (!state.endedRunsSaid && !PbSDossierLog.isEmpty()) {
                ended.emplace(platform::win::toNativePath(PbSDossierLog));
                opening.append(endedRunLines(*ended));
            }
            // Logged into the list while the header was made.
            batches[ownIndex].lines.append(std::exchange(list, {}));
        }

        std::optional<AppendFailure> reported;
        QString reportedPath;
        for (size_t i = 0; i < batches.size(); ++i) {
            const KeptBatch& batch = batches[i];
            const bool isOwn = i == ownIndex;
            // The header block, the loss lines and the word of ended runs go out again at the
            // next write when this one fails: they are not kept.
            QStringList lines = isOwn             ? opening
                                : batch.headerDue ? headerBlock(uptime())
                                                  : QStringList();
            if (batch.lines.isEmpty() && (!isOwn || !ownWritten || lines.isEmpty())) {
                continue;
            }
            lines.append(batch.lines);
            QByteArray bytes;
            bytes.reserve(lines.size() * 96);
            for (const QString& line : std::as_const(lines)) {
                bytes += platform::win::toAnsi(line);
                bytes += "\r\n";
            }
            const QString path =
                PbSDossierLog.isEmpty()
                    ? QString()
                    : platform::win::toNativePath(PbSDossierLog + batch.dateText + u".Log"_s);
            const std::optional<AppendFailure> failure =
                path.isEmpty() ? AppendFailure{common::err::PathNotFound, u"no log folder"_s}
                               : appendWhole(path, bytes);
            if (!failure) {
                if (isOwn) {
                    state.droppedLines = 0;
                    state.droppedLockedOut = 0;
                    state.failing = false;
                    if (header) {
                        state.lastHeaderDay = referenceText;
                    }
                    if (ended) {
                        ended->remove();
                        state.endedRunsSaid = true;
                    }
                }
                continue;
            }
            if (!batch.lines.isEmpty()) {
                state.kept.push_back({.dateText = batch.dateText,
                                      .headerDue = isOwn ? header : batch.headerDue,
                                      .lines = batch.lines});
            }
            state.lockedOut = failure->lockedOut;
            if (!reported && !failure->lockedOut) {
                reported = failure;
                reportedPath = path.isEmpty() ? batch.dateText + u".Log"_s : path;
            }
        }
        boundKept();
        if (reported && !state.failing) {
            state.failing = true;
            error = reported->number;
            // Said where it can be read whatever becomes of the log: the lines kept meanwhile
            // reach the standard error only when the program ends.
            const QString notice =
                u"Log: the day file %1 cannot be written (%2); its lines are kept until it can be"_s
                    .arg(reportedPath, reported->cause);
            std::fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        recordKeptLines();
        scheduleRetry();
    });
    if (error != 0) {
        // Reported once the bookkeeping is whole, and once until the file can be written again:
        // the report logs an incident, which writes again.
        scope.report(error);
    }
    const QString todayText = dayText(today);
    if (todayText != state.lastPurgeDay && !PbSDossierLog.isEmpty()) {
        scope.step([&] { purge(today); });
        state.lastPurgeDay = todayText;
    }
}

void writeKeptLines() {
    QStringList none;
    QString date;
    writeLog(none, date, false, true);
}

} // namespace

void TraceLogForce(QStringList& list, QString& dateText, bool yesterday) {
    writeLog(list, dateText, yesterday, false);
}

void TraceLogDebug(const QString& text) {
    // The debug trace ignores its errors.
    common::ErrorScope scope(u"Lib_Public:TraceLogDebug"_s);
    scope.ignoring([&] { TraceLog(-2, -2, -2, u"     "_s + text, false, true); });
}

void TraceDebugEcran(const QString& text) {
    // The screen trace ignores its errors.
    common::ErrorScope scope(u"Lib_Public:TraceDebugEcran"_s);
    scope.ignoring(
        [&] { emit common::debugTrace().traced(Lib_Main::TimingMilliSec() + u' ' + text); });
}

void LectureLog(const QString& dossier, const QString& prefix) {
    // The viewer ends silently on any error.
    common::ErrorScope scope(u"Lib_Public:LectureLog"_s);
    scope.ignoring([&] {
        QString date;
        TraceLogForce(common::logControls().ListeLog, date, false);
        const platform::win::FileDialogRequest request{
            .kind = platform::win::FileDialogRequest::Kind::OpenFile,
            .title = {},
            .initialFolder = dossier,
            .filter = u"Logs|*.log"_s,
            .filterIndex = 1,
            .fileName = dossier + prefix + D2S(common::DateVb::now()) + u".Log"_s,
        };
        AfficherMessageBoxOuInputBox(true);
        const std::optional<QString> chosen = platform::win::showFileDialog(request);
        AfficherMessageBoxOuInputBox(false);
        if (chosen) {
            static_cast<void>(platform::win::openInTextViewer(*chosen));
        }
    });
}

} // namespace Lib_Public

namespace common {

QStringList keptLogLines() {
    QStringList lines;
    for (const Lib_Public::KeptBatch& batch : Lib_Public::PvTEtatLibPublic.kept) {
        lines.append(batch.lines);
    }
    return lines;
}

void beginLogEnd() {
    Lib_Public::LogState& state = Lib_Public::PvTEtatLibPublic;
    state.ending = true;
    state.endWait.setRemainingTime(Lib_Public::kDayFileLockWaitAtEndMs);
    Lib_Public::scheduleRetry();
}

void recordLogLinesSentToStandardError(qsizetype lines) {
    Lib_Public::recordKeptLines(lines);
}

void resetLogState() {
    // As at a process's end: a record of kept lines stays for the next start to read.
    Lib_Public::PvTEtatLibPublic = {};
    Lib_Public::scheduleRetry();
    Lib_Public::PbBTraceLogDebug = false;
    Lib_Public::PbBTraceDebugEcran = false;
    Lib_Public::incidentsMuted.fill(0);
    LogControls& c = logControls();
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    c.ListeIncidents.Clear();
    c.CheckIncidents.setValue(false);
    c.CheckDebugEcran.setValue(false);
    c.TexteAdresseIP.clear();
}

} // namespace common
