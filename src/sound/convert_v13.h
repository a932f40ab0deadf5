#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class FrmSetup;

// The command line of the command-line converter.
namespace sound {

// The conversion effects of the options window, as its controls hold them.
struct ConversionEffects {
    // Silence trimming: at the start, at the end, digital silence only, its two thresholds.
    bool trim = false;
    bool cutStart = false;
    bool cutEnd = false;
    bool digitalSilence = false;
    QString silenceDb;
    QString threshold;
    // Normalisation: the mode chosen (0 "peak", 1 "rg", 2 "adapt", 3 "fixed"; -1 none), the
    // maximum amplitude and the two levels.
    bool normalise = false;
    int mode = -1;
    QString maxAmplitude;
    int desiredDb = 0;
    int fixed = 0;
};

// The effects as the options window's controls stand.
ConversionEffects effectsOf(const FrmSetup& setup);

// The converter's arguments, one piece each, values without their quotes: the files, the active
// effects (silence trimming first, numbered from 1), the format ("mp3 (Lame)" for "mp3"), the
// sample rate, the bit rate and always two channels.
QStringList argumentsV13(const ConversionEffects& effects, const QString& format, int32_t frequency,
                         int32_t bitRate, const QString& source, const QString& target);

// How the converter's run ended and what became of its target.
struct ConverterEnd {
    // Still running after the longest wait, then stopped; at a session end, or not.
    bool stopped = false;
    bool sessionEnding = false;
    int32_t exitCode = 0;
    // The signal that ended it and its last error line, when it failed.
    std::optional<int> signal;
    QString lastErrorLine;
    // The target: its size when it exists, when it was last written before and after the run.
    std::optional<qint64> targetSize;
    std::optional<QDateTime> writtenBefore;
    QDateTime writtenAfter;
};

// The incident a conversion into `target` ends with (the longest wait `waitMs`), empty when it
// succeeded: it ended in time with code 0 and wrote a target that is not empty.
QString conversionFailure(const ConverterEnd& end, const QString& target, int32_t waitMs);

// The single line that the program and its arguments make, each value after its first "=" put
// between double quotes, as the converter's documentation writes it.
QString renderCommandLine(const QString& programme, const QStringList& arguments);

} // namespace sound
