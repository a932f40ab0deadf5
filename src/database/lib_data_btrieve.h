#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/btrieve/btrcall.h"

namespace Lib_Data_BTRieve {

inline constexpr int kNbZones = 8;
inline constexpr int kFileCount = 51;
inline constexpr int kNbStations = 10;
inline constexpr int kHistoryLineCount = 6;

// Tables indexed by zone (0 to 7), file (0 to 50) and station (1 to 10, stored from index 1).
template <typename T>
using PerZoneFileStation =
    std::array<std::array<std::array<T, kNbStations + 1>, kFileCount>, kNbZones>;
template <typename T> using PerZoneFile = std::array<std::array<T, kFileCount>, kNbZones>;

// The call block: every caller sets the first four, calls BTRieve and reads the status and key.
extern int16_t PbIBtrOperation;
extern int16_t PbIBtrNoCle;
extern int16_t PbIBtrNoFichier;
extern QString PbSBtrCle;
extern int16_t PbIBtrStatus;

// What the opening of the files leaves for every later call.
extern PerZoneFileStation<platform::btrieve::PositionBlock> PbSBtrBlocPosition;
extern std::array<int16_t, kFileCount> PbIBtrLngEnregistrement;
// -1 for the files wanted for the zone and station at start-up.
extern PerZoneFileStation<int16_t> PbIBtrFichierDemande;
// "Vedi" and the three-digit file number, used in messages.
extern PerZoneFile<QString> PbSBtrLibelleFichier;
// The six latest calls of each zone, line 0 the most recent.
extern std::array<std::array<QString, kHistoryLineCount>, kNbZones> PbSBtrHistorique;
// A transaction is open.
extern bool PbBBtrTransaction;

// What an update changes in its record, put again over the record as it now stands in the file:
// an update that meets 80 (another process saved the record since it was read) reads the record
// again into the buffer, calls this, and writes. Without it such an update writes nothing and
// ends on 80, reported: the caller's whole stale image would undo the other process's save.
using ReapplyChanges = std::function<void()>;

// The one entry of every database read and write. The outcome is PbIBtrStatus, the key, the
// file's record buffer, its position block and its data length. `reapply` serves an update only.
void BTRieve(int16_t noZone, int16_t operation, QString& key, int16_t keyNo, int16_t fileNo,
             int32_t noStation, const QString& source, const ReapplyChanges& reapply = {});
// Passes one call to the engine with the file's record buffer; files without a buffer answer 0.
[[nodiscard]] int16_t BTRieve_Reel(int16_t fileNo, int16_t operation,
                                   platform::btrieve::PositionBlock& blocPosition,
                                   int16_t& dataLength, QString& key, int16_t keyNo);

// One get equal (5) on key 0 of a file through the call block; the status of the call. The
// record is in the file's buffer when it is 0.
[[nodiscard]] int16_t getEqualKey0(int16_t noZone, int32_t noStation, int16_t fileNo,
                                   const QString& code, const QString& source);
// The record engine's id of the record that the last read or write of a file left current (the
// record in the file's buffer after a get, an insert or an update, and each record of a
// key-range read as it is handed over). No other record of the file is ever given it, also once
// this one is deleted, so it tells a record from another that took its code. 0 when the file has
// no current record or cannot tell.
[[nodiscard]] int64_t currentRecordId(int16_t noZone, int32_t noStation, int16_t fileNo);
// The station of base `noZone`; a base outside 0 to 7 raises Subscript out of range (9).
[[nodiscard]] int32_t stationOf(int16_t noZone);

// True when the last BTRieve call reported its failure itself (box and log), which it does for
// every status a caller does not expect: a caller reporting it again would show a second box.
[[nodiscard]] bool lastCallReported();
// Reports PbIBtrStatus through ErreurBTrieve (both flags off) unless the last call already did.
void reportUnlessReported(int16_t noZone, int16_t fileNo, const QString& key, const QString& title);

// Puts a line on top of the zone's call history, the oldest line dropped.
void pushHistoryLine(int16_t noZone, const QString& line);

// Clears the call block, the tables, the histories, the saved position, the record images and the
// network-report tick, as at start.
void resetCallLayer();

// The waits on busy and locked statuses hold the thread; tests install a sleeper that records
// them instead. An empty function restores the real wait.
using Sleeper = std::function<void(int milliseconds)>;
void setSleeperForTests(Sleeper sleeper);

} // namespace Lib_Data_BTRieve
