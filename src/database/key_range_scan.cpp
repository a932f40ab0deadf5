#include "database/key_range_scan.h"

#include <QByteArray>
#include <algorithm>

#include "database/lib_data_btrieve.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

namespace Lib_Data_BTRieve {

namespace {

namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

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

KeyRange prefixRange(const QString& prefix, int fill) {
    return {.start = prefix + QString(fill, QChar(0)), .end = prefix + QString(fill, QChar(0xFF))};
}

bool keyPastEnd(const QString& key, const QString& end) {
    return bytesPastEnd(platform::win::toAnsi(key), platform::win::toAnsi(end));
}

void scanKeyRange(const KeyRangeScan& scan,
                  const std::function<ScanStep(int16_t status, const QString& key)>& onRead) {
    const QByteArray end = platform::win::toAnsi(scan.range.end);
    QString lastGoodKey = scan.range.start;
    int failuresInRow = 0;
    PbIBtrOperation = op::GetGreaterOrEqual;
    for (;;) {
        PbIBtrNoCle = scan.noCle;
        PbIBtrNoFichier = scan.noFichier;
        PbSBtrCle = lastGoodKey;
        BTRieve(scan.noZone, PbIBtrOperation, PbSBtrCle, PbIBtrNoCle, PbIBtrNoFichier,
                scan.noStation, scan.source);
        const int16_t status = PbIBtrStatus;
        if (status == st::EndOfFile) {
            return;
        }
        const bool past = scan.pastEnd ? scan.pastEnd(PbSBtrCle)
                                       : bytesPastEnd(platform::win::toAnsi(PbSBtrCle), end);
        if (past) {
            return;
        }
        const QString key = PbSBtrCle;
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

} // namespace Lib_Data_BTRieve
