// Two stations on one site: two real processes, children of the test, each a started program
// showing the same show and episode, saving and deleting them while the other does too.
#include <QCoreApplication>
#include <QThread>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "demo_site_copy.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace mb = platform::win::mb;

namespace {

constexpr char kChildSite[] = "FEEDMILL_STATION_SITE";
const QString kDeleted = u"Cette fiche a été supprimée sur un autre poste. La recréer ?"_s;
const QString kShowGone = u"L'émission de cet article n'existe plus."_s;

// The words of a protocol line.
QList<QByteArray> words(const QByteArray& line) {
    return line.split(' ');
}

// One station: this test binary run again as a started program on the parent's site.
class Station : public testsupport::TestChild {
public:
    explicit Station(const QString& root)
        : TestChild(u"StationChild.Run"_s, {{QString::fromLatin1(kChildSite), root},
                                            {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}) {}
    // Sends a command and returns the station's answer.
    QByteArray ask(const QByteArray& command) {
        send(command);
        return next();
    }
};

// The program's start and the commands of one station, run in the child.
class StationProgram {
public:
    void run() {
        seams.set(&platform::win::clock::setTickSource, [this] { return m_tick += 10; });
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            return answer;
        });
        // The waits of the retries, shortened; those of a record changed meanwhile (500 ms)
        // are counted, to show the two stations met.
        seams.set(&db::setSleeperForTests, [this](int milliseconds) {
            conflicts += milliseconds == 500 ? 1 : 0;
            QThread::msleep(static_cast<unsigned long>(milliseconds / 5));
        });
        Lib_Main::resetFolderMemory();
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Frm_Main* main = Frm_Main::instance();
        main->Form_Initialize();
        main->Form_Load();
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
        testsupport::sayToParent("ready " + text(0, emission::texte::Code) + ' ' +
                                 text(1, article::texte::Code));
        std::string line;
        while (std::getline(std::cin, line)) {
            const QList<QByteArray> w = words(QByteArray::fromStdString(line));
            if (w.value(0) == "quit") {
                break;
            }
            testsupport::sayToParent(command(w));
        }
        answer = mb::vbYes;
        main->Unload(1);
        FrmSetup::unload();
        FrmDetailDonnees::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    static platform::controls::TextBox* box(int page, int index) {
        Frm_Main* main = Frm_Main::instance();
        return page == 0 ? main->TexteEmission.at(static_cast<size_t>(index))
                         : main->TexteArticle.at(static_cast<size_t>(index));
    }
    static QByteArray text(int page, int index) {
        return box(page, index)->Text().trimmed().toUtf8();
    }
    static bool save(int16_t page) {
        QString code = box(page, 0)->Text();
        return FrmDetailDonnees::instance()->MenuSave(0, page, code);
    }

    // "saves <page> <box> <prefix> <count>": that many saves, each with its own text in the box;
    // answers the last text acknowledged and the records found changed by the other station.
    // "delete <page>", "save <page> <box> <text> <yes|no>", "read <code>" (the episode as stored
    // now), "rows": the episode grid's codes.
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
                box(page, index)->setText(QString::fromUtf8(value));
                if (save(static_cast<int16_t>(page))) {
                    last = value;
                }
            }
            return "saved " + last + " conflicts " + QByteArray::number(conflicts) + " questions " +
                   QByteArray::number(questions.size()) + " first [" +
                   questions.value(0).replace(u'\n', u'|').toUtf8() + "]";
        }
        if (w.value(0) == "delete") {
            answer = mb::vbYes;
            FrmDetailDonnees::instance()->MenuDelete(static_cast<int16_t>(w.value(1).toInt()));
            return "deleted";
        }
        if (w.value(0) == "save") {
            const int page = w.value(1).toInt();
            box(page, w.value(2).toInt())->setText(QString::fromUtf8(w.value(3)));
            answer = w.value(4) == "yes" ? mb::vbYes : mb::vbNo;
            const bool saved = save(static_cast<int16_t>(page));
            return QByteArray(saved ? "true" : "false") + " page [" + text(page, 0) + "] asked [" +
                   questions.join(u'|').toUtf8() + "]";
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

    testsupport::SeamGuards seams;
    QStringList questions;
    int32_t answer = mb::vbNo;
    int conflicts = 0;
    uint32_t m_tick = 1000;
};

class TwoStationsTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(testsupport::buildDemoSite(), QString());
        a = std::make_unique<Station>(site.root());
        b = std::make_unique<Station>(site.root());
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
    const QString root = qEnvironmentVariable(kChildSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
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
