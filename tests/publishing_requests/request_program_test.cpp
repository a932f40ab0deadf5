// Requests in the started program: a datagram of the start-up waits for its end, and a session
// end drops the requests that still wait.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QUdpSocket>
#include <csignal>
#include <cstdio>

#include "child_protocol.h"
#include "common/lib_main_doevents.h"
#include "common/lib_public_log.h"
#include "common/program_end.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "platform/win/session_end.h"
#include "publishing/frm_main_publishing.h"
#include "publishing/publication_request.h"
#include "signal_child.h"
#include "started_program.h"
#include "udp_sender.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kChildFolder[] = "FEEDMILL_REQUEST_CHILD_FOLDER";
const QString kRunning = u"<POD><EmissionId:POD00001>"_s;
const QString kWaiting = u"<POD><EmissionId:POD00002>"_s;

// The program started on the demo site, with a datagram sent to listener 0 while the start-up
// still runs (from its first event processing once the options window is loaded).
class RequestProgramTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        if (!qgetenv(kChildFolder).isEmpty()) {
            StartedProgram::SetUp();
            return;
        }
        const quint16 port = testsupport::freeUdpPort();
        QTimer during;
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (!FrmSetup::isLoaded() || !Lib_Public::PbBFrmSetupCharge) {
                return;
            }
            during.stop();
            FrmSetup* w = FrmSetup::instance();
            w->TexteUDPIPSource[0]->setText(u"127.0.0.1"_s);
            w->TexteUDPPortSource[0]->setText(QString::number(port));
            w->CheckUDPInActif[0]->setValue(1);
            testsupport::sendDatagrams({.port = port}, {kRunning.toLatin1()});
            QElapsedTimer t;
            t.start();
            while (!arrivedDuringStartUp && t.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                arrivedDuringStartUp = w->TexteUDPDonneeRecues[0]->Text() == kRunning;
            }
            publishedDuringStartUp = !published.empty();
        });
        during.start();
        StartedProgram::SetUp();
        during.stop();
    }

    bool arrivedDuringStartUp = false;
    bool publishedDuringStartUp = false;
    std::vector<publishing::PublicationRequest> published;
    publishing::PublishEpisodeObserver::Guard recorder{
        [this](const publishing::PublicationRequest& r) { published.push_back(r); }};
};

} // namespace

TEST_F(RequestProgramTest, ADatagramOfTheStartUpIsHandledAfterTheMainWindowsLoad) {
    if (!qgetenv(kChildFolder).isEmpty()) {
        GTEST_SKIP() << "the parent's test";
    }
    ASSERT_TRUE(arrivedDuringStartUp);
    EXPECT_FALSE(publishedDuringStartUp);
    EXPECT_TRUE(published.empty()) << "not inside the load either";
    QElapsedTimer t;
    t.start();
    while (published.empty() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
}

TEST_F(RequestProgramTest, AUsersQuitWaitsForTheRunningRequest) {
    if (!qgetenv(kChildFolder).isEmpty()) {
        GTEST_SKIP() << "the parent's test";
    }
    // The start-up's request runs now; the user quits while it processes events.
    bool unloadedWhileRunning = false;
    int runs = 0;
    publishing::PublishEpisodeObserver::Guard quitting([&](const publishing::PublicationRequest&) {
        ++runs;
        // As a click on the quit comes: from the events that the request processes.
        QTimer::singleShot(0, main, [this] { main->Unload(1); });
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
            unloadedWhileRunning = unloadedWhileRunning || Lib_Public::PbBFermetureEnCours;
        }
    });
    QElapsedTimer t;
    t.start();
    while (Frm_Main::isLoaded() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(unloadedWhileRunning);
    EXPECT_FALSE(Frm_Main::isLoaded()) << "the quit ran once the request had ended";
}

// The publication page's buttons are off for the whole request (its transfers go through the
// page's one connection), and back on once it has ended.
TEST_F(RequestProgramTest, ThePublicationPagesButtonsAreOffWhileARequestRuns) {
    if (!qgetenv(kChildFolder).isEmpty()) {
        GTEST_SKIP() << "the parent's test";
    }
    Frm_MainPublishing& page = mainwindow::mainWindow<Frm_MainPublishing>();
    std::vector<bool> during;
    publishing::PublishEpisodeObserver::Guard watch([&](const publishing::PublicationRequest&) {
        for (const QPushButton* button : page.CommandPublication) {
            during.push_back(button->isEnabled());
        }
    });
    QElapsedTimer t;
    t.start();
    while (during.empty() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(during.size(), page.CommandPublication.size());
    for (std::size_t i = 0; i < during.size(); ++i) {
        EXPECT_FALSE(during[i]) << "button " << i << " during the request";
        EXPECT_TRUE(page.CommandPublication[i]->isEnabled()) << "button " << i << " after it";
    }
}

// Runs only as the child of the test below: one request held running, one waiting, then the
// program's event loop until a session end unloads it.
TEST_F(RequestProgramTest, ChildHoldsOneRequestRunningAndOneWaiting) {
    if (qgetenv(kChildFolder).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::win::SessionEnd* end = platform::win::SessionEnd::install();
    ASSERT_NE(end, nullptr);
    QObject::connect(end, &platform::win::SessionEnd::sessionEnding, main, [] {
        if (Frm_Main::isLoaded()) {
            Frm_Main::instance()->Unload(2);
        }
    });
    // A pipeline that ends at its next step once the session ends.
    publishing::PublishEpisodeObserver::Guard pipeline([](const publishing::PublicationRequest&) {
        testsupport::sayToParent("held");
        while (!platform::win::SessionEnd::ending()) {
            Lib_Main::DoEvents();
            Lib_Main::shortPause();
        }
    });
    FrmSetup* w = FrmSetup::instance();
    w->LabelDataArrivalUDP[0]->setCaption(kRunning);
    w->LabelDataArrivalUDP[1]->setCaption(kWaiting);
    QApplication::exec();
    Lib_Public::writeLogAtEnd();
    const QDir logs(platform::win::toNativePath(Lib_Public::PbSDossierLog));
    for (const QString& name : logs.entryList({u"*.Log"_s}, QDir::Files)) {
        QFile::copy(logs.filePath(name), qEnvironmentVariable(kChildFolder) + u"/"_s + name);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST(RequestSessionEnd, SigtermDropsTheWaitingRequestAndEndsInOrder) {
    testsupport::TestSite site;
    const QString folder = site.root() + u"/child-logs"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    testsupport::TestChild child(u"RequestProgramTest.ChildHoldsOneRequestRunningAndOneWaiting"_s,
                                 {{QString::fromLatin1(kChildFolder), folder},
                                  {u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s},
                                  {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}});
    ASSERT_EQ(child.next(), QByteArray("held"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(testsupport::signalChild(child.process().processId(), SIGTERM));
    ASSERT_TRUE(child.process().waitForFinished(20000));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process().exitCode(), 0);
    QString log;
    for (const QString& name : QDir(folder).entryList({u"*.Log"_s}, QDir::Files)) {
        QFile f(folder + u"/"_s + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        log += platform::win::fromAnsi(f.readAll());
    }
    EXPECT_TRUE(log.contains(u"UDP: Receipt: "_s + kWaiting + u" But Shutdown: Aborted"_s))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains(u"---------- Form_Unload: Start"_s));
    EXPECT_EQ(log.count(u"UDP: SongId: \r\n"_s), 1) << "the waiting request never ran";
}
