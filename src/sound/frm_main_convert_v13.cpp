/*
 * Runs the command-line converter and judges its result. ConvertSonV13 turns the sound options
 * into effects and then into arguments, notes when the target was last written, starts the process
 * and, if asked to, waits for it. awaitConverter gathers the facts of the ending, and
 * conversionFailure turns them into an incident text, where an empty text means success. The
 * functions in `sound` work only on what they are given, while processes and files are handled
 * around them.
 */
#include <QDateTime>
#include <QFileInfo>
#include <QRadioButton>
#include <QSlider>
#include <array>
#include <optional>

#include "common/errors.h"
#include "common/lib_main_process.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_log.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/session_end.h"
#include "settings/frm_setup_access.h"
#include "sound/convert_v13.h"
#include "sound/frm_main_sound.h"
#include "sound/frm_setup_sound.h"

using namespace Qt::StringLiterals;

namespace {

// The converter's longest run: 15 minutes.
constexpr int32_t kLongestWaitMs = 900000;
// A converter stopped after the time-out has this long to end before it is killed.
constexpr int kStopGraceMs = 3000;
// At a session end the program has seconds to end: the converter gets less time to stop.
constexpr int kSessionEndGraceMs = 1000;

// The index is the effect's mode, which effectsOf takes from the position of the checked option
// button, so both orders must stay the same.
const std::array<QString, 4> kNormalizeModes{u"peak"_s, u"rg"_s, u"adapt"_s, u"fixed"_s};

// Marks off a value nested inside an effect argument: qt("-60") gives {qt}-60{qt}. Real quotes are
// put only around the argument's whole value, by renderCommandLine.
QString qt(const QString& value) {
    return u"{qt}"_s + value + u"{qt}"_s;
}

// The switches are negative, so an end that is not to be cut adds one. With only cutStart set and
// number 1 the text begins "-dspeffect1=Trim Silence= -noend".
QString trimEffect(const sound::ConversionEffects& effects, int number) {
    QString text = u"-dspeffect%1=Trim Silence="_s.arg(number);
    if (!effects.cutStart) {
        text += u" -nobegin"_s;
    }
    if (!effects.cutEnd) {
        text += u" -noend"_s;
    }
    if (effects.digitalSilence) {
        text += u" -digsilence"_s;
    }
    text += u" -dbsilence="_s + qt(effects.silenceDb);
    text += u" -threshold="_s + qt(effects.threshold);
    return text;
}

QString normalizeEffect(const sound::ConversionEffects& effects, int number) {
    QString text = u"-dspeffect%1=Volume Normalize="_s.arg(number);
    // Without a chosen mode (-1) the switch is left out, which also keeps the index inside the
    // array. The levels below are written whatever the mode.
    if (effects.mode >= 0 && effects.mode < static_cast<int>(kNormalizeModes.size())) {
        text += u" -mode="_s + qt(kNormalizeModes[static_cast<std::size_t>(effects.mode)]);
    }
    text += u" -maxamp="_s + qt(effects.maxAmplitude);
    text += u" -desiredb="_s + qt(QString::number(effects.desiredDb));
    text += u" -adapt_wnd="_s + qt(u"6000"_s);
    text += u" -fixed="_s + qt(QString::number(effects.fixed));
    return text;
}

// When the target was last written, if it exists.
std::optional<QDateTime> lastWritten(const QString& nativePath) {
    const QFileInfo info(nativePath);
    if (!info.exists()) {
        return std::nullopt;
    }
    return info.lastModified();
}

// Waits for the converter, stops it after the longest wait, and gathers how it ended.
sound::ConverterEnd awaitConverter(int16_t NoZone, int32_t id, const QString& nativeTarget,
                                   const std::optional<QDateTime>& before) {
    const QDateTime started = QDateTime::currentDateTime();
    sound::ConverterEnd end;
    end.exitCode = Lib_Main::AttenteFinProcessusExterne(id, kLongestWaitMs);
    // kStillActive stands in for an exit code when the wait ran out, so the value must be tested
    // before it is read as one.
    end.stopped = end.exitCode == Lib_Main::kStillActive;
    // Asked only for a stopped converter: one that ended by itself while the session closes is
    // judged by its exit code like any other.
    end.sessionEnding = end.stopped && platform::win::SessionEnd::ending();
    if (end.stopped) {
        // The converter and what it started; the target stays as it was, the unfinished
        // temporary file goes.
        platform::win::stopProcess(id, end.sessionEnding ? kSessionEndGraceMs : kStopGraceMs);
        // Released only after stopProcess, which still needs the id. The leftovers go last, when
        // the converter has been stopped and should no longer be writing them.
        platform::win::releaseProcess(id);
        static_cast<void>(platform::converter::removeLeftovers(nativeTarget, started));
    } else if (end.exitCode != 0) {
        end.lastErrorLine = platform::win::lastErrorLine(id);
        end.signal = platform::win::endingSignal(id);
    }
    Lib_Public::TraceLog(NoZone, -1, -1, u"Convert: End"_s);
    const QFileInfo after(nativeTarget);
    end.targetSize = after.exists() ? std::optional(after.size()) : std::nullopt;
    end.writtenBefore = before;
    // For a missing target this date is invalid, but conversionFailure tests the size first and
    // does not get to compare it.
    end.writtenAfter = after.lastModified();
    return end;
}

} // namespace

namespace sound {

// Copies the values out of the controls, so that building the arguments needs no window. Index 0
// of CheckEffectActif switches silence trimming, index 1 normalisation.
ConversionEffects effectsOf(const FrmSetupSound& setup) {
    ConversionEffects e;
    e.trim = setup.CheckEffectActif[0]->Value() == 1;
    e.cutStart = setup.CheckEffetCutDebut->Value() != 0;
    e.cutEnd = setup.CheckEffetCutFin->Value() != 0;
    e.digitalSilence = setup.OptionEffetTrim[0]->isChecked();
    e.silenceDb = setup.TexteEffetCutSeuil[0]->Text();
    e.threshold = setup.TexteEffetCutSeuil[1]->Text();
    e.normalise = setup.CheckEffectActif[1]->Value() == 1;
    // The first checked button gives the mode; with none checked it keeps its default of -1.
    for (std::size_t i = 0; i < setup.OptionEffetNormalise.size(); ++i) {
        if (setup.OptionEffetNormalise[i]->isChecked()) {
            e.mode = static_cast<int>(i);
            break;
        }
    }
    e.maxAmplitude = setup.TexteEffetNormalisationMax->Text();
    e.desiredDb = setup.SliderEffetNormalisation[0]->value();
    e.fixed = setup.SliderEffetNormalisation[1]->value();
    return e;
}

QStringList argumentsV13(const ConversionEffects& effects, const QString& format,
                         int32_t sampleRate, int32_t bitRate, const QString& source,
                         const QString& target) {
    // The two files are always present, so the list is never empty; ConvertSonV13 relies on this
    // to recognise a failed build.
    QStringList arguments{u"-infile="_s + source, u"-outfile="_s + target};
    // Counts only the active effects, so the numbers have no gap: normalisation is effect 1 when
    // alone and effect 2 after trimming.
    int number = 0;
    if (effects.trim) {
        arguments << trimEffect(effects, ++number);
    }
    if (effects.normalise) {
        arguments << normalizeEffect(effects, ++number);
    }
    arguments << u"-convert_to="_s + (format == u"mp3"_s ? u"mp3 (Lame)"_s : format)
              << u"-freq="_s + QString::number(sampleRate) << u"-b="_s + QString::number(bitRate)
              << u"-c=2"_s;
    return arguments;
}

QString conversionFailure(const ConverterEnd& end, const QString& target, int32_t waitMs) {
    // Must come first: a stopped converter also has a non-zero exitCode, the still-active value,
    // and would otherwise be reported as having ended with that code.
    if (end.stopped) {
        return end.sessionEnding
                   ? u"Err: Convert: Session end, converter stopped: "_s + target
                   : u"Err: Convert: Time-out after %1 ms, converter stopped: "_s.arg(waitMs) +
                         target;
    }
    if (end.exitCode != 0) {
        return (end.signal ? u"Err: Convert: Converter ended by signal "_s +
                                 platform::win::signalName(*end.signal)
                           : u"Err: Convert: Converter exit code %1"_s.arg(end.exitCode)) +
               (end.lastErrorLine.isEmpty() ? QString() : u": "_s + end.lastErrorLine);
    }
    if (!end.targetSize || *end.targetSize == 0) {
        return u"Err: Convert: Target file missing or empty: "_s + target;
    }
    // Catches a converter that returns 0 but leaves an old target untouched. Written at 10:00:00
    // before and after is a failure; 10:00:05 after is a success. A target that did not exist
    // before has no earlier time and skips the test.
    if (end.writtenBefore && end.writtenAfter <= *end.writtenBefore) {
        return u"Err: Convert: Target file not written: "_s + target;
    }
    return {};
}

QString renderCommandLine(const QString& executable, const QStringList& arguments) {
    QString line = executable;
    for (const QString& a : arguments) {
        // Only the first "=" splits, so -b=192 becomes -b="192" and the later ones of an effect
        // stay inside its quotes. Without any, indexOf gives -1, the left part is empty and the
        // whole argument is quoted.
        const qsizetype equals = a.indexOf(u'=');
        line += u' ' + a.left(equals + 1) + u'"' + a.mid(equals + 1) + u'"';
    }
    return line;
}

} // namespace sound

// Three ends of their own, each a logged failure: no command line, a converter that does not
// start, and how the run ended when the caller waits for it: hence the length.
bool Frm_MainSound::ConvertSonV13(int16_t NoZone, const QString& converterPath,
                                  const QString& FormatSon, int32_t Frequency, int32_t BitRate,
                                  const QString& DossierFichierSource,
                                  const QString& DossierFichierCible, bool AttenteFinConvert) {
    common::ErrorScope scope(u"Frm_Main:ConvertSonV13"_s, NoZone);
    const auto journal = [NoZone](const QString& text, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, text, incident);
    };
    // The empty list is the fallback for a step that fails, for instance while reading the options
    // window, and the test below turns it into a logged failure.
    const QStringList arguments = scope.step(
        [&] {
            return sound::argumentsV13(sound::effectsOf(settings::setupWindow<FrmSetupSound>()),
                                       FormatSon, Frequency, BitRate, DossierFichierSource,
                                       DossierFichierCible);
        },
        QStringList());
    if (arguments.isEmpty()) {
        journal(u"Err: Convert: No command line for "_s + DossierFichierCible, true);
        return false;
    }

    journal(u"Convert: Start: "_s + DossierFichierCible);
    const QString nativeTarget = platform::win::toNativePath(DossierFichierCible);
    // Has to be read before the start: afterwards the converter may already have written the
    // target, and an old file could not be told from a new one.
    const std::optional<QDateTime> before = lastWritten(nativeTarget);
    // The converter writes a file of this program's: it must not outlive the program.
    const int32_t id =
        platform::win::startProcess(platform::win::toNativePath(converterPath), arguments, {},
                                    platform::win::ProcessLife::EndsWithProgram);
    if (id == 0) {
        journal(u"Err: Convert: Converter not started: "_s + converterPath, true);
        return false;
    }
    // Here true means only that the converter was started. Its exit code and its target are not
    // looked at, and the longest wait does not apply.
    if (!AttenteFinConvert) {
        return true;
    }

    const sound::ConverterEnd end = awaitConverter(NoZone, id, nativeTarget, before);
    const QString failure = sound::conversionFailure(end, DossierFichierCible, kLongestWaitMs);
    if (!failure.isEmpty()) {
        journal(failure, true);
        return false;
    }
    return true;
}
