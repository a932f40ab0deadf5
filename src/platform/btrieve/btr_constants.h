#pragma once

#include <cstdint>

// The record engine's numbers: operations, open modes, statuses, key flags and the creation
// buffer's layout. Every layer that speaks to the engine names them from here.
namespace platform::btrieve {

namespace op {
inline constexpr int16_t Open = 0;
inline constexpr int16_t Close = 1;
inline constexpr int16_t Insert = 2;
inline constexpr int16_t Update = 3;
inline constexpr int16_t Delete = 4;
inline constexpr int16_t GetEqual = 5;
inline constexpr int16_t GetNext = 6;
inline constexpr int16_t GetPrevious = 7;
inline constexpr int16_t GetGreater = 8;
inline constexpr int16_t GetGreaterOrEqual = 9;
inline constexpr int16_t GetLess = 10;
inline constexpr int16_t GetLessOrEqual = 11;
inline constexpr int16_t GetFirst = 12;
inline constexpr int16_t GetLast = 13;
inline constexpr int16_t Create = 14;
inline constexpr int16_t BeginTransaction = 19;
inline constexpr int16_t EndTransaction = 20;
inline constexpr int16_t AbortTransaction = 21;
inline constexpr int16_t GetPosition = 22;
inline constexpr int16_t GetDirect = 23;
inline constexpr int16_t BeginConcurrentTransaction = 1019;
// Added to a get (5 to 13) inside a transaction: the file is the transaction's from that read on,
// as for a write, so no other process changes what was read before the transaction ends. Outside
// a transaction the get is a plain one.
inline constexpr int16_t SingleWaitLock = 100;
} // namespace op

// Open modes, passed as the key number of the open call.
namespace openmode {
inline constexpr int16_t Normal = 0;
inline constexpr int16_t ReadOnly = -2;
} // namespace openmode

namespace status {
inline constexpr int16_t Success = 0;
inline constexpr int16_t InvalidOperation = 1;
inline constexpr int16_t IoError = 2;
inline constexpr int16_t FileNotOpen = 3;
inline constexpr int16_t KeyNotFound = 4;
inline constexpr int16_t DuplicateKey = 5;
inline constexpr int16_t InvalidKeyNumber = 6;
inline constexpr int16_t DifferentKeyNumber = 7;
inline constexpr int16_t InvalidPositioning = 8;
inline constexpr int16_t EndOfFile = 9;
inline constexpr int16_t FileNotFound = 12;
inline constexpr int16_t PreImageOpenError = 14;
inline constexpr int16_t PreImageIoError = 15;
inline constexpr int16_t DiskFull = 18;
inline constexpr int16_t UnrecoverableError = 19;
inline constexpr int16_t RecordManagerInactive = 20;
inline constexpr int16_t KeyBufferTooShort = 21;
inline constexpr int16_t DataBufferTooShort = 22;
inline constexpr int16_t CreateIoError = 25;
inline constexpr int16_t InvalidKeyPosition = 27;
inline constexpr int16_t NotABtrieveFile = 30;
inline constexpr int16_t TransactionError = 36;
inline constexpr int16_t TransactionActive = 37;
inline constexpr int16_t TransactionControlFileIoError = 38;
inline constexpr int16_t NoTransaction = 39;
inline constexpr int16_t NotAllowed = 41;
inline constexpr int16_t InvalidRecordAddress = 43;
inline constexpr int16_t AccessDenied = 46;
inline constexpr int16_t VariablePageError = 54;
// A create found the file already there (made meanwhile by another process).
inline constexpr int16_t FileExists = 59;
inline constexpr int16_t Conflict = 80;
inline constexpr int16_t LockError = 81;
inline constexpr int16_t LostPosition = 83;
inline constexpr int16_t RecordLocked = 84;
inline constexpr int16_t FileLocked = 85;
inline constexpr int16_t TransactionTableFull = 92;
inline constexpr int16_t LicenceLimit = 161;
// Network statuses of the requester, first and last.
inline constexpr int16_t FirstNetworkStatus = 3000;
inline constexpr int16_t LastNetworkStatus = 3132;
} // namespace status

namespace keyflag {
inline constexpr int16_t Duplicates = 1;
inline constexpr int16_t Modifiable = 2;
inline constexpr int16_t Segmented = 16;
inline constexpr int16_t CaseInsensitive = 1024;
} // namespace keyflag

// The mode of the files the engine makes in a site's folder, the records and the control files
// of their transactions: for the owner and the stations' group, never for all, whatever the
// process's mask. Any station of the group must read another's control file to put back what
// it left.
inline constexpr unsigned kSiteFileMode = 0660;

inline constexpr int kCreateBufferSize = 160;
inline constexpr int kSpecEntrySize = 16;
inline constexpr int kMaxKeys = 8;
// The file flag that asks for compressed records.
inline constexpr int16_t kCompressedFile = 8;

} // namespace platform::btrieve
