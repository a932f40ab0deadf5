/*
 * Checks how loading the general settings fills Lib_Sons::PbSDossierSon, the table of sound
 * folders per kind, from the station sections of ZB_SYS.ini. A test writes the ini file, calls
 * lance() and then compares slot 0 of the table, and often the log, with what it expects. The ini
 * file, the station number and a stale table entry have to be in place before lance(), because the
 * load happens there. Table and folder settings are globals shared with the program code.
 */
#include "common/lib_main_systeme.h"
#include "common/lib_public_globals.h"
#include "database/lib_site.h"
#include "database/lib_sons.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;

namespace {

// Ends in a backslash because the expectations append a subfolder name to it directly.
const QString kLocal = u"C:\\Tarvik\\Local\\"_s;

// The values index the second dimension of PbSDossierSon, so they must follow the table and not be
// renumbered to close the gaps.
enum Genre { Musique = 0, Jingles = 1, Rubriques = 3, Infos = 4, Pub = 6, Enregistrements = 8 };

class SonsTest : public DatabaseSiteTest {
protected:
    void SetUp() override {
        DatabaseSiteTest::SetUp();
        Lib_Public::PbSDossierConfig[0] = kConfig;
        Lib_Public::PbSDossierLocal[0] = kLocal;
    }

    void writeZbSys(const std::vector<Section>& sections) {
        site.writeFile(kConfig + u"ZB_SYS.ini"_s, ini(sections));
    }

    void lance() {
        bool cancel = false;
        Lib_Site::InitGeneralSettings(0, cancel);
        EXPECT_FALSE(cancel);
    }

    static const std::array<QString, Lib_Sons::kNbDossiersParGenre>& dossiers(Genre g) {
        return Lib_Sons::PbSDossierSon[0][static_cast<std::size_t>(g)];
    }
};

} // namespace

TEST_F(SonsTest, UsedFoldersArePackedInKeyOrder) {
    // Only values starting with a capital O and a comma count. JIN_00 is marked N and JIN_02 is
    // absent, so JIN_01 and JIN_03 move up to slots 0 and 1. The three RUB values fail on a small
    // o, a missing flag and a semicolon.
    writeZbSys({{u"Repertoire_Station_001"_s,
                 {{u"000_00"_s, u"O,D:\\Musique"_s},
                  {u"000_01"_s, u"O,E:\\Musique\\"_s},
                  {u"JIN_00"_s, u"N,D:\\Jingles\\"_s},
                  {u"JIN_01"_s, u"O,E:\\Jingles\\"_s},
                  {u"JIN_03"_s, u"O,F:\\Jingles\\"_s},
                  {u"RUB_00"_s, u"o,D:\\Rubriques"_s},
                  {u"RUB_01"_s, u"D:\\Rubriques"_s},
                  {u"RUB_02"_s, u"O;D:\\Rubriques"_s}}}});

    lance();

    EXPECT_EQ(dossiers(Musique)[0], u"D:\\Musique\\"_s);
    EXPECT_EQ(dossiers(Musique)[1], u"E:\\Musique\\"_s);
    EXPECT_TRUE(dossiers(Musique)[2].isEmpty());
    EXPECT_EQ(dossiers(Jingles)[0], u"E:\\Jingles\\"_s);
    EXPECT_EQ(dossiers(Jingles)[1], u"F:\\Jingles\\"_s);
    EXPECT_TRUE(dossiers(Jingles)[2].isEmpty());
    for (const QString& d : dossiers(Rubriques)) {
        EXPECT_TRUE(d.isEmpty()) << "a skipped value gets no local-folder default";
    }
    EXPECT_TRUE(logContains(u"Sound Folder: 000: D:\\Musique\\"_s));
    EXPECT_TRUE(logContains(u"Sound Folder: JIN: E:\\Jingles\\"_s));
    EXPECT_FALSE(logContains(u"Sound Folder: JIN: D:\\Jingles\\"_s));
    EXPECT_FALSE(logContains(u"Sound Folder: RUB: D:\\Rubriques\\"_s));
}

TEST_F(SonsTest, KindsWithoutKeysGetTheLocalFolder) {
    lance();

    // This kind defaults to a subfolder of the local folder, where the other kinds checked here
    // get the local folder itself.
    EXPECT_EQ(dossiers(Enregistrements)[0], kLocal + u"Sons_Recorder\\"_s);
    EXPECT_EQ(dossiers(Pub)[0], kLocal);
    EXPECT_EQ(dossiers(Musique)[0], kLocal);
    EXPECT_TRUE(dossiers(Pub)[1].isEmpty());
    EXPECT_TRUE(logContains(u"Sound Folder: NUM: "_s + kLocal + u"Sons_Recorder\\"_s));
    EXPECT_TRUE(logContains(u"Sound Folder: PUB: "_s + kLocal));
}

TEST_F(SonsTest, UncFlagOfAKeyReadsTheUncSection) {
    // INF_02 is flagged ON and is read from the UNC section; the small "on" of INF_03 does not
    // count, so its plain folder is used.
    writeZbSys(
        {{u"UNC_Actif001"_s, {{u"INF_02"_s, u"ON"_s}, {u"INF_03"_s, u"on"_s}}},
         {u"Repertoire_Station_001"_s,
          {{u"INF_02"_s, u"O,D:\\Local\\Infos"_s}, {u"INF_03"_s, u"O,D:\\Infos3"_s}}},
         {u"Repertoire_Station_UNC_001"_s,
          {{u"INF_02"_s, u"O,\\\\SERVEUR\\Infos"_s}, {u"INF_03"_s, u"O,\\\\SERVEUR\\Mauvais"_s}}}});

    lance();

    // INF_00 has no key, so the local folder takes slot 0 and INF_02 and INF_03 follow in slots 1
    // and 2.
    EXPECT_EQ(dossiers(Infos)[0], kLocal);
    EXPECT_EQ(dossiers(Infos)[1], u"\\\\SERVEUR\\Infos\\"_s);
    EXPECT_EQ(dossiers(Infos)[2], u"D:\\Infos3\\"_s);
}

TEST_F(SonsTest, AStationWithoutKeysTakesThoseOfStationOne) {
    // Set after SetUp, which gives every slot station 1. Station 2 has its own 000_00 but no
    // JIN_00, so only the latter comes from station 1.
    Lib_Public::PbLNoStation[0] = 2;
    writeZbSys({{u"Repertoire_Station_001"_s,
                 {{u"000_00"_s, u"O,D:\\Musique1"_s}, {u"JIN_00"_s, u"O,D:\\Jingles1"_s}}},
                {u"Repertoire_Station_002"_s, {{u"000_00"_s, u"O,D:\\Musique2"_s}}}});

    lance();

    EXPECT_EQ(dossiers(Musique)[0], u"D:\\Musique2\\"_s);
    EXPECT_EQ(dossiers(Jingles)[0], u"D:\\Jingles1\\"_s);
}

TEST_F(SonsTest, ARunRebuildsTheWholeTableAndTenFoldersFillAKind) {
    Section s{u"Repertoire_Station_001"_s, {}};
    for (int v = 0; v < 10; ++v) {
        s.keys.emplace_back(u"TMP_0"_s + QString::number(v), u"O,T:\\"_s + QString::number(v));
    }
    writeZbSys({s});
    // A leftover in a slot that no key fills: it is gone afterwards only if the load clears the
    // table first.
    Lib_Sons::PbSDossierSon[0][Musique][5] = u"X:\\Ancien\\"_s;

    lance();

    EXPECT_TRUE(dossiers(Musique)[5].isEmpty());
    const auto& temporary = Lib_Sons::PbSDossierSon[0][7];
    for (int v = 0; v < 10; ++v) {
        EXPECT_EQ(temporary[static_cast<std::size_t>(v)], u"T:\\"_s + QString::number(v) + u"\\"_s);
    }
}

TEST_F(SonsTest, FoldersOnAShareOfThisComputerBecomeLocal) {
    const QString computer = Lib_Main::ComputerName();
    ASSERT_FALSE(computer.isEmpty());
    // Maps the share to D:\Sons. The ini value spells the computer name in lower case, so the
    // match has to ignore case.
    site.writeFile(u"C:\\Windows\\Registry\\Shares.ini"_s,
                   ini({{u"Shares"_s, {{computer + u"\\Sons"_s, u"D:\\Sons"_s}}}}));
    writeZbSys({{u"UNC_Actif001"_s, {{u"INF_02"_s, u"ON"_s}}},
                {u"Repertoire_Station_UNC_001"_s,
                 {{u"INF_02"_s, u"O,\\\\"_s + computer.toLower() + u"\\Sons\\Infos"_s}}}});

    lance();

    EXPECT_EQ(dossiers(Infos)[1], u"D:\\Sons\\Infos\\"_s);
    EXPECT_TRUE(logContains(u"Sound Folder: INF: D:\\Sons\\Infos\\"_s));
}
