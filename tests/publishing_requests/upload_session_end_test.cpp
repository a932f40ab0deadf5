// The program in a child process, sending a file to the test's FTP server through the
// publication page when the session ends (SIGTERM): the upload is cancelled, nothing claims the
// file sent, and the program ends in order within seconds.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "demo_site_copy.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "mainwindow/frm_main.h"
#include "platform/win/ansi.h"
#include "program.h"
#include "program_child.h"
#include "publishing/file_transfer.h"
#include "signal_child.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;
using testsupport::FtpServerOptions;

namespace {

constexpr char kChildMode[] = "FEEDMILL_UPLOAD_CHILD";
constexpr char kPortVariable[] = "FEEDMILL_UPLOAD_PORT";
constexpr char kFileVariable[] = "FEEDMILL_UPLOAD_FILE";
const QString kLocalFile = u"C:\\Upload\\Longue.mp3"_s;

// The program's run in the child: once its window shows, it connects the page with the feed's
// settings and sends the file, saying when the first bytes left and how the upload ended.
TEST(UploadChild, Run) {
    if (qgetenv(kChildMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    testsupport::runProgramActingOnceShown([] {
        Frm_Main* main = Frm_Main::instance();
        PbTFlux.FTPServeur = u"127.0.0.1"_s;
        PbTFlux.FTPNoPort = static_cast<int16_t>(qEnvironmentVariableIntValue(kPortVariable));
        PbTFlux.FTPUser = FtpServer::user();
        PbTFlux.FTPPW = FtpServer::password();
        PbTFlux.FTPDossier = u"/"_s;
        if (!main->LaunchUpLoad(0, {})) {
            testsupport::sayToParent("not connected");
            return;
        }
        auto said = std::make_shared<bool>(false);
        QObject::connect(main->FileTransferUL[0], &publishing::FileTransfer::FileTransferProgress,
                         main, [said](qint64 done, qint64) {
                             if (!*said && done > 0) {
                                 *said = true;
                                 testsupport::sayToParent("uploading");
                             }
                         });
        const bool sent = main->LaunchUpLoad(2, qEnvironmentVariable(kFileVariable));
        testsupport::sayToParent(sent ? "uploaded" : "not uploaded");
    });
}

// Every day file of the log under `root`, as text.
QString dayFiles(const QString& root) {
    QString text;
    QDirIterator it(root, {u"*.Log"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            text += platform::win::fromAnsi(file.readAll());
        }
    }
    return text;
}

class UploadSessionEnd : public testsupport::TestSiteFixture {};

TEST_F(UploadSessionEnd, SigtermDuringAnUploadCancelsItAndTheProgramEndsInOrder) {
    QString error;
    const QString pristine = testsupport::pristineDemoSite(&error);
    ASSERT_FALSE(pristine.isEmpty()) << error.toStdString();
    const QString root = site.root() + u"/run"_s;
    ASSERT_EQ(testsupport::copyFolder(pristine, root), QString());
    ASSERT_TRUE(QDir().mkpath(root + u"/home"_s));
    // 3 MB at 200 KB/s: the upload would last far longer than the end may take.
    const qint64 size = 3 * 1024 * 1024;
    {
        const QString native = root + u"/drives/c/Upload/Longue.mp3"_s;
        ASSERT_TRUE(QDir().mkpath(root + u"/drives/c/Upload"_s));
        QFile file(native);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 's')), size);
    }
    FtpServerOptions options;
    options.uploadBytesPerSecond = 200 * 1024;
    FtpServer server(options);
    ASSERT_TRUE(server.started());

    testsupport::TestChild child(
        u"UploadChild.Run"_s, {{QString::fromLatin1(kChildMode), u"1"_s},
                               {QString::fromLatin1(kPortVariable), QString::number(server.port())},
                               {QString::fromLatin1(kFileVariable), kLocalFile},
                               {u"TARVIK_ROOT"_s, root + u"/drives"_s},
                               {u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s},
                               {u"QT_QPA_PLATFORM"_s, u"offscreen"_s},
                               {u"HOME"_s, root + u"/home"_s},
                               {u"XDG_DATA_HOME"_s, root + u"/home/.local/share"_s},
                               {u"XDG_CONFIG_HOME"_s, root + u"/home/.config"_s},
                               {u"XDG_CACHE_HOME"_s, root + u"/home/.cache"_s}});
    ASSERT_EQ(child.next(), "uploading");

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(testsupport::signalChild(child.process().processId(), SIGTERM));
    EXPECT_EQ(child.next(), "not uploaded");
    ASSERT_TRUE(child.process().waitForFinished(20000));
    const qint64 endMs = clock.elapsed();
    RecordProperty("end_ms", static_cast<int>(endMs));
    EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process().exitCode(), 0) << child.process().readAllStandardError().constData();
    EXPECT_LT(endMs, 5000);

    // The file never reached its name on the server, and the log says the upload failed.
    EXPECT_FALSE(QFile::exists(server.home() + u"/Longue.mp3"_s));
    EXPECT_TRUE(server.log().contains(u"<- STOR Longue.mp3.part"_s)) << server.log().toStdString();
    EXPECT_FALSE(server.log().contains(u"<- RNTO"_s));
    const QString log = dayFiles(root + u"/drives"_s);
    EXPECT_TRUE(
        log.contains(u"Err:  UL: FTP: UploadFile error: /Longue.mp3: Operation cancelled"_s))
        << log.toStdString();
    EXPECT_EQ(log.count(u"---------- Form_Unload: Start"_s), 1);
}

} // namespace
