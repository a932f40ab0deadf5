// Saves that build the sound's new version whole beside it and rename it over the sound: a kill at
// any step leaves every station the old sound or the whole new one, wherever the sound goes next,
// and no journal; a sound that took the inode of a killed save's sound is read and saved as any
// sound; every rename and removal of a save is on disk before the save returns.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <map>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_protocol.h"
#include "platform/controls/control_error.h"
#include "platform/tags/save_refusal.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_journal.h"
#include "station_child.h"
#include "tag_change.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::tags::ChangeStep;
using platform::tags::TagComponent;
using tagtest::becomeStation;
using tagtest::fileBytes;

namespace {

// The sound's audio: its bytes between its ID3v2 tag and its ID3v1 tag.
QByteArray audioOf(const QByteArray& bytes) {
    const qint64 from = tagtest::tagEnd(bytes);
    qint64 to = bytes.size();
    if (to - from >= 128 && bytes.mid(to - 128, 3) == "TAG") {
        to -= 128;
    }
    return bytes.mid(from, to - from);
}

// Every journal, set aside or not, and every station's note of one, under `root`.
QStringList journalsUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (name.endsWith(u".tag-journal"_s) || name.endsWith(u".journal-beside"_s)) {
            out << name;
        }
    }
    return out;
}

// The program's hidden copies left in `folder`.
QStringList copiesIn(const QString& folder) {
    return QDir(folder).entryList({u".*.fmtmp-*"_s}, QDir::Files | QDir::Hidden);
}

// What a station reads of the sound, as its process's exit code: which whole version, each tag
// and the cover one version's; a refusal's error number; kTorn for anything else.
enum ReadVersion {
    kOld = 10,
    kNew = 11,
    kSavedByBOldCover = 12,
    kSavedByBNewCover = 13,
    kTorn = 2
};

int versionRead(const QString& file, const QByteArray& oldCover, const QByteArray& newCover) {
    TagComponent tag;
    tag.ReadFile(file, true);
    const QString title = tag.GetFrame(u"TIT2"_s);
    const QString v1 = tag.V1Title();
    if (tag.Pictures().Count() != 1) {
        return kTorn;
    }
    const QByteArray cover = tag.Pictures().Item(1).data();
    if (title == u"Ancien"_s && v1 == u"Ancien"_s && cover == oldCover) {
        return kOld;
    }
    if (title == u"Nouveau"_s && v1 == u"Nouveau"_s && cover == newCover) {
        return kNew;
    }
    if (title == u"Station B"_s && v1 == u"Station B"_s) {
        return cover == oldCover   ? kSavedByBOldCover
               : cover == newCover ? kSavedByBNewCover
                                   : kTorn;
    }
    return kTorn;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SaveBesideTest : public testsupport::TestSiteFixture {
protected:
    ~SaveBesideTest() override { qunsetenv("TARVIK_DRIVE_D"); }
    QString path(const QString& name) const { return site.root() + u"/"_s + name; }
};

TEST_F(SaveBesideTest, AKilledSaveLeavesEveryStationTheOldSoundOrTheNewWhereverItGoes) {
    enum class Place { AnotherLetterOfTheDisk, SymlinkedFolderOutsideTheDrives, DriveTop };
    // D: lies on the same disk as C:, as a site maps two letters of one server's share.
    qputenv("TARVIK_DRIVE_D", QFile::encodeName(path(u"disque/d"_s)));
    ASSERT_TRUE(QDir().mkpath(site.native(u"D:\\Sons"_s)));
    ASSERT_TRUE(QDir().mkpath(path(u"ailleurs"_s)));
    ASSERT_TRUE(QDir().mkpath(site.native(u"C:\\Sons"_s)));
    ASSERT_TRUE(QFile::link(path(u"ailleurs"_s), site.native(u"C:\\Sons\\Lien"_s)));
    const struct Step {
        const char* name;
        ChangeStep step;
        ReadVersion left;
    } kSteps[] = {
        {"killed with the new version's tag beside the sound", ChangeStep::CopyBegun, kOld},
        {"killed with the new version whole beside it", ChangeStep::CopyWhole, kOld},
        {"killed once renamed, before the folder's sync", ChangeStep::CopyRenamed, kNew},
    };
    const struct Where {
        const char* name;
        Place place;
    } kPlaces[] = {
        {"then moved to D:, on the same disk", Place::AnotherLetterOfTheDisk},
        {"then moved into a symlinked folder outside the drives",
         Place::SymlinkedFolderOutsideTheDrives},
        {"lying in the drive's top folder, not moved", Place::DriveTop},
    };
    int row = 0;
    for (const Where& where : kPlaces) {
        for (const Step& s : kSteps) {
            SCOPED_TRACE(std::string(s.name) + ", " + where.name);
            ++row;
            const QString n = QString::number(row);
            const QString folder = where.place == Place::DriveTop
                                       ? site.native(u"C:\\"_s)
                                       : site.native(u"C:\\Sons\\Dossier"_s + n);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = tagtest::taggedSound(folder, u"son"_s + n + u".mp3"_s);
            const QByteArray original = fileBytes(file);
            const QByteArray oldCover = fileBytes(folder + u"/ancienne.jpg"_s);
            const QByteArray newCover = "\xFF\xD8\xFF\xE0" + QByteArray(300 * 1024, 'n');
            const QString stationA = path(u"poste-a-"_s + n);
            const QString stationB = path(u"poste-b-"_s + n);

            const int killed = tagtest::inChild([&] {
                becomeStation(stationA);
                tagtest::killAt(s.step, 1);
                return tagtest::saveNewTitleAndCover(folder, file, u"Nouveau"_s);
            });
            ASSERT_TRUE(tagtest::killedBySigkill(killed));
            // Never a journal on this road.
            EXPECT_EQ(journalsUnder(site.root()), QStringList());
            if (s.left == kOld) {
                EXPECT_TRUE(fileBytes(file) == original);
            }

            QString sound = file;
            switch (where.place) {
            case Place::AnotherLetterOfTheDisk:
                sound = site.native(u"D:\\Sons\\son"_s + n + u".mp3"_s);
                break;
            case Place::SymlinkedFolderOutsideTheDrives:
                sound = site.native(u"C:\\Sons\\Lien\\son"_s + n + u".mp3"_s);
                break;
            case Place::DriveTop:
                break;
            }
            if (sound != file) {
                ASSERT_EQ(::rename(QFile::encodeName(file).constData(),
                                   QFile::encodeName(sound).constData()),
                          0);
            }

            // Station B reads the version the kill left, then saves a title of its own.
            EXPECT_EQ(exitCodeOf(tagtest::inChild([&] {
                          becomeStation(stationB);
                          return versionRead(sound, oldCover, newCover);
                      })),
                      s.left);
            if (where.place == Place::DriveTop) {
                // The killed save's copy went at that reading of its folder.
                EXPECT_EQ(copiesIn(folder), QStringList());
            }
            EXPECT_EQ(exitCodeOf(tagtest::inChild([&] {
                          becomeStation(stationB);
                          TagComponent tag;
                          tag.ReadFile(sound, true);
                          tag.setV1Title(u"Station B"_s);
                          tag.WriteID3v1(sound);
                          tag.SetFrame(u"TIT2"_s, u"Station B"_s);
                          tag.WriteID3v2(sound);
                          return 0;
                      })),
                      0);
            const ReadVersion saved = s.left == kOld ? kSavedByBOldCover : kSavedByBNewCover;
            // The killed station starts, then reads the sound: B's save stands.
            EXPECT_EQ(exitCodeOf(tagtest::inChild([&] {
                          becomeStation(stationA);
                          static_cast<void>(platform::tags::settleAllInterruptedChanges());
                          return versionRead(sound, oldCover, newCover);
                      })),
                      saved);
            EXPECT_TRUE(audioOf(fileBytes(sound)) == audioOf(original)) << "the audio, untouched";
            EXPECT_EQ(copiesIn(QFileInfo(sound).canonicalPath()), QStringList());
            EXPECT_EQ(journalsUnder(site.root()), QStringList());
            if (s.step == ChangeStep::CopyRenamed) {
                EXPECT_EQ(tagtest::titlesRead(sound), tagtest::sameTitle(u"Station B"_s));
            }
        }
    }
}

// A killed save of an earlier version left a journal of the sound's inode; the sound was then
// replaced, and the new sound took that inode (ext4 gives a freed inode to the next new file
// more often than not). Which inode a file gets cannot be asked for: the new sound is written into
// the old inode and the journal dated before the sound was made, which is what any station then
// finds of the two.
TEST_F(SaveBesideTest, ANewSoundOnTheInodeOfAKilledSavesSoundIsReadAndSavedAsAnySound) {
    const QString folder = site.native(u"C:\\Sons"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct Case {
        const char* name;
        double seconds; // of the new sound; the old one lasts 3
        qint64 journalCut;
    } kCases[] = {
        {"a shorter new sound", 1, 0},
        {"a longer new sound", 5, 0},
        {"a new sound, the journal cut short by the kill", 2, 100},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString n = QString::number(++row);
        const QString file = tagtest::taggedSound(folder, u"son"_s + n + u".mp3"_s);
        const QString stationA = path(u"poste-a-"_s + n);
        const int killed = tagtest::inChild([&] {
            becomeStation(stationA);
            tagtest::killAt(ChangeStep::RangeWritten, 2);
            return tagtest::saveNewTitleAndCover(folder, file, u"Nouveau"_s);
        });
        ASSERT_TRUE(tagtest::killedBySigkill(killed));
        const QString journal = tagtest::journalOf(file);
        ASSERT_TRUE(QFileInfo::exists(journal));
        if (c.journalCut > 0) {
            ASSERT_TRUE(QFile::resize(journal, QFileInfo(journal).size() - c.journalCut));
        }

        const QString fresh = folder + u"/neuf"_s + n + u".mp3"_s;
        tagtest::makeMp3(fresh, c.seconds);
        {
            TagComponent tag;
            tag.SetFrame(u"TIT2"_s, u"Neuf"_s);
            tag.WriteID3v2(fresh);
        }
        const QByteArray newSound = fileBytes(fresh);
        ASSERT_TRUE(QFile::remove(fresh));
        tagtest::writeFile(file, newSound);
        const timespec before[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(journal).constData(), before, 0), 0);

        // Another station, then the killed one at its start: no refusal, no incident.
        for (const QString& station : {path(u"poste-b-"_s + n), stationA}) {
            SCOPED_TRACE(station.toStdString());
            EXPECT_EQ(exitCodeOf(tagtest::inChild([&] {
                          becomeStation(station);
                          int incidents = 0;
                          platform::tags::setSettledChangeReporter(
                              [&](const platform::tags::SettledChange&) { ++incidents; });
                          static_cast<void>(platform::tags::settleAllInterruptedChanges());
                          TagComponent tag;
                          tag.ReadFile(file, true);
                          const QString title = tag.GetFrame(u"TIT2"_s);
                          if (title == u"Neuf"_s) {
                              tag.SetFrame(u"TIT2"_s, u"Neuf, vu"_s);
                              tag.WriteID3v2(file);
                          }
                          return incidents == 0 && (title == u"Neuf"_s || title == u"Neuf, vu"_s)
                                     ? 0
                                     : 1;
                      })),
                      0);
        }
        EXPECT_TRUE(audioOf(fileBytes(file)) == audioOf(newSound));
        EXPECT_EQ(tagtest::titlesRead(file).section(u" | "_s, 0, 0), u"Neuf, vu"_s);
        EXPECT_EQ(journalsUnder(site.root()), QStringList());
    }
}

// The part the save under strace plays: the environment names the sound.
constexpr char kStracedSound[] = "FEEDMILL_STRACED_SOUND";
constexpr char kSaveReturned[] = "FEEDMILL_STRACED_RETURNED";

// In the test's own site (its drives, its data folder), which the environment carries.
TEST(SaveBesideStraced, Save) {
    const QString sound = qEnvironmentVariable(kStracedSound);
    if (sound.isEmpty()) {
        GTEST_SKIP() << "the save that SaveBesideTest.EveryRenameOrRemovalOfASave... traces";
    }
    {
        TagComponent tag;
        tag.ReadFile(sound, true);
        tag.setV1Title(u"Tracé"_s);
        tag.WriteID3v1(sound);
        tag.SetFrame(u"TIT2"_s, u"Tracé"_s);
        tag.WriteID3v2(sound);
        EXPECT_EQ(tag.lastRefusal(), platform::tags::SaveRefusal::None);
    }
    // The mark in the trace of the save's return.
    static_cast<void>(::access(qgetenv(kSaveReturned).constData(), F_OK));
}

TEST_F(SaveBesideTest, EveryRenameOrRemovalOfASaveIsFollowedBySyncOfItsFolderBeforeItReturns) {
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    ASSERT_FALSE(strace.isEmpty()) << "strace is missing (scripts/deps.sh installs it)";
    const QString folder = site.native(u"C:\\Sons"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = tagtest::taggedSound(folder, u"trace.mp3"_s);
    // What the save settles on its way: an earlier version's killed save of this sound, whose
    // journal goes once the sound is put back, and a killed copy beside the sound.
    const int killed = tagtest::inChild([&] {
        becomeStation(path(u"poste-a"_s));
        tagtest::killAt(ChangeStep::RangeWritten, 2);
        return tagtest::saveNewTitleAndCover(folder, file, u"Nouveau"_s);
    });
    ASSERT_TRUE(tagtest::killedBySigkill(killed));
    ASSERT_TRUE(QFileInfo::exists(tagtest::journalOf(file)));
    const QString leftover = folder + u"/.trace.mp3.fmtmp-Ab12Cd"_s;
    tagtest::writeFile(leftover, "a killed save's copy");
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(leftover).constData(), old, 0), 0);

    const QString log = path(u"strace.log"_s);
    const QString returned = path(u"la-sauvegarde-est-rendue"_s);
    QProcess traced;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStracedSound), file);
    env.insert(QString::fromLatin1(kSaveReturned), returned);
    // The leak checker cannot run under ptrace: it would end the traced save with an error.
    const QString sanitizer = env.value(u"ASAN_OPTIONS"_s);
    env.insert(u"ASAN_OPTIONS"_s,
               (sanitizer.isEmpty() ? QString() : sanitizer + u":"_s) + u"detect_leaks=0"_s);
    traced.setProcessEnvironment(env);
    traced.start(strace, {u"-f"_s, u"-y"_s, u"-qq"_s, u"-o"_s, log, u"-e"_s,
                          u"trace=rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync,"
                          u"access,faccessat,faccessat2"_s,
                          QCoreApplication::applicationFilePath(),
                          u"--gtest_filter=SaveBesideStraced.Save"_s});
    ASSERT_TRUE(traced.waitForFinished(120000));
    ASSERT_TRUE(testsupport::endedWithCodeZero(traced))
        << testsupport::howItEnded(traced).constData();

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
    // Folders whose entries changed and were not synced since, by the call that changed them.
    std::map<QString, QString> unsynced;
    QStringList changes;
    bool returnedSeen = false;
    const QRegularExpression pathArg(u"\"([^\"]+)\""_s);
    const QRegularExpression dirFd(u"\\((\\d+)<([^>]+)>, \""_s);
    for (const QString& line : lines) {
        if (line.contains(u"access"_s)) {
            if (line.contains(returned)) {
                returnedSeen = true;
                break;
            }
            continue;
        }
        if (!line.contains(u") = 0"_s)) {
            continue;
        }
        if (line.contains(u"sync("_s)) {
            const QRegularExpressionMatch m =
                QRegularExpression(u"sync\\(\\d+<([^>]+)>"_s).match(line);
            if (m.hasMatch()) {
                unsynced.erase(m.captured(1));
            }
            continue;
        }
        if (!line.contains(u"rename"_s) && !line.contains(u"unlink"_s)) {
            continue;
        }
        changes << line;
        // Each path the call names, relative ones under the folder its descriptor gives.
        const QRegularExpressionMatch fd = dirFd.match(line);
        auto it = pathArg.globalMatch(line);
        while (it.hasNext()) {
            QString named = it.next().captured(1);
            if (!named.startsWith(u'/') && fd.hasMatch()) {
                named = fd.captured(2) + u'/' + named;
            }
            unsynced[QFileInfo(QFileInfo(named).path()).canonicalFilePath()] = line;
        }
    }
    EXPECT_TRUE(returnedSeen) << "the save's return is in the trace";
    for (const auto& [folderChanged, call] : unsynced) {
        ADD_FAILURE() << "not followed by a sync of " << folderChanged.toStdString() << ": "
                      << call.toStdString();
    }
    // The journal put back and removed, the killed copy removed, the new version renamed.
    const auto named = [&](const QString& part) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const QString& line) { return line.contains(part); });
    };
    EXPECT_TRUE(named(u".tag-journal"_s)) << changes.join(u'\n').toStdString();
    EXPECT_TRUE(named(u".trace.mp3.fmtmp-Ab12Cd"_s)) << changes.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const QString& line) {
        return line.contains(u"rename"_s) && line.contains(u"/trace.mp3\""_s);
    })) << changes.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(tagtest::titlesRead(file), tagtest::sameTitle(u"Tracé"_s));
    // (The killed station keeps its note until its own start.)
    EXPECT_EQ(journalsUnder(site.root()).filter(u".tag-journal"_s), QStringList());
}

} // namespace
