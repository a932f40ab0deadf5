/*
 * Fills one PbTBase slot from the base's TK7_Systeme.ini, creating the folders it names as it
 * goes. loadBase settles which section to read, then takes its values through BaseFile: label and
 * counts, folders, the database test, notes, sounds and stations. The database test can change the
 * data folder or stop the load, and what comes after it is read only when the user did not stop.
 * Two kinds of value may be written back to the file: a data folder found by hand, and notes
 * folders the file did not hold.
 */
#include "database/lib_site_base.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>

#include <sys/stat.h>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "database/lib_site.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/site_group.h"

using namespace Qt::StringLiterals;

namespace Lib_Site {
namespace {

const QString kProcedure = u"Lib_Site:InitGeneralSite"_s;
const QString kBaseMarkerFile = u"VEDI000.bt6"_s;

// The position is the index k in TSonsStation, so the order must match its kinds; with the station
// number the key reads "Mus_01".
constexpr std::array<const char16_t*, kNbGenresSons> kPrefixesSons = {
    u"Mus_", u"Jin_", u"Lin_", u"Rub_", u"Inf_", u"Pre_", u"Pub_", u"Tmp_"};
// A section counts as present when one of these keys is in it; one holding only other keys counts
// as absent.
constexpr std::array<const char16_t*, 11> kBaseKeys = {u"Lib",
                                                       u"Actif",
                                                       u"NbStation",
                                                       u"NoStation",
                                                       u"Dossier_Log",
                                                       u"Dossier_Log_Pub",
                                                       u"Dossier_Local",
                                                       u"Dossier_Shared",
                                                       u"Dossier_Data",
                                                       u"Dossier_Notes",
                                                       u"Dossier_Notes_Schedule"};

// One base's TK7_Systeme.ini and the number its sections are named after.
struct BaseFile {
    QString path;
    QString section; // "Base_NN"

    // The suffix extends the section name, not the key: "_Station_02" on "Base_01" reads
    // [Base_01_Station_02].
    QString read(const QString& suffix, const QString& key, const QString& fallback) const {
        return Lib_Main::LectureIni(path, section + suffix, key, fallback);
    }
    QString read(const QString& key, const QString& fallback) const {
        return read({}, key, fallback);
    }
    void write(const QString& key, const QString& value) const {
        static_cast<void>(Lib_Main::EcritureIni(path, section, key, value));
    }
};

bool iniHasSection(const QString& file, const QString& section) {
    // The control character serves as a fallback no ordinary value equals, so a key that is
    // present with a usual default still counts.
    const QString absent = u"\u0001"_s;
    return std::any_of(kBaseKeys.begin(), kBaseKeys.end(), [&](const char16_t* key) {
        return Lib_Main::LectureIni(file, section, QString::fromUtf16(key), absent) != absent;
    });
}

// True (-1) for a number other than 0; a text that is not a number is a conversion error.
int16_t flagOf(const QString& text) {
    return common::numberOf(text) != 0.0 ? int16_t{-1} : int16_t{0};
}

void Trace(int16_t slot, const QString& label, const QString& dossier) {
    Lib_Public::TraceLog(slot, -1, -1, label + dossier);
}

// A folder value: read, with its trailing "\", created when missing.
QString Dossier(const BaseFile& f, const QString& suffix, const QString& key,
                const QString& fallback) {
    const QString dossier = Lib_Public::CheckRep(f.read(suffix, key, fallback));
    Lib_Main::CheckAndCreateFolder(dossier, true);
    return dossier;
}

// The notes folder of the base, else REPBLOCNOTES of its ZB_SYS.ini, written back then.
QString DossierNotes(const BaseFile& f, const TBase& base, const QString& key,
                     const QString& fallback) {
    // An empty fallback tells a missing key from a set one, so ZB_SYS.ini is consulted only when
    // the base has no folder of its own.
    QString dossier = f.read(key, QString());
    if (!dossier.isEmpty()) {
        return Lib_Public::CheckRep(dossier);
    }
    const QString zbSys = base.DossierConfig + u"ZB_SYS.ini"_s;
    const QString section =
        Lib_Main::uncSwitchOn(zbSys, u"REPBLOCNOTES"_s) ? u"Repertoires_UNC"_s : u"Repertoires"_s;
    dossier = Lib_Main::LectureIni(zbSys, section, u"REPBLOCNOTES"_s, fallback);
    // The built-in fallback is saved as well when REPBLOCNOTES is missing. Once saved, the key
    // answers by itself and ZB_SYS.ini is no longer read for it.
    if (!dossier.isEmpty()) {
        f.write(key, dossier);
    }
    return dossier;
}

enum class Presence { Found, Ignored, Stop };

// Asks until VEDI000.bt6 is found in the data folder, the user answers No, or stops.
Presence testBasePresence(const BaseFile& f, TBase& base) {
    namespace mb = platform::win::mb;
    while (true) {
        if (Lib_Main::File_Exist(base.DossierData + kBaseMarkerFile, kProcedure, true)) {
            return Presence::Found;
        }
        // A file this user may not reach is there for the site's group: the box names the
        // rights, not a missing file.
        const QString marker = base.DossierData + kBaseMarkerFile;
        struct stat st {};
        // stat is called for its errno: a refusal of rights needs another text than a missing
        // file. The && keeps errno from being read unless stat has failed.
        const bool refused =
            ::stat(QFile::encodeName(platform::win::toNativePath(marker)).constData(), &st) != 0 &&
            platform::win::isRightsRefusal(errno);
        const QString question =
            u"Impossible de trouver la base de données pour la base: "_s + base.Lib +
            u"\r\n\r\n"_s + u"Fichier '"_s + marker +
            (refused ? u"' inaccessible : l'utilisateur "_s + platform::win::currentUserName() +
                           u" n'a pas les droits sur ce dossier"_s
                     : u"' non trouvé"_s) +
            u"\r\n\r\n"_s +
            u"Voulez-vous rechercher manuellement la localisation de la base de données "
            u"Tarvik ?"_s;
        const int32_t answer = platform::win::MsgBox(question, mb::vbYesNoCancel + mb::vbQuestion,
                                                     Lib_Data_BTRieve::detail::mainWindowCaption(),
                                                     common::mainWindow());
        // Stop makes loadBase return false and InitGeneralSite quit; No, below, carries on with
        // the data folder as it stands.
        if (answer == mb::vbCancel) {
            return Presence::Stop;
        }
        if (answer != mb::vbYes) {
            return Presence::Ignored;
        }
        QString depart = base.DossierData;
        // The picker is given "C:\TK_Data" for "C:\TK_Data\"; the size test keeps a lone "\" from
        // becoming empty.
        if (depart.size() > 1 && depart.endsWith(u'\\')) {
            depart.chop(1);
        }
        const QString choice = Lib_Main::SelectionDossier(common::mainWindow(), depart, QString());
        // An answer of "*" leaves the folder as it was and the question comes again. Any other
        // folder is kept in the record for the next test, even without the marker file, but is
        // written to the ini file only once the marker is found there.
        if (choice != u"*"_s) {
            base.DossierData = Lib_Public::CheckRep(choice);
            if (Lib_Main::File_Exist(base.DossierData + kBaseMarkerFile, kProcedure, true)) {
                f.write(u"Dossier_Data"_s, base.DossierData);
            }
        }
        Lib_Main::DoEvents();
    }
}

// Each folder of a sound value (folders joined by ",") is created once per base.
void createSoundFolders(const QString& dossiers, QStringList& created) {
    for (const QString& dossier : dossiers.split(u',')) {
        // The comparison ignores case, as Windows paths do. With no sound key set, the 80 values
        // (10 stations by 8 kinds) hold just two different folders, so two are created rather than
        // 80.
        if (dossier.trimmed().isEmpty() || created.contains(dossier, Qt::CaseInsensitive)) {
            continue;
        }
        Lib_Main::CheckAndCreateFolder(dossier, true);
        created << dossier;
    }
}

void loadSoundFolders(common::ErrorScope& scope, const BaseFile& f, TBase& base) {
    QStringList created;
    for (int s = 0; s < kNbStationsBase; ++s) {
        TSonsStation& soundFolders = base.Sons[static_cast<std::size_t>(s)];
        for (int k = 0; k < kNbGenresSons; ++k) {
            scope.step([&] {
                const auto g = static_cast<std::size_t>(k);
                const QString fallback =
                    k == 0 ? u"C:\\TK_Sons\\Musique\\"_s : u"C:\\TK_Sons\\Autre\\"_s;
                const QString value = Lib_Public::CheckRep(f.read(
                    u"_Sounds_Folders"_s,
                    QString::fromUtf16(kPrefixesSons[g]) + common::twoDigits(s + 1), fallback));
                // "1:D:\Mus\" gives Indicateur -1 and folder "D:\Mus\"; "0:" gives 0. The fallback
                // carries no prefix, so a missing key ends in the else branch with Indicateur 0.
                if (value.startsWith(u"0:"_s) || value.startsWith(u"1:"_s)) {
                    soundFolders.Indicateur[g] = value.startsWith(u'1') ? int16_t{-1} : int16_t{0};
                    soundFolders.Dossiers[g] = value.mid(2);
                } else {
                    soundFolders.Indicateur[g] = 0;
                    soundFolders.Dossiers[g] = fallback;
                }
                createSoundFolders(soundFolders.Dossiers[g], created);
            });
        }
    }
}

void loadStations(common::ErrorScope& scope, const BaseFile& f, TBase& base) {
    int count = base.NbStation;
    // Stations has kNbStationsBase entries: an NbStation of 12 is reported and 10 are read, while
    // base.NbStation keeps 12. A zero or negative count reads none.
    if (count > kNbStationsBase) {
        scope.report(common::err::SubscriptOutOfRange);
        count = kNbStationsBase;
    }
    for (int s = 0; s < count; ++s) {
        TStation& station = base.Stations[static_cast<std::size_t>(s)];
        const QString suffix = u"_Station_"_s + common::twoDigits(s + 1);
        station.Lib = f.read(suffix, u"Lib"_s, u"Station "_s + QString::number(s + 1));
        station.Actif = 0;
        scope.step([&] { station.Actif = flagOf(f.read(suffix, u"Actif"_s, u"0"_s)); });
    }
}

} // namespace

QString baseSection(int32_t noBase) {
    return u"Base_"_s + common::twoDigits(noBase);
}

// The slot must lie in 0 to kNbSlotsBase - 1, as it indexes PbTBase directly, and its
// DossierConfig must be filled beforehand for the notes folders.
bool loadBase(int16_t slot, int16_t noBase) {
    common::ErrorScope scope(kProcedure, -1);
    TBase& base = PbTBase[static_cast<std::size_t>(slot)];
    BaseFile f{.path = DetermineFichierSysteme(slot), .section = baseSection(slot + 1)};
    // A file that holds the chosen base only under its own number still gives its record.
    if (noBase != slot + 1 && !iniHasSection(f.path, f.section) &&
        iniHasSection(f.path, baseSection(noBase))) {
        // With base 3 chosen into slot 0, [Base_01] is tried first, then [Base_03]. When the file
        // has neither, the section stays Base_01 and the fallbacks fill the record.
        f.section = baseSection(noBase);
    }

    base.Lib = f.read(u"Lib"_s, u"Base "_s + QString::number(slot + 1));
    // Cleared before the step: flagOf fails on text that is not a number, and the base then stays
    // inactive.
    base.Actif = 0;
    scope.step([&] { base.Actif = flagOf(f.read(u"Actif"_s, u"0"_s)); });
    base.NbStation = scope.step(
        [&] { return common::toInt16(common::leadingNumber(f.read(u"NbStation"_s, u"1"_s))); },
        int16_t{0});

    scope.step([&] {
        base.DossierLog = Dossier(f, {}, u"Dossier_Log"_s, u"C:\\AudioLog\\"_s);
        // The history folder hangs under the log folder, so both share a step: when the first
        // fails, no path is built on it.
        base.DossierHisto = base.DossierLog + u"Histo_TK7_Feedmill\\"_s;
        Lib_Main::CheckAndCreateFolder(base.DossierHisto, true);
    });
    scope.step([&] {
        base.DossierLogPub = Dossier(f, {}, u"Dossier_Log_Pub"_s, u"C:\\AudioLog\\Pub\\"_s);
    });
    scope.step([&] {
        base.DossierLocal =
            Dossier(f, {}, u"Dossier_Local"_s, u"C:\\Brennick\\Tarvik\\Settings\\_Local\\"_s);
        Trace(slot, u"Local_Folder: "_s, base.DossierLocal);
    });
    scope.step([&] {
        // Built on DossierLocal, which must be read first. The slot number, not the base number,
        // names the last folder: slot 0 gives "Serveur_Ini\Feedmill\00\".
        base.DossierIniLocal = Lib_Public::CheckRep(
            base.DossierLocal + u"Serveur_Ini\\Feedmill\\"_s + common::twoDigits(slot));
        Lib_Main::CheckAndCreateFolder(base.DossierIniLocal, true);
        Trace(slot, u"Local_INI_Folder: "_s, base.DossierIniLocal);
    });
    scope.step([&] {
        base.DossierShared =
            Dossier(f, {}, u"Dossier_Shared"_s, u"C:\\Brennick\\Tarvik\\Shared\\"_s);
    });
    scope.step([&] {
        base.DossierData = Dossier(f, {}, u"Dossier_Data"_s, u"C:\\TK_Data\\"_s);
        Trace(slot, u"Data_Folder: "_s, base.DossierData);
    });

    // Needs DossierData from the step above and may replace it. If the test itself fails, it
    // counts as Ignored and loading goes on; on Stop the notes, sounds and stations stay unread.
    if (scope.step([&] { return testBasePresence(f, base); }, Presence::Ignored) ==
        Presence::Stop) {
        return false;
    }

    scope.step([&] {
        base.Backup = Dossier(f, u"_Settings_Folders"_s, u"Backup"_s, u"C:\\TK_Data\\_Bkp\\"_s);
    });
    scope.step([&] {
        base.DossierNotes =
            DossierNotes(f, base, u"Dossier_Notes"_s, u"C:\\Brennick\\Tarvik\\Notes\\"_s);
        Lib_Main::CheckAndCreateFolder(base.DossierNotes, true);
        Trace(slot, u"Notes_Folder: "_s, base.DossierNotes);
    });
    scope.step([&] {
        base.DossierNotesSchedule = DossierNotes(f, base, u"Dossier_Notes_Schedule"_s,
                                                 u"C:\\Brennick\\Tarvik\\Notes\\Conducteur\\"_s);
        Lib_Main::CheckAndCreateFolder(base.DossierNotesSchedule, true);
        Trace(slot, u"Schedule_Notes_Folder: "_s, base.DossierNotesSchedule);
    });
    loadSoundFolders(scope, f, base);
    loadStations(scope, f, base);
    return true;
}

} // namespace Lib_Site
