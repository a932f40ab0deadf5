/*
 * Exercises the path from a description section in ZB_BTR.ini to a file label, a station file name
 * and the buffer handed to the engine's create call. Most tests write a small ini file under the
 * fixture's configuration folder, call one library function, then check what it returned, the ini
 * text it left and the message boxes it raised. The creation tests swap the engine for a recorder,
 * except the last one, which creates real files. Folder globals and the recorded creation live in
 * the fixture, so a test with several steps sees what its earlier steps left.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_descriptions.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"
#include "seam_guard.h"
#include "site_fixture.h"

using namespace Qt::StringLiterals;
using namespace sitetest;
namespace db = Lib_Data_BTRieve;

namespace {

// Reads two bytes at the offset as a signed little-endian number. There is no bounds check, so the
// buffer must hold at least offset + 2 bytes.
int16_t lit16(const QByteArray& b, int offset) {
    return qFromLittleEndian<int16_t>(b.constData() + offset);
}

// What the engine received from one create call.
struct Creation {
    QByteArray buffer;
    QString path;
    int16_t keyLength = 0;
    // Starts at -1 because the tests expect key number 0, which therefore has to come from a
    // recorded call and not from the default.
    int16_t keyNo = -1;
    int calls = 0;
};

class DescriptionsTest : public DatabaseSiteTest {
protected:
    testsupport::SeamGuards seams;
    // The folder globals are set at entry 0, which matches the 0 that the tests pass as first
    // argument to findDescription and CreationStructureVide.
    void SetUp() override {
        DatabaseSiteTest::SetUp();
        Lib_Public::PbSDossierConfig[0] = kConfig;
        Lib_Public::PbSDossierData[0] = kData;
    }

    // Records the create calls instead of creating files.
    Creation& captureCreation() {
        // The replacement answers 0 to each operation, so the library under test sees success and
        // carries on, although no file appears on disk.
        seams.set(&platform::btrieve::setEngineForTests,
                  [this](int16_t operation, platform::btrieve::PositionBlock&,
                         QByteArray& recordData, int32_t&, QByteArray& key, int16_t keyLength,
                         int16_t keyNo) -> int16_t {
                      if (operation == platform::btrieve::op::Create) {
                          m_creation.buffer = recordData;
                          // The engine receives the path as ANSI bytes in the key argument, so it
                          // is turned back into a QString before the tests compare it.
                          m_creation.path = platform::win::fromAnsi(key);
                          m_creation.keyLength = keyLength;
                          m_creation.keyNo = keyNo;
                          ++m_creation.calls;
                      }
                      return 0;
                  });
        // Returned by reference: a creation made after this call shows up in the variable the test
        // already holds. The count is not reset by calling this again in the same test.
        return m_creation;
    }

    void writtenDescriptions(const std::vector<Section>& sections) {
        site.writeFile(kConfig + u"ZB_BTR.ini"_s, ini(sections));
    }

    Creation m_creation;
};

// Only the key count and the second key vary. The count is plain text, so a test can announce 9
// keys and append the further CLE_ entries itself. Dossier is O, which puts a station letter in
// the created file's name.
Section description43(const QString& keyCount, const QString& keys01) {
    return {u"FIC_VEDI043"_s,
            {{u"Fichier"_s, u"VEDI043"_s},
             {u"Dossier"_s, u"O"_s},
             {u"Lng_Enregistrement"_s, u"4000"_s},
             {u"Lng_Page"_s, u"4096"_s},
             {u"Nb_Cle"_s, keyCount},
             {u"CLE_00"_s, u"POS:0001 LNG:0008 FLG:0002"_s},
             {u"CLE_01"_s, keys01}}};
}

} // namespace

// A label is Vedi plus the file number on three digits, so 0 gives Vedi000. File 37 is the
// exception here: it shares the label of file 35.
TEST_F(DescriptionsTest, LabelsFollowTheFileNumberAndAreKeptOnceSet) {
    struct Case {
        int16_t file;
        const char16_t* label;
    };
    for (const Case& c : {Case{0, u"Vedi000"}, Case{43, u"Vedi043"}, Case{37, u"Vedi035"},
                          Case{35, u"Vedi035"}, Case{50, u"Vedi050"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(db::fileLabel(0, c.file), QString::fromUtf16(c.label));
        // The call must also have stored the label in the table, not just returned it.
        EXPECT_EQ(db::PbSBtrLibelleFichier[0][static_cast<std::size_t>(c.file)],
                  QString::fromUtf16(c.label));
    }
    // A label already in the table wins over the computed one. It belongs to its first index: file
    // 22 under index 2 still gets Vedi022.
    db::PbSBtrLibelleFichier[1][22] = u"Morceaux"_s;
    EXPECT_EQ(db::fileLabel(1, 22), u"Morceaux"_s);
    EXPECT_EQ(db::fileLabel(2, 22), u"Vedi022"_s);
}

// The ini file exists but has no section for file 44, so the lookup writes the built-in section
// first and then returns a description holding those values.
TEST_F(DescriptionsTest, MissingPodcastSectionIsWrittenWithItsKeysInOrder) {
    writtenDescriptions({{u"FIC_Vedi000"_s, {{u"Fichier"_s, u"VEDI000"_s}}}});

    const auto description = db::findDescription(0, 44);

    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(description->file, u"VEDI044"_s);
    EXPECT_EQ(description->dossier, u"O"_s);
    EXPECT_EQ(description->recordLength, 4000);
    const QString text = platform::win::fromAnsi(site.readFile(kConfig + u"ZB_BTR.ini"_s));
    // One contiguous block is compared, so a changed order, a missing line or an extra line
    // between two keys fails as surely as a wrong value.
    EXPECT_TRUE(text.contains(u"[FIC_Vedi044]\r\n"
                              u"Libelle=Podcast: Articles des Emissions\r\n"
                              u"Fichier=VEDI044\r\n"
                              u"Dossier=O\r\n"
                              u"Compression=N\r\n"
                              u"Lng_Enregistrement=4000\r\n"
                              u"Lng_Page=4096\r\n"
                              u"Nb_Cle=3\r\n"
                              u"CLE_00=POS:0001 LNG:0008 FLG:0002\r\n"
                              u"CLE_01=POS:0009 LNG:0021 FLG:0003\r\n"
                              u"CLE_02=POS:0030 LNG:0060 FLG:1027\r\n"_s))
        << text.toStdString();
    EXPECT_TRUE(msgBoxes.empty());
}

// Each case names the last key that must be written and the next one that must be absent. File 40
// has Nb_Cle=2, so the text ends with CLE_01 and CLE_02 appears nowhere.
TEST_F(DescriptionsTest, BuiltInDescriptionsWriteOnlyTheirOwnSegments) {
    struct Case {
        int16_t file;
        const char16_t* label;
        const char16_t* keyCount;
        const char16_t* lastKey;
        const char16_t* missingKey;
    };
    for (const Case& c :
         {Case{40, u"Morceaux non diffusés", u"2", u"CLE_01=POS:0009 LNG:0014 FLG:0003", u"CLE_02"},
          Case{43, u"Podcast: Emissions", u"2", u"CLE_01=POS:0009 LNG:0060 FLG:1027", u"CLE_02"},
          Case{45, u"Podcast: Images des Emissions ou des Articles", u"1",
               u"CLE_00=POS:0001 LNG:0008 FLG:0002", u"CLE_01"}}) {
        SCOPED_TRACE(c.file);
        // Each case has its own ini file, so the first and last lines of the text belong to the
        // section under test.
        const QString iniFile = kConfig + u"ZB_BTR_"_s + QString::number(c.file) + u".ini"_s;
        const QString section = u"FIC_Vedi0"_s + QString::number(c.file);
        ASSERT_TRUE(db::writeBuiltInDescription(iniFile, section, c.file));
        const QString text = platform::win::fromAnsi(site.readFile(iniFile));
        // Skipping empty parts drops the piece after the final line break, which would otherwise
        // be what lines.last() returns.
        const QStringList lines = text.split(u"\r\n"_s, Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), u"["_s + section + u"]"_s);
        EXPECT_EQ(lines.value(1), u"Libelle="_s + QString::fromUtf16(c.label));
        EXPECT_TRUE(lines.contains(u"Nb_Cle="_s + QString::fromUtf16(c.keyCount)));
        EXPECT_EQ(lines.last(), QString::fromUtf16(c.lastKey));
        EXPECT_FALSE(text.contains(QString::fromUtf16(c.missingKey)));
    }
    // File 21 has no built-in description: the function returns false and must leave no content
    // behind.
    EXPECT_FALSE(db::writeBuiltInDescription(kConfig + u"x.ini"_s, u"FIC_Vedi021"_s, 21));
    EXPECT_FALSE(site.readFile(kConfig + u"x.ini"_s).size() > 0);
}

// The values a section holds stand; the keys it lacks (a first start killed while writing it)
// are added, all in one save.
TEST_F(DescriptionsTest, ExistingDescriptionKeepsItsValuesAndGetsItsMissingKeys) {
    // The section and one key are spelled in another case on purpose, and the lookup must still
    // match them. The length " 0900 octets" has to read as 900, past the leading space and zero
    // and without the trailing word.
    writtenDescriptions({{u"fic_vedi043"_s,
                          {{u"FICHIER"_s, u"VEDI043"_s},
                           {u"Dossier"_s, u"N"_s},
                           {u"Lng_Enregistrement"_s, u" 0900 octets"_s}}}});

    const auto description = db::findDescription(0, 43);

    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(description->dossier, u"N"_s);
    EXPECT_EQ(description->recordLength, 900);
    const QString iniFile = kConfig + u"ZB_BTR.ini"_s;
    // The default passed to LectureIni is an empty string, so a key that was not added fails the
    // comparison.
    for (const auto& [key, value] :
         {std::pair{u"Libelle"_s, u"Podcast: Emissions"_s}, std::pair{u"Compression"_s, u"N"_s},
          std::pair{u"Lng_Page"_s, u"4096"_s}, std::pair{u"Nb_Cle"_s, u"2"_s},
          std::pair{u"CLE_01"_s, u"POS:0009 LNG:0060 FLG:1027"_s}}) {
        EXPECT_EQ(Lib_Main::LectureIni(iniFile, u"FIC_Vedi043"_s, key, QString()), value)
            << key.toStdString();
    }
    // The second lookup finds nothing to add, and the bytes must stay identical.
    const QByteArray complete = site.readFile(iniFile);
    ASSERT_TRUE(db::findDescription(0, 43).has_value());
    EXPECT_EQ(site.readFile(iniFile), complete) << "a complete description is not written";
}

// File 21 has neither a section nor a built-in description, so the lookup returns nothing and
// raises a single box naming the label and the ini path.
TEST_F(DescriptionsTest, MissingDescriptionOfAnotherFileIsReportedAsUnknown) {
    writtenDescriptions({{u"FIC_Vedi000"_s, {{u"Fichier"_s, u"VEDI000"_s}}}});
    EXPECT_FALSE(db::findDescription(0, 21).has_value());
    ASSERT_EQ(msgBoxes.size(), 1U);
    EXPECT_TRUE(
        msgBoxes[0].prompt.startsWith(u"Fichier 'Vedi021' |"_s + kConfig + u"ZB_BTR.ini inconnu"_s))
        << msgBoxes[0].prompt.toStdString();
    EXPECT_EQ(msgBoxes[0].title, u"Lib_Data_Pervasive:BTr_Ouverture"_s);
}

// File 0 gets more explanation than the others. Without an ini file there are two boxes, the
// missing path and the general problem; with an ini file lacking its section there are three, as
// the missing section and the ini path get a box each.
TEST_F(DescriptionsTest, MissingDescriptionOfFileZeroIsExplained) {
    const QString iniFile = kConfig + u"ZB_BTR.ini"_s;
    {
        SCOPED_TRACE("no description file");
        EXPECT_FALSE(db::findDescription(0, 0).has_value());
        ASSERT_EQ(msgBoxes.size(), 2U);
        EXPECT_EQ(msgBoxes[0].prompt, u"Fichier non trouvé: "_s + iniFile);
        EXPECT_TRUE(msgBoxes[1].prompt.startsWith(
            u"Problème à l'ouverture des fichiers de la base de données"_s));
        EXPECT_EQ(msgBoxes[0].buttons, platform::win::mb::vbInformation);
        EXPECT_EQ(msgBoxes[0].title, u"Tarvik: Feedmill - 7.00.000"_s);
    }
    // Box counts are checked from zero in the second step, so those of the first must go.
    msgBoxes.clear();
    {
        SCOPED_TRACE("no section for file 0");
        writtenDescriptions({{u"FIC_Vedi020"_s, {{u"Fichier"_s, u"VEDI020"_s}}}});
        EXPECT_FALSE(db::findDescription(0, 0).has_value());
        ASSERT_EQ(msgBoxes.size(), 3U);
        EXPECT_EQ(msgBoxes[0].prompt, u"Clé non trouvée:FIC_Vedi000"_s);
        EXPECT_EQ(msgBoxes[1].prompt, u"Fichier: '"_s + iniFile + u"'"_s);
        EXPECT_TRUE(msgBoxes[2].prompt.startsWith(
            u"Problème à l'ouverture des fichiers de la base de données"_s));
    }
}

// The letter counts from A for station 1, so station 10 turns VEDI020 into VEDIJ20. It is applied
// only when the dossier is exactly a capital O; N, an empty value and a small o leave the name
// alone, as does a name shorter than five characters.
TEST(LibDataBTrieveNom, StationLetterReplacesTheFifthCharacter) {
    struct Case {
        const char16_t* file;
        const char16_t* dossier;
        int32_t station;
        const char16_t* expected;
    };
    for (const Case& c :
         {Case{u"VEDI043", u"O", 1, u"VEDIA43"}, Case{u"VEDI020", u"O", 2, u"VEDIB20"},
          Case{u"VEDI020", u"O", 10, u"VEDIJ20"}, Case{u"VEDI000", u"N", 1, u"VEDI000"},
          Case{u"VEDI000", u"", 3, u"VEDI000"}, Case{u"VEDI000", u"o", 1, u"VEDI000"},
          Case{u"VED", u"O", 1, u"VED"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.file).toStdString());
        EXPECT_EQ(db::stationFileName(QString::fromUtf16(c.file), QString::fromUtf16(c.dossier),
                                      c.station),
                  QString::fromUtf16(c.expected));
    }
}

TEST_F(DescriptionsTest, CreateBufferFollowsTheDescriptionAndTheCaseRule) {
    struct Case {
        const char* name;
        std::optional<QString> caseRule;
        int16_t key1Flags;
    };
    // The flags of the second key are written as 1027, which is 1024 + 3. They stay 1027 only when
    // Casse is exactly ON; a missing rule or a lower-case on brings them down to 3.
    for (const Case& c : {Case{"Casse missing", std::nullopt, 3}, Case{"Casse on", u"on"_s, 3},
                          Case{"Casse ON", u"ON"_s, 1027}}) {
        SCOPED_TRACE(c.name);
        writtenDescriptions({description43(u"2"_s, u"POS:0009 LNG:0060 FLG:1027"_s)});
        site.writeFile(kConfig + u"ZB_SYS.ini"_s,
                       c.caseRule ? ini({{u"BTrieve"_s, {{u"Casse"_s, *c.caseRule}}}})
                                  : QByteArray());
        Creation& creation = captureCreation();
        // The path is also an output: the name given here is replaced by the one built from the
        // description and the station.
        QString path = kData + u"autre.bt6 "_s;
        const bool exporter = false;
        db::CreationStructureVide(0, 43, u"FIC_VEDI043"_s, path, kData, 1, exporter, QString());

        EXPECT_EQ(path, kData + u"VediA43.bt6 "_s);
        EXPECT_EQ(creation.path, path);
        // The trailing space is part of the path and counts in the key length.
        EXPECT_EQ(creation.keyLength, path.size());
        EXPECT_EQ(creation.keyNo, 0);
        // The buffer is 16 bytes of header and nine blocks of 16, 16 + 9 * 16 = 160. The size is
        // asserted before the reads below, since lit16 does not check bounds.
        ASSERT_EQ(creation.buffer.size(), 160);
        EXPECT_EQ(lit16(creation.buffer, 0), 4000);
        EXPECT_EQ(lit16(creation.buffer, 2), 4096);
        EXPECT_EQ(lit16(creation.buffer, 4), 2);
        EXPECT_EQ(lit16(creation.buffer, 10), 8);
        // Key k starts at 16 + 16 * k with its position, length and flags in the first three
        // numbers, so the first key sits at 16, 18 and 20 and the second at 32, 34 and 36.
        EXPECT_EQ(lit16(creation.buffer, 16), 1);
        EXPECT_EQ(lit16(creation.buffer, 18), 8);
        EXPECT_EQ(lit16(creation.buffer, 20), 2);
        EXPECT_EQ(lit16(creation.buffer, 32), 9);
        EXPECT_EQ(lit16(creation.buffer, 34), 60);
        EXPECT_EQ(lit16(creation.buffer, 36), c.key1Flags);
        // Two keys end at 48, and the remaining 160 - 48 = 112 bytes must be zero.
        EXPECT_EQ(creation.buffer.mid(48), QByteArray(112, '\0'));
    }
}

TEST_F(DescriptionsTest, CreateBufferTakesAtMostEightKeys) {
    Section s = description43(u"9"_s, u"POS:0009 LNG:0060 FLG:1024"_s);
    // Adds CLE_02 to CLE_08, with position 10 + k so that each key can be recognised in the
    // buffer. With the two from description43 that makes nine keys.
    for (int k = 2; k < 9; ++k) {
        s.keys.emplace_back(u"CLE_0"_s + QString::number(k),
                            u"POS:0"_s + QString::number(10 + k) + u" LNG:0001 FLG:0001"_s);
    }
    writtenDescriptions({s});
    Creation& creation = captureCreation();
    QString path;
    const bool exporter = false;
    db::CreationStructureVide(0, 43, u"FIC_VEDI043"_s, path, kData, 2, exporter, QString());

    EXPECT_EQ(path, kData + u"VediB43.bt6 "_s);
    EXPECT_EQ(lit16(creation.buffer, 4), 8);
    EXPECT_EQ(lit16(creation.buffer, 36), 1024) << "flags of exactly 1024 are kept";
    // The eighth key, k = 7, is the last one kept: its position 10 + 7 = 17 stands at offset 128.
    EXPECT_EQ(lit16(creation.buffer, 16 + 16 * 7), 17);
    // The ninth block stays zero although CLE_08 is described and Nb_Cle says 9.
    EXPECT_EQ(creation.buffer.mid(16 + 16 * 8), QByteArray(16, '\0'));
}

// A blank extension gives .bt6 and a given one is used as it is, both followed by a space. With
// exporter set, the name starts with FExp in place of Vedi, while the number 044 is kept.
TEST_F(DescriptionsTest, CreationNamesTheFileAfterItsDescription) {
    writtenDescriptions(
        {{u"FIC_VEDI044"_s, {{u"Fichier"_s, u"VEDI044"_s}, {u"Lng_Enregistrement"_s, u"100"_s}}}});
    Creation& creation = captureCreation();
    QString path;
    bool exporter = false;
    db::CreationStructureVide(0, 44, u"FIC_VEDI044"_s, path, kData, 1, exporter, u" "_s);
    EXPECT_EQ(path, kData + u"Vedi044.bt6 "_s) << "Dossier missing reads as N";
    exporter = true;
    db::CreationStructureVide(0, 44, u"FIC_VEDI044"_s, path, kData, 1, exporter, u".dat"_s);
    EXPECT_EQ(path, kData + u"FExp044.dat "_s);
    EXPECT_EQ(creation.calls, 2);
}

TEST_F(DescriptionsTest, CreationMakesAnEmptyFileAndNeverReplacesOneUnderAnotherCase) {
    writtenDescriptions({{u"FIC_VEDI045"_s,
                          {{u"Fichier"_s, u"VEDI045"_s},
                           {u"Dossier"_s, u"O"_s},
                           {u"Lng_Enregistrement"_s, u"0100"_s},
                           {u"Lng_Page"_s, u"1024"_s},
                           {u"Nb_Cle"_s, u"1"_s},
                           {u"CLE_00"_s, u"POS:0001 LNG:0008 FLG:0002"_s}}}});
    QString path;
    const bool exporter = false;
    // The real engine is at work here. With the folder missing the creation fails, but the path
    // has already been set to the station's name.
    db::CreationStructureVide(0, 45, u"FIC_VEDI045"_s, path, kData, 1, exporter, QString());
    EXPECT_NE(db::PbIBtrStatus, 0) << "the database folder is missing";
    EXPECT_EQ(path, kData + u"VediA45.bt6 "_s);

    QDir().mkpath(site.native(kData));
    db::CreationStructureVide(0, 45, u"FIC_VEDI045"_s, path, kData, 1, exporter, QString());
    EXPECT_EQ(db::PbIBtrStatus, 0);
    // Written without the trailing space, because this name is looked up on disk and not passed as
    // an engine key.
    const QString cree = kData + u"VediA45.bt6"_s;
    EXPECT_TRUE(QFileInfo::exists(site.native(cree)));
    EXPECT_EQ(countRecords(cree, 100), 0);

    // The same file under another case, holding a record, must survive a second creation.
    ASSERT_EQ(insertRecord(cree, 100, "IMG00001"), 0);
    // On a file system that tells case apart, VEDIA45.BT6 is a different name from the one the
    // next creation asks for, so a plain existence check would miss it.
    QFile::rename(site.native(cree), site.root() + u"/drives/d/TK_Data/VEDIA45.BT6"_s);
    db::CreationStructureVide(0, 45, u"FIC_VEDI045"_s, path, kData, 1, exporter, QString());
    EXPECT_EQ(db::PbIBtrStatus, 0);
    EXPECT_EQ(countRecords(kData + u"VEDIA45.BT6"_s, 100), 1);
    // A single file in the folder shows that no second one was created beside the renamed one.
    EXPECT_EQ(QDir(site.root() + u"/drives/d/TK_Data"_s).entryList(QDir::Files).size(), 1);
}
