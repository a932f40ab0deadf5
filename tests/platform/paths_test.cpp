/*
 * Windows paths are turned into native ones, and back, over folders made below the root of a test
 * site, where drives/c stands for C: and drives/unc for shares that have no mapping. Each test
 * first puts in place what the mapping looks at: real folders whose spelling it takes over, a
 * variable naming a drive's folder, an ini file of shares or the current folder. The last test
 * changes folders between two lookups, to show that a kept listing never hides a change.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <functional>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/win/file_system.h"
#include "platform/win/paths.h"
#include "test_site.h"

using platform::win::fromNativePath;
using platform::win::toNativePath;

class Paths : public testsupport::TestSiteFixture {};

TEST_F(Paths, MatchesExistingComponentsWithoutRegardToCase) {
    const QString drive = site.root() + QStringLiteral("/drives/c");
    QDir().mkpath(drive + QStringLiteral("/tarvik/settings"));
    QFile f(drive + QStringLiteral("/tarvik/settings/tk7_config.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // Folder names, file name and extension all differ in case from the disk; the result takes the
    // disk's spelling for each of them.
    EXPECT_EQ(toNativePath(QStringLiteral("C:\\Tarvik\\Settings\\TK7_Config.ini")),
              drive + QStringLiteral("/tarvik/settings/tk7_config.INI"));
}

TEST_F(Paths, MissingComponentsKeepTheirCase) {
    const QString drive = site.root() + QStringLiteral("/drives/c");
    QDir().mkpath(drive + QStringLiteral("/tarvik"));
    // The folder tarvik exists and gives its own spelling. From New on nothing exists to match, so
    // the caller's spelling stays, ready for a file to be created under it.
    EXPECT_EQ(toNativePath(QStringLiteral("c:\\TARVIK\\New\\File.Log")),
              drive + QStringLiteral("/tarvik/New/File.Log"));
}

TEST_F(Paths, DriveZIsTheRootAndOwnDriveVariablesWin) {
    EXPECT_EQ(toNativePath(QStringLiteral("Z:\\etc\\hostname")), QStringLiteral("/etc/hostname"));

    const QString own = site.root() + QStringLiteral("/sons");
    QDir().mkpath(own);
    qputenv("TARVIK_DRIVE_D", own.toUtf8());
    EXPECT_EQ(toNativePath(QStringLiteral("D:\\x.mp3")), own + QStringLiteral("/x.mp3"));
    // Drive Z: would cover this path too, so the way back must prefer the drive whose folder holds
    // it.
    EXPECT_EQ(fromNativePath(own + QStringLiteral("/a/b.mp3")), QStringLiteral("D:\\a\\b.mp3"));
    // The variable belongs to the whole process, and the share tests expect D: to lie in drives/d.
    qunsetenv("TARVIK_DRIVE_D");
}

TEST_F(Paths, NativePathsGoBackToDriveLetters) {
    EXPECT_EQ(fromNativePath(site.root() + QStringLiteral("/drives/c/Tarvik/Data")),
              QStringLiteral("C:\\Tarvik\\Data"));
    // No other drive holds /usr/lib, so it falls to Z:, the root of the file system.
    EXPECT_EQ(fromNativePath(QStringLiteral("/usr/lib")), QStringLiteral("Z:\\usr\\lib"));
}

TEST_F(Paths, ConfiguredSharesMapUncPaths) {
    // The share is configured in mixed case and asked for in lower case below. Its target is
    // itself a Windows path, which goes through the drive mapping in turn and ends in
    // drives/d/Commun.
    site.writeFile(QStringLiteral("C:\\Windows\\Registry\\Shares.ini"),
                   "[Shares]\r\nSERVEUR\\Partage=D:\\Commun\r\n");
    const QString d = site.root() + QStringLiteral("/drives/d/Commun");
    QDir().mkpath(d);
    EXPECT_EQ(toNativePath(QStringLiteral("\\\\serveur\\partage\\a.ini")),
              d + QStringLiteral("/a.ini"));
    // A share that is not configured still gives some native path, but one where no file lies.
    EXPECT_FALSE(QFile::exists(toNativePath(QStringLiteral("\\\\autre\\x\\a.ini"))));
}

// As on Windows, ".." never leaves the root of a drive or a share, nor the drive that a relative
// path is taken from.
TEST_F(Paths, ParentFoldersStopAtTheRootOfTheirDriveOrShare) {
    const QString drive = site.root() + QStringLiteral("/drives/c");
    const QString unc = site.root() + QStringLiteral("/drives/unc");
    QDir().mkpath(drive + QStringLiteral("/tarvik/data"));
    QDir().mkpath(site.root() + QStringLiteral("/drives/d/Commun"));
    site.writeFile(QStringLiteral("C:\\Windows\\Registry\\Shares.ini"),
                   "[Shares]\r\nSERVEUR\\Partage=D:\\Commun\r\n");
    // The current folder is shared by the whole process, so the guard puts it back even when a
    // check ends the test early. The cases without a drive letter depend on it.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(drive + QStringLiteral("/tarvik/data")));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    struct Case {
        const char* path;
        QString out;
    };
    // In the third case the first ".." takes Tarvik away and the other three have nothing left to
    // remove, which gives etc/passwd inside drive C. For a share the root is server and share
    // together: two names stay in front of etc/shadow for srv and share, while a server followed
    // directly by ".." leaves none. A configured share stops at its target, D:\Commun. Relative
    // paths climb from tarvik/data, so three ".." reach the root of C: and no further.
    const Case cases[] = {
        {"C:\\Tarvik\\Data\\..\\Log.txt", drive + QStringLiteral("/tarvik/Log.txt")},
        {"C:\\..\\Tarvik", drive + QStringLiteral("/tarvik")},
        {"C:\\Tarvik\\..\\..\\..\\..\\etc\\passwd", drive + QStringLiteral("/etc/passwd")},
        {"\\\\srv\\..\\..\\..\\etc\\shadow", unc + QStringLiteral("/etc/shadow")},
        {"\\\\srv\\share\\..\\..\\..\\etc\\shadow", unc + QStringLiteral("/srv/share/etc/shadow")},
        {"\\\\..\\..", unc},
        {"\\\\serveur\\partage\\..\\..\\etc", site.root() + QStringLiteral("/drives/d/Commun/etc")},
        {"..\\..\\..\\etc", drive + QStringLiteral("/etc")},
        {"..\\Sons\\a.mp3", drive + QStringLiteral("/tarvik/Sons/a.mp3")},
        {"b.mp3", drive + QStringLiteral("/tarvik/data/b.mp3")},
        {"\\Tarvik\\..\\..\\etc", drive + QStringLiteral("/etc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(toNativePath(QString::fromUtf8(c.path)), c.out);
    }
}

// Folder listings for matching without regard to case are kept while their folder stays as it
// was: every change of the folder shows at the next look, whether it came right after the
// folder's last change (no listing kept) or long after (a kept listing then stands for it),
// and also when a copy puts the folder's old modification time back.
TEST_F(Paths, CaseMatchesFollowEveryChangeOfTheirFolder) {
    const QString drive = site.root() + QStringLiteral("/drives/c");
    const auto create = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    struct Case {
        const char* name;
        QStringList before;
        // Looked up before the change, so that a listing of the old state can exist when `look` is
        // asked for.
        QString firstLook;
        // Gives false when the change itself failed, which ends the test instead of blaming the
        // lookup.
        std::function<bool(const QString& folder)> change;
        QString look;
        QString found; // the name found in the folder; empty when the file is missing
    };
    // In the case of the second spelling, ok.mp2 and OK.mp2 both match Ok.Mp2 in the end, and the
    // newly created OK.mp2 must be the one found.
    const Case cases[] = {
        {"a file created",
         {QStringLiteral("Emission.MP3")},
         QStringLiteral("nouveau.mp3"),
         [&](const QString& d) { return create(d + QStringLiteral("/Nouveau.Mp3")); },
         QStringLiteral("NOUVEAU.mp3"),
         QStringLiteral("Nouveau.Mp3")},
        {"a file renamed",
         {QStringLiteral("Emission.MP3")},
         QStringLiteral("emission.mp3"),
         [](const QString& d) {
             // Only the case of the name changes. An outdated listing would answer Emission.MP3,
             // which no longer exists.
             return QFile::rename(d + QStringLiteral("/Emission.MP3"),
                                  d + QStringLiteral("/EMISSION.mp3"));
         },
         QStringLiteral("emission.mp3"),
         QStringLiteral("EMISSION.mp3")},
        {"a file removed",
         {QStringLiteral("Emission.MP3")},
         QStringLiteral("emission.mp3"),
         [](const QString& d) { return QFile::remove(d + QStringLiteral("/Emission.MP3")); },
         QStringLiteral("emission.mp3"),
         QString()},
        {"a second spelling",
         {QStringLiteral("ok.mp2")},
         QStringLiteral("Ok.Mp2"),
         [&](const QString& d) { return create(d + QStringLiteral("/OK.mp2")); },
         QStringLiteral("Ok.Mp2"),
         QStringLiteral("OK.mp2")},
        {"a copy that puts the old time back",
         {QStringLiteral("Emission.MP3")},
         QStringLiteral("copie.mp3"),
         [&](const QString& d) {
             // The times must be read before the file is created, as creating it moves the
             // folder's modification time.
             struct stat st {};
             const QByteArray name = QFile::encodeName(d);
             if (::stat(name.constData(), &st) != 0 || !create(d + QStringLiteral("/Copie.MP3"))) {
                 return false;
             }
             // utimensat takes the access time first, then the modification time. It cannot put
             // back the folder's change time, which still moves, so a listing judged by
             // modification time alone would wrongly pass as current.
             const timespec times[2] = {st.st_atim, st.st_mtim};
             return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
         },
         QStringLiteral("COPIE.mp3"),
         QStringLiteral("Copie.MP3")},
    };
    // Folders of their own per case and round: the first round looks right after making them,
    // the second once their last change is old enough for a listing to be kept.
    const auto folderOf = [&](int round, size_t k) {
        return drive + QStringLiteral("/Round%1/Sons%2").arg(round).arg(k);
    };
    for (const int round : {0, 1}) {
        // All folders of a round are made before any is looked at, so that one wait serves them
        // all.
        for (size_t k = 0; k < std::size(cases); ++k) {
            ASSERT_TRUE(QDir().mkpath(folderOf(round, k)));
            for (const QString& name : cases[k].before) {
                ASSERT_TRUE(create(folderOf(round, k) + u'/' + name));
            }
        }
        if (round == 1) {
            // Wait until the folders' last change is over two seconds old.
            const QDateTime changed =
                QFileInfo(folderOf(round, std::size(cases) - 1)).metadataChangeTime();
            // The last folder made has the newest change, so the others are older still. Waiting
            // for 2500 ms leaves half a second beyond the two seconds.
            while (changed.msecsTo(QDateTime::currentDateTime()) < 2500) {
                QThread::msleep(50);
            }
        }
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(c.name) + (round == 0 ? ", fresh" : ", settled"));
            // The parent folders are misspelled as well: C:\ROUND1\sons0 has to find Round1/Sons0.
            const QString windows = QStringLiteral("C:\\ROUND%1\\sons%2\\").arg(round).arg(k);
            const QString folder = folderOf(round, k);
            // The result does not matter; the call makes the code look into the folder before it
            // changes.
            static_cast<void>(toNativePath(windows + c.firstLook));
            ASSERT_TRUE(c.change(folder));
            const QString native = toNativePath(windows + c.look);
            // A missing file keeps the spelling asked for, so the removed Emission.MP3 ends as
            // emission.mp3 in the right folder.
            EXPECT_EQ(native, folder + u'/' + (c.found.isEmpty() ? c.look : c.found));
            // The file search must agree with the path mapping about whether the file is there.
            EXPECT_EQ(platform::win::fs::findFirstFile(windows + c.look), !c.found.isEmpty());
        }
    }
}
