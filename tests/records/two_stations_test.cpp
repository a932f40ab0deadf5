// Two stations on one site: two real processes, children of the test, each a started program
// showing the same show and episode, saving and deleting them while the other does too.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <deque>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_codes.h"
#include "database/record_files.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/engine.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "site_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using recordstest::pageBox;
using recordstest::pageText;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;

namespace {

constexpr char kStationSite[] = "FEEDMILL_STATION_SITE";
using Lib_Data_BTRieve::kEpisodesFile;
using Lib_Data_BTRieve::kShowsFile;
using recordstest::kDeleted;
const QString kShowGone =
    u"L'émission de cet article n'existe plus. L'article n'a pas été enregistré."_s;

using recordstest::words;

// One station: this test binary run again as a started program on the parent's site.
class Station : public testsupport::TestChild {
public:
    explicit Station(const QString& root)
        : TestChild(u"StationChild.Run"_s, {{QString::fromLatin1(kStationSite), root},
                                            {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}) {}
    // Sends a command and returns the station's answer.
    QByteArray ask(const QByteArray& command) {
        send(command);
        return next();
    }
};

// The stations' waits of the retries are this many times shorter than the program's. A save
// waits for a file another station holds ten tries a second apart, before it names the file
// and who holds it: here a fifth of that.
using recordstest::kWaitsShortenedBy;
constexpr qint64 kSaveWaitsForALockMs = 10 * 1000 / kWaitsShortenedBy;

// The program's start and the commands of one station, run in the child.
class StationProgram {
public:
    void run() {
        seams.set(&platform::win::clock::setTickSource, [this] { return m_tick += 10; });
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            if (!scripted.empty()) {
                const int32_t next = scripted.front();
                scripted.pop_front();
                return next;
            }
            if (!askParent && !askEvery) {
                return answer;
            }
            // The parent answers the first box (every box), after doing what it wants while it
            // is up.
            askParent = false;
            testsupport::sayToParent("asking [" + QString(r.prompt).replace(u'\n', u'|').toUtf8() +
                                     "]");
            std::string reply;
            std::getline(std::cin, reply);
            return reply == "yes" ? int32_t{mb::vbYes} : int32_t{mb::vbNo};
        });
        // The waits of the retries, shortened; those of a record changed meanwhile (500 ms)
        // are counted, to show the two stations met.
        seams.set(&db::setSleeperForTests, [this](int milliseconds) {
            conflicts += milliseconds == 500 ? 1 : 0;
            if (tellLockWait && milliseconds != 500) {
                // A file another station holds, waited for: the parent learns it once, and says
                // when to try again.
                tellLockWait = false;
                testsupport::sayToParent("waiting");
                std::string again;
                std::getline(std::cin, again);
            }
            QThread::msleep(static_cast<unsigned long>(
                realWaits ? milliseconds : milliseconds / kWaitsShortenedBy));
        });
        Frm_Main* main = recordstest::SiteChild::startMainWindow();
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
        testsupport::sayToParent("ready " + pageText(0, emission::texte::Code) + ' ' +
                                 pageText(1, article::texte::Code));
        std::string line;
        while (std::getline(std::cin, line)) {
            const QList<QByteArray> w = words(QByteArray::fromStdString(line));
            if (w.value(0) == "quit") {
                break;
            }
            testsupport::sayToParent(command(w));
        }
        answer = mb::vbYes;
        recordstest::SiteChild::closeMainWindow(main);
    }

private:
    static bool save(int16_t page) {
        QString code = pageBox(page, 0)->Text();
        return FrmDetailDonnees::instance()->MenuSave(0, page, code);
    }

    // Adds a show with `count` episodes in one transaction; its code, shown on the show page.
    static QByteArray newShow(int count) {
        namespace op = platform::btrieve::op;
        const QString show =
            u"POD"_s + db::DetermineNouveauCode(0, 1, u"POD"_s, u"00001"_s, u"ZZZZZ"_s, kShowsFile);
        const QString firstEpisode =
            db::DetermineNouveauCode(0, 1, u"ART"_s, u"00001"_s, u"ZZZZZ"_s, kEpisodesFile);
        if (call(op::BeginTransaction, kShowsFile) != 0) {
            return "failed";
        }
        db::RecordBuffer& s = db::PbTBtrBuf043;
        s.clear();
        s.setText(db::TBtrBuf043::Id, show);
        s.setText(db::TBtrBuf043::Libelle, u"Émission à supprimer"_s);
        bool written = call(op::Insert, kShowsFile) == 0;
        for (int i = 0; written && i < count; ++i) {
            db::RecordBuffer& e = db::PbTBtrBuf044;
            e.clear();
            e.setText(db::TBtrBuf044::Id,
                      u"ART"_s + QString::number(firstEpisode.toInt() + i).rightJustified(5, u'0'));
            e.setText(db::TBtrBuf044::IdEmission, show);
            e.setText(db::TBtrBuf044::Ordre, QString::number(i + 1).rightJustified(5, u'0'));
            e.setText(db::TBtrBuf044::Libelle, u"Épisode %1"_s.arg(i + 1));
            written = call(op::Insert, kEpisodesFile) == 0;
        }
        if (call(written ? op::EndTransaction : op::AbortTransaction, kShowsFile) != 0 ||
            !written) {
            return "failed";
        }
        // Shown from its row, as a click shows it: the page knows which record it holds.
        FrmDetailDonnees::instance()->ChargerDonnees(0, 0);
        const QByteArray missing = recordstest::clickRows(show.toUtf8(), "-");
        return missing.isEmpty() ? "show " + show.toUtf8() : missing;
    }
    // The show grid filled again from the file, then clicks on the show's row and on the
    // episode's unless it is "-": both pages filled from the rows, as a station shows records it
    // did not make itself.
    static QByteArray show(const QByteArray& showCode, const QByteArray& episodeCode) {
        FrmDetailDonnees::instance()->ChargerDonnees(0, 0);
        const QByteArray missing = recordstest::clickRows(showCode, episodeCode);
        return !missing.isEmpty() ? missing
                                  : "shown " + pageText(0, emission::texte::Code) + ' ' +
                                        pageText(1, article::texte::Code);
    }
    // The codes of the episodes stored under a show.
    static QByteArray episodesOf(const QByteArray& showCode) {
        namespace op = platform::btrieve::op;
        QByteArray codes = "episodes";
        for (int16_t s = call(op::GetFirst, kEpisodesFile); s == 0;
             s = call(op::GetNext, kEpisodesFile)) {
            if (db::PbTBtrBuf044.text(db::TBtrBuf044::IdEmission).trimmed().toUtf8() == showCode) {
                codes += ' ' + db::PbTBtrBuf044.text(db::TBtrBuf044::Id).trimmed().toUtf8();
            }
        }
        return codes;
    }
    static int16_t call(int16_t operation, int16_t file, const QString& key = QString(8, u' ')) {
        db::PbSBtrCle = key;
        db::BTRieve(0, operation, db::PbSBtrCle, 0, file, 1, u"Test:Poste"_s);
        return db::PbIBtrStatus;
    }
    // The episodes whose show is not in the file, by code.
    static QByteArray orphans() {
        namespace op = platform::btrieve::op;
        QStringList showsOfEpisodes;
        for (int16_t s = call(op::GetFirst, kEpisodesFile); s == 0;
             s = call(op::GetNext, kEpisodesFile)) {
            showsOfEpisodes << db::PbTBtrBuf044.text(db::TBtrBuf044::Id).trimmed() + u'/' +
                                   db::PbTBtrBuf044.text(db::TBtrBuf044::IdEmission);
        }
        QByteArray found;
        for (const QString& pair : showsOfEpisodes) {
            if (call(op::GetEqual, kShowsFile, pair.section(u'/', 1)) != 0) {
                found += ' ' + pair.section(u'/', 0, 0).toUtf8();
            }
        }
        return "orphans" + (found.isEmpty() ? QByteArray(" none") : found);
    }

    // "saves <page> <box> <prefix> <count>": that many saves, each with its own text in the box;
    // answers the last text acknowledged and the records found changed by the other station.
    // "delete <page>", "save <page> <box> <text> <yes|no|ask|askall>" (ask: the parent answers
    // the first box; askall: every box), "read <code>" (the episode as stored now), "readshow
    // <code>", "episodesof <show>", "rows": the episode grid's codes.
    QByteArray command(const QList<QByteArray>& w) {
        questions.clear();
        conflicts = 0;
        if (w.value(0) == "saves") {
            const int page = w.value(1).toInt();
            const int index = w.value(2).toInt();
            const int count = w.value(4).toInt();
            QByteArray last = "none";
            for (int i = 1; i <= count; ++i) {
                const QByteArray value = w.value(3) + QByteArray::number(i);
                pageBox(page, index)->setText(QString::fromUtf8(value));
                if (save(static_cast<int16_t>(page))) {
                    last = value;
                }
            }
            return "saved " + last + " conflicts " + QByteArray::number(conflicts) + " questions " +
                   QByteArray::number(questions.size()) + " first [" +
                   questions.value(0).replace(u'\n', u'|').toUtf8() + "]";
        }
        if (w.value(0) == "dupsave") {
            // "dupsave <page> <text> <microseconds>": duplicates the page, gives the copy its
            // own title and saves it after the pause.
            const auto page = static_cast<int16_t>(w.value(1).toInt());
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuDuplicate(page);
            pageBox(page, 1)->setText(QString::fromUtf8(w.value(2)));
            questions.clear();
            answer = mb::vbIgnore;
            QThread::usleep(w.value(3).toULong());
            const bool saved = save(page);
            return QByteArray(saved ? "true" : "false") + " page [" + pageText(page, 0) +
                   "] asked [" + questions.join(u'|').toUtf8() + "]";
        }
        if (w.value(0) == "pageshow") {
            // "pageshow [<title> [<subject>]]": a new show saved from its page, with its image
            // record; the pages follow it.
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuInsert(0);
            pageBox(0, emission::texte::Titre)
                ->setText(w.size() > 1 ? QString::fromUtf8(w.value(1))
                                       : u"Émission sans article"_s);
            pageBox(0, emission::texte::Sujet)->setText(QString::fromUtf8(w.value(2)));
            QString code;
            const bool saved = FrmDetailDonnees::instance()->MenuSave(0, 0, code);
            return saved ? "show " + code.toUtf8() : QByteArray("failed");
        }
        if (w.value(0) == "newepisode") {
            // "newepisode <title> <subject>": a new episode saved from its page, under the show
            // its page names.
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuInsert(1);
            pageBox(1, article::texte::Titre)->setText(QString::fromUtf8(w.value(1)));
            pageBox(1, article::texte::Sujet)->setText(QString::fromUtf8(w.value(2)));
            questions.clear();
            const bool saved = save(1);
            return QByteArray(saved ? "true" : "false") + " page [" + pageText(1, 0) + "] asked [" +
                   questions.join(u'|').toUtf8() + "]";
        }
        if (w.value(0) == "show") {
            return show(w.value(1), w.value(2));
        }
        if (w.value(0) == "do") {
            return act(w);
        }
        if (w.value(0) == "edit") {
            // "edit <page> <box> <text>": typed on the page, not saved.
            const int page = w.value(1).toInt();
            pageBox(page, w.value(2).toInt())->setText(QString::fromUtf8(w.value(3)));
            (page == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie) = true;
            return "edited";
        }
        if (w.value(0) == "showrows") {
            const platform::controls::FpSpread& grid = *Frm_Main::instance()->fpSpreadEmission;
            QByteArray codes;
            for (int32_t r = 1; r <= grid.rowCount(); ++r) {
                codes += grid.cellText(1, r).trimmed().toUtf8() + ' ';
            }
            return "rows " + codes.trimmed();
        }
        if (w.value(0) == "episodesof") {
            return episodesOf(w.value(1));
        }
        if (w.value(0) == "readshow") {
            if (db::getEqualKey0(0, 1, kShowsFile, QString::fromUtf8(w.value(1)),
                                 u"Test:Lecture"_s) != 0) {
                return "absent";
            }
            const db::TBtrBuf043& r = db::PbTBtrBuf043;
            return "libelle [" + r.text(db::TBtrBuf043::Libelle).trimmed().toUtf8() + "] sujet [" +
                   r.text(db::TBtrBuf043::Sujet).trimmed().toUtf8() + "]";
        }
        if (w.value(0) == "realwaits") {
            // The program's own waits on a file another process holds: ten tries a second apart.
            realWaits = true;
            return "real";
        }
        if (w.value(0) == "tellwait") {
            tellLockWait = true;
            return "told";
        }
        if (w.value(0) == "stopdelete") {
            // "stopdelete <step>": deletes the show page's record, stopped at that step of the
            // end of its transaction (1 its files recorded, 2 its first file committed) until the
            // parent says to go on.
            const int stopAt = w.value(1).toInt();
            int reached = 0;
            platform::btrieve::RecordEngine::setCommitObserver(
                [&](platform::btrieve::RecordEngine::CommitStep) {
                    if (++reached == stopAt) {
                        testsupport::sayToParent("stopped");
                        std::string go;
                        std::getline(std::cin, go);
                    }
                });
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuDelete(0);
            platform::btrieve::RecordEngine::setCommitObserver({});
            return "deleted";
        }
        if (w.value(0) == "newshow") {
            return newShow(w.value(1).toInt());
        }
        if (w.value(0) == "setshow") {
            pageBox(1, article::texte::CodeEmission)->setText(QString::fromUtf8(w.value(1)));
            return "set";
        }
        if (w.value(0) == "orphans") {
            return orphans();
        }
        if (w.value(0) == "raw") {
            // The stored record of file 43 or 44, byte for byte.
            const auto file = static_cast<int16_t>(w.value(1).toInt());
            if (db::getEqualKey0(0, 1, file, QString::fromUtf8(w.value(2)), u"Test:Lecture"_s) !=
                0) {
                return "absent";
            }
            const db::RecordBuffer& b = file == kShowsFile
                                            ? static_cast<db::RecordBuffer&>(db::PbTBtrBuf043)
                                            : static_cast<db::RecordBuffer&>(db::PbTBtrBuf044);
            return "raw " + b.image().toHex();
        }
        if (w.value(0) == "delete") {
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuDelete(static_cast<int16_t>(w.value(1).toInt()));
            return "deleted";
        }
        if (w.value(0) == "save") {
            const int page = w.value(1).toInt();
            pageBox(page, w.value(2).toInt())->setText(QString::fromUtf8(w.value(3)));
            answer = w.value(4) == "yes" ? mb::vbYes : mb::vbNo;
            askParent = w.value(4) == "ask";
            askEvery = w.value(4) == "askall";
            const bool saved = save(static_cast<int16_t>(page));
            askParent = false;
            askEvery = false;
            return QByteArray(saved ? "true" : "false") + " page [" + pageText(page, 0) +
                   "] asked [" + questions.join(u'|').toUtf8() + "]";
        }
        if (w.value(0) == "read") {
            if (db::getEqualKey0(0, 1, 44, QString::fromUtf8(w.value(1)), u"Test:Lecture"_s) != 0) {
                return "absent";
            }
            const db::TBtrBuf044& r = db::PbTBtrBuf044;
            return "libelle [" + r.text(db::TBtrBuf044::Libelle).trimmed().toUtf8() + "] sujet [" +
                   r.text(db::TBtrBuf044::Sujet).trimmed().toUtf8() + "] emission [" +
                   r.text(db::TBtrBuf044::IdEmission).trimmed().toUtf8() + "]";
        }
        if (w.value(0) == "rows") {
            const platform::controls::FpSpread& grid = *Frm_Main::instance()->fpSpreadArticle;
            QByteArray codes;
            for (int32_t r = 1; r <= grid.rowCount(); ++r) {
                codes += grid.cellText(1, r).trimmed().toUtf8() + ' ';
            }
            return "rows " + codes.trimmed();
        }
        return "unknown";
    }

    // "do <action> <answers> [<code>]": an action as the person does it, the boxes it raises
    // answered in turn from the comma-separated answers (yes, no, cancel; "-" none), Yes after
    // them. Actions: save0, save1 (the page's save), newshow, newepisode (a new record saved
    // from its page), delete0, delete1 ("Supprimer"), click0, click1 (a click on the row of
    // <code>). Answers what the action answered and the pages' codes and boxes after it.
    QByteArray act(const QList<QByteArray>& w) {
        Frm_Main& main = *Frm_Main::instance();
        const QByteArray action = w.value(1);
        const auto queue = [&] {
            answer = mb::vbYes;
            scripted.clear();
            for (const QByteArray& a : w.value(2).split(',')) {
                if (a == "yes" || a == "no" || a == "cancel") {
                    scripted.push_back(a == "yes"  ? int32_t{mb::vbYes}
                                       : a == "no" ? int32_t{mb::vbNo}
                                                   : int32_t{mb::vbCancel});
                }
            }
        };
        bool done = true;
        if (action == "newshow" || action == "newepisode") {
            const auto page = static_cast<int16_t>(action == "newshow" ? 0 : 1);
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuInsert(page);
            pageBox(page, 1)->setText(QString::fromUtf8(w.value(3)));
            questions.clear();
            queue();
            QString code;
            done = FrmDetailDonnees::instance()->MenuSave(0, page, code);
        } else {
            queue();
            if (action == "save0" || action == "save1") {
                done = save(static_cast<int16_t>(action == "save0" ? 0 : 1));
            } else if (action == "delete0" || action == "delete1") {
                FrmDetailDonnees::instance()->MenuDelete(
                    static_cast<int16_t>(action == "delete0" ? 0 : 1));
            } else if (action == "click0") {
                main.fpSpreadEmission_Click(1,
                                            recordstest::rowOf(*main.fpSpreadEmission, w.value(3)));
            } else if (action == "click1") {
                main.fpSpreadArticle_Click(1,
                                           recordstest::rowOf(*main.fpSpreadArticle, w.value(3)));
            } else {
                return "unknown action";
            }
        }
        scripted.clear();
        answer = mb::vbNo;
        return QByteArray(done ? "true" : "false") + " page0 [" + pageText(0, 0) + "] page1 [" +
               pageText(1, 0) + "] asked [" + questions.join(u'|').toUtf8() + "]";
    }

    testsupport::SeamGuards seams;
    std::deque<int32_t> scripted;
    QStringList questions;
    int32_t answer = mb::vbNo;
    bool askParent = false;
    bool askEvery = false;
    bool realWaits = false;
    bool tellLockWait = false;
    int conflicts = 0;
    uint32_t m_tick = 1000;
};

class TwoStationsTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        // The stations' processes load while the site is copied; they start on it once whole.
        a = std::make_unique<Station>(site.root());
        b = std::make_unique<Station>(site.root());
        ASSERT_EQ(testsupport::buildDemoSite(), QString());
        a->send("start");
        b->send("start");
        const QList<QByteArray> readyA = words(a->next());
        const QList<QByteArray> readyB = words(b->next());
        ASSERT_EQ(readyA.value(0), "ready");
        ASSERT_EQ(readyA, readyB) << "both stations show the same show and episode";
        show = readyA.value(1);
        episode = readyA.value(2);
        ASSERT_FALSE(show.isEmpty());
        ASSERT_FALSE(episode.isEmpty());
    }
    void TearDown() override {
        for (Station* s : {a.get(), b.get()}) {
            if (s != nullptr) {
                s->send("quit");
                EXPECT_TRUE(s->process().waitForFinished(60000));
            }
        }
    }

    std::unique_ptr<Station> a;
    std::unique_ptr<Station> b;
    QByteArray show;
    QByteArray episode;
};

} // namespace

// Runs only as the child of the tests below.
TEST(StationChild, Run) {
    const QString root = qEnvironmentVariable(kStationSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    // Nothing of the site is read before the parent has made it.
    std::string start;
    if (!std::getline(std::cin, start) || start != "start") {
        return;
    }
    testsupport::TestSite own;
    // The parent's site, with its drive map: the other station works on the same files.
    qputenv("TARVIK_ROOT", (root + u"/drives"_s).toUtf8());
    StationProgram().run();
}

// One station saves the episode's title a thousand times while the other saves its subject over
// and over: each one's last acknowledged text is what the file holds at the end.
TEST_F(TwoStationsTest, EveryAcknowledgedFieldOfBothStationsStays) {
    constexpr int kRounds = 3;
    int conflicts = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const QByteArray titlePrefix = "T" + QByteArray::number(round) + "-";
        const QByteArray subjectPrefix = "S" + QByteArray::number(round) + "-";
        a->send("saves 1 1 " + titlePrefix + " 1000");
        b->send("saves 1 2 " + subjectPrefix + " 300");
        const QList<QByteArray> doneA = words(a->next());
        const QList<QByteArray> doneB = words(b->next());
        ASSERT_EQ(doneA.value(0), "saved");
        ASSERT_EQ(doneB.value(0), "saved");
        // A save that met the other station's lock too long is reported and not acknowledged:
        // only acknowledged texts count.
        ASSERT_TRUE(doneA.value(1).startsWith(titlePrefix)) << doneA.join(' ').constData();
        ASSERT_TRUE(doneB.value(1).startsWith(subjectPrefix)) << doneB.join(' ').constData();
        conflicts += doneA.value(3).toInt() + doneB.value(3).toInt();
        EXPECT_EQ(a->ask("read " + episode), "libelle [" + doneA.value(1) + "] sujet [" +
                                                 doneB.value(1) + "] emission [" + show + "]");
    }
    EXPECT_GT(conflicts, 0) << "the two stations never met: the test proved nothing";
}

// The same field saved by both: the last save wins, and the other field the first one changed
// stays.
TEST_F(TwoStationsTest, TheLastSaveOfAFieldWinsAndNothingElseIsLost) {
    ASSERT_TRUE(a->ask("saves 1 2 SujetA 1").startsWith("saved SujetA1 "));
    ASSERT_TRUE(a->ask("saves 1 1 TitreA 1").startsWith("saved TitreA1 "));
    ASSERT_TRUE(b->ask("saves 1 1 TitreB 1").startsWith("saved TitreB1 "));
    EXPECT_EQ(b->ask("read " + episode),
              "libelle [TitreB1] sujet [SujetA1] emission [" + show + "]");
}

// A record deleted by one station and saved by the other: the question, then Yes makes it
// again with the page, No leaves it deleted and empties the page.
TEST_F(TwoStationsTest, ARecordDeletedElsewhereIsMadeAgainOnlyWhenTheUserSaysSo) {
    ASSERT_EQ(a->ask("delete 1"), "deleted");
    ASSERT_EQ(a->ask("read " + episode), "absent");

    EXPECT_EQ(b->ask("save 1 1 Encore no"), "true page [] asked [" + kDeleted.toUtf8() + "]");
    EXPECT_EQ(a->ask("read " + episode), "absent");
    EXPECT_FALSE(b->ask("rows").contains(episode)) << "the row of the deleted record goes";
}

TEST_F(TwoStationsTest, ARecordDeletedElsewhereAndMadeAgain) {
    ASSERT_EQ(a->ask("delete 1"), "deleted");
    EXPECT_EQ(b->ask("save 1 1 Recree yes"),
              "true page [" + episode + "] asked [" + kDeleted.toUtf8() + "]");
    EXPECT_TRUE(a->ask("read " + episode).startsWith("libelle [Recree] "));
}

// The show deleted by one station: the other's episode page is refused, nothing is written.
TEST_F(TwoStationsTest, AnEpisodeOfADeletedShowIsRefused) {
    ASSERT_EQ(a->ask("delete 0"), "deleted");
    ASSERT_EQ(a->ask("read " + episode), "absent");
    for (const QByteArray& reponse : {QByteArray("yes"), QByteArray("no")}) {
        EXPECT_EQ(b->ask("save 1 1 Orphelin " + reponse),
                  "false page [" + episode + "] asked [" + kShowGone.toUtf8() + "]");
        EXPECT_EQ(a->ask("read " + episode), "absent");
    }
}

namespace {

// The text between "<name> [" and the next "]" of a station's answer.
QByteArray bracketed(const QByteArray& line, const QByteArray& name) {
    const qsizetype start = line.indexOf(name + " [");
    if (start < 0) {
        return "?";
    }
    const qsizetype from = start + name.size() + 2;
    return line.mid(from, line.indexOf(']', from) - from);
}

} // namespace

// Both stations duplicate the episode they show and save the copy, each with its own title, a
// few milliseconds apart or at the same moment. Two acknowledged saves are two records, each
// with its own title; a station that is refused never shows the other's code, and its next save
// leaves the other's record byte for byte.
TEST_F(TwoStationsTest, TwoStationsCreatingAtOnceBothKeepTheirRecord) {
    constexpr int kTrials = 40;
    std::random_device device;
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "pauses drawn from " << start);
    std::mt19937 random(start);
    std::uniform_int_distribution<int> pause(0, 2000);
    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const QByteArray titles[2] = {"A" + QByteArray::number(trial),
                                      "B" + QByteArray::number(trial)};
        Station* stations[2] = {a.get(), b.get()};
        for (int s = 0; s < 2; ++s) {
            stations[s]->send("dupsave 1 " + titles[s] + ' ' + QByteArray::number(pause(random)));
        }
        const QByteArray answers[2] = {a->next(), b->next()};
        const QByteArray codes[2] = {bracketed(answers[0], "page"), bracketed(answers[1], "page")};
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(answers[s].constData());
            const int other = 1 - s;
            if (answers[s].startsWith("true ")) {
                EXPECT_TRUE(a->ask("read " + codes[s]).startsWith("libelle [" + titles[s] + "] "))
                    << "the acknowledged record holds its own station's title";
                continue;
            }
            ASSERT_TRUE(answers[s].startsWith("false ")) << "no other answer";
            EXPECT_NE(codes[s], codes[other]) << "a refused station shows the other's code";
            // Its next save is its own again: the other's record stays as it was.
            const QByteArray before = a->ask("raw 44 " + codes[other]);
            stations[s]->ask("save 1 1 " + titles[s] + "bis yes");
            EXPECT_EQ(a->ask("raw 44 " + codes[other]), before);
        }
        if (answers[0].startsWith("true ") && answers[1].startsWith("true ")) {
            EXPECT_NE(codes[0], codes[1]) << "two acknowledged saves are two records";
        }
    }
}

// The record was deleted by one station; the other's save asks whether to make it again, and
// while the question is up the first station deletes the show: Yes then writes nothing and says
// that the show is gone.
TEST_F(TwoStationsTest, AYesAfterTheShowWasDeletedUnderTheQuestionWritesNothing) {
    ASSERT_EQ(a->ask("delete 1"), "deleted");
    b->send("save 1 1 Recree ask");
    const QByteArray asking = b->next();
    const QByteArray deleted = a->ask("delete 0");
    b->send("yes");
    ASSERT_EQ(asking, "asking [" + kDeleted.toUtf8() + "]");
    ASSERT_EQ(deleted, "deleted");
    EXPECT_EQ(b->next(), "false page [" + episode + "] asked [" + kDeleted.toUtf8() + "|" +
                             kShowGone.toUtf8() + "]");
    EXPECT_EQ(a->ask("read " + episode), "absent");
    EXPECT_EQ(a->ask("orphans"), "orphans none");
}

// One station deletes a show of 500 episodes while the other duplicates and saves one of its
// episodes at a moment drawn during the delete: no episode is left without its show; a save
// refused says why, and one acknowledged came before the delete, which took it too.
TEST_F(TwoStationsTest, AnEpisodeSavedDuringItsShowsDeleteLeavesNoOrphan) {
    constexpr int kTrials = 8;
    constexpr int kEpisodes = 500;
    // The span of one delete, for the moments of the saves.
    QByteArray made = a->ask("newshow " + QByteArray::number(kEpisodes));
    ASSERT_TRUE(made.startsWith("show ")) << made.constData();
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(a->ask("delete 0"), "deleted");
    const qint64 span = timer.nsecsElapsed() / 1000;

    std::random_device device;
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "moments drawn from " << start);
    std::mt19937 random(start);
    std::uniform_int_distribution<qint64> moment(0, span);
    int refused = 0;
    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        made = a->ask("newshow " + QByteArray::number(kEpisodes));
        ASSERT_TRUE(made.startsWith("show ")) << made.constData();
        ASSERT_EQ(b->ask("setshow " + made.mid(5)), "set");
        QElapsedTimer deleting;
        deleting.start();
        a->send("delete 0");
        b->send("dupsave 1 Orphelin" + QByteArray::number(trial) + ' ' +
                QByteArray::number(moment(random)));
        ASSERT_EQ(a->next(), "deleted");
        const qint64 deleteMs = deleting.elapsed();
        const QByteArray saved = b->next();
        SCOPED_TRACE(saved.constData());
        EXPECT_EQ(a->ask("orphans"), "orphans none");
        if (saved.startsWith("false ")) {
            ++refused;
            // A delete that held its lock longer than the save waits for one, on a busy
            // machine, earns the answer that names the file and who holds it; a shorter one must
            // be waited for, and the save then finds the show gone.
            const QByteArray asked = bracketed(saved, "asked");
            if (!(deleteMs >= kSaveWaitsForALockMs && asked.startsWith("Fichier :"))) {
                EXPECT_EQ(asked, kShowGone.toUtf8()) << "the delete took " << deleteMs << " ms";
            }
            EXPECT_EQ(bracketed(saved, "page"), "") << "a refused copy takes no code";
        } else {
            ASSERT_TRUE(saved.startsWith("true ")) << "no other answer";
            EXPECT_EQ(a->ask("read " + bracketed(saved, "page")), "absent");
        }
    }
    RecordProperty("saves_refused", refused);
}

// One station deletes a show without episodes and stops in the end of its transaction; the
// other saves the show's first episode meanwhile; then the delete goes on. The save waits for
// the delete's lock on the shows' file when the delete still holds it, and is refused with
// words: no episode is ever left under a show that is gone.
TEST_F(TwoStationsTest, TheFirstEpisodeOfAShowBeingDeletedIsRefusedWithWords) {
    struct Case {
        const char* stop;
        QByteArray step;
        bool saveWaits;
    };
    const Case cases[] = {
        {"before its first commit", "1", true},
        {"after the shows' file committed", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        const QByteArray made = a->ask("pageshow");
        ASSERT_TRUE(made.startsWith("show ")) << made.constData();
        const QByteArray code = made.mid(5);
        ASSERT_EQ(b->ask("setshow " + code), "set");
        a->send("stopdelete " + c.step);
        ASSERT_EQ(a->next(), "stopped");
        if (c.saveWaits) {
            ASSERT_EQ(b->ask("tellwait"), "told");
        }
        b->send("dupsave 1 Premier 0");
        if (c.saveWaits) {
            ASSERT_EQ(b->next(), "waiting") << "the save went on under the delete";
        }
        a->send("go");
        EXPECT_EQ(a->next(), "deleted");
        if (c.saveWaits) {
            b->send("again");
        }
        EXPECT_EQ(b->next(), "false page [] asked [" + kShowGone.toUtf8() + "]");
        EXPECT_EQ(a->ask("orphans"), "orphans none");
    }
}

namespace {

QByteArray joinedWords(const QByteArray& code);

// The box that says a record was made again under a new code, its own having been given to
// another record meanwhile.
QByteArray remadeWords(const QByteArray& now, const QByteArray& before) {
    return "Cette fiche a été recréée sous le code " + now + " : son code " + before +
           " a été donné entre-temps à une autre fiche.";
}

} // namespace

// A new code is the last code plus one: the newest record, deleted by one station, gives its
// code to the next record made there. The other station's page of the deleted record, saved
// after the new record took the code or with its question "La recréer ?" open while it did,
// never writes into that record: Yes makes a record of its own under a new code and says so, No
// writes nothing; an episode whose show was deleted and whose show's code went to a new show is
// refused with words, never made under that show.
TEST_F(TwoStationsTest, ASaveWritesOnlyTheRecordItsPageWasFilledFrom) {
    enum class Taken : uint8_t { BeforeTheSave, UnderTheQuestion };
    enum class Outcome : uint8_t { OwnRecord, NothingWritten, ShowGone };
    struct Case {
        const char* name;
        int page;         // the page the first station saves: 0 its show, 1 its episode
        bool showDeleted; // the episode's show deleted, and its code given to a new show
        Taken taken;
        QByteArray reply; // to "La recréer ?"
        Outcome outcome;
    };
    const Case cases[] = {
        {"episode taken before the save, Yes", 1, false, Taken::BeforeTheSave, "yes",
         Outcome::OwnRecord},
        {"episode taken before the save, No", 1, false, Taken::BeforeTheSave, "no",
         Outcome::NothingWritten},
        {"episode taken under the question", 1, false, Taken::UnderTheQuestion, "yes",
         Outcome::OwnRecord},
        {"show taken before the save", 0, false, Taken::BeforeTheSave, "yes", Outcome::OwnRecord},
        {"show taken under the question", 0, false, Taken::UnderTheQuestion, "yes",
         Outcome::OwnRecord},
        {"episode whose show was taken before the save", 1, true, Taken::BeforeTheSave, "yes",
         Outcome::ShowGone},
        {"episode whose show was taken under the question", 1, true, Taken::UnderTheQuestion, "yes",
         Outcome::ShowGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first station's record, the newest of its file, shown from the grids; a show case
        // and an episode whose show goes are under a new show of its own.
        QByteArray aShow = show;
        if (c.page == 0 || c.showDeleted) {
            const QByteArray made = a->ask("pageshow Titre_A0 Sujet_A0");
            ASSERT_TRUE(made.startsWith("show ")) << made.constData();
            aShow = made.mid(5);
        }
        QByteArray record = aShow;
        if (c.page == 1) {
            ASSERT_EQ(a->ask("setshow " + aShow), "set");
            const QByteArray made = a->ask("newepisode Titre_A0 Sujet_A0");
            ASSERT_TRUE(made.startsWith("true page [")) << made.constData();
            record = bracketed(made, "page");
        }
        const QByteArray shownEpisode = c.page == 1 ? record : QByteArray("-");
        const QByteArray shown = a->ask("show " + aShow + ' ' + shownEpisode);
        ASSERT_TRUE(c.page == 1 ? shown == "shown " + aShow + ' ' + record
                                : shown.startsWith("shown " + aShow))
            << shown.constData();

        // The second station deletes it (or, for an episode whose show goes under the question,
        // first the episode alone), then makes a record that takes its code (its show's code).
        ASSERT_TRUE(b->ask("show " + aShow + ' ' + shownEpisode).startsWith("shown "));
        const bool showGoesFirst = c.showDeleted && c.taken == Taken::BeforeTheSave;
        ASSERT_EQ(b->ask(c.page == 0 || showGoesFirst ? "delete 0" : "delete 1"), "deleted");
        QByteArray bShow;
        const auto takeTheCode = [&] {
            if (c.page == 1 && !c.showDeleted) {
                const QByteArray made = b->ask("newshow 0");
                ASSERT_TRUE(made.startsWith("show ")) << made.constData();
                bShow = made.mid(5);
                ASSERT_EQ(b->ask("setshow " + bShow), "set");
                const QByteArray taken = b->ask("newepisode Titre_B Sujet_B");
                ASSERT_EQ(bracketed(taken, "page"), record) << "the code was not given again";
                return;
            }
            if (c.showDeleted && !showGoesFirst) {
                ASSERT_EQ(b->ask("delete 0"), "deleted");
            }
            const QByteArray taken = b->ask("pageshow Titre_B Sujet_B");
            ASSERT_EQ(taken, "show " + aShow) << "the code was not given again";
            bShow = aShow;
        };

        // The first station saves its page with a typed title.
        const QByteArray save = "save " + QByteArray::number(c.page) + " 1 Titre_A ";
        QByteArray answer;
        if (c.taken == Taken::BeforeTheSave) {
            ASSERT_NO_FATAL_FAILURE(takeTheCode());
            answer = a->ask(save + c.reply);
        } else {
            ASSERT_EQ(a->ask(save + "ask"), "asking [" + kDeleted.toUtf8() + "]");
            ASSERT_NO_FATAL_FAILURE(takeTheCode());
            a->send(c.reply);
            answer = a->next();
        }

        // The second station's record is as it made it.
        if (c.page == 1 && !c.showDeleted) {
            EXPECT_EQ(a->ask("read " + record),
                      "libelle [Titre_B] sujet [Sujet_B] emission [" + bShow + "]");
        } else {
            EXPECT_EQ(a->ask("readshow " + bShow), "libelle [Titre_B] sujet [Sujet_B]");
        }
        EXPECT_EQ(a->ask("episodesof " + bShow),
                  c.page == 1 && !c.showDeleted ? "episodes " + record : QByteArray("episodes"))
            << "never a record of the first station's under the second's show";

        // The first station's edit: a record of its own, said in a box, or nothing written and
        // said why.
        const QByteArray own = bracketed(answer, "page");
        switch (c.outcome) {
        case Outcome::OwnRecord:
            EXPECT_NE(own, record);
            EXPECT_EQ(answer, "true page [" + own + "] asked [" + kDeleted.toUtf8() + '|' +
                                  remadeWords(own, record) + "]");
            EXPECT_EQ(a->ask(c.page == 1 ? "read " + own : "readshow " + own),
                      c.page == 1 ? "libelle [Titre_A] sujet [Sujet_A0] emission [" + aShow + "]"
                                  : QByteArray("libelle [Titre_A] sujet [Sujet_A0]"));
            break;
        case Outcome::NothingWritten:
            EXPECT_EQ(answer, "true page [] asked [" + kDeleted.toUtf8() + "]");
            break;
        case Outcome::ShowGone:
            EXPECT_EQ(answer, "false page [" + record + "] asked [" +
                                  (c.taken == Taken::BeforeTheSave ? QByteArray()
                                                                   : kDeleted.toUtf8() + '|') +
                                  kShowGone.toUtf8() + "]");
            EXPECT_EQ(a->ask("read " + record), "absent");
            break;
        }
        EXPECT_EQ(a->ask("orphans"), "orphans none");
    }
}

// The same stations, the first one's page of a deleted record whose code the second gave to a
// record of its own: "Supprimer" on that page deletes nothing of the second station's, neither
// its episode nor its show with the show's episode; the first station's row stays, read again,
// and a box says why.
TEST_F(TwoStationsTest, ADeleteNeverTakesAnotherRecordThatTookTheCode) {
    for (const int page : {1, 0}) {
        SCOPED_TRACE(page == 1 ? "episode" : "show");
        QByteArray aShow = show;
        if (page == 0) {
            const QByteArray made = a->ask("pageshow Titre_A0 Sujet_A0");
            ASSERT_TRUE(made.startsWith("show ")) << made.constData();
            aShow = made.mid(5);
        }
        QByteArray record = aShow;
        if (page == 1) {
            ASSERT_EQ(a->ask("setshow " + aShow), "set");
            const QByteArray made = a->ask("newepisode Titre_A0 Sujet_A0");
            record = bracketed(made, "page");
        }
        const QByteArray shownEpisode = page == 1 ? record : QByteArray("-");
        ASSERT_TRUE(a->ask("show " + aShow + ' ' + shownEpisode).startsWith("shown " + aShow));
        ASSERT_TRUE(b->ask("show " + aShow + ' ' + shownEpisode).startsWith("shown " + aShow));
        ASSERT_EQ(b->ask(page == 1 ? "delete 1" : "delete 0"), "deleted");

        // The second station's record under the code, and for a show an episode of it.
        QByteArray bShow = aShow;
        QByteArray bEpisode;
        if (page == 1) {
            const QByteArray made = b->ask("newshow 0");
            ASSERT_TRUE(made.startsWith("show ")) << made.constData();
            bShow = made.mid(5);
            ASSERT_EQ(b->ask("setshow " + bShow), "set");
            bEpisode = bracketed(b->ask("newepisode Titre_B Sujet_B"), "page");
            ASSERT_EQ(bEpisode, record) << "the code was not given again";
        } else {
            ASSERT_EQ(b->ask("pageshow Titre_B Sujet_B"), "show " + aShow)
                << "the code was not given again";
            ASSERT_EQ(b->ask("setshow " + bShow), "set");
            bEpisode = bracketed(b->ask("newepisode Épisode_B Sujet_B"), "page");
        }

        ASSERT_EQ(a->ask(page == 1 ? "delete 1" : "delete 0"), "deleted");
        if (page == 1) {
            EXPECT_EQ(a->ask("read " + record),
                      "libelle [Titre_B] sujet [Sujet_B] emission [" + bShow + "]");
            EXPECT_TRUE(words(a->ask("rows")).contains(record))
                << "the first station's row stays, read again, and a box says why";
        } else {
            EXPECT_EQ(a->ask("readshow " + bShow), "libelle [Titre_B] sujet [Sujet_B]");
        }
        EXPECT_EQ(a->ask("episodesof " + bShow), "episodes " + bEpisode);
        EXPECT_EQ(a->ask("orphans"), "orphans none");
    }
}

namespace {

// The record files of the site, SQLite databases under the program's engine.
QString recordFile(const QString& root, int file) {
    return root + u"/drives/c/TK_Data/VediA"_s + QString::number(file) + u".bt6"_s;
}

// Another program on a record file, outside the program's engine: Debian's python and its
// sqlite3 module. It takes the file's write lock as a station's write does, waiting for it at
// most 2 s: "free" when it got it, else the error.
constexpr char kWriteLockProbe[] = R"(import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=2.0, isolation_level=None)
try:
    c.execute("BEGIN IMMEDIATE")
    c.execute("ROLLBACK")
    print("free")
except sqlite3.OperationalError as e:
    print("held: %s" % e)
)";
// The same program holding the write lock for a time, as a long delete of another station
// does: "held" once it has it.
constexpr char kWriteLockHolder[] = R"(import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN IMMEDIATE")
print("held", flush=True)
time.sleep(float(sys.argv[2]))
c.execute("ROLLBACK")
)";

QByteArray probeWriteLock(const QString& file) {
    QProcess probe;
    probe.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromLatin1(kWriteLockProbe), file});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        return "probe failed: " + probe.readAllStandardError();
    }
    return probe.readAllStandardOutput().trimmed();
}

} // namespace

// Two stations answer "Oui" to "La recréer ?" for one record a third deleted, while another
// program holds the shows' file: both wait for it, the first to get it makes the record again
// under its code, and the other finds that record, the same episode made again, and writes its
// changes into it: one record for one episode. No box is open while a transaction holds the
// record files (another program takes their write lock within 2 s at every box), and the box
// says in French what happened.
TEST_F(TwoStationsTest, TwoYesForOneDeletedRecordLeaveNoBoxInsideATransaction) {
    Station c(site.root());
    c.send("start");
    ASSERT_TRUE(c.next().startsWith("ready ")) << "the third station started";
    for (Station* s : {a.get(), b.get()}) {
        ASSERT_EQ(s->ask("realwaits"), "real");
    }
    ASSERT_EQ(c.ask("delete 1"), "deleted");
    ASSERT_EQ(c.ask("read " + episode), "absent");
    ASSERT_EQ(a->ask("save 1 1 Titre_A askall"), "asking [" + kDeleted.toUtf8() + "]");
    ASSERT_EQ(b->ask("save 1 1 Titre_B askall"), "asking [" + kDeleted.toUtf8() + "]");

    QProcess holder;
    holder.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromLatin1(kWriteLockHolder),
                                         recordFile(site.root(), kShowsFile), u"3"_s});
    ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.readAllStandardError().constData();
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    a->send("yes");
    b->send("yes");

    // Each station's boxes until its save returns, the record files tried at each.
    QByteArray answers[2];
    Station* stations[2] = {a.get(), b.get()};
    for (int s = 0; s < 2; ++s) {
        for (QByteArray line = stations[s]->next();; line = stations[s]->next()) {
            if (!line.startsWith("asking [")) {
                answers[s] = line;
                break;
            }
            SCOPED_TRACE(line.constData());
            for (const int file : {kShowsFile, kEpisodesFile}) {
                const QByteArray lock = probeWriteLock(recordFile(site.root(), file));
                EXPECT_EQ(lock, QByteArray("free"))
                    << lock.constData() << ": a box waits while a transaction holds file " << file;
            }
            stations[s]->send("yes");
        }
    }
    EXPECT_TRUE(holder.waitForFinished(60000));

    // One station made the record again under its code; the other's changes went into it, said.
    const QByteArray titles[2] = {"Titre_A", "Titre_B"};
    const QByteArray remade = "true page [" + episode + "] asked [" + kDeleted.toUtf8() + "]";
    const int first = answers[0] == remade ? 0 : 1;
    const int second = 1 - first;
    EXPECT_EQ(answers[first], remade);
    EXPECT_EQ(answers[second], "true page [" + episode + "] asked [" + kDeleted.toUtf8() + '|' +
                                   joinedWords(episode) + "]");
    EXPECT_TRUE(c.ask("read " + episode).startsWith("libelle [" + titles[second] + "] "));
    EXPECT_EQ(words(c.ask("episodesof " + show)).count(episode), 1);
    EXPECT_EQ(c.ask("orphans"), "orphans none");
    c.send("quit");
    EXPECT_TRUE(c.process().waitForFinished(60000));
}

namespace {

const QByteArray kSaveEpisodeWords = "Voulez-vous enregistrer les changements sur l'article ?";
const QByteArray kDeleteShowWords = "Voulez-vous supprimer l'émission ?";
const QByteArray kDeleteEpisodeWords = "Voulez-vous supprimer l'article ?";

// The box of a delete that found another record under the page's code.
QByteArray keptWords(const QByteArray& code) {
    return "Cette fiche a été supprimée puis recréée, ou son code " + code +
           " a été donné à une autre fiche, sur un autre poste depuis son affichage : rien n'a "
           "été supprimé. La fiche est maintenant affichée telle qu'elle est enregistrée.";
}

// The box of a save that went into the page's episode made again by another station.
QByteArray joinedWords(const QByteArray& code) {
    return "Cet article avait été supprimé puis recréé sous le code " + code +
           " sur un autre poste : vos changements ont été enregistrés dans cet article.";
}

} // namespace

// A station's page or row goes stale in each way another station can make it so: its show made
// again under a new code after a third station took the code (then the episode's question
// answered Oui, Annuler, or the show left deleted and a new show made), its show or episode made
// again under its own code by another station. Whatever it then does (save the episode, make
// one, "Supprimer", a second "Oui", a click on another row), the files hold no episode under a
// show not its own, a delete deletes what the page shows or keeps the row and says so, no second
// copy is made without words, and the page shows the record clicked.
TEST_F(TwoStationsTest, AStationWhoseRecordWentStaleActsOnlyOnWhatItShows) {
    Station c(site.root());
    c.send("start");
    ASSERT_TRUE(c.next().startsWith("ready ")) << "the third station started";
    const QByteArray showGone = kShowGone.toUtf8();
    const QByteArray deleted = kDeleted.toUtf8();

    // The first station's new show, the newest of the file, with one episode; all three
    // stations show both from their grids.
    QByteArray s;
    QByteArray e;
    const auto freshShow = [&] {
        const QByteArray made = a->ask("pageshow Titre_A0 Sujet_A0");
        ASSERT_TRUE(made.startsWith("show ")) << made.constData();
        s = made.mid(5);
        ASSERT_EQ(a->ask("setshow " + s), "set");
        e = bracketed(a->ask("newepisode Episode_A0 Sujet_A0"), "page");
        ASSERT_FALSE(e.isEmpty());
        for (Station* st : {a.get(), b.get(), &c}) {
            ASSERT_EQ(st->ask("show " + s + ' ' + e), "shown " + s + ' ' + e);
        }
    };
    // The second station deletes the show (with its episode) and makes a show and an episode of
    // its own, which take both codes; the first station has typed on both pages meanwhile.
    QByteArray eB;
    const auto codesTaken = [&] {
        ASSERT_NO_FATAL_FAILURE(freshShow());
        ASSERT_EQ(b->ask("delete 0"), "deleted");
        ASSERT_EQ(b->ask("pageshow Titre_B Sujet_B"), "show " + s)
            << "the code was not given again";
        ASSERT_EQ(b->ask("setshow " + s), "set");
        eB = bracketed(b->ask("newepisode Episode_B Sujet_B"), "page");
        ASSERT_EQ(eB, e) << "the episode's code was not given again";
        ASSERT_EQ(a->ask("edit 0 1 Titre_A"), "edited");
        ASSERT_EQ(a->ask("edit 1 1 Episode_A"), "edited");
    };
    // The third station deletes the show; the second saves it again ("Oui", under its own
    // code) and adds an episode.
    const auto showMadeAgain = [&] {
        ASSERT_NO_FATAL_FAILURE(freshShow());
        ASSERT_EQ(c.ask("delete 0"), "deleted");
        ASSERT_EQ(b->ask("save 0 1 Titre_B yes"), "true page [" + s + "] asked [" + deleted + "]");
        eB = bracketed(b->ask("newepisode Episode_B Sujet_B"), "page");
        ASSERT_EQ(a->ask("read " + eB), "libelle [Episode_B] sujet [Sujet_B] emission [" + s + "]");
    };
    // What the files hold of the second station's show: its episode alone.
    const auto onlyTheSecondStationsEpisode = [&] {
        EXPECT_EQ(a->ask("episodesof " + s), "episodes " + eB)
            << "an episode of the first station's under the second's show";
        EXPECT_TRUE(a->ask("read " + eB).startsWith("libelle [Episode_B] "));
        EXPECT_EQ(a->ask("orphans"), "orphans none");
    };

    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"show made again under a new code, the episode's questions Oui: its save",
         [&] {
             ASSERT_NO_FATAL_FAILURE(codesTaken());
             const QByteArray saved = a->ask("do save0 yes,yes,yes");
             const QByteArray s2 = bracketed(saved, "page0");
             EXPECT_NE(s2, s);
             EXPECT_EQ(saved, "true page0 [" + s2 + "] page1 [" + e + "] asked [" + deleted + '|' +
                                  remadeWords(s2, s) + '|' + kSaveEpisodeWords + '|' + showGone +
                                  "]");
             EXPECT_EQ(a->ask("readshow " + s2), "libelle [Titre_A] sujet [Sujet_A0]");
             EXPECT_EQ(a->ask("episodesof " + s2), "episodes");
             onlyTheSecondStationsEpisode();
         }},
        {"show made again under a new code, the episode's question Oui: a new episode",
         [&] {
             ASSERT_NO_FATAL_FAILURE(codesTaken());
             const QByteArray s2 = bracketed(a->ask("do save0 yes,yes,yes"), "page0");
             EXPECT_EQ(a->ask("do newepisode yes Nouveau_A"),
                       "false page0 [" + s2 + "] page1 [] asked [" + showGone + "]");
             EXPECT_EQ(a->ask("episodesof " + s2), "episodes");
             onlyTheSecondStationsEpisode();
         }},
        {"show made again under a new code, the episode's question Annuler: its save",
         [&] {
             ASSERT_NO_FATAL_FAILURE(codesTaken());
             const QByteArray saved = a->ask("do save0 yes,yes,cancel");
             const QByteArray s2 = bracketed(saved, "page0");
             EXPECT_EQ(saved, "true page0 [" + s2 + "] page1 [" + e + "] asked [" + deleted + '|' +
                                  remadeWords(s2, s) + '|' + kSaveEpisodeWords + "]");
             EXPECT_EQ(a->ask("do save1 -"),
                       "false page0 [" + s2 + "] page1 [" + e + "] asked [" + showGone + "]");
             onlyTheSecondStationsEpisode();
         }},
        {"show left deleted (Non), then a new show, the episode's question Oui",
         [&] {
             ASSERT_NO_FATAL_FAILURE(codesTaken());
             EXPECT_EQ(a->ask("do save0 no"),
                       "true page0 [] page1 [" + e + "] asked [" + deleted + "]");
             const QByteArray made = a->ask("do newshow yes Titre_A3");
             const QByteArray s3 = bracketed(made, "page0");
             EXPECT_EQ(made, "true page0 [" + s3 + "] page1 [" + e + "] asked [" +
                                 kSaveEpisodeWords + '|' + showGone + "]");
             EXPECT_EQ(a->ask("episodesof " + s3), "episodes");
             onlyTheSecondStationsEpisode();
         }},
        {"episode's code taken: Supprimer",
         [&] {
             ASSERT_NO_FATAL_FAILURE(codesTaken());
             EXPECT_EQ(a->ask("do delete1 yes"), "true page0 [" + s + "] page1 [" + e +
                                                     "] asked [" + kDeleteEpisodeWords + '|' +
                                                     keptWords(e) + "]");
             EXPECT_TRUE(words(a->ask("rows")).contains(e)) << "the row stays, read again";
             onlyTheSecondStationsEpisode();
         }},
        {"show made again elsewhere under its code: Supprimer, then Supprimer again",
         [&] {
             ASSERT_NO_FATAL_FAILURE(showMadeAgain());
             EXPECT_EQ(a->ask("do delete0 yes"), "true page0 [" + s + "] page1 [" + eB +
                                                     "] asked [" + kDeleteShowWords + '|' +
                                                     keptWords(s) + "]");
             EXPECT_EQ(a->ask("readshow " + s), "libelle [Titre_B] sujet [Sujet_A0]");
             EXPECT_EQ(a->ask("episodesof " + s), "episodes " + eB);
             EXPECT_TRUE(words(a->ask("showrows")).contains(s)) << "the row stays, read again";
             // Now shown as the files hold it: the delete takes it, with its episode.
             EXPECT_EQ(a->ask("do delete0 yes"), "true page0 [" + s + "] page1 [" + eB +
                                                     "] asked [" + kDeleteShowWords + "]");
             EXPECT_EQ(a->ask("readshow " + s), "absent");
             EXPECT_EQ(a->ask("episodesof " + s), "episodes");
             EXPECT_EQ(a->ask("orphans"), "orphans none");
         }},
        {"show made again elsewhere under its code: its row clicked, then saves",
         [&] {
             ASSERT_NO_FATAL_FAILURE(showMadeAgain());
             EXPECT_EQ(a->ask("do click0 - " + s),
                       "true page0 [" + s + "] page1 [" + eB + "] asked []");
             ASSERT_EQ(a->ask("edit 1 1 Episode_A"), "edited");
             EXPECT_EQ(a->ask("do save1 -"), "true page0 [" + s + "] page1 [" + eB + "] asked []");
             EXPECT_EQ(a->ask("read " + eB),
                       "libelle [Episode_A] sujet [Sujet_B] emission [" + s + "]");
             ASSERT_EQ(a->ask("edit 0 2 Sujet_A"), "edited");
             EXPECT_EQ(a->ask("do save0 -"), "true page0 [" + s + "] page1 [" + eB + "] asked []")
                 << "no second copy of the show";
             EXPECT_EQ(a->ask("readshow " + s), "libelle [Titre_B] sujet [Sujet_A]");
             const QByteArray made = a->ask("do newepisode yes Nouveau_A");
             EXPECT_TRUE(made.startsWith("true ")) << made.constData();
             EXPECT_EQ(a->ask("episodesof " + s),
                       "episodes " + eB + ' ' + bracketed(made, "page1"));
         }},
        {"episode deleted by a third station: two Oui in turn",
         [&] {
             ASSERT_NO_FATAL_FAILURE(freshShow());
             ASSERT_EQ(c.ask("delete 1"), "deleted");
             ASSERT_EQ(a->ask("edit 1 1 Episode_A"), "edited");
             EXPECT_EQ(a->ask("do save1 yes"),
                       "true page0 [" + s + "] page1 [" + e + "] asked [" + deleted + "]");
             ASSERT_EQ(b->ask("edit 1 2 Sujet_B"), "edited");
             EXPECT_EQ(b->ask("do save1 yes"),
                       "true page0 [" + s + "] page1 [" + e + "] asked [" + joinedWords(e) + "]");
             EXPECT_EQ(a->ask("read " + e),
                       "libelle [Episode_A] sujet [Sujet_B] emission [" + s + "]");
             EXPECT_EQ(a->ask("episodesof " + s), "episodes " + e) << "one record for one episode";
         }},
        {"episode deleted elsewhere, left deleted (Non) on a click on another row",
         [&] {
             ASSERT_NO_FATAL_FAILURE(freshShow());
             // Rows in title order: Episode_A0 (e), Episode_A1, Episode_A2.
             QByteArray more[2];
             for (int i = 0; i < 2; ++i) {
                 more[i] = bracketed(
                     a->ask("newepisode Episode_A" + QByteArray::number(i + 1) + " Sujet"), "page");
             }
             ASSERT_TRUE(a->ask("show " + s + ' ' + more[0]).startsWith("shown "));
             ASSERT_TRUE(b->ask("show " + s + ' ' + more[0]).startsWith("shown "));
             ASSERT_EQ(b->ask("delete 1"), "deleted");
             ASSERT_EQ(a->ask("edit 1 2 Sujet_A"), "edited");
             EXPECT_EQ(a->ask("do click1 yes,no " + more[1]),
                       "true page0 [" + s + "] page1 [" + more[1] + "] asked [" +
                           kSaveEpisodeWords + '|' + deleted + "]");
             EXPECT_EQ(a->ask("rows"), "rows " + e + ' ' + more[1]);
             EXPECT_EQ(a->ask("read " + more[0]), "absent");
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.run();
    }
    c.send("quit");
    EXPECT_TRUE(c.process().waitForFinished(60000));
}
