/*
 * Finds the configuration folders and, on some Windows versions, builds the new INI layout from
 * the old one. DetermineDossierConfig gives the path of the central file, migrates when that file
 * is missing and then raises PbBModeFichierConfig. The other two functions use that flag to decide
 * which layout their configFile follows, so the file passed must match it. In the new layout they
 * weigh a shared Site section against the section of the base, each in its own order.
 */
#include "common/lib_public_config.h"

#include <QFileInfo>
#include <QSet>
#include <array>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "platform/win/paths.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

bool PbBModeFichierConfig = false;

namespace {

const QString kDevelopmentFolder = u"C:\\Brennick\\Tarvik\\"_s;
// Default for the on/off entries; isOn accepts only "ON", so this text counts as off.
const QString kOff = u"0FF"_s;

// One folder entry: its key in the old Zb_sys.ini, its key in the new TK7_Systeme.ini and the
// folder to use when the old file gives none.
struct FolderKey {
    QString oldKey;
    QString newKey;
    QString fallback; // empty: the program folder
};

// One family of sound folders: the old key prefix, completed by 00 to 09, and the new section that
// receives the folders.
struct SoundKind {
    QString prefix;
    QString section;
};

const std::array<FolderKey, 7>& folderKeys() {
    static const std::array<FolderKey, 7> keys{{
        {u"REPLOG"_s, u"Dossier_Log"_s, u"C:\\AudioLog\\"_s},
        {u"REPLOGPUB"_s, u"Dossier_Log_Pub"_s, u"C:\\AudioLog\\Pub\\"_s},
        {u"REPBLOCNOTES"_s, u"Dossier_Notes"_s, u"C:\\Brennick\\Tarvik\\Notes\\"_s},
        {u"REPLOCAL"_s, u"Dossier_Local"_s, {}},
        {u"REPPARTAGE"_s, u"Dossier_Shared"_s, {}},
        {u"REPBTR"_s, u"Dossier_Data"_s, u"C:\\BTRieve\\Data\\"_s},
        {u"REPSAUVEGARDE"_s, u"Dossier_Data_Backup"_s, u"C:\\BTRieve\\Data\\"_s},
    }};
    return keys;
}

const std::array<SoundKind, 8>& soundKinds() {
    static const std::array<SoundKind, 8> kinds{{
        {u"000_"_s, u"Dossiers_Sons_Mus"_s},
        {u"JIN_"_s, u"Dossiers_Sons_Jin"_s},
        {u"LIN_"_s, u"Dossiers_Sons_Lin"_s},
        {u"RUB_"_s, u"Dossiers_Sons_Rub"_s},
        {u"INF_"_s, u"Dossiers_Sons_Inf"_s},
        {u"PUB_"_s, u"Dossiers_Sons_Pub"_s},
        {u"PRE_"_s, u"Dossiers_Sons_Pre"_s},
        {u"TMP_"_s, u"Dossiers_Sons_Tmp"_s},
    }};
    return kinds;
}

QString programFolder() {
    return PbBModeDeveloppement ? kDevelopmentFolder : PbSDossierProgramme;
}

QString nnn(int32_t n) {
    return N2S(n, 3, 0, u"0"_s);
}

// A text taken as a number and converted to the nearest Integer, as the suite's conversion does:
// error 13 for a text that is not a number, 6 out of range.
int16_t toInteger(const QString& text) {
    return common::toInt16(common::numberOf(text));
}

bool isOn(const QString& value) {
    return value == u"ON"_s;
}

// Copies the old layout into the new one. Win.ini tells how many bases there are and where they
// lie; the Zb_sys.ini of a base gives most of its values, which go to TK7_Systeme.ini in the same
// folder, while configFile receives the site entries and the folder of each base. Win.ini and
// Zb_sys.ini are only read.
void migrate(const QString& configFile, common::ErrorScope& scope) {
    using Lib_Main::EcritureIni;
    using Lib_Main::LectureIni;
    const QString w = CheckRep(Lib_Main::GetWinDir()) + u"Win.ini"_s;
    const QString brennick = u"Brennick"_s;
    const QString defaultSuite = programFolder() + u"Config\\"_s;

    const bool unc = isOn(LectureIni(w, brennick, u"UNC_Actif"_s, kOff));
    // The UNC switch picks which of two entries holds the suite folder; CheckRep lets file names
    // be joined to it directly.
    const QString f = CheckRep(
        LectureIni(w, brennick, unc ? u"INI_TARVIK_UNC"_s : u"INI_TARVIK"_s, defaultSuite));

    int16_t n = 0;
    // A count that is not a number leaves n at 0, which the test below turns into one base.
    scope.step([&] { n = toInteger(LectureIni(w, brennick, u"Nb_Base"_s, u"0"_s)); });
    if (n < 1) {
        n = 1;
    }

    const QString site = u"Site"_s;
    static_cast<void>(EcritureIni(
        configFile, site, u"Lib"_s,
        LectureIni(f + u"Zb_sys.ini"_s, u"Div_radio"_s, u"Nom_Radio"_s, u"Nom de la radio"_s)));
    static_cast<void>(EcritureIni(configFile, site, u"Actif"_s, u"1"_s));
    static_cast<void>(EcritureIni(configFile, site, u"NbBase"_s, QString::number(n)));
    static_cast<void>(EcritureIni(configFile, site, u"NoBase"_s, u"1"_s));

    // Kept from one base to the next: a count that cannot be read keeps the previous one.
    int16_t m = 0;
    for (int16_t i = 1; i <= n; ++i) {
        // A single base lies in the suite folder itself. With several, each has its own Ini_Base_
        // entry, which must already end in "\" because file names are joined to it as it stands.
        const QString b =
            n == 1 ? f : LectureIni(w, brennick, u"Ini_Base_"_s + common::twoDigits(i), QString());
        const QString z = b + u"Zb_sys.ini"_s;
        const QString s = b + u"TK7_Systeme.ini"_s;
        const QString t = u"Base_"_s + common::twoDigits(i);

        scope.step([&] { m = toInteger(LectureIni(z, u"Stations"_s, u"Nb_Max"_s, u"1"_s)); });

        // The name follows the same split: from Zb_sys.ini for a single base, from Win.ini for
        // several.
        const QString lib =
            n == 1 ? LectureIni(z, u"Div_radio"_s, u"Nom_Radio"_s, u"Nom de la radio"_s)
                   : LectureIni(w, brennick, u"Base_"_s + common::twoDigits(i),
                                u"Base "_s + common::twoDigits(i));
        static_cast<void>(EcritureIni(s, t, u"Lib"_s, lib));
        static_cast<void>(EcritureIni(s, t, u"Actif"_s, u"1"_s));
        static_cast<void>(EcritureIni(s, t, u"NbStation"_s, QString::number(m)));
        static_cast<void>(EcritureIni(s, t, u"NoStation"_s, u"1"_s));

        // DetermineDossierConfig_Bases_Dossier and DetermineDossierConfig_Fichier read this entry
        // back.
        static_cast<void>(EcritureIni(configFile, t, u"Dossier_Config_Global"_s, b));

        for (const FolderKey& k : folderKeys()) {
            // The UNC switch is asked for each folder, so one base may mix local and network
            // folders.
            const QString section =
                Lib_Main::uncSwitchOn(z, k.oldKey) ? u"Repertoires_UNC"_s : u"Repertoires"_s;
            const QString fallback = k.fallback.isEmpty() ? PbSDossierProgramme : k.fallback;
            static_cast<void>(
                EcritureIni(s, t, k.newKey, LectureIni(z, section, k.oldKey, fallback)));
        }

        for (int16_t station = 1; station <= m; ++station) {
            // Station 2 of base 1 goes to section "Base_01_Station_02"; its old name is under the
            // three-digit key "Station_002".
            const QString section = t + u"_Station_"_s + common::twoDigits(station);
            static_cast<void>(
                EcritureIni(s, section, u"Lib"_s,
                            LectureIni(z, u"Div_Radio"_s, u"Station_"_s + nnn(station),
                                       u"Station "_s + common::twoDigits(station))));
            static_cast<void>(EcritureIni(s, section, u"Actif"_s, u"1"_s));
        }

        const QString u = u"UNC_Actif"_s + nnn(i);
        // Key "JIN_03" of base 1 is read from "Repertoire_Station_001", or from
        // "Repertoire_Station_UNC_001" when its switch in "UNC_Actif001" is on, and is written as
        // key "03" of "Dossiers_Sons_Jin".
        for (const SoundKind& kind : soundKinds()) {
            for (int j = 0; j <= 9; ++j) {
                const QString key = kind.prefix + common::twoDigits(j);
                const QString section = isOn(LectureIni(z, u, key, kOff))
                                            ? u"Repertoire_Station_UNC_"_s + nnn(i)
                                            : u"Repertoire_Station_"_s + nnn(i);
                const QString value = LectureIni(z, section, key, QString());
                // Blank entries are skipped, so they create no key in the new file; "O,D:\Sons\"
                // is stored as "D:\Sons\".
                if (!value.trimmed().isEmpty()) {
                    // The first two characters are a flag and a comma ("O,").
                    static_cast<void>(
                        EcritureIni(s, kind.section, common::twoDigits(j), value.mid(2)));
                }
            }
        }
    }
}

} // namespace

QString DetermineDossierConfig(int16_t noBase) {
    Q_UNUSED(noBase);
    common::ErrorScope scope(u"Lib_Public:DetermineDossierConfig"_s);
    const QString file = (PbBModeDeveloppement ? kDevelopmentFolder : PbSDossierProgramme) +
                         u"Settings\\TK7_Config.ini"_s;
    scope.step([&] {
        // 0 means that no version code has been set yet; it has to be asked for before the test
        // below can use it.
        if (Lib_Main::PbLVersionWindows == 0) {
            static_cast<void>(Lib_Main::GetOSDisplayString());
        }
        const int32_t version = Lib_Main::PbLVersionWindows;
        // On these versions nothing is created or migrated. The return leaves only the lambda, so
        // the flag is still set and the path still returned.
        if (version == 6 || version == 7 || version == 8) {
            return;
        }
        EclateRepFicExt(file);
        // The Settings folder must exist before migrate writes into it.
        Lib_Main::CheckAndCreateFolder(PbTRepFicExt.Rep, true);
        // The existence of the file is the only sign that the migration was done: if it is
        // deleted, a later call builds it again from the old files.
        if (!Lib_Main::File_Exist(file, u"Lib_Public:DetermineDossierConfig"_s, false)) {
            migrate(file, scope);
        }
    });
    PbBModeFichierConfig = true;
    return file;
}

QString DetermineDossierConfig_Bases_Dossier(const QString& configFile, int16_t noBase,
                                             bool baseEnPremier) {
    using Lib_Main::LectureIni;
    common::ErrorScope scope(u"Lib_Public:DetermineDossierConfig_Bases_Dossier"_s);
    return scope.step(
        [&] {
            const QString key = u"Dossier_Config_Global"_s;
            const QString section = u"Base_"_s + common::twoDigits(noBase);
            QString v;
            // In the old layout only the entry of the base counts; baseEnPremier has no effect.
            if (!PbBModeFichierConfig) {
                v = LectureIni(configFile, u"Brennick"_s,
                               u"Ini_Base_"_s + common::twoDigits(noBase), QString());
            } else if (baseEnPremier) {
                // The default is not blank, so Site is asked only when the entry itself reads as
                // blank.
                v = LectureIni(configFile, section, key, kDevelopmentFolder + u"Config\\"_s);
                if (v.trimmed().isEmpty()) {
                    v = LectureIni(configFile, u"Site"_s, key, QString());
                }
            } else {
                v = LectureIni(configFile, u"Site"_s, key, QString());
                if (v.trimmed().isEmpty()) {
                    v = LectureIni(configFile, section, key, kDevelopmentFolder + u"Config\\"_s);
                }
            }
            return CheckRep(v);
        },
        QString());
}

// In the new layout Site comes first and the base is the fallback. The Site value is returned as
// read, while the base value gets its trailing "\" here.
QString DetermineDossierConfig_Fichier(const QString& configFile, int16_t noBase) {
    using Lib_Main::LectureIni;
    common::ErrorScope scope(u"Lib_Public:DetermineDossierConfig_Fichier"_s);
    return scope.step(
        [&] {
            const QString key = u"Dossier_Config_Global"_s;
            const QString fallback = PbSDossierProgramme + u"Config\\"_s;
            if (PbBModeFichierConfig) {
                const QString v = LectureIni(configFile, u"Site"_s, key, QString());
                if (!v.trimmed().isEmpty()) {
                    return v;
                }
                return CheckRep(
                    LectureIni(configFile, u"Base_"_s + common::twoDigits(noBase), key, fallback));
            }
            const QString brennick = u"Brennick"_s;
            const bool unc = isOn(LectureIni(configFile, brennick, u"UNC_Actif"_s, kOff));
            const QString v = CheckRep(LectureIni(
                configFile, brennick, unc ? u"INI_TARVIK_UNC"_s : u"INI_TARVIK"_s, fallback));
            // CheckRep leaves an empty value empty, so this test still catches it; the entry of
            // the base is then the last resort and is returned as read.
            if (v.trimmed().isEmpty()) {
                return LectureIni(configFile, brennick, u"Ini_Base_"_s + common::twoDigits(noBase),
                                  QString());
            }
            return v;
        },
        QString());
}

} // namespace Lib_Public
