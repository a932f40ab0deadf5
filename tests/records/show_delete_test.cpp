// The delete of a show of 500 episodes, in a child process killed at random moments: the show,
// its image record and all of its episodes are left all there or all gone, also when the same
// process first met a commit that failed on a full disk.
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_codes.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "podcast_rows.h"
#include "site_child.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace mb = platform::win::mb;

namespace {

constexpr char kChildSite[] = "FEEDMILL_DELETE_SITE";
constexpr char kChildShow[] = "FEEDMILL_DELETE_SHOW";
constexpr char kChildFullFirst[] = "FEEDMILL_DELETE_FULL_FIRST";
constexpr int kEpisodes = 500;

using recordstest::call;

// The code a new show takes now.
QString newShowCode() {
    return u"POD"_s + db::DetermineNouveauCode(0, 1, u"POD"_s, u"00001"_s, u"ZZZZZ"_s, 43);
}

// The episodes of each show code, walking the whole episodes file.
std::map<QString, int> episodesByShow() {
    std::map<QString, int> shows;
    for (int16_t s = call(op::GetFirst, 44); s == 0; s = call(op::GetNext, 44)) {
        ++shows[db::PbTBtrBuf044.text(db::TBtrBuf044::IdEmission)];
    }
    return shows;
}

bool showExists(const QString& code) {
    return call(op::GetEqual, 43, code) == 0;
}

// The show, its image record and its episodes, each one added when missing, in one transaction.
void makeWhole(const QString& show) {
    ASSERT_EQ(call(op::BeginTransaction, 44), 0);
    if (!showExists(show)) {
        recordstest::addShow(show, u"Émission à supprimer"_s);
    }
    if (call(op::GetEqual, 45, show) != 0) {
        recordstest::addImage(show);
    }
    if (episodesByShow()[show] == 0) {
        for (int i = 1; i <= kEpisodes; ++i) {
            recordstest::addEpisode(u"K%1"_s.arg(i, 7, 10, QChar(u'0')), show,
                                    u"%1"_s.arg(i, 5, 10, QChar(u'0')), u"Épisode %1"_s.arg(i));
        }
    }
    ASSERT_EQ(call(op::EndTransaction, 44), 0);
    ASSERT_EQ(episodesByShow()[show], kEpisodes);
}

// Opens each podcast file once more, as a station that starts now does: a transaction that a
// killed process left undecided is put back by that open.
void openAsAStationStarting() {
    for (const QString& name : {u"VediA43"_s, u"VediA44"_s, u"VediA45"_s}) {
        platform::btrieve::PositionBlock block{};
        QByteArray data(4000, '\0');
        int32_t length = 4000;
        QByteArray key = platform::win::toAnsi(Lib_Public::PbSDossierData[0] + name + u".bt6 "_s);
        ASSERT_EQ(BTRCALL(op::Open, block, data, length, key, 255, 0), 0) << name.toStdString();
        ASSERT_EQ(BTRCALL(op::Close, block, data, length, key, 255, 0), 0);
    }
}

// A started program on the parent's site that deletes the show when told to; with
// `fullDiskFirst`, it first saves the show on a full disk, whose commit fails, then has room
// again.
class Deleter : public testsupport::TestChild {
public:
    Deleter(const QString& root, const QString& show, bool fullDiskFirst)
        : TestChild(u"ShowDeleteChild.Run"_s,
                    {{QString::fromLatin1(kChildSite), root},
                     {QString::fromLatin1(kChildShow), show},
                     {QString::fromLatin1(kChildFullFirst), fullDiskFirst ? u"1"_s : u"0"_s},
                     {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}) {}
};

class ShowDeleteTest : public testsupport::StartedProgram {};

} // namespace

// Runs only as the child of the test below.
TEST(ShowDeleteChild, Run) {
    const QString root = qEnvironmentVariable(kChildSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    recordstest::SiteChild child(root);
    testsupport::SeamGuards& seams = child.seams;
    // The start's questions are answered No, the delete's Yes.
    int32_t answer = mb::vbNo;
    seams.set(&platform::win::setMsgBoxAnswerer,
              [&answer](const platform::win::MsgBoxRequest&) { return answer; });
    Frm_Main* main = recordstest::SiteChild::startMainWindow();
    const QString show = qEnvironmentVariable(kChildShow);
    QByteArray ready = "ready";
    if (qEnvironmentVariable(kChildFullFirst) == u"1"_s) {
        // The show's page saved while no file may grow (the limit a full disk sets, SIGXFSZ
        // ignored so a write fails with EFBIG): its transaction's commit fails. Then the room
        // comes back.
        FrmDetailDonnees::instance()->TransfertFile2Grid(0, 0, QString(), QString());
        for (int32_t r = 1; r <= main->fpSpreadEmission->rowCount(); ++r) {
            if (main->fpSpreadEmission->cellText(1, r) == show) {
                main->AfficherDetailDonnees(0, r, u"Essai"_s);
            }
        }
        main->TexteEmission[emission::texte::Titre]->setText(u"Sur un disque plein"_s);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t room = limit.rlim_cur;
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString code = show;
        const bool saved = FrmDetailDonnees::instance()->MenuSave(0, 0, code);
        limit.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ready += saved ? " saved" : " refused";
    }
    main->TexteEmission[emission::texte::Code]->setText(show);
    testsupport::sayToParent(ready);
    std::string line;
    std::getline(std::cin, line);
    answer = mb::vbYes;
    testsupport::sayToParent("go");
    FrmDetailDonnees::instance()->MenuDelete(0);
    testsupport::sayToParent("deleted");
    // The parent ends this process.
    std::getline(std::cin, line);
}

// Each table line: kills of a plain delete, and of a delete in a process whose earlier commit
// failed on a full disk (its next transactions must still be whole).
TEST_F(ShowDeleteTest, AKilledDeleteLeavesTheShowItsImageAndItsEpisodesAllThereOrAllGone) {
    struct Case {
        const char* name;
        bool fullDiskFirst;
        QByteArray ready;
        int kills;
    };
    const Case cases[] = {
        {"plain delete", false, "ready", 20},
        {"after a commit failed on a full disk", true, "ready refused", 8},
    };
    // The code the next new show would take: once the show is gone, a new one takes it again.
    const QString show = newShowCode();
    ASSERT_EQ(show.size(), 8);
    const std::map<QString, int> others = episodesByShow();

    // One whole delete first, for the span of the kills.
    makeWhole(show);
    qint64 span = 0;
    {
        Deleter child(site.root(), show, false);
        ASSERT_EQ(child.next(), "ready");
        child.send("delete");
        ASSERT_EQ(child.next(), "go");
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child.next(), "deleted");
        span = timer.nsecsElapsed() / 1000;
    }
    EXPECT_FALSE(showExists(show));
    EXPECT_EQ(episodesByShow(), others);

    std::random_device device;
    // The moments drawn differ from run to run; the trace gives the start value to replay them.
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "moments drawn from " << start);
    std::mt19937 random(start);
    std::uniform_int_distribution<qint64> moment(0, span + span / 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int whole = 0;
        for (int kill = 0; kill < c.kills; ++kill) {
            SCOPED_TRACE(kill);
            makeWhole(show);
            Deleter child(site.root(), show, c.fullDiskFirst);
            ASSERT_EQ(child.next(), c.ready);
            child.send("delete");
            ASSERT_EQ(child.next(), "go");
            QThread::usleep(static_cast<unsigned long>(moment(random)));
            child.process().kill();
            child.process().waitForFinished();

            openAsAStationStarting();
            const std::map<QString, int> now = episodesByShow();
            const int left = now.contains(show) ? now.at(show) : 0;
            const bool exists = showExists(show);
            const bool image = call(op::GetEqual, 45, show) == 0;
            EXPECT_TRUE((exists && image && left == kEpisodes) || (!exists && !image && left == 0))
                << "show " << (exists ? "kept" : "gone") << ", image " << (image ? "kept" : "gone")
                << ", " << left << " episodes";
            for (const auto& [code, count] : now) {
                EXPECT_TRUE(showExists(code)) << count << " episodes of " << code.toStdString();
            }
            whole += exists ? 1 : 0;
            if (!exists) {
                // A new show takes the freed code and lists no episode.
                EXPECT_EQ(newShowCode(), show);
                FrmDetailDonnees::instance()->TransfertFile2Grid(1, 0, show, QString());
                EXPECT_EQ(episodes->rowCount(), 0);
            }
        }
        RecordProperty(c.fullDiskFirst ? "after_full_disk_killed_whole" : "killed_whole", whole);
    }
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}
