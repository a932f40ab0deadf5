#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "platform/ftp/ftp_session.h"

namespace testsupport {

// The ways the test server can misbehave; all off by default.
struct FtpServerOptions {
    bool readOnly = false;
    qint64 uploadBytesPerSecond = 0;
    // The data connections' receive buffer in bytes, fixed (0: the system's own, which grows
    // as it likes). What an upload holds in flight then no longer depends on the machine: with
    // kSmallWindow, a few hundred kilobytes, so the client's progress follows the server's
    // reading; with a megabyte, the server still has seconds of reading after the last byte.
    qint64 dataReceiveBuffer = 0;
    static constexpr qint64 kSmallWindow = 8192;
    qint64 stopReadingAfterBytes = 0;
    int breakListingAfterLines = 0;
    bool refuseStore = false;
    // RNTO onto an existing file is refused, as some servers do.
    bool noRenameOver = false;
    // Explicit TLS required on control and data, with a certificate of an authority of its own.
    bool tls = false;
    // The disk is full once uploads have written this many bytes: the write fails with ENOSPC,
    // the server answers 426 and the partial file stays.
    qint64 diskBytes = 0;
    // The server listens on a free port under this number (0: any port the system gives); a
    // show's port field holds a signed 16-bit number.
    int portBelow = 0;
};

// A pyftpdlib server on 127.0.0.1 for one test: its own port, user, password and home folder in
// a temporary folder, its debug log in a file. It ends with the object.
class FtpServer {
public:
    explicit FtpServer(const FtpServerOptions& options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    [[nodiscard]] bool started() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    // The native folder the user sees as "/".
    [[nodiscard]] QString home() const;
    // The authority that signed the server's certificate (TLS only).
    [[nodiscard]] QString authorityFile() const;
    // Everything the server logged so far: commands received, replies, connections.
    [[nodiscard]] QString log() const;
    // Settings that log in as the test user, with a time-out of `timeoutSeconds`.
    [[nodiscard]] platform::ftp::FtpSettings settings(int timeoutSeconds = 10) const;
    [[nodiscard]] static QString user() { return QStringLiteral("podcaster"); }
    [[nodiscard]] static QString password() { return QStringLiteral("s3cret-Pass"); }
    // The faults the server shows from its next command on, replacing those set before; an empty
    // object makes it good again. Keys (tests/support/ftp_server.py says more): "silent_on" (a
    // list of commands never answered), "silent_after_data", "keep_bytes", "refuse_store_suffix"
    // with "refuse_store_reply", "rename_part_code", "refuse_size", "endless_listing",
    // "fail_store_after" with "fail_store_reply" (and "fail_store_suffix": only a name ending
    // so), "close_control_after" (and "close_control_suffix"), "silent_on_suffix" (a command
    // never answered when its argument ends so), and the timed ones that `timedFault` makes:
    // "delay_reply", "run_late", "away_after"; "close_after" (a list of the same entries without
    // seconds: the command is answered, then the control connection closes),
    // "close_unanswered_after" and "reset_unanswered_after" (the command runs unanswered, then
    // the control connection closes, or is reset). Also
    // "close_control_after_store" and "close_control_on_opening" (a suffix: the control
    // connection closes right after the reply opening the store of a name ending so), each with
    // "refuse_connections_after_close" (no new connection once it closed; a reply's text instead
    // of true: each new connection gets that reply once it closed), "no_rename_over"
    // (as the option, while set), "refuse_mlst", "hold_reading_after" (a file being stored is
    // read up to that many bytes, then not at all until the fault is taken away), and
    // "greet_with" (every new connection gets that reply, "421 Too many connections", and is
    // closed); "refuse_size" may give the refusal's text.
    void setFaults(const QJsonObject& faults);
    // One entry of a timed fault list: `command` whose argument ends with `suffix` (any argument
    // when empty), `seconds` long; only the `nth` such command when it is above 0.
    [[nodiscard]] static QJsonObject timedFault(const QString& command, double seconds,
                                                const QString& suffix = {}, int nth = 0);
    // Ends the server process now: its port refuses connections from then on.
    void stop();

    // Ends the server at once (SIGKILL), as a crash or a pulled cable would; its folder stays.
    void kill();

    // The arguments of every `command` ("STOR", "RNTO"...) that a server log shows received, in
    // order.
    [[nodiscard]] static QStringList commandArguments(const QString& log, const QString& command);

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

} // namespace testsupport
