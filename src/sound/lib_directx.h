#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace common {
class ErrorScope;
}

// The audio outputs of the audio player component.
namespace Lib_DirectX {

// One audio output: started or not, how many devices its component lists, and the device
// chosen (its position in the list).
struct DirectXOutput {
    bool Ouvert = false;
    int16_t NbPeripheriques = 0;
    int16_t Peripherique = 0;
};

inline constexpr int kDirectXOutputCount = 9;
// One record per audio output 0 to 8.
extern std::array<DirectXOutput, kDirectXOutputCount> PbTLecteurDirectX;
inline constexpr int kDeviceCount = 32;
// Devices 0 to 31 on which a start failed for want of a valid driver, for the rest of the run.
extern std::array<bool, kDeviceCount> PbBPeripheriqueIndisponible;
// The component's version: major version plus minor version in hundredths, 0 until read. From
// 5 the stream members are used.
extern float PbFVersionVEDeride;
inline constexpr float kVersionStream = 5.0f;

// Record `index` of PbTLecteurDirectX; an index outside 0 to 8 raises 9.
[[nodiscard]] DirectXOutput& outputRecord(int16_t index);
// Every output closed, no device unavailable, no version read.
void resetAudioState();

// Starts audio output `index` on the device stored in the settings, with its stored level; the
// second value is not read. Called by the options window's load.
void InitDirectXOut(int16_t index, int16_t unused);
// Gives an open output's level to its players.
void DirectXPipeSetLevelOut(int16_t index);
// Reports a failed component call (a negative code) as a framed log entry, an incident when
// `incident` is set; 0 and above report nothing.
void AfficherErreurVEDeride(int32_t& code, int16_t sortie, int16_t player, const QString& member,
                            const QString& caller, bool incident);

// Gives output `output` the mean of its two levels, rounded half to even, on players 0 to
// `lastPlayer` through the volume member that the component's version chooses. Each failed
// player is reported under `caller` and the next one is tried; a success on player 0 logs
// `logText` followed by the level, written to the day file at once when `writeNow`. Failing
// statements go to `scope`. An output beyond the level table has level 0 when
// `beyondTableAtZero`, and an error otherwise.
void applyOutputLevel(common::ErrorScope& scope, int16_t output, int16_t lastPlayer,
                      const QString& caller, const QString& logText, bool writeNow,
                      bool beyondTableAtZero = false);

// Player operations on one player of an open output; on an output that is not open they call
// nothing, log nothing and answer False.
// Loads a sound file, seeks to `debut` (ms) when above 0, sets its volume and fade lengths. True
// when loaded and every setting took.
[[nodiscard]] bool DirectXOutLoadSound(int16_t sortie, int16_t player, const QString& codeSon,
                                       const QString& file, int32_t debut, int32_t fadeIn,
                                       float volume, const int32_t& fadeOut);
[[nodiscard]] bool DirectXOutPlaySound(int16_t sortie, int16_t player);
// Stops the player, after setting its fade-out when above 0, then closes its sound.
bool DirectXOutStopSound(int16_t sortie, int16_t player, int32_t FadeOutDuration);
bool DirectXOutCloseSound(int16_t sortie, int16_t player);
// Removes the player's triggers of kinds `first` to `last` that are set.
void TriggerRemove(int16_t sortie, int16_t player, int16_t first, int16_t last, bool clearValues,
                   const QString& caller);
// The name of a trigger kind; the number itself for an unknown kind.
[[nodiscard]] QString LibTrigger(int16_t kind);

// The level profile of a sound file: NbEchantillon levels in elements 1 to NbEchantillon of
// TableEnergie (element 0 stays 0), each 1 to 100, one per 768-byte block. Read from the ".gpx"
// file beside the sound, built first when it holds another duration than DureeMorceau (ms) by
// more than 48 ms. A blank path changes nothing; a ".gpx" that is not a level profile is left
// alone and gives an empty profile.
void EnergieLit(int32_t& NbEchantillon, const QString& FichierSon, int32_t DureeMorceau,
                QByteArray& TableEnergie);
// The ".gpx" path of a sound: its extension replaced, or ".gpx" appended when it has none.
[[nodiscard]] QString levelProfilePath(const QString& FichierSon);

// Test seams over the trigger tables: set one trigger, read one, clear them all.
void setTriggerForTests(int16_t sortie, int16_t player, int16_t kind, int32_t value);
[[nodiscard]] bool triggerSet(int16_t sortie, int16_t player, int16_t kind, int32_t* value);
void clearTriggers();

} // namespace Lib_DirectX
