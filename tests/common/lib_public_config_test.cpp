/*
 * Exercises the search for the configuration file, its creation from the older Win.ini and
 * Zb_sys.ini layout, the lookup of a base's folder, and the check that a folder exists. Each test
 * writes INI files into a test site that stands in for the drives, calls one function, and
 * compares the returned path or the files left behind. The functions take the program folder, the
 * Windows version and two mode flags from globals, so the fixture sets these before each test.
 * Folder checks also remember earlier answers, which the last group of tests relies on.
 */
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_config.h"
#include "common/lib_public_globals.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

// Sections, keys and values of an INI file in file order: "[Section] Key=Value".
QStringList iniEntries(const QByteArray& bytes) {
    // The current section is put before each key, so one list comparison checks section, key,
    // value and order together. With "[A]", "x=1", "[B]", "y=2" the result is "[A] x=1" and "[B]
    // y=2". A section without keys leaves no entry.
    QStringList entries;
    QString section;
    QString text = platform::win::fromAnsi(bytes);
    text.remove(u'\r');
    for (const QString& raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            section = line;
        } else if (!line.isEmpty()) {
            entries << section + u' ' + line;
        }
    }
    return entries;
}

// Test texts are written with plain "\n" and turned into Windows line ends and ANSI bytes here, so
// that accented values such as "Côte" reach the reader in the encoding that iniEntries decodes.
// Text that already holds "\r\n" would get a second "\r".
QByteArray ini(const QString& text) {
    QString crlf = text;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    return platform::win::toAnsi(crlf);
}

class ConfigTest : public testsupport::TestSiteFixture {
protected:
    // As a member it lasts as long as the fixture, so the message box answer set in SetUp also
    // covers the test body.
    testsupport::SeamGuards seams;
    void SetUp() override {
        // These globals outlive a test, so all four are set again each time. Version 0 matters
        // most: with 6, 7 or 8 the configuration file is not created, and the migration tests
        // would find nothing to read.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbBModeDeveloppement = false;
        Lib_Public::PbBModeFichierConfig = false;
        Lib_Main::PbLVersionWindows = 0;
        // A folder that cannot be made is reported in a message box: answer it.
        seams.set(&platform::win::setMsgBoxAnswerer,
                  [](const platform::win::MsgBoxRequest&) { return platform::win::mb::vbOK; });
    }

    // The expected path is the program folder set in SetUp followed by "Settings\TK7_Config.ini",
    // so the two must change together.
    const QString configFile = u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s;
};

TEST_F(ConfigTest, MigratesOneBaseFromTheOlderLayout) {
    // INI_TARVIK has no final "\" here, yet the migrated value ends with one. The UNC folder is
    // not used, because this section has no UNC_Actif=ON.
    site.writeFile(u"C:\\Windows\\Win.ini"_s, ini(u"[Brennick]\n"
                                                  u"INI_TARVIK=D:\\Tarvik\\Config\n"
                                                  u"INI_TARVIK_UNC=\\\\SERVEUR\\Config\\\n"
                                                  u"Nb_Base=1\n"_s));
    // Each folder has its own switch between the local and the UNC list, and only the exact text
    // "ON" selects UNC. REPBTR therefore takes "\\SERVEUR\Data\", REPLOG stays on "D:\Logs\", and
    // JIN_01 follows the switch in the station's own section.
    site.writeFile(u"D:\\Tarvik\\Config\\Zb_sys.ini"_s,
                   ini(u"[Div_radio]\n"
                       u"Nom_Radio=Radio Côte Sud\n"
                       u"Station_001=Sud FM\n"
                       u"Station_002=Sud Musique\n"
                       u"[Stations]\n"
                       u"Nb_Max=2\n"
                       u"[UNC_Actif]\n"
                       u"REPBTR=ON\n"
                       u"REPLOG=on\n"
                       u"[Repertoires]\n"
                       u"REPLOG=D:\\Logs\\\n"
                       u"REPBTR=D:\\Data\\\n"
                       u"[Repertoires_UNC]\n"
                       u"REPLOG=\\\\SERVEUR\\Logs\\\n"
                       u"REPBTR=\\\\SERVEUR\\Data\\\n"
                       u"[UNC_Actif001]\n"
                       u"JIN_01=ON\n"
                       u"[Repertoire_Station_001]\n"
                       u"000_00=O,D:\\Sons\\Mus\\\n"
                       u"000_01=N,\n"
                       u"000_03=   \n"
                       u"PRE_00=O,D:\\Sons\\Pre\\\n"
                       u"PUB_00=O,D:\\Sons\\Pub\\\n"
                       u"JIN_01=O,D:\\Local\\Jin\\\n"
                       u"[Repertoire_Station_UNC_001]\n"
                       u"JIN_01=O,\\\\SERVEUR\\Jingles\\\n"_s));

    // The call does the whole migration as a side effect and returns the path of the new file. It
    // also turns on PbBModeFichierConfig, which SetUp had cleared.
    EXPECT_EQ(Lib_Public::DetermineDossierConfig(1), configFile);
    EXPECT_TRUE(Lib_Public::PbBModeFichierConfig);

    EXPECT_EQ(iniEntries(site.readFile(configFile)),
              (QStringList{u"[Site] Lib=Radio Côte Sud"_s, u"[Site] Actif=1"_s,
                           u"[Site] NbBase=1"_s, u"[Site] NoBase=1"_s,
                           u"[Base_01] Dossier_Config_Global=D:\\Tarvik\\Config\\"_s}));
    // Sound folders come out grouped as Mus, Jin, Pub, Pre, whatever their order in the old file.
    // The "O," before a path is dropped. "000_01=N," still gives the entry 01 with an empty value,
    // while the blank 000_03 gives none. Folders with no old value, such as Dossier_Notes, get
    // fixed defaults.
    EXPECT_EQ(iniEntries(site.readFile(u"D:\\Tarvik\\Config\\TK7_Systeme.ini"_s)),
              (QStringList{
                  u"[Base_01] Lib=Radio Côte Sud"_s,
                  u"[Base_01] Actif=1"_s,
                  u"[Base_01] NbStation=2"_s,
                  u"[Base_01] NoStation=1"_s,
                  u"[Base_01] Dossier_Log=D:\\Logs\\"_s, // "on" is not "ON"
                  u"[Base_01] Dossier_Log_Pub=C:\\AudioLog\\Pub\\"_s,
                  u"[Base_01] Dossier_Notes=C:\\Brennick\\Tarvik\\Notes\\"_s,
                  u"[Base_01] Dossier_Local=C:\\Tarvik\\"_s,
                  u"[Base_01] Dossier_Shared=C:\\Tarvik\\"_s,
                  u"[Base_01] Dossier_Data=\\\\SERVEUR\\Data\\"_s,
                  u"[Base_01] Dossier_Data_Backup=C:\\BTRieve\\Data\\"_s,
                  u"[Base_01_Station_01] Lib=Sud FM"_s,
                  u"[Base_01_Station_01] Actif=1"_s,
                  u"[Base_01_Station_02] Lib=Sud Musique"_s,
                  u"[Base_01_Station_02] Actif=1"_s,
                  u"[Dossiers_Sons_Mus] 00=D:\\Sons\\Mus\\"_s,
                  u"[Dossiers_Sons_Mus] 01="_s,
                  u"[Dossiers_Sons_Jin] 01=\\\\SERVEUR\\Jingles\\"_s,
                  u"[Dossiers_Sons_Pub] 00=D:\\Sons\\Pub\\"_s,
                  u"[Dossiers_Sons_Pre] 00=D:\\Sons\\Pre\\"_s,
              }));
}

// With two bases the folders come from Ini_Base_01 and Ini_Base_02 instead of INI_TARVIK. Base 2
// is left empty on purpose, to follow a base that has neither a folder nor a name.
TEST_F(ConfigTest, MigratesSeveralBasesWithTheirOwnFolders) {
    site.writeFile(u"C:\\Windows\\Win.ini"_s, ini(u"[Brennick]\n"
                                                  u"Nb_Base=2\n"
                                                  u"Ini_Base_01=D:\\B1\\\n"
                                                  u"Ini_Base_02=\n"
                                                  u"Base_01=Première\n"_s));
    // The first base's station count cannot be read: it stays 0 and no station follows.
    site.writeFile(u"D:\\B1\\Zb_sys.ini"_s, ini(u"[Stations]\nNb_Max=abc\n"_s));

    // The returned path is dropped because this test judges only the files that the call writes.
    static_cast<void>(Lib_Public::DetermineDossierConfig(1));

    EXPECT_EQ(
        iniEntries(site.readFile(configFile)),
        (QStringList{u"[Site] Lib=Nom de la radio"_s, u"[Site] Actif=1"_s, u"[Site] NbBase=2"_s,
                     u"[Site] NoBase=1"_s, u"[Base_01] Dossier_Config_Global=D:\\B1\\"_s,
                     u"[Base_02] Dossier_Config_Global="_s}));
    // Neither base has folder settings in the old layout, so both must receive this same list.
    const QStringList defaults{u"Dossier_Log=C:\\AudioLog\\"_s,
                               u"Dossier_Log_Pub=C:\\AudioLog\\Pub\\"_s,
                               u"Dossier_Notes=C:\\Brennick\\Tarvik\\Notes\\"_s,
                               u"Dossier_Local=C:\\Tarvik\\"_s,
                               u"Dossier_Shared=C:\\Tarvik\\"_s,
                               u"Dossier_Data=C:\\BTRieve\\Data\\"_s,
                               u"Dossier_Data_Backup=C:\\BTRieve\\Data\\"_s};
    // The name comes from the Base_01 key of Win.ini. A station count of "abc" gives 0, which
    // differs from a missing count: base 2 below has none and gets one station.
    QStringList first{u"[Base_01] Lib=Première"_s, u"[Base_01] Actif=1"_s,
                      u"[Base_01] NbStation=0"_s, u"[Base_01] NoStation=1"_s};
    for (const QString& d : defaults) {
        first << u"[Base_01] "_s + d;
    }
    EXPECT_EQ(iniEntries(site.readFile(u"D:\\B1\\TK7_Systeme.ini"_s)), first);
    // An empty folder gives bare names, which the profile functions find in the Windows folder.
    QStringList second{u"[Base_02] Lib=Base 02"_s, u"[Base_02] Actif=1"_s,
                       u"[Base_02] NbStation=1"_s, u"[Base_02] NoStation=1"_s};
    for (const QString& d : defaults) {
        second << u"[Base_02] "_s + d;
    }
    // With no names to read, base and station are called after their two-digit numbers.
    second << u"[Base_02_Station_01] Lib=Station 01"_s << u"[Base_02_Station_01] Actif=1"_s;
    EXPECT_EQ(iniEntries(site.readFile(u"C:\\Windows\\TK7_Systeme.ini"_s)), second);
}

TEST_F(ConfigTest, UnreadableBaseCountGivesOneBaseInTheSuiteFolder) {
    struct Case {
        const char* name;
        QString line;
    };
    // All five rows must end as one base that uses INI_TARVIK, just as a plain Nb_Base=1 does.
    const Case cases[] = {{"missing", QString()},
                          {"zero", u"Nb_Base=0\n"_s},
                          {"negative", u"Nb_Base=-3\n"_s},
                          {"letters", u"Nb_Base=deux\n"_s},
                          {"too large", u"Nb_Base=40000\n"_s}};
    // No older Zb_sys.ini is written to this folder, so nothing else in the test creates it before
    // the migration writes its file there.
    QDir().mkpath(site.native(u"E:\\Suite"_s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An existing configuration file is left as it is, so without these removals every case
        // after the first would only see the first one's result.
        QFile::remove(site.native(configFile));
        QFile::remove(site.native(u"E:\\Suite\\TK7_Systeme.ini"_s));
        Lib_Public::PbBModeFichierConfig = false;
        site.writeFile(u"C:\\Windows\\Win.ini"_s,
                       ini(u"[Brennick]\nINI_TARVIK=E:\\Suite\\\n"_s + c.line));
        static_cast<void>(Lib_Public::DetermineDossierConfig(1));
        const QStringList entries = iniEntries(site.readFile(configFile));
        EXPECT_TRUE(entries.contains(u"[Site] NbBase=1"_s)) << entries.join(u'|').toStdString();
        EXPECT_TRUE(entries.contains(u"[Base_01] Dossier_Config_Global=E:\\Suite\\"_s));
        EXPECT_FALSE(iniEntries(site.readFile(u"E:\\Suite\\TK7_Systeme.ini"_s)).isEmpty());
    }
}

// For these versions the path is still returned and the mode flag still set, but nothing is
// written, although Win.ini asks for one base. The caller therefore can get the path of a file
// that does not exist.
TEST_F(ConfigTest, NewerSystemsNeitherCreateNorMigrate) {
    site.writeFile(u"C:\\Windows\\Win.ini"_s, ini(u"[Brennick]\nNb_Base=1\n"_s));
    for (const int32_t version : {6, 7, 8}) {
        SCOPED_TRACE(version);
        Lib_Main::PbLVersionWindows = version;
        // Cleared in each round so that the check below sees the flag set by this call and not by
        // the round before.
        Lib_Public::PbBModeFichierConfig = false;
        EXPECT_EQ(Lib_Public::DetermineDossierConfig(2), configFile);
        EXPECT_TRUE(Lib_Public::PbBModeFichierConfig);
        EXPECT_FALSE(QFileInfo::exists(site.native(u"C:\\Tarvik\\Settings"_s)));
    }
}

TEST_F(ConfigTest, ExistingConfigurationFileIsLeftUntouched) {
    site.writeFile(u"C:\\Windows\\Win.ini"_s, ini(u"[Brennick]\nNb_Base=3\n"_s));
    // A comment, a foreign section and a last line without a line end would hardly survive a
    // rewrite, so comparing the bytes shows that the file was not touched, even with Nb_Base=3
    // waiting in Win.ini.
    const QByteArray content = "; kept as it is\r\n[Autre]\r\nCle=1";
    site.writeFile(configFile, content);
    EXPECT_EQ(Lib_Public::DetermineDossierConfig(1), configFile);
    EXPECT_EQ(site.readFile(configFile), content);
}

TEST_F(ConfigTest, ThisSystemRunsTheMigration) {
    // This machine reports a version that none of the version branches names: the code stays 0.
    static_cast<void>(Lib_Public::DetermineDossierConfig(1));
    EXPECT_EQ(Lib_Main::PbLVersionWindows, 0);
    // This test writes no Win.ini of its own, and the migration still produces a file with one
    // base.
    EXPECT_TRUE(iniEntries(site.readFile(configFile)).contains(u"[Site] NbBase=1"_s));
}

TEST_F(ConfigTest, DevelopmentModeUsesTheFixedFolder) {
    Lib_Public::PbBModeDeveloppement = true;
    // Version 7 and the program folder "C:\Tarvik\" are both set, yet the path lies under
    // "C:\Brennick\Tarvik\", so the development flag decides the folder.
    Lib_Main::PbLVersionWindows = 7;
    EXPECT_EQ(Lib_Public::DetermineDossierConfig(1),
              u"C:\\Brennick\\Tarvik\\Settings\\TK7_Config.ini"_s);
    // The flag is a global, and SetUp clears it only for tests built on this fixture.
    Lib_Public::PbBModeDeveloppement = false;
}

TEST_F(ConfigTest, BaseFolderComesFromTheBaseSectionThenFromSite) {
    struct Case {
        const char* name;
        QString content;
        bool baseFirst;
        QString expected;
    };
    // baseFirst decides which section is asked first, and a blank value there leads to the other
    // one. A file without any [Base_03] section is different: with baseFirst it gives the fixed
    // default folder even though [Site] holds a value. Results found in a section gain a final
    // "\".
    const Case cases[] = {
        {"base section",
         u"[Site]\nDossier_Config_Global=E:\\Site\n[Base_03]\nDossier_Config_Global=E:\\B3\n"_s,
         true, u"E:\\B3\\"_s},
        {"blank base value",
         u"[Site]\nDossier_Config_Global=E:\\Site\n[Base_03]\nDossier_Config_Global=  \n"_s, true,
         u"E:\\Site\\"_s},
        {"no base section", u"[Site]\nDossier_Config_Global=E:\\Site\n"_s, true,
         u"C:\\Brennick\\Tarvik\\Config\\"_s},
        {"site first",
         u"[Site]\nDossier_Config_Global=E:\\Site\n[Base_03]\nDossier_Config_Global=E:\\B3\n"_s,
         false, u"E:\\Site\\"_s},
        {"site first, site blank", u"[Base_03]\nDossier_Config_Global=E:\\B3\n"_s, false,
         u"E:\\B3\\"_s},
        {"empty file", QString(), true, u"C:\\Brennick\\Tarvik\\Config\\"_s},
    };
    // This flag makes the lookup read Dossier_Config_Global. The tests of the older layout leave
    // it false and are served from the [Brennick] keys of Win.ini.
    Lib_Public::PbBModeFichierConfig = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(configFile, ini(c.content));
        EXPECT_EQ(Lib_Public::DetermineDossierConfig_Bases_Dossier(configFile, 3, c.baseFirst),
                  c.expected);
    }
}

TEST_F(ConfigTest, BaseFolderFromTheOlderLayout) {
    const QString win = u"C:\\Windows\\Win.ini"_s;
    site.writeFile(win, ini(u"[Brennick]\nIni_Base_02=F:\\Base2\n"_s));
    EXPECT_EQ(Lib_Public::DetermineDossierConfig_Bases_Dossier(win, 2), u"F:\\Base2\\"_s);
    // In the older layout a base without a key gives an empty text, not the default folder that
    // the newer layout falls back on.
    EXPECT_EQ(Lib_Public::DetermineDossierConfig_Bases_Dossier(win, 3), QString());
}

TEST_F(ConfigTest, CurrentBaseFolder) {
    struct Case {
        const char* name;
        QString content;
        QString expected;
    };
    // [Site] is asked before the base's own section here. The blanks around " E:\Site " are lost
    // on reading, whereas the base value "E:\B2" gains its "\". With neither value the result is
    // the "Config" folder under the program folder, unlike the default of the lookup by base.
    const Case cases[] = {
        // A [Site] value is returned exactly as stored, without an added "\".
        {"site value",
         u"[Site]\nDossier_Config_Global= E:\\Site \n[Base_02]\nDossier_Config_Global=E:\\B2\n"_s,
         u"E:\\Site"_s},
        {"base value",
         u"[Site]\nDossier_Config_Global=\n[Base_02]\nDossier_Config_Global=E:\\B2\n"_s,
         u"E:\\B2\\"_s},
        {"nothing", QString(), u"C:\\Tarvik\\Config\\"_s},
    };
    Lib_Public::PbBModeFichierConfig = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(configFile, ini(c.content));
        EXPECT_EQ(Lib_Public::DetermineDossierConfig_Fichier(configFile, 2), c.expected);
    }
}

TEST_F(ConfigTest, CurrentBaseFolderFromTheOlderLayout) {
    const QString win = u"C:\\Windows\\Win.ini"_s;
    site.writeFile(
        win, ini(u"[Brennick]\nUNC_Actif=ON\nINI_TARVIK=E:\\Local\nINI_TARVIK_UNC=\\\\S\\Cfg\n"_s));
    // UNC_Actif=ON prefers INI_TARVIK_UNC over the local folder. The file is then rewritten
    // without the switch, and the local folder comes back. Both results gain the final "\".
    EXPECT_EQ(Lib_Public::DetermineDossierConfig_Fichier(win, 1), u"\\\\S\\Cfg\\"_s);
    site.writeFile(win, ini(u"[Brennick]\nINI_TARVIK=E:\\Local\n"_s));
    EXPECT_EQ(Lib_Public::DetermineDossierConfig_Fichier(win, 1), u"E:\\Local\\"_s);
}

// Adds nothing to the fixture but a suite name. CheckFolderFound remembers its answers by folder,
// so each test below uses folders of its own, and a new test should do the same.
class CheckFolderFoundTest : public ConfigTest {};

TEST_F(CheckFolderFoundTest, FindsOrCreatesAndRemembers) {
    QDir().mkpath(site.native(u"C:\\Present"_s));
    // The folder is passed in a variable that can be changed because the function may replace it,
    // as the last test shows. Without a replacement the text stays as given.
    QString present = u"C:\\Present\\"_s;
    EXPECT_TRUE(Lib_Main::CheckFolderFound(present, false));

    QString missing = u"C:\\Nouveau\\Dossier\\"_s;
    EXPECT_TRUE(Lib_Main::CheckFolderFound(missing, false));
    EXPECT_TRUE(QFileInfo(site.native(missing)).isDir());
    EXPECT_EQ(missing, u"C:\\Nouveau\\Dossier\\"_s);

    // The answer holds for the rest of the run, also once the folder is gone; the same folder
    // written with another case or without its "\" is the same folder.
    QDir(site.native(u"C:\\Present"_s)).removeRecursively();
    QString again = u"c:\\present"_s;
    EXPECT_TRUE(Lib_Main::CheckFolderFound(again, false));

    // Text made only of blanks is refused instead of being made into a folder.
    QString blank = u"   "_s;
    EXPECT_FALSE(Lib_Main::CheckFolderFound(blank, false));
}

TEST_F(CheckFolderFoundTest, FolderThatCannotBeMadeIsMissingAndStaysSo) {
    // A file stands where the folder should be made.
    site.writeFile(u"C:\\Bloque"_s, "x");
    QString blocked = u"C:\\Bloque\\Sons\\"_s;
    EXPECT_FALSE(Lib_Main::CheckFolderFound(blocked, false));
    // The obstacle is removed and the folder really made, so a fresh look at the disk would answer
    // true. The false below can only be the remembered answer.
    QFile::remove(site.native(u"C:\\Bloque"_s));
    QDir().mkpath(site.native(blocked));
    EXPECT_FALSE(Lib_Main::CheckFolderFound(blocked, false));
}

TEST_F(CheckFolderFoundTest, ShorterTextOfAFoundFolderIsNotTakenAsFound) {
    QDir().mkpath(site.native(u"C:\\Sons\\Jingles"_s));
    QString found = u"C:\\Sons\\Jingles\\"_s;
    ASSERT_TRUE(Lib_Main::CheckFolderFound(found, false));
    // "C:\Sons\J" is part of the text of the found folder but is a file, not a folder.
    site.writeFile(u"C:\\Sons\\J"_s, "x");
    // The file at this path keeps the folder from being created. Without it the function would
    // make "C:\Sons\J" and answer true, whether or not it had confused the two names.
    QString part = u"C:\\Sons\\J"_s;
    EXPECT_FALSE(Lib_Main::CheckFolderFound(part, false));
}

TEST_F(CheckFolderFoundTest, ReplacesAMissingLocalFolderByTheSuiteConfigurationFolder) {
    QString folder = u"C:\\Absent\\Config\\"_s;
    // A file named "Absent" blocks the creation of the folder below it. Only then does the second
    // argument, true, bring in the replacement, which is written back into the variable and
    // created on disk.
    site.writeFile(u"C:\\Absent"_s, "x");
    EXPECT_TRUE(Lib_Main::CheckFolderFound(folder, true));
    EXPECT_EQ(folder, u"C:\\Tarvik\\Config\\"_s);
    EXPECT_TRUE(QFileInfo(site.native(folder)).isDir());
}

} // namespace
