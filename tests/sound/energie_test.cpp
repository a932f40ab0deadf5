// The level profile of a sound (".gpx" records beside it) and the waveform drawn from it: sounds
// built block by block, profile bytes read back, pixels of the picture's persistent image.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "error_entries.h"
#include "log_capture.h"
#include "platform/controls/picture_box.h"
#include "sound/lib_directx.h"
#include "sound/lib_public_son.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::LogCapture;

namespace {

// Builds sounds from 768-byte blocks on the test site, has EnergieLit read their level profile,
// and checks the level count, the level table and the ".gpx" bytes beside the sound. A missing or
// outdated profile is built from the sound first, which shows as a "Create Gpx Start" log line; a
// matching one is just read. The table starts with one zero byte, so a count of n levels goes with
// n + 1 bytes. The fixture keeps count and table between calls, which lets a test see whether a
// call touched them.
constexpr int kBloc = 768;
// A record is three counts of ten digits, 4000 level bytes and 66 zero bytes: 30 + 4000 + 66 =
// 4096.
constexpr int kRecord = 4096;
const QString kSon = u"D:\\Sons\\titre.mp2"_s;
const QString kProfile = u"D:\\Sons\\titre.gpx"_s;

// `blocs` blocks whose bytes 763 to 767 are `end`, the others 0xAA; `rest` bytes more.
QByteArray sonDeBlocs(int blocs, const QByteArray& end, int rest = 0) {
    QByteArray bloc(kBloc, '\xAA');
    // These are the last five bytes of the block. The replacement must be five bytes long too, or
    // the block would no longer measure 768 and the later ones would shift.
    bloc.replace(763, 5, end);
    QByteArray son;
    for (int i = 0; i < blocs; ++i) {
        son += bloc;
    }
    return son + QByteArray(rest, '\xAA');
}

// Packs two 16-bit values, high byte first, around a filler byte that must not count. The levels
// expected below agree with the mean of both values as a percentage of 65535: for 0x1234 and
// 0x5678 that is (4660 + 22136) / 2 = 13398, about 20.4, so level 20.
QByteArray end(int g, int d) {
    const char octets[] = {static_cast<char>(g >> 8), static_cast<char>(g & 0xFF), '\x33',
                           static_cast<char>(d >> 8), static_cast<char>(d & 0xFF)};
    return QByteArray(octets, sizeof octets);
}

class EnergyFileTest : public soundtest::SoundTest {
protected:
    void lit(const QString& son, int32_t duration) {
        Lib_DirectX::EnergieLit(nb, son, duration, table);
    }
    QByteArray profileBytes() const { return site.readFile(kProfile); }
    // A count that no read can give, so a call that leaves it alone can be told from one that sets
    // it to 0.
    int32_t nb = -7;
    QByteArray table;
};

} // namespace

// One record holds 4000 levels, so 5000 blocks fill a first record and leave 1000 levels for a
// second.
TEST_F(EnergyFileTest, FiveThousandBlocksMakeTwoRecordsOfTheExactLayout) {
    site.writeFile(kSon, sonDeBlocs(5000, end(0x1234, 0x5678)));
    const LogCapture log;
    lit(kSon, 120000);
    const QByteArray p = profileBytes();
    ASSERT_EQ(p.size(), 2 * kRecord);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const QByteArray e = p.mid(r * kRecord, kRecord);
        EXPECT_EQ(e.left(10), "0000120000");
        EXPECT_EQ(e.mid(10, 10), "0000005000");
        // Duration and total are repeated in both records; this third count is the record's own
        // number of levels.
        EXPECT_EQ(e.mid(20, 10), r == 0 ? "0000004000" : "0000001000");
        const int levelCount = r == 0 ? 4000 : 1000;
        EXPECT_EQ(e.mid(30, levelCount), QByteArray(levelCount, '\x14'));
        // Unused level places hold spaces, not zeros, which keeps the second record at its full
        // length.
        EXPECT_EQ(e.mid(30 + levelCount, 4000 - levelCount), QByteArray(4000 - levelCount, ' '));
        EXPECT_EQ(e.mid(4030), QByteArray(66, '\0'));
    }
    EXPECT_EQ(nb, 5000);
    // Levels start at index 1, after the leading zero byte.
    ASSERT_EQ(table.size(), 5001);
    EXPECT_EQ(table.at(0), '\0');
    EXPECT_EQ(table.mid(1), QByteArray(5000, '\x14'));
    EXPECT_EQ(log.lines(),
              (QStringList{u" : : :Create Gpx Start: "_s + kSon, u" : : :Create Gpx End"_s}));
    // The start of a build goes to the log as plain information, not as an incident.
    EXPECT_FALSE(log.loggedAsIncident(u"Create Gpx Start: "_s + kSon));
}

// The number of levels is the size divided by 768, rounded with halves going to the even number:
// 384 bytes give 0.5 and so 0, 1152 give 1.5 and so 2, 1920 give 2.5 and also 2, while 385 already
// give 1. A level stored as 0 is read back as 1.
TEST_F(EnergyFileTest, LevelsFromTheBlockBytesAndTheCountFromTheSize) {
    const struct {
        const char* name;
        QByteArray son;
        int32_t levels;
        char stored;
        char read;
    } cases[] = {
        {"0x12 0x34 any 0x56 0x78", sonDeBlocs(2, end(0x1234, 0x5678)), 2, 20, 20},
        {"all zero", sonDeBlocs(2, end(0, 0)), 2, 0, 1},
        {"all 0xFF", sonDeBlocs(2, end(0xFFFF, 0xFFFF)), 2, 100, 100},
        {"384 bytes", QByteArray(384, '\xFF'), 0, 0, 0},
        {"385 bytes: the block read past the end is zero", QByteArray(385, '\xFF'), 1, 0, 1},
        {"1152 bytes", sonDeBlocs(1, end(0xFFFF, 0xFFFF), 384), 2, 100, 100},
        {"1920 bytes", sonDeBlocs(2, end(0xFFFF, 0xFFFF), 384), 2, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(kSon, c.son);
        // The duration is the same in each case, so a profile left by the previous one would be
        // read instead of built from the new sound.
        QFile::remove(site.native(kProfile));
        lit(kSon, 5000);
        EXPECT_EQ(nb, c.levels);
        ASSERT_EQ(table.size(), c.levels + 1);
        if (c.levels == 0) {
            EXPECT_TRUE(profileBytes().isEmpty());
            continue;
        }
        EXPECT_EQ(profileBytes().at(30), c.stored);
        EXPECT_EQ(table.at(1), c.read);
    }
}

// The first sound reads as level 1 and the second as level 100, so the level returned tells which
// sound the profile was made from. The rebuilding case has to come last, since it stores its own
// duration in the file: 60049 is 49 ms from 60000, while 60048 and 59952 are exactly 48 away and
// still match.
TEST_F(EnergyFileTest, TheStoredDurationDecidesTheRebuild) {
    site.writeFile(kSon, sonDeBlocs(3, end(0, 0)));
    lit(kSon, 60000);
    // The sound changes; only a duration more than 48 ms away rebuilds the profile.
    site.writeFile(kSon, sonDeBlocs(3, end(0xFFFF, 0xFFFF)));
    const struct {
        int32_t duration;
        char level;
        bool built;
    } cases[] = {{60048, 1, false}, {59952, 1, false}, {60049, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        const LogCapture log;
        lit(kSon, c.duration);
        EXPECT_EQ(table.at(1), c.level);
        EXPECT_EQ(log.logged(u"Create Gpx Start: "_s + kSon), c.built);
    }
    EXPECT_EQ(profileBytes().left(10), "0000060049");
}

TEST_F(EnergyFileTest, ABlankPathChangesNothingAndNoProfileAtDurationZeroStaysEmpty) {
    // Known contents, to show that a blank path returns before either result is reset.
    table = "abc";
    lit(u"   "_s, 1000);
    EXPECT_EQ(nb, -7);
    EXPECT_EQ(table, "abc");

    site.writeFile(kSon, sonDeBlocs(4, end(0xFFFF, 0)));
    const LogCapture log;
    // With no profile there and a duration of 0, the file is created but stays empty; both results
    // are reset, unlike with the blank path.
    lit(kSon, 0);
    EXPECT_TRUE(QFileInfo::exists(site.native(kProfile)));
    EXPECT_TRUE(profileBytes().isEmpty());
    EXPECT_EQ(nb, 0);
    EXPECT_EQ(table, QByteArray(1, '\0'));
    EXPECT_FALSE(log.logged(u"Create Gpx Start: "_s + kSon));

    // A sound without extension gets ".gpx" appended.
    site.writeFile(u"D:\\Sons\\brut"_s, sonDeBlocs(1, end(0xFFFF, 0xFFFF)));
    lit(u"D:\\Sons\\brut"_s, 1000);
    // A single level still takes a whole record.
    EXPECT_EQ(site.readFile(u"D:\\Sons\\brut.gpx"_s).size(), kRecord);
}

TEST_F(EnergyFileTest, ReadingKeepsToTheCountsThatTheRecordsCanHold) {
    site.writeFile(kSon, sonDeBlocs(1, end(0, 0)));
    // The three texts must have ten digits each, or the levels would not start at byte 30.
    auto record = [](const char* duration, const char* total, const char* count, char levelByte) {
        QByteArray e = QByteArray(duration) + total + count + QByteArray(4000, levelByte);
        return e + QByteArray(66, '\0');
    };
    // The total limits the first case: the record claims 5 levels but 3 are read. In the second,
    // the claim of 9999999999 is cut to the 4000 places of a record, and the next record supplies
    // the missing 1000.
    const struct {
        const char* name;
        QByteArray profile;
        int32_t levels;
    } cases[] = {
        {"extra levels ignored", record("0000001000", "0000000003", "0000000005", 7), 3},
        {"record count above 4000",
         record("0000001000", "0000005000", "9999999999", 7) +
             record("0000001000", "0000005000", "0000001000", 7),
         5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(kProfile, c.profile);
        // The duration equals the one in the records, so they are read as they stand although the
        // sound has a single block.
        lit(kSon, 1000);
        EXPECT_EQ(nb, c.levels);
        ASSERT_EQ(table.size(), c.levels + 1);
        EXPECT_EQ(table.mid(1), QByteArray(c.levels, '\x07'));
        // Counts that do not fit are tolerated while reading and are not corrected in the file.
        EXPECT_EQ(site.readFile(kProfile), c.profile);
    }
}

// A ".gpx" file may also be a GPS track that happens to lie beside a sound of the same name. Such
// a file must survive byte for byte, even though its content would otherwise call for a build.
TEST_F(EnergyFileTest, AFileThatIsNotALevelProfileIsLeftAlone) {
    const QByteArray trace = "<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk/></gpx>\n";
    QByteArray bloc(kRecord, '0');
    // Byte 12 is the third digit of the total. The length is that of one whole record, so just the
    // content can give this file away.
    bloc.replace(12, 1, "x");
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"a GPS track", trace}, {"whole records, a letter in a count", bloc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.writeFile(u"D:\\Rando\\Rando.mp3"_s, sonDeBlocs(2, end(0xFFFF, 0xFFFF)));
        site.writeFile(u"D:\\Rando\\Rando.gpx"_s, c.content);
        QFile f(site.native(u"D:\\Rando\\Rando.gpx"_s));
        // An old date makes a rewrite visible even if it wrote the same bytes. It is set through
        // the open file, which is closed before the call under test.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        f.close();
        const LogCapture log;
        lit(u"D:\\Rando\\Rando.mp3"_s, 90000);
        EXPECT_EQ(nb, 0);
        EXPECT_EQ(table, QByteArray(1, '\0'));
        EXPECT_EQ(site.readFile(u"D:\\Rando\\Rando.gpx"_s), c.content);
        EXPECT_EQ(QFileInfo(f.fileName()).lastModified().toSecsSinceEpoch(),
                  old.toSecsSinceEpoch());
        EXPECT_TRUE(incident(
            u"Err: EnergieLit: Not a level profile, left as it is: D:\\Rando\\Rando.gpx"_s));
        EXPECT_FALSE(log.logged(u"Create Gpx Start: D:\\Rando\\Rando.mp3"_s));
    }
}

TEST_F(EnergyFileTest, AProfileCutShortIsBuiltAgainWhole) {
    // 10000 levels of 50: three records when whole.
    const QByteArray son = sonDeBlocs(10000, end(0x7FFF, 0x7FFF));
    // Puts back the sound and removes the profile, so that no case inherits the result of the one
    // before.
    const auto withoutProfile = [&] {
        site.writeFile(kSon, son);
        QFile::remove(site.native(kProfile));
    };

    // Built under a file-size limit that stops it after the first record: the failed build is
    // one error entry, with its cause; the profile it could not leave is not a second one.
    withoutProfile();
    const QString errorsFile = site.native(u"D:\\Sons\\errors.txt"_s);
    // The size limit holds for a whole process, so the limited build runs in a child and the test
    // program can go on writing freely.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the build can report.
        std::signal(SIGXFSZ, SIG_IGN);
        testsupport::clearLog();
        // 4196 bytes leave room for the first record of 4096 but not for the second.
        const rlimit limit{kRecord + 100, kRecord + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        lit(kSon, 240000);
        QFile out(errorsFile);
        // The child's memory is lost to the parent, so its error entries travel through a file,
        // itself short enough for the limit. The child then leaves with _exit, which skips the
        // exit handlers and the destructors of static objects inherited from the parent.
        const bool written = out.open(QIODevice::WriteOnly) &&
                             out.write(testsupport::errorEntries().join(u'\n').toUtf8()) >= 0 &&
                             out.flush();
        ::_exit(written && nb == 0 && table.size() == 1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an empty profile after the failed build";
    EXPECT_EQ(QFileInfo(site.native(kProfile)).size(), 0) << "no partial profile is left";
    const QStringList errors = QString::fromUtf8(site.readFile(u"D:\\Sons\\errors.txt"_s))
                                   .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(u"Err:57"_s)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(u"File too large"_s)) << errors[0].toStdString();

    // Profiles cut short by earlier versions: a partial record, or whole records short of the
    // count.
    const QByteArray whole = [&] {
        // The same sound without the limit gives the reference: 10000 levels in records of 4000,
        // 4000 and 2000.
        lit(kSon, 240000);
        return profileBytes();
    }();
    ASSERT_EQ(whole.size(), 3 * kRecord);
    // One and a half records are 6144 bytes, not a multiple of 4096. Two whole records pass that
    // test but hold 8000 levels where their total says 10000. The last case is one record whose
    // total no file of that size could hold.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"none (after the limited build)", {}},
                 {"a record and a half", whole.left(kRecord * 3 / 2)},
                 {"two whole records of three", whole.left(2 * kRecord)},
                 {"a count beyond its records",
                  whole.left(10) + "9999999999" + whole.mid(20, kRecord - 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withoutProfile();
        if (!c.content.isEmpty()) {
            site.writeFile(kProfile, c.content);
        }
        const LogCapture log;
        lit(kSon, 240000);
        EXPECT_EQ(nb, 10000);
        ASSERT_EQ(table.size(), 10001);
        // 0x32 is level 50. Counting it proves that each byte after the leading zero is a level
        // from the new build.
        EXPECT_EQ(table.count('\x32'), 10000);
        EXPECT_EQ(profileBytes(), whole);
        // A damaged profile must be told from a foreign file: the first is rebuilt, the second is
        // reported and kept.
        EXPECT_FALSE(incident(
            u"Err: EnergieLit: Not a level profile, left as it is: D:\\Sons\\titre.gpx"_s));
        EXPECT_TRUE(log.logged(u"Create Gpx Start: "_s + kSon));
    }
}
