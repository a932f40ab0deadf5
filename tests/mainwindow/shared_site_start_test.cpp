// A site that stations of several users share, laid out by its administrator in one group (its
// folders 0770, or 02770 where new files take the group; its files 0660, root's): the first
// station's start makes the site's folders, settings and day file for that group under any mask,
// so a station of another user of the group then writes its log lines, its settings and the
// files it owes a deletion, and publishes an automatic podcast as the first one does. A user
// outside the group is told once that rights are missing, and changes nothing of the site.
// Stations are real child processes of their own users, each running the program.
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <csignal>
#include <functional>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_protocol.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "demo_site.h"
#include "demo_site_copy.h"
#include "file_bytes.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"
#include "podcast_track_ini.h"
#include "program_child.h"
#include "program_process.h"
#include "publishing/owed_deletions.h"
#include "signal_child.h"
#include "site_users.h"
#include "test_site.h"
#include "udp_sender.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kSharedStationRole[] = "FEEDMILL_SHARED_STATION_ROLE";
constexpr gid_t kSharedSiteGroup = testsupport::kNobody - 1;
// What the other user's station owes a deletion of, and the name it gives its station.
const QString kSharedOwedFile = u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\Dû.mp3"_s;
const QString kSharedStationName = u"Station de l'autre utilisateur"_s;
const QString kSharedSettings = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s;
const QString kSharedDeletions =
    u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Deletions.txt"_s;
const QString kSharedLogFolder = u"C:\\AudioLog\\Histo_TK7_Feedmill\\"_s;
const QString kSharedTrackIni = u"C:\\OnAir\\Titre en cours.ini"_s;

class SharedSiteStart : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        QString error;
        pristine = testsupport::pristineDemoSite(&error);
        ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
        ASSERT_TRUE(testsupport::openFoldersUpTo(site.root(), site.root()));
        program = testsupport::programCopyForNobody(site.root() + u"/bin"_s, site.root());
        ASSERT_FALSE(program.isEmpty());
    }

    QString native(const QString& windowsPath) const { return site.native(windowsPath); }

    // A fresh copy of the demo site, `prepare`d as root, then given to the site's group with
    // `folderMode` on every folder and 0660 on every file.
    void layOutSite(mode_t folderMode, const std::function<void()>& prepare = {}) {
        const QString drives = site.root() + u"/drives"_s;
        ASSERT_TRUE(QDir(drives).removeRecursively());
        ASSERT_EQ(testsupport::copyFolder(pristine + u"/drives"_s, drives), QString());
        if (prepare) {
            ASSERT_NO_FATAL_FAILURE(prepare());
        }
        ASSERT_TRUE(testsupport::giveTreeToGroup(drives + u"/c"_s, kSharedSiteGroup, folderMode));
        ASSERT_TRUE(QFile::setPermissions(
            drives, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther));
    }

    // What a station said up to its start (its boxes, its incidents), and the standard error of
    // its whole run (where the lines go that no day file took).
    struct StationRun {
        QStringList said;
        QString standardError;
    };

    // One station of the user that `become` makes (`uid`), as `role`, from its start to a session
    // end: `whileRunning` acts once it has started.
    StationRun runStation(const QByteArray& role, const std::function<void()>& become, uid_t uid,
                          const std::function<void(QProcess&)>& whileRunning = {}) {
        const QString home = site.root() + u"/home-%1"_s.arg(uid);
        const QString runtime = site.root() + u"/run-%1"_s.arg(uid);
        for (const QString& folder : {home, runtime}) {
            EXPECT_TRUE(QDir().mkpath(folder));
            EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), uid, static_cast<gid_t>(-1)),
                      0);
            EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        }
        testsupport::TestChild child(
            u"SharedSiteStationChild.Run"_s,
            {{QString::fromLatin1(kSharedStationRole), QString::fromLatin1(role)},
             {u"HOME"_s, home},
             {u"XDG_CONFIG_HOME"_s, home + u"/.config"_s},
             {u"XDG_DATA_HOME"_s, home + u"/.local/share"_s},
             {u"XDG_CACHE_HOME"_s, home + u"/.cache"_s},
             {u"XDG_RUNTIME_DIR"_s, runtime}},
            become, program);
        StationRun run;
        for (QByteArray line = child.next(); line != "shown"; line = child.next()) {
            if (line.isEmpty()) {
                ADD_FAILURE() << "the station ended before it started: "
                              << testsupport::howItEnded(child.process()).constData();
                return run;
            }
            run.said << QString::fromUtf8(line);
        }
        if (whileRunning) {
            whileRunning(child.process());
        }
        EXPECT_TRUE(testsupport::signalChild(child.process().processId(), SIGTERM));
        EXPECT_TRUE(child.process().waitForFinished(60000));
        run.standardError = QString::fromLocal8Bit(child.process().readAllStandardError());
        EXPECT_TRUE(testsupport::endedWithCodeZero(child.process()))
            << "exit code " << child.process().exitCode() << "; its standard error:\n"
            << run.standardError.toStdString();
        return run;
    }

    // Each file and folder of the site with its owner, group, mode, size and times.
    QStringList siteState() const {
        QStringList state;
        QDirIterator it(site.root() + u"/drives"_s,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st {};
            ::lstat(QFile::encodeName(path).constData(), &st);
            state << u"%1 %2:%3 %4 %5 %6.%7 %8.%9"_s.arg(path)
                         .arg(st.st_uid)
                         .arg(st.st_gid)
                         .arg(st.st_mode, 0, 8)
                         .arg(st.st_size)
                         .arg(st.st_mtim.tv_sec)
                         .arg(st.st_mtim.tv_nsec)
                         .arg(st.st_ctim.tv_sec)
                         .arg(st.st_ctim.tv_nsec);
        }
        state.sort();
        return state;
    }

    QString dayFile() const {
        return native(kSharedLogFolder + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".Log"_s);
    }

    QString pristine;
    QString program;
};

} // namespace

// A station's part, as the child: the program, its boxes answered "Non" and told; once its main
// window shows, the other user's station names itself in the general settings and owes a
// deletion; every station tells its incidents so far, then that it has started.
TEST(SharedSiteStationChild, Run) {
    const QByteArray role = qgetenv(kSharedStationRole);
    if (role.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::win::setMsgBoxAnswerer([](const platform::win::MsgBoxRequest& r) {
        testsupport::sayToParent("box " + r.prompt.simplified().toUtf8());
        return platform::win::mb::vbNo;
    });
    testsupport::runProgramActingOnceShown([role] {
        if (role == "other") {
            const QString settings = Lib_Public::NomFichierSettings(QString(), u".Ini"_s);
            testsupport::sayToParent(
                Lib_Main::EcritureIni(settings, u"Radio"_s, u"Nom"_s, kSharedStationName)
                    ? "key written"
                    : "key refused");
            testsupport::sayToParent(publishing::oweDeletion(kSharedOwedFile) ? "deletion owed"
                                                                              : "deletion refused");
        }
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            testsupport::sayToParent("incident " + line.toUtf8());
        }
        testsupport::sayToParent("shown");
    });
}

// Each row: the first user's first start on a fresh site, under its mask, in folders that give
// new files the site's group or not; then, on a new day (the day file moved aside), a station of
// the other user: its lines reach the day file, its name reaches the general settings and its
// owed deletion the list, all in files and folders that the first start made.
TEST_F(SharedSiteStart, AStationOfAnotherUserWorksInWhatTheFirstStartMade) {
    const struct {
        const char* name;
        mode_t folderMode;
    } layouts[] = {{"folders that give new files the group", 02770}, {"folders that do not", 0770}};
    const QString madeFolders[] = {
        kSharedLogFolder,
        u"C:\\Tarvik\\Settings\\TK7_Feedmill\\"_s,
        u"C:\\Tarvik\\Settings\\TK7_Feedmill\\Temp\\"_s,
        u"C:\\Tarvik\\Local\\TK7_Feedmill\\Upload\\"_s,
        u"C:\\Tarvik\\Local\\Serveur_FTP\\Feedmill\\00\\Upload\\"_s,
    };
    const QString madeOrRewrittenFiles[] = {
        u"C:\\Windows\\Registry\\HKEY_LOCAL_MACHINE.ini"_s,
        u"C:\\Windows\\Registry\\HKEY_CURRENT_USER.ini"_s,
        u"C:\\Tarvik\\Config\\TK7_Systeme.ini"_s,
        u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Positions.Ini"_s,
    };
    for (const auto& layout : layouts) {
        for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{077}}) {
            SCOPED_TRACE(testing::Message() << layout.name << ", umask 0" << std::oct << mask);
            ASSERT_NO_FATAL_FAILURE(layOutSite(layout.folderMode));
            const testsupport::SiteUsers users{kSharedSiteGroup, mask};
            runStation("first", users.becomeFirst(), testsupport::SiteUsers::firstUser);
            for (const QString& folder : madeFolders) {
                SCOPED_TRACE(folder.toStdString());
                const struct stat st = testsupport::statOf(native(folder));
                EXPECT_EQ(st.st_uid, testsupport::SiteUsers::firstUser) << "made by the start";
                EXPECT_EQ(st.st_gid, kSharedSiteGroup);
                EXPECT_EQ(st.st_mode & 07777, layout.folderMode);
            }
            for (const QString& file : madeOrRewrittenFiles) {
                SCOPED_TRACE(file.toStdString());
                const struct stat st = testsupport::statOf(native(file));
                EXPECT_EQ(st.st_uid, testsupport::SiteUsers::firstUser) << "written by the start";
                EXPECT_EQ(st.st_gid, kSharedSiteGroup);
                EXPECT_EQ(st.st_mode & 0060, 0060u) << "read and write for the group";
            }
            ASSERT_TRUE(QFileInfo::exists(dayFile()));
            const QString aside = site.root() + u"/first-day.Log"_s;
            QFile::remove(aside);
            ASSERT_TRUE(QFile::rename(dayFile(), aside));

            const QStringList said =
                runStation("other", users.becomeOther(), testsupport::SiteUsers::otherUser).said;
            EXPECT_TRUE(said.contains(u"key written"_s)) << said.join(u'\n').toStdString();
            EXPECT_TRUE(said.contains(u"deletion owed"_s)) << said.join(u'\n').toStdString();
            const QString day = platform::win::fromAnsi(testsupport::bytesOf(dayFile()));
            EXPECT_TRUE(day.contains(u"---------- Form_Unload: Start"_s)) << day.toStdString();
            EXPECT_EQ(testsupport::statOf(dayFile()).st_uid, testsupport::SiteUsers::otherUser);
            EXPECT_EQ(testsupport::iniValue(testsupport::bytesOf(native(kSharedSettings)),
                                            u"Radio"_s, u"Nom"_s),
                      kSharedStationName);
            EXPECT_TRUE(QString::fromUtf8(testsupport::bytesOf(native(kSharedDeletions)))
                            .split(u"\r\n"_s)
                            .contains(kSharedOwedFile));
        }
    }
}

// A user outside the site's group, on a site that a station of the group has used: his station
// is told once, in its incidents, that rights are missing and where, and no error entry of a
// missing file stands for it; nothing of the site changes, not a time.
TEST_F(SharedSiteStart, AUserOutsideTheGroupIsToldOnceAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(layOutSite(02770));
    const testsupport::SiteUsers users{kSharedSiteGroup, 022};
    runStation("first", users.becomeFirst(), testsupport::SiteUsers::firstUser);
    const QStringList before = siteState();
    const StationRun outsider =
        runStation("outsider", users.becomeOutsider(), testsupport::SiteUsers::outsideUser);
    EXPECT_EQ(siteState(), before);
    const QStringList rights = outsider.said.filter(u"Droits insuffisants : "_s);
    ASSERT_EQ(rights.size(), 1) << outsider.said.join(u'\n').toStdString();
    static const QRegularExpression refusal(
        uR"(Droits insuffisants : l'utilisateur \S+ ne peut pas (accéder au dossier|créer le dossier|écrire dans le fichier) « (C:\\.+) »\.$)"_s);
    const QRegularExpressionMatch said = refusal.match(rights.first());
    EXPECT_TRUE(said.hasMatch()) << rights.first().toStdString();
    // A folder is named as one he may not reach when it is there, one he may not make when not.
    if (said.captured(1) != u"écrire dans le fichier"_s) {
        EXPECT_EQ(said.captured(1) == u"accéder au dossier"_s,
                  QFileInfo::exists(native(said.captured(2))))
            << rights.first().toStdString();
    }
    EXPECT_TRUE(outsider.said.filter(u"Lib_Main:RemoveFlag"_s).isEmpty())
        << outsider.said.join(u'\n').toStdString();
    // The whole run's lines, which no day file took, went to the standard error at its end: the
    // refusal is said once in all of them.
    EXPECT_EQ(outsider.standardError.count(u"Droits insuffisants : "_s), 1)
        << outsider.standardError.toStdString();
    EXPECT_TRUE(outsider.standardError.contains(u"---------- Form_Unload: Start"_s));
}

// The first user's station publishes a track that an on-air system asks for by datagram, and
// ends; then a station of the other user publishes it again, the same way: the site's registry
// and system settings that the first one rewrote still tell it where the converter lies.
TEST_F(SharedSiteStart, TheOtherUsersAutomaticPodcastPublishesAsTheFirstUsers) {
    testsupport::FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(QDir().mkpath(server.home() + u"/auto"_s));
    const quint16 port = testsupport::freeUdpPort();
    const QString bin = site.root() + u"/bin"_s;
    ASSERT_NO_FATAL_FAILURE(layOutSite(0770, [&] {
        // The build tree may be closed to other users: the site's converter is a copy.
        const QString converter = bin + u"/CoreConverter.exe"_s;
        QFile::remove(converter);
        ASSERT_TRUE(QFile::copy(QStringLiteral(FEEDMILL_CONVERTER_FOLDER) + u"/CoreConverter.exe"_s,
                                converter));
        ASSERT_TRUE(QFile::setPermissions(
            converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
        ASSERT_EQ(demosite::registerConverter(bin), QString());
        site.writeFile(kSharedSettings,
                       testsupport::iniBytes({{u"Radio"_s, {{u"EnvoiDirect"_s, u"1"_s}}},
                                              {u"UDP_IN"_s,
                                               {{u"IP_0"_s, u"127.0.0.1"_s},
                                                {u"Port_0"_s, QString::number(port)},
                                                {u"Actif_0"_s, u"1"_s}}}}));
        site.writeFile(kSharedTrackIni,
                       testsupport::iniBytes(testsupport::podcastTrackSections(
                           server.port(), u"C:\\TK_Sons\\Musique\\00000001.s48"_s)));
    }));
    const QString sound =
        u"/auto/"_s + QDate::currentDate().toString(u"ddMMyyyy"_s) + u"_Jingle.mp3"_s;
    const QStringList published{sound, u"/auto/00000001.jpg"_s, u"/auto/Podcast.xml"_s};
    const auto publishes = [&](QProcess& station) {
        ASSERT_TRUE(testsupport::waitUntilListening(station, port));
        const qsizetype before =
            testsupport::FtpServer::commandArguments(server.log(), u"RNTO"_s).size();
        testsupport::sendDatagrams({.port = port},
                                   {(u"<POD:"_s + kSharedTrackIni + u">"_s).toLatin1()});
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                return testsupport::FtpServer::commandArguments(server.log(), u"RNTO"_s).size() >=
                       before + published.size();
            },
            120000))
            << server.log().right(3000).toStdString();
        EXPECT_EQ(testsupport::FtpServer::commandArguments(server.log(), u"RNTO"_s).mid(before),
                  published);
    };
    const testsupport::SiteUsers users{kSharedSiteGroup, 002};
    {
        SCOPED_TRACE("the first user");
        runStation("first", users.becomeFirst(), testsupport::SiteUsers::firstUser, publishes);
    }
    {
        SCOPED_TRACE("the other user");
        runStation("podcast", users.becomeOther(), testsupport::SiteUsers::otherUser, publishes);
    }
    const QString log = platform::win::fromAnsi(testsupport::bytesOf(dayFile()));
    EXPECT_EQ(log.count(u"UDP: Upload Auto: End"_s), 2);
    EXPECT_FALSE(log.contains(u"Unable to convert"_s));
}
