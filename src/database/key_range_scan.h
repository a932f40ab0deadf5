#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace Lib_Data_BTRieve {

// The bounds of a key range: a prefix followed by `fill` characters of code 0 (start) and of
// code 255 (end), `fill` bringing the key buffer at least to the key's length.
struct KeyRange {
    QString start;
    QString end;
};
[[nodiscard]] KeyRange prefixRange(const QString& prefix, int fill);

// True when `key` lies past `end`, comparing their Windows-1252 bytes: the order the engine's
// string keys have, whatever character a title begins with.
[[nodiscard]] bool keyPastEnd(const QString& key, const QString& end);

// One range scan of a file of a base, through the call layer and its call block.
struct KeyRangeScan {
    int16_t noZone = 0;
    int16_t fileNo = 0;
    int16_t keyNo = 0;
    int32_t noStation = 1;
    // The caller's "Module:Procedure", passed to every call.
    QString source;
    KeyRange range;
    // A caller whose end of range is not the end key replaces the end test.
    std::function<bool(const QString& key)> pastEnd = {};
};

enum class ScanStep { Next, Stop };

// Reads a key range: get greater or equal (9) on the start key, then get next (6) from the key
// of the last read that succeeded. The scan ends at status 9, on a returned key past the end,
// when `onRead` answers Stop, or when a read fails with a status other than 0, 4 and 9 right
// after another such failure (a failing read repeated would otherwise loop without end).
// `onRead` sees every other read with its status and the key returned; the record is in the
// file's buffer when the status is 0. Reporting a failure is the caller's. `onRead` may read
// other files, but a read of the scanned file moves the position that get next goes on from.
void scanKeyRange(const KeyRangeScan& scan,
                  const std::function<ScanStep(int16_t status, const QString& key)>& onRead);

// The same scan with the records of the range read in one read of the file instead of one per
// record: `onRecord` sees each record of the range, with its key, in the file's buffer (status
// 0), and may stop the scan. A read that fails goes on as scanKeyRange would from that point, its
// waits, retries and reports with it, and so does a file this process cannot read that way.
void readKeyRange(const KeyRangeScan& scan,
                  const std::function<ScanStep(int16_t status, const QString& key)>& onRead);

} // namespace Lib_Data_BTRieve
