#include "sound/lib_directx.h"

#include <QSlider>

#include "common/errors.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup.h"
#include "settings/niveau_sortie.h"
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
}

void InitDirectXOut(int16_t index, int16_t inutilise) {
    Q_UNUSED(inutilise);
    const QString appelant = u"Lib_DirectX:InitDirectXOut"_s;
    common::ErrorScope scope(appelant);
    PbFVersionVEDeride = 0.0f;
    scope.step([&] { PbFVersionVEDeride = versionNumber(Frm_Main::Amp3dj1(0).fileVersion()); });
    if (index < 0) {
        return;
    }
    FrmSetup* setup = FrmSetup::instance();
    platform::controls::ComboBox* liste = nullptr;
    QStringList peripheriques;
    const bool liste_remplie = scope.step([&] {
        liste = setup->ComboPeripherique.at(static_cast<std::size_t>(index));
        liste->Clear();
        peripheriques = Frm_Main::Amp3dj1(index).deviceNames();
        outputRecord(index).NbPeripheriques = static_cast<int16_t>(peripheriques.size());
        for (const QString& nom : peripheriques) {
            liste->AddItem(nom);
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
    if (!choisi || outputRecord(index).Ouvert) {
        return;
    }
    const int16_t peripherique = outputRecord(index).Peripherique;
    const int32_t resultat = scope.step(
        [&] {
            return Frm_Main::Amp3dj1(index).InitDJSystem(
                kNbPlayers, 0, {peripherique, peripherique, peripherique, peripherique});
        },
        int32_t{0});
    if (resultat <= 0) {
        return;
    }
    outputRecord(index).Ouvert = true;
    scope.step([&] {
        setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(index))
            ->setValue(common::toInt16(Lib_Public::outputLevel(index).Niveau1));
    });
    DirectXPipeSetLevelOut(index);
}

void DirectXPipeSetLevelOut(int16_t index) {
    const QString appelant = u"Lib_DirectX:DirectXPipeSetLevelOut"_s;
    common::ErrorScope scope(appelant);
    const bool ouvert = scope.step([&] { return outputRecord(index).Ouvert; }, false);
    if (!ouvert) {
        return;
    }
    const int16_t dernier = index == kSortieTroisPlayers ? kDernierPlayer - 1 : kDernierPlayer;
    applyOutputLevel(scope, index, dernier, appelant, u"Analog  Level set to "_s, false);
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
                      const QString& caller, const QString& logText, bool writeNow) {
    int16_t niveau = 0;
    scope.step([&] {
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
