/*
 * Runs the start-up steps of several modules one after the other on a complete simulated site and
 * checks the state they leave together. buildSite writes the configuration files and the database
 * files; started then calls the steps, whose results pass from one to the next through globals.
 * The tests look at the requested and open flags of the database files, the sound folders, and
 * what a second start or a missing file changes.
 */
#include <QFile>
#include <QFileInfo>

#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_dossiers.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;
namespace db = Lib_Data_BTRieve;

namespace {

class SiteStartTest : public DatabaseSiteTest {
protected:
    // A whole one-base site: suite configuration, base system file, folder file, descriptions
    // and the suite's database files.
    void buildSite() {
        site.writeFile(u"C:\\Tarvik\\Settings\\TK7_Config.ini"_s,
                       ini({{u"Site"_s, {{u"NbBase"_s, u"1"_s}}},
                            {u"Base_01"_s, {{u"Dossier_Config_Global"_s, kConfig}}}}));
        site.writeFile(kConfig + u"TK7_Systeme.ini"_s,
                       ini({{u"Base_01"_s, {{u"Lib"_s, u"Radio"_s}, {u"Dossier_Data"_s, kData}}}}));
        site.writeFile(kConfig + u"ZB_SYS.ini"_s,
                       ini({{u"Repertoires"_s,
                             {{u"REPLOCAL"_s, u"C:\\Tarvik\\Local\\"_s}, {u"REPBTR"_s, kData}}},
                            {u"Repertoire_Station_001"_s, {{u"000_00"_s, u"O,D:\\Musique"_s}}}}));
        buildBase(kConfig, kData);
    }

    // The start-up steps of these modules in the main window's order.
    void started() {
        // -1 asks for the folders of all bases instead of a single one.
        int16_t all = -1;
        Lib_Site::InitGeneralPath(all);
        Lib_Site::InitGeneralSite();
        Lib_Dossiers::InitGeneralConfig(0);
        Lib_Dossiers::InitGeneralDossiers(0);
        Lib_Site::InitGeneralDonnees(0);
        bool cancel = false;
        Lib_Site::InitGeneralSettings(0, cancel);
        EXPECT_FALSE(cancel);
    }
};

} // namespace

TEST_F(SiteStartTest, AStartOpensTheBaseAndASecondStartKeepsItsPodcastRecords) {
    buildSite();
    // Cleared so that the 1 expected after the start can only come from the start itself.
    Lib_Public::PbLNoStation[0] = 0;

    started();

    EXPECT_EQ(Lib_Public::PbLNoStation[0], 1);
    EXPECT_EQ(Lib_Public::PbSDossierConfig[0], kConfig);
    EXPECT_EQ(Lib_Public::PbSDossierData[0], kData);
    for (int16_t f = 0; f < db::kFileCount; ++f) {
        // Each file number is checked both ways: a required file must be requested (-1) and open,
        // any other must be neither.
        const bool wanted =
            std::find(Lib_Site::kRequiredFiles.begin(), Lib_Site::kRequiredFiles.end(), f) !=
            Lib_Site::kRequiredFiles.end();
        SCOPED_TRACE(f);
        EXPECT_EQ(db::PbIBtrFichierDemande[0][static_cast<std::size_t>(f)][1], wanted ? -1 : 0);
        EXPECT_EQ(db::PbBBtrFichierOuvert[0][static_cast<std::size_t>(f)][1], wanted);
    }
    EXPECT_EQ(Lib_Sons::PbSDossierSon[0][0][0], u"D:\\Musique\\"_s);
    // This sound folder is not in ZB_SYS.ini; it is derived from the local folder REPLOCAL.
    EXPECT_EQ(Lib_Sons::PbSDossierSon[0][8][0], u"C:\\Tarvik\\Local\\Sons_Recorder\\"_s);
    EXPECT_TRUE(msgBoxes.empty());

    ASSERT_EQ(insertRecord(kData + u"VediA43.bt6"_s, 4000, "POD00001"), 0);
    // A copy, taken before TearDown, to compare the second start with the first.
    const auto requested = db::PbIBtrFichierDemande;
    // Ending and setting up the fixture again plays a program restart. buildSite is not called
    // again, so the second start meets the files left by the first.
    TearDown();
    SetUp();
    started();

    EXPECT_TRUE(db::PbBBtrFichierOuvert[0][43][1]);
    // The record is still there, so the start opened the existing file 43 and did not create it
    // anew.
    EXPECT_EQ(countRecords(kData + u"VediA43.bt6"_s, 4000), 1);
    EXPECT_EQ(db::PbIBtrFichierDemande, requested);
}

TEST_F(SiteStartTest, AMissingSuiteFileStopsTheOpeningButNotTheStart) {
    buildSite();
    QFile::remove(site.native(kData + u"VEDIA21.bt6"_s));

    started();

    // The files are opened in order: 20 is open, 21 fails, and file 43, which the start would
    // create, is not reached.
    EXPECT_TRUE(db::PbBBtrFichierOuvert[0][20][1]);
    EXPECT_FALSE(db::PbBBtrFichierOuvert[0][21][1]);
    EXPECT_FALSE(QFileInfo::exists(site.native(kData + u"VediA43.bt6"_s)));
    // 12 is the engine's status for a file not found.
    EXPECT_EQ(db::PbIBtrStatus, 12);
    EXPECT_EQ(Lib_Sons::PbSDossierSon[0][0][0], u"D:\\Musique\\"_s) << "the start went on";
}
