/*
 * Tests how BTr_Ouverture opens the data files a site asks for, with the real record engine
 * working on a base built for each test. A test builds the base, marks the wanted files in
 * PbIBtrFichierDemande, runs the opening, then checks the open flags, status, history line and
 * message boxes it left. A seam around the engine notes the name in each Open call before passing
 * the call on, so the order of opening and the files skipped can be checked too. The tables are
 * global, so base and request must be in place before the opening runs.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "database/lib_site.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/engine.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;
namespace db = Lib_Data_BTRieve;

namespace {

class BtrOpeningTest : public DatabaseSiteTest {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        DatabaseSiteTest::SetUp();
        Lib_Public::PbSDossierConfig[0] = kConfig;
        Lib_Public::PbSDossierData[0] = kData;
        // Every open call is noted, then passed to the real engine.
        seams.set(&platform::btrieve::setEngineForTests,
                  [this](int16_t operation, platform::btrieve::PositionBlock& bloc,
                         QByteArray& recordData, int32_t& length, QByteArray& key,
                         int16_t keyLength, int16_t keyNo) -> int16_t {
                      // An Open call carries the file's path in its key buffer, so the key is the
                      // name to note. Other operations pass through without leaving a trace in the
                      // list.
                      if (operation == platform::btrieve::op::Open) {
                          openings << platform::win::fromAnsi(key);
                      }
                      return platform::btrieve::RecordEngine::instance().call(
                          operation, bloc, recordData, length, key, keyLength, keyNo);
                  });
    }

    static void request(int16_t station = 1) {
        // The mark -1 means that the station wants the file. It is set apart from the open flag,
        // so a wanted file that failed to open can still be told from one nobody asked for.
        for (const int16_t f : Lib_Site::kRequiredFiles) {
            db::PbIBtrFichierDemande[0][static_cast<std::size_t>(f)]
                                    [static_cast<std::size_t>(station)] = -1;
        }
    }

    // Selector 0 takes all wanted files, -n takes file n alone, and -999 stands for file 0, which
    // has no negative of its own. Station -1 means all stations.
    static bool openFiles(int16_t selector = 0, int16_t station = -1, QString dossier = {}) {
        return db::BTr_Ouverture(0, selector, dossier, station);
    }

    static bool isOpen(int16_t f, int16_t station = 1) {
        return db::PbBBtrFichierOuvert[0][static_cast<std::size_t>(f)]
                                      [static_cast<std::size_t>(station)];
    }

    // The file names opened, in order.
    QStringList openedNames() const {
        QStringList names;
        for (const QString& o : openings) {
            // Cuts the length of kData from the front and the closing blank from the end, so it
            // fits only paths under kData. A test that opens another folder has to trim the full
            // paths itself.
            names << o.mid(kData.size()).trimmed();
        }
        return names;
    }

    QStringList openings;
};

} // namespace

TEST_F(BtrOpeningTest, OpensEveryWantedFileInOrderAndCreatesThePodcastFiles) {
    buildBase(kConfig, kData);
    request();

    EXPECT_TRUE(openFiles());

    // The whole list is compared, so an extra, repeated or misplaced open fails as well as a
    // missing one. The files come in ascending number.
    EXPECT_EQ(openedNames(), (QStringList{u"VEDI000.bt6"_s, u"VEDIA20.bt6"_s, u"VEDIA21.bt6"_s,
                                          u"VEDIA22.bt6"_s, u"VEDIA24.bt6"_s, u"VEDIA26.bt6"_s,
                                          u"VEDIA27.bt6"_s, u"VEDIA28.bt6"_s, u"VEDIA29.bt6"_s,
                                          u"VediA43.bt6"_s, u"VediA44.bt6"_s, u"VediA45.bt6"_s}));
    EXPECT_TRUE(openings.first().endsWith(u".bt6 "_s)) << "the blank ends the name";
    const platform::btrieve::PositionBlock never{};
    for (const int16_t f : Lib_Site::kRequiredFiles) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(isOpen(f));
        // The engine fills the position block at the open, and later calls on the file hand it
        // back. A block that is still all zero was never filled.
        EXPECT_NE(db::PbSBtrBlocPosition[0][static_cast<std::size_t>(f)][1], never);
    }
    // File 23 is not among the names expected above, so its flag must stay down.
    EXPECT_FALSE(isOpen(23));
    EXPECT_EQ(db::PbIBtrLngEnregistrement[20], 100);
    EXPECT_EQ(db::PbIBtrLngEnregistrement[44], 4000);
    for (const char16_t* name : {u"VediA43.bt6", u"VediA44.bt6", u"VediA45.bt6"}) {
        EXPECT_TRUE(QFileInfo::exists(site.native(kData + QString::fromUtf16(name))));
    }
    const QString descriptions = platform::win::fromAnsi(site.readFile(kConfig + u"ZB_BTR.ini"_s));
    // The podcast files need their sections in ZB_BTR.ini as well as the files themselves, since
    // record length and keys are described there.
    for (const char16_t* section : {u"[FIC_Vedi043]", u"[FIC_Vedi044]", u"[FIC_Vedi045]"}) {
        EXPECT_TRUE(descriptions.contains(QString::fromUtf16(section)));
    }
    EXPECT_TRUE(msgBoxes.empty());
}

TEST_F(BtrOpeningTest, MissingFileStopsTheOpeningAndASecondCallResumesThere) {
    // File 21 is left out of the base, so the opening gets through 0 and 20 and stops before 22.
    buildBase(kConfig, kData, {21});
    request();

    EXPECT_FALSE(openFiles());

    EXPECT_EQ(db::PbIBtrStatus, 12);
    // Only two names were noted although the status is 12: the missing file is found before any
    // Open call is made for it.
    EXPECT_EQ(openedNames(), (QStringList{u"VEDI000.bt6"_s, u"VEDIA20.bt6"_s}));
    EXPECT_TRUE(isOpen(20));
    EXPECT_FALSE(isOpen(21));
    EXPECT_FALSE(isOpen(22));
    const QString path = kData + u"VEDIA21.bt6 "_s;
    // The path stands twice for a missing file: after the bar, and between the brackets where a
    // history line shows the key.
    const QString history = u"File:21 |"_s + path + u" Station:1 OP:00 K:00 ["_s + path + u"]"_s;
    // The status report puts the status in front of the line it shows.
    EXPECT_EQ(db::PbSBtrHistorique[0][0], u"S:12 "_s + history);
    ASSERT_EQ(msgBoxes.size(), 1U);
    EXPECT_EQ(msgBoxes[0].title, u"Lib_Data_Pervasive:OuvertureFichierBTrieve"_s);
    EXPECT_TRUE(msgBoxes[0].prompt.contains(history));

    // A later read of the wanted file that could not be opened: "file not open", reported.
    msgBoxes.clear();
    QString key = u"00000001"_s;
    db::BTRieve(0, platform::btrieve::op::GetFirst, key, 0, 21, 1, u"Test:Lecture"_s);
    EXPECT_EQ(db::PbIBtrStatus, platform::btrieve::status::FileNotOpen);
    // The file was wanted, so the failed read is reported and the program goes on. A file that was
    // never asked for ends the program instead.
    EXPECT_EQ(immediateEnds, 0);
    EXPECT_EQ(msgBoxes.size(), 1U);

    createBaseFile(kData + u"VEDIA21.bt6"_s);
    openings.clear();
    EXPECT_TRUE(openFiles());
    EXPECT_EQ(openedNames().first(), u"VEDIA21.bt6"_s);
    // Twelve files are wanted and files 0 and 20 are still open from the first call, which leaves
    // ten.
    EXPECT_EQ(openedNames().size(), 10);
    EXPECT_FALSE(openedNames().contains(u"VEDI000.bt6"_s));
}

TEST_F(BtrOpeningTest, HistoryOfARefusedOpenHasNoPath) {
    buildBase(kConfig, kData);
    // The file exists, so this open does reach the engine, which refuses the content. The status
    // is therefore something other than 12, and the history line lacks the part with the bar and
    // the path.
    site.writeFile(kData + u"VEDIA22.bt6"_s, QByteArray("not a database file, only text"));
    request();

    EXPECT_FALSE(openFiles());

    EXPECT_NE(db::PbIBtrStatus, 0);
    EXPECT_NE(db::PbIBtrStatus, 12);
    EXPECT_TRUE(isOpen(21));
    EXPECT_FALSE(isOpen(24));
    const QString path = kData + u"VEDIA22.bt6 "_s;
    EXPECT_EQ(db::PbSBtrHistorique[0][0],
              u"S:%1 File:22 Station:1 OP:00 K:00 ["_s.arg(db::PbIBtrStatus) + path + u"]"_s);
}

TEST_F(BtrOpeningTest, SelectorsChooseFilesAndStations) {
    buildBase(kConfig, kData);
    request();
    struct Case {
        const char* name;
        int16_t file;
        int16_t station;
        QStringList opened;
    };
    // The cases share one state and must run in this order: the first -20 opens file 20, so the
    // second finds it open, makes no call and still answers true. A station that wants nothing is
    // a success too.
    for (const Case& c :
         {Case{"file 0 alone", -999, -1, {u"VEDI000.bt6"_s}},
          Case{"file 44 alone", -44, -1, {u"VediA44.bt6"_s}},
          Case{"station 2 wants nothing", 0, 2, {}},
          Case{"already open", -20, 1, {u"VEDIA20.bt6"_s}}, Case{"already open", -20, 1, {}}}) {
        SCOPED_TRACE(c.name);
        openings.clear();
        EXPECT_TRUE(openFiles(c.file, c.station));
        EXPECT_EQ(openedNames(), c.opened);
    }
    // File 21 was wanted, but no selector above named it, so being wanted is not enough to get it
    // opened.
    EXPECT_FALSE(isOpen(21));
}

TEST_F(BtrOpeningTest, AFileForAllStationsServesEachStationAndAnyFolderCanBeGiven) {
    // The base lies outside the configured data folder, which stays kData. The files can be found
    // only if the folder passed to the call is the one used.
    buildBase(kConfig, u"E:\\Autre\\"_s);
    db::PbIBtrFichierDemande[0][0][1] = -1;
    db::PbIBtrFichierDemande[0][0][2] = -1;
    db::PbIBtrFichierDemande[0][20][2] = -1;

    openings.clear();
    EXPECT_FALSE(openFiles(0, -1, u"E:\\Autre\\"_s)) << "station 2 has no file 20";
    // File 0 is opened once for station 1 and once for station 2, under the same name.
    QStringList names;
    for (const QString& o : openings) {
        names << o.trimmed();
    }
    EXPECT_EQ(names, (QStringList{u"E:\\Autre\\VEDI000.bt6"_s, u"E:\\Autre\\VEDI000.bt6"_s}));
    // The letter after VEDI follows the station: file 20 is VEDIA20 for station 1 and VEDIB20 for
    // station 2. The name of file 0 has no such letter.
    const QString path = u"E:\\Autre\\VEDIB20.bt6 "_s;
    EXPECT_EQ(db::PbSBtrHistorique[0][0],
              u"S:12 File:20 |"_s + path + u" Station:2 OP:00 K:00 ["_s + path + u"]"_s);
}

TEST_F(BtrOpeningTest, FileNamesAreFoundWhateverTheirCase) {
    buildBase(kConfig, kData, {20});
    // The name differs from VEDIA20.bt6 only in case. On a file system that tells case apart, an
    // exact comparison would end in status 12.
    createBaseFile(kData + u"vedia20.BT6"_s);
    db::PbIBtrFichierDemande[0][20][1] = -1;

    EXPECT_TRUE(openFiles());
    EXPECT_TRUE(isOpen(20));
}

TEST_F(BtrOpeningTest, MissingDescriptionStopsAfterTheCurrentFile) {
    buildBase(kConfig, kData);
    // Only the configuration folder changes. The data folder still holds the complete base, so the
    // stop after file 0 comes from the missing description and not from a missing file.
    Lib_Public::PbSDossierConfig[0] = u"C:\\Tarvik\\Vide\\"_s;
    site.writeFile(u"C:\\Tarvik\\Vide\\ZB_BTR.ini"_s,
                   ini({{u"FIC_Vedi000"_s,
                         {{u"Fichier"_s, u"VEDI000"_s}, {u"Lng_Enregistrement"_s, u"100"_s}}}}));
    request();

    EXPECT_FALSE(openFiles());
    EXPECT_TRUE(isOpen(0));
    EXPECT_EQ(openedNames(), QStringList{u"VEDI000.bt6"_s});
    EXPECT_FALSE(isOpen(22));
}

TEST_F(BtrOpeningTest, ASecondStartKeepsThePodcastFilesAndTheirRecords) {
    buildBase(kConfig, kData);
    request();
    ASSERT_TRUE(openFiles());
    const QByteArray descriptions = site.readFile(kConfig + u"ZB_BTR.ini"_s);

    // The record window's road: insert an episode with the block and data length kept.
    QByteArray& image = db::recordImage(44);
    // Blanks the whole record first, so that nothing from earlier use of the buffer is stored
    // behind the code.
    image.fill(' ');
    image.replace(0, 8, "ART00001");
    int32_t length = db::PbIBtrLngEnregistrement[44];
    QByteArray key("ART00001");
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Insert, db::PbSBtrBlocPosition[0][44][1], image,
                      length, key, 8, 0),
              0);

    // A new start of the program on the same base.
    const auto requested = db::PbIBtrFichierDemande;
    TearDown();
    SetUp();
    db::PbIBtrFichierDemande = requested;
    ASSERT_TRUE(openFiles());

    // One record left shows that file 44 was opened and not created again. The description file
    // must also be the same byte for byte.
    EXPECT_EQ(countRecords(kData + u"VediA44.bt6"_s, 4000), 1);
    EXPECT_EQ(site.readFile(kConfig + u"ZB_BTR.ini"_s), descriptions);
    EXPECT_EQ(QDir(site.native(kData)).entryList({u"*.bt6"_s}, QDir::Files).size(), 12);
}

TEST_F(BtrOpeningTest, SelectionsOutsideTheTablesOpenNothing) {
    buildBase(kConfig, kData);
    request();
    struct Case {
        const char* name;
        int16_t zone;
        int16_t file;
        int16_t station;
    };
    // The file number is the selector negated, and -32768 has no positive counterpart in int16_t,
    // whose largest value is 32767. Station 0 is refused here, although BTRieve takes it as
    // station 1.
    for (const Case& c : {Case{"zone 8", 8, 0, -1}, Case{"zone -1", -1, 0, -1},
                          Case{"file 51", 0, -51, -1}, Case{"file -32768", 0, -32768, -1},
                          Case{"station 0", 0, 0, 0}, Case{"station 11", 0, 0, 11}}) {
        SCOPED_TRACE(c.name);
        QString dossier;
        int16_t station = c.station;
        EXPECT_FALSE(db::BTr_Ouverture(c.zone, c.file, dossier, station));
    }
    int32_t length = 100;
    // The inner function is called directly with file 51, so it has to check the range itself and
    // not rely on BTr_Ouverture.
    EXPECT_FALSE(
        db::OuvertureFichierBTrieve(0, 51, kData + u"VEDI000.bt6 "_s, length, 1, 0, kData));
    EXPECT_TRUE(openings.isEmpty());
}

TEST_F(BtrOpeningTest, WithoutTheDescriptionOfFileZeroNothingIsOpened) {
    buildBase(kConfig, kData);
    QString text = platform::win::fromAnsi(site.readFile(kConfig + u"ZB_BTR.ini"_s));
    // Renaming the section keeps its keys in the file but makes the description of file 0
    // impossible to find. File 20 is still described, yet it must not be opened either.
    site.writeFile(kConfig + u"ZB_BTR.ini"_s,
                   platform::win::toAnsi(text.replace(u"[FIC_Vedi000]"_s, u"[Autre]"_s)));
    request();

    EXPECT_FALSE(openFiles());

    EXPECT_TRUE(openings.isEmpty());
    EXPECT_FALSE(isOpen(0));
    EXPECT_FALSE(isOpen(20));
    ASSERT_EQ(msgBoxes.size(), 3U);
    EXPECT_EQ(msgBoxes[0].prompt, u"Clé non trouvée:FIC_Vedi000"_s);
}

// A first start killed while it wrote the description of file 44 left the section with its first
// keys only: the next start completes it, creates the file with its keys and opens it.
TEST_F(BtrOpeningTest, ABuiltInDescriptionLeftHalfWrittenIsCompletedBeforeTheCreate) {
    buildBase(kConfig, kData);
    const QString iniFile = kConfig + u"ZB_BTR.ini"_s;
    QByteArray ini = site.readFile(iniFile);
    ini += "[FIC_Vedi044]\r\nLibelle=Podcast: Articles des Emissions\r\nFichier=VEDI044\r\n"
           "Dossier=O\r\nCompression=N\r\n";
    site.writeFile(iniFile, ini);
    request();

    EXPECT_TRUE(openFiles());

    EXPECT_TRUE(msgBoxes.empty());
    EXPECT_TRUE(isOpen(44));
    EXPECT_EQ(db::PbIBtrLngEnregistrement[44], 4000);
    // None of these three keys was in the half-written section, so the values can only come from
    // its completion.
    for (const auto& [key, value] :
         {std::pair{u"Lng_Enregistrement"_s, u"4000"_s}, std::pair{u"Nb_Cle"_s, u"3"_s},
          std::pair{u"CLE_02"_s, u"POS:0030 LNG:0060 FLG:1027"_s}}) {
        EXPECT_EQ(Lib_Main::LectureIni(iniFile, u"FIC_Vedi044"_s, key, QString()), value)
            << key.toStdString();
    }
    // The file has the three keys of the description: the third orders by title.
    platform::btrieve::PositionBlock bloc{};
    QByteArray recordData(4000, ' ');
    QByteArray key = platform::win::toAnsi(site.native(kData + u"VediA44.bt6"_s)) + ' ';
    int32_t length = 4000;
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Open, bloc, recordData, length, key, 255, 0), 0);
    key = QByteArray(255, ' ');
    // Keys count from 0, so CLE_02 is key number 2. On the empty file that number answers end of
    // file, which means the key exists, while number 3 is refused: the file has exactly three
    // keys.
    EXPECT_EQ(BTRCALL(platform::btrieve::op::GetFirst, bloc, recordData, length, key, 255, 2),
              platform::btrieve::status::EndOfFile);
    EXPECT_EQ(BTRCALL(platform::btrieve::op::GetFirst, bloc, recordData, length, key, 255, 3),
              platform::btrieve::status::InvalidKeyNumber);
}
