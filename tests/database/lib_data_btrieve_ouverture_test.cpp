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

const QString kConfig = u"C:\\Tarvik\\Config\\"_s;
const QString kData = u"D:\\TK_Data\\"_s;

class OuvertureTest : public DatabaseSiteTest {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override {
        DatabaseSiteTest::SetUp();
        Lib_Public::PbSDossierConfig[0] = kConfig;
        Lib_Public::PbSDossierData[0] = kData;
        // Every open call is noted, then passed to the real engine.
        seams.set(&platform::btrieve::setEngineForTests,
                  [this](int16_t operation, platform::btrieve::PositionBlock& bloc,
                         QByteArray& donnees, int32_t& longueur, QByteArray& cle,
                         int16_t longueurCle, int16_t noCle) -> int16_t {
                      if (operation == platform::btrieve::op::Open) {
                          ouvertures << platform::win::fromAnsi(cle);
                      }
                      return platform::btrieve::RecordEngine::instance().call(
                          operation, bloc, donnees, longueur, cle, longueurCle, noCle);
                  });
    }

    static void demande(int16_t station = 1) {
        for (const int16_t f : Lib_Site::kFichiersDemandes) {
            db::PbIBtrFichierDemande[0][static_cast<std::size_t>(f)]
                                    [static_cast<std::size_t>(station)] = -1;
        }
    }

    static bool ouvre(int16_t selecteur = 0, int16_t station = -1, QString dossier = {}) {
        return db::BTr_Ouverture(0, selecteur, dossier, station);
    }

    static bool estOuvert(int16_t f, int16_t station = 1) {
        return db::PbBBtrFichierOuvert[0][static_cast<std::size_t>(f)]
                                      [static_cast<std::size_t>(station)];
    }

    // The file names opened, in order.
    QStringList nomsOuverts() const {
        QStringList noms;
        for (const QString& o : ouvertures) {
            noms << o.mid(kData.size()).trimmed();
        }
        return noms;
    }

    QStringList ouvertures;
};

} // namespace

TEST_F(OuvertureTest, OpensEveryWantedFileInOrderAndCreatesThePodcastFiles) {
    construitBase(kConfig, kData);
    demande();

    EXPECT_TRUE(ouvre());

    EXPECT_EQ(nomsOuverts(), (QStringList{u"VEDI000.bt6"_s, u"VEDIA20.bt6"_s, u"VEDIA21.bt6"_s,
                                          u"VEDIA22.bt6"_s, u"VEDIA24.bt6"_s, u"VEDIA26.bt6"_s,
                                          u"VEDIA27.bt6"_s, u"VEDIA28.bt6"_s, u"VEDIA29.bt6"_s,
                                          u"VediA43.bt6"_s, u"VediA44.bt6"_s, u"VediA45.bt6"_s}));
    EXPECT_TRUE(ouvertures.first().endsWith(u".bt6 "_s)) << "the blank ends the name";
    const platform::btrieve::PositionBlock jamais{};
    for (const int16_t f : Lib_Site::kFichiersDemandes) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(estOuvert(f));
        EXPECT_NE(db::PbSBtrBlocPosition[0][static_cast<std::size_t>(f)][1], jamais);
    }
    EXPECT_FALSE(estOuvert(23));
    EXPECT_EQ(db::PbIBtrLngEnregistrement[20], 100);
    EXPECT_EQ(db::PbIBtrLngEnregistrement[44], 4000);
    for (const char16_t* nom : {u"VediA43.bt6", u"VediA44.bt6", u"VediA45.bt6"}) {
        EXPECT_TRUE(QFileInfo::exists(site.native(kData + QString::fromUtf16(nom))));
    }
    const QString descriptions = platform::win::fromAnsi(site.readFile(kConfig + u"ZB_BTR.ini"_s));
    for (const char16_t* section : {u"[FIC_Vedi043]", u"[FIC_Vedi044]", u"[FIC_Vedi045]"}) {
        EXPECT_TRUE(descriptions.contains(QString::fromUtf16(section)));
    }
    EXPECT_TRUE(msgBoxes.empty());
}

TEST_F(OuvertureTest, MissingFileStopsTheOpeningAndASecondCallResumesThere) {
    construitBase(kConfig, kData, {21});
    demande();

    EXPECT_FALSE(ouvre());

    EXPECT_EQ(db::PbIBtrStatus, 12);
    EXPECT_EQ(nomsOuverts(), (QStringList{u"VEDI000.bt6"_s, u"VEDIA20.bt6"_s}));
    EXPECT_TRUE(estOuvert(20));
    EXPECT_FALSE(estOuvert(21));
    EXPECT_FALSE(estOuvert(22));
    const QString chemin = kData + u"VEDIA21.bt6 "_s;
    const QString historique =
        u"File:21 |"_s + chemin + u" Station:1 OP:00 K:00 ["_s + chemin + u"]"_s;
    // The status report puts the status in front of the line it shows.
    EXPECT_EQ(db::PbSBtrHistorique[0][0], u"S:12 "_s + historique);
    ASSERT_EQ(msgBoxes.size(), 1U);
    EXPECT_EQ(msgBoxes[0].title, u"Lib_Data_Pervasive:OuvertureFichierBTrieve"_s);
    EXPECT_TRUE(msgBoxes[0].prompt.contains(historique));

    // A later read of the wanted file that could not be opened: "file not open", reported.
    msgBoxes.clear();
    QString cle = u"00000001"_s;
    db::BTRieve(0, platform::btrieve::op::GetFirst, cle, 0, 21, 1, u"Test:Lecture"_s);
    EXPECT_EQ(db::PbIBtrStatus, platform::btrieve::status::FileNotOpen);
    EXPECT_EQ(finsImmediates, 0);
    EXPECT_EQ(msgBoxes.size(), 1U);

    creeFichierBase(kData + u"VEDIA21.bt6"_s);
    ouvertures.clear();
    EXPECT_TRUE(ouvre());
    EXPECT_EQ(nomsOuverts().first(), u"VEDIA21.bt6"_s);
    EXPECT_EQ(nomsOuverts().size(), 10);
    EXPECT_FALSE(nomsOuverts().contains(u"VEDI000.bt6"_s));
}

TEST_F(OuvertureTest, HistoryOfARefusedOpenHasNoPath) {
    construitBase(kConfig, kData);
    site.writeFile(kData + u"VEDIA22.bt6"_s, QByteArray("not a database file, only text"));
    demande();

    EXPECT_FALSE(ouvre());

    EXPECT_NE(db::PbIBtrStatus, 0);
    EXPECT_NE(db::PbIBtrStatus, 12);
    EXPECT_TRUE(estOuvert(21));
    EXPECT_FALSE(estOuvert(24));
    const QString chemin = kData + u"VEDIA22.bt6 "_s;
    EXPECT_EQ(db::PbSBtrHistorique[0][0],
              u"S:%1 File:22 Station:1 OP:00 K:00 ["_s.arg(db::PbIBtrStatus) + chemin + u"]"_s);
}

TEST_F(OuvertureTest, SelectorsChooseFilesAndStations) {
    construitBase(kConfig, kData);
    demande();
    struct Cas {
        const char* nom;
        int16_t fichier;
        int16_t station;
        QStringList ouverts;
    };
    for (const Cas& c :
         {Cas{"file 0 alone", -999, -1, {u"VEDI000.bt6"_s}},
          Cas{"file 44 alone", -44, -1, {u"VediA44.bt6"_s}},
          Cas{"station 2 wants nothing", 0, 2, {}}, Cas{"already open", -20, 1, {u"VEDIA20.bt6"_s}},
          Cas{"already open", -20, 1, {}}}) {
        SCOPED_TRACE(c.nom);
        ouvertures.clear();
        EXPECT_TRUE(ouvre(c.fichier, c.station));
        EXPECT_EQ(nomsOuverts(), c.ouverts);
    }
    EXPECT_FALSE(estOuvert(21));
}

TEST_F(OuvertureTest, AFileForAllStationsServesEachStationAndAnyFolderCanBeGiven) {
    construitBase(kConfig, u"E:\\Autre\\"_s);
    db::PbIBtrFichierDemande[0][0][1] = -1;
    db::PbIBtrFichierDemande[0][0][2] = -1;
    db::PbIBtrFichierDemande[0][20][2] = -1;

    ouvertures.clear();
    EXPECT_FALSE(ouvre(0, -1, u"E:\\Autre\\"_s)) << "station 2 has no file 20";
    QStringList noms;
    for (const QString& o : ouvertures) {
        noms << o.trimmed();
    }
    EXPECT_EQ(noms, (QStringList{u"E:\\Autre\\VEDI000.bt6"_s, u"E:\\Autre\\VEDI000.bt6"_s}));
    const QString chemin = u"E:\\Autre\\VEDIB20.bt6 "_s;
    EXPECT_EQ(db::PbSBtrHistorique[0][0],
              u"S:12 File:20 |"_s + chemin + u" Station:2 OP:00 K:00 ["_s + chemin + u"]"_s);
}

TEST_F(OuvertureTest, FileNamesAreFoundWhateverTheirCase) {
    construitBase(kConfig, kData, {20});
    creeFichierBase(kData + u"vedia20.BT6"_s);
    db::PbIBtrFichierDemande[0][20][1] = -1;

    EXPECT_TRUE(ouvre());
    EXPECT_TRUE(estOuvert(20));
}

TEST_F(OuvertureTest, MissingDescriptionStopsAfterTheCurrentFile) {
    construitBase(kConfig, kData);
    Lib_Public::PbSDossierConfig[0] = u"C:\\Tarvik\\Vide\\"_s;
    site.writeFile(u"C:\\Tarvik\\Vide\\ZB_BTR.ini"_s,
                   ini({{u"FIC_Vedi000"_s,
                         {{u"Fichier"_s, u"VEDI000"_s}, {u"Lng_Enregistrement"_s, u"100"_s}}}}));
    demande();

    EXPECT_FALSE(ouvre());
    EXPECT_TRUE(estOuvert(0));
    EXPECT_EQ(nomsOuverts(), QStringList{u"VEDI000.bt6"_s});
    EXPECT_FALSE(estOuvert(22));
}

TEST_F(OuvertureTest, ASecondStartKeepsThePodcastFilesAndTheirRecords) {
    construitBase(kConfig, kData);
    demande();
    ASSERT_TRUE(ouvre());
    const QByteArray descriptions = site.readFile(kConfig + u"ZB_BTR.ini"_s);

    // The record window's road: insert an episode with the block and data length kept.
    QByteArray& image = db::recordImage(44);
    image.fill(' ');
    image.replace(0, 8, "ART00001");
    int32_t longueur = db::PbIBtrLngEnregistrement[44];
    QByteArray cle("ART00001");
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Insert, db::PbSBtrBlocPosition[0][44][1], image,
                      longueur, cle, 8, 0),
              0);

    // A new start of the program on the same base.
    const auto demandes = db::PbIBtrFichierDemande;
    TearDown();
    SetUp();
    db::PbIBtrFichierDemande = demandes;
    ASSERT_TRUE(ouvre());

    EXPECT_EQ(compteEnregistrements(kData + u"VediA44.bt6"_s, 4000), 1);
    EXPECT_EQ(site.readFile(kConfig + u"ZB_BTR.ini"_s), descriptions);
    EXPECT_EQ(QDir(site.native(kData)).entryList({u"*.bt6"_s}, QDir::Files).size(), 12);
}

TEST_F(OuvertureTest, SelectionsOutsideTheTablesOpenNothing) {
    construitBase(kConfig, kData);
    demande();
    struct Cas {
        const char* nom;
        int16_t zone;
        int16_t fichier;
        int16_t station;
    };
    for (const Cas& c : {Cas{"zone 8", 8, 0, -1}, Cas{"zone -1", -1, 0, -1},
                         Cas{"file 51", 0, -51, -1}, Cas{"file -32768", 0, -32768, -1},
                         Cas{"station 0", 0, 0, 0}, Cas{"station 11", 0, 0, 11}}) {
        SCOPED_TRACE(c.nom);
        QString dossier;
        int16_t station = c.station;
        EXPECT_FALSE(db::BTr_Ouverture(c.zone, c.fichier, dossier, station));
    }
    int32_t longueur = 100;
    EXPECT_FALSE(
        db::OuvertureFichierBTrieve(0, 51, kData + u"VEDI000.bt6 "_s, longueur, 1, 0, kData));
    EXPECT_TRUE(ouvertures.isEmpty());
}

TEST_F(OuvertureTest, WithoutTheDescriptionOfFileZeroNothingIsOpened) {
    construitBase(kConfig, kData);
    QString texte = platform::win::fromAnsi(site.readFile(kConfig + u"ZB_BTR.ini"_s));
    site.writeFile(kConfig + u"ZB_BTR.ini"_s,
                   platform::win::toAnsi(texte.replace(u"[FIC_Vedi000]"_s, u"[Autre]"_s)));
    demande();

    EXPECT_FALSE(ouvre());

    EXPECT_TRUE(ouvertures.isEmpty());
    EXPECT_FALSE(estOuvert(0));
    EXPECT_FALSE(estOuvert(20));
    ASSERT_EQ(msgBoxes.size(), 3U);
    EXPECT_EQ(msgBoxes[0].prompt, u"Clé non trouvée:FIC_Vedi000"_s);
}

// A first start killed while it wrote the description of file 44 left the section with its first
// keys only: the next start completes it, creates the file with its keys and opens it.
TEST_F(OuvertureTest, ABuiltInDescriptionLeftHalfWrittenIsCompletedBeforeTheCreate) {
    construitBase(kConfig, kData);
    const QString fichierIni = kConfig + u"ZB_BTR.ini"_s;
    QByteArray ini = site.readFile(fichierIni);
    ini += "[FIC_Vedi044]\r\nLibelle=Podcast: Articles des Emissions\r\nFichier=VEDI044\r\n"
           "Dossier=O\r\nCompression=N\r\n";
    site.writeFile(fichierIni, ini);
    demande();

    EXPECT_TRUE(ouvre());

    EXPECT_TRUE(msgBoxes.empty());
    EXPECT_TRUE(estOuvert(44));
    EXPECT_EQ(db::PbIBtrLngEnregistrement[44], 4000);
    for (const auto& [cle, valeur] :
         {std::pair{u"Lng_Enregistrement"_s, u"4000"_s}, std::pair{u"Nb_Cle"_s, u"3"_s},
          std::pair{u"CLE_02"_s, u"POS:0030 LNG:0060 FLG:1027"_s}}) {
        EXPECT_EQ(Lib_Main::LectureIni(fichierIni, u"FIC_Vedi044"_s, cle, QString()), valeur)
            << cle.toStdString();
    }
    // The file has the three keys of the description: the third orders by title.
    platform::btrieve::PositionBlock bloc{};
    QByteArray donnees(4000, ' ');
    QByteArray cle = platform::win::toAnsi(site.native(kData + u"VediA44.bt6"_s)) + ' ';
    int32_t longueur = 4000;
    ASSERT_EQ(BTRCALL(platform::btrieve::op::Open, bloc, donnees, longueur, cle, 255, 0), 0);
    cle = QByteArray(255, ' ');
    EXPECT_EQ(BTRCALL(platform::btrieve::op::GetFirst, bloc, donnees, longueur, cle, 255, 2),
              platform::btrieve::status::EndOfFile);
    EXPECT_EQ(BTRCALL(platform::btrieve::op::GetFirst, bloc, donnees, longueur, cle, 255, 3),
              platform::btrieve::status::InvalidKeyNumber);
}
