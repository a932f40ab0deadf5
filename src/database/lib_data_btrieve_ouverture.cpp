/*
 * Opens the wanted database files of a zone, station by station, and remembers an opening that
 * stopped on a passing failure so that it can be taken up again. BTr_Ouverture walks the files and
 * stations, builds each path and hands it to OuvertureFichierBTrieve, which calls the engine and
 * keeps the position block that later calls on the file need. The cause of a failure travels in
 * PbIBtrStatus. BTr_Ouverture alone sets PbBBtrFichierOuvert, and because it skips what is marked
 * there, resumeStoppedOpening can simply run it again.
 */
#include "database/lib_data_btrieve_ouverture.h"

#include <array>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_descriptions.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

PerZoneFileStation<bool> PbBBtrFichierOuvert{};

namespace {

// An Open carries the file's path in the key buffer, so this is the room given to the path and not
// the length of a record key.
constexpr int16_t kPathKeyLength = 255;

std::size_t idx(int value) {
    return static_cast<std::size_t>(value);
}

// The section of the podcast file that the opening creates when it is missing.
QString sectionCreation(int16_t fileNo) {
    switch (fileNo) {
    case 43:
        return u"FIC_VEDI043"_s;
    case 44:
        return u"FIC_VEDI044"_s;
    case 45:
        return u"FIC_VEDI045"_s;
    default:
        return {};
    }
}

// Takes off one blank at most: the engine needs the blank that ends the path, while the test for
// the file on disk needs the bare name.
QString withoutTrailingBlank(const QString& path) {
    return path.endsWith(u' ') ? path.left(path.size() - 1) : path;
}

// An opening of a zone that stopped on a failure that passes without the program: no room on
// the disk, or another station's transaction control file that could not be read. The next call
// on a file it left unopened resumes it, with the same folder and stations.
struct StoppedOpening {
    bool resumable = false;
    QString folder;
    // -1 stands for stations 1 to 10, as in BTr_Ouverture.
    int16_t stationSelector = -1;
};
// One entry per zone: a later stop of the same zone replaces it, and an opening that runs to its
// end empties it.
std::array<StoppedOpening, Lib_Public::kNbZones> stoppedOpenings;

// Any other status leaves the opening not resumable, so resumeStoppedOpening gives nothing for it.
bool passes(int16_t status) {
    return status == platform::btrieve::status::DiskFull ||
           status == platform::btrieve::status::TransactionControlFileIoError;
}

// A resumed opening reports nothing itself: its caller says, once, what to do.
bool quietOpening = false;

} // namespace

// Leaves its outcome in PbIBtrStatus as well as in the result, but does not mark the file as open:
// a caller other than BTr_Ouverture would have to set PbBBtrFichierOuvert itself, or the file
// counts as closed for wantedFilesOpen and heldForUndo.
bool OuvertureFichierBTrieve(int16_t noZone, int16_t fileNo, QString path, int32_t& recordLength,
                             int32_t station, int16_t openMode, const QString& dossier) {
    common::ErrorScope scope(kPervasiveModule + u"OuvertureFichierBTrieve"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones || fileNo < 0 || fileNo >= kFileCount ||
        station < 1 || station > kNbStations) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }
    const QString caller = kPervasiveModule + u"OuvertureFichierBTrieve"_s;
    const QString section = sectionCreation(fileNo);
    // The creation's own outcome is not looked at. The second test of the file decides: when no
    // file came of it, the opening ends with FileNotFound and the engine is not called.
    if (!section.isEmpty() && !Lib_Main::File_Exist(withoutTrailingBlank(path), caller, false)) {
        const bool exporter = false;
        const QString extension;
        CreationStructureVide(noZone, fileNo, section, path, dossier, station, exporter, extension);
    }

    bool opened = false;
    if (!Lib_Main::File_Exist(withoutTrailingBlank(path), caller, false)) {
        PbIBtrStatus = platform::btrieve::status::FileNotFound;
    } else {
        scope.step([&] {
            platform::btrieve::PositionBlock block;
            block.fill(std::byte{' '});
            QByteArray local;
            // A reference, so that the engine works on the file's own record image when there is
            // one; a file without one gets an empty array that lasts for this call only.
            QByteArray& recordData = ABuffer(fileNo) ? recordImage(fileNo) : local;
            QByteArray key = platform::win::toAnsi(path);
            PbIBtrStatus = BTRCALL(platform::btrieve::op::Open, block, recordData, recordLength,
                                   key, kPathKeyLength, openMode);
            if (PbIBtrStatus == platform::btrieve::status::Success) {
                // Kept on success only, so a failed open leaves the block already stored for this
                // station as it was.
                PbSBtrBlocPosition[idx(noZone)][idx(fileNo)][idx(station)] = block;
                // The length is held per file and not per station: the last station opened sets it
                // for all of them.
                PbIBtrLngEnregistrement[idx(fileNo)] =
                    common::toInt16(static_cast<double>(recordLength));
                opened = true;
            }
        });
    }
    if (opened) {
        return true;
    }

    // File 43, station 2 gives "File:43 Station:2 OP:00 K:00 [path]"; a missing file also has its
    // path after the file number.
    QString line = u"File:"_s + Lib_Public::N2S(fileNo, 2, 0, u"0"_s);
    if (PbIBtrStatus == platform::btrieve::status::FileNotFound) {
        line += u" |"_s + path;
    }
    QString cleanPath = path;
    line += u" Station:"_s + QString::number(station) + u" OP:"_s + u"00"_s + u" K:"_s + u"00"_s +
            u" ["_s + Lib_Public::ClearChaine(cleanPath) + u"]"_s;
    pushHistoryLine(noZone, line);
    // Tested after the history line is pushed, so a resumed opening that fails still leaves its
    // trace there and only the report is left out.
    if (quietOpening) {
        return false;
    }
    bool noHistory = false;
    bool information = false;
    ErreurBTrieve(noZone, fileNo, path,
                  u"Lib_Data_Pervasive"_s + u":"_s + u"OuvertureFichierBTrieve"_s, noHistory,
                  information);
    return false;
}

// A file is wanted when its entry in PbIBtrFichierDemande is -1. With no file wanted the answer is
// true; with a zone or station out of range it is false.
bool wantedFilesOpen(int16_t noZone) {
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        return false;
    }
    const int32_t station = Lib_Public::PbLNoStation[idx(noZone)];
    if (station < 1 || station > kNbStations) {
        return false;
    }
    for (int16_t f = 0; f < kFileCount; ++f) {
        if (PbIBtrFichierDemande[idx(noZone)][idx(f)][idx(station)] == -1 &&
            !PbBBtrFichierOuvert[idx(noZone)][idx(f)][idx(station)]) {
            return false;
        }
    }
    return true;
}

bool BTr_Ouverture(int16_t noZone, int16_t fileSelector, QString& dossier,
                   int16_t& stationSelector) {
    common::ErrorScope scope(kPervasiveModule + u"BTr_Ouverture"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }
    const QString folder =
        dossier.trimmed().isEmpty() ? Lib_Public::PbSDossierData[idx(noZone)] : dossier;
    int16_t firstFile = 0;
    int16_t lastFile = kFileCount - 1;
    if (fileSelector == kSettingsFileOnly) {
        lastFile = 0;
    } else if (fileSelector < 0) {
        firstFile = static_cast<int16_t>(-fileSelector);
        lastFile = firstFile;
    }
    int32_t premiereStation = 1;
    int32_t lastStation = kNbStations;
    if (stationSelector != -1) {
        premiereStation = stationSelector;
        lastStation = stationSelector;
    }
    // Catches what the selectors can produce: file -32768 stays negative after the cast, station 0
    // is under the first, station 11 is over the last.
    if (firstFile < 0 || firstFile >= kFileCount || premiereStation < 1 ||
        lastStation > kNbStations) {
        scope.report(common::err::SubscriptOutOfRange);
        return false;
    }

    bool result = true;
    for (int16_t f = firstFile; f <= lastFile; ++f) {
        for (int32_t s = premiereStation; s <= lastStation; ++s) {
            if (PbIBtrFichierDemande[idx(noZone)][idx(f)][idx(s)] != -1 ||
                PbBBtrFichierOuvert[idx(noZone)][idx(f)][idx(s)]) {
                continue;
            }
            // A file without a description cannot be opened. The remaining stations of that file
            // are still gone through, then the walk ends before the next file.
            const std::optional<OpeningDescription> description = findDescription(noZone, f);
            if (!description) {
                result = false;
                continue;
            }
            const QString path =
                folder + stationFileName(description->file, description->dossier, s) + u".bt6 "_s;
            // A fresh copy for each station, since the open takes the length by reference and may
            // change it.
            int32_t length = description->recordLength;
            if (!OuvertureFichierBTrieve(noZone, f, path, length, s, 0, folder)) {
                // The folder and station are kept as the caller gave them, so a blank folder stays
                // blank and is resolved again later. The file selector is not kept.
                stoppedOpenings[idx(noZone)] = {passes(PbIBtrStatus), dossier, stationSelector};
                return false;
            }
            PbBBtrFichierOuvert[idx(noZone)][idx(f)][idx(s)] = true;
        }
        if (!result) {
            return false;
        }
    }
    stoppedOpenings[idx(noZone)] = {};
    return result;
}

std::optional<int16_t> resumeStoppedOpening(int16_t noZone) {
    // Not from inside a resumed opening (the creation of a missing file calls the engine).
    if (noZone < 0 || noZone >= Lib_Public::kNbZones || !stoppedOpenings[idx(noZone)].resumable ||
        quietOpening) {
        return std::nullopt;
    }
    // A copy is needed: BTr_Ouverture takes the folder and station by reference and writes to this
    // zone's entry before it returns.
    StoppedOpening stopped = stoppedOpenings[idx(noZone)];
    quietOpening = true;
    // Selector 0 asks for all wanted files, whichever selection had stopped; those already open
    // are passed over.
    const bool opened = BTr_Ouverture(noZone, 0, stopped.folder, stopped.stationSelector);
    quietOpening = false;
    return opened ? platform::btrieve::status::Success : PbIBtrStatus;
}

QString stoppedOpeningFolder(int16_t noZone) {
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        return {};
    }
    // A blank folder means the zone's database folder, by the same rule as in BTr_Ouverture.
    const QString& folder = stoppedOpenings[idx(noZone)].folder;
    return folder.trimmed().isEmpty() ? Lib_Public::PbSDossierData[idx(noZone)] : folder;
}

void forgetStoppedOpenings() {
    stoppedOpenings = {};
}

} // namespace Lib_Data_BTRieve
