/*
 * Drives the automatic podcast from a track's ini file to the FTP server and gathers what the
 * checks need. PodcastRun starts the program and the server; mainCase builds the ini sections with
 * a test's changes, run writes them to disk and calls the podcast routine, and the log, incident
 * and download readers tell what came of it. run also notes how many lines were logged before, and
 * runTexts depends on that mark. sendingLines builds the log texts to expect from runTexts; the
 * record and listener helpers prepare the database and the options window.
 */
#pragma once

// The automatic podcast of an on-air track on a whole start of the program on the demo site: a
// per-track file written as the on-air system writes it, the real converter stand-in and tag
// writing, the test FTP server, and outside readers of what the server received.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "error_entries.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "local_clock.h"
#include "log_capture.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "outside_tool.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "podcast_track_ini.h"
#include "publishing/ftp_error_flags.h"
#include "started_program.h"
#include "udp_sender.h"

namespace podcasttest {

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::IniSection;

// These are paths as the program sees them; native() turns one into the place on the test machine
// where the file really lies.
inline const QString kIni = u"C:\\OnAir\\Titre en cours.ini"_s;
inline const QString kTrackSound = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
inline const QString kPicture = u"C:\\Tarvik\\Shared\\Image\\Morceau\\00000001.jpg"_s;

// Runs a python script under Debian's python (mutagen, feedparser, podcastparser); its output.
inline QString python(const QString& script, const QStringList& args) {
    const testsupport::ToolRun r =
        testsupport::runToolApart(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + args);
    // A failing script is reported without stopping the test, and what it printed is still
    // returned.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.trimmed();
}

class PodcastRun : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // An earlier program's unload asked the application to end: one short run of the
        // application's loop forgets it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // The zero timer is armed first because exec blocks until something calls exit; the loop
        // then ends almost at once.
        QCoreApplication::exec();
        ASSERT_NO_FATAL_FAILURE(StartedProgram::SetUp());
        clock.set(QDate(2026, 12, 13), QTime(5, 56, 24));
        // Both flags are cleared by hand because they outlive one program, and sendingLines
        // expects them to be False.
        Lib_Public::PbBErrorUploadFTP = false;
        Lib_Public::PbBErrorSetCurrentDirectoryFTP = false;
        FrmSetup* setup = FrmSetup::instance();
        setup->CheckRadioEnvoi[0]->setValue(1);
        // The name and the address hold angle brackets and ampersands, so text put into the feed
        // unescaped would break its XML readers.
        setup->TexteNomRadio->setText(u"Radio <Test> & Co"_s);
        setup->TexteDefaultWebSite->setText(u"http://radio.example/?a=1&b=2"_s);
        ASSERT_EQ(setup->TextUploadFormatSon->Text(), u"<ddMMYYYY>_<Lib_TK>"_s);
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(QDir().mkpath(server.home() + u"/auto"_s));
        testsupport::clearLog();
    }
    void TearDown() override {
        // The order of the two conditions matters: main is read only while the window is loaded. A
        // connection still marked open is handled before the base class tears the program down.
        if (Frm_Main::isLoaded() && main->PvBConnecteFTP) {
            main->LaunchUpLoad(3, {});
        }
        StartedProgram::TearDown();
    }

    // The per-track file of the main case, with `changes` put over its keys.
    std::vector<IniSection> mainCase(
        const std::vector<std::tuple<QString, QString, std::optional<QString>>>& changes = {}) {
        // A change with a value replaces the key or adds it; one without a value removes the key.
        // The new entry goes to the end of its section: with keys A, B, C, a change to B gives A,
        // C, B.
        std::vector<IniSection> sections =
            testsupport::podcastTrackSections(server.port(), kTrackSound);
        for (const auto& [section, key, value] : changes) {
            auto s = std::ranges::find_if(sections,
                                          [&](const IniSection& x) { return x.name == section; });
            if (s == sections.end()) {
                sections.push_back({section, {}});
                // push_back may move the sections in memory and so invalidate s, which is why the
                // iterator is taken again from the end.
                s = std::prev(sections.end());
            }
            auto k = std::ranges::find_if(s->keys, [&](const auto& p) { return p.first == key; });
            if (k != s->keys.end()) {
                s->keys.erase(k);
            }
            if (value) {
                s->keys.emplace_back(key, *value);
            }
        }
        return sections;
    }
    void run(const std::vector<IniSection>& sections) {
        site.writeFile(kIni, testsupport::iniBytes(sections));
        // Measured before the call, so that runTexts can skip whatever was logged earlier,
        // including by a previous run in the same test.
        m_logStart = logged().size();
        mainwindow::mainWindow<Frm_MainPublishing>().GestionPodCastVantorel(0, kIni);
    }

    // Every line logged since the test began, "c1:c2:c3:text": the day files, then the lists.
    QStringList logged() const {
        QStringList lines;
        const QDir folder(site.native(Lib_Public::PbSDossierLog));
        for (const QString& name : folder.entryList({u"*.Log"_s}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                // Each line of the file ends in CR LF, so the split leaves an empty last part,
                // which is dropped.
                lines << QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
            }
        }
        lines << testsupport::logListLines();
        for (QString& line : lines) {
            line = testsupport::logColumnsAndText(line);
        }
        return lines;
    }
    // The texts of the run's own lines, in order.
    QStringList runTexts() const {
        // The last alternative must reach the end of the text, so a line made of equals signs
        // alone is kept and one with words after them is not.
        static const QRegularExpression ours(
            uR"(^(UDP|Launch Convert|Err: UDP|PbBError|\+ \d |=+$))"_s);
        QStringList texts;
        for (const QString& line : logged().mid(m_logStart)) {
            // Everything after the third colon is taken, so colons inside the text survive: 0: :
            // :UDP: Upload Auto: End gives UDP: Upload Auto: End.
            const QString text = line.section(u':', 3);
            if (ours.match(text).hasMatch()) {
                texts << text;
            }
        }
        return texts;
    }

    // The texts of the incidents listed.
    static QStringList incidentTexts() {
        QStringList texts;
        for (const QString& line : common::logControls().ListeIncidents.lines()) {
            texts << testsupport::logText(line);
        }
        return texts;
    }

    QString sounds() const { return Lib_Public::PbSDossierSonLocal[0]; }
    QString native(const QString& windowsPath) const { return site.native(windowsPath); }
    bool exists(const QString& windowsPath) const {
        return QFileInfo::exists(site.native(windowsPath));
    }
    // What the server received: the file downloaded back by curl.
    QByteArray download(const QString& remote) {
        const QString out = dir.filePath(u"download"_s);
        // Removed first: if curl fetched nothing, the bytes of an earlier download would be read
        // as this one's.
        QFile::remove(out);
        // remote follows the port directly in the address, so it must begin with a slash. When no
        // file results, the answer is empty, the same as for an empty file.
        testsupport::runTool(u"curl"_s, {u"-s"_s, u"-S"_s, u"--user"_s,
                                         FtpServer::user() + u':' + FtpServer::password(),
                                         u"ftp://127.0.0.1:%1%2"_s.arg(server.port()).arg(remote),
                                         u"-o"_s, out});
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The copy gets its own name because download reuses one file; it is closed when f goes out of
    // scope, before the caller can read the path.
    QString downloadTo(const QString& remote, const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(download(remote));
        return path;
    }
    // The files the server stored under their final names, in the order of the renames.
    QStringList received() const {
        QStringList names;
        static const QRegularExpression rename(uR"(RNTO (\S+))"_s);
        for (auto it = rename.globalMatch(server.log()); it.hasNext();) {
            names << it.next().captured(1);
        }
        return names;
    }

    // A record of the database, written over or inserted.
    static void putRecord(int16_t file, const QString& code, const std::function<void()>& fill) {
        namespace btr = Lib_Data_BTRieve;
        QString key = code;
        // This read decides between Update and Insert, and an Update also needs it: Btrieve
        // updates the record on which an earlier read positioned the file.
        btr::BTRieve(0, platform::btrieve::op::GetEqual, key, 0, file, 1, u"test"_s);
        const bool there = btr::PbIBtrStatus == 0;
        // fill comes after the read, which loads a found record into the same buffer and would
        // overwrite the new fields.
        fill();
        key = code;
        btr::BTRieve(0, there ? platform::btrieve::op::Update : platform::btrieve::op::Insert, key,
                     0, file, 1, u"test"_s);
        ASSERT_EQ(btr::PbIBtrStatus, 0);
    }
    static void putTrack(const QString& code, const QString& category) {
        putRecord(22, code, [&] {
            auto& b = Lib_Data_BTRieve::PbTBtrBuf022;
            // Blanking the whole record first keeps bytes of the record last read out of the
            // fields not set here.
            b.image().fill(' ');
            b.setText(Lib_Data_BTRieve::TBtrBuf022::Code, code);
            b.setText(Lib_Data_BTRieve::TBtrBuf022::Titre, u"Titre "_s + code);
            b.setText(Lib_Data_BTRieve::TBtrBuf022::CodeCategorie, category);
        });
    }
    static void putCodeRecord(const QString& type, const QString& code, const QString& label,
                              const QString& longLabel) {
        putRecord(21, type + code, [&] {
            auto& b = Lib_Data_BTRieve::PbTBtrBuf021;
            b.image().fill(' ');
            b.setText(Lib_Data_BTRieve::TBtrBuf021::Type, type);
            b.setText(Lib_Data_BTRieve::TBtrBuf021::Code, code);
            b.setText(Lib_Data_BTRieve::TBtrBuf021::Libelle, label);
            QString data(940, u' ');
            // The long label starts at index 651 of the 940 characters: a label of 20 covers 651
            // to 670. Up to 289 characters fit; a longer one would lengthen the string.
            data.replace(651, longLabel.size(), longLabel);
            b.setText(Lib_Data_BTRieve::TBtrBuf021::Donnees, data);
        });
    }

    // Binds listener 0 of the options window to 127.0.0.1 on a port that nothing holds; the port.
    static quint16 listenOnLoopback() {
        const quint16 port = testsupport::freeUdpPort();
        FrmSetup* w = FrmSetup::instance();
        w->TexteUDPIPSource[0]->setText(u"127.0.0.1"_s);
        w->TexteUDPPortSource[0]->setText(QString::number(port));
        // Switched on last, when address and port are already set; the check below confirms that
        // this process holds the port.
        w->CheckUDPInActif[0]->setValue(1);
        EXPECT_TRUE(testsupport::udpPortHeldBy(QCoreApplication::applicationPid(), port));
        return port;
    }

    Frm_MainPublishing& page() const { return mainwindow::mainWindow<Frm_MainPublishing>(); }
    // Whether the server stored any file.
    bool stored() const { return server.log().contains(u"STOR"_s); }
    // The day file's lines.
    QString dayFile() const {
        QString text;
        const QDir folder(site.native(Lib_Public::PbSDossierLog));
        for (const QString& name : folder.entryList({u"*.Log"_s}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                text += QString::fromLatin1(file.readAll());
            }
        }
        return text;
    }
    static QByteArray bytesOf(const QString& nativePath) {
        QFile f(nativePath);
        // The marker keeps a missing file apart from an empty one, which gives no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    // The lines logged before the last run.
    qsizetype m_logStart = 0;
    testsupport::LocalClock clock;
    FtpServer server;
    QTemporaryDir dir;
};

// The lines of a run that converts and tags its sound, the files sent being those not empty.
inline QStringList sendingLines(const QString& soundName, const QString& target,
                                const QString& picture, const QString& feed) {
    QStringList lines{u"======================="_s,
                      u"UDP: Upload Auto: Start"_s,
                      u"======================="_s,
                      u"UDP: Upload Auto: Server: 127.0.0.1 |User: podcaster |Folder: /auto/ "
                      u"|SoundFile: "_s +
                          soundName,
                      u"Launch Convert: Frm_Main:GestionPodCastVantorel"_s,
                      u"UDP: Upload Auto: Load FrmTagMp3"_s,
                      u"UDP: Upload Auto: FrmTagMp3: Set Tag"_s,
                      u"UDP: Upload Auto: Unload FrmTagMp3"_s,
                      u"================================"_s,
                      u"UDP: Upload Auto: Open Connexion"_s,
                      u"================================"_s};
    const QString kinds[] = {u"Sound"_s, u"Image"_s, u"Data"_s};
    const QString fileLines[] = {u"Sound file: "_s, u"Image file: "_s, u"Data file  : "_s};
    const QString files[] = {target, picture, feed};
    // Each of the three files gets a block numbered from 1, its details between two equal dash
    // lines. With an empty picture, the second block's line starts with + 2 and the text inside is
    // UDP: Upload Auto: No Image file to upload.
    for (int i = 0; i < 3; ++i) {
        const QString dashes = u"+ %1 "_s.arg(i + 1) + QString(32, u'-');
        lines << u"PbBErrorUploadFTP: False"_s << u"PbBErrorSetCurrentDirectoryFTP: False"_s
              << dashes;
        if (files[i].isEmpty()) {
            lines << u"UDP: Upload Auto: No "_s + kinds[i] + u" file to upload"_s;
        } else {
            lines << u"UDP: Upload Auto: Upload: "_s + kinds[i]
                  << u"UDP: Upload Auto: Upload: FTP Folder: /auto/"_s
                  << u"UDP: Upload Auto: Upload: "_s + fileLines[i] + files[i];
        }
        lines << dashes;
    }
    lines << u"================================="_s << u"UDP: Upload Auto: Close Connexion"_s
          << u"================================="_s << u"====================="_s
          << u"UDP: Upload Auto: End"_s << u"====================="_s;
    return lines;
}

} // namespace podcasttest
