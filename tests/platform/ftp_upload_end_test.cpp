// The end of an upload to a server that reads slowly: after our last byte the server still reads
// what the network holds for seconds, and the window must keep running meanwhile, a cancel must
// still end the call at once, and the file must still arrive whole (or fail when it changed).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>

#include <gtest/gtest.h>
#include <unistd.h>

#include "distinct_bytes.h"
#include "ftp_server.h"
#include "ftp_test_files.h"
#include "platform/ftp/ftp_session.h"
#include "qt_print.h"

using platform::ftp::FtpSession;
using platform::ftp::FtpStatus;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

constexpr qint64 kProbeMs = 10;

QString soundFile(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.filePath(QStringLiteral("sound.mp3"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(testsupport::distinctBytes(size, 0)), size);
    return path;
}

// True once a TCP connection of this process has sent its end while its peer has not closed
// yet (FIN_WAIT1 or FIN_WAIT2): an upload's data connection after its last byte.
bool ownSocketHasSentItsEnd() {
    QSet<QByteArray> ours;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        std::array<char, 64> target{};
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target.data(),
                                     target.size() - 1);
        const QByteArray link(target.data(), std::max<ssize_t>(n, 0));
        if (link.startsWith("socket:[")) {
            ours.insert(link.mid(8).chopped(1));
        }
    }
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no /proc/self/net/tcp";
        return false;
    }
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        // "sl local remote st queues timer retransmits uid timeout inode ..."
        const QByteArray state = fields.value(3);
        if ((state == "04" || state == "05") && ours.contains(fields.value(9))) {
            return true;
        }
    }
    return false;
}

// How long the window's events stopped at most, from a timer of `kProbeMs` that runs while it
// lives; a stop that lasts until the reading counts too.
class EventProbe {
public:
    EventProbe() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            widest_ = std::max(widest_, now - last_);
            last_ = now;
            ++ticks_;
        });
        timer_.start(kProbeMs);
    }
    qint64 widestGap() const { return std::max(widest_, clock_.elapsed() - last_); }
    int ticks() const { return ticks_; }
    qint64 elapsed() const { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 widest_ = 0;
    int ticks_ = 0;
};

// A 768 KB sound to a server that reads 100 KB a second, with the shortest stall allowed: the
// server reads the first 256 KB, then nothing until our data connection has sent its end, so
// that half a megabyte waits in its system (fixed at a megabyte) whatever this machine's pace;
// its reading of it for seconds after our last byte neither freezes the window nor counts as a
// stalled transfer.
TEST(FtpUploadEnd, TheServersLastReadingLeavesTheWindowRunning) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 100 * 1024;
    options.dataReceiveBuffer = 1024 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    server.setFaults({{QStringLiteral("hold_reading_after"), 256 * 1024}});
    QTemporaryDir local;
    constexpr qint64 kSize = 768 * 1024;
    const QString source = soundFile(local, kSize);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings(1)), FtpStatus::Ok);
    const ftptest::WhenSeen release(ownSocketHasSentItsEnd, [&] { server.setFaults({}); });
    qint64 lastPartialProgress = 0;
    EventProbe probe;
    QObject::connect(&session, &FtpSession::progress, [&](qint64 done, qint64 total) {
        if (done < total) {
            lastPartialProgress = probe.elapsed();
        }
    });

    EXPECT_EQ(session.upload(source, QStringLiteral("sound.mp3")), FtpStatus::Ok)
        << session.lastError().toStdString();
    ASSERT_TRUE(release.done());

    const qint64 ended = probe.elapsed();
    EXPECT_GT(ended - lastPartialProgress, 2000)
        << "the server read for a while after our last byte, ms";
    // A window held while the server reads would stop for the whole of that reading; a busy
    // machine may delay a tick, never by half of it.
    EXPECT_LT(probe.widestGap(), (ended - lastPartialProgress) / 2)
        << "ms without events, of " << ended;
    EXPECT_GT(probe.ticks(), ended / kProbeMs / 4);
    QFile arrived(server.home() + QStringLiteral("/sound.mp3"));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    QFile sent(source);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arrived.readAll() == sent.readAll()) << "the file arrived whole";
    EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/sound.mp3.part")));
}

// A cancel while the server still reads the last bytes ends the call at once; what the server
// stored is removed and nothing appears under the file's name. The server reads the first
// quarter of the file, then nothing until the cancel is sent: the rest waits in its system
// (fixed at a megabyte), and after the cancel it reads that for seconds, whatever this machine's
// pace.
TEST(FtpUploadEnd, ACancelWhileTheServerReadsTheLastBytesEndsTheCall) {
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    options.dataReceiveBuffer = 1024 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());
    constexpr qint64 kSize = 1024 * 1024;
    server.setFaults({{QStringLiteral("hold_reading_after"), kSize / 4}});
    QTemporaryDir local;
    const QString source = soundFile(local, kSize);
    FtpSession session;
    ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
    const QString part = server.home() + QStringLiteral("/sound.mp3.part");
    // The cancel comes once our data connection has sent its end: every byte is with the system,
    // and the server, held until then, still has most of the file to read.
    qint64 storedAtCancel = -1;
    QElapsedTimer sinceCancel;
    const ftptest::WhenSeen cancel(ownSocketHasSentItsEnd, [&] {
        storedAtCancel = QFileInfo(part).size();
        sinceCancel.start();
        session.cancel();
        server.setFaults({});
    });

    EXPECT_EQ(session.upload(source, QStringLiteral("sound.mp3")), FtpStatus::Cancelled);

    ASSERT_TRUE(sinceCancel.isValid()) << "the cancel came before the end";
    // A call that waited for the server's answer would last as long as the server still reads.
    const qint64 unread = kSize - storedAtCancel;
    ASSERT_GE(unread, 512 * 1024) << "the server still had seconds of reading left"
                                  << server.log().toStdString();
    const qint64 readingMs = unread * 1000 / options.uploadBytesPerSecond;
    EXPECT_LT(sinceCancel.elapsed(), readingMs / 2)
        << "the call ended soon after the cancel, ms; the server's reading left: " << readingMs;
    EXPECT_FALSE(QFile::exists(server.home() + QStringLiteral("/sound.mp3")));
    EXPECT_TRUE(server.log().contains(QStringLiteral("<- DELE /sound.mp3.part")))
        << server.log().toStdString();
    EXPECT_FALSE(server.log().contains(QStringLiteral("<- RNTO"))) << server.log().toStdString();
}

// The file as it was when the upload began is what goes: bytes added during the upload stay
// behind, and a file cut short during the upload fails it and leaves nothing on the server.
TEST(FtpUploadEnd, AFileChangedDuringTheUploadSendsItsFirstSizeOrFails) {
    struct Case {
        const char* name;
        qint64 sizeDuringUpload;
        FtpStatus status;
    };
    constexpr qint64 kSize = 2 * 1024 * 1024;
    const Case cases[] = {
        {"grown", 3 * 1024 * 1024, FtpStatus::Ok},
        {"cut short", 512 * 1024, FtpStatus::TransferFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer server;
        ASSERT_TRUE(server.started());
        QTemporaryDir local;
        const QString source = soundFile(local, kSize);
        const QByteArray original = [&] {
            QFile file(source);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        FtpSession session;
        ASSERT_EQ(session.connectTo(server.settings()), FtpStatus::Ok);
        // Once the call waits for the server, before its first byte goes.
        bool changed = false;
        QTimer::singleShot(0, &session, [&] {
            changed = true;
            QFile file(source);
            EXPECT_TRUE(file.resize(c.sizeDuringUpload));
        });

        EXPECT_EQ(session.upload(source, QStringLiteral("sound.mp3")), c.status)
            << session.lastError().toStdString();

        EXPECT_TRUE(changed);
        QFile arrived(server.home() + QStringLiteral("/sound.mp3"));
        if (c.status == FtpStatus::Ok) {
            ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
            EXPECT_TRUE(arrived.readAll() == original) << "the first 2 MB, whole";
        } else {
            EXPECT_FALSE(arrived.exists()) << arrived.size();
            EXPECT_TRUE(session.lastError().startsWith(QStringLiteral("Uploaded unaligned")))
                << session.lastError().toStdString();
            EXPECT_EQ(QDir(server.home()).entryList(QDir::Files), QStringList{});
        }
    }
}

} // namespace
