#include "sound/lib_directx.h"

#include <QSlider>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup_access.h"
#include "settings/niveau_sortie.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_directx_errors.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

std::array<TLecteurDirectX, kNbLecteursDirectX> PbTLecteurDirectX{};
std::array<bool, kNbPeripheriques> PbBPeripheriqueIndisponible{};
float PbFVersionVEDeride = 0.0f;

namespace {

// The version from which the stream members replace the player members.
constexpr float kVersionStream = 5.0f;
constexpr int16_t kNbPlayers = 4;
constexpr int16_t kDernierPlayer = kNbPlayers - 1;
// The last output drives one player less.
constexpr int16_t kSortieTroisPlayers = 8;

// The version number of a version text: its leading number up to the second point ("05.10.000"
// gives 5.1).
float versionNumber(const QString& texte) {
    const qsizetype premier = texte.indexOf(u'.');
    const qsizetype second = premier < 0 ? -1 : texte.indexOf(u'.', premier + 1);
    return static_cast<float>(common::leadingNumber(second < 0 ? texte : texte.left(second)));
}

} // namespace

TLecteurDirectX& outputRecord(int16_t index) {
    if (index < 0 || index >= kNbLecteursDirectX) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return PbTLecteurDirectX[static_cast<std::size_t>(index)];
}

void resetAudioState() {
    PbTLecteurDirectX.fill({});
    PbBPeripheriqueIndisponible.fill(false);
    PbFVersionVEDeride = 0.0f;
    clearTriggers();
}

namespace {

const QString kInitDirectXOut = u"Lib_DirectX:InitDirectXOut"_s;
// How long the first failed start waits before its one retry.
constexpr int64_t kAttenteNouvelEssai = 6000;
constexpr int32_t kTamponSortie = 500;

// The control file of the component and its version (0 when none is read).
QString lireVersionComposant() {
    const QString systeme = Lib_Public::CheckRep(Lib_Main::GetWinSysDir());
    const QString wow64 = u"C:\\Windows\\sysWOW64\\amp3dj.ocx"_s;
    auto existe = [](const QString& f) { return Lib_Main::File_Exist(f, kInitDirectXOut, false); };
    QString fichier;
    bool lire = false;
    if (Lib_Main::PbBWindows64) {
        fichier = systeme + u"amp3dj64.ocx"_s;
        if (!existe(fichier)) {
            fichier = wow64;
        }
        lire = existe(fichier);
    } else if (Lib_Main::PbLVersionWindows == 7 || Lib_Main::PbLVersionWindows == 8) {
        fichier = wow64;
        lire = true;
        if (!existe(fichier)) {
            fichier = systeme + u"amp3dj.ocx"_s;
        }
    } else {
        fichier = systeme + u"amp3dj.ocx"_s;
        lire = existe(fichier);
    }
    if (lire) {
        Lib_Main::VersionDesFichiers(fichier);
        PbFVersionVEDeride = versionNumber(Lib_Main::PbSVersionFichier);
    }
    return fichier;
}

std::array<int16_t, 4> peripheriqueDesPlayers(int16_t peripherique) {
    return {peripherique, peripherique, peripherique, peripherique};
}

void tracerSortie(int16_t sortie, const QString& texte) {
    Lib_Public::TraceLog(-1, sortie, -1, texte);
}

} // namespace

void InitDirectXOut(int16_t index, int16_t inutilise) {
    Q_UNUSED(inutilise);
    common::ErrorScope scope(kInitDirectXOut);
    PbFVersionVEDeride = 0.0f;
    QString fichier;
    scope.step([&] { fichier = lireVersionComposant(); });
    Lib_Public::TraceLog(-1, -1, -1,
                         u"File: "_s + fichier + u" |ControlVersion: "_s +
                             QString::number(PbFVersionVEDeride));
    if (index < 0) {
        return;
    }
    FrmSetupSound* setup = &settings::setupWindow<FrmSetupSound>();
    platform::controls::ComboBox* liste = nullptr;
    QStringList peripheriques;
    const bool liste_remplie = scope.step([&] {
        liste = setup->ComboPeripherique.at(static_cast<std::size_t>(index));
        liste->Clear();
        platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(index);
        const int32_t nombre = composant.deviceCount();
        outputRecord(index).NbPeripheriques = static_cast<int16_t>(nombre);
        for (int32_t i = 0; i < nombre; ++i) {
            peripheriques << composant.deviceName(i);
            liste->AddItem(peripheriques.last());
        }
    });
    if (!liste_remplie) {
        return;
    }
    if (peripheriques.isEmpty()) {
        const QString titre =
            Frm_Main::isLoaded() ? Frm_Main::instance()->windowTitle() : QString();
        platform::win::MsgBox(
            u"Aucune carte son trouvée (OUT)"_s,
            platform::win::mb::vbCritical + platform::win::mb::vbMsgBoxSetForeground, titre);
        return;
    }
    const bool choisi = scope.step([&] {
        const QString section = u"Player_"_s + QString::number(index).rightJustified(2, u'0');
        const QString lu = Lib_Main::LectureIni(
            Lib_Public::NomFichierSettings(QString(), u".Ini"_s), section, u"Device"_s, u"0"_s);
        const int16_t dernier = static_cast<int16_t>(peripheriques.size() - 1);
        const int16_t peripherique =
            std::clamp<int16_t>(common::toInt16(common::leadingNumber(lu)), 0, dernier);
        outputRecord(index).Peripherique = peripherique;
        liste->setListIndex(peripherique);
    });
    if (!choisi) {
        return;
    }
    TLecteurDirectX& sortie = outputRecord(index);
    const int16_t peripherique = sortie.Peripherique;
    // A device the table cannot hold counts as unavailable once its error is logged.
    bool indisponible = true;
    scope.step([&] {
        if (peripherique < 0 || peripherique >= kNbPeripheriques) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        indisponible = PbBPeripheriqueIndisponible[static_cast<std::size_t>(peripherique)];
    });
    if (indisponible) {
        Lib_Public::TraceLogEncadre(-1, index, -1,
                                    u"Device "_s + QString::number(peripherique) +
                                        u" unavailable |Sub: "_s + kInitDirectXOut,
                                    u"="_s, false);
        return;
    }
    if (sortie.Ouvert) {
        return;
    }
    platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(index);
    Lib_Public::TraceLogEncadre(-1, index, -1, u"Init DirectX"_s, u"="_s, false);
    tracerSortie(index, u"ControlVersion: "_s + composant.ControlVersion());
    tracerSortie(index, u"EngineVersion: "_s + composant.EngineVersion());
    tracerSortie(index, u"Nb Devices: "_s + QString::number(sortie.NbPeripheriques));
    for (qsizetype p = 0; p < peripheriques.size(); ++p) {
        tracerSortie(index, u"Device #"_s + QString::number(p).rightJustified(2, u'0') + u": "_s +
                                liste->List(static_cast<int32_t>(p)));
    }
    const int64_t debut = Lib_Main::GetTickCount64();
    int essais = 0;
    const std::array<int16_t, 4> devices = peripheriqueDesPlayers(peripherique);
    int16_t resultat = 0;
    for (;;) {
        resultat = static_cast<int16_t>(composant.InitDJSystem(kNbPlayers, 0, devices));
        if (resultat > 0 || index < 0 || index > kDernierPlayer || ++essais != 1) {
            break;
        }
        composant.release();
        (void)composant.reset(kNbPlayers, 0, devices);
        tracerSortie(index, u"Err: Init Sound Card. New try in few seconds: Selected Device: "_s +
                                QString::number(peripherique) + u" |"_s +
                                composant.deviceName(peripherique));
        while (std::abs(Lib_Main::GetTickCount64() - debut) < kAttenteNouvelEssai) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
        tracerSortie(index, u"Err: Init Sound Card. New try VBA.DateTime.Now"_s);
    }
    if (resultat <= 0) {
        sortie.Ouvert = false;
        int32_t code = composant.lastError();
        if (code != 0) {
            AfficherErreurVEDeride(code, index, resultat, u"InitDJSystem"_s, kInitDirectXOut,
                                   false);
            if (code == platform::audio::code::kInvalidDriver) {
                PbBPeripheriqueIndisponible[static_cast<std::size_t>(peripherique)] = true;
            }
        }
        return;
    }
    tracerSortie(index, u"InitDJSystem: "_s + QString::number(resultat) + u" Selected Device: "_s +
                            QString::number(peripherique));
    sortie.Ouvert = true;
    const bool stream = PbFVersionVEDeride >= kVersionStream;
    const QString membre = stream ? u"StreamOutputDeviceSet"_s : u"SetPlayerOutputDevice"_s;
    for (int16_t p = 0; p < kNbPlayers; ++p) {
        int16_t player = p;
        int32_t code = stream ? composant.StreamOutputDeviceSet(player, peripherique)
                              : composant.SetPlayerOutputDevice(player, peripherique);
        if (code < 0) {
            AfficherErreurVEDeride(code, index, p, membre, kInitDirectXOut, true);
        } else {
            Lib_Public::TraceLog(-1, index, p, membre + u": "_s + QString::number(p));
        }
    }
    scope.step([&] {
        setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(index))
            ->setValue(common::toInt16(Lib_Public::outputLevel(index).Niveau1));
    });
    DirectXPipeSetLevelOut(index);
    composant.setBufferLength(kTamponSortie);
}

void DirectXPipeSetLevelOut(int16_t index) {
    const QString appelant = u"Lib_DirectX:DirectXPipeSetLevelOut"_s;
    common::ErrorScope scope(appelant);
    const bool ouvert = scope.step([&] { return outputRecord(index).Ouvert; }, false);
    if (!ouvert) {
        return;
    }
    const int16_t dernier = index == kSortieTroisPlayers ? kDernierPlayer - 1 : kDernierPlayer;
    // The level table stops at output 7: the last output plays at level 0.
    applyOutputLevel(scope, index, dernier, appelant, u"Analog  Level set to "_s, false, true);
}

void AfficherErreurVEDeride(int32_t& code, int16_t sortie, int16_t player, const QString& membre,
                            const QString& appelant, bool incident) {
    if (code >= 0) {
        return;
    }
    Lib_Public::TraceLogEncadre(-1, sortie, player,
                                u"Err: "_s + componentErrorText(code) + u" |"_s + membre +
                                    u" |Sub: "_s + appelant,
                                incident ? u"+"_s : u"-"_s, incident);
}

void applyOutputLevel(common::ErrorScope& scope, int16_t output, int16_t lastPlayer,
                      const QString& caller, const QString& logText, bool writeNow,
                      bool beyondTableAtZero) {
    int16_t niveau = 0;
    scope.step([&] {
        if (beyondTableAtZero && output >= Lib_Public::kNbNiveauxSortie) {
            return;
        }
        const Lib_Public::TNiveauSortie& n = Lib_Public::outputLevel(output);
        niveau = common::toInt16((static_cast<double>(n.Niveau1) + n.Niveau2) / 2.0);
    });
    const bool stream = PbFVersionVEDeride >= kVersionStream;
    const QString membre = stream ? u"StreamVolumeSet"_s : u"SetPlayerVolumeEx"_s;
    for (int16_t p = 0; p <= lastPlayer; ++p) {
        scope.step([&] {
            platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(output);
            int16_t player = p;
            const float valeur = niveau;
            int32_t code = stream ? composant.StreamVolumeSet(player, valeur, 1)
                                  : composant.SetPlayerVolumeEx(player, valeur, 1);
            if (code != 0) {
                AfficherErreurVEDeride(code, output, p, membre, caller, true);
            } else if (p == 0) {
                Lib_Public::TraceLog(-1, output, -1, logText + QString::number(niveau), false,
                                     true);
                if (writeNow && Lib_Public::PbBFrmSetupCharge) {
                    QString date;
                    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
                }
            }
        });
    }
}

} // namespace Lib_DirectX
