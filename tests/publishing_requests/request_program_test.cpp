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
#include <optional>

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

constexpr char kChildRole[] = "FEEDMILL_REQUEST_CHILD";
const QString kRunning = u"<POD><EmissionId:POD00001>"_s;
const QString kWaiting = u"<POD><EmissionId:POD00002>"_s;

// Every day file of the log folder `folder` (a native path), one after the other.
QString dayFilesOf(const QString& folder) {
    QString text;
    const QDir logs(folder);
    for (const QString& name : logs.entryList({u"*.Log"_s}, QDir::Files)) {
        QFile f(logs.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            text += platform::win::fromAnsi(f.readAll());
        }
    }
    return text;
}

QString programsLogFolder() {
    return platform::win::toNativePath(Lib_Public::PbSDossierLog);
}

// The program started on the demo site, with a datagram sent to listener 0 while the start-up
// still runs (from its first event processing once the options window is loaded).
class RequestProgramTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        if (!qgetenv(kChildRole).isEmpty()) {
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
            const QString day = dayFilesOf(programsLogFolder());
            receiptSaidDuringStartUp = day.contains(u"UDP: Receipt: "_s + kRunning + u"\r\n"_s) &&
                                       day.contains(u"UDP: Waiting: "_s + kRunning +
                                                    u" |For: the end of the program's start-up"_s);
        });
        during.start();
        StartedProgram::SetUp();
        during.stop();
    }

    bool arrivedDuringStartUp = false;
    bool publishedDuringStartUp = false;
    bool receiptSaidDuringStartUp = false;
    std::vector<publishing::PublicationRequest> published;
    publishing::PublishEpisodeObserver::Guard recorder{
        [this](const publishing::PublicationRequest& r) { published.push_back(r); }};
};

} // namespace

TEST_F(RequestProgramTest, ADatagramOfTheStartUpIsHandledAfterTheMainWindowsLoad) {
    if (!qgetenv(kChildRole).isEmpty()) {
        GTEST_SKIP() << "the parent's test";
    }
    ASSERT_TRUE(arrivedDuringStartUp);
    EXPECT_FALSE(publishedDuringStartUp);
    EXPECT_TRUE(receiptSaidDuringStartUp) << "received and said to wait at once";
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
    if (!qgetenv(kChildRole).isEmpty()) {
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
    if (!qgetenv(kChildRole).isEmpty()) {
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
// program's event loop until an end: a session end unloads it, a lost display ends it at once.
TEST_F(RequestProgramTest, ChildHoldsOneRequestRunningAndOneWaiting) {
    if (qgetenv(kChildRole).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    platform::win::SessionEnd* end = platform::win::SessionEnd::install();
    ASSERT_NE(end, nullptr);
    Lib_Public::installEndOnLostDisplay();
    QObject::connect(end, &platform::win::SessionEnd::sessionEnding, main, [] {
        if (Frm_Main::isLoaded()) {
            Frm_Main::instance()->Unload(2);
        }
    });
    // A pipeline that ends at its next step once the session ends.
    publishing::PublishEpisodeObserver::Guard pipeline([](const publishing::PublicationRequest&) {
        testsupport::sayToParent("log:" + programsLogFolder().toUtf8());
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
    std::fflush(nullptr);
    std::_Exit(0);
}

// A display of its own for a child: a virtual X server, told apart by the number it gives once
// it accepts connections.
class OwnDisplay {
public:
    OwnDisplay() {
        m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                                   u"-nolisten"_s, u"tcp"_s});
        if (!m_server.waitForStarted(10000)) {
            ADD_FAILURE() << "Xvfb could not be started";
            return;
        }
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty()) {
            ADD_FAILURE() << "Xvfb gave no display: "
                          << m_server.readAllStandardError().toStdString();
            return;
        }
        m_display = u":"_s + QString::fromLatin1(number);
    }
    ~OwnDisplay() { stop(); }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    const QString& display() const { return m_display; }
    // The server goes on the spot, its connections broken.
    void stop() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

// However the program ends with a request waiting (a session end by SIGTERM, a hang-up, the
// display going away), the waiting request says it was dropped in the day file.
TEST(RequestSessionEnd, EveryEndDropsTheWaitingRequestWithItsLine) {
    enum class How { Sigterm, Sighup, DisplayLost };
    const struct Case {
        const char* name;
        How how;
    } kCases[] = {
        {"SIGTERM", How::Sigterm},
        {"SIGHUP", How::Sighup},
        {"display lost", How::DisplayLost},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<OwnDisplay> display;
        QList<std::pair<QString, QString>> environment{{QString::fromLatin1(kChildRole), u"1"_s},
                                                       {u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s},
                                                       {u"QT_QPA_PLATFORM"_s, u"offscreen"_s}};
        if (c.how == How::DisplayLost) {
            display.emplace();
            ASSERT_FALSE(display->display().isEmpty());
            environment.back().second = u"xcb"_s;
            environment.append({u"DISPLAY"_s, display->display()});
        }
        testsupport::TestChild child(
            u"RequestProgramTest.ChildHoldsOneRequestRunningAndOneWaiting"_s, environment);
        const QByteArray logLine = child.next();
        ASSERT_TRUE(logLine.startsWith("log:")) << logLine.toStdString();
        const QString logFolder = QString::fromUtf8(logLine.mid(4));
        ASSERT_EQ(child.next(), QByteArray("held"));
        QElapsedTimer t;
        t.start();
        if (c.how == How::DisplayLost) {
            display->stop();
        } else {
            ASSERT_TRUE(testsupport::signalChild(child.process().processId(),
                                                 c.how == How::Sigterm ? SIGTERM : SIGHUP));
        }
        ASSERT_TRUE(child.process().waitForFinished(20000));
        EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit)
            << testsupport::howItEnded(child.process()).toStdString();
        const QString log = dayFilesOf(logFolder);
        EXPECT_TRUE(log.contains(u"UDP: Receipt: "_s + kWaiting + u" But Shutdown: Aborted"_s))
            << log.right(3000).toStdString();
        EXPECT_EQ(log.count(u"UDP: SongId: \r\n"_s), 1) << "the waiting request never ran";
        if (c.how == How::DisplayLost) {
            // Ended on the spot: the request that ran is cut short, and says so too.
            EXPECT_TRUE(log.contains(u"UDP: Receipt: "_s + kRunning + u" But Shutdown: Aborted"_s));
        } else {
            EXPECT_LT(t.elapsed(), 5000);
            EXPECT_EQ(child.process().exitCode(), 0);
            EXPECT_TRUE(log.contains(u"---------- Form_Unload: Start"_s));
        }
    }
}
