/*
 * Loads, plays, stops and closes one sound per player by calling the audio component of an output,
 * and turns its status codes into True or False. Each of these calls first checks the output's
 * record, so nothing reaches the component of an output that is not open. Loading clears the
 * player's triggers, then sets position, volume and fades; stopping ends by closing the sound. The
 * component's version, read elsewhere into PbFVersionVEDeride, decides which volume and fade
 * members are called. The trigger tables live here and change only through the functions below.
 */
#include <QSlider>

#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "mainwindow/frm_main_access.h"
#include "platform/audio/audio_component.h"
#include "settings/frm_setup_access.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

namespace {

// Two thresholds apply, 5 for the volume member and 7 for the fade member. A component of version
// 6 therefore gets its volume through StreamVolumeSet but its fades through
// SetSmoothingTimeLength.
constexpr float kVersionSmoothingStream = 7.0f;

// Which triggers are set on each player of each output, and their values. Nothing in the program
// sets one, so the flags stay clear; a removal pass still walks them.
constexpr int kNbPlayersTrigger = 24;
// Kinds 0 to 5 have an entry in the tables. LibTrigger also names kind 6, which TriggerRemove
// stops short of.
constexpr int kNbTypesTrigger = 6;
using TableTrigger = std::array<std::array<std::array<bool, kNbTypesTrigger>, kNbPlayersTrigger>,
                                kDirectXOutputCount>;
using ValueTable = std::array<std::array<std::array<int32_t, kNbTypesTrigger>, kNbPlayersTrigger>,
                              kDirectXOutputCount>;
// Both tables are indexed by output, player, then kind, and an entry's value has a meaning only
// while its flag is set.
TableTrigger PvBTriggerPose{};
ValueTable PvLTriggerValeur{};

// The range test must stay in front: the record is read with an unchecked index, so -1 or 9 has to
// be turned away before it.
bool isOpen(int16_t sortie) {
    return sortie >= 0 && sortie < kDirectXOutputCount &&
           PbTLecteurDirectX[static_cast<std::size_t>(sortie)].Ouvert;
}

// A status above 0 is a failure too, though the report writes nothing for it.
void report(int32_t code, int16_t sortie, int16_t player, const QString& member,
            const QString& caller, bool incident = true) {
    // The reporter takes its code by reference to a modifiable integer. The by-value parameter
    // supplies one, so callers can keep their own code const.
    AfficherErreurVEDeride(code, sortie, player, member, caller, incident);
}

void tracer(int16_t sortie, int16_t player, const QString& text) {
    Lib_Public::TraceLog(-1, sortie, player, text);
}

QString fondu(int32_t duration) {
    return QString::number(duration) + u" ms"_s;
}

// The slider level of an output's options page, as a whole number; 0 without one.
int32_t cursorLevel(int16_t sortie) {
    FrmSetupSound* setup = &settings::setupWindow<FrmSetupSound>();
    if (setup == nullptr || sortie < 0 ||
        static_cast<std::size_t>(sortie) >= setup->SliderAnalogLevelOut.size() ||
        setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(sortie)) == nullptr) {
        return 0;
    }
    return setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(sortie))->value();
}

} // namespace

// A failed load or seek ends the call at once. A failed volume or fade setting only turns the
// result to False and the next setting is still tried, so one call can report several failures and
// False does not mean that no sound is loaded.
bool DirectXOutLoadSound(int16_t sortie, int16_t player, const QString& codeSon,
                         const QString& file, int32_t debut, int32_t fadeIn, float volume,
                         const int32_t& fadeOut) {
    const QString caller = u"Lib_DirectX:DirectXOutLoadSound"_s;
    if (!isOpen(sortie) || file.trimmed().isEmpty()) {
        return false;
    }
    bool result = true;
    // This comes before the load so that no trigger set for the player's previous sound acts on
    // the new one.
    TriggerRemove(sortie, player, 0, kNbTypesTrigger - 1, true, caller);
    platform::audio::AudioComponent& component = mainwindow::Amp3dj1(sortie);
    // The component works on a copy of the number, so the reports and log lines below keep the
    // player that was asked for.
    int16_t p = player;
    int32_t code = component.LoadSoundFast(p, file);
    if (code != 0) {
        report(code, sortie, player, u"LoadSoundFast: "_s + file, caller);
        // Written besides the report because a code above 0 leaves no trace there; this line names
        // the file in both cases.
        Lib_Public::TraceLog(-1, sortie, player,
                             u"Err: File: "_s + file + u" |LoadSoundFast |Sub: "_s + caller);
        return false;
    }
    tracer(sortie, player,
           codeSon.trimmed().isEmpty() ? u"Sound loaded: "_s + file
                                       : codeSon + u" |Sound loaded: "_s + file);
    // With 0 or a negative start no seek is made.
    if (debut > 0) {
        code = component.SeekSound(p, debut);
        if (code != 0) {
            report(code, sortie, player, u"SeekSound"_s, caller);
            return false;
        }
    }
    if (PbFVersionVEDeride >= kVersionStream) {
        code = component.StreamVolumeSet(p, volume, 1);
        if (code != 0) {
            report(code, sortie, player, u"StreamVolumeSet"_s, caller);
            result = false;
        }
    } else {
        // The older member takes one level for everything, so the output's slider is added here: a
        // volume of -3 with the slider at -10 sends -13. The stream member above gets the volume
        // alone.
        code = component.SetPlayerVolumeEx(p, volume + static_cast<float>(cursorLevel(sortie)), 1);
        if (code != 0) {
            report(code, sortie, player, u"SetPlayerVolumeEx"_s, caller);
            result = false;
        }
    }
    // One length above 0 is enough to send both, so a fade-in of 0 with a fade-out of 2000 still
    // sends the 0.
    if (fadeOut > 0 || fadeIn > 0) {
        if (PbFVersionVEDeride >= kVersionSmoothingStream) {
            for (const auto& [switchOn, duration, kind] :
                 {std::tuple{1, fadeIn, 1}, std::tuple{0, fadeOut, 2}}) {
                // The fade-in goes out as switch 1 with kind 1, the fade-out as switch 0 with kind
                // 2. A failure on the first does not skip the second.
                code = component.StreamVolumeSmoothingSet(p, switchOn, duration, 1, kind);
                if (code != 0) {
                    report(code, sortie, player, u"StreamVolumeSmoothingSet"_s, caller);
                    result = false;
                }
            }
        } else {
            code = component.SetSmoothingTimeLength(p, fadeIn, fadeOut);
            if (code != 0) {
                report(code, sortie, player, u"SetSmoothingTimeLength"_s, caller);
                result = false;
            }
        }
    }
    return result;
}

bool DirectXOutPlaySound(int16_t sortie, int16_t player) {
    if (!isOpen(sortie)) {
        return false;
    }
    int16_t p = player;
    const int32_t code = mainwindow::Amp3dj1(sortie).PlaySound(p);
    if (code != 0) {
        report(code, sortie, player, u"PlaySound"_s, u"Lib_DirectX:DirectXOutPlaySound"_s);
        return false;
    }
    return true;
}

// The fade-out must be set before StopSound, which is the call it applies to. If setting it fails,
// the function returns without stopping the player.
bool DirectXOutStopSound(int16_t sortie, int16_t player, int32_t FadeOutDuration) {
    const QString caller = u"Lib_DirectX:DirectXOutStopSound"_s;
    if (!isOpen(sortie)) {
        return false;
    }
    platform::audio::AudioComponent& component = mainwindow::Amp3dj1(sortie);
    int16_t p = player;
    if (FadeOutDuration > 0) {
        const bool stream = PbFVersionVEDeride >= kVersionSmoothingStream;
        // Switch 0 with kind 2 is the same pair that loading uses for its fade-out. The older
        // member takes both lengths, so the fade-in is sent as 0.
        const int32_t code = stream
                                 ? component.StreamVolumeSmoothingSet(p, 0, FadeOutDuration, 1, 2)
                                 : component.SetSmoothingTimeLength(p, 0, FadeOutDuration);
        if (code != 0) {
            report(code, sortie, player,
                   stream ? u"StreamVolumeSmoothingSet"_s : u"SetSmoothingTimeLength"_s, caller);
            return false;
        }
        tracer(sortie, player, u"FadeOutDuration: "_s + fondu(FadeOutDuration));
    }
    const int32_t code = component.StopSound(p);
    // A player with nothing to stop counts as stopped: the close below still runs and the answer
    // is True.
    if (code != 0 && code != platform::audio::code::kNothingToStop) {
        report(code, sortie, player, u"StopSound"_s, caller);
        return false;
    }
    if (!Lib_Public::PbBFermetureEnCours) {
        tracer(sortie, player, u"Sound stopped |FadeOutDuration: "_s + fondu(FadeOutDuration));
    }
    (void)DirectXOutCloseSound(sortie, player);
    // The result of the close is dropped, because a player that held no sound makes it False
    // although the stop succeeded.
    return true;
}

bool DirectXOutCloseSound(int16_t sortie, int16_t player) {
    if (!isOpen(sortie)) {
        return false;
    }
    int16_t p = player;
    const int32_t code = mainwindow::Amp3dj1(sortie).CloseSound(p);
    if (code == 0) {
        tracer(sortie, player, u"Close Sound"_s);
        return true;
    }
    // Finding no sound loaded answers False without a report. Other failures are logged but raise
    // no incident, and nothing is reported while PbBFermetureEnCours is set.
    if (code != platform::audio::code::kNoSoundLoaded && !Lib_Public::PbBFermetureEnCours) {
        report(code, sortie, player, u"CloseSound"_s, u"Lib_DirectX:DirectXOutCloseSound"_s, false);
    }
    return false;
}

void TriggerRemove(int16_t sortie, int16_t player, int16_t first, int16_t last, bool clearValues,
                   const QString& caller) {
    if (!isOpen(sortie) || player < 0 || player >= kNbPlayersTrigger) {
        return;
    }
    // The bounds are cut to the table: a request for -1 to 9 walks kinds 0 to 5, and a first above
    // last walks none.
    for (int16_t kind = std::max<int16_t>(first, 0); kind <= last && kind < kNbTypesTrigger;
         ++kind) {
        auto& pose =
            PvBTriggerPose[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                          [static_cast<std::size_t>(kind)];
        if (!pose) {
            continue;
        }
        int16_t p = player;
        const int32_t code = mainwindow::Amp3dj1(sortie).RemoveTrigger(p, kind);
        if (code != 0) {
            report(code, sortie, player, u"RemoveTrigger |Sub: "_s + caller,
                   u"Lib_DirectX:TriggerRemove"_s);
            // The flag stays set after a failed removal, so a later pass tries this trigger again;
            // the remaining kinds go on.
            continue;
        }
        pose = false;
        // Without clearValues the old value stays in the table, and triggerSet can still read it
        // after the flag is cleared.
        if (clearValues) {
            PvLTriggerValeur[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                            [static_cast<std::size_t>(kind)] = 0;
        }
        tracer(sortie, player, u"Remove "_s + LibTrigger(kind) + u" |Sub: "_s + caller);
    }
}

QString LibTrigger(int16_t kind) {
    static const std::array<QString, 7> names{
        u"TRIGGER_POS_INTRO"_s, u"TRIGGER_START_NEXT"_s,
        u"TRIGGER_FADE_OUT"_s,  u"TRIGGER_FADE_OUT_AND_SART_NEXT"_s,
        u"TRIGGER_SEND_ON"_s,   u"TRIGGER_START_NEXT_WITH_FADE_IN"_s,
        u"TRIGGER_POS_BED"_s};
    // Outside 0 to 6 the number itself is returned, so 7 gives "7" and -1 gives "-1".
    if (kind >= 0 && kind < static_cast<int16_t>(names.size())) {
        return names[static_cast<std::size_t>(kind)];
    }
    return QString::number(kind);
}

// The indexes are not checked: the output must be 0 to 8, the player 0 to 23 and the kind 0 to 5.
// The same holds for triggerSet.
void setTriggerForTests(int16_t sortie, int16_t player, int16_t kind, int32_t value) {
    PvBTriggerPose[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                  [static_cast<std::size_t>(kind)] = true;
    PvLTriggerValeur[static_cast<std::size_t>(sortie)][static_cast<std::size_t>(player)]
                    [static_cast<std::size_t>(kind)] = value;
}

bool triggerSet(int16_t sortie, int16_t player, int16_t kind, int32_t* value) {
    const auto s = static_cast<std::size_t>(sortie);
    const auto p = static_cast<std::size_t>(player);
    const auto k = static_cast<std::size_t>(kind);
    // The value is handed over whether or not the trigger is set; a caller that wants only the
    // flag passes null.
    if (value != nullptr) {
        *value = PvLTriggerValeur[s][p][k];
    }
    return PvBTriggerPose[s][p][k];
}

// Only the tables are emptied. The component is not called, unlike in TriggerRemove.
void clearTriggers() {
    PvBTriggerPose = {};
    PvLTriggerValeur = {};
}

} // namespace Lib_DirectX
