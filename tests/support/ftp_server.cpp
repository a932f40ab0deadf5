/*
 * Runs a Python FTP server as a child process for one test and lets the test steer and observe it.
 * The constructor turns the options into command-line flags, starts the script and waits for the
 * port it prints; the other methods rely on that port and on the temporary folder, which holds the
 * home folder, the TLS files, the log and the faults file. Faults reach the running server through
 * that JSON file, and what it did comes back through its log. A failed start is reported as a test
 * failure and leaves the port at 0, so a test can check started() before it connects.
 */
#include "ftp_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <gtest/gtest.h>

namespace testsupport {

FtpServer::FtpServer(const FtpServerOptions& options) {
    if (!dir_.isValid() || !QDir(dir_.path()).mkpath(QStringLiteral("home")) ||
        !QDir(dir_.path()).mkpath(QStringLiteral("tls"))) {
        ADD_FAILURE() << "no temporary folder for the FTP server";
        return;
    }
    QStringList args{QStringLiteral(FEEDMILL_FTP_SERVER_SCRIPT),
                     QStringLiteral("--home"),
                     home(),
                     QStringLiteral("--user"),
                     user(),
                     QStringLiteral("--password"),
                     password(),
                     QStringLiteral("--log"),
                     dir_.filePath(QStringLiteral("server.log")),
                     QStringLiteral("--faults"),
                     dir_.filePath(QStringLiteral("faults.json"))};
    // An option left at false or 0 adds no flag, so the script keeps its own default for it.
    if (options.readOnly) {
        args << QStringLiteral("--read-only");
    }
    if (options.uploadBytesPerSecond > 0) {
        args << QStringLiteral("--upload-rate") << QString::number(options.uploadBytesPerSecond);
    }
    if (options.dataReceiveBuffer > 0) {
        args << QStringLiteral("--receive-buffer") << QString::number(options.dataReceiveBuffer);
    }
    if (options.stopReadingAfterBytes > 0) {
        args << QStringLiteral("--stop-reading-after")
             << QString::number(options.stopReadingAfterBytes);
    }
    if (options.breakListingAfterLines > 0) {
        args << QStringLiteral("--break-listing-after")
             << QString::number(options.breakListingAfterLines);
    }
    if (options.refuseStore) {
        args << QStringLiteral("--refuse-store");
    }
    if (options.noRenameOver) {
        args << QStringLiteral("--no-rename-over");
    }
    if (options.tls) {
        args << QStringLiteral("--tls-folder") << dir_.filePath(QStringLiteral("tls"));
    }
    if (options.diskBytes > 0) {
        args << QStringLiteral("--disk-bytes") << QString::number(options.diskBytes);
    }
    if (options.portBelow > 0) {
        args << QStringLiteral("--port-below") << QString::number(options.portBelow);
    }
    // Errors stay out of standard output, which must begin with the port line, and can still be
    // quoted when the start fails.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    const QDeadlineTimer deadline(20000);
    QByteArray out;
    // The line may arrive in pieces, so output gathers until a newline, the 20-second deadline or
    // the end of the process, which also covers a script that dies at once.
    while (!out.contains('\n') && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        out += process_.readAllStandardOutput();
    }
    if (!out.startsWith("PORT ")) {
        ADD_FAILURE() << "the FTP server did not start: "
                      << process_.readAllStandardError().toStdString();
        return;
    }
    // "PORT 2121\n" gives 2121: five characters are skipped and the newline trimmed. Text that is
    // no number gives 0, which counts as not started.
    port_ = out.mid(5).trimmed().toInt();
}

// The process is ended here, before the members are destroyed, so the server no longer uses the
// temporary folder when that is removed.
FtpServer::~FtpServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

QString FtpServer::home() const {
    return dir_.filePath(QStringLiteral("home"));
}

QString FtpServer::authorityFile() const {
    return dir_.filePath(QStringLiteral("tls/authority.pem"));
}

// Read afresh at each call; empty while the file cannot be opened.
QString FtpServer::log() const {
    QFile file(dir_.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

platform::ftp::FtpSettings FtpServer::settings(int timeoutSeconds) const {
    platform::ftp::FtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = port_;
    s.user = user();
    s.password = password();
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

// QSaveFile puts the new file in place at commit, so the server never reads half-written JSON.
void FtpServer::setFaults(const QJsonObject& faults) {
    QSaveFile file(dir_.filePath(QStringLiteral("faults.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(faults).toJson()) < 0 ||
        !file.commit()) {
        ADD_FAILURE() << "the FTP server's faults could not be written";
    }
}

QJsonObject FtpServer::timedFault(const QString& command, double seconds, const QString& suffix,
                                  int nth) {
    return {{QStringLiteral("command"), command},
            {QStringLiteral("seconds"), seconds},
            {QStringLiteral("suffix"), suffix},
            {QStringLiteral("nth"), nth}};
}

// Asks politely first and kills after 5 seconds. The port number is kept, so started() stays true
// and settings() still points at the closed port.
void FtpServer::stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

void FtpServer::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QStringList FtpServer::commandArguments(const QString& log, const QString& command) {
    QStringList out;
    // A line ending in "<- STOR a b.mp3" gives "a b.mp3" for STOR; a command logged without an
    // argument gives no entry.
    const QRegularExpression pattern(QStringLiteral("<- ") + command + QStringLiteral(" (.+)$"));
    for (const QString& line : log.split(u'\n')) {
        const QRegularExpressionMatch m = pattern.match(line.trimmed());
        if (m.hasMatch()) {
            out << m.captured(1);
        }
    }
    return out;
}

} // namespace testsupport
