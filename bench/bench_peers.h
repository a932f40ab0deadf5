#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

// What the benchmarks that set the program beside outside tools share: running a tool, timing,
// the ffmpeg conversion the converter stand-in asks for, suite sounds and the local FTP server.
namespace bench {

// The median of `values` (the mean of the two middle ones for an even count); not empty.
inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double secondsOf(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// True when `program` ran to a normal end with code 0.
inline bool runsCleanly(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ffmpeg alone, with the options that the converter stand-in gives it for an MP3 at 128 kbit/s
// in stereo at `sampleRate`, without tags.
inline bool ffmpegToMp3Alone(const QString& source, const QString& target,
                             const QString& sampleRate) {
    return runsCleanly(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"),
                                                  QStringLiteral("-y"),
                                                  QStringLiteral("-hide_banner"),
                                                  QStringLiteral("-nostats"),
                                                  QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"),
                                                  QStringLiteral("-i"),
                                                  source,
                                                  QStringLiteral("-map"),
                                                  QStringLiteral("0:a:0"),
                                                  QStringLiteral("-map_metadata"),
                                                  QStringLiteral("-1"),
                                                  QStringLiteral("-ar"),
                                                  sampleRate,
                                                  QStringLiteral("-ac"),
                                                  QStringLiteral("2"),
                                                  QStringLiteral("-c:a"),
                                                  QStringLiteral("libmp3lame"),
                                                  QStringLiteral("-b:a"),
                                                  QStringLiteral("128k"),
                                                  QStringLiteral("-f"),
                                                  QStringLiteral("mp3"),
                                                  QStringLiteral("-id3v2_version"),
                                                  QStringLiteral("0"),
                                                  QStringLiteral("-write_id3v1"),
                                                  QStringLiteral("0"),
                                                  target});
}

// A suite sound (MPEG-1 Layer II, stereo, 256 kbit/s) at `target` from the lavfi source `lavfi`,
// encoded by `encoder`.
inline bool makeSuiteSound(const QString& lavfi, const QString& encoder, const QString& target) {
    return runsCleanly(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-nostdin"), QStringLiteral("-y"),
                        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"), lavfi, QStringLiteral("-ac"),
                        QStringLiteral("2"), QStringLiteral("-c:a"), encoder,
                        QStringLiteral("-b:a"), QStringLiteral("256k"), QStringLiteral("-f"),
                        QStringLiteral("mp2"), target});
}

#ifdef FEEDMILL_FTP_SERVER_SCRIPT
// Starts the test FTP server on 127.0.0.1 serving `root`/home to `user`, logging into
// `root`/server.log; its port, or 0 when it did not say it listens.
inline int startFtpServer(QProcess& server, const QString& root, const QString& user,
                          const QString& password) {
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(FEEDMILL_FTP_SERVER_SCRIPT), QStringLiteral("--home"),
                  root + QStringLiteral("/home"), QStringLiteral("--user"), user,
                  QStringLiteral("--password"), password, QStringLiteral("--log"),
                  root + QStringLiteral("/server.log")});
    QByteArray out;
    while (!out.contains('\n') && server.waitForReadyRead(20000)) {
        out += server.readAllStandardOutput();
    }
    return out.startsWith("PORT ") ? out.mid(5).trimmed().toInt() : 0;
}

inline const QString kFtpUser = QStringLiteral("bench");
inline const QString kFtpPassword = QStringLiteral("bench-pass");

// A benchmark's temporary folder and the FTP server that serves its "home" to kFtpUser.
struct FtpWorld {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;

    // False when the server did not start.
    bool startServer() {
        port = startFtpServer(server, dir.path(), kFtpUser, kFtpPassword);
        return port != 0;
    }
};
#endif

} // namespace bench
