/*
 * Walks a key range in key order and hands what it reads to a callback, in two ways. scanKeyRange
 * makes one call of BTRieve per read; readKeyRange takes the range in a single pass and copies
 * each record into the file's buffer itself. The pass falls back on the call loop when the file
 * does not qualify or the read breaks off. Both ways set PbSBtrCle, PbIBtrStatus and the record
 * image before the callback runs, so it can use them alike.
 */
#include "database/key_range_scan.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <limits>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

namespace Lib_Data_BTRieve {

namespace {

namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

// True when `end` sorts strictly before `key`, so a key equal to the end is still in the range.
// Bytes are compared unsigned: where char is signed, the 0xFF fill would count as -1 and sort
// below every letter.
bool bytesPastEnd(const QByteArray& key, const QByteArray& end) {
    const auto unsignedLess = [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    };
    return std::lexicographical_compare(end.begin(), end.end(), key.begin(), key.end(),
                                        unsignedLess);
}

bool isFailure(int16_t status) {
    return status != st::Success && status != st::KeyNotFound && status != st::EndOfFile;
}

} // namespace

// prefixRange("AB", 2) gives "AB" and two characters 0 as start, "AB" and two characters 255 as
// end, so "ABC" falls between them.
KeyRange prefixRange(const QString& prefix, int fill) {
    return {.start = prefix + QString(fill, QChar(0)), .end = prefix + QString(fill, QChar(0xFF))};
}

bool keyPastEnd(const QString& key, const QString& end) {
    return bytesPastEnd(platform::win::toAnsi(key), platform::win::toAnsi(end));
}

namespace {

bool pastEndOf(const KeyRangeScan& scan, const QByteArray& end, const QString& key) {
    return scan.pastEnd ? scan.pastEnd(key) : bytesPastEnd(platform::win::toAnsi(key), end);
}

// The scan through the call layer, its first read `first` from `from`.
void scanThroughCalls(const KeyRangeScan& scan,
                      const std::function<ScanStep(int16_t status, const QString& key)>& onRead,
                      int16_t first, const QString& from) {
    const QByteArray end = platform::win::toAnsi(scan.range.end);
    QString lastGoodKey = from;
    int failuresInRow = 0;
    PbIBtrOperation = first;
    for (;;) {
        // The call block is global and `onRead` may have used it for another file, so it is filled
        // again before each read.
        PbIBtrNoCle = scan.keyNo;
        PbIBtrNoFichier = scan.fileNo;
        PbSBtrCle = lastGoodKey;
        BTRieve(scan.noZone, PbIBtrOperation, PbSBtrCle, PbIBtrNoCle, PbIBtrNoFichier,
                scan.noStation, scan.source);
        // Status and key are copied before `onRead` runs, since any call it makes overwrites the
        // globals.
        const int16_t status = PbIBtrStatus;
        if (status == st::EndOfFile) {
            return;
        }
        // Tested whatever the status: a failed read whose key lies past the end stops the scan
        // without reaching `onRead`.
        if (pastEndOf(scan, end, PbSBtrCle)) {
            return;
        }
        const QString key = PbSBtrCle;
        // A failure, a success, then two failures count 1, 0, 1, 2: the scan stops after the
        // fourth read, which `onRead` has still seen.
        failuresInRow = isFailure(status) ? failuresInRow + 1 : 0;
        if (onRead(status, key) == ScanStep::Stop || failuresInRow >= 2) {
            return;
        }
        if (status == st::Success) {
            lastGoodKey = key;
        }
        PbIBtrOperation = op::GetNext;
    }
}

} // namespace

void scanKeyRange(const KeyRangeScan& scan,
                  const std::function<ScanStep(int16_t status, const QString& key)>& onRead) {
    scanThroughCalls(scan, onRead, op::GetGreaterOrEqual, scan.range.start);
}

void readKeyRange(const KeyRangeScan& scan,
                  const std::function<ScanStep(int16_t status, const QString& key)>& onRead) {
    const int16_t zone = scan.noZone;
    const int16_t file = scan.fileNo;
    const int32_t station = scan.noStation;
    // The bounds come first because the later tests index arrays with these numbers. A file that
    // is not open goes to the call layer, which does its own opening and reporting.
    const bool readable = zone >= 0 && zone < kNbZones && file >= 0 && file < kFileCount &&
                          station >= 1 && station <= kNbStations && ABuffer(file) &&
                          PbIBtrFichierDemande[zone][file][station] == -1 &&
                          PbBBtrFichierOuvert[zone][file][station] &&
                          !platform::btrieve::engineScriptedForTests();
    if (!readable) {
        scanKeyRange(scan, onRead);
        return;
    }
    const QByteArray end = platform::win::toAnsi(scan.range.end);
    QByteArray& image = recordImage(file);
    bool stopped = false;
    bool handed = false;
    QString lastKey;
    // The pass gets the highest possible key as its end, so that the callback below decides where
    // the range stops, by `pastEnd` or by the end key.
    const int16_t status = platform::btrieve::readKeyRange(
        PbSBtrBlocPosition[zone][file][station], scan.keyNo,
        platform::win::toAnsi(scan.range.start).leftJustified(255, '\0'), QByteArray(255, '\xff'),
        [&](const QByteArray& record, const QByteArray& rawKey) {
            const QString key = platform::win::fromAnsi(rawKey);
            PbSBtrCle = key;
            PbIBtrStatus = st::Success;
            // The key's bytes as the engine gives them: those its text would convert back to.
            if (scan.pastEnd ? scan.pastEnd(key) : bytesPastEnd(rawKey, end)) {
                stopped = true;
                return false;
            }
            // The smaller size bounds the copy: a 100-byte record fills an 80-byte buffer with its
            // first 80 bytes. A shorter record leaves the bytes after it as they were.
            const qsizetype copied = std::min(record.size(), image.size());
            std::memcpy(image.data(), record.constData(), static_cast<size_t>(copied));
            PbIBtrLngEnregistrement[file] = static_cast<int16_t>(
                std::min<qsizetype>(record.size(), std::numeric_limits<int16_t>::max()));
            PbIBtrStatus = st::Success;
            handed = true;
            lastKey = key;
            if (onRead(st::Success, key) == ScanStep::Stop) {
                stopped = true;
                return false;
            }
            return true;
        });
    if (stopped) {
        return;
    }
    if (status == st::Success) {
        // The range ran to the end of the file.
        PbIBtrStatus = st::EndOfFile;
        return;
    }
    // After a failure the scan goes on from the last key handed over, so the caller does not get
    // the range from its start again; with none handed over, it begins afresh.
    if (handed) {
        scanThroughCalls(scan, onRead, op::GetNext, lastKey);
    } else {
        scanKeyRange(scan, onRead);
    }
}

} // namespace Lib_Data_BTRieve
