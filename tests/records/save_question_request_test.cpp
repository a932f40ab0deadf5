// A save's question left open while a publication request runs: two started programs on one
// site, children of the test. The first shows an episode page with a typed title and listens
// for datagrams; the second deletes that episode, so that the first's save asks whether to make
// it again, with a real box. While the box is up, a real datagram publishes another episode to
// the test FTP server, and the second program saves a show; then the user answers "Non".
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "child_protocol.h"
#include "common/hidden_label.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_copy.h"
#include "ftp_server.h"
#include "ini_file.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_publishing.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "site_child.h"
#include "test_site.h"
#include "udp_sender.h"

using namespace Qt::StringLiterals;
using recordstest::pageBox;
using recordstest::pageText;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;

namespace {

constexpr char kQuestionSite[] = "FEEDMILL_QUESTION_SITE";
// The UDP port the station listens on; 0 or missing: it does not listen.
constexpr char kChildPort[] = "FEEDMILL_QUESTION_PORT";

const QString kRemote = u"/podcast/journal/"_s;
const QString kTrackIni = u"C:\\Tarvik\\Local\\Serveur_Ini\\Feedmill\\00\\00000001_PodCast.ini"_s;
const QString kSuiteSound = u"C:\\TK_Sons\\Musique\\00000001.s48"_s;
const QString kUpload = u"C:\\Tarvik\\Upload\\"_s;
const QString kSettingsFile = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill.Ini"_s;
// The demo site's first show; its first episode is linked to the track of the datagram, its
// second is the one the first station edits.
const QByteArray kShow = "POD00001";
const QByteArray kPublished = "ART00001";
const QByteArray kEdited = "ART00002";
using recordstest::kDeleted;

// The retries' waits of the stations are this many times shorter than the program's: a save
// that meets a file another station holds gives up in a fifth of the time.
using recordstest::kWaitsShortenedBy;

using recordstest::words;

// One station in the child: the program started on the parent's site, its commands read from
// the standard input as the event loop runs, so that they are also read while a box is up. It
// tells the parent, unasked, each box that opens ("box [text]") and each request that ends
// ("request ended").
class QuestionStation : public QObject {
public:
    void run(quint16 port) {
        seams.set(&db::setSleeperForTests, [](int milliseconds) {
            QThread::msleep(static_cast<unsigned long>(milliseconds / kWaitsShortenedBy));
        });
        Frm_Main* main = recordstest::SiteChild::startMainWindow();
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
        if (port != 0) {
            FrmSetup* setup = FrmSetup::instance();
            setup->TexteUDPIPSource[0]->setText(u"127.0.0.1"_s);
            setup->TexteUDPPortSource[0]->setText(QString::number(port));
            setup->CheckUDPInActif[0]->setValue(1);
            QObject::connect(setup->LabelDataArrivalUDP[0], &HiddenLabel::Change, this, [setup] {
                if (setup->LabelDataArrivalUDP[0]->Caption().isEmpty()) {
                    testsupport::sayToParent("request ended");
                }
            });
        }
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box != m_lastBox) {
                m_lastBox = box;
                testsupport::sayToParent("box [" + box->text().toUtf8() + "]");
            }
        });
        watch.start(5);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, this, [this, &input] {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                input.setEnabled(false);
                m_loop.quit();
                return;
            }
            m_pending.append(chunk, n);
            for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
                const QByteArray line = m_pending.left(end);
                m_pending.remove(0, end + 1);
                command(words(line));
            }
        });
        testsupport::sayToParent("ready");
        m_loop.exec();
        watch.stop();
        input.setEnabled(false);
        // The end asks nothing of a person any more.
        seams.set(&platform::win::setMsgBoxAnswerer,
                  [](const platform::win::MsgBoxRequest&) { return int32_t{mb::vbNo}; });
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
        recordstest::SiteChild::closeMainWindow(main);
    }

private:
    static int16_t call(int16_t operation, int16_t file, const QString& key) {
        db::PbSBtrCle = key;
        db::BTRieve(0, operation, db::PbSBtrCle, 0, file, 1, u"Test:Poste"_s);
        return db::PbIBtrStatus;
    }
    // The publication stamp of a record as stored now, "date time", or "absent".
    static QByteArray stamp(int16_t file, const QByteArray& code) {
        if (db::getEqualKey0(0, 1, file, QString::fromUtf8(code), u"Test:Lecture"_s) != 0) {
            return "absent";
        }
        if (file == 43) {
            return (db::PbTBtrBuf043.text(S::DateAPublier).trimmed() + u'/' +
                    db::PbTBtrBuf043.text(S::HeureAPublier).trimmed())
                .toUtf8();
        }
        return (db::PbTBtrBuf044.text(A::DateAPublier).trimmed() + u'/' +
                db::PbTBtrBuf044.text(A::HeureAPublier).trimmed())
            .toUtf8();
    }
    // The show sent to the test server, and its episode linked to the track published only at
    // its first broadcast, never published yet.
    static QByteArray prepare(const QList<QByteArray>& w) {
        if (db::getEqualKey0(0, 1, 43, QString::fromLatin1(kShow), u"Test:Lecture"_s) != 0) {
            return "failed";
        }
        db::RecordBuffer& s = db::PbTBtrBuf043;
        s.setText(S::FTPServeur, u"127.0.0.1"_s);
        s.setText(S::FTPNoPort, QString::fromUtf8(w.value(1)));
        s.setText(S::FTPUser, testsupport::FtpServer::user());
        s.setText(S::FTPPW, testsupport::FtpServer::password());
        s.setText(S::FTPDossier, kRemote);
        if (call(op::Update, 43, QString::fromLatin1(kShow)) != 0 ||
            db::getEqualKey0(0, 1, 44, QString::fromLatin1(kPublished), u"Test:Lecture"_s) != 0) {
            return "failed";
        }
        db::RecordBuffer& e = db::PbTBtrBuf044;
        e.setText(A::Publication, u"1"_s);
        e.setText(A::DateAPublier, QString());
        e.setText(A::HeureAPublier, QString());
        return call(op::Update, 44, QString::fromLatin1(kPublished)) == 0 ? "prepared" : "failed";
    }
    // Shows the show, then its episode of that code, as clicks on their rows do.
    static QByteArray show(const QByteArray& showCode, const QByteArray& episodeCode) {
        const QByteArray missing = recordstest::clickRows(showCode, episodeCode);
        return missing.isEmpty() ? "shown " + pageText(1, article::texte::Code) : missing;
    }

    // "prepare <ftp port>", "show <show> <episode>", "type <title>" (the episode page's
    // title), "delete" (the episode page's record, Yes to its question), "save" (the episode page,
    // answered "saving" at once, then "saved <true|false> page [<code>]" when the save returns),
    // "no", "yes" (the open box's "Non" or "Oui"), "showsave <title>" (the show page's title,
    // saved), "stamps <show> <episode>", "read <episode>", "quit".
    void command(const QList<QByteArray>& w) {
        const QByteArray name = w.value(0);
        if (name == "quit") {
            // A box a failed test left open is answered No, so that the station can end.
            if (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                open->done(QMessageBox::No);
            }
            m_loop.quit();
        } else if (name == "prepare") {
            testsupport::sayToParent(prepare(w));
        } else if (name == "show") {
            testsupport::sayToParent(show(w.value(1), w.value(2)));
        } else if (name == "type") {
            pageBox(1, article::texte::Titre)->setText(QString::fromUtf8(w.value(1)));
            testsupport::sayToParent("typed");
        } else if (name == "delete") {
            const testsupport::SeamGuard yes(
                &platform::win::setMsgBoxAnswerer,
                [](const platform::win::MsgBoxRequest&) { return int32_t{mb::vbYes}; });
            FrmDetailDonnees::instance()->MenuDelete(1);
            testsupport::sayToParent("deleted");
        } else if (name == "save") {
            // From the event loop, so that this reader returns and reads on while the box is up.
            QTimer::singleShot(0, this, [] {
                QString code = pageBox(1, article::texte::Code)->Text();
                const bool saved = FrmDetailDonnees::instance()->MenuSave(0, 1, code);
                testsupport::sayToParent(QByteArray("saved ") + (saved ? "true" : "false") +
                                         " page [" + pageText(1, article::texte::Code) + "]");
            });
            testsupport::sayToParent("saving");
        } else if (name == "no" || name == "yes") {
            auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QAbstractButton* button =
                open != nullptr ? open->button(name == "no" ? QMessageBox::No : QMessageBox::Yes)
                                : nullptr;
            testsupport::sayToParent(button != nullptr ? "answered" : "no box");
            if (button != nullptr) {
                button->click();
            }
        } else if (name == "showsave") {
            QStringList asked;
            const testsupport::SeamGuard answerer(&platform::win::setMsgBoxAnswerer,
                                                  [&asked](const platform::win::MsgBoxRequest& r) {
                                                      asked << r.prompt;
                                                      return int32_t{mb::vbNo};
                                                  });
            pageBox(0, emission::texte::Titre)->setText(QString::fromUtf8(w.value(1)));
            QString code = pageBox(0, emission::texte::Code)->Text();
            const bool saved = FrmDetailDonnees::instance()->MenuSave(0, 0, code);
            testsupport::sayToParent(QByteArray(saved ? "true" : "false") + " asked [" +
                                     asked.join(u'|').replace(u'\n', u' ').toUtf8() + "]");
        } else if (name == "stamps") {
            testsupport::sayToParent("show " + stamp(43, w.value(1)) + " episode " +
                                     stamp(44, w.value(2)));
        } else if (name == "read") {
            const bool found =
                db::getEqualKey0(0, 1, 44, QString::fromUtf8(w.value(1)), u"Test:Lecture"_s) == 0;
            testsupport::sayToParent(
                found ? "present [" + db::PbTBtrBuf044.text(A::Libelle).trimmed().toUtf8() + "]"
                      : QByteArray("absent"));
        } else {
            testsupport::sayToParent("unknown");
        }
    }

    testsupport::SeamGuards seams;
    QEventLoop m_loop;
    QByteArray m_pending;
    QMessageBox* m_lastBox = nullptr;
};

class StationProcess : public testsupport::TestChild {
public:
    StationProcess(const QString& root, quint16 port)
        : TestChild(u"QuestionStationChild.Run"_s,
                    {{QString::fromLatin1(kQuestionSite), root},
                     {QString::fromLatin1(kChildPort), QString::number(port)},
                     {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}) {}
    QByteArray ask(const QByteArray& command) {
        send(command);
        return next();
    }
};

// The demo site publishing to the test FTP server: the first station listens for the on-air
// system's datagrams, the second does not.
class SaveQuestionRequestTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::buildDemoSite(), QString());
        testsupport::FtpServerOptions options;
        options.portBelow = 32768;
        server = std::make_unique<testsupport::FtpServer>(options);
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(QDir(server->home()).mkpath(kRemote.mid(1)));
        ASSERT_TRUE(QDir().mkpath(site.native(kUpload)));
        site.writeFile(
            kSettingsFile,
            testsupport::iniBytes({{u"Dossiers"_s, {{u"Upload"_s, kUpload}}},
                                   {u"Radio"_s, {{u"UploaderUniquementArticle"_s, u"1"_s}}}}));
        site.writeFile(kTrackIni,
                       testsupport::iniBytes({{u"CodeMorceau"_s, {{u"Id"_s, u"00000001"_s}}},
                                              {u"FichierSon"_s, {{u"Serveur"_s, kSuiteSound}}}}));
        port = testsupport::freeUdpPort();
        producer = std::make_unique<StationProcess>(site.root(), port);
        other = std::make_unique<StationProcess>(site.root(), 0);
        ASSERT_EQ(producer->next(), "ready");
        ASSERT_EQ(other->next(), "ready");
        ASSERT_EQ(producer->ask("prepare " + QByteArray::number(server->port())), "prepared");
    }
    void TearDown() override {
        for (StationProcess* s : {producer.get(), other.get()}) {
            if (s != nullptr) {
                s->send("quit");
                EXPECT_TRUE(s->process().waitForFinished(60000));
            }
        }
    }

    // The datagram of the on-air system for the track, and the producer's word that the request
    // has ended.
    void publish() {
        testsupport::sendDatagrams({.port = port}, {(u"<POD:"_s + kTrackIni + u">"_s).toLatin1()});
        ASSERT_EQ(producer->next(), "request ended");
    }
    // The sessions opened on the server and the files it has been sent so far.
    QStringList sessionsAndFiles() const {
        const QString log = server->log();
        return testsupport::FtpServer::commandArguments(log, u"USER"_s) +
               testsupport::FtpServer::commandArguments(log, u"STOR"_s);
    }

    // What the producer's answer leaves: the page's code, the edited record as stored.
    struct Answer {
        QByteArray answer;
        QByteArray pageAfter;
        QByteArray storedAfter;
    };
    // The producer's episode page with a typed title, the episode deleted by the other station,
    // the producer's save and its question left open, a datagram, then the answer. The request's
    // stamps stand whatever the producer answers, the other station's show save goes through
    // while the question is up, and the episode published at its first broadcast only is not
    // sent again by the same request later.
    void answerWhileARequestRuns(const Answer& c) {
        ASSERT_EQ(producer->ask("show " + kShow + ' ' + kEdited), "shown " + kEdited);
        ASSERT_EQ(producer->ask("type Titre_tapé"), "typed");
        ASSERT_EQ(other->ask("show " + kShow + ' ' + kEdited), "shown " + kEdited);
        ASSERT_EQ(other->ask("delete"), "deleted");
        const QByteArray before = other->ask("stamps " + kShow + ' ' + kPublished);
        ASSERT_EQ(words(before).value(3), "/") << "never published: " << before.constData();

        ASSERT_EQ(producer->ask("save"), "saving");
        ASSERT_EQ(producer->next(), "box [" + kDeleted.toUtf8() + "]");

        ASSERT_NO_FATAL_FAILURE(publish());
        const QStringList sent = sessionsAndFiles();
        ASSERT_FALSE(testsupport::FtpServer::commandArguments(server->log(), u"STOR"_s).isEmpty())
            << "the request sent nothing: the test proves nothing\n"
            << server->log().toStdString();
        const QByteArray stamps = other->ask("stamps " + kShow + ' ' + kPublished);
        const QList<QByteArray> w = words(stamps);
        ASSERT_EQ(w.size(), 4) << stamps.constData();
        // The request stamps the episode and its show with its one time, seen by another
        // station while the question is up.
        EXPECT_NE(w.value(3), "/") << stamps.constData();
        EXPECT_EQ(w.value(1), w.value(3)) << stamps.constData();
        EXPECT_EQ(other->ask("showsave Émission_pendant_la_question"), "true asked []")
            << "another station's save goes through while the question is up";

        ASSERT_EQ(producer->ask(c.answer), "answered");
        EXPECT_EQ(producer->next(), "saved true page [" + c.pageAfter + "]");
        EXPECT_EQ(other->ask("stamps " + kShow + ' ' + kPublished), stamps)
            << "the request's stamps stand after the producer's answer";
        EXPECT_EQ(other->ask("read " + kEdited), c.storedAfter);

        ASSERT_NO_FATAL_FAILURE(publish());
        // Published at its first broadcast only, the episode is passed over: no session, no
        // file.
        EXPECT_EQ(sessionsAndFiles(), sent) << "the episode went again";
    }

    quint16 port = 0;
    std::unique_ptr<testsupport::FtpServer> server;
    std::unique_ptr<StationProcess> producer;
    std::unique_ptr<StationProcess> other;
};

} // namespace

// Runs only as the child of the test below.
TEST(QuestionStationChild, Run) {
    const QString root = qEnvironmentVariable(kQuestionSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::TestSite own;
    // The parent's site, with its drive map: the other station works on the same files.
    qputenv("TARVIK_ROOT", (root + u"/drives"_s).toUtf8());
    QuestionStation().run(static_cast<quint16>(qEnvironmentVariableIntValue(kChildPort)));
}

// "Non" leaves the edited episode deleted and empties the page.
TEST_F(SaveQuestionRequestTest, ARequestUnderAnOpenRecreateQuestionStandsOnItsOwnAfterNo) {
    answerWhileARequestRuns({"no", "", "absent"});
}

// "Oui" makes the edited episode again with the typed title, read again after the answer.
TEST_F(SaveQuestionRequestTest, ARequestUnderAnOpenRecreateQuestionStandsOnItsOwnAfterYes) {
    answerWhileARequestRuns({"yes", kEdited, "present [Titre_tapé]"});
}
