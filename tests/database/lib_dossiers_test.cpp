/*
 * Checks how the folders of a zone are worked out from the configuration files, stored in the
 * Lib_Public globals, created on disk and logged. A test writes its ini files into the simulated
 * site, runs InitGeneralDossiers or InitGeneralConfig, then compares the globals, the folders and
 * the log lines. The files must be written before the call, because they are read during it.
 * Values named Mauvais stand where a wrong choice of section would pick them up.
 */
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/lib_main_systeme.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "database/lib_dossiers.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;
namespace pub = Lib_Public;

namespace {

class DossiersTest : public DatabaseSiteTest {
protected:
    // Zone 0 gets the folder in which writeZbSys puts ZB_SYS.ini; without it the tests' values
    // would not be found.
    void SetUp() override {
        DatabaseSiteTest::SetUp();
        pub::PbSDossierConfig[0] = kConfig;
    }

    void writeZbSys(const std::vector<Section>& sections) {
        site.writeFile(kConfig + u"ZB_SYS.ini"_s, ini(sections));
    }

    // The Windows path is mapped to its place under the simulated site first; a plain file of that
    // name does not count.
    bool exists(const QString& dossier) const { return QFileInfo(site.native(dossier)).isDir(); }

    // The free-space line's text after its label, for the drive given.
    QString freeSpace(const QString& drive) const {
        // Several runs may have logged the same drive, so the last line counts. An empty result
        // means no line at all, which some tests expect.
        const QStringList l = logLinesStartingWith(u"Free space for "_s + drive + u": "_s);
        return l.isEmpty() ? QString() : l.last();
    }
};

// The drive takes three characters, as in C:\. The number is in French form: digits grouped by a
// blank, a no-break space or a narrow no-break space, then a comma and two decimals, as in 1
// 234,56 Go.
const QRegularExpression
    kFrenchSize(u"^Free space for .{3}: \\d[\\d \\x{00A0}\\x{202F}]*,\\d\\d (Ko|Mo|Go|To)$"_s);

} // namespace

TEST_F(DossiersTest, WithoutSuiteFolderFileEveryFolderHasItsDefault) {
    Lib_Dossiers::InitGeneralDossiers(0);

    EXPECT_EQ(pub::PbSDossierLocal[0], u"C:\\Tarvik\\"_s);
    EXPECT_EQ(pub::PbSDossierSonLocal[0], u"C:\\Tarvik\\Serveur_Sons\\Feedmill\\00\\"_s);
    // The last number in these paths is the zone on two digits, 00 here and 03 for zone 3.
    EXPECT_EQ(pub::PbSDossierFTPUpload[0], u"C:\\Tarvik\\Serveur_FTP\\Feedmill\\00\\Upload\\"_s);
    EXPECT_EQ(pub::PbSDossierIniLocal[0], u"C:\\Tarvik\\Serveur_Ini\\Feedmill\\00\\"_s);
    EXPECT_EQ(pub::PbSDossierData[0], u"C:\\BTRieve\\Data\\"_s);
    EXPECT_EQ(pub::PbSDossierLog, u"C:\\AudioLog\\Histo_TK7_Feedmill\\"_s);
    EXPECT_EQ(pub::PbSDossierPartage[0], u"C:\\Tarvik\\"_s);
    EXPECT_EQ(pub::PbSDossierBlocNotes[0], u"C:\\Tarvik\\"_s);

    for (const QString& d : {pub::PbSDossierSonLocal[0], pub::PbSDossierFTPUpload[0],
                             pub::PbSDossierIniLocal[0], pub::PbSDossierLog}) {
        EXPECT_TRUE(exists(d)) << d.toStdString();
    }
    EXPECT_FALSE(exists(pub::PbSDossierData[0])) << "the database folder is never created";

    const QStringList expected = {
        u"Local_Folder: C:\\Tarvik\\"_s,
        u"Local_Sound_Folder: C:\\Tarvik\\Serveur_Sons\\Feedmill\\00\\"_s,
        u"Local_FTP_Folder_Upload: C:\\Tarvik\\Serveur_FTP\\Feedmill\\00\\Upload\\"_s,
        u"Local_INI_Folder: C:\\Tarvik\\Serveur_Ini\\Feedmill\\00\\"_s,
        u"Data_Folder: C:\\BTRieve\\Data\\"_s,
        u"Log_Tech_Folder: C:\\AudioLog\\Histo_TK7_Feedmill\\"_s,
        u"Folder_Shared: C:\\Tarvik\\"_s,
        u"Folder_Bloc_Notes: C:\\Tarvik\\"_s,
    };
    // Each line once, in this order, with the zone in the first context column.
    QStringList lines;
    for (const QString& l : logLines()) {
        // The prefix is six characters long, hence mid(6). Other log lines are left out, but a
        // repeated or misplaced expected line stays in the list and makes the comparison fail.
        if (l.startsWith(u"0: : :"_s) && expected.contains(l.mid(6))) {
            lines << l.mid(6);
        }
    }
    EXPECT_EQ(lines, expected);
    // Without a sound root in the settings its line is left out altogether, not logged with an
    // empty value.
    EXPECT_TRUE(logLinesStartingWith(u"Specific_Local_Sound_Folder: "_s).isEmpty());
    EXPECT_TRUE(kFrenchSize.match(freeSpace(u"C:\\"_s)).hasMatch())
        << freeSpace(u"C:\\"_s).toStdString();
    EXPECT_TRUE(logContains(freeSpace(u"C:\\"_s), -1)) << "no zone in its first column";
}

TEST_F(DossiersTest, EachFolderKeyFollowsItsOwnUncFlag) {
    // Only the exact text ON selects Repertoires_UNC. REPLOCAL has "on" and REPPARTAGE has no
    // flag, so both come from Repertoires, while REPBTR and REPLOG come from the UNC section.
    writeZbSys({{u"UNC_Actif"_s,
                 {{u"REPBTR"_s, u"ON"_s}, {u"REPLOG"_s, u"ON"_s}, {u"REPLOCAL"_s, u"on"_s}}},
                {u"Repertoires"_s,
                 {{u"REPLOCAL"_s, u"D:\\Local"_s},
                  {u"REPBTR"_s, u"D:\\Mauvais\\"_s},
                  {u"REPLOG"_s, u"D:\\Mauvais\\"_s},
                  {u"REPPARTAGE"_s, u"D:\\Partage"_s},
                  {u"REPBLOCNOTES"_s, u"D:\\Notes"_s}}},
                {u"Repertoires_UNC"_s,
                 {{u"REPLOCAL"_s, u"D:\\Mauvais\\"_s},
                  {u"REPBTR"_s, u"E:\\Data"_s},
                  {u"REPLOG"_s, u"E:\\Logs\\"_s},
                  {u"REPPARTAGE"_s, u"D:\\Mauvais\\"_s}}}});

    Lib_Dossiers::InitGeneralDossiers(0);

    EXPECT_EQ(pub::PbSDossierLocal[0], u"D:\\Local\\"_s);
    EXPECT_EQ(pub::PbSDossierData[0], u"E:\\Data\\"_s);
    // The log folder read from the file is a root; the suite's own subfolder is still added to it.
    EXPECT_EQ(pub::PbSDossierLog, u"E:\\Logs\\Histo_TK7_Feedmill\\"_s);
    EXPECT_EQ(pub::PbSDossierPartage[0], u"D:\\Partage\\"_s);
    EXPECT_EQ(pub::PbSDossierBlocNotes[0], u"D:\\Notes"_s) << "taken as stored";
    EXPECT_TRUE(exists(u"D:\\Notes"_s));
    EXPECT_TRUE(exists(u"D:\\Partage\\"_s));
    EXPECT_TRUE(logContains(u"Folder_Bloc_Notes: D:\\Notes"_s));
    // The free space is measured on the drive of the local folder, which is now D.
    EXPECT_FALSE(freeSpace(u"D:\\"_s).isEmpty());
}

TEST_F(DossiersTest, ASpecificSoundRootMovesTheSoundFoldersAndTheFreeSpaceDrive) {
    pub::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    site.writeFile(pub::NomFichierSettings(QString(), u".Ini"_s),
                   ini({{u"Dossier"_s, {{u"SonLocal_0"_s, u"E:\\Sons\\"_s}}}}));

    Lib_Dossiers::InitGeneralDossiers(0);

    EXPECT_TRUE(logContains(u"Specific_Local_Sound_Folder: E:\\Sons\\"_s));
    // The sound root replaces the local folder for sounds and uploads, with the same subfolders
    // below it; the INI folder stays under the local folder.
    EXPECT_EQ(pub::PbSDossierSonLocal[0], u"E:\\Sons\\Serveur_Sons\\Feedmill\\00\\"_s);
    EXPECT_EQ(pub::PbSDossierFTPUpload[0], u"E:\\Sons\\Serveur_FTP\\Feedmill\\00\\Upload\\"_s);
    EXPECT_EQ(pub::PbSDossierIniLocal[0], u"C:\\Tarvik\\Serveur_Ini\\Feedmill\\00\\"_s);
    EXPECT_TRUE(exists(pub::PbSDossierFTPUpload[0]));
    EXPECT_TRUE(kFrenchSize.match(freeSpace(u"E:\\"_s)).hasMatch());
    // One drive is measured, not both: the sound root takes the place of the local folder.
    EXPECT_TRUE(freeSpace(u"C:\\"_s).isEmpty());
}

TEST_F(DossiersTest, OtherZonesLogLessAndHaveNoUploadFolder) {
    Lib_Dossiers::InitGeneralDossiers(3);

    EXPECT_EQ(pub::PbSDossierSonLocal[3], u"C:\\Tarvik\\Serveur_Sons\\Feedmill\\03\\"_s);
    EXPECT_TRUE(pub::PbSDossierFTPUpload[3].isEmpty());
    // The same folder line is logged for zone 0, so the zone column is what tells the two apart.
    EXPECT_FALSE(logContains(u"Local_Folder: C:\\Tarvik\\"_s, 3));
    EXPECT_FALSE(logContains(u"Log_Tech_Folder: C:\\AudioLog\\Histo_TK7_Feedmill\\"_s, 3));
    EXPECT_TRUE(logContains(u"Data_Folder: C:\\BTRieve\\Data\\"_s, 3));
}

TEST_F(DossiersTest, ALocalFolderOnAnotherComputerIsUsedUnchanged) {
    writeZbSys({{u"Repertoires"_s, {{u"REPLOCAL"_s, u"\\\\AUTRE\\Partage\\Local"_s}}}});

    Lib_Dossiers::InitGeneralDossiers(0);

    EXPECT_EQ(pub::PbSDossierLocal[0], u"\\\\AUTRE\\Partage\\Local\\"_s);
    // The "drive" is simply the first three characters of the path, here two backslashes and the A
    // of AUTRE.
    EXPECT_FALSE(freeSpace(u"\\\\A"_s).isEmpty());
}

TEST_F(DossiersTest, ConfigurationFolderComesFromTheSuiteConfigurationForEveryBlankZone) {
    // One zone keeps a folder of its own, to show that filling the blank zones does not overwrite
    // a value already set.
    pub::PbSDossierConfig.fill(QString());
    pub::PbSDossierConfig[5] = u"F:\\Cinq\\"_s;
    site.writeFile(u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s,
                   ini({{u"Site"_s, {{u"Dossier_Config_Global"_s, u"D:\\Base2\\Config"_s}}}}));

    // The call names zone 0, yet zone 7 is filled as well.
    Lib_Dossiers::InitGeneralConfig(0);

    EXPECT_EQ(pub::PbSDossierConfig[0], u"D:\\Base2\\Config"_s) << "used exactly as stored";
    EXPECT_EQ(pub::PbSDossierConfig[7], u"D:\\Base2\\Config"_s);
    EXPECT_EQ(pub::PbSDossierConfig[5], u"F:\\Cinq\\"_s);
}

TEST_F(DossiersTest, FoldersOnAShareOfThisComputerBecomeLocal) {
    const QString computer = Lib_Main::ComputerName();
    // With an empty name the share below would not name this computer, and the test would prove
    // nothing.
    ASSERT_FALSE(computer.isEmpty());
    // This file stands in for the system's list of shares: the share Donnees of this computer is
    // the folder D:\Partage.
    site.writeFile(u"C:\\Windows\\Registry\\Shares.ini"_s,
                   ini({{u"Shares"_s, {{computer + u"\\Donnees"_s, u"D:\\Partage"_s}}}}));
    // The name is in lower case here and as the system gives it in the list, so the match must
    // ignore case.
    const QString share = u"\\\\"_s + computer.toLower() + u"\\Donnees\\"_s;
    writeZbSys({{u"UNC_Actif"_s, {{u"REPBTR"_s, u"ON"_s}, {u"REPLOCAL"_s, u"ON"_s}}},
                {u"Repertoires_UNC"_s,
                 {{u"REPBTR"_s, share + u"Base"_s},
                  {u"REPLOCAL"_s, share + u"Local"_s},
                  {u"REPPARTAGE"_s, share + u"Mauvais"_s}}},
                {u"Repertoires"_s, {{u"REPPARTAGE"_s, share + u"Commun"_s}}}});

    Lib_Dossiers::InitGeneralDossiers(0);

    // The share's root is replaced and the rest kept: \\computer\Donnees\Base becomes
    // D:\Partage\Base, then gets its closing backslash.
    EXPECT_EQ(pub::PbSDossierData[0], u"D:\\Partage\\Base\\"_s);
    EXPECT_EQ(pub::PbSDossierPartage[0], u"D:\\Partage\\Commun\\"_s);
    EXPECT_EQ(pub::PbSDossierLocal[0], share + u"Local\\"_s) << "the local folder stays as read";
}
