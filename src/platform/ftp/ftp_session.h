#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/ftp/ftp_entry.h"

namespace platform::ftp {

// What a call of the session ended with; Ok is the only success.
enum class FtpStatus {
    Ok,
    NotConnected,
    Busy,
    BadName,
    CouldNotConnect,
    LoginDenied,
    TimedOut,
    Cancelled,
    SecurityFailed,
    FolderRefused,
    ServerRefused,
    TransferFailed,
    LocalFileError,
    Failed,
};

struct FtpSettings {
    QString server;
    int port = 21;
    QString user;
    QString password;
    // Longest stall allowed (connecting, waiting for a reply, a transfer moving no byte); 0 waits
    // for ever. A long transfer that keeps moving is never cut.
    int timeoutSeconds = 60;
    // Explicit TLS on control and data, certificate and host checked; never clear text.
    bool secure = false;
};

// A certificate authority (PEM file) trusted beside the system's store by later connections;
// tests trust their own authority with it. An empty path trusts the system's store alone.
void setExtraTrustedAuthority(const QString& pemPath);

class FtpConnection;

// One FTP connection. Each call returns once its work on the server has ended and processes the
// window's events while it waits; a second call during that wait answers Busy (cancel excepted).
// The session keeps the current remote folder itself and names every transfer by its absolute
// path.
class FtpSession : public QObject {
    Q_OBJECT

public:
    explicit FtpSession(QObject* parent = nullptr);
    ~FtpSession() override;
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    [[nodiscard]] FtpStatus connectTo(const FtpSettings& settings);
    // Says goodbye to the server (QUIT) and forgets the connection.
    void disconnectFromServer();
    [[nodiscard]] bool isConnected() const;
    // A folder name relative to the current folder, or an absolute path; the current folder
    // becomes the one the server confirmed.
    [[nodiscard]] FtpStatus changeFolder(const QString& folder);
    [[nodiscard]] QString currentFolder() const;
    // Sends the text to the server as it stands in one CWD ("/a/..", "\data\.." or a bare name
    // reach the server unchanged), a relative one from the current folder; the current folder
    // becomes the one the server then names.
    [[nodiscard]] FtpStatus changeFolderAsGiven(const QString& text);
    // The entries of the current folder; after a failure part-way, the entries read whole.
    [[nodiscard]] FtpStatus listCurrentFolder(QList<FtpEntry>& entries);
    // Stores a local file under a remote name (relative to the current folder or absolute): the
    // remote file appears whole or not at all.
    [[nodiscard]] FtpStatus upload(const QString& localFile, const QString& remoteName);
    // Stops the pending call at once; it answers Cancelled.
    void cancel();
    [[nodiscard]] QString lastError() const;

signals:
    // Bytes sent so far and the file's size, about 20 times a second and once at the end.
    void progress(qint64 done, qint64 total);
    // Something the log should keep that fails nothing: a file left aside put back under its
    // name, an older file the server would not delete.
    void notice(const QString& text);

private:
    std::unique_ptr<FtpConnection> connection_;
};

} // namespace platform::ftp
