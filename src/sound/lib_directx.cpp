/*
 * Starts a sound output and sets its volume through the audio component. InitDirectXOut reads the
 * component's version, fills the device list, picks the saved device, starts the engine with one
 * retry, then routes the players and applies the level. The outcome is kept in shared tables: one
 * record per output, one unavailable mark per device, and the version that decides between the
 * stream and the player members. The version must therefore be read before the calls that route
 * players or set volumes, and the output marked open before its level is set.
 */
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
#include "mainwindow/frm_main_access.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/combo_box.h"
#include "platform/win/msgbox.h"
#include "settings/frm_setup_access.h"
#include "settings/niveau_sortie.h"
#include "sound/frm_setup_sound.h"
#include "sound/lib_directx_errors.h"

using namespace Qt::StringLiterals;

namespace Lib_DirectX {

// Indexed by output, while the table below it is indexed by device number, so a device marked
// unavailable is refused to whichever output selects it.
std::array<DirectXOutput, kDirectXOutputCount> PbTLecteurDirectX{};
std::array<bool, kDeviceCount> PbBPeripheriqueIndisponible{};
float PbFVersionVEDeride = 0.0f;

namespace {

// The version from which the stream members replace the player members.
constexpr int16_t kNbPlayers = 4;
constexpr int16_t kLastPlayer = kNbPlayers - 1;
// The last output drives one player less.
constexpr int16_t kThreePlayersOutput = 8;

// The version number of a version text: its leading number up to the second point ("05.10.000"
// gives 5.1).
float versionNumber(const QString& text) {
    const qsizetype first = text.indexOf(u'.');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'.', first + 1);
    return static_cast<float>(common::leadingNumber(second < 0 ? text : text.left(second)));
}

} // namespace

// Raises a subscript error for an index outside the table, so callers that may pass one run it
// inside a step of their error scope.
DirectXOutput& outputRecord(int16_t index) {
    if (index < 0 || index >= kDirectXOutputCount) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return PbTLecteurDirectX[static_cast<std::size_t>(index)];
}

// Clears the records without calling the component: an output it still has running would merely be
// recorded as closed.
void resetAudioState() {
    PbTLecteurDirectX.fill({});
    PbBPeripheriqueIndisponible.fill(false);
    PbFVersionVEDeride = 0.0f;
    clearTriggers();
}

namespace {

const QString kInitDirectXOut = u"Lib_DirectX:InitDirectXOut"_s;
// How long the first failed start waits before its one retry.
constexpr int64_t kRetryWait = 6000;
constexpr int32_t kTamponSortie = 500;

// The control file of the component and its version (0 when none is read).
QString readComponentVersion() {
    // Looks for the control file where the Windows version keeps it, and returns the last path
    // tried even if nothing was read, so that the log shows it.
    const QString systemDir = Lib_Public::CheckRep(Lib_Main::GetWinSysDir());
    const QString wow64 = u"C:\\Windows\\sysWOW64\\amp3dj.ocx"_s;
    auto exists = [](const QString& f) { return Lib_Main::File_Exist(f, kInitDirectXOut, false); };
    QString file;
    bool lire = false;
    if (Lib_Main::PbBWindows64) {
        file = systemDir + u"amp3dj64.ocx"_s;
        // On 64-bit Windows, the system folder's 64-bit control comes first, and the 32-bit one in
        // sysWOW64 stands in when it is absent.
        if (!exists(file)) {
            file = wow64;
        }
        lire = exists(file);
    } else if (Lib_Main::PbLVersionWindows == 7 || Lib_Main::PbLVersionWindows == 8) {
        file = wow64;
        lire = true;
        if (!exists(file)) {
            file = systemDir + u"amp3dj.ocx"_s;
        }
    } else {
        file = systemDir + u"amp3dj.ocx"_s;
        lire = exists(file);
    }
    if (lire) {
        // This call leaves its answer in PbSVersionFichier, which the next line parses, so the two
        // must stay together.
        Lib_Main::VersionDesFichiers(file);
        PbFVersionVEDeride = versionNumber(Lib_Main::PbSVersionFichier);
    }
    return file;
}

// The component takes one device per player; here the four players of an output share the same
// one.
std::array<int16_t, 4> playersDevice(int16_t device) {
    return {device, device, device, device};
}

void tracerSortie(int16_t sortie, const QString& text) {
    Lib_Public::TraceLog(-1, sortie, -1, text);
}

} // namespace

// Each stage returns early on failure, leaving the output closed if it was not open yet. A call
// for an output that is already open refreshes its device list and stops before touching the
// engine.
void InitDirectXOut(int16_t index, int16_t unused) {
    Q_UNUSED(unused);
    common::ErrorScope scope(kInitDirectXOut);
    // Zeroed first, so that if the reading fails the version stays 0 and the player members are
    // used.
    PbFVersionVEDeride = 0.0f;
    QString file;
    scope.step([&] { file = readComponentVersion(); });
    Lib_Public::TraceLog(-1, -1, -1,
                         u"File: "_s + file + u" |ControlVersion: "_s +
                             QString::number(PbFVersionVEDeride));
    // A negative index asks for the version alone.
    if (index < 0) {
        return;
    }
    FrmSetupSound* setup = &settings::setupWindow<FrmSetupSound>();
    platform::controls::ComboBox* list = nullptr;
    QStringList deviceNames;
    // Grouped in one step so that an error anywhere in it gives false and ends the start. The
    // options window has a single device list, so at() throws for an index other than 0.
    const bool listFilled = scope.step([&] {
        list = setup->ComboPeripherique.at(static_cast<std::size_t>(index));
        list->Clear();
        platform::audio::AudioComponent& component = mainwindow::Amp3dj1(index);
        const int32_t count = component.deviceCount();
        outputRecord(index).NbPeripheriques = static_cast<int16_t>(count);
        for (int32_t i = 0; i < count; ++i) {
            deviceNames << component.deviceName(i);
            list->AddItem(deviceNames.last());
        }
    });
    if (!listFilled) {
        return;
    }
    if (deviceNames.isEmpty()) {
        const QString title = mainwindow::mainWindowTitle();
        platform::win::MsgBox(
            u"Aucune carte son trouvée (OUT)"_s,
            platform::win::mb::vbCritical + platform::win::mb::vbMsgBoxSetForeground, title);
        return;
    }
    const bool chosen = scope.step([&] {
        // Output 0 reads its device from section "Player_00".
        const QString section = u"Player_"_s + QString::number(index).rightJustified(2, u'0');
        const QString lu = Lib_Main::LectureIni(
            Lib_Public::NomFichierSettings(QString(), u".Ini"_s), section, u"Device"_s, u"0"_s);
        const int16_t last = static_cast<int16_t>(deviceNames.size() - 1);
        // The saved number may date from a time with more devices, so it is held to the current
        // list: with two devices, 5 becomes 1 and -1 becomes 0.
        const int16_t device =
            std::clamp<int16_t>(common::toInt16(common::leadingNumber(lu)), 0, last);
        outputRecord(index).Peripherique = device;
        list->setListIndex(device);
    });
    if (!chosen) {
        return;
    }
    // The steps above have already passed this index through outputRecord, so it cannot raise
    // here, outside a step.
    DirectXOutput& sortie = outputRecord(index);
    const int16_t device = sortie.Peripherique;
    // A device the table cannot hold counts as unavailable once its error is logged.
    bool unavailable = true;
    scope.step([&] {
        if (device < 0 || device >= kDeviceCount) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        unavailable = PbBPeripheriqueIndisponible[static_cast<std::size_t>(device)];
    });
    if (unavailable) {
        Lib_Public::TraceLogEncadre(-1, index, -1,
                                    u"Device "_s + QString::number(device) +
                                        u" unavailable |Sub: "_s + kInitDirectXOut,
                                    u"="_s, false);
        return;
    }
    // Starting the engine again under an open output is avoided; the list and the recorded choice
    // have been refreshed by now.
    if (sortie.Ouvert) {
        return;
    }
    platform::audio::AudioComponent& component = mainwindow::Amp3dj1(index);
    Lib_Public::TraceLogEncadre(-1, index, -1, u"Init DirectX"_s, u"="_s, false);
    tracerSortie(index, u"ControlVersion: "_s + component.ControlVersion());
    tracerSortie(index, u"EngineVersion: "_s + component.EngineVersion());
    tracerSortie(index, u"Nb Devices: "_s + QString::number(sortie.NbPeripheriques));
    for (qsizetype p = 0; p < deviceNames.size(); ++p) {
        tracerSortie(index, u"Device #"_s + QString::number(p).rightJustified(2, u'0') + u": "_s +
                                list->List(static_cast<int32_t>(p)));
    }
    // Taken before the first attempt, so the time that attempt takes counts towards the retry
    // wait.
    const int64_t debut = Lib_Main::GetTickCount64();
    int attempts = 0;
    const std::array<int16_t, 4> devices = playersDevice(device);
    int16_t result = 0;
    for (;;) {
        result = static_cast<int16_t>(component.InitDJSystem(kNbPlayers, 0, devices));
        // Success leaves before the counter moves. A first failure brings it to 1 and goes on to
        // the retry; a second brings it to 2 and leaves. Outputs outside 0 to 3 leave at their
        // first failure.
        if (result > 0 || index < 0 || index > kLastPlayer || ++attempts != 1) {
            break;
        }
        // The failed engine is released and reset with the same players and devices before
        // InitDJSystem is called again.
        component.release();
        (void)component.reset(kNbPlayers, 0, devices);
        tracerSortie(index, u"Err: Init Sound Card. New try in few seconds: Selected Device: "_s +
                                QString::number(device) + u" |"_s + component.deviceName(device));
        // Events are processed while waiting, so the windows keep responding during these six
        // seconds.
        while (std::abs(Lib_Main::GetTickCount64() - debut) < kRetryWait) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
        tracerSortie(index, u"Err: Init Sound Card. New try VBA.DateTime.Now"_s);
    }
    if (result <= 0) {
        sortie.Ouvert = false;
        int32_t code = component.lastError();
        if (code != 0) {
            AfficherErreurVEDeride(code, index, result, u"InitDJSystem"_s, kInitDirectXOut, false);
            // Only this error marks the device, and later starts then stop at the unavailable test
            // until resetAudioState clears the mark. After other errors the device can be tried
            // again.
            if (code == platform::audio::code::kInvalidDriver) {
                PbBPeripheriqueIndisponible[static_cast<std::size_t>(device)] = true;
            }
        }
        return;
    }
    tracerSortie(index, u"InitDJSystem: "_s + QString::number(result) + u" Selected Device: "_s +
                            QString::number(device));
    // Set before the level is applied below, because DirectXPipeSetLevelOut does nothing on a
    // closed output.
    sortie.Ouvert = true;
    const bool stream = PbFVersionVEDeride >= kVersionStream;
    const QString member = stream ? u"StreamOutputDeviceSet"_s : u"SetPlayerOutputDevice"_s;
    for (int16_t p = 0; p < kNbPlayers; ++p) {
        int16_t player = p;
        int32_t code = stream ? component.StreamOutputDeviceSet(player, device)
                              : component.SetPlayerOutputDevice(player, device);
        // A player that cannot be routed is logged and the loop goes on, so the others still get
        // the device.
        if (code < 0) {
            AfficherErreurVEDeride(code, index, p, member, kInitDirectXOut, true);
        } else {
            Lib_Public::TraceLog(-1, index, p, member + u": "_s + QString::number(p));
        }
    }
    scope.step([&] {
        // The slider shows the first level alone, whereas the volume applied next is the average
        // of both.
        setup->SliderAnalogLevelOut.at(static_cast<std::size_t>(index))
            ->setValue(common::toInt16(Lib_Public::outputLevel(index).Niveau1));
    });
    DirectXPipeSetLevelOut(index);
    component.setBufferLength(kTamponSortie);
}

void DirectXPipeSetLevelOut(int16_t index) {
    const QString caller = u"Lib_DirectX:DirectXPipeSetLevelOut"_s;
    common::ErrorScope scope(caller);
    // An index outside the table raises inside the step and falls back to false, so it is treated
    // like a closed output.
    const bool open = scope.step([&] { return outputRecord(index).Ouvert; }, false);
    if (!open) {
        return;
    }
    // Output 8 covers players 0 to 2, the others 0 to 3.
    const int16_t last = index == kThreePlayersOutput ? kLastPlayer - 1 : kLastPlayer;
    // The level table stops at output 7: the last output plays at level 0.
    applyOutputLevel(scope, index, last, caller, u"Analog  Level set to "_s, false, true);
}

// Does nothing for zero or positive codes, so callers can pass a result without testing its sign.
// Incidents are framed with "+" in the log, other errors with "-".
void AfficherErreurVEDeride(int32_t& code, int16_t sortie, int16_t player, const QString& member,
                            const QString& caller, bool incident) {
    if (code >= 0) {
        return;
    }
    Lib_Public::TraceLogEncadre(-1, sortie, player,
                                u"Err: "_s + componentErrorText(code) + u" |"_s + member +
                                    u" |Sub: "_s + caller,
                                incident ? u"+"_s : u"-"_s, incident);
}

void applyOutputLevel(common::ErrorScope& scope, int16_t output, int16_t lastPlayer,
                      const QString& caller, const QString& logText, bool writeNow,
                      bool beyondTableAtZero) {
    // Stays 0 if the level cannot be read, so the players are then silenced and not left at an
    // unknown volume.
    int16_t level = 0;
    scope.step([&] {
        if (beyondTableAtZero && output >= Lib_Public::kOutputLevelCount) {
            return;
        }
        const Lib_Public::OutputLevel& n = Lib_Public::outputLevel(output);
        // One volume serves both channels: levels of 80 and 60 give 70.
        level = common::toInt16((static_cast<double>(n.Niveau1) + n.Niveau2) / 2.0);
    });
    const bool stream = PbFVersionVEDeride >= kVersionStream;
    const QString member = stream ? u"StreamVolumeSet"_s : u"SetPlayerVolumeEx"_s;
    for (int16_t p = 0; p <= lastPlayer; ++p) {
        // Each player has its own step, so an error raised for one does not keep the next from
        // being set.
        scope.step([&] {
            platform::audio::AudioComponent& component = mainwindow::Amp3dj1(output);
            int16_t player = p;
            const float value = level;
            int32_t code = stream ? component.StreamVolumeSet(player, value, 1)
                                  : component.SetPlayerVolumeEx(player, value, 1);
            if (code != 0) {
                AfficherErreurVEDeride(code, output, p, member, caller, true);
            } else if (p == 0) {
                // Logged for player 0 alone, since the players share the level and one line per
                // output is enough.
                Lib_Public::TraceLog(-1, output, -1, logText + QString::number(level), false, true);
                // The list is written at once only when the caller asks for it and the options
                // window is loaded.
                if (writeNow && Lib_Public::PbBFrmSetupCharge) {
                    QString date;
                    Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
                }
            }
        });
    }
}

} // namespace Lib_DirectX
