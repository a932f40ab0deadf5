// The automatic podcast of the program itself, tried as a new user would: the program started as
// the smoke script starts it on a fresh demo site with direct sending ticked, an on-air system's
// datagram sent by another process, the test FTP server receiving, outside readers checking what
// it received. Killed in the middle of a run, the program leaves its files absent or whole, and a
// new start publishes the same track whole; a session end stops a run and ends in order.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QUdpSocket>
#include <csignal>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "demo_site_copy.h"
#include "file_bytes.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "outside_tool.h"
#include "platform/win/ansi.h"
#include "podcast_track_ini.h"
#include "process_tree.h"
#include "program_process.h"
#include "test_site.h"
#include "udp_sender.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;

namespace {

const QString kTrackIni = u"C:\\OnAir\\Titre en cours.ini"_s;
const QString kPicture = u"C:\\Tarvik\\Shared\\Image\\Morceau\\00000001.jpg"_s;
const QString kSounds = u"C:\\Tarvik\\Local\\Serveur_Sons\\Feedmill\\00\\"_s;
const QString kFeed = u"C:\\Tarvik\\Local\\Podcast.xml"_s;
const QString kLogFolder = u"C:\\AudioLog\\Histo_TK7_Feedmill\\"_s;

// Runs a python script under Debian's python (mutagen, feedparser, podcastparser); its output.
QString python(const QString& script, const QStringList& args) {
    const testsupport::ToolRun r =
        testsupport::runToolApart(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.trimmed();
}

// ffprobe's duration of a file in whole seconds; -1 when it cannot read it.
int seconds(const QString& nativePath) {
    const testsupport::ToolRun r = testsupport::runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                       u"csv=p=0"_s, nativePath});
    bool ok = false;
    const double d = r.out.trimmed().toDouble(&ok);
    return r.code == 0 && ok ? qRound(d) : -1;
}

bool xmlWellFormed(const QString& nativePath) {
    return testsupport::runToolApart(u"xmllint"_s, {u"--noout"_s, nativePath}).code == 0;
}

// The processes whose parent is `pid` (the converters the program started).
QList<pid_t> childrenOf(qint64 pid) {
    QList<pid_t> children;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const int id = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The parent's id is the second field after the command's closing parenthesis.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toLongLong() == pid) {
            children << static_cast<pid_t>(id);
        }
    }
    return children;
}

class PodcastProgram : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        QString error;
        const QString pristine = testsupport::pristineDemoSite(&error);
        ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
        root = site.root() + u"/program"_s;
        ASSERT_EQ(testsupport::copyFolder(pristine, root), QString());
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(QDir().mkpath(server.home() + u"/auto"_s));
        port = testsupport::freeUdpPort();
        // The general settings of a new user who ticked direct sending and listener 0.
        testsupport::writeBytes(
            native(u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s),
            testsupport::iniBytes({{u"Radio"_s,
                                    {{u"Nom"_s, u"Radio <Test> & Co"_s},
                                     {u"WebSite"_s, u"http://radio.example/?a=1&b=2"_s},
                                     {u"EnvoiDirect"_s, u"1"_s}}},
                                   {u"UDP_IN"_s,
                                    {{u"IP_0"_s, u"127.0.0.1"_s},
                                     {u"Port_0"_s, QString::number(port)},
                                     {u"Actif_0"_s, u"1"_s}}}}));
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            // A failed wait on a program that still runs: where it stands, for the reader.
            if (HasFailure()) {
                ADD_FAILURE() << testsupport::describeProgram(*program, root);
            }
            program->kill();
            program->waitForFinished();
        }
        endLeftoverChildren();
    }

    QString native(const QString& drivePath) const {
        return root + u"/drives/c/"_s + QString(drivePath).mid(3).replace(u'\\', u'/');
    }

    // The per-track file as the on-air system writes it (Windows-1252), for the sound `sound`
    // and the FTP server on `ftpPort`.
    void writeTrackIni(const QString& sound, int ftpPort, const QString& name = u"Jingle"_s) {
        std::vector<testsupport::IniSection> sections =
            testsupport::podcastTrackSections(ftpPort, sound);
        for (testsupport::IniSection& s : sections) {
            if (s.name == u"Son"_s) {
                s.keys[0] = {u"NomExport"_s, name};
            }
        }
        testsupport::writeBytes(native(kTrackIni), testsupport::iniBytes(sections));
    }
    // A ten-minute (or `seconds` long) MPEG-1 Layer II track sound, as the demo site makes its
    // titles.
    QString longSound(int seconds = 600) {
        const QString s48 = u"C:\\TK_Sons\\Musique\\00000901.s48"_s;
        testsupport::runTool(
            u"ffmpeg"_s,
            {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
             u"sine=frequency=440:sample_rate=48000:duration=%1"_s.arg(seconds), u"-ac"_s, u"2"_s,
             u"-c:a"_s, u"mp2"_s, u"-b:a"_s, u"256k"_s, u"-f"_s, u"mp2"_s, native(s48)});
        return s48;
    }

    // Starts the program as the smoke script does, and waits until listener 0 holds its port.
    void start() {
        program = testsupport::startOnDemoSite(QStringLiteral(FEEDMILL_PROGRAM), root);
        ASSERT_TRUE(program->waitForStarted());
        ASSERT_TRUE(testsupport::waitUntilListening(*program, port))
            << "the program never listened: " << testsupport::describeProgram(*program, root);
    }
    void sendRequest() {
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
    }
    // The program started and ended at once by SIGTERM: what a plain session end costs here now.
    void measurePlainEnd() {
        ASSERT_NO_FATAL_FAILURE(start());
        plainEnd = testsupport::msToEnd(*program, SIGTERM);
        ASSERT_GE(plainEnd, 0) << "a plain start ends on SIGTERM";
        ASSERT_EQ(program->exitCode(), 0) << program->readAll().toStdString();
    }
    // SIGKILL, as a crash or a power cut ends it; the converter it started goes too.
    void killProgram() {
        const QList<pid_t> converters = childrenOf(program->processId());
        ::kill(static_cast<pid_t>(program->processId()), SIGKILL);
        ASSERT_TRUE(program->waitForFinished(10000));
        for (const pid_t c : converters) {
            ::kill(c, SIGKILL);
        }
    }
    void endLeftoverChildren() {
        if (program) {
            for (const pid_t c : childrenOf(program->processId())) {
                ::kill(c, SIGKILL);
            }
        }
    }

    // The names the server stored, in the order of its renames.
    static QStringList renamed(const FtpServer& s) {
        QStringList names;
        static const QRegularExpression rename(uR"(RNTO (\S+))"_s);
        for (auto it = rename.globalMatch(s.log()); it.hasNext();) {
            names << it.next().captured(1);
        }
        return names;
    }
    // What the server has under `remote`, downloaded by curl into the test's folder.
    QString download(const FtpServer& s, const QString& remote, const QString& name) {
        const QString out = site.root() + u"/"_s + name;
        QFile::remove(out);
        testsupport::runTool(u"curl"_s,
                             {u"-s"_s, u"-S"_s, u"--user"_s,
                              FtpServer::user() + u':' + FtpServer::password(),
                              u"ftp://127.0.0.1:%1%2"_s.arg(s.port()).arg(remote), u"-o"_s, out});
        return out;
    }
    QString dayFiles() const {
        QString text;
        const QDir dir(native(kLogFolder));
        for (const QString& name : dir.entryList({u"*.Log"_s}, QDir::Files, QDir::Name)) {
            text += platform::win::fromAnsi(testsupport::bytesOf(dir.filePath(name)));
        }
        return text;
    }
    static QString soundName(const QString& name = u"Jingle"_s) {
        return QDate::currentDate().toString(u"ddMMyyyy"_s) + u"_"_s + name + u".mp3"_s;
    }
    QStringList expectedRemotes() const {
        return {u"/auto/"_s + soundName(), u"/auto/00000001.jpg"_s, u"/auto/Podcast.xml"_s};
    }

    // Sends the request and waits for the feed's arrival; then checks the three files whole
    // with outside readers; `length` is the sound's length in seconds, or -1 not to check it.
    void expectPublishedWhole(const FtpServer& s, int length) {
        sendRequest();
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return renamed(s).contains(u"/auto/Podcast.xml"_s); }, 120000))
            << s.log().right(3000).toStdString();
        EXPECT_EQ(renamed(s), expectedRemotes());
        const QString sound = download(s, u"/auto/"_s + soundName(), u"son.mp3"_s);
        const QString picture = download(s, u"/auto/00000001.jpg"_s, u"image.jpg"_s);
        const QString feed = download(s, u"/auto/Podcast.xml"_s, u"Podcast.xml"_s);
        EXPECT_EQ(testsupport::bytesOf(picture), testsupport::bytesOf(native(kPicture)));
        if (length > 0) {
            EXPECT_EQ(seconds(sound), length);
        }
        EXPECT_EQ(python(uR"(
import sys
from mutagen.mp3 import MP3
f = MP3(sys.argv[1])
apic = f.tags.getall("APIC")
print(f.info.version, f.info.layer, f.info.sample_rate, f.info.bitrate)
print(f.tags["TIT2"].text[0], "|", f.tags["TPE1"].text[0])
print(len(apic), apic[0].data == open(sys.argv[2], "rb").read())
)"_s,
                         {sound, native(kPicture)}),
                  u"1 3 48000 128000\nLa vie en rose | ÉDITH PIAF\n1 True"_s);
        EXPECT_TRUE(xmlWellFormed(feed));
        EXPECT_EQ(testsupport::bytesOf(feed), testsupport::bytesOf(native(kFeed)));
        EXPECT_EQ(python(uR"(
import sys, email.utils, feedparser, podcastparser
d = feedparser.parse(open(sys.argv[1], "rb").read())
print(d.bozo, d.feed.title, d.feed.generator.endswith("Pour: Radio <Test> & Co"))
p = podcastparser.parse("file://" + sys.argv[1], open(sys.argv[1], "rb"))
print(p["title"], len(p["episodes"]), d.entries[0].description)
print(email.utils.parsedate_to_datetime(d.entries[0].published).tzname())
)"_s,
                         {feed}),
                  u"False Émission du matin & co True\nÉmission du matin & co 1 L´invité\nUTC"_s);
    }
    // After a kill: the target and the local feed are each absent or whole.
    void expectAbsentOrWhole(int length, const QString& name = u"Jingle"_s) {
        const QString target = native(kSounds + soundName(name));
        if (QFileInfo::exists(target)) {
            EXPECT_EQ(seconds(target), length) << "a target that is there is whole";
        }
        if (QFileInfo::exists(native(kFeed))) {
            EXPECT_TRUE(xmlWellFormed(native(kFeed)));
        }
    }

    QString root;
    quint16 port = 0;
    qint64 plainEnd = -1;
    FtpServer server;
    std::unique_ptr<QProcess> program;
};

// Then a session end: code 0 within 5 s of what a plain end costs, and every line of the run in
// the day file with base 0, none of them the password.
TEST_F(PodcastProgram, ADatagramPublishesTheTrackAndTheSessionEndsInOrder) {
    writeTrackIni(u"C:\\TK_Sons\\Musique\\00000001.s48"_s, server.port());
    ASSERT_NO_FATAL_FAILURE(measurePlainEnd());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectPublishedWhole(server, -1));

    // The request's end wrote its lines; the session end adds the unload's.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return dayFiles().contains(u"UDP: Upload Auto: End"_s); }, 10000));
    const qint64 ending = testsupport::msToEnd(*program, SIGTERM);
    ASSERT_GE(ending, 0);
    EXPECT_LT(ending, plainEnd + testsupport::kSessionEndExtraMs) << "a plain end: " << plainEnd;
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << program->readAll().toStdString();
    const QString log = dayFiles();
    qsizetype from = 0;
    for (const QString& text :
         {u"UDP: Receipt: <POD:"_s + kTrackIni + u">"_s, u"UDP: Upload Auto: Start"_s,
          u"UDP: Upload Auto: Server: 127.0.0.1 |User: podcaster |Folder: /auto/ |SoundFile: "_s +
              soundName(),
          u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s,
          u"UDP: Upload Auto: FrmTagMp3: Set Tag"_s, u"UDP: Upload Auto: Open Connexion"_s,
          u"UDP: Upload Auto: Upload: Sound file: "_s + kSounds + soundName(),
          u"UDP: Upload Auto: Upload: Image file: "_s + kPicture,
          u"UDP: Upload Auto: Upload: Data file  : "_s + kFeed,
          u"UDP: Upload Auto: Close Connexion"_s, u"UDP: Upload Auto: End"_s,
          u"---------- Form_Unload: Start"_s}) {
        const qsizetype at = log.indexOf(text, from);
        EXPECT_GE(at, 0) << "in order: " << text.toStdString();
        from = at < 0 ? from : at;
    }
    for (const QString& line : log.split(u"\r\n"_s)) {
        if (line.contains(u"UDP: Upload Auto: "_s)) {
            EXPECT_TRUE(line.contains(u":0: : :UDP: Upload Auto: "_s)) << line.toStdString();
        }
        EXPECT_FALSE(line.contains(u"Err"_s) && line.contains(u"UDP"_s)) << line.toStdString();
    }
    EXPECT_FALSE(log.contains(FtpServer::password()));
}

// Killed while it converts a ten-minute track, then while it sends the sound to a slow server:
// nothing it leaves is cut short, and a new start publishes the same track whole. Each killed
// run had a name of its own: what it left (a working copy, a converted sound) is deleted by the
// next start, and nothing else in the folder.
TEST_F(PodcastProgram, KilledDuringTheConversionOrTheUploadThenStartedAgain) {
    const QString source = longSound();
    testsupport::FtpServerOptions slowOptions;
    slowOptions.uploadBytesPerSecond = 32 * 1024;
    FtpServer slow(slowOptions);
    ASSERT_TRUE(slow.started());
    ASSERT_TRUE(QDir().mkpath(slow.home() + u"/auto"_s));
    const QDir sounds(native(kSounds));
    const QString others = native(kSounds + u"ART00002.mp3"_s);
    testsupport::writeBytes(others, "an episode's own sound");
    const QString firstCopy =
        native(kSounds + soundName(u"Premier"_s)).replace(u".mp3"_s, u".mp2"_s);
    const QString secondSound = native(kSounds + soundName(u"Second"_s));

    {
        SCOPED_TRACE("during the conversion");
        writeTrackIni(source, server.port(), u"Premier"_s);
        ASSERT_NO_FATAL_FAILURE(start());
        sendRequest();
        // The converter writes under a hidden temporary name.
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return !sounds.entryList({u".*.part"_s}, QDir::Files | QDir::Hidden).isEmpty(); },
            60000));
        ASSERT_NO_FATAL_FAILURE(killProgram());
        EXPECT_FALSE(server.log().contains(u"STOR"_s));
        expectAbsentOrWhole(600, u"Premier"_s);
        EXPECT_TRUE(QFileInfo::exists(firstCopy)) << "the killed run's working copy is left";
    }
    {
        SCOPED_TRACE("during the sound's upload");
        writeTrackIni(source, slow.port(), u"Second"_s);
        ASSERT_NO_FATAL_FAILURE(start());
        sendRequest();
        ASSERT_TRUE(testsupport::waitFor([&] { return slow.log().contains(u"STOR"_s); }, 120000))
            << slow.log().right(2000).toStdString();
        QThread::msleep(500);
        ASSERT_NO_FATAL_FAILURE(killProgram());
        EXPECT_TRUE(renamed(slow).isEmpty()) << "the sound never got its name";
        expectAbsentOrWhole(600, u"Second"_s);
        EXPECT_FALSE(QFileInfo::exists(firstCopy)) << "the start deleted the first one's leftover";
        EXPECT_TRUE(QFileInfo::exists(secondSound)) << "the killed run's converted sound is left";
    }
    {
        SCOPED_TRACE("a new start");
        writeTrackIni(source, server.port());
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(expectPublishedWhole(server, 600));
        // Neither a converter's temporary nor a working copy of the killed runs is left.
        const QStringList left =
            sounds.entryList({u".*.part"_s, u"*.mp2"_s}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(secondSound));
        EXPECT_TRUE(
            dayFiles().contains(u"Leftover file deleted: "_s + kSounds + soundName(u"Second"_s)));
        EXPECT_EQ(testsupport::bytesOf(others), QByteArray("an episode's own sound"));
    }
}

// Killed while it converts a half-hour track, and started again at once: the converter, its
// guard and its ffmpeg end with the program within 3 s, and no converted file of the killed run
// is left off the list of the files the program owes a deletion.
TEST_F(PodcastProgram, KilledDuringTheConversionTheConverterEndsWithIt) {
    const QString source = longSound(1800);
    writeTrackIni(source, server.port(), u"Premier"_s);
    const QString target = kSounds + soundName(u"Premier"_s);
    const QString copy = native(target).replace(u".mp3"_s, u".mp2"_s);
    const QDir sounds(native(kSounds));
    const auto temporaries = [&] {
        return sounds.entryInfoList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    ASSERT_NO_FATAL_FAILURE(start());
    sendRequest();
    // ffmpeg writes into the converter's temporary file.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const QFileInfoList parts = temporaries();
            return !parts.isEmpty() && parts.first().size() > 0;
        },
        120000))
        << testsupport::describeProgram(*program, root);
    const QList<testsupport::ProcessEntry> converters =
        testsupport::descendantsOf(static_cast<pid_t>(program->processId()));
    // Whatever the test's end, none of them is left running.
    const auto endSurvivors = qScopeGuard([&] {
        for (const testsupport::ProcessEntry& p : testsupport::stillRunning(converters)) {
            ::kill(p.pid, SIGKILL);
        }
    });
    QStringList names;
    for (const testsupport::ProcessEntry& p : converters) {
        names << p.name;
    }
    ASSERT_TRUE(names.contains(u"ffmpeg"_s) && names.contains(u"exe"_s))
        << "the converter, its guard (\"exe\") and ffmpeg: " << testsupport::describe(converters);

    ::kill(static_cast<pid_t>(program->processId()), SIGKILL);
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_TRUE(
        testsupport::waitFor([&] { return testsupport::stillRunning(converters).isEmpty(); }, 3000))
        << "still running 3 s after the program: "
        << testsupport::describe(testsupport::stillRunning(converters));

    ASSERT_NO_FATAL_FAILURE(start());
    // The start settles the list: the killed run's working copy goes.
    EXPECT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(copy); }, 60000));
    // What a converter left running would still write, it has written once none is left.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return testsupport::stillRunning(converters).isEmpty(); }, 180000));
    const QStringList owed =
        QString::fromUtf8(testsupport::bytesOf(native(
                              u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Deletions.txt"_s)))
            .split(u"\r\n"_s, Qt::SkipEmptyParts);
    EXPECT_TRUE(!QFileInfo::exists(native(target)) || owed.contains(target))
        << "the killed run's converted sound is there and not listed";
    EXPECT_FALSE(QFileInfo::exists(native(target))) << "the conversion ended with the program";
    EXPECT_TRUE(temporaries().isEmpty());
}

// The list of files owed a deletion is a plain file in the settings: at the start, a line that
// names a file elsewhere, a path with "..", or a folder deletes nothing and is dropped, while
// the program's own leftover beside them goes.
TEST_F(PodcastProgram, AStartDeletesOnlyItsOwnLeftovers) {
    const QString ours = kSounds + u"15122026_Leftover.mp3"_s;
    const QString outside = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
    const QString dotted = kSounds + u"..\\..\\..\\..\\Settings\\other.ini"_s;
    const QString folder = kSounds + u"Dossier"_s;
    testsupport::writeBytes(native(ours), "a leftover");
    testsupport::writeBytes(native(u"C:\\Tarvik\\Settings\\other.ini"_s), "other settings");
    testsupport::writeBytes(native(folder + u"\\inside.mp3"_s), "inside");
    const QByteArray outsideBytes = testsupport::bytesOf(native(outside));
    ASSERT_FALSE(outsideBytes.isEmpty());
    const QStringList strangers{outside, dotted, folder};
    testsupport::writeBytes(
        native(u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Deletions.txt"_s),
        (QStringList{outside, dotted, ours, folder}.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());

    ASSERT_NO_FATAL_FAILURE(start());
    // The start settles the list; the session end writes the day file.
    ASSERT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(native(ours)); }, 30000));
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(testsupport::bytesOf(native(outside)), outsideBytes);
    EXPECT_EQ(testsupport::bytesOf(native(u"C:\\Tarvik\\Settings\\other.ini"_s)),
              QByteArray("other settings"));
    EXPECT_EQ(testsupport::bytesOf(native(folder + u"\\inside.mp3"_s)), QByteArray("inside"));
    const QString log = dayFiles();
    EXPECT_TRUE(log.contains(u"Leftover file deleted: "_s + ours + u"\r\n"_s));
    for (const QString& line : strangers) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(log.contains(u"deleted: "_s + line + u"\r\n"_s));
        EXPECT_TRUE(log.contains(u"Leftover not deleted, not made by this program: "_s + line));
    }
    // Dropped, the lines are not read again at the next start.
    EXPECT_FALSE(QFileInfo::exists(
        native(u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Deletions.txt"_s)));
}

// A session end in the middle of a run, during the conversion and during the sound's upload:
// the converter stops before it has finished, the transfer is cancelled, and the program ends in
// order with code 0 within 5 s of what a plain end costs, leaving no temporary file, its files
// absent or whole, and nothing else sent.
TEST_F(PodcastProgram, SigtermDuringARunEndsInOrderWithinFiveSeconds) {
    const QString source = longSound();
    testsupport::FtpServerOptions slowOptions;
    slowOptions.uploadBytesPerSecond = 32 * 1024;
    FtpServer slow(slowOptions);
    ASSERT_TRUE(slow.started());
    ASSERT_TRUE(QDir().mkpath(slow.home() + u"/auto"_s));
    const QDir sounds(native(kSounds));
    const auto temporaries = [&] {
        return sounds.entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    struct Case {
        const char* moment;
        std::function<bool()> reached;
        // The end comes during the conversion, which must stop before it finishes.
        bool converting;
    };
    const Case cases[] = {
        {"conversion", [&] { return !temporaries().isEmpty(); }, true},
        {"upload", [&] { return slow.log().contains(u"STOR"_s); }, false},
    };
    ASSERT_NO_FATAL_FAILURE(measurePlainEnd());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        writeTrackIni(source, slow.port());
        const qsizetype unloadsBefore = dayFiles().count(u"---------- Form_Unload: Start"_s);
        ASSERT_NO_FATAL_FAILURE(start());
        const QList<pid_t> before = childrenOf(program->processId());
        sendRequest();
        ASSERT_TRUE(testsupport::waitFor(c.reached, 120000));
        const QList<pid_t> converters = childrenOf(program->processId());
        const qint64 ending = testsupport::msToEnd(*program, SIGTERM);
        ASSERT_GE(ending, 0);
        EXPECT_LT(ending, plainEnd + testsupport::kSessionEndExtraMs)
            << "a plain end: " << plainEnd;
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << program->readAll().toStdString();
        for (const pid_t p : converters) {
            if (!before.contains(p)) {
                EXPECT_NE(::kill(p, 0), 0) << "the converter " << p << " was stopped";
            }
        }
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
        if (c.converting) {
            EXPECT_FALSE(QFileInfo::exists(native(kSounds + soundName())))
                << "a conversion under way is stopped, not waited for";
        }
        EXPECT_TRUE(renamed(slow).isEmpty());
        EXPECT_FALSE(slow.log().contains(u"00000001.jpg"_s));
        EXPECT_FALSE(slow.log().contains(u"Podcast.xml"_s));
        expectAbsentOrWhole(600);
        const QString log = dayFiles();
        EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), unloadsBefore + 1);
        EXPECT_FALSE(log.contains(FtpServer::password()));
    }
}

} // namespace
