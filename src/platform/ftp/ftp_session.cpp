#include "platform/ftp/ftp_session.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ftp/ftp_listing.h"
#include "platform/ftp/ftp_names.h"
#include "platform/ftp/ftp_replacement.h"
#include "platform/win/session_end.h"

namespace platform::ftp {

namespace {

QString& extraAuthority() {
    static QString path;
    return path;
}

// libcurl's global state is made once, on the main thread, before the first handle.
void initCurlOnce() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

constexpr qint64 kProgressIntervalMs = 50;
// What QEventLoop::exec answers when it runs no loop at all (the application is ending); the
// session's own waits only ever quit with 0.
constexpr int kLoopRefused = -1;
constexpr int kSafetyIntervalMs = 200;
// A year: longer than any wait a user sits through.
constexpr long kNoLimitSeconds = 365L * 24 * 3600;
// Bytes written but not yet on the wire, at most: the last bytes of an upload then leave soon
// after the file's end is read, and where libcurl itself waits for the server's final reply,
// holding the thread (over TLS), that wait stays shorter.
constexpr int kUnsentBytesLimit = 128 * 1024;
// libcurl's own wait for the server's reply after the last byte of an upload, where it still
// waits itself (over TLS): a slow server may still be reading what the network holds.
constexpr long kStoreReplySeconds = 60;
// The slowest pace at which a server is expected to read what its system took in of a file.
constexpr qint64 kSlowestReadingBytesPerSecond = 50 * 1024;
// The newest sockets remembered, to find an upload's data and control connections among them.
constexpr std::size_t kSocketsKept = 8;
// How often, at most, the control connection is looked at while the server reads an upload's
// last bytes.
constexpr int kReplyWatchMs = 10;
// The longest wait for the removal of an upload's temporary file after a failure or a cancel.
constexpr long kRemovePartSeconds = 5;
// A listing line longer than this is not a listing.
constexpr qsizetype kLongestListingLine = 64 * 1024;
// A listing longer than these is no folder's (a real one is far smaller): it would only fill the
// memory.
constexpr qint64 kLongestListingBytes = 16LL * 1024 * 1024;
constexpr qsizetype kMostListingEntries = 100'000;
// The goodbye at the end: the server's answer is not needed, so it is not waited for long.
constexpr long kQuitSeconds = 3;
// During a session end, a step that runs through a cancel (a published file on its way back
// under its name) may go on this long after the end began or after its own start, whichever is
// later, and all of them together this long after the end began: the program must end within 5 s.
constexpr qint64 kHeldStepShareMs = 1200;
constexpr qint64 kHeldStepsBudgetMs = 3000;
// A server's reply read as the control connection closes, at most.
constexpr qsizetype kLateReplyBytes = 4096;
// The longest wait for that reply when a file broke off part-way.
constexpr int kLateReplyWaitMs = 50;

// Server text as an error text may hold it: bytes below 32 other than tab as "\x" and two hex
// digits, so that a reply cannot end a log line or send terminal sequences.
QString visibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 32 && c != u'\t') {
            out += QStringLiteral("\\x") +
                   QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

FtpStatus statusOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return FtpStatus::Ok;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return FtpStatus::BadName;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return FtpStatus::CouldNotConnect;
    case CURLE_LOGIN_DENIED:
        return FtpStatus::LoginDenied;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return FtpStatus::TimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return FtpStatus::Cancelled;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return FtpStatus::SecurityFailed;
    case CURLE_REMOTE_ACCESS_DENIED:
        return FtpStatus::FolderRefused;
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return FtpStatus::ServerRefused;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_ACCEPT_FAILED:
        return FtpStatus::TransferFailed;
    case CURLE_READ_ERROR:
        return FtpStatus::LocalFileError;
    default:
        return FtpStatus::Failed;
    }
}

// The statuses whose cause the server's own refusal says best.
bool serverSaysWhy(FtpStatus status) {
    return status == FtpStatus::LoginDenied || status == FtpStatus::FolderRefused ||
           status == FtpStatus::ServerRefused || status == FtpStatus::TransferFailed;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's authorities and the extra one together, for a connection that trusts both.
QByteArray trustedAuthorities() {
    QByteArray pem;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info->cainfo != nullptr) {
        pem = fileBytes(QString::fromLocal8Bit(info->cainfo));
    }
    return pem + '\n' + fileBytes(extraAuthority());
}

// A list of commands for CURLOPT_QUOTE and CURLOPT_POSTQUOTE, freed with its owner.
class CommandList {
public:
    CommandList() = default;
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    ~CommandList() { curl_slist_free_all(list_); }
    void add(const QString& verb, const QString& argument = {}) {
        const QByteArray line = (argument.isEmpty() ? verb : verb + u' ' + argument).toUtf8();
        list_ = curl_slist_append(list_, line.constData());
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// What an upload that did not end well knows of its temporary file on the server.
enum class PartState {
    None,        // the store was never sent: there is no file
    Unconfirmed, // the store was sent but not answered: the server may have made the file
    Opened,      // the server said it was writing the file
};

} // namespace

void setExtraTrustedAuthority(const QString& pemPath) {
    extraAuthority() = pemPath;
}

// One libcurl multi handle whose sockets and timer the Qt event loop watches; its connection
// cache keeps the server's connection from one call to the next.
class FtpConnection {
public:
    explicit FtpConnection(FtpSession* owner)
        : owner_(owner) {
        initCurlOnce();
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { onTimeout(); });
        QObject::connect(&safetyTimer_, &QTimer::timeout, &timer_, [this] { runAll(); });
        QObject::connect(&replyWatch_, &QTimer::timeout, &timer_, [this] { watchStoreReply(); });
        heldDeadline_.setSingleShot(true);
        QObject::connect(&heldDeadline_, &QTimer::timeout, &timer_, [this] {
            heldTimeUp_ = true;
            endWait();
        });
        QObject::connect(platform::win::SessionEnd::notifier(),
                         &platform::win::SessionEnd::sessionEnding, &timer_, [this] {
                             cancel();
                             armHeldDeadline();
                         });
        openMulti();
    }

    ~FtpConnection() {
        *alive_ = false;
        endWait();
        dropEasy();
        closeMulti();
    }

    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    FtpStatus connectTo(const FtpSettings& settings) {
        Call call(*this);
        if (!call.entered()) {
            return FtpStatus::Busy;
        }
        if (connected_) {
            if (!quitServer(call)) {
                return FtpStatus::Cancelled;
            }
        }
        settings_ = settings;
        connected_ = false;
        if (!isHostText(settings.server) || settings.port <= 0 || settings.port > 65535) {
            return fail(FtpStatus::BadName, QStringLiteral("Invalid server name or port"));
        }
        // Commands go before the transfer (CURLOPT_QUOTE), never after it: libcurl sends those
        // after a transfer in a wait of its own that holds the thread.
        CommandList commands;
        commands.add(QStringLiteral("PWD"));
        CURL* easy = newTransfer(QByteArrayLiteral("/"));
        if (easy == nullptr) {
            return lastStatus_;
        }
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
        const std::optional<FtpStatus> status = run(call);
        if (!status) {
            return FtpStatus::Cancelled;
        }
        if (*status != FtpStatus::Ok) {
            return *status;
        }
        const std::optional<QString> folder = lastPwdFolder();
        current_ = folder.value_or(QStringLiteral("/"));
        connected_ = true;
        return FtpStatus::Ok;
    }

    void disconnectFromServer() {
        Call call(*this);
        if (!call.entered() || !connected_) {
            return;
        }
        (void)quitServer(call);
    }

    FtpStatus changeFolder(const QString& folder) {
        Call call(*this);
        if (const std::optional<FtpStatus> refused = refuseFolderChange(call, folder)) {
            return *refused;
        }
        CommandList commands;
        commands.add(QStringLiteral("CWD"), absolutePath(current_, folder));
        commands.add(QStringLiteral("PWD"));
        CURL* easy = newTransfer(QByteArrayLiteral("/"));
        if (easy == nullptr) {
            return lastStatus_;
        }
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
        const FtpStatus status = runAndConfirmFolder(call);
        // The server refused the folder itself: a command's refusal is a folder's here.
        return status == FtpStatus::ServerRefused ? fail(FtpStatus::FolderRefused, error_) : status;
    }

    FtpStatus changeFolderAsGiven(const QString& text) {
        Call call(*this);
        if (const std::optional<FtpStatus> refused = refuseFolderChange(call, text)) {
            return *refused;
        }
        // The server's folder may be another one after an earlier call: a relative text is read
        // from the session's current folder, which is entered first. The URL names no folder,
        // so libcurl moves nowhere of its own.
        CommandList commands;
        if (!text.startsWith(u'/')) {
            commands.add(QStringLiteral("CWD"), current_);
        }
        commands.add(QStringLiteral("CWD"), text);
        commands.add(QStringLiteral("PWD"));
        CURL* easy = newTransfer(QByteArrayLiteral("/"));
        if (easy == nullptr) {
            return lastStatus_;
        }
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
        return runAndConfirmFolder(call);
    }

    FtpStatus listCurrentFolder(QList<FtpEntry>& entries) {
        entries.clear();
        Call call(*this);
        if (!call.entered()) {
            return FtpStatus::Busy;
        }
        if (!connected_) {
            return fail(FtpStatus::NotConnected, QStringLiteral("Not connected"));
        }
        const std::optional<FtpStatus> status = listFolder(call, current_, entries);
        return status.value_or(FtpStatus::Cancelled);
    }

    FtpStatus upload(const QString& localFile, const QString& remoteName) {
        Call call(*this);
        if (!call.entered()) {
            return FtpStatus::Busy;
        }
        if (!connected_) {
            return fail(FtpStatus::NotConnected, QStringLiteral("Not connected"));
        }
        const QString target = absolutePath(current_, remoteName);
        const QString folder = folderOf(target);
        const QString name = fileNameOf(target);
        if (name.isEmpty() || !isCommandSafe(target)) {
            return fail(FtpStatus::BadName, QStringLiteral("Invalid remote file name"));
        }
        QFile file(localFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(FtpStatus::LocalFileError,
                        QStringLiteral("Cannot read the local file: ") + file.errorString());
        }
        // The file as it is when the call begins: what changes later is not sent.
        const qint64 size = file.size();
        const QString part = target + QStringLiteral(".part");
        // This name's published file, left aside by a cut connection, gets its name back first.
        Link link(*this, call);
        const std::optional<AsideLeft> aside = putBackOwnAside(link, target);
        if (!aside || !call.alive()) {
            return FtpStatus::Cancelled;
        }
        if (cancelled_ || platform::win::SessionEnd::ending()) {
            return fail(FtpStatus::Cancelled, QStringLiteral("Operation cancelled"));
        }
        CURL* easy = newTransfer(urlPathOfFile(folder, name + QStringLiteral(".part")));
        if (easy == nullptr) {
            return lastStatus_;
        }
        source_ = &file;
        total_ = size;
        given_ = 0;
        sourceShort_ = false;
        sentReported_ = -1;
        progressClock_.start();
        // No size for libcurl: it then asks the read callback for the file's end, which is where
        // the end of the data is sent early (sendEndOfFile).
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpConnection::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        // The store command going out is seen only here: from then on the server may have made
        // the temporary file, even if its opening reply never comes.
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpConnection::onDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        // Over TLS libcurl waits for the reply after the data itself: a slow server gets its time.
        if (settings_.secure && settings_.timeoutSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                             std::max<long>(settings_.timeoutSeconds, kStoreReplySeconds));
        }
        std::optional<FtpStatus> status = run(call);
        if (!status) {
            return FtpStatus::Cancelled;
        }
        source_ = nullptr;
        if (sourceShort_ && *status == FtpStatus::Cancelled && !cancelled_) {
            status = fail(FtpStatus::TransferFailed,
                          QStringLiteral("Uploaded unaligned file size (%1 out of %2 bytes)")
                              .arg(given_)
                              .arg(total_));
        }
        // The server opened the file it was storing: part of it may be on its disk. A server
        // creates the file before it replies, so a store sent but never answered (the server
        // gone at that moment) may have left it too.
        PartState partState = storeOpened_ ? PartState::Opened
                              : storeSent_ ? PartState::Unconfirmed
                                           : PartState::None;
        bool renameUnanswered = false;
        if (*status == FtpStatus::Ok) {
            // The server said it has the file: from here on, its temporary file exists.
            partState = PartState::Opened;
            status = checkStoredSize(call, folder, name + QStringLiteral(".part"), part, total_);
            if (status && *status == FtpStatus::Ok) {
                const std::optional<ReplacementEnd> end = replaceFile(link, part, target, *aside);
                renameUnanswered = end && end->renameUnanswered;
                status = !end ? std::nullopt
                              : std::optional(end->status == FtpStatus::Ok
                                                  ? FtpStatus::Ok
                                                  : fail(end->status, end->error));
            }
            if (!status) {
                return FtpStatus::Cancelled;
            }
        }
        if (*status == FtpStatus::Ok) {
            emit owner_->progress(total_, total_);
            return call.alive() ? FtpStatus::Ok : FtpStatus::Cancelled;
        }
        if (*status == FtpStatus::Cancelled) {
            return dropCancelledPart(call, part, partState);
        }
        const FtpStatus cause = *status;
        if (renameUnanswered) {
            return failUnansweredRename(call, cause, part, target);
        }
        const QString causeText = error_;
        const std::optional<QString> left = removePart(call, part, partState);
        if (!left) {
            return FtpStatus::Cancelled;
        }
        return fail(cause,
                    withPartNote(causeText, partState != PartState::None ? *left : QString()));
    }

    void cancel() {
        cancelled_ = true;
        noteSessionEnd();
        endWait();
    }

    QString lastError() const { return error_; }
    bool isConnected() const { return connected_; }
    QString currentFolder() const { return current_; }

private:
    // Marks the session busy for one blocking call, and knows whether the session still lives
    // when the call's wait ends.
    class Call {
    public:
        explicit Call(FtpConnection& c)
            : alive_(c.alive_)
            , busy_(&c.busy_) {
            entered_ = !*busy_;
            if (entered_) {
                *busy_ = true;
                c.cancelled_ = false;
                c.controlClosed_ = false;
            }
        }
        ~Call() {
            if (entered_ && *alive_) {
                *busy_ = false;
            }
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        bool entered() const { return entered_; }
        bool alive() const { return *alive_; }

    private:
        std::shared_ptr<bool> alive_;
        bool* busy_;
        bool entered_ = false;
    };

    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    FtpStatus fail(FtpStatus status, const QString& text) {
        lastStatus_ = status;
        error_ = text;
        return status;
    }

    // Why a folder change cannot go on, or nothing when it can.
    std::optional<FtpStatus> refuseFolderChange(const Call& call, const QString& folder) {
        if (!call.entered()) {
            return FtpStatus::Busy;
        }
        if (!connected_) {
            return fail(FtpStatus::NotConnected, QStringLiteral("Not connected"));
        }
        if (folder.isEmpty() || !isCommandSafe(folder)) {
            return fail(FtpStatus::BadName, QStringLiteral("Invalid folder name"));
        }
        return std::nullopt;
    }

    // Runs a folder change's transfer, then takes the folder the server names in its reply to
    // PWD as the session's current folder.
    FtpStatus runAndConfirmFolder(Call& call) {
        const std::optional<FtpStatus> status = run(call);
        if (!status) {
            return FtpStatus::Cancelled;
        }
        if (*status == FtpStatus::Ok) {
            if (const std::optional<QString> confirmed = lastPwdFolder()) {
                current_ = *confirmed;
            } else {
                return fail(FtpStatus::Failed, QStringLiteral("No current folder in the reply"));
            }
        }
        return *status;
    }

    void openMulti() {
        multi_ = curl_multi_init();
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &FtpConnection::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &FtpConnection::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    }

    void closeMulti() {
        // libcurl says QUIT to every connection it still holds as it ends, and waits for the
        // answer with the thread held: with the sockets shut down first, that QUIT fails at once.
        for (const curl_socket_t socket : live_) {
            ::shutdown(socket, SHUT_RDWR);
        }
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        timer_.stop();
        for (auto& [socket, watch] : sockets_) {
            retire(watch);
        }
        sockets_.clear();
    }

    // Says QUIT on the open connection, then forgets it. The answer is waited for a few seconds
    // at most, and what comes of it does not matter.
    bool quitServer(const Call& call) {
        CommandList commands;
        commands.add(QStringLiteral("QUIT"));
        // The goodbye goes only over the connection still open: where libcurl has closed it (a
        // cancelled listing, a server that closed it), a new one would log in just to leave.
        CURL* easy = liveControlConnection() ? newTransfer(QByteArrayLiteral("/")) : nullptr;
        if (easy != nullptr) {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy, CURLOPT_QUOTE, commands.get());
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, kQuitSeconds);
            if (!run(call)) {
                return false;
            }
        }
        connected_ = false;
        current_.clear();
        closeMulti();
        openMulti();
        // The server closes the connection after our goodbye: that says nothing of what follows.
        controlClosed_ = false;
        return true;
    }

    // A cancel leaves no part of the file on the server when the server can be reached at once.
    // A session end removes nothing: nothing may hold up the program's end, and a later upload
    // of the same name writes over what is left.
    FtpStatus dropCancelledPart(const Call& call, const QString& part, PartState partState) {
        const QString cancelled = error_;
        if (partState == PartState::None || platform::win::SessionEnd::ending()) {
            return fail(FtpStatus::Cancelled, cancelled);
        }
        // The cancel was for the transfer; the removal is a call of its own, cancelled again by
        // a second cancel.
        cancelled_ = false;
        const std::optional<QString> left = removePart(call, part, partState);
        if (!left) {
            return FtpStatus::Cancelled;
        }
        return fail(FtpStatus::Cancelled, withPartNote(cancelled, *left));
    }

    // Deletes the temporary file of an upload. Empty when the server deleted it, or refused to
    // delete a file it never said it had made (it has none then), else why not; none when the
    // session was destroyed meanwhile. The user waits for it after a failure or a cancel, so it
    // gets a few seconds whatever the session's time-out.
    std::optional<QString> removePart(const Call& call, const QString& part, PartState partState) {
        const std::optional<FtpStatus> removed =
            runCommands(call, {{QStringLiteral("DELE"), part}}, kRemovePartSeconds);
        if (!removed || !call.alive()) {
            return std::nullopt;
        }
        if (*removed == FtpStatus::Ok) {
            return QString();
        }
        const bool serverRefused =
            !lastQuotedReply_.isEmpty() && lastQuotedReply_.left(3).toInt() >= 400;
        return partState == PartState::Unconfirmed && serverRefused ? QString() : error_;
    }

    // The rename of the temporary file onto its name got no reply: it may have run, and the
    // temporary file is then the file under the name. The server is asked whether the temporary
    // file is still there, it is removed only then, and the error names the file it speaks of.
    FtpStatus failUnansweredRename(const Call& call, FtpStatus cause, const QString& part,
                                   const QString& target) {
        const QString unanswered =
            (cause == FtpStatus::TimedOut
                 ? QStringLiteral("The server did not answer in time the rename of %1 to %2")
                 : QStringLiteral("The connection was lost before the server answered the rename "
                                  "of %1 to %2"))
                .arg(part, target);
        // Servers answer SIZE in binary mode only.
        const std::optional<FtpStatus> asked = runCommands(
            call, {{QStringLiteral("TYPE"), QStringLiteral("I")}, {QStringLiteral("*SIZE"), part}},
            kRemovePartSeconds);
        if (!asked || !call.alive()) {
            return FtpStatus::Cancelled;
        }
        if (*asked == FtpStatus::Ok && lastQuotedReply_.startsWith("550")) {
            return fail(cause,
                        unanswered + QStringLiteral("; the partial file is no longer on the "
                                                    "server: %1 is most likely the file sent")
                                         .arg(target));
        }
        const std::optional<QString> left = removePart(call, part, PartState::Opened);
        if (!left) {
            return FtpStatus::Cancelled;
        }
        return fail(
            cause, unanswered +
                       (left->isEmpty()
                            ? QStringLiteral("; the partial file was removed and %1 is "
                                             "unchanged")
                                  .arg(target)
                            : QStringLiteral("; the partial file could not be removed: ") + *left));
    }

    static QString withPartNote(const QString& cause, const QString& whyLeft) {
        return whyLeft.isEmpty()
                   ? cause
                   : cause + QStringLiteral(" (the partial file could not be removed: ") + whyLeft +
                         u')';
    }

    // The size the server holds for the temporary file equals the local file's: a server that
    // kept only part of the data and still said the file was stored fails the upload here. The
    // folder's listing answers where the server refuses SIZE.
    std::optional<FtpStatus> checkStoredSize(const Call& call, const QString& folder,
                                             const QString& partName, const QString& part,
                                             qint64 expected) {
        std::optional<FtpStatus> status = runCommands(call, {{QStringLiteral("*SIZE"), part}});
        if (!status || *status != FtpStatus::Ok) {
            return status;
        }
        std::optional<qint64> stored;
        for (const QByteArray& reply : std::as_const(replies_)) {
            if (reply.startsWith("213 ")) {
                bool ok = false;
                const qint64 size = reply.mid(4).trimmed().toLongLong(&ok);
                if (ok) {
                    stored = size;
                }
            }
        }
        if (!stored) {
            QList<FtpEntry> entries;
            status = listFolder(call, folder, entries);
            if (!status || *status != FtpStatus::Ok) {
                return status;
            }
            for (const FtpEntry& entry : std::as_const(entries)) {
                if (!entry.isFolder && entry.name == partName) {
                    stored = entry.size;
                }
            }
        }
        if (!stored) {
            return fail(FtpStatus::TransferFailed,
                        QStringLiteral("The server does not show the file it stored"));
        }
        if (*stored != expected) {
            return fail(FtpStatus::TransferFailed,
                        QStringLiteral("The server stored %1 of the file's %2 bytes")
                            .arg(*stored)
                            .arg(expected));
        }
        return FtpStatus::Ok;
    }

    // The connection as the replacement of a published file uses it.
    class Link : public ReplacementLink {
    public:
        Link(FtpConnection& connection, const Call& call)
            : c_(connection)
            , call_(call) {}
        std::optional<StepOutcome> step(const FtpCommands& commands, StepHold hold) override {
            // libcurl drops the connection when a command fails the transfer, and the next step
            // would log in again: the last command goes as one that may fail, and its refusal
            // fails the step from its reply instead.
            FtpCommands sent = commands;
            const bool lastMayFail = sent.isEmpty() || sent.last().first.startsWith(u'*');
            if (!lastMayFail) {
                sent.last().first.prepend(u'*');
            }
            std::optional<FtpStatus> status =
                c_.runCommands(call_, sent, 0, hold == StepHold::ThroughCancel);
            if (!status || !call_.alive()) {
                return std::nullopt;
            }
            // The reply to the step's last command, not to a command libcurl sent after it; where
            // the step failed before that command, the reply that stopped it.
            const QByteArray reply = !c_.lastQuotedReply_.isEmpty() ? c_.lastQuotedReply_
                                     : *status == FtpStatus::Ok || c_.replies_.isEmpty()
                                         ? QByteArray()
                                         : c_.replies_.last();
            const int code = reply.left(3).toInt();
            const QString text = reply.isEmpty() ? QString() : visibleText(decodeServerText(reply));
            if (*status == FtpStatus::Ok && reply.isEmpty()) {
                // The transfer ended well, but which reply answered the last command is not
                // known: a refusal must never read as done.
                status = c_.fail(FtpStatus::Failed, QStringLiteral("The server's reply to ") +
                                                        commands.last().first +
                                                        QStringLiteral(" is unknown"));
            } else if (*status == FtpStatus::Ok && !lastMayFail && code >= 400) {
                status = c_.fail(FtpStatus::ServerRefused, text);
            }
            return StepOutcome{*status, code, c_.lastCommandWasRename_, c_.error_, text};
        }
        void notice(const QString& text) override { emit c_.owner_->notice(text); }
        bool cancelled() const override {
            return c_.cancelled_ || platform::win::SessionEnd::ending();
        }
        QString account() const override {
            return c_.settings_.user + u'@' + c_.settings_.server + u':' +
                   QString::number(c_.settings_.port);
        }

    private:
        FtpConnection& c_;
        const Call& call_;
    };

    // The moment a session end was first seen, from which the steps that run through a cancel
    // count what is left of the time the end allows.
    void noteSessionEnd() {
        if (!platform::win::SessionEnd::ending()) {
            sessionEndClock_.invalidate();
        } else if (!sessionEndClock_.isValid()) {
            sessionEndClock_.start();
        }
    }

    // What is left, during a session end, of the time a step that runs through a cancel and
    // started `startedMs` after the end began may take; none outside a session end.
    std::optional<qint64> heldStepLeftMs(qint64 startedMs) {
        noteSessionEnd();
        if (!sessionEndClock_.isValid()) {
            return std::nullopt;
        }
        const qint64 now = sessionEndClock_.elapsed();
        const qint64 until =
            std::min(std::max<qint64>(startedMs, 0) + kHeldStepShareMs, kHeldStepsBudgetMs);
        return std::max<qint64>(until - now, 0);
    }

    // Sends `commands` on the connection; `limitSeconds` above 0 bounds the whole call, and a
    // call that `holdsCancel` runs to its end even after a cancel or during a session end.
    std::optional<FtpStatus> runCommands(const Call& call,
                                         const QList<std::pair<QString, QString>>& commands,
                                         long limitSeconds = 0, bool holdsCancel = false) {
        const std::optional<FtpStatus> status =
            runCommandsOnce(call, commands, limitSeconds, holdsCancel);
        // A kept connection that the server closed while it lay between two transfers (right
        // after a stored file's reply, say) is found closed only once a command goes on it. A
        // question that changes nothing is asked again, and so are commands none of which
        // reached the server: libcurl makes a new connection. A command that may have reached
        // it is never sent twice.
        if (status && *status != FtpStatus::Ok && keptConnectionClosed_ &&
            (asksOnly(commands) || !reachedServer()) && (holdsCancel || !cancelled_)) {
            return runCommandsOnce(call, commands, limitSeconds, holdsCancel);
        }
        return status;
    }

    // Whether a command of a step that got no reply at all on a kept connection may have reached
    // the server. It did not when none went out, or when the first went over a connection the
    // server had ended before the step began. Whatever else ended the connection, a command that
    // went out may have run: a reset comes as well from a server that ran it and then dropped
    // the connection as from one that closed with it unread, and an end seen only once the
    // command was written may be the server's answer to it (on a near server the way there and
    // back takes less than the moment between the write and the look).
    bool reachedServer() const { return quotedSent_ > 0 && !firstSentToClosed_; }

    // Commands that change nothing on the server.
    static bool asksOnly(const QList<std::pair<QString, QString>>& commands) {
        static const QStringList questions{QStringLiteral("TYPE"), QStringLiteral("SIZE"),
                                           QStringLiteral("MLST"), QStringLiteral("PWD")};
        for (const auto& [verb, argument] : commands) {
            if (!questions.contains(verb.startsWith(u'*') ? verb.mid(1) : verb)) {
                return false;
            }
        }
        return true;
    }

    std::optional<FtpStatus> runCommandsOnce(const Call& call,
                                             const QList<std::pair<QString, QString>>& commands,
                                             long limitSeconds, bool holdsCancel) {
        CommandList list;
        for (const auto& [verb, argument] : commands) {
            list.add(verb, argument);
        }
        CURL* easy = newTransfer(QByteArrayLiteral("/"));
        if (easy == nullptr) {
            return lastStatus_;
        }
        // libcurl may send commands of its own after these (a CWD back to the login folder where
        // an earlier transfer left the connection elsewhere): the reply to our last command is
        // told from theirs by the commands it sends, which only its debug callback shows.
        for (const auto& [verb, argument] : commands) {
            const QString sent = verb.startsWith(u'*') ? verb.mid(1) : verb;
            quoted_.append((argument.isEmpty() ? sent : sent + u' ' + argument).toUtf8());
        }
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FtpConnection::onDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_QUOTE, list.get());
        if (limitSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, limitSeconds);
        }
        keptEndedBeforeStep_ = keptControlConnectionEnded();
        return run(call, holdsCancel);
    }

    // The entries of a folder given by its absolute path, into `entries`; after a failure
    // part-way, the entries read whole. A listing ends within the connection's time-out and
    // holds at most a bounded number of bytes and entries.
    std::optional<FtpStatus> listFolder(const Call& call, const QString& folder,
                                        QList<FtpEntry>& entries) {
        entries.clear();
        CURL* easy = newTransfer(urlPathOfFolder(folder));
        if (easy == nullptr) {
            return lastStatus_;
        }
        listing_ = &entries;
        listingBytes_ = 0;
        listingTooLong_ = false;
        pendingLine_.clear();
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpConnection::onListingData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // A listing that trickles in for ever never stalls: the time-out bounds it whole.
        if (settings_.timeoutSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(settings_.timeoutSeconds));
        }
        std::optional<FtpStatus> status = run(call);
        if (!status) {
            return status;
        }
        // A last line without its end counts only when the server confirmed the whole listing.
        if (*status == FtpStatus::Ok && !pendingLine_.isEmpty()) {
            addListingLine(pendingLine_);
        }
        if (listingTooLong_) {
            status = fail(FtpStatus::Failed,
                          QStringLiteral("The folder's listing is too long (over %1 bytes or %2 "
                                         "entries)")
                              .arg(kLongestListingBytes)
                              .arg(kMostListingEntries));
        }
        listing_ = nullptr;
        pendingLine_.clear();
        return status;
    }

    // A transfer of the connection's settings on a URL path; null when the URL cannot be made.
    CURL* newTransfer(const QByteArray& urlPath) {
        dropEasy();
        CURLU* url = curl_url();
        const QByteArray host = settings_.server.toUtf8();
        const QByteArray port = QByteArray::number(settings_.port);
        const bool made = curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
                          curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK &&
                          curl_url_set(url, CURLUPART_PORT, port.constData(), 0) == CURLUE_OK &&
                          curl_url_set(url, CURLUPART_PATH, urlPath.constData(), 0) == CURLUE_OK;
        if (!made) {
            curl_url_cleanup(url);
            fail(FtpStatus::BadName, QStringLiteral("Invalid server name or path"));
            return nullptr;
        }
        url_ = url;
        easy_ = curl_easy_init();
        CURL* easy = easy_;
        errorBuffer_[0] = '\0';
        replies_.clear();
        quoted_.clear();
        quotedSent_ = 0;
        firstSentToClosed_ = false;
        keptEndedBeforeStep_ = false;
        lastQuotedAwaited_ = false;
        lastQuotedReply_.clear();
        lateReply_.clear();
        noReplyAfterData_ = false;
        keptConnectionClosed_ = false;
        socketsOpened_ = 0;
        lastCommandWasRename_ = false;
        storeOpened_ = false;
        storeSent_ = false;
        endSent_ = false;
        curl_easy_setopt(easy, CURLOPT_CURLU, url_);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FtpConnection::onReply);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &FtpConnection::onNewSocket);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &FtpConnection::onCloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        // Every transfer: where libcurl still waits with the thread held (over TLS), it calls
        // this each second, and the session end's flag is read there.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpConnection::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        const QByteArray user = settings_.user.toUtf8();
        const QByteArray password = settings_.password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        const long limit = settings_.timeoutSeconds > 0 ? settings_.timeoutSeconds : 0;
        // libcurl reads 0 as its own default limits, so "no limit" is a limit beyond reach.
        const long limitSeconds = limit > 0 ? limit : kNoLimitSeconds;
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limitSeconds);
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, limitSeconds);
        if (limit > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limit);
        }
        if (settings_.secure) {
            curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!extraAuthority().isEmpty()) {
                authorities_ = trustedAuthorities();
                curl_blob blob{authorities_.data(), static_cast<size_t>(authorities_.size()),
                               CURL_BLOB_COPY};
                curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
            }
        }
        return easy;
    }

    void dropEasy() {
        replyWatch_.stop();
        if (easy_ != nullptr) {
            curl_multi_remove_handle(multi_, easy_);
            curl_easy_cleanup(easy_);
            easy_ = nullptr;
        }
        if (url_ != nullptr) {
            curl_url_cleanup(url_);
            url_ = nullptr;
        }
    }

    // Runs the prepared transfer to its end, processing window events meanwhile; none when the
    // session was destroyed during the wait.
    std::optional<FtpStatus> run(const Call& call, bool holdsCancel = false) {
        if (!holdsCancel && (cancelled_ || platform::win::SessionEnd::ending())) {
            dropEasy();
            return fail(FtpStatus::Cancelled, QStringLiteral("Operation cancelled"));
        }
        holdsCancel_ = holdsCancel;
        if (QAbstractEventDispatcher::instance() == nullptr) {
            dropEasy();
            return fail(FtpStatus::Failed, QStringLiteral("No event loop to wait in"));
        }
        // A step that runs through a cancel still ends in time for the session's end.
        noteSessionEnd();
        heldStepStartMs_ = sessionEndClock_.isValid() ? sessionEndClock_.elapsed() : 0;
        heldTimeUp_ = false;
        if (holdsCancel && heldStepLeftMs(heldStepStartMs_) == 0) {
            holdsCancel_ = false;
            dropEasy();
            return fail(FtpStatus::Cancelled, QStringLiteral("The session ended first"));
        }
        done_ = false;
        result_ = CURLE_OK;
        curl_multi_add_handle(multi_, easy_);
        safetyTimer_.start(kSafetyIntervalMs);
        armHeldDeadline();
        bool loopRefused = false;
        while (!done_ && (!cancelled_ || holdsCancel_) && !heldTimeUp_) {
            if (!loopRefused) {
                // A nested event loop tells the program a call waits, so its unload waits too.
                QEventLoop loop;
                loop_ = &loop;
                loopRefused = loop.exec() == kLoopRefused;
            } else {
                // Once the application has been asked to end, every new event loop returns at
                // once without looking at any event: the events are processed here instead, each
                // pass sleeping until one comes, so the transfer still moves to its end.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            if (!call.alive()) {
                return std::nullopt;
            }
            loop_ = nullptr;
        }
        safetyTimer_.stop();
        heldDeadline_.stop();
        holdsCancel_ = false;
        if (heldTimeUp_ && !done_) {
            dropEasy();
            return fail(FtpStatus::Cancelled, QStringLiteral("The session ended first"));
        }
        // The transfer may have ended in the pass of the event loop that brought the cancel:
        // stopped by our progress callback, or on an error such as a connection the server had
        // just closed. The user asked for a cancel then, and is told so; only a transfer that
        // succeeded before the wait saw the cancel keeps its result.
        const bool cancelled = cancelled_ && !holdsCancel && (!done_ || result_ != CURLE_OK);
        const CURLcode result = result_;
        dropEasy();
        if (cancelled) {
            return fail(FtpStatus::Cancelled, QStringLiteral("Operation cancelled"));
        }
        return finish(result);
    }

    // During a session end, a step that runs through a cancel is given up once its time is over.
    void armHeldDeadline() {
        if (!holdsCancel_) {
            return;
        }
        if (const std::optional<qint64> left = heldStepLeftMs(heldStepStartMs_)) {
            heldDeadline_.start(static_cast<int>(*left));
        }
    }

    // Lets the wait of run() look at its flags again.
    void endWait() {
        if (loop_ != nullptr) {
            loop_->quit();
        } else if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->wakeUp();
        }
    }

    FtpStatus finish(CURLcode result) {
        const FtpStatus status = statusOf(result);
        if (status == FtpStatus::Ok) {
            error_.clear();
            lastStatus_ = status;
            return status;
        }
        if (noReplyAfterData_) {
            return fail(FtpStatus::TimedOut,
                        QStringLiteral("No reply from the server after the file's data"));
        }
        // No reply at all on a kept connection that failed at once: the server had closed it
        // (libcurl's text then names a stale system error).
        if (replies_.isEmpty() && socketsOpened_ == 0 &&
            (result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR)) {
            keptConnectionClosed_ = true;
            controlClosed_ = true;
        }
        // An upload only writes its data connection: what failed to be read once the server
        // opened the file is the control connection, closed or cut before the final reply.
        const bool storing = source_ != nullptr && storeOpened_;
        if (storing && result == CURLE_RECV_ERROR) {
            controlClosed_ = true;
        }
        const QString curlText = errorBuffer_[0] != '\0'
                                     ? QString::fromUtf8(errorBuffer_)
                                     : QString::fromUtf8(curl_easy_strerror(result));
        const QString reply = replies_.isEmpty() ? QString() : decodeServerText(replies_.last());
        // libcurl reads a 421 ("Too many connections", the service closing) as a time-out: it is
        // the server refusing the connection, in its own words.
        if (result == CURLE_OPERATION_TIMEDOUT && lastReplyCode() == 421) {
            return fail(FtpStatus::CouldNotConnect, visibleText(reply));
        }
        if (serverSaysWhy(status) && lastReplyCode() >= 400) {
            return fail(status, visibleText(reply));
        }
        // A refusal the server sent while the data still went (a full disk, say) is read only
        // as the connection closes; it says more than the broken data connection does.
        if (!lateReply_.isEmpty() && status != FtpStatus::TimedOut) {
            return fail(status, visibleText(decodeServerText(lateReply_)));
        }
        // Once the server closed the control connection during the call, libcurl's text names a
        // stale error, or the new connection the server then refused.
        if (controlClosed_ && (result == CURLE_RECV_ERROR || result == CURLE_SEND_ERROR ||
                               result == CURLE_COULDNT_CONNECT)) {
            return fail(status, storing ? QStringLiteral("The server closed the connection during "
                                                         "the transfer")
                                        : QStringLiteral("The server closed the connection"));
        }
        return fail(status, visibleText(curlText));
    }

    int lastReplyCode() const { return replies_.isEmpty() ? 0 : replies_.last().left(3).toInt(); }

    std::optional<QString> lastPwdFolder() const {
        for (qsizetype i = replies_.size() - 1; i >= 0; --i) {
            if (std::optional<QString> folder = folderOfPwdReply(replies_[i])) {
                return folder;
            }
        }
        return std::nullopt;
    }

    void addListingLine(const QByteArray& line) {
        if (std::optional<FtpEntry> entry = parseListingLine(line)) {
            listing_->append(*entry);
        }
    }

    void retire(Watch& watch) {
        for (auto* notifier : {&watch.read, &watch.write}) {
            if (*notifier) {
                (*notifier)->setEnabled(false);
                (*notifier).release()->deleteLater();
            }
        }
    }

    void watchSocket(curl_socket_t socket, int what) {
        if (what == CURL_POLL_REMOVE) {
            auto found = sockets_.find(socket);
            if (found != sockets_.end()) {
                retire(found->second);
                sockets_.erase(found);
            }
            return;
        }
        if (!peers_.contains(socket)) {
            if (const std::optional<std::pair<QByteArray, int>> peer = peerOf(socket)) {
                peers_.emplace(socket, *peer);
            }
        }
        Watch& watch = sockets_[socket];
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        enable(watch.read, socket, QSocketNotifier::Read, wantRead, CURL_CSELECT_IN);
        enable(watch.write, socket, QSocketNotifier::Write, wantWrite, CURL_CSELECT_OUT);
    }

    void enable(std::unique_ptr<QSocketNotifier>& notifier, curl_socket_t socket,
                QSocketNotifier::Type type, bool wanted, int event) {
        if (!notifier && wanted) {
            notifier = std::make_unique<QSocketNotifier>(socket, type);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [this, socket, event] { act(socket, event); });
        }
        if (notifier) {
            notifier->setEnabled(wanted);
        }
    }

    void act(curl_socket_t socket, int event) {
        if (inAction_ || multi_ == nullptr) {
            return;
        }
        inAction_ = true;
        const std::shared_ptr<bool> alive = alive_;
        int running = 0;
        curl_multi_socket_action(multi_, socket, event, &running);
        if (!*alive) {
            return;
        }
        inAction_ = false;
        readMessages();
        armTimer();
    }

    // libcurl tells its timer only when its earliest deadline changes, so a deadline that stayed
    // while our single-shot timer already fired would never wake the transfer: after each
    // action the timer is set again from libcurl's own answer.
    void armTimer() {
        long timeoutMs = -1;
        if (multi_ == nullptr || curl_multi_timeout(multi_, &timeoutMs) != CURLM_OK) {
            return;
        }
        if (timeoutMs < 0) {
            timer_.stop();
        } else {
            timer_.start(static_cast<int>(std::min<long>(timeoutMs, INT_MAX)));
        }
    }

    void readMessages() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                result_ = message->data.result;
                done_ = true;
                endWait();
            }
        }
    }

    // libcurl 7.88 may leave out the data socket of a reused FTPS connection from its socket
    // reports, and the transfer would wait for an event that never comes; running every
    // transfer now and then moves it on.
    void runAll() {
        if (inAction_ || multi_ == nullptr) {
            return;
        }
        inAction_ = true;
        const std::shared_ptr<bool> alive = alive_;
        int running = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        curl_multi_socket_all(multi_, &running);
#pragma GCC diagnostic pop
        if (!*alive) {
            return;
        }
        inAction_ = false;
        readMessages();
        armTimer();
    }

    void onTimeout() {
        if (inAction_) {
            timer_.start(10);
            return;
        }
        act(CURL_SOCKET_TIMEOUT, 0);
    }

    static int onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
        static_cast<FtpConnection*>(self)->watchSocket(socket, what);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto* c = static_cast<FtpConnection*>(self);
        if (timeoutMs < 0) {
            c->timer_.stop();
        } else {
            c->timer_.start(static_cast<int>(std::min<long>(timeoutMs, INT_MAX)));
        }
        return 0;
    }

    static int onNewSocket(void* self, curl_socket_t socket, curlsocktype) {
        auto& opened = static_cast<FtpConnection*>(self)->opened_;
        // A closed socket's number comes back for a later one: the newest few are enough.
        if (opened.size() >= kSocketsKept) {
            opened.erase(opened.begin());
        }
        opened.push_back(socket);
        static_cast<FtpConnection*>(self)->live_.insert(socket);
        ++static_cast<FtpConnection*>(self)->socketsOpened_;
        const int limit = kUnsentBytesLimit;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &limit, sizeof limit);
        return CURL_SOCKOPT_OK;
    }

    // Closes a socket of libcurl's. Before the control connection goes, whatever reply the server
    // sent on it and libcurl did not read is kept for the error text.
    static int onCloseSocket(void* self, curl_socket_t socket) {
        auto* c = static_cast<FtpConnection*>(self);
        c->live_.erase(socket);
        std::optional<std::pair<QByteArray, int>> peer = peerOf(socket);
        // A connection the server reset has no peer any more: the one seen while it lived says
        // which connection it was.
        const bool reset = !peer;
        if (const auto seen = c->peers_.find(socket); seen != c->peers_.end()) {
            peer = peer.value_or(seen->second);
            c->peers_.erase(seen);
        }
        if (peer && peer->second == c->settings_.port) {
            if (reset) {
                c->controlClosed_ = true;
            }
            // A file broken off part-way: the server's refusal follows the reset of the data
            // connection by a moment.
            if (c->source_ != nullptr && !c->endSent_ && !c->cancelled_ &&
                !platform::win::SessionEnd::ending()) {
                pollfd control{socket, POLLIN, 0};
                (void)::poll(&control, 1, kLateReplyWaitMs);
            }
            char buffer[kLateReplyBytes];
            const ssize_t read = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (read == 0) {
                c->controlClosed_ = true;
            }
            for (const QByteArray& line :
                 QByteArray(buffer, std::max<ssize_t>(read, 0)).split('\n')) {
                const QByteArray reply = line.trimmed();
                if (reply.size() >= 4 && reply[3] == ' ' && reply.left(3).toInt() >= 400) {
                    c->lateReply_ = reply;
                }
            }
            if (read > 0 && read < static_cast<ssize_t>(sizeof buffer) &&
                ::recv(socket, buffer, 1, MSG_DONTWAIT | MSG_PEEK) == 0) {
                c->controlClosed_ = true;
            }
        }
        return ::close(socket);
    }

    static size_t onReply(char* data, size_t size, size_t count, void* self) {
        auto* c = static_cast<FtpConnection*>(self);
        const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
        if (line.size() >= 4 && line[3] == ' ') {
            c->replies_.append(line);
            if (c->lastQuotedAwaited_ && line.left(3).toInt() >= 200) {
                c->lastQuotedReply_ = line;
                c->lastQuotedAwaited_ = false;
            }
        }
        if (line.startsWith("350")) {
            c->lastCommandWasRename_ = true;
        }
        // The data connection's opening replies: the server is writing the file.
        if (line.startsWith("125") || line.startsWith("150")) {
            c->storeOpened_ = true;
        }
        // A store refused at once made no file.
        if (c->storeSent_ && !c->storeOpened_ && line.size() >= 4 && line[3] == ' ' &&
            line.left(3).toInt() >= 400) {
            c->storeSent_ = false;
        }
        return size * count;
    }

    // The commands libcurl sends: which of them are the ones given, in their order.
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        if (type == CURLINFO_HEADER_OUT) {
            // Only the line's end goes: a name may end with a blank, and the command kept has it.
            QByteArray line(data, static_cast<qsizetype>(size));
            while (line.endsWith('\n') || line.endsWith('\r')) {
                line.chop(1);
            }
            auto* c = static_cast<FtpConnection*>(self);
            if (line.startsWith("STOR ")) {
                c->storeSent_ = true;
            }
            c->noteCommandSent(line);
        }
        return 0;
    }

    void noteCommandSent(const QByteArray& line) {
        if (quotedSent_ < quoted_.size() && line == quoted_[quotedSent_]) {
            ++quotedSent_;
        } else if (!quoted_.isEmpty() && line == quoted_.first()) {
            // libcurl's own command spelled as our first one came before ours.
            quotedSent_ = 1;
        } else {
            lastQuotedAwaited_ = false;
            return;
        }
        if (quotedSent_ == 1) {
            firstSentToClosed_ = socketsOpened_ == 0 && keptEndedBeforeStep_;
        }
        lastQuotedAwaited_ = quotedSent_ == quoted_.size();
    }

    // Whether the control connection libcurl holds to the server has ended (its server's end or
    // a reset waits to be read); none when libcurl holds no control connection. Nothing is read.
    std::optional<bool> heldControlEnded() const {
        const int saved = errno;
        std::optional<bool> ended;
        for (const curl_socket_t socket : live_) {
            const auto seen = peers_.find(socket);
            const std::optional<std::pair<QByteArray, int>> peer =
                seen != peers_.end() ? std::optional(seen->second) : peerOf(socket);
            if (!peer || peer->second != settings_.port) {
                continue;
            }
            char byte = 0;
            const ssize_t read = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            const bool open = read > 0 || (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            ended = ended.value_or(true) && !open;
        }
        errno = saved;
        return ended;
    }

    // A control connection to the server that libcurl still holds and the server has not closed.
    bool liveControlConnection() const {
        return heldControlEnded() == false;
    }

    // The connection kept from an earlier transfer has its server's end waiting to be read (or
    // was reset): the server closed it.
    bool keptControlConnectionEnded() const {
        return heldControlEnded() == true;
    }

    static size_t onListingData(char* data, size_t size, size_t count, void* self) {
        auto* c = static_cast<FtpConnection*>(self);
        c->listingBytes_ += static_cast<qint64>(size * count);
        if (c->listingBytes_ > kLongestListingBytes || c->listing_->size() > kMostListingEntries) {
            c->listingTooLong_ = true;
            return 0;
        }
        c->pendingLine_.append(data, static_cast<qsizetype>(size * count));
        qsizetype end = 0;
        while ((end = c->pendingLine_.indexOf('\n')) >= 0) {
            c->addListingLine(c->pendingLine_.left(end));
            c->pendingLine_.remove(0, end + 1);
        }
        return c->pendingLine_.size() > kLongestListingLine ? 0 : size * count;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* self) {
        auto* c = static_cast<FtpConnection*>(self);
        if (c->endSent_) {
            return 0;
        }
        // The file as it was when the upload began: bytes added since are not sent, and a file
        // cut short fails the upload.
        const qint64 wanted = std::min(static_cast<qint64>(size * count), c->total_ - c->given_);
        const qint64 read = wanted > 0 ? c->source_->read(buffer, wanted) : 0;
        if (read < 0) {
            return CURL_READFUNC_ABORT;
        }
        if (read == 0 && c->given_ < c->total_) {
            c->sourceShort_ = true;
            return CURL_READFUNC_ABORT;
        }
        c->given_ += read;
        if (read == 0 && c->sendEndOfFile()) {
            return CURL_READFUNC_PAUSE;
        }
        return static_cast<size_t>(read);
    }

    // At the file's end, every byte read is with the system already. libcurl would now wait for
    // the server's final reply without coming back to the event loop, while a slow server still
    // reads what the network holds (seconds of it: the server's system takes megabytes): the end
    // of the data goes to the server now instead, the transfer rests, and the control connection
    // is watched from the event loop until the reply is there, so that libcurl's wait finds it at
    // once. TLS data cannot be ended under libcurl's feet: there libcurl waits as before.
    // The time the server may still need after the last byte: its system takes in megabytes of
    // the file before the server reads them, and a slow server reads those for seconds before it
    // can answer. It gets the time to read what it may hold at a slow server's pace, within the
    // wait libcurl itself would allow; a short file gets next to none beyond the time-out.
    qint64 readingAllowanceMs() const {
        return std::min<qint64>(given_ * 1000 / kSlowestReadingBytesPerSecond,
                                kStoreReplySeconds * 1000);
    }

    bool sendEndOfFile() {
        if (settings_.secure || opened_.empty()) {
            return false;
        }
        const curl_socket_t data = opened_.back();
        const curl_socket_t control = controlSocket(data);
        if (control == CURL_SOCKET_BAD || ::shutdown(data, SHUT_WR) != 0) {
            return false;
        }
        endSent_ = true;
        controlSocket_ = control;
        dataSocket_ = data;
        unsentAtEnd_ = -1;
        // A resting transfer whose receiving rests too is not held to the least speed: the
        // server's last reading is no stall of ours.
        curl_easy_pause(easy_, CURLPAUSE_ALL);
        replyClock_.start();
        readingAllowanceMs_ = readingAllowanceMs();
        // A server that has read everything answers within a millisecond: the first looks come
        // soon, then every 10 ms.
        replyWatch_.setTimerType(Qt::PreciseTimer);
        replyWatch_.start(1);
        return true;
    }

    // The control connection beside the data connection `data`: the newest other socket of ours
    // that is connected to the same server on the control port; none when `data` is not a data
    // connection.
    curl_socket_t controlSocket(curl_socket_t data) const {
        const std::optional<std::pair<QByteArray, int>> server = peerOf(data);
        if (!server || server->second == settings_.port) {
            return CURL_SOCKET_BAD;
        }
        for (auto socket = opened_.rbegin() + 1; socket != opened_.rend(); ++socket) {
            const std::optional<std::pair<QByteArray, int>> peer = peerOf(*socket);
            if (peer && peer->first == server->first && peer->second == settings_.port) {
                return *socket;
            }
        }
        return CURL_SOCKET_BAD;
    }

    // The address and port a TCP socket is connected to.
    static std::optional<std::pair<QByteArray, int>> peerOf(curl_socket_t socket) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return std::nullopt;
        }
        if (address.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
            return std::pair{
                QByteArray(reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr),
                static_cast<int>(ntohs(in->sin_port))};
        }
        if (address.ss_family == AF_INET6) {
            const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
            return std::pair{
                QByteArray(reinterpret_cast<const char*>(&in->sin6_addr), sizeof in->sin6_addr),
                static_cast<int>(ntohs(in->sin6_port))};
        }
        return std::nullopt;
    }

    // Lets the transfer end once the server has said something on the control connection (or
    // closed it). The server may still be reading what the network holds: the time-out counts
    // from the last byte it took, and a server silent that long fails the upload here, without
    // handing the wait to libcurl, which would hold the thread.
    void watchStoreReply() {
        if (inAction_ || easy_ == nullptr) {
            return;
        }
        pollfd control{controlSocket_, POLLIN, 0};
        const bool replied = ::poll(&control, 1, 0) != 0;
        // Bytes not yet taken by the server's system: the time-out counts from the last of them.
        int unsent = 0;
        if (::ioctl(dataSocket_, SIOCOUTQ, &unsent) == 0 && unsent != unsentAtEnd_) {
            unsentAtEnd_ = unsent;
            replyClock_.restart();
        }
        const qint64 limitMs = settings_.timeoutSeconds > 0
                                   ? settings_.timeoutSeconds * 1000LL + readingAllowanceMs_
                                   : kNoLimitSeconds * 1000;
        if (!replied && replyClock_.elapsed() < limitMs) {
            replyWatch_.setInterval(std::min(replyWatch_.interval() * 2, kReplyWatchMs));
            return;
        }
        replyWatch_.stop();
        if (!replied) {
            noReplyAfterData_ = true;
            result_ = CURLE_OPERATION_TIMEDOUT;
            done_ = true;
            endWait();
            return;
        }
        curl_easy_pause(easy_, CURLPAUSE_CONT);
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
        auto* c = static_cast<FtpConnection*>(self);
        // libcurl waits for the server's answer to a stored file without returning to the event
        // loop, so the session end's signal is not read then: its flag, set by the signal
        // handler itself, cancels the transfer before the rename.
        if (platform::win::SessionEnd::ending()) {
            c->cancelled_ = true;
        }
        if (c->cancelled_ && !c->holdsCancel_) {
            return 1;
        }
        if (c->source_ != nullptr && sent != c->sentReported_ && sent < c->total_ &&
            c->progressClock_.elapsed() >= kProgressIntervalMs) {
            c->sentReported_ = sent;
            c->progressClock_.restart();
            const std::shared_ptr<bool> alive = c->alive_;
            emit c->owner_->progress(sent, c->total_);
            if (!*alive) {
                return 1;
            }
        }
        return c->cancelled_ && !c->holdsCancel_ ? 1 : 0;
    }

    FtpSession* owner_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    FtpSettings settings_;
    bool connected_ = false;
    QString current_;
    QString error_;
    FtpStatus lastStatus_ = FtpStatus::Ok;
    bool busy_ = false;
    bool cancelled_ = false;
    // The running call goes on after a cancel: it puts a published file back in place.
    bool holdsCancel_ = false;
    // Since the session end was first seen; invalid before.
    QElapsedTimer sessionEndClock_;
    // When the running step began, counted on that clock, and its end during a session end.
    qint64 heldStepStartMs_ = 0;
    QTimer heldDeadline_;
    bool heldTimeUp_ = false;
    bool done_ = false;
    bool inAction_ = false;
    CURLcode result_ = CURLE_OK;
    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    CURLU* url_ = nullptr;
    QTimer timer_;
    QTimer safetyTimer_;
    QTimer replyWatch_;
    QElapsedTimer replyClock_;
    // The sockets libcurl opened for us, oldest first.
    std::vector<curl_socket_t> opened_;
    // The sockets libcurl holds open.
    std::set<curl_socket_t> live_;
    // The peer of each open socket, as first seen.
    std::map<curl_socket_t, std::pair<QByteArray, int>> peers_;
    curl_socket_t controlSocket_ = CURL_SOCKET_BAD;
    curl_socket_t dataSocket_ = CURL_SOCKET_BAD;
    // The bytes of the upload the server had not taken when last looked at.
    int unsentAtEnd_ = -1;
    // The time after the last byte that the server's reading of what it holds may take.
    qint64 readingAllowanceMs_ = 0;
    // The server never answered after an upload's data.
    bool noReplyAfterData_ = false;
    // The sockets the running transfer opened, and whether it found the connection it kept from
    // an earlier one closed by the server before any reply.
    int socketsOpened_ = 0;
    bool keptConnectionClosed_ = false;
    // A refusal read from the control connection as it closed, and whether the server had
    // closed it since the call began.
    QByteArray lateReply_;
    bool controlClosed_ = false;
    // The data connection's end went to the server; the read callback has nothing more.
    bool endSent_ = false;
    std::map<curl_socket_t, Watch> sockets_;
    QEventLoop* loop_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    QList<QByteArray> replies_;
    // The commands given before the transfer, as sent (without the "*" that lets one fail), how
    // many of them have gone in order, whether the last one awaits its reply, and that reply.
    QList<QByteArray> quoted_;
    qsizetype quotedSent_ = 0;
    // The connection kept from the transfer before had ended when this step began, and the first
    // of the commands was written to it.
    bool keptEndedBeforeStep_ = false;
    bool firstSentToClosed_ = false;
    bool lastQuotedAwaited_ = false;
    QByteArray lastQuotedReply_;
    bool lastCommandWasRename_ = false;
    bool storeOpened_ = false;
    // The store command went out and the server has not refused it.
    bool storeSent_ = false;
    QByteArray authorities_;
    QList<FtpEntry>* listing_ = nullptr;
    qint64 listingBytes_ = 0;
    bool listingTooLong_ = false;
    QByteArray pendingLine_;
    QFile* source_ = nullptr;
    qint64 total_ = 0;
    qint64 given_ = 0;
    bool sourceShort_ = false;
    curl_off_t sentReported_ = -1;
    QElapsedTimer progressClock_;
};

FtpSession::FtpSession(QObject* parent)
    : QObject(parent)
    , connection_(std::make_unique<FtpConnection>(this)) {}

FtpSession::~FtpSession() = default;

FtpStatus FtpSession::connectTo(const FtpSettings& settings) {
    return connection_->connectTo(settings);
}

void FtpSession::disconnectFromServer() {
    connection_->disconnectFromServer();
}

bool FtpSession::isConnected() const {
    return connection_->isConnected();
}

FtpStatus FtpSession::changeFolder(const QString& folder) {
    return connection_->changeFolder(folder);
}

FtpStatus FtpSession::changeFolderAsGiven(const QString& text) {
    return connection_->changeFolderAsGiven(text);
}

QString FtpSession::currentFolder() const {
    return connection_->currentFolder();
}

FtpStatus FtpSession::listCurrentFolder(QList<FtpEntry>& entries) {
    return connection_->listCurrentFolder(entries);
}

FtpStatus FtpSession::upload(const QString& localFile, const QString& remoteName) {
    return connection_->upload(localFile, remoteName);
}

void FtpSession::cancel() {
    connection_->cancel();
}

QString FtpSession::lastError() const {
    return connection_->lastError();
}

} // namespace platform::ftp
