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

QString troisChiffres(int32_t valeur) {
    return Lib_Public::N2S(valeur, 3, 0, u"0"_s);
}

// The value of one key for a station: [Repertoire_Station_SSS], or the UNC section when the
// key's flag in [UNC_ActifSSS] is exactly "ON".
QString readStationKey(const QString& zbSys, const QString& station, const QString& cle) {
    const QString section = Lib_Main::uncSwitchOn(zbSys, cle, station)
                                ? u"Repertoire_Station_UNC_"_s + station
                                : u"Repertoire_Station_"_s + station;
    return Lib_Main::LectureIni(zbSys, section, cle, QString());
}

// "O," followed by a folder: a folder in use.
bool isFolderInUse(const QString& valeur) {
    return !valeur.trimmed().isEmpty() && valeur.indexOf(u',') == 1 && valeur.startsWith(u'O');
}

} // namespace

namespace Lib_Site {

void InitGeneralSettings(int16_t noZone, bool& annuler) {
    Q_UNUSED(annuler);
    common::ErrorScope scope(u"Frm_Main:InitGeneralSettings"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    const auto z = static_cast<std::size_t>(noZone);
    const QString ordinateur = scope.step([] { return Lib_Main::ComputerName(); }, QString());
    const int32_t noStation = Lib_Public::PbLNoStation[z];
    const QString station = troisChiffres(noStation);
    const QString zbSys = Lib_Public::PbSDossierConfig[z] + u"ZB_SYS.ini"_s;
    const QString local = Lib_Public::PbSDossierLocal[z];

    for (std::size_t k = 0; k < Lib_Sons::kNbGenres; ++k) {
        const QString code = QString::fromUtf16(Lib_Sons::kCodesGenres[k]);
        std::array<QString, Lib_Sons::kNbDossiersParGenre>& dossiers =
            Lib_Sons::PbSDossierSon[z][k];
        dossiers.fill(QString());
        int compte = -1;
        for (int v = 0;
             v < Lib_Sons::kNbDossiersParGenre && compte < Lib_Sons::kNbDossiersParGenre - 1; ++v) {
            scope.step([&] {
                const QString cle = code + u"_"_s + Lib_Public::N2S(v, 2, 0, u"0"_s);
                QString valeur = readStationKey(zbSys, station, cle);
                if (valeur.isEmpty() && noStation > 1) {
                    valeur = readStationKey(zbSys, troisChiffres(1), cle);
                }
                if (v == 0 && valeur.trimmed().isEmpty()) {
                    valeur = k == Lib_Sons::kNbGenres - 1 ? u"O,"_s + local + u"Sons_Recorder\\"_s
                                                          : u"O,"_s + local;
                }
                if (!isFolderInUse(valeur)) {
                    return;
                }
                QString dossier = Lib_Public::CheckRep(valeur.mid(2));
                if (!ordinateur.isEmpty() &&
                    dossier.startsWith(u"\\\\"_s + ordinateur, Qt::CaseInsensitive)) {
                    dossier = Lib_Main::ChangeUNCFolder2LocalFolder(noZone, dossier, ordinateur);
                }
                ++compte;
                dossiers[static_cast<std::size_t>(compte)] = dossier;
                Lib_Public::TraceLog(noZone, -1, -1,
                                     u"Sound Folder: "_s + code + u": "_s + dossier);
            });
        }
    }
}

} // namespace Lib_Site
