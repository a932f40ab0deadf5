#include "platform/converter/conversion_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/file_lock.h"
#include "platform/win/folder_names.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace platform::converter {
namespace {

// A stopped ffmpeg has this long to end before it is killed.
constexpr int kStopGraceMs = 2000;
constexpr int kPollMs = 20;
// Samples below one step of 16 bits: what "digital silence" means after decoding.
constexpr double kDigitalSilence = 1.5 / 32768.0;
// The shortest silence at the end that the end cut sees.
constexpr double kTailMinSeconds = 0.05;

struct Option {
    double fallback;
    double low;
    double high;
};
// The effect values, their defaults and the range a filter accepts.
const std::map<QString, Option> kNumericOptions{
    {u"dbsilence"_s, {-50, -120, 0}},
    {u"threshold"_s, {100, 0, 60000}},
    {u"maxamp"_s, {8, 0, 60}},
    {u"desiredb"_s, {0, -60, 0}},
    {u"adapt_wnd"_s, {6000, 100, 60000}},
    {u"fixed"_s, {0, -60, 60}},
};

struct Effects {
    bool trim = false;
    bool cutStart = true;
    bool cutEnd = true;
    bool digital = false;
    bool normalise = false;
    QString mode = u"peak"_s;
    std::map<QString, double> values;

    double value(const QString& key) const {
        const auto it = values.find(key);
        return it != values.end() ? it->second : kNumericOptions.at(key).fallback;
    }
    bool needsAnalysis() const {
        return (trim && cutEnd) || (normalise && (mode == u"peak"_s || mode == u"rg"_s));
    }
};

struct Format {
    QString name;
    QStringList arguments; // encoder, muxer and its options; %1 the bit rate in kbit/s
};

const QList<Format>& formats() {
    static const QList<Format> list{
        {u"mp3 (Lame)"_s,
         {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"%1k"_s, u"-f"_s, u"mp3"_s, u"-id3v2_version"_s,
          u"0"_s, u"-write_id3v1"_s, u"0"_s}},
        {u"mp2"_s,
         {u"-c:a"_s, u"libtwolame"_s, u"-b:a"_s, u"%1k"_s, u"-energy_levels"_s, u"1"_s, u"-f"_s,
          u"mp2"_s}},
        {u"ogg"_s, {u"-c:a"_s, u"libvorbis"_s, u"-b:a"_s, u"%1k"_s, u"-f"_s, u"ogg"_s}},
        {u"wma"_s, {u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"%1k"_s, u"-f"_s, u"asf"_s}},
        {u"wav"_s, {u"-c:a"_s, u"pcm_s16le"_s, u"-f"_s, u"wav"_s}},
    };
    return list;
}

const Format* findFormat(const QString& name) {
    for (const Format& f : formats()) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

QString number(double v) {
    return QString::number(v, 'f', 6);
}

// Reads the effect texts; an unknown effect is an argument error.
std::optional<QString> parseEffects(const QStringList& texts, Effects& fx, QStringList& warnings) {
    static const QRegularExpression optionPattern(uR"re(\s-(\w+)(?:="([^"]*)")?)re"_s);
    for (const QString& raw : texts) {
        QString text = raw;
        text.replace(u"{qt}"_s, u"\""_s);
        const qsizetype equal = text.indexOf(u'=');
        const QString name = text.left(equal);
        if (equal < 0 || (name != u"Trim Silence"_s && name != u"Volume Normalize"_s)) {
            return u"Effet inconnu: "_s + raw;
        }
        const bool trim = name == u"Trim Silence"_s;
        (trim ? fx.trim : fx.normalise) = true;
        auto it = optionPattern.globalMatch(text.mid(equal + 1));
        while (it.hasNext()) {
            const auto m = it.next();
            const QString key = m.captured(1);
            const QString value = m.captured(2);
            if (trim && key == u"nobegin"_s) {
                fx.cutStart = false;
            } else if (trim && key == u"noend"_s) {
                fx.cutEnd = false;
            } else if (trim && key == u"digsilence"_s) {
                fx.digital = true;
            } else if (!trim && key == u"mode"_s) {
                if (value == u"peak"_s || value == u"rg"_s || value == u"adapt"_s ||
                    value == u"fixed"_s) {
                    fx.mode = value;
                } else {
                    warnings << u"Mode de normalisation « %1 » inconnu: peak utilisé"_s.arg(value);
                }
            } else if (const auto o = kNumericOptions.find(key); o != kNumericOptions.end()) {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(v)) {
                    warnings << u"Valeur « %1 » de -%2 non numérique: %3 utilisé"_s.arg(
                        value, key, QString::number(o->second.fallback));
                } else {
                    fx.values[key] = std::clamp(v, o->second.low, o->second.high);
                }
            }
        }
    }
    return std::nullopt;
}

double silenceLevel(const Effects& fx) {
    return fx.digital ? kDigitalSilence : std::pow(10.0, fx.value(u"dbsilence"_s) / 20.0);
}

QStringList filters(const Effects& fx, const Analysis& a) {
    QStringList chain;
    if (fx.trim && fx.cutEnd && a.tailSilenceStart >= 0) {
        chain << u"atrim=end="_s + number(a.tailSilenceStart);
    }
    if (fx.trim && fx.cutStart) {
        chain << u"silenceremove=start_periods=1:start_threshold=%1:start_duration=%2:"
                 u"detection=peak"_s.arg(number(silenceLevel(fx)),
                                         number(fx.value(u"threshold"_s) / 1000.0));
    }
    if (fx.normalise) {
        const double maxAmp = fx.value(u"maxamp"_s);
        if (fx.mode == u"fixed"_s) {
            chain << u"volume=%1dB"_s.arg(number(fx.value(u"fixed"_s)));
        } else if (fx.mode == u"adapt"_s) {
            // Frames of half a second, smoothed over the window.
            constexpr double frameMs = 500;
            int frames = static_cast<int>(std::lround(fx.value(u"adapt_wnd"_s) / frameMs));
            frames = std::clamp(frames | 1, 3, 301);
            chain << u"dynaudnorm=f=%1:g=%2:m=%3"_s.arg(
                QString::number(frameMs), QString::number(frames),
                number(std::clamp(std::pow(10.0, maxAmp / 20.0), 1.0, 100.0)));
        } else {
            const double level = fx.mode == u"rg"_s ? a.meanVolumeDb : a.maxVolumeDb;
            const double gain = std::min(fx.value(u"desiredb"_s) - level, maxAmp);
            chain << u"volume=%1dB"_s.arg(number(gain));
        }
    }
    return chain;
}

// Runs ffmpeg to its end; false when stopped.
bool runProcess(QProcess& process, const QStringList& arguments,
                const std::function<bool()>& shouldStop,
                const std::function<void()>& whileWaiting) {
    // ffmpeg dies with the process that runs the job, however that one ends (a SIGKILL leaves no
    // one to stop it); one that ended before the request took effect is not waited for.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
    });
    process.start(ffmpegProgram(), arguments);
    if (!process.waitForStarted(10000)) {
        return true; // reported by the exit status
    }
    while (!process.waitForFinished(kPollMs)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        if (whileWaiting) {
            whileWaiting();
        }
        if (shouldStop && shouldStop()) {
            process.terminate();
            if (!process.waitForFinished(kStopGraceMs)) {
                process.kill();
                process.waitForFinished(kStopGraceMs);
            }
            return false;
        }
    }
    return true;
}

QString lastLine(const QByteArray& output) {
    const QStringList lines = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty()) {
            return it->trimmed();
        }
    }
    return {};
}

bool sameFile(const QString& a, const QString& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a.toStdString(), b.toStdString(), ec)) {
        return true;
    }
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

namespace {

// The length in bytes of the MPEG audio Layer II frame whose four header bytes start at `h`;
// 0 when they start no such frame (free format included: its length is not in the header).
qsizetype layer2FrameLength(const uchar* h) {
    static constexpr std::array<int, 15> kMpeg1Kbps{0,   32,  48,  56,  64,  80,  96, 112,
                                                    128, 160, 192, 224, 256, 320, 384};
    static constexpr std::array<int, 15> kMpeg2Kbps{0,  8,  16, 24,  32,  40,  48, 56,
                                                    64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> kMpeg1Hz{44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
        return 0;
    }
    const int version = (h[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const int layer = (h[1] >> 1) & 3;   // 2 Layer II
    const int rateIndex = h[2] >> 4;
    const int hzIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer != 2 || rateIndex == 0 || rateIndex == 15 || hzIndex == 3) {
        return 0;
    }
    const int kbps = (version == 3 ? kMpeg1Kbps : kMpeg2Kbps).at(rateIndex);
    const int hz = kMpeg1Hz.at(hzIndex) / (version == 3 ? 1 : version == 2 ? 2 : 4);
    return qsizetype{144000} * kbps / hz + ((h[2] >> 1) & 1);
}

void widenPeak(uchar* at) {
    constexpr int kEncoderTop = 32767;
    constexpr int kPlayerTop = 65535;
    const int value = at[0] * 256 + at[1];
    const int widened = std::min(kPlayerTop, (value * kPlayerTop + kEncoderTop / 2) / kEncoderTop);
    at[0] = static_cast<uchar>(widened >> 8);
    at[1] = static_cast<uchar>(widened & 0xFF);
}

} // namespace

qsizetype widenPeakLevels(char* mp2, qsizetype size) {
    auto* bytes = reinterpret_cast<uchar*>(mp2);
    constexpr qsizetype kHeader = 4;
    constexpr qsizetype kPeaks = 5;
    qsizetype frames = 0;
    for (qsizetype at = 0; at + kHeader <= size;) {
        const qsizetype length = layer2FrameLength(bytes + at);
        if (length < kHeader + kPeaks || at + length > size) {
            break;
        }
        uchar* end = bytes + at + length;
        const bool mono = (bytes[at + 3] >> 6) == 3;
        widenPeak(end - 2);
        if (!mono) {
            widenPeak(end - kPeaks);
        }
        ++frames;
        at += length;
    }
    return frames;
}

bool widenPeakLevels(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    if (file.size() == 0) {
        return true;
    }
    uchar* bytes = file.map(0, file.size());
    if (bytes == nullptr) {
        return false;
    }
    widenPeakLevels(reinterpret_cast<char*>(bytes), file.size());
    // The mapping writes through the page cache; unmapping can still fail on a full device.
    return file.unmap(bytes) && file.flush();
}

namespace {

// The temporary files of jobs writing `target` that lie beside it: "." and the target's name,
// six characters, ".part". Compared as text: a sound's name may hold characters that a name
// filter reads as wildcards. `names` is the folder's listing.
QStringList temporariesOf(const QString& target, const platform::win::FolderNames& names) {
    const QFileInfo info(target);
    const QByteArray prefix = "." + QFile::encodeName(info.fileName()) + '.';
    const QByteArray suffix = ".part";
    constexpr qsizetype kRandomPart = 6;
    const QString folder = info.absolutePath() + u'/';
    QStringList found;
    for (const QByteArray& name : names) {
        if (name.size() == prefix.size() + kRandomPart + suffix.size() && name.startsWith(prefix) &&
            name.endsWith(suffix) && QFileInfo(folder + QFile::decodeName(name)).isFile()) {
            found << folder + QFile::decodeName(name);
        }
    }
    return found;
}

// True when another open file holds a lock on the regular file at `path`. Only a regular file
// is opened, never through a link and without waiting; a shared lock, which a file open for
// reading only takes on every file system.
bool lockedByAnother(const QString& path) {
    platform::win::FileLock lock;
    return lock.open(path) && lock.tryLock(platform::win::FileLock::Kind::Shared) ==
                                  platform::win::FileLock::State::Held;
}

// The targets whose lock a job of this process holds (their lock files' paths).
std::mutex s_heldMutex;
std::set<QString> s_held;

// The lock of one target, held from the job's first step to its end. Its file is only where the
// lock is held: made for the site's group, so that a station of any user of that group takes it
// in turn, and free once nobody holds it, whoever made it. Its holder removes it before it lets
// the lock go; a job that took the lock of a file removed meanwhile takes the lock of the new
// one.
class TargetLock {
public:
    enum class Outcome { Held, Busy, Stopped, HeldByAnotherUser, Failed };

    TargetLock() = default;
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;
    ~TargetLock() { release(); }

    Outcome take(const QString& target, const std::function<bool()>& shouldStop,
                 const std::function<void()>& whileWaiting) {
        using platform::win::FileLock;
        m_path = targetLockPath(target);
        {
            const std::lock_guard guard(s_heldMutex);
            if (!s_held.insert(m_path).second) {
                m_path.clear();
                return Outcome::Busy;
            }
        }
        m_registered = true;
        const auto waiting = [&] {
            if (whileWaiting) {
                whileWaiting();
            }
            return !(shouldStop && shouldStop());
        };
        for (;;) {
            if (!m_lock.open(m_path, {.create = true, .groupOf = {}})) {
                const int error = m_lock.errorNumber();
                // There, but not for this user: another user's job made it.
                return (error == EACCES || error == EPERM) && QFileInfo::exists(m_path)
                           ? Outcome::HeldByAnotherUser
                           : Outcome::Failed;
            }
            switch (m_lock.lockWithin(FileLock::kNoBound, FileLock::Kind::Exclusive, waiting)) {
            case FileLock::State::Taken:
                if (m_lock.stillNamed()) {
                    return Outcome::Held;
                }
                break;
            case FileLock::State::NoLocks:
                // A file system without locks still converts, as it did.
                return Outcome::Held;
            case FileLock::State::CannotTell:
                // Another user's file, which this one may only read, on a file system that locks
                // only written files.
                return Outcome::HeldByAnotherUser;
            case FileLock::State::Stopped:
                release();
                return Outcome::Stopped;
            case FileLock::State::Held:
            case FileLock::State::Failed:
                return Outcome::Failed;
            }
            m_lock.close();
        }
    }

private:
    void release() {
        m_lock.removeAndClose();
        if (m_registered) {
            const std::lock_guard guard(s_heldMutex);
            s_held.erase(m_path);
            m_registered = false;
        }
    }

    QString m_path;
    platform::win::FileLock m_lock;
    bool m_registered = false;
};

} // namespace

int removeLeftovers(const QString& target, const QDateTime& since) {
    int removed = 0;
    // Read now: the files looked for were made during this request.
    const QFileInfo info(target);
    for (const QString& path :
         temporariesOf(target, platform::win::readFolderNames(info.absolutePath()))) {
        const QFileInfo left(path);
        if (left.lastModified() >= since.addSecs(-1) && !lockedByAnother(path) &&
            QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}

bool conversionUnderWay(const QString& target) {
    if (lockedByAnother(targetLockPath(target))) {
        return true;
    }
    // A job of this version holds the target's lock from before its temporary file exists: the
    // folder's listing, as the request read it, is for a job of an older one.
    const QStringList temporaries =
        temporariesOf(target, *platform::win::folderNames(QFileInfo(target).absolutePath()));
    return std::ranges::any_of(temporaries, [](const QString& t) { return lockedByAnother(t); });
}

QString targetLockPath(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + u"/."_s + info.fileName() + u".lock"_s;
}

QString ffmpegProgram() {
    return u"ffmpeg"_s;
}

bool isKnownFormat(const QString& format) {
    return findFormat(format) != nullptr;
}

JobResult runConversion(const JobRequest& request, const std::function<bool()>& shouldStop,
                        const std::function<void()>& whileWaiting,
                        const std::function<void(const QString&)>& temporaryMade) {
    JobResult result;
    const auto fail = [&result](JobError error, const QString& message) {
        result.error = error;
        result.message = message;
        return result;
    };
    Effects fx;
    if (const auto error = parseEffects(request.effects, fx, result.warnings)) {
        return fail(JobError::Arguments, *error);
    }
    const Format* format = findFormat(request.format);
    if (format == nullptr) {
        return fail(JobError::Format, u"Format inconnu: "_s + request.format);
    }
    const bool usesBitRate = format->arguments.contains(u"%1k"_s);
    if (request.frequency < 8000 || request.frequency > 192000 || request.channels < 1 ||
        request.channels > 2 ||
        (usesBitRate && (request.bitRateKbps < 8 || request.bitRateKbps > 640))) {
        return fail(JobError::Arguments, u"Fréquence, débit ou nombre de canaux hors limites"_s);
    }
    const QFileInfo source(request.source);
    if (!source.isFile()) {
        return fail(JobError::Source, u"Fichier source introuvable: "_s + request.source);
    }
    if (sameFile(request.source, request.target)) {
        return fail(JobError::TargetIsSource,
                    u"Le fichier cible est le fichier source: "_s + request.target);
    }
    const QFileInfo target(request.target);
    if (!target.absoluteDir().exists()) {
        return fail(JobError::TargetFolder,
                    u"Dossier cible introuvable: "_s + target.absolutePath());
    }

    TargetLock lock;
    switch (lock.take(target.filePath(), shouldStop, whileWaiting)) {
    case TargetLock::Outcome::Held:
        break;
    case TargetLock::Outcome::Busy:
        return fail(JobError::Busy,
                    u"Une conversion vers ce fichier est déjà en cours: "_s + target.filePath());
    case TargetLock::Outcome::Stopped:
        return fail(JobError::Stopped, u"Conversion arrêtée"_s);
    case TargetLock::Outcome::HeldByAnotherUser:
        return fail(JobError::TargetFolder,
                    u"Une conversion d'un autre utilisateur tient ce fichier: "_s +
                        target.filePath());
    case TargetLock::Outcome::Failed:
        return fail(JobError::TargetFolder,
                    u"Écriture impossible dans le dossier cible: "_s + target.absolutePath());
    }

    // The temporary file lies beside the target from the job's first step to its last, locked by
    // the process that runs the job: while it is locked, the target may still appear
    // (conversionUnderWay).
    QTemporaryFile temporary(target.absolutePath() + u"/."_s + target.fileName() +
                             u".XXXXXX.part"_s);
    if (!temporary.open()) {
        return fail(JobError::TargetFolder,
                    u"Écriture impossible dans le dossier cible: "_s + target.absolutePath());
    }
    // A file system without locks still converts: only the check of a job under way needs them.
    static_cast<void>(platform::win::lockOpenFile(
        temporary.handle(), platform::win::FileLock::Kind::Exclusive, /*wait=*/false));
    if (temporaryMade) {
        temporaryMade(temporary.fileName());
    }
    // The temporary file is private; the sound it becomes is the site's, as every file the
    // program makes: the folder's group, read and written by it whatever the mask, so that every
    // station of the site tags it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    platform::win::shareWithGroup(temporary.handle(), target.absolutePath(),
                                  (0666 & ~mask) | platform::win::kSharedFileMode);

    QProcess process;
    Analysis analysis;
    if (fx.needsAnalysis()) {
        const QString detect = u"silencedetect=n=%1:d=%2,volumedetect"_s.arg(
            number(silenceLevel(fx)), number(kTailMinSeconds));
        if (!runProcess(process,
                        {u"-nostdin"_s, u"-hide_banner"_s, u"-nostats"_s, u"-i"_s,
                         source.filePath(), u"-map"_s, u"0:a:0"_s, u"-af"_s, detect, u"-progress"_s,
                         u"pipe:1"_s, u"-f"_s, u"null"_s, u"-"_s},
                        shouldStop, whileWaiting)) {
            return fail(JobError::Stopped, u"Conversion arrêtée"_s);
        }
        const QString log = QString::fromUtf8(process.readAllStandardError());
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return fail(JobError::Ffmpeg, u"ffmpeg (analyse): "_s + lastLine(log.toUtf8()));
        }
        static const QRegularExpression start(uR"(silence_start: (-?[\d.]+))"_s);
        static const QRegularExpression end(uR"(silence_end: ([\d.]+))"_s);
        static const QRegularExpression maxVolume(uR"(max_volume: (-?[\d.]+|-inf) dB)"_s);
        static const QRegularExpression meanVolume(uR"(mean_volume: (-?[\d.]+|-inf) dB)"_s);
        static const QRegularExpression outTime(uR"(out_time_us=(\d+))"_s);
        double lastStart = -1;
        double lastEnd = -1;
        for (auto it = start.globalMatch(log); it.hasNext();) {
            lastStart = std::max(0.0, it.next().captured(1).toDouble());
        }
        for (auto it = end.globalMatch(log); it.hasNext();) {
            lastEnd = it.next().captured(1).toDouble();
        }
        double duration = -1;
        for (auto it = outTime.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
             it.hasNext();) {
            duration = it.next().captured(1).toDouble() / 1e6;
        }
        // The silence that runs to the end is closed by ffmpeg at the last sample.
        if (lastStart >= 0 &&
            (lastEnd < lastStart || (duration > 0 && lastEnd >= duration - 0.03))) {
            analysis.tailSilenceStart = lastStart;
        }
        const auto level = [&log](const QRegularExpression& re) {
            const auto m = re.match(log);
            return !m.hasMatch() || m.captured(1) == u"-inf"_s ? -91.0 : m.captured(1).toDouble();
        };
        analysis.maxVolumeDb = level(maxVolume);
        analysis.meanVolumeDb = level(meanVolume);
    }

    QStringList arguments{u"-nostdin"_s,
                          u"-y"_s,
                          u"-hide_banner"_s,
                          u"-nostats"_s,
                          u"-loglevel"_s,
                          u"error"_s,
                          u"-i"_s,
                          source.filePath(),
                          u"-map"_s,
                          u"0:a:0"_s,
                          u"-map_metadata"_s,
                          u"-1"_s,
                          u"-ar"_s,
                          QString::number(request.frequency),
                          u"-ac"_s,
                          QString::number(request.channels)};
    const QStringList chain = filters(fx, analysis);
    if (!chain.isEmpty()) {
        arguments << u"-af"_s << chain.join(u',');
    }
    for (const QString& a : format->arguments) {
        arguments << (a == u"%1k"_s ? QString::number(request.bitRateKbps) + u"k"_s : a);
    }
    arguments << temporary.fileName();
    if (!runProcess(process, arguments, shouldStop, whileWaiting)) {
        return fail(JobError::Stopped, u"Conversion arrêtée"_s);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        QFileInfo(temporary.fileName()).size() == 0) {
        const QString line = lastLine(process.readAllStandardError());
        return fail(JobError::Ffmpeg,
                    u"ffmpeg a échoué"_s + (line.isEmpty() ? QString() : u": "_s + line));
    }
    // The players read the frames' peak values on the full 16-bit scale.
    if (format->arguments.contains(u"-energy_levels"_s) && !widenPeakLevels(temporary.fileName())) {
        return fail(JobError::TargetFolder,
                    u"Impossible d'écrire le fichier cible: "_s + target.filePath());
    }
    std::error_code ec;
    std::filesystem::rename(temporary.fileName().toStdString(), target.filePath().toStdString(),
                            ec);
    if (ec) {
        return fail(JobError::TargetFolder,
                    u"Impossible d'écrire le fichier cible: "_s + target.filePath());
    }
    temporary.setAutoRemove(false);
    return result;
}

} // namespace platform::converter
