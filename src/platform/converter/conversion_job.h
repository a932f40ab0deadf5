#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// One sound conversion run by ffmpeg, as the external converter does it: the format by its
// converter name, rate and channels as asked, the converter's silence-trimming and
// normalisation effects, the output written under a temporary name and renamed onto the target
// only when ffmpeg succeeded.
namespace platform::converter {

// Why a job failed; the stand-in converter exits with these values.
enum class JobError {
    None = 0,
    Arguments = 2,
    Source = 3,
    Format = 4,
    TargetIsSource = 5,
    TargetFolder = 6,
    Ffmpeg = 7,
    Stopped = 8,
    // Another job of this process writes the target: a second one would only wait for it.
    Busy = 9,
};

struct JobRequest {
    QString source; // native paths
    QString target;
    QString format; // "mp3 (Lame)", "mp2", "ogg", "wma", "wav"
    int frequency = 44100;
    int bitRateKbps = 128;
    int channels = 2;
    // Effect texts as the converter receives them after "-dspeffectN=", "{qt}" for a quote:
    // "Trim Silence= -nobegin -dbsilence={qt}-50{qt} -threshold={qt}100{qt}".
    QStringList effects;
};

struct JobResult {
    JobError error = JobError::None;
    QString message;      // one line naming the cause, empty on success
    QStringList warnings; // effect values that took their default
};

// The converter format names that a job accepts.
[[nodiscard]] bool isKnownFormat(const QString& format);

// The filter chain and the arguments of the main ffmpeg run, exposed so the stand-in's usage
// and the tests can show them. `analysis` gives the measured values the chain needs.
struct Analysis {
    double maxVolumeDb = 0;
    double meanVolumeDb = 0;
    double tailSilenceStart = -1; // seconds; < 0: no silence at the end
};

// MPEG audio Layer II as our encoder writes it keeps each frame's peak values, 16 bits most
// significant byte first, in the frame's last five bytes: the right channel's at 0-1, the left's
// at 3-4 (a mono frame holds only the last). The encoder gives them on a 0 to 32767 scale; the
// players read them on a 0 to 65535 scale. Rescales every such value of `mp2` in place
// (saturating at 65535), frame by frame until the first byte that does not start a Layer II frame.
// Returns the number of frames changed.
qsizetype widenPeakLevels(char* mp2, qsizetype size);

// The same on a file, rewritten in place; false when it cannot be read or written.
[[nodiscard]] bool widenPeakLevels(const QString& path);

// Runs the job. One job at a time writes a target: a job waits while a job of another process
// holds the target's lock (a hidden ".<name>.lock" beside it, removed by its holder at the end),
// and ends with Busy when a job of this process holds it. `shouldStop` is asked while it waits
// and while ffmpeg runs (a true answer stops it and the job ends with Stopped); `whileWaiting`
// runs between the checks (event processing or nothing). `temporaryMade` is told the temporary
// file's path once it exists, so that whoever cleans up after a killed job removes that file and
// no other job's.
JobResult runConversion(const JobRequest& request, const std::function<bool()>& shouldStop = {},
                        const std::function<void()>& whileWaiting = {},
                        const std::function<void(const QString&)>& temporaryMade = {});

// Removes the temporary files that a job writing `target` (a native path) left behind because
// its process was killed before it could remove them, those written since `since` that no living
// job holds locked. The number removed.
int removeLeftovers(const QString& target, const QDateTime& since);

// True while a job writing `target` (a native path) runs in a living process: the target's lock
// is held, or one of its temporary files lies beside the target, locked by that process until
// the job ends. The target may then still appear, even when the program that asked for it has
// ended.
[[nodiscard]] bool conversionUnderWay(const QString& target);

// The hidden file beside `target` whose lock a job holds while it writes the target.
[[nodiscard]] QString targetLockPath(const QString& target);

// The ffmpeg program the jobs run: "ffmpeg" from PATH.
[[nodiscard]] QString ffmpegProgram();

} // namespace platform::converter
