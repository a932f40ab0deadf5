// The files that stations of several users share, in a folder of the site's group that does not
// give new files its group: an INI file, the registry's files and a feed file rewritten by one
// user of the group, then by another, stay the group's with their mode; a new INI file that one
// user made under any mask takes another user's keys; a user outside the group who may write a
// file is refused the whole-file rewrite that would take the file from the group, and says why,
// while the settings write keeps the file where it stands. Folders made for the site are open to
// the group from the moment they bear their name, and get their rights only through a descriptor
// of the folder made; no file made is written by others whatever the mask. Stations are real
// child processes of their own users.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "file_bytes.h"
#include "platform/win/file_lock.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/site_group.h"
#include "platform/win/whole_file.h"
#include "site_users.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kSiteWriteKind[] = "FEEDMILL_SITE_WRITE_KIND";
constexpr char kSiteWritePath[] = "FEEDMILL_SITE_WRITE_PATH";
constexpr char kSiteWriteValue[] = "FEEDMILL_SITE_WRITE_VALUE";
constexpr char kSiteWriteCount[] = "FEEDMILL_SITE_WRITE_COUNT";
constexpr gid_t kSiteWriteGroup = testsupport::kNobody - 1;
using platform::win::registry::kLocalMachine;
const QString kFeedmillKey = u"Software\\Tarvik\\Feedmill"_s;

// What a station writes: a key of an INI file, a value of the registry, or a feed file whole.
enum class SiteWrite { Ini, Registry, Feed };

QString kindName(SiteWrite kind) {
    switch (kind) {
    case SiteWrite::Ini:
        return u"ini"_s;
    case SiteWrite::Registry:
        return u"registry"_s;
    case SiteWrite::Feed:
        return u"feed"_s;
    }
    return {};
}

// `count` keys "Cle_<n>" of [Section], or one registry value, or the feed file, holding `value`;
// "written", or "refused <errno>: <cause>" at the first write that fails.
QByteArray writeAsStation(SiteWrite kind, const QString& path, const QString& value, int count) {
    for (int n = 0; n < count; ++n) {
        const QString key = u"Cle_%1"_s.arg(n);
        int error = 0;
        QString cause;
        switch (kind) {
        case SiteWrite::Ini:
            error = platform::win::profile::writeString(path, u"Section"_s, key, value).errorNumber;
            break;
        case SiteWrite::Registry: {
            const platform::win::registry::RegValue data{
                .type = platform::win::registry::kRegSz,
                .data = value.toLatin1() + '\0',
            };
            error = platform::win::registry::setValue(kLocalMachine, kFeedmillKey, key, data);
            break;
        }
        case SiteWrite::Feed:
            if (const auto failure = platform::win::commitWholeFile(
                    path, (u"<rss>"_s + value + u"</rss>"_s).toUtf8())) {
                error = failure->errorNumber;
                cause = failure->cause;
            }
            break;
        }
        if (error != 0) {
            return "refused " + QByteArray::number(error) + ": " + cause.toUtf8();
        }
    }
    return "written";
}

class SiteGroupFiles : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::openFoldersUpTo(site.root() + u"/drives/c"_s, site.root()));
        program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
        ASSERT_FALSE(program.isEmpty());
        folder = site.native(u"C:\\Site"_s);
        registryFolder = QFileInfo(platform::win::registry::rootFile(kLocalMachine)).path();
        for (const QString& f : {folder, registryFolder}) {
            ASSERT_TRUE(QDir().mkpath(f));
            ASSERT_TRUE(testsupport::openFoldersUpTo(QFileInfo(f).path(), site.root()));
            giveTo(f, 0, kSiteWriteGroup, 0770);
        }
    }

    static void giveTo(const QString& path, uid_t owner, gid_t group, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    // The file a write of `kind` changes: the registry's is the root's own.
    QString fileOf(SiteWrite kind) const {
        switch (kind) {
        case SiteWrite::Ini:
            return folder + u"/TK7_Feedmill.Ini"_s;
        case SiteWrite::Registry:
            return platform::win::registry::rootFile(kLocalMachine);
        case SiteWrite::Feed:
            return folder + u"/Podcast.xml"_s;
        }
        return {};
    }

    // A station of the user that `become` makes writes; its word.
    QByteArray writeAs(const std::function<void()>& become, SiteWrite kind, const QString& value,
                       int count = 1) const {
        testsupport::TestChild child(
            u"SiteGroupFilesChild.Write"_s,
            {{QString::fromLatin1(kSiteWriteKind), kindName(kind)},
             {QString::fromLatin1(kSiteWritePath), fileOf(kind)},
             {QString::fromLatin1(kSiteWriteValue), value},
             {QString::fromLatin1(kSiteWriteCount), QString::number(count)}},
            become, program);
        const QByteArray said = child.next();
        EXPECT_TRUE(child.process().waitForFinished(60000));
        EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
            << testsupport::howItEnded(child.process()).constData();
        return said;
    }

    QString program;
    QString folder;
    QString registryFolder;
};

} // namespace

// The child's side: one station's writes.
TEST(SiteGroupFilesChild, Write) {
    const QByteArray kind = qgetenv(kSiteWriteKind);
    if (kind.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const SiteWrite write = kind == "ini"        ? SiteWrite::Ini
                            : kind == "registry" ? SiteWrite::Registry
                                                 : SiteWrite::Feed;
    testsupport::sayToParent(writeAsStation(write, QFile::decodeName(qgetenv(kSiteWritePath)),
                                            QString::fromUtf8(qgetenv(kSiteWriteValue)),
                                            qEnvironmentVariableIntValue(kSiteWriteCount)));
}

// A file of the site's group, 0660 and root's, in a folder of that group that does not give new
// files its group: the first user (umask 002, a group of its own) rewrites it, then the other
// user (only in the site's group): both writes are done, and the file stays the group's with its
// mode, holding the last write.
TEST_F(SiteGroupFiles, EachUserOfTheGroupRewritesAFileAndItStaysTheGroups) {
    const testsupport::SiteUsers users{kSiteWriteGroup, 002};
    for (const SiteWrite kind : {SiteWrite::Ini, SiteWrite::Registry, SiteWrite::Feed}) {
        SCOPED_TRACE(kindName(kind).toStdString());
        const QString file = fileOf(kind);
        testsupport::writeBytes(file, "[Section]\r\nCle_0=root\r\n");
        giveTo(file, 0, kSiteWriteGroup, 0660);
        const struct {
            const char* who;
            std::function<void()> become;
            uid_t uid;
        } writers[] = {
            {"the first user", users.becomeFirst(), testsupport::SiteUsers::firstUser},
            {"the other user", users.becomeOther(), testsupport::SiteUsers::otherUser},
        };
        for (const auto& w : writers) {
            SCOPED_TRACE(w.who);
            const QString value = QString::fromLatin1(w.who).replace(u' ', u'_');
            EXPECT_EQ(writeAs(w.become, kind, value), "written");
            const struct stat st = testsupport::statOf(file);
            EXPECT_EQ(st.st_gid, kSiteWriteGroup);
            EXPECT_EQ(st.st_mode & 07777, 0660u);
            EXPECT_EQ(st.st_uid, w.uid) << "the new file is the writer's";
            EXPECT_TRUE(testsupport::bytesOf(file).contains(value.toLatin1()))
                << testsupport::bytesOf(file).constData();
        }
    }
}

// A new INI file that the first user made under each mask, in a folder of the group that does
// not give new files its group, takes 50 keys of the other user, one write each.
TEST_F(SiteGroupFiles, ANewIniFileOneUserMadeTakesEveryKeyOfAnother) {
    const QString file = fileOf(SiteWrite::Ini);
    for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        QFile::remove(file);
        const testsupport::SiteUsers users{kSiteWriteGroup, mask};
        ASSERT_EQ(writeAs(users.becomeFirst(), SiteWrite::Ini, u"made"_s), "written");
        const struct stat made = testsupport::statOf(file);
        EXPECT_EQ(made.st_gid, kSiteWriteGroup);
        EXPECT_EQ(made.st_mode & 0070, 0060u) << "read and write for the group";
        EXPECT_EQ(writeAs(users.becomeOther(), SiteWrite::Ini, u"other"_s, 50), "written");
        platform::win::profile::resetCache();
        const std::optional<platform::win::profile::IniDocument> document =
            platform::win::profile::load(file);
        ASSERT_TRUE(document);
        const std::vector<platform::win::profile::ProfileEntry> keys =
            document->section(u"Section"_s);
        ASSERT_EQ(keys.size(), 50u);
        for (int n = 0; n < 50; ++n) {
            EXPECT_EQ(keys[static_cast<size_t>(n)].key, u"Cle_%1"_s.arg(n));
            EXPECT_EQ(keys[static_cast<size_t>(n)].value, u"other"_s);
        }
        EXPECT_EQ(testsupport::statOf(file).st_gid, kSiteWriteGroup);
    }
}

// A user outside the site's group who owns a file of that group and may write in its folder:
// the whole-file rewrite would give the file his own group, so it is refused, the file left as
// it was and the group named; a settings write (an INI file, the registry) is done where the
// file stands and keeps its group.
TEST_F(SiteGroupFiles, AUserOutsideTheGroupKeepsTheFileTheGroupsOrSaysWhyNot) {
    const testsupport::SiteUsers users{kSiteWriteGroup, 022};
    const uid_t outsider = testsupport::SiteUsers::outsideUser;
    for (const QString& f : {folder, registryFolder}) {
        giveTo(f, outsider, kSiteWriteGroup, 0770);
    }
    const struct {
        SiteWrite kind;
        bool written;
    } cases[] = {{SiteWrite::Ini, true}, {SiteWrite::Registry, true}, {SiteWrite::Feed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kindName(c.kind).toStdString());
        const QString file = fileOf(c.kind);
        const QByteArray old = "[Section]\r\nCle_0=old\r\n";
        testsupport::writeBytes(file, old);
        giveTo(file, outsider, kSiteWriteGroup, 0660);
        const ino_t inode = testsupport::statOf(file).st_ino;
        const QByteArray said = writeAs(users.becomeOutsider(), c.kind, u"outsider"_s);
        if (c.written) {
            EXPECT_EQ(said, "written");
            EXPECT_TRUE(testsupport::bytesOf(file).contains("outsider"));
        } else {
            EXPECT_EQ(said, "refused " + QByteArray::number(EPERM) + ": its group (" +
                                platform::win::groupName(kSiteWriteGroup).toUtf8() +
                                ") cannot be kept: this user is not a member of it");
            EXPECT_EQ(testsupport::bytesOf(file), old);
        }
        const struct stat st = testsupport::statOf(file);
        EXPECT_EQ(st.st_ino, inode) << "the same file";
        EXPECT_EQ(st.st_gid, kSiteWriteGroup);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList({u".*"_s}, QDir::Files | QDir::Hidden),
                  QStringList())
            << "no temporary file left";
    }
}

// A folder made for the site takes its parent's group and mode, setgid included, whatever the
// mask; never the sticky bit, under which another station could not replace a file whole.
TEST_F(SiteGroupFiles, AFolderMadeForTheSiteTakesItsParentsGroupAndMode) {
    const mode_t saved = ::umask(077);
    const auto restore = qScopeGuard([saved] { ::umask(saved); });
    const struct {
        const char* name;
        mode_t parentMode;
        mode_t made;
    } cases[] = {
        {"a folder that gives new files its group", 02770, 02770},
        {"a folder that does not", 0770, 0770},
        {"a folder open to all, sticky", 01777, 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = folder + u"/parent"_s;
        ASSERT_TRUE(QDir(parent).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(parent));
        giveTo(parent, 0, kSiteWriteGroup, c.parentMode);
        const QString made = parent + u"/Histo/Temp"_s;
        ASSERT_TRUE(platform::win::makeSiteFolders(made));
        for (const QString& level : {parent + u"/Histo"_s, made}) {
            const struct stat st = testsupport::statOf(level);
            EXPECT_EQ(st.st_gid, kSiteWriteGroup);
            EXPECT_EQ(st.st_mode & 07777, c.made);
        }
        EXPECT_TRUE(platform::win::makeSiteFolders(made)) << "a folder there is made already";
    }
}

namespace {

constexpr char kChainFolder[] = "FEEDMILL_SITE_CHAIN_FOLDER";

} // namespace

// The child's side: for each number the parent sends, makes the missing chain of folders
// "<n>/Histo/Temp/Jour" under the folder it was given and says "<n> made" or why not; ends at
// "end".
TEST(SiteGroupFilesChild, MakeChains) {
    const QString base = QFile::decodeName(qgetenv(kChainFolder));
    if (base.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::sayToParent("ready");
    for (std::string line; std::getline(std::cin, line) && line != "end";) {
        const QByteArray n = QByteArray::fromStdString(line);
        const QString chain = base + u'/' + QString::fromLatin1(n) + u"/Histo/Temp/Jour"_s;
        if (platform::win::makeSiteFolders(chain)) {
            testsupport::sayToParent(n + " made");
        } else {
            testsupport::sayToParent(n + " failed: " + QByteArray(std::strerror(errno)));
        }
    }
}

// Two stations of two users of the site's group, one under an owner-only mask, make the same
// missing chain of folders at the same moment, 200 times: each finds every level made and open
// to it; every level is the group's with its parent's mode, and no folder made on the way is
// left beside them.
TEST_F(SiteGroupFiles, TwoStationsMakingOneChainAtOnceBothFindIt) {
    constexpr int kChains = 200;
    const testsupport::SiteUsers users{kSiteWriteGroup, 077, 022};
    const QList<std::pair<QString, QString>> environment{
        {QString::fromLatin1(kChainFolder), folder}};
    testsupport::TestChild first(u"SiteGroupFilesChild.MakeChains"_s, environment,
                                 users.becomeFirst(), program);
    testsupport::TestChild other(u"SiteGroupFilesChild.MakeChains"_s, environment,
                                 users.becomeOther(), program);
    ASSERT_EQ(first.next(), "ready");
    ASSERT_EQ(other.next(), "ready");
    int failures = 0;
    for (int n = 0; n < kChains; ++n) {
        const QByteArray number = QByteArray::number(n);
        first.send(number);
        other.send(number);
        for (testsupport::TestChild* station : {&first, &other}) {
            const QByteArray said = station->next();
            if (said != number + " made") {
                ++failures;
                ADD_FAILURE() << said.constData();
            }
        }
        if (failures > 5) {
            break;
        }
    }
    first.send("end");
    other.send("end");
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(first.process().waitForFinished(60000));
    EXPECT_TRUE(other.process().waitForFinished(60000));
    for (const int n : {0, kChains / 2, kChains - 1}) {
        QString level = folder + u'/' + QString::number(n);
        for (const QString& name : {u"Histo"_s, u"Temp"_s, u"Jour"_s, QString()}) {
            SCOPED_TRACE(level.toStdString());
            const struct stat st = testsupport::statOf(level);
            EXPECT_EQ(st.st_gid, kSiteWriteGroup);
            EXPECT_EQ(st.st_mode & 07777, 0770u);
            EXPECT_EQ(QDir(level)
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                          .size(),
                      name.isEmpty() ? 0 : 1)
                << "nothing beside the chain";
            level += u'/' + name;
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              kChains)
        << "no folder made on the way is left";
}

// Whatever is put in the place of a folder just made, before its group and mode are given (a
// link to another user's private folder or file, another user's folder), keeps its rights: they
// are given only through the folder made.
TEST_F(SiteGroupFiles, WhatIsPutInPlaceOfAMadeFolderKeepsItsRights) {
    const QString secrets = site.root() + u"/secrets"_s;
    ASSERT_TRUE(QDir().mkpath(secrets + u"/folder"_s));
    testsupport::writeBytes(secrets + u"/file"_s, "private");
    const struct {
        const char* name;
        std::function<void(const QString&)> putInPlace;
        QString victim;
    } cases[] = {
        {"a link to a private folder",
         [&](const QString& made) {
             ASSERT_TRUE(QDir().rmdir(made));
             ASSERT_TRUE(QFile::link(secrets + u"/folder"_s, made));
         },
         secrets + u"/folder"_s},
        {"a link to a private file",
         [&](const QString& made) {
             ASSERT_TRUE(QDir().rmdir(made));
             ASSERT_TRUE(QFile::link(secrets + u"/file"_s, made));
         },
         secrets + u"/file"_s},
        {"another user's folder",
         [&](const QString& made) {
             ASSERT_TRUE(QDir().rmdir(made));
             ASSERT_TRUE(QDir().mkdir(made));
             ASSERT_EQ(::chown(QFile::encodeName(made).constData(),
                               testsupport::SiteUsers::otherUser, testsupport::SiteUsers::ownGroup),
                       0);
             ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = folder + u"/parent"_s;
        ASSERT_TRUE(QDir(parent).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(parent));
        giveTo(parent, 0, kSiteWriteGroup, 02770);
        for (const QString& victim : {secrets + u"/folder"_s, secrets + u"/file"_s}) {
            giveTo(victim, testsupport::SiteUsers::firstUser, testsupport::SiteUsers::ownGroup,
                   QFileInfo(victim).isDir() ? 0700 : 0600);
        }
        QString replaced;
        platform::win::setFolderMadeObserver([&](const QString& made) {
            if (replaced.isEmpty()) {
                replaced = made;
                c.putInPlace(made);
            }
        });
        const auto stop = qScopeGuard([] { platform::win::setFolderMadeObserver({}); });
        static_cast<void>(platform::win::makeSiteFolder(parent + u"/Histo"_s));
        ASSERT_FALSE(replaced.isEmpty()) << "a folder was made";
        const struct stat st = testsupport::statOf(c.victim.isEmpty() ? replaced : c.victim);
        EXPECT_EQ(st.st_gid, testsupport::SiteUsers::ownGroup);
        EXPECT_EQ(st.st_mode & 07777,
                  c.victim.isEmpty() || QFileInfo(c.victim).isDir() ? 0700u : 0600u);
    }
}

// A file the program makes is never written by users outside the site's group, even under a
// mask that lets every bit through: a file of lines such as the day file, an INI file such as
// the positions file, and a whole file such as a level profile.
TEST_F(SiteGroupFiles, NoFileMadeUnderAnOpenMaskIsWrittenByOthers) {
    const mode_t saved = ::umask(0);
    const auto restore = qScopeGuard([saved] { ::umask(saved); });
    const QString lines = folder + u"/20261218.log"_s;
    const int fd = platform::win::openShared(lines, O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString ini = folder + u"/Positions.ini"_s;
    ASSERT_EQ(
        platform::win::profile::writeString(ini, u"Fenetre"_s, u"Left"_s, u"10"_s).errorNumber, 0);
    const QString whole = folder + u"/Son.gpx"_s;
    ASSERT_FALSE(platform::win::commitWholeFile(whole, "levels"));
    for (const QString& made : {lines, ini, whole}) {
        SCOPED_TRACE(made.toStdString());
        const struct stat st = testsupport::statOf(made);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(st.st_gid, kSiteWriteGroup);
    }
}
