// The delete of a show of 500 episodes, in a child process killed at random moments: the show,
// its image record and all of its episodes are left all there or all gone, also when the same
// process first met a commit that failed on a full disk.
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "child_protocol.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "database/lib_data_codes.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/engine.h"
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

constexpr char kDeleteSite[] = "FEEDMILL_DELETE_SITE";
constexpr char kChildShow[] = "FEEDMILL_DELETE_SHOW";
constexpr char kChildFullFirst[] = "FEEDMILL_DELETE_FULL_FIRST";
// The commit of the delete's files after which the child kills itself (1 to 3), or "fail" to
// let the episodes file's commit fail as on a disk that stays full.
constexpr char kChildCommits[] = "FEEDMILL_DELETE_COMMITS";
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
// again. It starts when told "start" and says "started"; its trial begins when told "trial".
class Deleter : public testsupport::TestChild {
public:
    Deleter(const QString& root, const QString& show, bool fullDiskFirst,
            const QString& commits = QString())
        : TestChild(u"ShowDeleteChild.Run"_s,
                    {{QString::fromLatin1(kDeleteSite), root},
                     {QString::fromLatin1(kChildShow), show},
                     {QString::fromLatin1(kChildFullFirst), fullDiskFirst ? u"1"_s : u"0"_s},
                     {QString::fromLatin1(kChildCommits), commits},
                     {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}}) {}
};

// The deleting stations of a test's trials, in order. They start a few at a time, side by side,
// while no trial runs and the files are whole; each waits, running but idle as the stations of
// a site do, until its trial. Each trial then waits for its delete, not for a start.
class Deleters {
public:
    struct Trial {
        bool fullDiskFirst = false;
        QString commits;
    };
    Deleters(const QString& root, const QString& show, std::vector<Trial> trials)
        : m_root(root)
        , m_show(show)
        , m_trials(std::move(trials)) {}
    // The next trial's station, started and told that its trial begins.
    std::unique_ptr<Deleter> next() {
        if (m_started.empty()) {
            startSome();
        }
        if (m_started.empty()) {
            ADD_FAILURE() << "no trial left";
            return {};
        }
        std::unique_ptr<Deleter> child = std::move(m_started.front());
        m_started.erase(m_started.begin());
        child->send("trial");
        return child;
    }

private:
    // As many stations as start side by side on a machine of a few processors.
    static constexpr size_t kSideBySide = 4;

    void startSome() {
        while (m_started.size() < kSideBySide && m_next < m_trials.size()) {
            const Trial& t = m_trials[m_next++];
            m_started.push_back(
                std::make_unique<Deleter>(m_root, m_show, t.fullDiskFirst, t.commits));
            m_started.back()->send("start");
        }
        for (const std::unique_ptr<Deleter>& child : m_started) {
            EXPECT_EQ(child->next(), "started");
        }
    }

    QString m_root;
    QString m_show;
    std::vector<Trial> m_trials;
    size_t m_next = 0;
    std::vector<std::unique_ptr<Deleter>> m_started;
};

// The show, its image record and its episodes after a start: all there or all gone; "" when
// so, or what is left.
std::string wholeOrGone(const QString& show) {
    const std::map<QString, int> now = episodesByShow();
    const int left = now.contains(show) ? now.at(show) : 0;
    const bool exists = showExists(show);
    const bool image = call(op::GetEqual, 45, show) == 0;
    if ((exists && image && left == kEpisodes) || (!exists && !image && left == 0)) {
        return {};
    }
    return "show " + std::string(exists ? "kept" : "gone") + ", image " +
           (image ? "kept" : "gone") + ", " + std::to_string(left) + " episodes";
}

// A new show made and saved on this station's record window; its code, empty when refused.
QString saveNewShow(const QString& title) {
    FrmDetailDonnees::instance()->MenuInsert(0);
    Frm_Main::instance()->TexteEmission[emission::texte::Titre]->setText(title);
    QString code;
    return FrmDetailDonnees::instance()->MenuSave(0, 0, code) ? code : QString();
}

// Takes a show and its image record away again, for the next trial.
void removeShow(const QString& code) {
    for (const int16_t file : {int16_t{43}, int16_t{45}}) {
        if (call(op::GetEqual, file, code) == 0) {
            ASSERT_EQ(call(op::Delete, file, code), 0);
        }
    }
}

class ShowDeleteTest : public testsupport::StartedProgram {};

} // namespace

// Runs only as the child of the test below.
TEST(ShowDeleteChild, Run) {
    const QString root = qEnvironmentVariable(kDeleteSite);
    if (root.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    // Started beside others: nothing of the site is read before the parent says so.
    std::string line;
    if (!std::getline(std::cin, line) || line != "start") {
        return;
    }
    recordstest::SiteChild child(root);
    testsupport::SeamGuards& seams = child.seams;
    // The start's questions are answered No, the delete's Yes.
    int32_t answer = mb::vbNo;
    seams.set(&platform::win::setMsgBoxAnswerer,
              [&answer](const platform::win::MsgBoxRequest&) { return answer; });
    Frm_Main* main = recordstest::SiteChild::startMainWindow();
    // Running, idle, until its trial.
    testsupport::sayToParent("started");
    if (!std::getline(std::cin, line) || line != "trial") {
        return;
    }
    const QString show = qEnvironmentVariable(kChildShow);
    QByteArray ready = "ready";
    // The show as the parent has just made it again, on the page from its row as a click shows
    // it: the grid this station filled at its start holds the show the previous trial deleted.
    FrmDetailDonnees::instance()->TransfertFile2Grid(0, 0, QString(), QString());
    for (int32_t r = 1; r <= main->fpSpreadEmission->rowCount(); ++r) {
        if (main->fpSpreadEmission->cellText(1, r) == show) {
            main->InitDetailDonnees(0, r, show, u"Essai"_s);
        }
    }
    if (main->TexteEmission[emission::texte::Code]->Text() != show) {
        ready = "no row of the show";
    }
    if (qEnvironmentVariable(kChildFullFirst) == u"1"_s) {
        // The show's page saved while no file may grow (the limit a full disk sets, SIGXFSZ
        // ignored so a write fails with EFBIG): its transaction's commit fails. Then the room
        // comes back.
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
    const QString commits = qEnvironmentVariable(kChildCommits);
    int committed = 0;
    rlimit room{};
    ::getrlimit(RLIMIT_FSIZE, &room);
    if (!commits.isEmpty()) {
        std::signal(SIGXFSZ, SIG_IGN);
        // The delete commits the shows', the image's, then the episodes' file.
        platform::btrieve::RecordEngine::setCommitObserver(
            [&](platform::btrieve::RecordEngine::CommitStep step) {
                if (step != platform::btrieve::RecordEngine::CommitStep::FileCommitted) {
                    return;
                }
                ++committed;
                if (commits == u"fail"_s && committed == 2) {
                    rlimit full = room;
                    full.rlim_cur = 0;
                    ::setrlimit(RLIMIT_FSIZE, &full);
                } else if (commits.toInt() == committed) {
                    std::raise(SIGKILL);
                }
            });
    }
    testsupport::sayToParent(ready);
    std::getline(std::cin, line);
    answer = mb::vbYes;
    testsupport::sayToParent("go");
    FrmDetailDonnees::instance()->MenuDelete(0);
    testsupport::sayToParent("deleted");
    // The parent gives room back, asks for one read, or ends this process.
    while (std::getline(std::cin, line) && (line == "free" || line == "call")) {
        if (line == "free") {
            ::setrlimit(RLIMIT_FSIZE, &room);
            testsupport::sayToParent("freed");
        } else {
            testsupport::sayToParent("called " + QByteArray::number(call(op::GetFirst, 43)));
        }
    }
    platform::btrieve::RecordEngine::setCommitObserver({});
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

    // One whole delete first, for the span of the kills, then the kills of each case.
    std::vector<Deleters::Trial> trials(1);
    for (const Case& c : cases) {
        trials.insert(trials.end(), static_cast<size_t>(c.kills), {c.fullDiskFirst, QString()});
    }
    Deleters deleters(site.root(), show, std::move(trials));
    makeWhole(show);
    qint64 span = 0;
    {
        const std::unique_ptr<Deleter> child = deleters.next();
        ASSERT_EQ(child->next(), "ready");
        child->send("delete");
        ASSERT_EQ(child->next(), "go");
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child->next(), "deleted");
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
            const std::unique_ptr<Deleter> child = deleters.next();
            ASSERT_EQ(child->next(), c.ready);
            child->send("delete");
            ASSERT_EQ(child->next(), "go");
            QThread::usleep(static_cast<unsigned long>(moment(random)));
            child->process().kill();
            child->process().waitForFinished();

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

// A station already running while another station's delete of a show of 500 episodes is
// killed, after each of its file commits or at a random moment, saves a new show of its own:
// it never takes the old show's code, and after a start the old show, its image and its
// episodes are all there or all gone, the new show with a code of its own and no episode.
TEST_F(ShowDeleteTest, ARunningStationNeverTakesTheCodeOfAShowWhoseDeleteWasKilled) {
    constexpr int kRandomKills = 6;
    struct Case {
        std::string name;
        QString commits; // empty: killed at a random moment
    };
    std::vector<Case> cases = {{"after the shows' commit", u"1"_s},
                               {"after the image's commit", u"2"_s},
                               {"after the episodes' commit", u"3"_s}};
    for (int k = 0; k < kRandomKills; ++k) {
        std::string name = "at a random moment ";
        name += std::to_string(k);
        cases.push_back({std::move(name), QString()});
    }
    const QString show = newShowCode();
    // One whole delete first, for the span of the kills.
    std::vector<Deleters::Trial> trials(1);
    for (const Case& c : cases) {
        trials.push_back({false, c.commits});
    }
    Deleters deleters(site.root(), show, std::move(trials));
    makeWhole(show);
    qint64 span = 0;
    {
        const std::unique_ptr<Deleter> child = deleters.next();
        ASSERT_EQ(child->next(), "ready");
        child->send("delete");
        ASSERT_EQ(child->next(), "go");
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(child->next(), "deleted");
        span = timer.nsecsElapsed() / 1000;
    }
    std::random_device device;
    const unsigned start = device();
    SCOPED_TRACE(testing::Message() << "moments drawn from " << start);
    std::mt19937 random(start);
    std::uniform_int_distribution<qint64> moment(0, span + span / 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWhole(show);
        {
            const std::unique_ptr<Deleter> child = deleters.next();
            ASSERT_EQ(child->next(), "ready");
            child->send("delete");
            ASSERT_EQ(child->next(), "go");
            if (c.commits.isEmpty()) {
                QThread::usleep(static_cast<unsigned long>(moment(random)));
                child->process().kill();
            } else {
                // Killed by itself at that commit: a delete that ends and answers committed
                // nothing, and the trial would test nothing.
                EXPECT_EQ(child->next(), "") << "the delete ended without reaching its commit";
            }
            child->process().waitForFinished();
            if (!c.commits.isEmpty()) {
                EXPECT_EQ(child->process().exitStatus(), QProcess::CrashExit);
            }
        }
        // This station has had the files open all along.
        const QString made = saveNewShow(u"Nouvelle émission"_s);
        ASSERT_FALSE(made.isEmpty());
        openAsAStationStarting();
        // The new show may take the code only of a show wholly gone: then no episode is left
        // under that code; otherwise the old show is whole or gone, beside the new one.
        if (made == show) {
            EXPECT_EQ(episodesByShow().count(show), 0u) << "the new show got the old episodes";
        } else {
            EXPECT_EQ(wholeOrGone(show), "");
        }
        EXPECT_TRUE(showExists(made));
        const std::map<QString, int> now = episodesByShow();
        EXPECT_EQ(now.contains(made) ? now.at(made) : 0, 0) << "episodes of the new show";
        removeShow(made);
    }
    EXPECT_TRUE(questions.filter(u"Err:"_s).isEmpty()) << questions.join(u'|').toStdString();
}

// The delete's last commit fails on a disk that stays full, so the commits before it cannot
// be taken back at once either; the process that failed goes on running. While it does, with
// or without room, another station never takes the show's code; then, by its next call, its
// end or its kill and the next start, the show, its image and its episodes are all there.
TEST_F(ShowDeleteTest, AShowWhoseDeleteCouldNotBeTakenBackKeepsItsCode) {
    struct Case {
        const char* ending;
        const char* command; // empty: killed
    };
    const Case cases[] = {
        {"its next call", "call"},
        {"its end", "end"},
        {"its kill", ""},
    };
    const QString show = newShowCode();
    Deleters deleters(site.root(), show,
                      std::vector<Deleters::Trial>(std::size(cases), {false, u"fail"_s}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        makeWhole(show);
        const std::unique_ptr<Deleter> deleter = deleters.next();
        Deleter& child = *deleter;
        ASSERT_EQ(child.next(), "ready");
        child.send("delete");
        ASSERT_EQ(child.next(), "go");
        ASSERT_EQ(child.next(), "deleted");
        QStringList made;
        for (const bool room : {false, true}) {
            SCOPED_TRACE(room ? "room again" : "disk full");
            if (room) {
                child.send("free");
                ASSERT_EQ(child.next(), "freed");
            }
            EXPECT_NE(newShowCode(), show);
            made << saveNewShow(u"Nouvelle émission"_s);
            EXPECT_NE(made.back(), show);
            EXPECT_FALSE(made.back().isEmpty());
        }
        if (*c.command == '\0') {
            child.process().kill();
        } else {
            child.send(c.command);
        }
        if (QByteArray(c.command) == "call") {
            EXPECT_EQ(child.next(), "called 0");
            // Put back by the process that failed, seen here without a start.
            EXPECT_TRUE(showExists(show));
            child.send("end");
        }
        child.process().waitForFinished();
        openAsAStationStarting();
        EXPECT_TRUE(showExists(show));
        EXPECT_EQ(wholeOrGone(show), "");
        for (const QString& code : std::as_const(made)) {
            removeShow(code);
        }
    }
}
