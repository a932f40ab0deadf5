#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "ftp_test_files.h"
#include "platform/ftp/ftp_session.h"
#include "platform/win/session_end.h"
#include "qt_print.h"
#include "silent_listener.h"

using platform::ftp::FtpEntry;
using platform::ftp::FtpSession;
using platform::ftp::FtpSettings;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

// The faults these tests look for wait for a whole time-out of 30 or 60 s, or for ever; a
// bound of 15 s tells them apart from a right answer however busy the machine is.
constexpr qint64 kWellUnderTheFault = 15000;

FtpSettings silentServer(const testsupport::SilentListener& listener, int timeoutSeconds) {
    FtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = listener.port();
    settings.user = QStringLiteral("nobody");
    settings.password = QStringLiteral("nothing");
    settings.timeoutSeconds = timeoutSeconds;
    return settings;
}

QString bigFile(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.filePath(QStringLiteral("big.mp3"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(QByteArray(size, 'b')), size);
    return path;
}

// A server that reads uploads at 200 KiB/s and a 3 MiB file for it: an upload lasts about 15 s,
// time enough to act during it.
struct SlowUpload {
    static constexpr qint64 kSize = 3 * 1024 * 1024;
    static FtpServerOptions slowReading() {
        FtpServerOptions options;
        options.uploadBytesPerSecond = 200 * 1024;
        return options;
    }
    FtpServer server{slowReading()};
    QTemporaryDir local;
    QString source = bigFile(local, kSize);
    // True once the server has opened the file it stores: the upload has begun, and lasts.
    std::function<bool()> storing() const {
        return [this] { return QFile::exists(server.home() + QStringLiteral("/big.mp3.part")); };
    }
};

TEST(FtpWait, ASilentServerFailsAfterTheTimeOut) {
    const testsupport::SilentListener listener;
    ASSERT_GT(listener.port(), 0);
    FtpSession session;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 2)), FtpStatus::TimedOut);
    EXPECT_GE(clock.elapsed(), 1900);
    // The fault is another time-out (libcurl's own, or none): the upper bound only has to tell
    // 2 s from minutes, with room for a machine too busy to run the timer on time.
    EXPECT_LE(clock.elapsed(), kWellUnderTheFault);
    EXPECT_FALSE(session.lastError().isEmpty());
}

TEST(FtpWait, WindowEventsRunDuringTheWaitAndCancelEndsItAtOnce) {
    const testsupport::SilentListener listener;
    FtpSession session;
    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    FtpStatus secondCall = FtpStatus::Ok;
    QTimer::singleShot(300, &session, [&] {
        secondCall = session.changeFolder(QStringLiteral("/"));
        cancelledAt = clock.elapsed();
        session.cancel();
    });
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    ASSERT_GE(cancelledAt, 0);
    // A cancel that is not heard waits for the 60 s time-out.
    EXPECT_LT(clock.elapsed() - cancelledAt, kWellUnderTheFault);
    EXPECT_EQ(secondCall, FtpStatus::Busy);
    EXPECT_FALSE(session.isConnected());
}

TEST(FtpWait, TheSessionEndCancelsThePendingCall) {
    const testsupport::SilentListener listener;
    FtpSession session;
    QElapsedTimer clock;
    QTimer::singleShot(300, [] { platform::win::SessionEnd::requestEnd(SIGTERM); });
    clock.start();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    EXPECT_LT(clock.elapsed(), kWellUnderTheFault);
    // Once the session is ending, no new call starts: one that did would wait for the 60 s
    // time-out, and the listener never answers.
    clock.restart();
    EXPECT_EQ(session.connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    EXPECT_LT(clock.elapsed(), kWellUnderTheFault);
    platform::win::SessionEnd::resetForTests();
}

TEST(FtpWait, ASlowUploadThatKeepsMovingIsNeverCut) {
    SlowUpload slow;
    ASSERT_TRUE(slow.server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(slow.server.settings(2)), FtpStatus::Ok);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(50);
    clock.start();
    EXPECT_EQ(session.upload(slow.source, QStringLiteral("big.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    const qint64 took = clock.elapsed();
    // The time since the last tick is a gap too: a loop held to the end never ticks at all.
    longestGap = std::max(longestGap, took - lastTick);
    EXPECT_GT(took, 4000);
    // The window's timers kept running through the whole upload, its end included: a loop held
    // by the transfer would show one gap as long as the upload (over 15 s, longer on a busy
    // machine), so the bound is a share of the upload's own time.
    EXPECT_LT(longestGap, took / 4);
    EXPECT_EQ(QFile(slow.server.home() + QStringLiteral("/big.mp3")).size(), SlowUpload::kSize);
}

TEST(FtpWait, ACancelledUploadLeavesTheSessionUsable) {
    SlowUpload slow;
    ASSERT_TRUE(slow.server.started());
    FtpSession session;
    ASSERT_EQ(session.connectTo(slow.server.settings()), FtpStatus::Ok);
    // Once the server stores the file, which takes it 15 s at least.
    const ftptest::WhenSeen cancel(slow.storing(), [&] { session.cancel(); });
    EXPECT_EQ(session.upload(slow.source, QStringLiteral("big.mp3")), FtpStatus::Cancelled);
    ASSERT_TRUE(cancel.done());
    EXPECT_FALSE(QFile::exists(slow.server.home() + QStringLiteral("/big.mp3")));
    // What the server had stored of it is gone too.
    EXPECT_TRUE(slow.server.log().contains(QStringLiteral("<- STOR big.mp3.part")));
    EXPECT_TRUE(slow.server.log().contains(QStringLiteral("<- DELE /big.mp3.part")))
        << slow.server.log().toStdString();
    EXPECT_EQ(QDir(slow.server.home()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(session.lastError(), QStringLiteral("Operation cancelled"));
    QList<FtpEntry> entries;
    EXPECT_EQ(session.listCurrentFolder(entries), FtpStatus::Ok)
        << session.lastError().toStdString();
}

} // namespace

namespace {

TEST(FtpWait, ACancelWhileTheServerIsGoneSaysThePartStays) {
    // The user's cancel may come in the same pass of the event loop as the broken connection:
    // the transfer has then ended on its error before the wait looks at the cancel, and the
    // user still asked for a cancel, not for a report of the failure.
    for (const bool failureReadFirst : {false, true}) {
        SCOPED_TRACE(failureReadFirst ? "the broken connection read before the cancel"
                                      : "the cancel at once");
        SlowUpload slow;
        ASSERT_TRUE(slow.server.started());
        FtpSession session;
        ASSERT_EQ(session.connectTo(slow.server.settings(30)), FtpStatus::Ok);
        QElapsedTimer clock;
        const ftptest::WhenSeen gone(slow.storing(), [&] {
            slow.server.stop();
            clock.start();
            if (failureReadFirst) {
                QEventLoop reading;
                QTimer::singleShot(1000, &reading, &QEventLoop::quit);
                reading.exec();
            }
            session.cancel();
        });
        EXPECT_EQ(session.upload(slow.source, QStringLiteral("big.mp3")), FtpStatus::Cancelled);
        ASSERT_TRUE(clock.isValid());
        // Waiting for the gone server would last the 30 s time-out.
        EXPECT_LT(clock.elapsed(), kWellUnderTheFault);
        EXPECT_TRUE(session.lastError().startsWith(
            QStringLiteral("Operation cancelled (the partial file could not be removed: ")))
            << session.lastError().toStdString();
        EXPECT_TRUE(QFile::exists(slow.server.home() + QStringLiteral("/big.mp3.part")));
        EXPECT_FALSE(QFile::exists(slow.server.home() + QStringLiteral("/big.mp3")));
    }
}

TEST(FtpWait, ACancelBeforeTheStoreIsAnsweredSaysWhetherThePartStays) {
    // A server makes the file before it says so: a cancel (or the server's end) that comes
    // between the two leaves a file the client never heard of.
    for (const bool serverGone : {false, true}) {
        SCOPED_TRACE(serverGone ? "the server gone" : "the server still there");
        SlowUpload slow;
        ASSERT_TRUE(slow.server.started());
        slow.server.setFaults({{QStringLiteral("delay_reply"),
                                QJsonArray{FtpServer::timedFault(QStringLiteral("STOR"), 60)}}});
        FtpSession session;
        ASSERT_EQ(session.connectTo(slow.server.settings(30)), FtpStatus::Ok);
        const ftptest::WhenSeen made(slow.storing(), [&] {
            if (serverGone) {
                slow.server.stop();
            }
            session.cancel();
        });
        EXPECT_EQ(session.upload(slow.source, QStringLiteral("big.mp3")), FtpStatus::Cancelled);
        ASSERT_TRUE(made.done());
        const QString partPath = slow.server.home() + QStringLiteral("/big.mp3.part");
        if (serverGone) {
            EXPECT_TRUE(session.lastError().startsWith(
                QStringLiteral("Operation cancelled (the partial file could not be removed: ")))
                << session.lastError().toStdString();
            EXPECT_TRUE(QFile::exists(partPath));
        } else {
            EXPECT_EQ(session.lastError(), QStringLiteral("Operation cancelled"));
            EXPECT_FALSE(QFile::exists(partPath));
            EXPECT_TRUE(slow.server.log().contains(QStringLiteral("<- DELE /big.mp3.part")))
                << slow.server.log().toStdString();
        }
        EXPECT_FALSE(QFile::exists(slow.server.home() + QStringLiteral("/big.mp3")));
    }
}

// The processor time of the calling thread, in milliseconds.
qint64 threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Ends the test binary with a message when the scope lasts longer than `seconds`: a wait that
// never ends would otherwise hold the whole run.
class HangGuard {
public:
    explicit HangGuard(int seconds)
        : thread_([this, seconds] {
            std::unique_lock lock(mutex_);
            if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fputs("the transfer never ended\n", stderr);
                std::_Exit(1);
            }
        }) {}
    ~HangGuard() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

// The application asked to end while its own loop does not run, as the program's unload leaves
// it; the request is forgotten at the end of the scope, as a run of the application's loop that
// ends at once forgets it, so that later tests start as usual.
class EndAskedOutsideTheLoop {
public:
    EndAskedOutsideTheLoop() { QCoreApplication::exit(0); }
    ~EndAskedOutsideTheLoop() {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    EndAskedOutsideTheLoop(const EndAskedOutsideTheLoop&) = delete;
    EndAskedOutsideTheLoop& operator=(const EndAskedOutsideTheLoop&) = delete;
};

TEST(FtpWait, ATransferAfterTheApplicationIsAskedToEndRunsToItsEndWithoutSpinning) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    const testsupport::SilentListener listener;
    ASSERT_GT(listener.port(), 0);
    QTemporaryDir local;
    const qint64 size = 1024 * 1024;
    const QString source = bigFile(local, size);
    FtpStatus stalled = FtpStatus::Ok;
    qint64 stallMs = 0;
    qint64 stallCpuMs = 0;
    int ticks = 0;
    {
        const HangGuard guard(60);
        const EndAskedOutsideTheLoop ending;
        // A wait that sleeps between events runs the window's timers and the transfer's own.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(100);
        FtpSession session;
        const qint64 cpuBefore = threadCpuMs();
        QElapsedTimer clock;
        clock.start();
        stalled = session.connectTo(silentServer(listener, 2));
        stallMs = clock.elapsed();
        stallCpuMs = threadCpuMs() - cpuBefore;
        EXPECT_EQ(session.connectTo(server.settings(5)), FtpStatus::Ok)
            << session.lastError().toStdString();
        EXPECT_EQ(session.upload(source, QStringLiteral("big.mp3")), FtpStatus::Ok)
            << session.lastError().toStdString();
    }
    EXPECT_EQ(stalled, FtpStatus::TimedOut);
    EXPECT_GE(stallMs, 1900);
    EXPECT_LE(stallMs, kWellUnderTheFault);
    EXPECT_GE(ticks, 10);
    // A wait that spins uses the whole time of a processor; one that sleeps, a few percent.
    EXPECT_LT(stallCpuMs, stallMs / 4) << stallCpuMs << " ms of processor in " << stallMs << " ms";
    EXPECT_EQ(QFile(server.home() + QStringLiteral("/big.mp3")).size(), size);
}

TEST(FtpWait, ASessionDestroyedDuringItsWaitEndsTheWait) {
    const testsupport::SilentListener listener;
    auto* session = new FtpSession;
    QTimer::singleShot(200, [session] { delete session; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session->connectTo(silentServer(listener, 60)), FtpStatus::Cancelled);
    // A wait that outlived its session would last the 60 s time-out.
    EXPECT_LT(clock.elapsed(), kWellUnderTheFault);
}

} // namespace
