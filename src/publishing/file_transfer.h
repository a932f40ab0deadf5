#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

#include "platform/ftp/ftp_entry.h"
#include "platform/ftp/ftp_session.h"

namespace publishing {

// The publication page's FTP control: the members its callers use, over one FTP session. A
// result of 0 is a success; ReadDirectory answers kNoMoreEntries after the last entry; any other
// value is a failure, whose text ErrorText gives.
class FileTransfer : public QObject {
    Q_OBJECT

public:
    static constexpr int32_t kNoMoreEntries = 12263;

    explicit FileTransfer(QObject* parent = nullptr);

    // Read at the next Connect.
    QString ServerName;
    int32_t Port = 21;
    // Seconds a call may stall; 0 sets no limit.
    int32_t Timeout = 60;
    QString UserName;
    QString Password;
    bool Secure = false;
    // Kept for the callers that set them; the session's own TLS and mode stand for both.
    int32_t SecureOptions = 0;
    int32_t ControlMode = 0;
    // ChangeDirectory sends its text to the server as it stands (the test window's browser),
    // rather than as a path resolved from the current folder.
    bool FoldersAsGiven = false;

    int32_t Connect();
    void Disconnect();
    void Cancel();
    int32_t ChangeDirectory(const QString& folder);
    // Lists the current folder (the folder name is always empty here) for ReadDirectory.
    int32_t OpenDirectory(const QString& folder, bool details);
    int32_t ReadDirectory(platform::ftp::FtpEntry& entry);
    void CloseDirectory();
    int32_t UploadFile(const QString& localFile, const QString& remoteName);
    [[nodiscard]] QString ErrorText() const;
    // What the last failure was, which ErrorText describes.
    [[nodiscard]] platform::ftp::FtpStatus lastFailure() const { return failure_; }
    [[nodiscard]] QString RemoteFolder() const;

signals:
    void FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    // Something the log keeps that fails nothing (the session's `notice`).
    void Notice(const QString& text);

private:
    int32_t result(platform::ftp::FtpStatus status);

    platform::ftp::FtpSession session_;
    QList<platform::ftp::FtpEntry> entries_;
    qsizetype nextEntry_ = 0;
    // The listing's own failure, answered once its whole entries have been read.
    int32_t listingEnd_ = kNoMoreEntries;
    QString listingError_;
    platform::ftp::FtpStatus listingFailure_ = platform::ftp::FtpStatus::Ok;
    QString error_;
    platform::ftp::FtpStatus failure_ = platform::ftp::FtpStatus::Ok;
};

} // namespace publishing
