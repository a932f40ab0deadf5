// The README's "Publishing to a local FTP server" followed as written: its FTP server started with
// its own command line, then, in the whole program on a fresh demo site, its three steps on the
// show page and the episode page. The sound and the feed must reach the server.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "program_child.h"
#include "signal_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kReadmeChildMode[] = "FEEDMILL_README_CHILD";
const QString kDemoShow = u"POD00001"_s;
const QString kDemoEpisode = u"ART00001"_s;

// The README of the sources this test was built from.
QString readme() {
    QFile file(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + u"/../../README.md"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the README's publishing section asks the reader to type and to choose.
struct ReadmeSteps {
    QStringList serverCommand; // "python3 -m pyftpdlib ..." as arguments
    QString folderMade;        // what its "mkdir -p" makes
    QString serverRoot;        // the server's "-d"
    QString user;              // "-u"
    QString password;          // "-P"
    QString remoteFolder;      // the show's folder, step 1
    QString mode;              // the episode's publication mode, step 2
};

std::optional<ReadmeSteps> readmeSteps(const QString& text) {
    const qsizetype start = text.indexOf(u"## Publishing to a local FTP server"_s);
    if (start < 0) {
        return std::nullopt;
    }
    const qsizetype end = text.indexOf(u"\n## "_s, start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    ReadmeSteps steps;
    for (const QString& line : section.split(u'\n')) {
        if (line.startsWith(u"python3 -m pyftpdlib"_s)) {
            steps.serverCommand = QProcess::splitCommand(line);
        } else if (line.startsWith(u"mkdir -p "_s)) {
            steps.folderMade = line.mid(9).trimmed();
        }
    }
    const auto option = [&](const QString& name) {
        const qsizetype at = steps.serverCommand.indexOf(name);
        return at >= 0 ? steps.serverCommand.value(at + 1) : QString();
    };
    steps.serverRoot = option(u"-d"_s);
    steps.user = option(u"-u"_s);
    steps.password = option(u"-P"_s);
    // Step 1 names the folder in backquotes after "a folder that ends with"; step 2 the mode in
    // double quotes right after "give the episode the publication mode".
    const QRegularExpression folder(u"a folder that ends with\\s+\"/\"\\s+\\(`([^`]+)`\\)"_s);
    const QRegularExpression mode(u"publication mode\\s+\"([^\"]+)\""_s);
    steps.remoteFolder = folder.match(section).captured(1);
    steps.mode = mode.match(section).captured(1);
    if (steps.serverCommand.isEmpty() || steps.folderMade.isEmpty() || steps.serverRoot.isEmpty() ||
        steps.remoteFolder.isEmpty() || steps.mode.isEmpty()) {
        return std::nullopt;
    }
    return steps;
}

// A free TCP port on 127.0.0.1 below 32768: the show's port field holds a signed 16-bit number.
quint16 freePortBelow32768() {
    for (quint16 port = 20000 + static_cast<quint16>(QCoreApplication::applicationPid() % 10000);
         port < 32768; ++port) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port)) {
            return port;
        }
    }
    return 0;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Every file of the server's folder, whole (a file still under its temporary name is not one).
QStringList wholeFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    names.removeIf([](const QString& n) { return n.endsWith(u".part"_s) || n.startsWith(u'.'); });
    return names;
}

} // namespace

// Runs only as the child of the test below: the program, and the README's three steps once its
// main window shows. Every box is answered Yes and told to the parent.
TEST(ReadmeStepsChild, Run) {
    if (qgetenv(kReadmeChildMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::win::setMsgBoxAnswerer([](const platform::win::MsgBoxRequest& r) {
        testsupport::sayToParent("box " + r.prompt.simplified().toUtf8());
        return platform::win::mb::vbYes;
    });
    testsupport::runProgramActingOnceShown([] {
        Frm_Main* main = Frm_Main::instance();
        const auto rowOf = [](const platform::controls::FpSpread* grid, const QString& code) {
            for (int32_t r = 1; r <= grid->rowCount(); ++r) {
                if (grid->cellText(1, r).trimmed() == code) {
                    return r;
                }
            }
            return 0;
        };
        // 1. The show's FTP fields on the "Emissions" page, then "Enregistrer".
        main->SftTabsMain->setCurrentIndex(0);
        main->fpSpreadEmission_Click(1, rowOf(main->fpSpreadEmission, kDemoShow));
        const auto field = [](const char* name) { return qEnvironmentVariable(name); };
        main->TexteEmission[emission::texte::Serveur]->setText(field("README_SERVER"));
        main->TexteEmission[emission::texte::Port]->setText(field("README_PORT"));
        main->TexteEmission[emission::texte::Utilisateur]->setText(field("README_USER"));
        main->TexteEmission[emission::texte::MotDePasse]->setText(field("README_PASSWORD"));
        main->TexteEmission[emission::texte::Dossier]->setText(field("README_FOLDER"));
        main->Mnu05Enregistrer_Click();
        // 2. The episode's publication mode on the "Articles" page (its sound is the demo's),
        // then "Enregistrer".
        main->SftTabsMain->setCurrentIndex(1);
        main->fpSpreadArticle_Click(1, rowOf(main->fpSpreadArticle, kDemoEpisode));
        platform::controls::ComboBox* mode = main->ComboArticle[article::combo::ModePublication];
        for (int i = 0; i < mode->ListCount(); ++i) {
            if (mode->List(i) == field("README_MODE")) {
                mode->setListIndex(i);
            }
        }
        testsupport::sayToParent("mode " + mode->Text().toUtf8());
        main->Mnu05Enregistrer_Click();
        testsupport::sayToParent("sound " +
                                 main->TexteArticle[article::texte::FichierSon]->Text().toUtf8());
        // 3. "Publier" on the episode page.
        main->CommandArticle_Click(article::commande::Publier);
        testsupport::sayToParent("pressed");
    });
}

class ReadmePublishing : public testsupport::TestSiteFixture {};

TEST_F(ReadmePublishing, TheReadmesStepsPublishTheSoundAndTheFeed) {
    const std::optional<ReadmeSteps> steps = readmeSteps(readme());
    ASSERT_TRUE(steps.has_value()) << "the README's publishing section reads as this test expects";
    ASSERT_TRUE(steps->folderMade.startsWith(steps->serverRoot + u'/'));
    ASSERT_TRUE(steps->folderMade.endsWith(QString(steps->remoteFolder).chopped(1)))
        << "the folder made is the show's folder";

    // The server as the README starts it, in a folder of this test and on a free port.
    const QString serverRoot = site.root() + u"/ftp"_s;
    const QString published = serverRoot + steps->folderMade.mid(steps->serverRoot.size());
    ASSERT_TRUE(QDir().mkpath(published));
    const quint16 port = freePortBelow32768();
    ASSERT_GT(port, 0);
    QStringList arguments = steps->serverCommand.mid(1);
    arguments[arguments.indexOf(u"-d"_s) + 1] = serverRoot;
    arguments[arguments.indexOf(u"-p"_s) + 1] = QString::number(port);
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // The README's "python3" is Debian's, which its apt-get line gives pyftpdlib to.
    ASSERT_EQ(steps->serverCommand.first(), u"python3"_s);
    server.start(u"/usr/bin/python3"_s, arguments);
    ASSERT_TRUE(server.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // Waiting on the server's end keeps its state known: one that failed stops the wait.
    while (!accepts(port) && !server.waitForFinished(50) && clock.elapsed() < 60000) {
    }
    ASSERT_TRUE(accepts(port)) << server.readAll().toStdString();

    // The program on a fresh demo site, its home and runtime folders under the test's.
    QString error;
    const QString pristine = testsupport::pristineDemoSite(&error);
    ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
    const QString root = site.root() + u"/run"_s;
    ASSERT_EQ(testsupport::copyFolder(pristine, root), QString());
    for (const QString& folder : {u"/home"_s, u"/runtime"_s}) {
        ASSERT_TRUE(QDir().mkpath(root + folder));
    }
    QFile::setPermissions(root + u"/runtime"_s,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testsupport::TestChild child(u"ReadmeStepsChild.Run"_s,
                                 {{QString::fromLatin1(kReadmeChildMode), u"1"_s},
                                  {u"TARVIK_ROOT"_s, root + u"/drives"_s},
                                  {u"TARVIK_PROGRAM_FOLDER"_s, u"C:\\Tarvik\\"_s},
                                  {u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s},
                                  {u"QT_QPA_PLATFORM"_s, u"offscreen"_s},
                                  {u"HOME"_s, root + u"/home"_s},
                                  {u"XDG_CONFIG_HOME"_s, root + u"/home/.config"_s},
                                  {u"XDG_DATA_HOME"_s, root + u"/home/.local/share"_s},
                                  {u"XDG_CACHE_HOME"_s, root + u"/home/.cache"_s},
                                  {u"XDG_RUNTIME_DIR"_s, root + u"/runtime"_s},
                                  {u"README_SERVER"_s, u"127.0.0.1"_s},
                                  {u"README_PORT"_s, QString::number(port)},
                                  {u"README_USER"_s, steps->user},
                                  {u"README_PASSWORD"_s, steps->password},
                                  {u"README_FOLDER"_s, steps->remoteFolder},
                                  {u"README_MODE"_s, steps->mode}});
    QByteArrayList said;
    for (QByteArray line = child.next(); !line.isEmpty() && line != "pressed";
         line = child.next()) {
        said << line;
    }
    const std::string told = said.join(" | ").toStdString();
    ASSERT_TRUE(said.contains("mode " + steps->mode.toUtf8())) << told;
    QByteArrayList sounds;
    for (const QByteArray& line : said) {
        if (line.startsWith("sound ")) {
            sounds << line.mid(6);
        }
    }
    ASSERT_EQ(sounds.size(), 1) << told;
    ASSERT_FALSE(sounds[0].trimmed().isEmpty()) << "the episode has its sound: " << told;

    // The sound and the feed reach the server's folder, whole, and the program stays up.
    const auto arrived = [&] {
        const QStringList files = wholeFiles(published);
        return !files.filter(u".xml"_s).isEmpty() && !files.filter(u".mp3"_s).isEmpty();
    };
    clock.restart();
    while (!arrived() && child.process().state() == QProcess::Running && clock.elapsed() < 180000) {
        QThread::msleep(100);
    }
    const QStringList files = wholeFiles(published);
    ASSERT_TRUE(arrived()) << "on the server: " << files.join(u", "_s).toStdString()
                           << "; the program said: " << told
                           << child.process().readAll().toStdString();
    const QString feedName = files.filter(u".xml"_s).value(0);
    const QString soundSent = files.filter(u".mp3"_s).value(0);
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s,
                  {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
                   u"stream=codec_name"_s, u"-of"_s, u"csv=p=0"_s, published + u'/' + soundSent});
    ASSERT_TRUE(ffprobe.waitForFinished(60000));
    EXPECT_EQ(ffprobe.readAllStandardOutput().trimmed(), "mp3") << soundSent.toStdString();
    QProcess xmllint;
    xmllint.start(u"xmllint"_s, {u"--noout"_s, published + u'/' + feedName});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    QFile feed(published + u'/' + feedName);
    ASSERT_TRUE(feed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(feed.readAll().contains(soundSent.toUtf8())) << "the feed names the sound sent";

    EXPECT_TRUE(testsupport::signalChild(child.process().processId(), SIGTERM));
    EXPECT_TRUE(child.process().waitForFinished(45000));
    EXPECT_EQ(child.process().exitCode(), 0);
    server.terminate();
    server.waitForFinished(10000);
}
