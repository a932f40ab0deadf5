/*
 * Works out the folders of a zone from its ini files, stores them in the Lib_Public globals and
 * creates most of them on the disk. InitGeneralConfig has to run first for the zone, because
 * InitGeneralDossiers reads ZB_SYS.ini in the configuration folder it sets. Within
 * InitGeneralDossiers the order matters too: the local folder comes first, the sound, FTP and ini
 * folders are built under it or under the zone's own sound root, and the free space is logged
 * last, once the drive is settled.
 */
#include "database/lib_dossiers.h"

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_config.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace Lib_Dossiers {
namespace {

std::size_t idx(int16_t value) {
    return static_cast<std::size_t>(value);
}

// One folder key of ZB_SYS.ini: [Repertoires], or [Repertoires_UNC] when the key's own flag in
// [UNC_Actif] is exactly "ON".
QString readFolderKey(const QString& zbSys, const QString& key, const QString& fallback) {
    // The switch belongs to the key, so REPBTR may come from the network section while REPLOG
    // comes from the other. A key missing from the chosen section is not looked for in the other
    // one.
    const QString section =
        Lib_Main::uncSwitchOn(zbSys, key) ? u"Repertoires_UNC"_s : u"Repertoires"_s;
    return Lib_Main::LectureIni(zbSys, section, key, fallback);
}

// A folder that names a share of this computer becomes its local path.
QString makeLocal(int16_t noZone, const QString& dossier, const QString& computer) {
    const QString prefix = u"\\\\"_s + computer;
    // The empty name has to be ruled out: the prefix would then be the two backslashes alone and
    // match every network path. Case is ignored, as Windows does for computer names.
    if (!computer.isEmpty() && dossier.startsWith(prefix, Qt::CaseInsensitive)) {
        return Lib_Main::ChangeUNCFolder2LocalFolder(noZone, dossier, computer);
    }
    return dossier;
}

void Trace(int16_t column, const QString& label, const QString& value) {
    Lib_Public::TraceLog(column, -1, -1, label + value);
}

} // namespace

void InitGeneralConfig(int16_t noZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneral"_s, -1);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    scope.step([&] {
        // Bases are numbered from 1 and zones from 0: zone 0 is base 1.
        const auto base = static_cast<int16_t>(noZone + 1);
        Lib_Public::PbSDossierConfig[idx(noZone)] = Lib_Public::DetermineDossierConfig_Fichier(
            Lib_Public::DetermineDossierConfig(base), base);
        // Zones that have no folder yet take this zone's. One already set is kept, and a zone
        // initialised later replaces the borrowed folder with its own.
        for (QString& dossier : Lib_Public::PbSDossierConfig) {
            if (dossier.trimmed().isEmpty()) {
                dossier = Lib_Public::PbSDossierConfig[idx(noZone)];
            }
        }
    });
}

void InitGeneralDossiers(int16_t noZone) {
    common::ErrorScope scope(u"FrmSetup:InitGeneralDossiers"_s, noZone);
    if (noZone < 0 || noZone >= Lib_Public::kNbZones) {
        scope.report(common::err::SubscriptOutOfRange);
        return;
    }
    const std::size_t z = idx(noZone);
    const QString zbSys = Lib_Public::PbSDossierConfig[z] + u"ZB_SYS.ini"_s;
    // With an empty name, makeLocal returns the folders as they were read.
    const QString computer = scope.step([] { return Lib_Main::ComputerName(); }, QString());
    QString drive;

    scope.step([&] {
        Lib_Public::PbSDossierLocal[z] = Lib_Public::CheckRep(
            readFolderKey(zbSys, u"REPLOCAL"_s, Lib_Public::PbSDossierProgramme));
        // The first three characters, such as "C:\", name the drive whose free space is logged at
        // the end.
        drive = Lib_Public::PbSDossierLocal[z].left(3);
        if (noZone == 0) {
            Trace(noZone, u"Local_Folder: "_s, Lib_Public::PbSDossierLocal[z]);
        }
    });

    // Set before the step that reads the settings, so the folders below have a root in any case.
    QString racineSons = Lib_Public::PbSDossierLocal[z];
    scope.step([&] {
        // A zone can keep its sounds elsewhere through its own key, SonLocal_0 for zone 0. The
        // value is joined as it stands to the folder names below, so it must end with its
        // backslash. The drive logged at the end then follows the sounds.
        racineSons = Lib_Main::LectureIni(Lib_Public::NomFichierSettings(QString(), u".Ini"_s),
                                          u"Dossier"_s, u"SonLocal_"_s + QString::number(noZone),
                                          Lib_Public::PbSDossierLocal[z]);
        if (racineSons != Lib_Public::PbSDossierLocal[z]) {
            Trace(noZone, u"Specific_Local_Sound_Folder: "_s, racineSons);
            drive = racineSons.left(3);
        }
    });

    scope.step([&] {
        // With a root of C:\, zone 0 gets its sounds under C:\Serveur_Sons\Feedmill\00.
        Lib_Public::PbSDossierSonLocal[z] =
            racineSons +
            Lib_Public::CheckRep(u"Serveur_Sons\\Feedmill\\"_s + common::twoDigits(noZone));
        Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierSonLocal[z], true);
        Trace(noZone, u"Local_Sound_Folder: "_s, Lib_Public::PbSDossierSonLocal[z]);
    });

    // Only zone 0 has an upload folder; the entries of the other zones are left untouched.
    if (noZone == 0) {
        scope.step([&] {
            Lib_Public::PbSDossierFTPUpload[z] =
                racineSons + Lib_Public::CheckRep(u"Serveur_FTP\\Feedmill\\"_s) +
                common::twoDigits(noZone) + u"\\Upload\\"_s;
            Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierFTPUpload[z], true);
            Trace(noZone, u"Local_FTP_Folder_Upload: "_s, Lib_Public::PbSDossierFTPUpload[z]);
        });
    }

    scope.step([&] {
        // Built on the local folder and not on the sound root, so a zone's own sound folder does
        // not move its ini files.
        Lib_Public::PbSDossierIniLocal[z] =
            Lib_Public::PbSDossierLocal[z] +
            Lib_Public::CheckRep(u"Serveur_Ini\\Feedmill\\"_s + common::twoDigits(noZone));
        Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierIniLocal[z], true);
        Trace(noZone, u"Local_INI_Folder: "_s, Lib_Public::PbSDossierIniLocal[z]);
    });

    scope.step([&] {
        // The folder BTr_Ouverture falls back on when it is given a blank one. Unlike the others,
        // it is not created here.
        Lib_Public::PbSDossierData[z] = makeLocal(
            noZone,
            Lib_Public::CheckRep(readFolderKey(zbSys, u"REPBTR"_s, u"C:\\BTRieve\\Data\\"_s)),
            computer);
        Trace(noZone, u"Data_Folder: "_s, Lib_Public::PbSDossierData[z]);
    });

    scope.step([&] {
        // A single value for the whole program: each zone initialised writes it again from its own
        // ZB_SYS.ini, and the last one stays. It does not go through makeLocal.
        Lib_Public::PbSDossierLog =
            Lib_Public::CheckRep(readFolderKey(zbSys, u"REPLOG"_s, u"C:\\AudioLog\\"_s)) +
            u"Histo_TK7_Feedmill\\"_s;
        Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierLog, true);
        if (noZone == 0) {
            Trace(noZone, u"Log_Tech_Folder: "_s, Lib_Public::PbSDossierLog);
        }
    });

    scope.step([&] {
        // Turned into a local path before it is created, so that a share of this computer is
        // reached on its own disk.
        Lib_Public::PbSDossierPartage[z] =
            makeLocal(noZone,
                      Lib_Public::CheckRep(
                          readFolderKey(zbSys, u"REPPARTAGE"_s, Lib_Public::PbSDossierProgramme)),
                      computer);
        Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierPartage[z], true);
        Trace(noZone, u"Folder_Shared: "_s, Lib_Public::PbSDossierPartage[z]);
    });

    scope.step([&] {
        Lib_Public::PbSDossierBlocNotes[z] = makeLocal(
            noZone, readFolderKey(zbSys, u"REPBLOCNOTES"_s, Lib_Public::PbSDossierProgramme),
            computer);
        Lib_Main::CheckAndCreateFolder(Lib_Public::PbSDossierBlocNotes[z], true);
        Trace(noZone, u"Folder_Bloc_Notes: "_s, Lib_Public::PbSDossierBlocNotes[z]);
    });

    scope.step([&] {
        Trace(-1, u"Free space for "_s + drive + u": "_s,
              Lib_Main::LibSize(Lib_Main::CheckFreeSpace(drive)));
    });
}

} // namespace Lib_Dossiers
