/*
 * Checks how a textual description of a Btrieve file becomes the binary buffer of the engine's
 * create call, and then a file on disk. The separate steps are tried alone first: reading numbers
 * from text, applying the case rule to a key segment, laying out the buffer, and building the file
 * name. The fixture tests then go through createEmptyFile on a test site and drive the result with
 * BTRCALL, from open to close, to see that the keys behave as described.
 */
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include "database/btr_creation.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"
#include "raised_by.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using namespace Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace st = platform::btrieve::status;

namespace {

int16_t int16At(const QByteArray& buffer, int offset) {
    return qFromLittleEndian<int16_t>(buffer.constData() + offset);
}

// Two keys over a 4000-byte record: eight bytes from position 1, then sixty from position 9.
// Positions count from 1, so the second key starts at byte 8 of a record image.
CreationDescription shows() {
    CreationDescription d;
    d.Fichier = u"VEDI043"_s;
    d.Dossier = u"O"_s;
    d.Lng_Enregistrement = u"4000"_s;
    d.Lng_Page = u"4096"_s;
    d.Nb_Cle = u"2"_s;
    d.Cle[0] = u"POS:0001 LNG:0008 FLG:0002"_s;
    d.Cle[1] = u"POS:0009 LNG:0060 FLG:1027"_s;
    return d;
}

} // namespace

TEST(BtrCreation, NumbersAreReadAndConvertedLikeEveryOtherNumber) {
    CreationDescription d = shows();
    // Leading blanks and tabs are skipped, and an exponent may be written with e or d: 1e3 gives
    // 1000 and 3d2 gives 300.
    d.Lng_Enregistrement = u"  1e3"_s;
    d.Lng_Page = u"\t5"_s;
    d.Cle[0] = u"POS:0001 LNG:3d2  FLG:0002"_s;
    const QByteArray b = createBuffer(d);
    EXPECT_EQ(int16At(b, 0), 1000);
    EXPECT_EQ(int16At(b, 2), 5);
    EXPECT_EQ(int16At(b, 18), 300);

    // Beyond an Integer is an overflow, not a silent clamp.
    d.Lng_Page = u"40000"_s;
    // The page size is stored as a signed 16-bit integer, at most 32767, so 40000 has to raise.
    EXPECT_EQ(testsupport::raisedBy([&] { static_cast<void>(createBuffer(d)); }),
              common::err::Overflow);
}

// Only the exact text ON keeps the segment unchanged; lowercase on and an empty rule act like 0FF,
// which is spelt with a zero. Otherwise 1024 is taken off a flag above it, so 1027 becomes 0003
// and 1043 becomes 0019. A flag of exactly 1024 stays, and so does an empty segment.
TEST(BtrCreation, CaseRule) {
    const struct {
        QString segment;
        QString caseRule;
        QString out;
    } kCases[] = {
        {u"POS:0009 LNG:0060 FLG:1027"_s, u"0FF"_s, u"POS:0009 LNG:0060 FLG:0003"_s},
        {u"POS:0009 LNG:0060 FLG:1027"_s, u""_s, u"POS:0009 LNG:0060 FLG:0003"_s},
        {u"POS:0009 LNG:0060 FLG:1027"_s, u"on"_s, u"POS:0009 LNG:0060 FLG:0003"_s},
        {u"POS:0009 LNG:0060 FLG:1027"_s, u"ON"_s, u"POS:0009 LNG:0060 FLG:1027"_s},
        {u"POS:0001 LNG:0005 FLG:1043"_s, u"0FF"_s, u"POS:0001 LNG:0005 FLG:0019"_s},
        {u"POS:0001 LNG:0005 FLG:1024"_s, u"0FF"_s, u"POS:0001 LNG:0005 FLG:1024"_s},
        {u"POS:0001 LNG:0008 FLG:0002"_s, u"0FF"_s, u"POS:0001 LNG:0008 FLG:0002"_s},
        {u""_s, u"0FF"_s, u""_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE((c.segment + u" / "_s + c.caseRule).toStdString());
        EXPECT_EQ(applyCaseRule(c.segment, c.caseRule), c.out);
    }
}

TEST(BtrCreation, CreateBufferOfTheShowsFile) {
    const QByteArray b = createBuffer(shows());
    // Sixteen header bytes and nine specifications of sixteen bytes make 160. Segment k starts at
    // 16 + 16 * k with position, length and flags, two bytes each, so segment 1 is read at 32, 34
    // and 36.
    ASSERT_EQ(b.size(), 160);
    EXPECT_EQ(int16At(b, 0), 4000);
    EXPECT_EQ(int16At(b, 2), 4096);
    EXPECT_EQ(int16At(b, 4), 2);
    EXPECT_EQ(int16At(b, 10), 8) << "compression flag whatever the description says";
    EXPECT_EQ(b.mid(6, 4), QByteArray(4, '\0'));
    EXPECT_EQ(int16At(b, 16), 1);
    EXPECT_EQ(int16At(b, 18), 8);
    EXPECT_EQ(int16At(b, 20), 2);
    EXPECT_EQ(int16At(b, 32), 9);
    EXPECT_EQ(int16At(b, 34), 60);
    EXPECT_EQ(int16At(b, 36), 1027);
    EXPECT_EQ(b.mid(48), QByteArray(112, '\0')) << "unused specifications stay zero";

    CreationDescription nine = shows();
    // Nine keys are asked for, but the count written is 8. Segment 7 starts at 16 + 7 * 16 = 128,
    // which puts its length at 130.
    nine.Nb_Cle = u"9"_s;
    for (int k = 2; k < 8; ++k) {
        nine.Cle[static_cast<size_t>(k)] = u"POS:0070 LNG:0002 FLG:0003"_s;
    }
    const QByteArray n = createBuffer(nine);
    EXPECT_EQ(int16At(n, 4), 8);
    EXPECT_EQ(int16At(n, 16 * 8 + 2), 2) << "segment 7 filled";
    EXPECT_EQ(n.mid(144), QByteArray(16, '\0')) << "the ninth is always zero";
}

// With folder O the station's letter replaces the first digit: station 1 gives VediA43 and station
// 10 gives VediJ44. Any other folder here, even an empty one, keeps the three digits and ignores
// the station. An export swaps the Vedi prefix for FExp.
TEST(BtrCreation, NameOfACreatedFile) {
    const struct {
        QString file;
        QString dossier;
        int16_t station;
        bool exportFile;
        QString name;
    } kCases[] = {{u"VEDI043"_s, u"O"_s, 1, false, u"VediA43"_s},
                  {u"VEDI044"_s, u"O"_s, 10, false, u"VediJ44"_s},
                  {u"VEDI045"_s, u"N"_s, 2, false, u"Vedi045"_s},
                  {u"VEDI045"_s, u""_s, 2, false, u"Vedi045"_s},
                  {u"VEDI043"_s, u"O"_s, 1, true, u"FExpA43"_s}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(createdFileName(c.file, c.dossier, c.station, c.exportFile), c.name);
    }
}

class BtrCreationFile : public testsupport::TestSiteFixture {};

// A created file has the described keys; the case rule decides whether titles ignore case.
TEST_F(BtrCreationFile, CreatesAnEmptyFileWithItsKeys) {
    QDir().mkpath(site.native(u"D:\\Base\\"_s));
    for (const QString& caseRule : {u"0FF"_s, u"ON"_s}) {
        SCOPED_TRACE(caseRule.toStdString());
        // Both rounds use the same name, so the file of the first must go before the second can
        // create its own.
        QFile::remove(site.native(u"D:\\Base\\VediA43.bt6"_s));
        QString path = u"ancien"_s;
        ASSERT_EQ(createEmptyFile(shows(), caseRule, u"D:\\Base\\"_s, 1, false, u"  "_s, path),
                  st::Success);
        // The returned path replaces the old text and ends in a blank, which the name on disk does
        // not have.
        EXPECT_EQ(path, u"D:\\Base\\VediA43.bt6 "_s);
        EXPECT_TRUE(QFile::exists(site.native(u"D:\\Base\\VediA43.bt6"_s)));

        platform::btrieve::PositionBlock pb{};
        QByteArray data(4000, '\0');
        QByteArray key = platform::win::toAnsi(path);
        int32_t length = 4000;
        ASSERT_EQ(BTRCALL(op::Open, pb, data, length, key, 255, 0), st::Success);
        EXPECT_EQ(BTRCALL(op::GetFirst, pb, data, length, key, 255, 0), st::EndOfFile);
        data.replace(0, 8, "POD00001");
        data.replace(8, 60, QByteArray("\xe9t\xe9").leftJustified(60, ' '));
        ASSERT_EQ(BTRCALL(op::Insert, pb, data, length, key, 255, 0), st::Success);
        EXPECT_EQ(BTRCALL(op::Insert, pb, data, length, key, 255, 0), st::DuplicateKey);
        // The stored title is a lowercase été and the search is for ÉTÉ, so key 1 finds it only if
        // the case rule left the key ignoring case.
        key = QByteArray("\xc9T\xc9").leftJustified(255, ' ');
        EXPECT_EQ(BTRCALL(op::GetEqual, pb, data, length, key, 255, 1),
                  caseRule == u"ON"_s ? st::Success : st::KeyNotFound);
        // The description has keys 0 and 1 only, so 2 is the first number refused.
        EXPECT_EQ(BTRCALL(op::GetEqual, pb, data, length, key, 255, 2), st::InvalidKeyNumber);
        EXPECT_EQ(BTRCALL(op::Close, pb, data, length, key, 255, 0), st::Success);
    }
}

TEST_F(BtrCreationFile, MissingFolderLeavesNoFile) {
    QString path;
    EXPECT_NE(createEmptyFile(shows(), u"ON"_s, u"D:\\Absent\\"_s, 1, false, {}, path),
              st::Success);
    // The path is filled in even when the creation fails.
    EXPECT_EQ(path, u"D:\\Absent\\VediA43.bt6 "_s);
    EXPECT_FALSE(QFile::exists(site.native(u"D:\\Absent\\VediA43.bt6"_s)));
}
