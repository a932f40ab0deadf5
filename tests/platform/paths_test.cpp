#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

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

    EXPECT_EQ(toNativePath(QStringLiteral("C:\\Tarvik\\Settings\\TK7_Config.ini")),
              drive + QStringLiteral("/tarvik/settings/tk7_config.INI"));
}

TEST_F(Paths, MissingComponentsKeepTheirCase) {
    const QString drive = site.root() + QStringLiteral("/drives/c");
    QDir().mkpath(drive + QStringLiteral("/tarvik"));
    EXPECT_EQ(toNativePath(QStringLiteral("c:\\TARVIK\\New\\File.Log")),
              drive + QStringLiteral("/tarvik/New/File.Log"));
}

TEST_F(Paths, DriveZIsTheRootAndOwnDriveVariablesWin) {
    EXPECT_EQ(toNativePath(QStringLiteral("Z:\\etc\\hostname")), QStringLiteral("/etc/hostname"));

    const QString own = site.root() + QStringLiteral("/sons");
    QDir().mkpath(own);
    qputenv("TARVIK_DRIVE_D", own.toUtf8());
    EXPECT_EQ(toNativePath(QStringLiteral("D:\\x.mp3")), own + QStringLiteral("/x.mp3"));
    EXPECT_EQ(fromNativePath(own + QStringLiteral("/a/b.mp3")), QStringLiteral("D:\\a\\b.mp3"));
    qunsetenv("TARVIK_DRIVE_D");
}

TEST_F(Paths, NativePathsGoBackToDriveLetters) {
    EXPECT_EQ(fromNativePath(site.root() + QStringLiteral("/drives/c/Tarvik/Data")),
              QStringLiteral("C:\\Tarvik\\Data"));
    EXPECT_EQ(fromNativePath(QStringLiteral("/usr/lib")), QStringLiteral("Z:\\usr\\lib"));
}

TEST_F(Paths, ConfiguredSharesMapUncPaths) {
    site.writeFile(QStringLiteral("C:\\Windows\\Registry\\Shares.ini"),
                   "[Shares]\r\nSERVEUR\\Partage=D:\\Commun\r\n");
    const QString d = site.root() + QStringLiteral("/drives/d/Commun");
    QDir().mkpath(d);
    EXPECT_EQ(toNativePath(QStringLiteral("\\\\serveur\\partage\\a.ini")),
              d + QStringLiteral("/a.ini"));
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
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(drive + QStringLiteral("/tarvik/data")));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    struct Case {
        const char* path;
        QString out;
    };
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
