/*
 * Fills PbSDossierSon for one zone with the sound folders of its station, kind by kind, from
 * ZB_SYS.ini. Each key goes through readStationKey, which picks the local or the UNC section, then
 * isFolderInUse filters the value before the folder is stored and logged. The zone's station
 * number, configuration folder and local folder come from Lib_Public and must be set before.
 */
#include "common/errors.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"

using namespace Qt::StringLiterals;

namespace {

QString threeDigits(int32_t value) {
    return Lib_Public::N2S(value, 3, 0, u"0"_s);
}

// The value of one key for a station: [Repertoire_Station_SSS], or the UNC section when the
// key's flag in [UNC_ActifSSS] is exactly "ON".
QString readStationKey(const QString& zbSys, const QString& station, const QString& key) {
    const QString section = Lib_Main::uncSwitchOn(zbSys, key, station)
                                ? u"Repertoire_Station_UNC_"_s + station
                                : u"Repertoire_Station_"_s + station;
    return Lib_Main::LectureIni(zbSys, section, key, QString());
}

// "O," followed by a folder: a folder in use.
bool isFolderInUse(const QString& value) {
    // "O,D:\Sons\" passes; "N,D:\Sons\", ",D:\Sons\" and a blank value do not.
    return !value.trimmed().isEmpty() && value.indexOf(u',') == 1 && value.startsWith(u'O');
}

} // namespace

namespace Lib_Site {

void InitGeneralSettings(int16_t noZone, bool& cancel) {
    Q_UNUSED(cancel);
    common::ErrorScope scope(u"Frm_Main:InitGeneralSettings"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    const auto z = static_cast<std::size_t>(noZone);
    const QString computer = scope.step([] { return Lib_Main::ComputerName(); }, QString());
    const int32_t noStation = Lib_Public::PbLNoStation[z];
    const QString station = threeDigits(noStation);
    const QString zbSys = Lib_Public::PbSDossierConfig[z] + u"ZB_SYS.ini"_s;
    const QString local = Lib_Public::PbSDossierLocal[z];

    for (std::size_t k = 0; k < Lib_Sons::kNbGenres; ++k) {
        const QString code = QString::fromUtf16(Lib_Sons::kCodesGenres[k]);
        std::array<QString, Lib_Sons::kNbDossiersParGenre>& dossiers =
            Lib_Sons::PbSDossierSon[z][k];
        dossiers.fill(QString());
        // Index of the last folder stored. Folders are packed: with key 00 not in use and 01 in
        // use, 01 lands at index 0.
        int count = -1;
        for (int v = 0;
             v < Lib_Sons::kNbDossiersParGenre && count < Lib_Sons::kNbDossiersParGenre - 1; ++v) {
            scope.step([&] {
                const QString key = code + u"_"_s + Lib_Public::N2S(v, 2, 0, u"0"_s);
                QString value = readStationKey(zbSys, station, key);
                // A station above 1 takes the value of station 001 for a key it lacks.
                if (value.isEmpty() && noStation > 1) {
                    value = readStationKey(zbSys, threeDigits(1), key);
                }
                // Only a blank key 00 gets the local folder; a value such as "N," is kept and
                // yields no folder.
                if (v == 0 && value.trimmed().isEmpty()) {
                    value = k == Lib_Sons::kNbGenres - 1 ? u"O,"_s + local + u"Sons_Recorder\\"_s
                                                         : u"O,"_s + local;
                }
                if (!isFolderInUse(value)) {
                    // Leaves the lambda only; the loop goes on with the next key.
                    return;
                }
                QString dossier = Lib_Public::CheckRep(value.mid(2));
                // Without the empty test a missing computer name would leave the bare prefix "\\",
                // which matches every share.
                if (!computer.isEmpty() &&
                    dossier.startsWith(u"\\\\"_s + computer, Qt::CaseInsensitive)) {
                    dossier = Lib_Main::ChangeUNCFolder2LocalFolder(noZone, dossier, computer);
                }
                // Raised after the conversion, so a failure there leaves no gap in the list.
                ++count;
                dossiers[static_cast<std::size_t>(count)] = dossier;
                Lib_Public::TraceLog(noZone, -1, -1,
                                     u"Sound Folder: "_s + code + u": "_s + dossier);
            });
        }
    }
}

} // namespace Lib_Site
