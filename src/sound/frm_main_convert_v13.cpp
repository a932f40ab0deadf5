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
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/converter/conversion_job.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/session_end.h"
#include "settings/frm_setup.h"
#include "sound/convert_v13.h"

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

QString effetTrim(const FrmSetup& setup, int numero) {
    QString texte = u"-dspeffect%1=Trim Silence="_s.arg(numero);
    if (setup.CheckEffetCutDebut->Value() == 0) {
        texte += u" -nobegin"_s;
    }
    if (setup.CheckEffetCutFin->Value() == 0) {
        texte += u" -noend"_s;
    }
    if (setup.OptionEffetTrim[0]->isChecked()) {
        texte += u" -digsilence"_s;
    }
    texte += u" -dbsilence="_s + qt(setup.TexteEffetCutSeuil[0]->Text());
    texte += u" -threshold="_s + qt(setup.TexteEffetCutSeuil[1]->Text());
    return texte;
}

QString effetNormalisation(const FrmSetup& setup, int numero) {
    QString texte = u"-dspeffect%1=Volume Normalize="_s.arg(numero);
    for (std::size_t i = 0; i < kModesNormalisation.size(); ++i) {
        if (setup.OptionEffetNormalise[i]->isChecked()) {
            texte += u" -mode="_s + qt(kModesNormalisation[i]);
            break;
        }
    }
    texte += u" -maxamp="_s + qt(setup.TexteEffetNormalisationMax->Text());
    texte += u" -desiredb="_s + qt(QString::number(setup.SliderEffetNormalisation[0]->value()));
    texte += u" -adapt_wnd="_s + qt(u"6000"_s);
    texte += u" -fixed="_s + qt(QString::number(setup.SliderEffetNormalisation[1]->value()));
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

} // namespace

namespace sound {

QStringList argumentsV13(const FrmSetup& setup, const QString& format, int32_t frequence,
                         int32_t bitRate, const QString& source, const QString& cible) {
    QStringList arguments{u"-infile="_s + source, u"-outfile="_s + cible};
    int numero = 0;
    if (setup.CheckEffectActif[0]->Value() == 1) {
        arguments << effetTrim(setup, ++numero);
    }
    if (setup.CheckEffectActif[1]->Value() == 1) {
        arguments << effetNormalisation(setup, ++numero);
    }
    arguments << u"-convert_to="_s + (format == u"mp3"_s ? u"mp3 (Lame)"_s : format)
              << u"-freq="_s + QString::number(frequence) << u"-b="_s + QString::number(bitRate)
              << u"-c=2"_s;
    return arguments;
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

bool Frm_Main::ConvertSonV13(int16_t NoZone, const QString& CheminConvertisseur,
                             const QString& FormatSon, int32_t Frequency, int32_t BitRate,
                             const QString& DossierFichierSource,
                             const QString& DossierFichierCible, bool AttenteFinConvert) {
    common::ErrorScope scope(u"Frm_Main:ConvertSonV13"_s, NoZone);
    const auto journal = [NoZone](const QString& texte, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, texte, incident);
    };
    const QStringList arguments = scope.step(
        [&] {
            return sound::argumentsV13(*FrmSetup::instance(), FormatSon, Frequency, BitRate,
                                       DossierFichierSource, DossierFichierCible);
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

    const QDateTime depart = QDateTime::currentDateTime();
    const int32_t code = Lib_Main::AttenteFinProcessusExterne(id, kAttenteMaxiMs);
    const bool finSession = code == Lib_Main::kStillActive && platform::win::SessionEnd::ending();
    if (code == Lib_Main::kStillActive) {
        // The converter and what it started; the target stays as it was, the unfinished
        // temporary file goes.
        platform::win::stopProcess(id, finSession ? kGraceFinSessionMs : kGraceArretMs);
        platform::win::releaseProcess(id);
        static_cast<void>(platform::converter::removeLeftovers(cibleNative, depart));
    }
    journal(u"Convert: End"_s);

    if (finSession) {
        journal(u"Err: Convert: Session end, converter stopped: "_s + DossierFichierCible, true);
        return false;
    }
    if (code == Lib_Main::kStillActive) {
        journal(u"Err: Convert: Time-out after %1 ms, converter stopped: "_s.arg(kAttenteMaxiMs) +
                    DossierFichierCible,
                true);
        return false;
    }
    if (code != 0) {
        const QString ligne = platform::win::lastErrorLine(id);
        const std::optional<int> signal = platform::win::endingSignal(id);
        journal((signal ? u"Err: Convert: Converter ended by signal "_s +
                              platform::win::signalName(*signal)
                        : u"Err: Convert: Converter exit code %1"_s.arg(code)) +
                    (ligne.isEmpty() ? QString() : u": "_s + ligne),
                true);
        return false;
    }
    const QFileInfo apres(cibleNative);
    if (!apres.exists() || apres.size() == 0) {
        journal(u"Err: Convert: Target file missing or empty: "_s + DossierFichierCible, true);
        return false;
    }
    if (avant && apres.lastModified() <= *avant) {
        journal(u"Err: Convert: Target file not written: "_s + DossierFichierCible, true);
        return false;
    }
    return true;
}
