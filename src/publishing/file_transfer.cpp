#include "publishing/file_transfer.h"

#include "platform/win/paths.h"

namespace publishing {

using platform::ftp::FtpStatus;

FileTransfer::FileTransfer(QObject* parent)
    : QObject(parent) {
    connect(&session_, &platform::ftp::FtpSession::progress, this,
            &FileTransfer::FileTransferProgress);
    connect(&session_, &platform::ftp::FtpSession::notice, this, &FileTransfer::Notice);
}

int32_t FileTransfer::result(FtpStatus status) {
    if (status != FtpStatus::Ok) {
        // A call refused because another still waits leaves the session's text as the other
        // call will set it: the cause is this refusal's own.
        error_ = status == FtpStatus::Busy ? QStringLiteral("Another operation is in progress")
                                           : session_.lastError();
        failure_ = status;
    }
    return static_cast<int32_t>(status);
}

int32_t FileTransfer::Connect() {
    platform::ftp::FtpSettings settings;
    settings.server = ServerName;
    settings.port = Port;
    settings.user = UserName;
    settings.password = Password;
    settings.timeoutSeconds = Timeout;
    settings.secure = Secure;
    return result(session_.connectTo(settings));
}

void FileTransfer::Disconnect() {
    entries_.clear();
    nextEntry_ = 0;
    session_.disconnectFromServer();
}

void FileTransfer::Cancel() {
    session_.cancel();
}

int32_t FileTransfer::ChangeDirectory(const QString& folder) {
    return result(FoldersAsGiven ? session_.changeFolderAsGiven(folder)
                                 : session_.changeFolder(folder));
}

int32_t FileTransfer::OpenDirectory(const QString& folder, bool /*details*/) {
    entries_.clear();
    nextEntry_ = 0;
    listingEnd_ = kNoMoreEntries;
    if (!folder.isEmpty()) {
        // Only the current folder is ever listed.
        error_ = QStringLiteral("Only the current folder can be listed");
        failure_ = FtpStatus::BadName;
        return static_cast<int32_t>(FtpStatus::BadName);
    }
    const FtpStatus status = session_.listCurrentFolder(entries_);
    if (status == FtpStatus::Ok) {
        return 0;
    }
    if (entries_.isEmpty()) {
        return result(status);
    }
    // A listing cut part-way gives its whole entries first, then its failure.
    listingEnd_ = static_cast<int32_t>(status);
    listingError_ = session_.lastError();
    listingFailure_ = status;
    return 0;
}

int32_t FileTransfer::ReadDirectory(platform::ftp::FtpEntry& entry) {
    if (nextEntry_ < entries_.size()) {
        entry = entries_.at(nextEntry_++);
        return 0;
    }
    if (listingEnd_ != kNoMoreEntries) {
        error_ = listingError_;
        failure_ = listingFailure_;
    }
    return listingEnd_;
}

void FileTransfer::CloseDirectory() {
    entries_.clear();
    nextEntry_ = 0;
    listingEnd_ = kNoMoreEntries;
}

int32_t FileTransfer::UploadFile(const QString& localFile, const QString& remoteName) {
    // The local path is a path of the drive map, as every path of the program.
    return result(session_.upload(platform::win::toNativePath(localFile), remoteName));
}

QString FileTransfer::ErrorText() const {
    return error_;
}

QString FileTransfer::RemoteFolder() const {
    return session_.currentFolder();
}

} // namespace publishing
