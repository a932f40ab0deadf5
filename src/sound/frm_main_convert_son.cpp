#include <optional>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/converter/scripting.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "settings/frm_setup_access.h"
#include "sound/convert_dispatch.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;
namespace conv = platform::converter;

namespace {

const QString kCleCodecs = u"Software\\Illustrate\\dBpowerAmp"_s;

// A scripting-object failure that ends the conversion.
bool erreurFatale(int32_t numero) {
    return numero == conv::kErrorObjectDisconnected || numero == conv::kErrorModuleNotFound ||
           numero == 75;
}

QString titreFenetre() {
    return Frm_Main::isLoaded() ? Frm_Main::instance()->windowTitle() : QString();
}

} // namespace

// The dispatch logs each road it takes and checks the target after the older converter's road,
// whose output may land under another name: hence its length.
bool Frm_MainSound::ConvertSon(int16_t NoZone, const QString& FormatSon, int32_t Frequency,
                               int32_t BitRate, const QString& DossierFichierSource,
                               const QString& DossierFichierCible, bool& AttenteFinConvert) {
    common::ErrorScope scope(u"Frm_Main:ConvertSon"_s, NoZone);
    const auto journal = [NoZone](const QString& texte, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, texte, incident);
    };
    journal(u"Convert: Source file: "_s + DossierFichierSource);
    journal(u"Convert: Target file: "_s + DossierFichierCible);
    if (sound::sameFile(DossierFichierSource, DossierFichierCible)) {
        journal(u"Err: Convert: Target file is the source file: "_s + DossierFichierCible, true);
        return false;
    }

    bool ligneDeCommande = false;
    QString convertisseur;
    if (!Lib_Public::ConvertSonDetermineVersion(ligneDeCommande, convertisseur, true)) {
        return false;
    }
    if (ligneDeCommande) {
        journal(u"Convert: V13"_s);
        return ConvertSonV13(NoZone, convertisseur, FormatSon, Frequency, BitRate,
                             DossierFichierSource, DossierFichierCible, AttenteFinConvert);
    }

    journal(u"Convert: V09"_s);
    AttenteFinConvert = true;
    QString sortie = DossierFichierCible;
    bool resultat = ConvertSonV09(NoZone, FormatSon, Frequency, BitRate, DossierFichierSource,
                                  sortie, AttenteFinConvert);
    const QString appelant = u"Frm_Main:ConvertSon"_s;
    if (!sound::sameFile(sortie, DossierFichierCible)) {
        journal(u"Convert: Created temp file: "_s + sortie);
        if (!sound::placeOutput(NoZone, sortie, DossierFichierCible)) {
            return false;
        }
    }
    if (resultat && !Lib_Main::File_Exist(DossierFichierCible, appelant, true)) {
        journal(u"Err: Convert: Target file missing or empty: "_s + DossierFichierCible, true);
        resultat = false;
    }
    return resultat;
}

// The older converter's road is one run of scripting calls, each of which may fail and let the
// next one go on, under one handler for the failures that end it: it stays one member.
bool Frm_MainSound::ConvertSonV09(int16_t NoZone, const QString& FormatSon, int32_t Frequency,
                                  int32_t BitRate, const QString& DossierFichierSource,
                                  QString& DossierFichierCible, bool /*AttenteFinConvert*/) {
    common::ErrorScope scope(u"Frm_Main:ConvertSonV09"_s, NoZone);
    const auto journal = [NoZone](const QString& texte, bool incident = false) {
        Lib_Public::TraceLog(NoZone, -1, -1, texte, incident);
    };
    // A failing member is logged and the next statement runs, except for the failures that end
    // the conversion, which reach the handler below.
    const auto essai = [&scope](auto&& instruction) {
        const platform::Result<void> done = platform::attempt<conv::ScriptingError>(instruction);
        if (done) {
            return;
        }
        const common::Error& e = done.error();
        if (erreurFatale(e.number())) {
            throw conv::ScriptingError(e.number(), e.description(), e.where());
        }
        scope.report(e);
    };

    Lib_Public::EclateRepFicExt(DossierFichierSource);
    const QString titreSource = Lib_Public::PbTRepFicExt.Fic;
    Lib_Public::EclateRepFicExt(DossierFichierCible);
    const QString dossierCible = Lib_Public::CheckRep(Lib_Public::PbTRepFicExt.Rep);
    const QString base = dossierCible + titreSource;

    QString dossier = dossierCible;
    if (!Lib_Main::CheckFolderFound(dossier, false)) {
        Lib_Main::CheckAndCreateFolder(dossierCible, true);
    }
    journal(u"Convert: Source: "_s + DossierFichierSource);
    journal(u"Convert: Target: "_s + DossierFichierCible);
    journal(u"Convert: FormatSon: "_s + FormatSon);

    const std::optional<sound::V09Format> reglage = sound::v09Format(FormatSon, BitRate, Frequency);
    if (!reglage) {
        journal(u"Err: Convert: Format not handled by the converter: "_s + FormatSon, true);
        return false;
    }
    const QString sortie = base + reglage->extension;
    if (sound::sameFile(sortie, DossierFichierSource) ||
        (!sound::sameFile(sortie, DossierFichierCible) &&
         Lib_Main::File_Exist(sortie, u"Frm_Main:ConvertSonV09"_s, false))) {
        journal(u"Err: Convert: The converter's output would replace another file: "_s + sortie,
                true);
        return false;
    }

    const auto ecrireCodecs = [&] {
        if (reglage->codec.isEmpty() ||
            !platform::win::registry::keyExists(Lib_Main::HKEY_CURRENT_USER, kCleCodecs)) {
            return;
        }
        scope.step([&] {
            if (const int32_t e = Lib_Main::SetRegValue(Lib_Main::HKEY_CURRENT_USER, kCleCodecs,
                                                        u"dMCLastCodec"_s, reglage->codec, 1)) {
                scope.report(e);
            }
            for (const auto& [nom, valeur] : reglage->codecNumbers) {
                if (const int32_t e = Lib_Main::SetRegValue(Lib_Main::HKEY_CURRENT_USER, kCleCodecs,
                                                            nom, QString::number(valeur), 4)) {
                    scope.report(e);
                }
            }
        });
    };

    std::unique_ptr<conv::ScriptingObject> reglages;
    std::unique_ptr<conv::ScriptingObject> objet;
    bool resultat = false;
    // A scripting object's failure that `essai` lets through ends the conversion here; anything
    // else goes on up to the caller's scope.
    const platform::Result<void> ran = platform::attempt<conv::ScriptingError>([&] {
        ecrireCodecs();
        if (reglage->codec.isEmpty()) {
            essai([&] { reglages = conv::CreateObject(conv::kProgIdMp3Settings); });
            if (auto* mp3 = dynamic_cast<conv::Mp3Settings*>(reglages.get())) {
                const bool mono =
                    settings::setupWindow<FrmSetupSound>().CheckConvertMono->Value() == 1;
                int32_t debit = BitRate;
                int32_t frequence = Frequency;
                essai([&] { mp3->Set(debit, frequence, mono ? 1 : 0, 0); });
                journal(u"Convert: Parameters: BitRate: %1 |Frequency: %2 |%3"_s.arg(
                    QString::number(BitRate), QString::number(Frequency),
                    mono ? u"Mono"_s : u"Stereo"_s));
            }
        }

        essai([&] { objet = conv::CreateObject(conv::kProgIdConverter); });
        auto* convertisseur = dynamic_cast<conv::Converter*>(objet.get());
        bool lance = false;
        if (convertisseur != nullptr) {
            convertisseur->VolumeNormalize = false;
            convertisseur->PreserveTags = false;
            convertisseur->DeleteSourceFiles = false;
            convertisseur->ConvertToFolder = true;
            convertisseur->ToFolder = dossierCible;
            QString source = DossierFichierSource;
            essai([&] { convertisseur->AddFromFile(source); });
            if (!reglage->search) {
                essai([&] {
                    convertisseur->GoConversion(reglage->compression, true, true, true, true);
                });
                lance = true;
            } else {
                for (int16_t i = 0;; ++i) {
                    QString nom;
                    essai([&] { nom = convertisseur->GetCompressions(i); });
                    if (nom.isEmpty()) {
                        break;
                    }
                    if (nom.contains(reglage->compression, Qt::CaseInsensitive)) {
                        essai([&] { convertisseur->GoConversion(nom, true, true, true, true); });
                        lance = true;
                        break;
                    }
                }
            }
        }
        if (self().isVisible()) {
            self().activateWindow();
        }
        if (lance) {
            bool erreur = false;
            essai([&] { erreur = convertisseur->WasConvError(); });
            if (erreur) {
                for (int16_t i = 0;; ++i) {
                    QString texte;
                    essai([&] { convertisseur->GetConversionError(i, texte); });
                    if (texte.isEmpty()) {
                        break;
                    }
                    Lib_Public::TraceLogEncadre(NoZone, -1, -1, texte, u"="_s, true);
                    static_cast<void>(platform::win::MsgBox(
                        u"Erreur de conversion: "_s + DossierFichierSource + u"\r\n\r\n"_s + texte,
                        platform::win::mb::vbCritical, titreFenetre()));
                }
            } else {
                DossierFichierCible = sortie;
                resultat = true;
            }
        }
    });
    if (!ran) {
        const common::Error& e = ran.error();
        if (e.number() == 75) {
            scope.report(e);
        } else {
            const int32_t libelle = e.number() == conv::kErrorObjectDisconnected ? 25 : 28;
            static_cast<void>(platform::win::MsgBox(Lib_Public::Libelle(u"Grabber"_s, libelle),
                                                    platform::win::mb::vbExclamation,
                                                    titreFenetre()));
        }
        resultat = false;
    }
    return resultat;
}
