// The delete of a show of 500 episodes, in a child process killed at random moments: the show
// is left with all of its episodes or with none, and no episode outlives its show.
#include <QElapsedTimer>
#include <QThread>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_codes.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "podcast_rows.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
namespace mb = platform::win::mb;

namespace {

constexpr char kChildSite[] = "FEEDMILL_DELETE_SITE";
constexpr char kChildShow[] = "FEEDMILL_DELETE_SHOW";
constexpr int kEpisodes = 500;
constexpr int kKills = 20;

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

// A started program on the parent's site that deletes the show when told to.
class Deleter : public testsupport::TestChild {
public:
    Deleter(const QString& root, const QString& show)
        : TestChild(u"ShowDeleteChild.Run"_s, {{QString::fromLatin1(kChildSite), root},
                                               {QString::fromLatin1(kChildShow), show},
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
    testsupport::TestSite own;
    qputenv("TARVIK_ROOT", (root + u"/drives"_s).toUtf8());
    testsupport::SeamGuards seams;
    uint32_t tick = 1000;
    seams.set(&platform::win::clock::setTickSource, [&tick] { return tick += 10; });
    // The start's questions are answered No, the delete's Yes.
    int32_t answer = mb::vbNo;
    seams.set(&platform::win::setMsgBoxAnswerer,
              [&answer](const platform::win::MsgBoxRequest&) { return answer; });
    Lib_Main::resetFolderMemory();
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    Frm_Main* main = Frm_Main::instance();
    main->Form_Initialize();
    main->Form_Load();
    main->TexteEmission[emission::texte::Code]->setText(qEnvironmentVariable(kChildShow));
    testsupport::sayToParent("ready");
    std::string line;
    std::getline(std::cin, line);
    answer = mb::vbYes;
    testsupport::sayToParent("go");
    FrmDetailDonnees::instance()->MenuDelete(0);
    testsupport::sayToParent("deleted");
    // The parent ends this process.
    std::getline(std::cin, line);
}

TEST_F(ShowDeleteTest, AKilledDeleteLeavesTheShowWithAllItsEpisodesOrNone) {
    // The code the next new show would take: once the show is gone, a new one takes it again.
    const QString show = newShowCode();
    ASSERT_EQ(show.size(), 8);
    const std::map<QString, int> others = episodesByShow();

    // One whole delete first, for the span of the kills.
    makeWhole(show);
    qint64 span = 0;
    {
        Deleter child(site.root(), show);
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
    int whole = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        makeWhole(show);
        Deleter child(site.root(), show);
        ASSERT_EQ(child.next(), "ready");
        child.send("delete");
        ASSERT_EQ(child.next(), "go");
        QThread::usleep(static_cast<unsigned long>(moment(random)));
        child.process().kill();
        child.process().waitForFinished();

        const std::map<QString, int> now = episodesByShow();
        const int left = now.contains(show) ? now.at(show) : 0;
        const bool exists = showExists(show);
        EXPECT_TRUE(left == 0 || (exists && left == kEpisodes))
            << "show " << (exists ? "kept" : "gone") << " with " << left << " episodes";
        for (const auto& [code, count] : now) {
            EXPECT_TRUE(showExists(code)) << count << " episodes of " << code.toStdString();
        }
        whole += exists && left == kEpisodes ? 1 : 0;
        if (!exists) {
            // A new show takes the freed code and lists no episode.
            EXPECT_EQ(newShowCode(), show);
            FrmDetailDonnees::instance()->TransfertFile2Grid(1, 0, show, QString());
            EXPECT_EQ(episodes->rowCount(), 0);
        }
    }
    RecordProperty("killed_with_the_show_whole", whole);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}
