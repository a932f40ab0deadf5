#include "database/lib_data_btrieve.h"

#include <QThread>
#include <algorithm>
#include <limits>
#include <optional>

#include "common/errors.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/program_end.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

int16_t PbIBtrOperation = 0;
int16_t PbIBtrNoCle = 0;
int16_t PbIBtrNoFichier = 0;
QString PbSBtrCle;
int16_t PbIBtrStatus = 0;

PerZoneFileStation<platform::btrieve::PositionBlock> PbSBtrBlocPosition{};
std::array<int16_t, kFileCount> PbIBtrLngEnregistrement{};
PerZoneFileStation<int16_t> PbIBtrFichierDemande{};
PerZoneFile<QString> PbSBtrLibelleFichier;
std::array<std::array<QString, kHistoryLineCount>, kNbZones> PbSBtrHistorique;
bool PbBBtrTransaction = false;

namespace {

namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;
namespace mb = platform::win::mb;

constexpr int kMaxSilentTries = 10;
constexpr int kConflictWaitMs = 500;
constexpr int kLockWaitMs = 1000;
// The files whose get position and get direct carry the position in their leading field.
constexpr int16_t kLastFileWithPositionField = 42;
constexpr int kPositionBytes = 4;

// The position saved by the last get position, for a later get direct.
QByteArray savedPosition;
// The last call's failure already went through the report (box and log).
bool failureReported = false;
// Calls begun and history lines written so far: tell whether any ran from the loop of a box
// that a call waited on.
uint64_t callsBegun = 0;
uint64_t historyLinesWritten = 0;
// Calls that wait on their box inside a transaction of the record files.
int waitsInTransaction = 0;

Sleeper& sleeper() {
    static Sleeper s;
    return s;
}

void wait(int milliseconds) {
    if (sleeper()) {
        sleeper()(milliseconds);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Busy and locked statuses: the same call is tried again a second later.
bool isLockStatus(int16_t status) {
    switch (status) {
    case st::TransactionError:
    case st::TransactionActive:
    case st::TransactionControlFileIoError:
    case st::NoTransaction:
    case st::LockError:
    case st::LostPosition:
    case st::RecordLocked:
    case st::FileLocked:
    case st::TransactionTableFull:
        return true;
    default:
        return false;
    }
}

bool isGetNextOrPrevious(int16_t operation) {
    return operation == op::GetNext || operation == op::GetPrevious;
}

QString historyLine(int16_t fileNo, int32_t noStation, int16_t operation, int16_t keyNo,
                    const QString& key, const QString& source) {
    QString cleanKey = key;
    Lib_Public::ClearChaine(cleanKey);
    return u"File:"_s + Lib_Public::N2S(fileNo, 2, 0, u"0"_s) + u" Station:"_s +
           QString::number(noStation) + u" OP:"_s + Lib_Public::N2S(operation, 2, 0, u"0"_s) +
           u" K:"_s + Lib_Public::N2S(keyNo, 2, 0, u"0"_s) + u" ["_s + cleanKey + u"] ["_s +
           source + u']';
}

void callLayer(int16_t noZone, int16_t operation, QString& key, int16_t keyNo, int16_t fileNo,
               int32_t noStation, const QString& source, const ReapplyChanges& reapply) {
    failureReported = false;
    ++callsBegun;
    // A transaction's end from the loop of a box that a call waits on inside its transaction is
    // not that call's to make (no other can have begun meanwhile, see below).
    if ((operation == op::EndTransaction || operation == op::AbortTransaction) &&
        (!PbBBtrTransaction || waitsInTransaction > 0)) {
        return;
    }
    if (noZone < 0 || noZone >= kNbZones || fileNo < 0 || fileNo >= kFileCount) {
        // No such file can be open: the caller must not read the previous call's success.
        PbIBtrStatus = platform::btrieve::status::FileNotOpen;
        common::raise(common::err::SubscriptOutOfRange);
    }
    if (operation == op::GetLess || operation == op::GetLessOrEqual) {
        key.replace(QChar(0xFF), u'z');
    }
    noStation = std::max(noStation, 1);
    if (!source.trimmed().isEmpty()) {
        pushHistoryLine(noZone, historyLine(fileNo, noStation, operation, keyNo, key, source));
    }
    if (Lib_Public::PbBModeDeveloppement) {
        BTrieveTestCle(operation, key, keyNo, fileNo, source);
    }

    if (noStation > kNbStations) {
        Lib_Public::GestErr(9, QString::number(noStation), u"BTrieve |Source:"_s + source, false,
                            QString());
        PbIBtrStatus = operation == op::GetEqual ? platform::btrieve::status::KeyNotFound
                                                 : platform::btrieve::status::EndOfFile;
        return;
    }

    const QString layerSource = u"Lib_Data_Pervasive:BTRieve"_s;
    if (PbIBtrFichierDemande[noZone][fileNo][noStation] != -1) {
        const QString label = PbSBtrLibelleFichier[noZone][fileNo].trimmed().isEmpty()
                                  ? u"#: "_s + QString::number(fileNo)
                                  : PbSBtrLibelleFichier[noZone][fileNo];
        Lib_Public::GestErr(2003, label, u" |Source:"_s + source, false, QString());
        PbIBtrStatus = st::RecordManagerInactive;
        bool noHistory = false;
        bool information = false;
        ErreurBTrieve(noZone, fileNo, key, layerSource, noHistory, information);
        failureReported = true;
        Lib_Public::endProgramNow();
        return;
    }

    // A wanted file that the start could not open for a cause that passes (no room on the disk,
    // another station's control file) is opened now; when it still cannot be, one box says
    // what to do, instead of "file not open" at every call for the rest of the run.
    if (!PbBBtrFichierOuvert[noZone][fileNo][noStation]) {
        const std::optional<int16_t> resumed = resumeStoppedOpening(noZone);
        if (resumed && *resumed != st::Success) {
            PbIBtrStatus = *resumed;
            failureReported = true;
            detail::reportUnopenedFile(noZone, fileNo, key, stoppedOpeningFolder(noZone));
            auto& line0 = PbSBtrHistorique[noZone][0];
            if (!line0.startsWith(u"S:")) {
                line0 = u"S:%1 "_s.arg(*resumed) + line0;
            }
            PbIBtrStatus = *resumed;
            return;
        }
    }

    // While a call waits on its box inside a transaction, what the box's loop writes (a
    // person's save) would be that transaction's, committed or undone with it. A begin, a write
    // or a locked read, which joins the transaction, is refused as a transaction already open,
    // with the usual report: nothing is written.
    const bool joinsTransaction =
        operation == op::BeginTransaction || operation == op::BeginConcurrentTransaction ||
        operation == op::Insert || operation == op::Update || operation == op::Delete ||
        (operation >= op::SingleWaitLock + op::GetEqual &&
         operation <= op::SingleWaitLock + op::GetLast);
    if (joinsTransaction && waitsInTransaction > 0) {
        PbIBtrStatus = st::TransactionActive;
        failureReported = true;
        detail::report(noZone, fileNo, key, layerSource, false, false, false);
        return;
    }

    auto& fileBlock = PbSBtrBlocPosition[noZone][fileNo][noStation];
    int16_t lastEngineStatus = 0;
    const auto callEngine = [&](int16_t callOperation) {
        int16_t dataLength = PbIBtrLngEnregistrement[fileNo];
        platform::btrieve::PositionBlock block = fileBlock;
        if (key.isEmpty()) {
            key = QString(100, u' ');
        }
        // A wanted file whose opening failed has no valid position block: it is not open.
        const int16_t status =
            PbBBtrFichierOuvert[noZone][fileNo][noStation]
                ? BTRieve_Reel(fileNo, callOperation, block, dataLength, key, keyNo)
                : platform::btrieve::status::FileNotOpen;
        PbIBtrLngEnregistrement[fileNo] = dataLength;
        fileBlock = block;
        return status;
    };
    // `asks`: the call waits on the answer ("Réessayer" tries it again).
    const auto reportStatus = [&](bool finalConflict = false, bool asks = false) {
        failureReported = true;
        return detail::report(noZone, fileNo, key, layerSource, false, false, finalConflict, asks);
    };
    // A box the call waits on lets the person work meanwhile, and their record calls (a save,
    // a read) share this file's record image, length, position and this call's key. What this
    // call tries again, or answers when it stops, is put back as it stood when the box opened.
    // Inside a transaction, what the box's loop would write in it is refused (see above).
    const auto askAgain = [&] {
        const bool hasImage = ABuffer(fileNo);
        const QByteArray image = hasImage ? recordImage(fileNo) : QByteArray();
        const int16_t length = PbIBtrLngEnregistrement[fileNo];
        const platform::btrieve::PositionBlock block = fileBlock;
        const std::optional<platform::btrieve::FilePlace> place =
            platform::btrieve::filePlace(fileBlock);
        const QString callKey = key;
        const QByteArray position = savedPosition;
        const int16_t status = PbIBtrStatus;
        const int16_t globalOperation = PbIBtrOperation;
        const int16_t globalKeyNo = PbIBtrNoCle;
        const int16_t globalFileNo = PbIBtrNoFichier;
        const QString globalKey = PbSBtrCle;
        const QString line = PbSBtrHistorique[noZone][0];
        const uint64_t callsBefore = callsBegun;
        const uint64_t linesBefore = historyLinesWritten;
        const bool inTransaction = PbBBtrTransaction;
        if (inTransaction) {
            ++waitsInTransaction;
        }
        const int32_t answer = reportStatus(false, true);
        if (inTransaction) {
            --waitsInTransaction;
        }
        if (callsBegun != callsBefore) {
            if (hasImage) {
                recordImage(fileNo) = image;
            }
            PbIBtrLngEnregistrement[fileNo] = length;
            fileBlock = block;
            if (place) {
                platform::btrieve::restoreFilePlace(fileBlock, *place);
            }
            PbIBtrOperation = globalOperation;
            PbIBtrNoCle = globalKeyNo;
            PbIBtrNoFichier = globalFileNo;
            PbSBtrCle = globalKey;
            key = callKey;
            savedPosition = position;
            PbIBtrStatus = status;
            failureReported = true;
            // The latest line is this call's again, for the status it ends with.
            if (historyLinesWritten != linesBefore) {
                pushHistoryLine(noZone, line);
            }
        }
        return answer;
    };
    const auto markHistory = [&] {
        auto& line0 = PbSBtrHistorique[noZone][0];
        if (!line0.startsWith(u"S:")) {
            line0 = u"S:%1 "_s.arg(lastEngineStatus) + line0;
        }
    };
    // A retried update or delete first reads its record again, which gives it the record's
    // present version; an update then takes the caller's changes over that record.
    const bool rereads = (operation == op::Update || operation == op::Delete) && ABuffer(fileNo);

    // An end or abort is never tried again: the engine ends its transaction whatever it answers,
    // so a second call could only say that none is open. An end that failed is reported, and
    // what the engine may still hold of the transaction is rolled back, so that no later write
    // believes itself inside it and goes uncommitted or commits alone.
    if (operation == op::EndTransaction || operation == op::AbortTransaction) {
        PbIBtrStatus = callEngine(operation);
        lastEngineStatus = PbIBtrStatus;
        if (PbIBtrStatus != st::Success) {
            reportStatus();
            if (operation == op::EndTransaction) {
                static_cast<void>(callEngine(op::AbortTransaction));
            }
        }
        PbBBtrTransaction = false;
        markHistory();
        return;
    }

    int tries = 0;
    for (;;) {
        PbIBtrStatus = callEngine(operation);
        lastEngineStatus = PbIBtrStatus;
        const int16_t status = PbIBtrStatus;
        if (status == st::Success) {
            if (operation == op::BeginTransaction || operation == op::BeginConcurrentTransaction) {
                PbBBtrTransaction = true;
            }
            break;
        }
        // The program is ending: no more waits, the caller sees the status as it is.
        if ((status == st::Conflict || isLockStatus(status)) &&
            platform::win::SessionEnd::ending()) {
            break;
        }
        if (status == st::Conflict) {
            // Without the caller's changes the update could only write its stale image.
            if (operation == op::Update && rereads && !reapply) {
                reportStatus(true);
                break;
            }
            if (++tries > kMaxSilentTries) {
                reportStatus(true);
                break;
            }
            wait(kConflictWaitMs);
            if (rereads) {
                const QByteArray callerImage = recordImage(fileNo);
                const int64_t readAt = currentRecordId(noZone, noStation, fileNo);
                int16_t reread = callEngine(op::GetEqual);
                // A record found under the same key at another position is not the one the
                // caller read, which was deleted meanwhile and its key given to a new record.
                if (reread == st::Success && readAt != 0 &&
                    currentRecordId(noZone, noStation, fileNo) != readAt) {
                    reread = platform::btrieve::status::KeyNotFound;
                }
                if (reread == platform::btrieve::status::KeyNotFound) {
                    // Deleted meanwhile: a delete has nothing left to do, an update nothing
                    // to write on; the caller decides whether to make the record again.
                    recordImage(fileNo) = callerImage;
                    PbIBtrStatus = operation == op::Delete ? st::Success : reread;
                    break;
                }
                if (operation == op::Update) {
                    if (reread != st::Success) {
                        recordImage(fileNo) = callerImage;
                    } else {
                        reapply();
                    }
                }
            }
            continue;
        }
        if (isLockStatus(status)) {
            if (++tries > kMaxSilentTries && askAgain() != mb::vbRetry) {
                break;
            }
            wait(kLockWaitMs);
            continue;
        }
        if (status == platform::btrieve::status::DifferentKeyNumber) {
            if ((operation == op::Update && fileNo == 35) ||
                (isGetNextOrPrevious(operation) && fileNo == 34)) {
                break;
            }
            if (isGetNextOrPrevious(operation)) {
                if (callEngine(op::GetEqual) == 0) {
                    PbIBtrStatus = status;
                    break;
                }
                PbIBtrStatus = status;
            }
            if (askAgain() != mb::vbRetry) {
                break;
            }
            continue;
        }
        if (status == st::VariablePageError) {
            if (operation == op::Update && fileNo == 35) {
                PbIBtrStatus = 0;
            } else {
                reportStatus();
            }
            break;
        }
        const bool expected = (operation == op::Insert || operation == op::Update)
                                  ? status == platform::btrieve::status::DuplicateKey
                                  : (status == platform::btrieve::status::KeyNotFound ||
                                     status == platform::btrieve::status::DuplicateKey ||
                                     status == platform::btrieve::status::EndOfFile);
        if (!expected) {
            reportStatus();
        }
        break;
    }
    markHistory();
}

} // namespace

void BTRieve(int16_t noZone, int16_t operation, QString& key, int16_t keyNo, int16_t fileNo,
             int32_t noStation, const QString& source, const ReapplyChanges& reapply) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:BTRieve"_s, -1);
    scope.step(
        [&] { callLayer(noZone, operation, key, keyNo, fileNo, noStation, source, reapply); });
}

int16_t BTRieve_Reel(int16_t fileNo, int16_t operation,
                     platform::btrieve::PositionBlock& blocPosition, int16_t& dataLength,
                     QString& key, int16_t keyNo) {
    common::ErrorScope scope(u"Lib_Data_Pervasive:BTRieve_Reel"_s, -1);
    return scope.step(
        [&]() -> int16_t {
            if (!ABuffer(fileNo)) {
                return 0;
            }
            QByteArray& image = recordImage(fileNo);
            const bool hasPositionField = fileNo <= kLastFileWithPositionField;
            if (operation == op::GetDirect && hasPositionField && !savedPosition.isEmpty()) {
                image.replace(0, savedPosition.size(), savedPosition);
            }
            QByteArray ansiKey = platform::win::toAnsi(key);
            int32_t length = dataLength;
            const int16_t status =
                BTRCALL(operation, blocPosition, image, length, ansiKey, 255, keyNo);
            dataLength = static_cast<int16_t>(
                std::clamp<int32_t>(length, 0, std::numeric_limits<int16_t>::max()));
            key = platform::win::fromAnsi(ansiKey);
            if (operation == op::GetPosition && hasPositionField) {
                savedPosition = image.left(kPositionBytes);
            }
            return status;
        },
        // A call that could not be made is an I/O error for the caller, never a success.
        platform::btrieve::status::IoError);
}

void pushHistoryLine(int16_t noZone, const QString& line) {
    auto& history = PbSBtrHistorique[static_cast<std::size_t>(noZone)];
    std::shift_right(history.begin(), history.end(), 1);
    history[0] = line;
    ++historyLinesWritten;
}

void resetCallLayer() {
    PbIBtrOperation = 0;
    PbIBtrNoCle = 0;
    PbIBtrNoFichier = 0;
    PbSBtrCle.clear();
    PbIBtrStatus = 0;
    PbSBtrBlocPosition = {};
    PbIBtrLngEnregistrement = {};
    PbIBtrFichierDemande = {};
    PbBBtrFichierOuvert = {};
    forgetStoppedOpenings();
    PbSBtrLibelleFichier = {};
    PbSBtrHistorique = {};
    PbBBtrTransaction = false;
    savedPosition.clear();
    failureReported = false;
    waitsInTransaction = 0;
    detail::resetNetworkReport();
    for (int16_t f = 0; f < kFileCount; ++f) {
        if (ABuffer(f)) {
            recordImage(f).fill('\0');
        }
    }
}

bool lastCallReported() {
    return failureReported;
}

void reportUnlessReported(int16_t noZone, int16_t fileNo, const QString& key,
                          const QString& title) {
    if (failureReported) {
        return;
    }
    bool noHistory = false;
    bool information = false;
    ErreurBTrieve(noZone, fileNo, key, title, noHistory, information);
}

int16_t getEqualKey0(int16_t noZone, int32_t noStation, int16_t fileNo, const QString& code,
                     const QString& source) {
    PbIBtrOperation = op::GetEqual;
    PbIBtrNoCle = 0;
    PbIBtrNoFichier = fileNo;
    PbSBtrCle = code;
    BTRieve(noZone, PbIBtrOperation, PbSBtrCle, PbIBtrNoCle, PbIBtrNoFichier, noStation, source);
    return PbIBtrStatus;
}

int64_t currentRecordId(int16_t noZone, int32_t noStation, int16_t fileNo) {
    noStation = std::max(noStation, 1);
    if (noZone < 0 || noZone >= kNbZones || fileNo < 0 || fileNo >= kFileCount ||
        noStation > kNbStations || !PbBBtrFichierOuvert[noZone][fileNo][noStation]) {
        return 0;
    }
    return platform::btrieve::currentRecordId(PbSBtrBlocPosition[noZone][fileNo][noStation]);
}

int32_t stationOf(int16_t noZone) {
    if (noZone < 0 || noZone >= static_cast<int16_t>(Lib_Public::PbLNoStation.size())) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return Lib_Public::PbLNoStation[static_cast<size_t>(noZone)];
}

void setSleeperForTests(Sleeper s) {
    sleeper() = std::move(s);
}

} // namespace Lib_Data_BTRieve
