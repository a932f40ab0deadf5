// One request at a time: a busy listener refuses, other listeners wait their turn, nothing nests;
// a request held back says so at once, and its box is said to be its own.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <csignal>
#include <memory>

#include "common/lib_main_doevents.h"
#include "database/lib_data_btrieve.h"
#include "event_loops.h"
#include "file_lock_holder.h"
#include "outside_tool.h"
#include "platform/converter/conversion_job.h"
#include "platform/converter/scripting.h"
#include "platform/win/box_owner.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"
#include "publishing/ftp_error_flags.h"
#include "request_fixture.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using requesttest::RequestTest;

namespace {

const QString kFirst = u"<POD><EmissionId:POD00001>"_s;
const QString kSecond = u"<POD><EmissionId:POD00002>"_s;
const QString kThird = u"<POD><EmissionId:POD00003>"_s;

class RequestRunnerTest : public RequestTest {
protected:
    // A pipeline recorder that processes events while `scenario` runs inside the first request,
    // and notes how deep requests nest.
    void holdFirstRequestWhile(std::function<void()> scenario) {
        duringPublish = [this,
                         scenario = std::move(scenario)](const publishing::PublicationRequest&) {
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            if (published.size() == 1) {
                Lib_Main::DoEvents();
                scenario();
            }
            Lib_Main::DoEvents();
            --depth;
        };
    }
    qsizetype count(const QString& text) const { return texts().count(text); }

    int depth = 0;
    int maxDepth = 0;
};

} // namespace

TEST_F(RequestRunnerTest, BusyListenerRefusesAndAnotherListenerWaitsForTheEnd) {
    load();
    bool scenarioRan = false;
    holdFirstRequestWhile([&] {
        scenarioRan = true;
        EXPECT_TRUE(w->requestRunning());
        EXPECT_TRUE(publishing::requestRunning());
        // The running text again: its arrival line only.
        send({kFirst.toLatin1()});
        ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 2; }));
        EXPECT_EQ(count(u"UDP: Receipt: "_s + kFirst), 1);
        // Another text on the busy listener: refused and lost.
        send({kSecond.toLatin1()});
        ASSERT_TRUE(pumpUntil([&] { return arrivals(0) == 3; }));
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kSecond + u" But InProcess: Aborted"_s));
        // In the day file at once, not when the running request ends.
        EXPECT_TRUE(
            dayFileTexts().contains(u"UDP: Receipt: "_s + kSecond + u" But InProcess: Aborted"_s));
        // A request of listener 1: received at once, run only after this one, and said to wait.
        send({kThird.toLatin1()}, 1);
        ASSERT_TRUE(pumpUntil([&] { return arrivals(1) == 1; }));
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kThird));
        EXPECT_TRUE(dayFileTexts().contains(u"UDP: Waiting: "_s + kThird +
                                            u" |For: the end of the publication request that "
                                            u"runs"_s))
            << dayFileTexts().join(u'\n').toStdString();
        pumpFor(200);
        EXPECT_EQ(published.size(), 1U) << "listener 1's request waits";
    });
    send({kFirst.toLatin1()});
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 2; }));
    settle();
    EXPECT_TRUE(scenarioRan);
    ASSERT_EQ(published.size(), 2U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
    EXPECT_EQ(published[1].showCode, u"POD00003"_s);
    EXPECT_EQ(maxDepth, 1) << "no request ran inside another";
    EXPECT_EQ(count(u"UDP: Receipt: "_s + kSecond), 0) << "refused before its receipt";
    for (HiddenLabel* label : w->LabelDataArrivalUDP) {
        EXPECT_EQ(label->Caption(), QString());
    }
    EXPECT_FALSE(w->requestRunning());
    EXPECT_FALSE(publishing::requestRunning());
    // Both listeners are idle again: a new request of listener 0 runs.
    sendAndSettle(kSecond.toLatin1());
    ASSERT_EQ(published.size(), 3U);
    EXPECT_EQ(published[2].showCode, u"POD00002"_s);
}

TEST_F(RequestRunnerTest, PublishButtonsRequestsEachRunAndAnEmptyIdleLabelLogsNothing) {
    load();
    HiddenLabel* label = w->LabelDataArrivalUDP[0];
    // As the show page's "Publier" writes its request: the empty text, then the request.
    for (int i = 0; i < 2; ++i) {
        label->setCaption(QString());
        label->setCaption(kFirst);
        settle();
    }
    ASSERT_EQ(published.size(), 2U);

    // An empty caption on an idle listener: the FTP flags cleared, nothing logged.
    Lib_Public::PbBErrorUploadFTP = true;
    Lib_Public::PbBErrorSetCurrentDirectoryFTP = true;
    label->restoreCaption(u"left over"_s);
    const qsizetype before = texts().size();
    label->setCaption(QString());
    EXPECT_EQ(texts().size(), before);
    EXPECT_FALSE(Lib_Public::PbBErrorUploadFTP);
    EXPECT_FALSE(Lib_Public::PbBErrorSetCurrentDirectoryFTP);
    EXPECT_FALSE(w->requestRunning());
}

TEST_F(RequestRunnerTest, RequestsHeldThroughTheStartUpTakeTheSameRoad) {
    load({}, false);
    w->LabelDataArrivalUDP[0]->setCaption(kFirst);
    w->LabelDataArrivalUDP[0]->setCaption(QString());
    w->LabelDataArrivalUDP[0]->setCaption(kSecond);
    w->LabelDataArrivalUDP[1]->setCaption(kThird);
    // Each is received and said to wait in the day file at once.
    for (const QString& text : {kFirst, kSecond, kThird}) {
        SCOPED_TRACE(text.toStdString());
        const QStringList day = dayFileTexts();
        EXPECT_TRUE(day.contains(u"UDP: Receipt: "_s + text));
        EXPECT_TRUE(day.contains(u"UDP: Waiting: "_s + text +
                                 u" |For: the end of the program's start-up"_s));
    }
    pumpFor(100);
    EXPECT_TRUE(published.empty()) << "held until the start-up ends";
    w->endOfStartup();
    EXPECT_TRUE(published.empty()) << "run from the event loop, not inside the start-up";
    settle();
    ASSERT_EQ(published.size(), 3U);
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
    EXPECT_EQ(published[1].showCode, u"POD00002"_s);
    EXPECT_EQ(published[2].showCode, u"POD00003"_s);
    EXPECT_EQ(count(u"UDP: Receipt: "_s + kFirst), 1) << "received once";
}

// A start-up that ends (a session end, here) drops what it held, each with its line.
TEST_F(RequestRunnerTest, AnEndDuringTheStartUpSaysWhatWaited) {
    load({}, false);
    w->LabelDataArrivalUDP[0]->setCaption(kFirst);
    w->LabelDataArrivalUDP[1]->setCaption(kThird);
    platform::win::SessionEnd::requestEnd(SIGTERM);
    const auto reset = qScopeGuard([] { platform::win::SessionEnd::resetForTests(); });
    for (const QString& text : {kFirst, kThird}) {
        EXPECT_TRUE(
            dayFileTexts().contains(u"UDP: Receipt: "_s + text + u" But Shutdown: Aborted"_s))
            << text.toStdString();
    }
    EXPECT_TRUE(published.empty());
}

// The on-air system writes each announcement into the same INI file. A track request that waits
// (here for a save's transaction) keeps the track its file named when it came; the file rewritten
// for the next track and the same text sent again make a second request, received and said, and
// both tracks are published in the order they came.
TEST_F(RequestRunnerTest, ATrackRequestKeepsTheTrackItsFileNamedWhenItCame) {
    load();
    const QString ini = u"C:\\OnAir\\t1.ini"_s;
    const QString text = u"<POD:"_s + ini + u">"_s;
    writeTrackIni(ini, u"00000101"_s, u"C:\\Sons\\Premier.wav"_s);
    Lib_Data_BTRieve::PbBBtrTransaction = true;
    send({text.toLatin1()});
    const QString waiting = u"UDP: Waiting: "_s + text;
    ASSERT_TRUE(pumpUntil([&] { return dayFileTexts().filter(waiting).size() == 1; }));
    writeTrackIni(ini, u"00000102"_s, u"C:\\Sons\\Second.wav"_s);
    send({text.toLatin1()});
    EXPECT_TRUE(pumpUntil([&] { return dayFileTexts().filter(waiting).size() == 2; }))
        << dayFileTexts().join(u'\n').toStdString();
    EXPECT_EQ(dayFileTexts().count(u"UDP: Receipt: "_s + text), 2);
    Lib_Data_BTRieve::PbBBtrTransaction = false;
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 2; }));
    settle();
    ASSERT_EQ(published.size(), 2U);
    EXPECT_EQ(published[0].songCode, u"00000101"_s);
    EXPECT_EQ(published[0].trackSound, u"C:\\Sons\\Premier.wav"_s);
    EXPECT_EQ(published[1].songCode, u"00000102"_s);
    EXPECT_EQ(published[1].trackSound, u"C:\\Sons\\Second.wav"_s);
}

// A person's box that waits inside a save's transaction (a lock's "Retry" box, say) runs the event
// loop: a request started from it would write into that transaction, undone with the save. The
// requests that come meanwhile, on the same listener or another, are each received and said in
// the day file at once with what they wait for, and run in the order they came once it has ended.
TEST_F(RequestRunnerTest, RequestsWaitForAnOpenTransactionOfTheRecordFilesSayingSoAtOnce) {
    load();
    Lib_Data_BTRieve::PbBBtrTransaction = true;
    send({kFirst.toLatin1(), kSecond.toLatin1()});
    send({kThird.toLatin1()}, 1);
    const QString waitsFor = u" |For: the end of a transaction of the record files (a save or a "
                             u"delete of this station)"_s;
    ASSERT_TRUE(pumpUntil([&] {
        const QStringList day = dayFileTexts();
        return std::ranges::all_of(std::array{kFirst, kSecond, kThird}, [&](const QString& text) {
            return day.contains(u"UDP: Receipt: "_s + text) &&
                   day.contains(u"UDP: Waiting: "_s + text + waitsFor);
        });
    })) << dayFileTexts().join(u'\n').toStdString();
    pumpFor(200);
    EXPECT_TRUE(published.empty()) << "not run inside the transaction";
    EXPECT_FALSE(texts().join(u'\n').contains(u"But InProcess"_s))
        << "a waiting request refuses none";
    EXPECT_EQ(count(u"UDP: Waiting: "_s + kFirst + waitsFor), 1) << "said once";
    Lib_Data_BTRieve::PbBBtrTransaction = false;
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 3; }));
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
    EXPECT_EQ(published[1].showCode, u"POD00002"_s);
    EXPECT_EQ(published[2].showCode, u"POD00003"_s);
}

// The older converter of "Convertir" processes events while it waits (for another station's
// conversion to the same file, then for its own); a request that
// arrives meanwhile is received, says what it waits for, and runs once the conversion has ended,
// as in every other wait that processes events.
TEST_F(RequestRunnerTest, ARequestArrivingInAConversionsWaitRunsAfterIt) {
    load();
    const QString source = u"C:\\Sons\\Source longue.wav"_s;
    site.writeFile(source, QByteArray());
    testsupport::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                       u"sine=frequency=440:duration=30"_s, site.native(source)});
    std::unique_ptr<platform::converter::ScriptingObject> object =
        platform::converter::CreateObject(platform::converter::kProgIdConverter);
    auto* converter = dynamic_cast<platform::converter::Converter*>(object.get());
    ASSERT_NE(converter, nullptr);
    converter->ConvertToFolder = true;
    converter->ToFolder = u"C:\\Sons\\Convertis\\"_s;
    QDir().mkpath(site.native(u"C:\\Sons\\Convertis"_s));
    QString added = source;
    converter->AddFromFile(added);
    // Another station converts to the same file: the conversion waits for it.
    testsupport::FileLockHolder otherConversion(platform::converter::targetLockPath(
        site.native(u"C:\\Sons\\Convertis\\Source longue.wav"_s)));
    ASSERT_TRUE(otherConversion.holding());

    bool inTheWait = false;
    bool saidInTheWait = false;
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        // From the converter's first wait: the datagram, then the events until it said it waits.
        inTheWait = true;
        send({kFirst.toLatin1()});
        saidInTheWait = pumpUntil([&] {
            return dayFileTexts().contains(u"UDP: Waiting: "_s + kFirst +
                                           u" |For: the end of an operation of this station that "
                                           u"processes events (a wait, a conversion)"_s);
        });
        otherConversion.letGo();
    });
    during.start(0);
    converter->GoConversion(u"Wave"_s, true, true, true, true);
    EXPECT_TRUE(inTheWait);
    EXPECT_TRUE(saidInTheWait) << dayFileTexts().join(u'\n').toStdString();
    EXPECT_FALSE(converter->WasConvError());
    EXPECT_TRUE(published.empty()) << "not run inside the conversion";
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 1; }));
    EXPECT_EQ(published[0].showCode, u"POD00001"_s);
}

// A request raises a box (the publication's "Fichier spécifique non renseigné", say) while the
// producer's own question is open: the request's box says it is the request's and covers none of
// the producer's question, so that nobody answers one for the other.
TEST_F(RequestRunnerTest, ARequestsBoxStandsApartFromThePersonsOpenQuestion) {
    testsupport::clearEndedLoops();
    load();
    const testsupport::SeamGuard realBoxes(&platform::win::setMsgBoxAnswerer,
                                           platform::win::MsgBoxAnswerer{});
    // The main window, which the producer's question and the request's box both open on.
    QWidget page;
    page.setGeometry(150, 120, 500, 360);
    page.show();
    platform::win::setMainBoxOwner(&page);
    const auto forget = qScopeGuard([] { platform::win::resetMsgBoxOwner(); });
    QRect questionFrame;
    QRect requestsFrame;
    QString requestsTitle;
    duringPublish = [&](const publishing::PublicationRequest&) {
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            // Not modal: the person's question stays the modal one.
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QMessageBox*>(window);
                if (shown != nullptr && shown->isVisible() &&
                    shown->windowTitle().startsWith(publishing::kRequestBoxTitle)) {
                    box = shown;
                }
            }
            ASSERT_NE(box, nullptr);
            requestsFrame = box->frameGeometry();
            requestsTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        look.start(0);
        platform::win::MsgBox(u"Fichier spécifique non renseigné"_s, platform::win::mb::vbCritical,
                              u"Feedmill"_s);
    };
    QTimer inTheQuestion;
    inTheQuestion.setSingleShot(true);
    QObject::connect(&inTheQuestion, &QTimer::timeout, [&] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        questionFrame = question->frameGeometry();
        // The request comes while the question waits for the producer, and runs in its loop.
        send({kFirst.toLatin1()});
        pumpUntil([&] { return published.size() == 1 && !w->requestRunning(); });
        question->button(QMessageBox::No)->click();
    });
    inTheQuestion.start(0);
    EXPECT_EQ(platform::win::MsgBox(u"Voulez-vous supprimer cet épisode ?"_s,
                                    platform::win::mb::vbYesNo + platform::win::mb::vbQuestion,
                                    u"Feedmill"_s, &page),
              platform::win::mb::vbNo);
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(requestsTitle, u"Demande de publication - Feedmill"_s);
    EXPECT_FALSE(requestsFrame.isEmpty());
    EXPECT_FALSE(requestsFrame.intersects(questionFrame))
        << "request's box " << requestsFrame.x() << "," << requestsFrame.y() << " "
        << requestsFrame.width() << "x" << requestsFrame.height() << ", the question "
        << questionFrame.x() << "," << questionFrame.y();
}

// A request's box for a record file that another station holds comes while the person types an
// episode's title: it opens without the keyboard and stops none of the person's windows, so their
// space and Return go into their field (under a real display, typed through the X server), and
// it waits for its click; "Abandonner", which ends the program, is not the button Return presses.
TEST_F(RequestRunnerTest, ARequestsLockedFileBoxLeavesTheKeysToThePersonTypingATitle) {
    testsupport::clearEndedLoops();
    load();
    const testsupport::SeamGuard realBoxes(&platform::win::setMsgBoxAnswerer,
                                           platform::win::MsgBoxAnswerer{});
    QWidget page;
    page.setGeometry(150, 120, 500, 360);
    auto* title = new QLineEdit(&page);
    title->setGeometry(20, 20, 300, 30);
    int returns = 0;
    QObject::connect(title, &QLineEdit::returnPressed, [&] { ++returns; });
    page.show();
    page.activateWindow();
    title->setFocus();
    platform::win::setMainBoxOwner(&page);
    const auto forget = qScopeGuard([] { platform::win::resetMsgBoxOwner(); });
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &page; }));
    const bool underX = QGuiApplication::platformName() == u"xcb"_s;
    int32_t requestsAnswer = -1;
    bool waitedForItsClick = false;
    duringPublish = [&](const publishing::PublicationRequest&) {
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QMessageBox*>(window);
                if (shown != nullptr && shown->isVisible() &&
                    shown->windowTitle() ==
                        publishing::kRequestBoxTitle + u" - Lib_Data_Pervasive:BTRieve"_s) {
                    box = shown;
                }
            }
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isModal());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), u"Réessayer"_s);
            if (underX) {
                ASSERT_TRUE(pumpUntil([&] { return box->windowHandle()->isExposed(); }));
                testsupport::runTool(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"0"_s, u"Le soir"_s});
                testsupport::runTool(u"xdotool"_s,
                                     {u"key"_s, u"--delay"_s, u"0"_s, u"space"_s, u"Return"_s});
                EXPECT_TRUE(pumpUntil([&] {
                    return title->text() == u"Le soir "_s && returns == 1;
                })) << title->text().toStdString();
                EXPECT_EQ(QApplication::activeWindow(), &page);
            }
            waitedForItsClick = box->isVisible();
            box->button(QMessageBox::Retry)->click();
        });
        look.start(0);
        requestsAnswer = platform::win::MsgBox(u"Err:85 VediA44.bt6 (File locked)"_s,
                                               platform::win::mb::vbAbortRetryIgnore +
                                                   platform::win::mb::vbCritical,
                                               u"Lib_Data_Pervasive:BTRieve"_s);
    };
    send({kFirst.toLatin1()});
    ASSERT_TRUE(pumpUntil([&] { return published.size() == 1 && !w->requestRunning(); }));
    EXPECT_TRUE(waitedForItsClick);
    EXPECT_EQ(requestsAnswer, platform::win::mb::vbRetry);
}

TEST_F(RequestRunnerTest, SessionEndDropsWaitingRequestsWithTheirLine) {
    load();
    holdFirstRequestWhile([&] {
        w->LabelDataArrivalUDP[1]->setCaption(kThird);
        EXPECT_TRUE(framed(u"UDP: Receipt: "_s + kThird));
        platform::win::SessionEnd::requestEnd(SIGTERM);
    });
    w->LabelDataArrivalUDP[0]->setCaption(kFirst);
    pumpFor(300);
    EXPECT_EQ(published.size(), 1U);
    EXPECT_TRUE(
        dayFileTexts().contains(u"UDP: Receipt: "_s + kThird + u" But Shutdown: Aborted"_s));
    platform::win::SessionEnd::resetForTests();
}
