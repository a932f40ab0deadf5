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
constexpr int32_t kAttenteMaxiMs = 900000;
// A converter stopped after the time-out has this long to end before it is killed.
constexpr int kGraceArretMs = 3000;
// At a session end the program has seconds to end: the converter gets less time to stop.
constexpr int kGraceFinSessionMs = 1000;

const std::array<QString, 4> kModesNormalisation{u"peak"_s, u"rg"_s, u"adapt"_s, u"fixed"_s};

QString qt(const QString& valeur) {
    return u"{qt}"_s + valeur + u"{qt}"_s;
}

QString effetTrim(const sound::ConversionEffects& effets, int numero) {
    QString texte = u"-dspeffect%1=Trim Silence="_s.arg(numero);
    if (!effets.cutStart) {
        texte += u" -nobegin"_s;
    }
    if (!effets.cutEnd) {
        texte += u" -noend"_s;
    }
    if (effets.digitalSilence) {
        texte += u" -digsilence"_s;
    }
    texte += u" -dbsilence="_s + qt(effets.silenceDb);
    texte += u" -threshold="_s + qt(effets.threshold);
    return texte;
}

QString effetNormalisation(const sound::ConversionEffects& effets, int numero) {
    QString texte = u"-dspeffect%1=Volume Normalize="_s.arg(numero);
    if (effets.mode >= 0 && effets.mode < static_cast<int>(kModesNormalisation.size())) {
        texte += u" -mode="_s + qt(kModesNormalisation[static_cast<std::size_t>(effets.mode)]);
    }
    texte += u" -maxamp="_s + qt(effets.maxAmplitude);
    texte += u" -desiredb="_s + qt(QString::number(effets.desiredDb));
    texte += u" -adapt_wnd="_s + qt(u"6000"_s);
    texte += u" -fixed="_s + qt(QString::number(effets.fixed));
    return texte;
}

// When the target was last written, if it exists.
std::optional<QDateTime> derniereEcriture(const QString& natif) {
    const QFileInfo info(natif);
    if (!info.exists()) {
        return std::nullopt;
    }
    return info.lastModified();
}

// Waits for the converter, stops it after the longest wait, and gathers how it ended.
sound::ConverterEnd attendreFin(int16_t NoZone, int32_t id, const QString& cibleNative,
                                const std::optional<QDateTime>& avant) {
    const QDateTime depart = QDateTime::currentDateTime();
    sound::ConverterEnd fin;
    fin.exitCode = Lib_Main::AttenteFinProcessusExterne(id, kAttenteMaxiMs);
    fin.stopped = fin.exitCode == Lib_Main::kStillActive;
    fin.sessionEnding = fin.stopped && platform::win::SessionEnd::ending();
    if (fin.stopped) {
        // The converter and what it started; the target stays as it was, the unfinished
        // temporary file goes.
        platform::win::stopProcess(id, fin.sessionEnding ? kGraceFinSessionMs : kGraceArretMs);
        platform::win::releaseProcess(id);
        static_cast<void>(platform::converter::removeLeftovers(cibleNative, depart));
    } else if (fin.exitCode != 0) {
        fin.lastErrorLine = platform::win::lastErrorLine(id);
        fin.signal = platform::win::endingSignal(id);
    }
    Lib_Public::TraceLog(NoZone, -1, -1, u"Convert: End"_s);
    const QFileInfo apres(cibleNative);
    fin.targetSize = apres.exists() ? std::optional(apres.size()) : std::nullopt;
    fin.writtenBefore = avant;
    fin.writtenAfter = apres.lastModified();
    return fin;
}

} // namespace

namespace sound {

ConversionEffects effectsOf(const FrmSetupSound& setup) {
    ConversionEffects e;
    e.trim = setup.CheckEffectActif[0]->Value() == 1;
    e.cutStart = setup.CheckEffetCutDebut->Value() != 0;
    e.cutEnd = setup.CheckEffetCutFin->Value() != 0;
    e.digitalSilence = setup.OptionEffetTrim[0]->isChecked();
    e.silenceDb = setup.TexteEffetCutSeuil[0]->Text();
    e.threshold = setup.TexteEffetCutSeuil[1]->Text();
    e.normalise = setup.CheckEffectActif[1]->Value() == 1;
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

QStringList argumentsV13(const ConversionEffects& effects, const QString& format, int32_t frequence,
                         int32_t bitRate, const QString& source, const QString& cible) {
    QStringList arguments{u"-infile="_s + source, u"-outfile="_s + cible};
    int numero = 0;
    if (effects.trim) {
        arguments << effetTrim(effects, ++numero);
    }
    if (effects.normalise) {
        arguments << effetNormalisation(effects, ++numero);
    }
    arguments << u"-convert_to="_s + (format == u"mp3"_s ? u"mp3 (Lame)"_s : format)
              << u"-freq="_s + QString::number(frequence) << u"-b="_s + QString::number(bitRate)
              << u"-c=2"_s;
    return arguments;
}

QString conversionFailure(const ConverterEnd& end, const QString& cible, int32_t waitMs) {
    if (end.stopped) {
        return end.sessionEnding
                   ? u"Err: Convert: Session end, converter stopped: "_s + cible
                   : u"Err: Convert: Time-out after %1 ms, converter stopped: "_s.arg(waitMs) +
                         cible;
    }
    if (end.exitCode != 0) {
        return (end.signal ? u"Err: Convert: Converter ended by signal "_s +
                                 platform::win::signalName(*end.signal)
                           : u"Err: Convert: Converter exit code %1"_s.arg(end.exitCode)) +
               (end.lastErrorLine.isEmpty() ? QString() : u": "_s + end.lastErrorLine);
    }
    if (!end.targetSize || *end.targetSize == 0) {
        return u"Err: Convert: Target file missing or empty: "_s + cible;
    }
    if (end.writtenBefore && end.writtenAfter <= *end.writtenBefore) {
        return u"Err: Convert: Target file not written: "_s + cible;
    }
    return {};
}

QString renderCommandLine(const QString& programme, const QStringList& arguments) {
    QString ligne = programme;
    for (const QString& a : arguments) {
        const qsizetype egal = a.indexOf(u'=');
        ligne += u' ' + a.left(egal + 1) + u'"' + a.mid(egal + 1) + u'"';
    }
    return ligne;
}

} // namespace sound

// Three ends of their own, each a logged failure: no command line, a converter that does not
// start, and how the run ended when the caller waits for it: hence the length.
bool Frm_MainSound::ConvertSonV13(int16_t NoZone, const QString& CheminConvertisseur,
                                  const QString& FormatSon, int32_t Frequency, int32_t BitRate,
                                  const QString& DossierFichierSource,
                                  const QString& DossierFichierCible, bool AttenteFinConvert) {
    common::ErrorScope scope(u"Frm_Main:ConvertSonV13"_s, NoZone);
    const auto journal = [NoZone](const QString& texte, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, texte, incident);
    };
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
    const QString cibleNative = platform::win::toNativePath(DossierFichierCible);
    const std::optional<QDateTime> avant = derniereEcriture(cibleNative);
    const int32_t id =
        platform::win::startProcess(platform::win::toNativePath(CheminConvertisseur), arguments);
    if (id == 0) {
        journal(u"Err: Convert: Converter not started: "_s + CheminConvertisseur, true);
        return false;
    }
    if (!AttenteFinConvert) {
        return true;
    }

    const sound::ConverterEnd fin = attendreFin(NoZone, id, cibleNative, avant);
    const QString echec = sound::conversionFailure(fin, DossierFichierCible, kAttenteMaxiMs);
    if (!echec.isEmpty()) {
        journal(echec, true);
        return false;
    }
    return true;
}
