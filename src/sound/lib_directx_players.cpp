#include <QSlider>

#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "settings/frm_setup_access.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

namespace {

constexpr float kVersionStream = 5.0f;
constexpr float kVersionSmoothingStream = 7.0f;

// Which triggers are set on each player of each output, and their values. Nothing in the program
// sets one, so the flags stay clear; a removal pass still walks them.
constexpr int kNbPlayersTrigger = 24;
constexpr int kNbTypesTrigger = 6;
using TableTrigger = std::array<std::array<std::array<bool, kNbTypesTrigger>, kNbPlayersTrigger>,
                                kNbLecteursDirectX>;
using TableValeur = std::array<std::array<std::array<int32_t, kNbTypesTrigger>, kNbPlayersTrigger>,
                               kNbLecteursDirectX>;
TableTrigger PvBTriggerPose{};
TableValeur PvLTriggerValeur{};

bool estOuvert(int16_t sortie) {
    return sortie >= 0 && sortie < kNbLecteursDirectX &&
           PbTLecteurDirectX[static_cast<std::size_t>(sortie)].Ouvert;
}

// A status above 0 is a failure too, though the report writes nothing for it.
void signaler(int32_t code, int16_t sortie, int16_t player, const QString& membre,
              const QString& appelant, bool incident = true) {
    AfficherErreurVEDeride(code, sortie, player, membre, appelant, incident);
}

void tracer(int16_t sortie, int16_t player, const QString& texte) {
    Lib_Public::TraceLog(-1, sortie, player, texte);
}

QString fondu(int32_t duree) {
    return QString::number(duree) + u" ms"_s;
}

// The slider level of an output's options page, as a whole number; 0 without one.
int32_t niveauCurseur(int16_t sortie) {
    FrmSetupSound* setup = &settings::setupWindow<FrmSetupSound>();
    if (setup == nullptr || sortie < 0 ||
        static_cast<std::size_t>(sortie) >= setup->SliderAnalogLevelOut.size() ||
        setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(sortie)) == nullptr) {
        return 0;
    }
    return setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(sortie))->value();
}

} // namespace

bool DirectXOutLoadSound(int16_t sortie, int16_t player, const QString& codeSon,
                         const QString& fichier, int32_t debut, int32_t fadeIn, float volume,
                         const int32_t& fadeOut) {
    const QString appelant = u"Lib_DirectX:DirectXOutLoadSound"_s;
    if (!estOuvert(sortie) || fichier.trimmed().isEmpty()) {
        return false;
    }
    bool resultat = true;
    TriggerRemove(sortie, player, 0, kNbTypesTrigger - 1, true, appelant);
    platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(sortie);
    int16_t p = player;
    int32_t code = composant.LoadSoundFast(p, fichier);
    if (code != 0) {
        signaler(code, sortie, player, u"LoadSoundFast: "_s + fichier, appelant);
        Lib_Public::TraceLog(-1, sortie, player,
                             u"Err: File: "_s + fichier + u" |LoadSoundFast |Sub: "_s + appelant);
        return false;
    }
    tracer(sortie, player,
           codeSon.trimmed().isEmpty() ? u"Sound loaded: "_s + fichier
                                       : codeSon + u" |Sound loaded: "_s + fichier);
    if (debut > 0) {
        code = composant.SeekSound(p, debut);
        if (code != 0) {
            signaler(code, sortie, player, u"SeekSound"_s, appelant);
            return false;
        }
    }
    if (PbFVersionVEDeride >= kVersionStream) {
        code = composant.StreamVolumeSet(p, volume, 1);
        if (code != 0) {
            signaler(code, sortie, player, u"StreamVolumeSet"_s, appelant);
            resultat = false;
        }
    } else {
        code =
            composant.SetPlayerVolumeEx(p, volume + static_cast<float>(niveauCurseur(sortie)), 1);
        if (code != 0) {
            signaler(code, sortie, player, u"SetPlayerVolumeEx"_s, appelant);
            resultat = false;
        }
    }
    if (fadeOut > 0 || fadeIn > 0) {
        if (PbFVersionVEDeride >= kVersionSmoothingStream) {
            for (const auto& [marche, duree, sorte] :
                 {std::tuple{1, fadeIn, 1}, std::tuple{0, fadeOut, 2}}) {
                code = composant.StreamVolumeSmoothingSet(p, marche, duree, 1, sorte);
                if (code != 0) {
                    signaler(code, sortie, player, u"StreamVolumeSmoothingSet"_s, appelant);
                    resultat = false;
                }
            }
        } else {
            code = composant.SetSmoothingTimeLength(p, fadeIn, fadeOut);
            if (code != 0) {
                signaler(code, sortie, player, u"SetSmoothingTimeLength"_s, appelant);
                resultat = false;
            }
        }
    }
    return resultat;
}

bool DirectXOutPlaySound(int16_t sortie, int16_t player) {
    if (!estOuvert(sortie)) {
        return false;
    }
    int16_t p = player;
    const int32_t code = Frm_Main::Amp3dj1(sortie).PlaySound(p);
    if (code != 0) {
        signaler(code, sortie, player, u"PlaySound"_s, u"Lib_DirectX:DirectXOutPlaySound"_s);
        return false;
    }
    return true;
}

bool DirectXOutStopSound(int16_t sortie, int16_t player, int32_t FadeOutDuration) {
    const QString appelant = u"Lib_DirectX:DirectXOutStopSound"_s;
    if (!estOuvert(sortie)) {
        return false;
    }
    platform::audio::AudioComponent& composant = Frm_Main::Amp3dj1(sortie);
    int16_t p = player;
    if (FadeOutDuration > 0) {
        const bool stream = PbFVersionVEDeride >= kVersionSmoothingStream;
        const int32_t code = stream
                                 ? composant.StreamVolumeSmoothingSet(p, 0, FadeOutDuration, 1, 2)
                                 : composant.SetSmoothingTimeLength(p, 0, FadeOutDuration);
        if (code != 0) {
            signaler(code, sortie, player,
                     stream ? u"StreamVolumeSmoothingSet"_s : u"SetSmoothingTimeLength"_s,
                     appelant);
            return false;
        }
        tracer(sortie, player, u"FadeOutDuration: "_s + fondu(FadeOutDuration));
    }
    const int32_t code = composant.StopSound(p);
    if (code != 0 && code != platform::audio::code::kNothingToStop) {
        signaler(code, sortie, player, u"StopSound"_s, appelant);
        return false;
    }
    if (!Lib_Public::PbBFermetureEnCours) {
        tracer(sortie, player, u"Sound stopped |FadeOutDuration: "_s + fondu(FadeOutDuration));
    }
    (void)DirectXOutCloseSound(sortie, player);
    return true;
}

bool DirectXOutCloseSound(int16_t sortie, int16_t player) {
    if (!estOuvert(sortie)) {
        return false;
    }
    int16_t p = player;
    const int32_t code = Frm_Main::Amp3dj1(sortie).CloseSound(p);
    if (code == 0) {
        tracer(sortie, player, u"Close Sound"_s);
        return true;
    }
    if (code != platform::audio::code::kNoSoundLoaded && !Lib_Public::PbBFermetureEnCours) {
        signaler(code, sortie, player, u"CloseSound"_s, u"Lib_DirectX:DirectXOutCloseSound"_s,
                 false);
    }
    return false;
}

void TriggerRemove(int16_t sortie, int16_t player, int16_t premier, int16_t dernier,
                   bool effacerValeurs, const QString& appelant) {
    if (!estOuvert(sortie) || player < 0 || player >= kNbPlayersTrigger) {
        return;
    }
    for (int16_t sorte = std::max<int16_t>(premier, 0); sorte <= dernier && sorte < kNbTypesTrigger;
         ++sorte) {
        auto& pose =
            PvBTriggerPose[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                          [static_cast<std::size_t>(sorte)];
        if (!pose) {
            continue;
        }
        int16_t p = player;
        const int32_t code = Frm_Main::Amp3dj1(sortie).RemoveTrigger(p, sorte);
        if (code != 0) {
            signaler(code, sortie, player, u"RemoveTrigger |Sub: "_s + appelant,
                     u"Lib_DirectX:TriggerRemove"_s);
            continue;
        }
        pose = false;
        if (effacerValeurs) {
            PvLTriggerValeur[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                            [static_cast<std::size_t>(sorte)] = 0;
        }
        tracer(sortie, player, u"Remove "_s + LibTrigger(sorte) + u" |Sub: "_s + appelant);
    }
}

QString LibTrigger(int16_t sorte) {
    static const std::array<QString, 7> noms{
        u"TRIGGER_POS_INTRO"_s, u"TRIGGER_START_NEXT"_s,
        u"TRIGGER_FADE_OUT"_s,  u"TRIGGER_FADE_OUT_AND_SART_NEXT"_s,
        u"TRIGGER_SEND_ON"_s,   u"TRIGGER_START_NEXT_WITH_FADE_IN"_s,
        u"TRIGGER_POS_BED"_s};
    if (sorte >= 0 && sorte < static_cast<int16_t>(noms.size())) {
        return noms[static_cast<std::size_t>(sorte)];
    }
    return QString::number(sorte);
}

void setTriggerForTests(int16_t sortie, int16_t player, int16_t sorte, int32_t valeur) {
    PvBTriggerPose[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                  [static_cast<std::size_t>(sorte)] = true;
    PvLTriggerValeur[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                    [static_cast<std::size_t>(sorte)] = valeur;
}

bool triggerSet(int16_t sortie, int16_t player, int16_t sorte, int32_t* valeur) {
    const auto s = static_cast<std::size_t>(sortie);
    const auto p = static_cast<std::size_t>(player);
    const auto k = static_cast<std::size_t>(sorte);
    if (valeur != nullptr) {
        *valeur = PvLTriggerValeur[s][p][k];
    }
    return PvBTriggerPose[s][p][k];
}

void clearTriggers() {
    PvBTriggerPose = {};
    PvLTriggerValeur = {};
}

} // namespace Lib_DirectX
