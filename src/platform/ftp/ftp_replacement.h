#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "platform/ftp/ftp_entry.h"
#include "platform/ftp/ftp_session.h"

// How a whole temporary file takes the name of a published file on a server that may refuse to
// rename over a file, and how a published file left aside by a cut connection gets its name back.
// The published file leaves its name only for the moment between two renames, and from the moment
// it may have left, the steps that bring a file back under the name run whatever cancel comes.
namespace platform::ftp {

// Commands sent together, each a verb and its argument; a verb starting with "*" may fail
// without failing the step.
using FtpCommands = QList<std::pair<QString, QString>>;

// Whether a step stops at a cancel or runs through it.
enum class StepHold {
    // A cancel (or a session end) stops the step, or keeps it from starting.
    UntilCancel,
    // A cancel does not stop the step: it gets the connection's time-out; during a session end
    // it gets a share of the few seconds the end allows.
    ThroughCancel,
};

// How a step ended, as the connection saw it.
struct StepOutcome {
    FtpStatus status = FtpStatus::Ok;
    // The code of the last reply the server sent in the step; 0 when none came.
    int lastReplyCode = 0;
    // A "350" came: the server took the RNFR of the step.
    bool renameStarted = false;
    QString error;

    // The server refused a command of the step with a reply of its own, so the command did not
    // run; otherwise a failed step may or may not have run its last command.
    [[nodiscard]] bool refusedByServer() const {
        return status != FtpStatus::Ok && lastReplyCode >= 400;
    }
};

// What the replacement needs of a connection.
class ReplacementLink {
public:
    virtual ~ReplacementLink() = default;
    // Runs the commands as one step; none when the session went away meanwhile.
    virtual std::optional<StepOutcome> step(const FtpCommands& commands, StepHold hold) = 0;
    // Something worth the log that fails nothing (a leftover the server would not delete).
    virtual void notice(const QString& text) = 0;
    // A cancel or a session end came.
    [[nodiscard]] virtual bool cancelled() const = 0;
};

struct ReplacementEnd {
    FtpStatus status = FtpStatus::Ok;
    QString error;
};

// The name a published file has while its replacement takes its place.
[[nodiscard]] QString asideNameOf(const QString& target);

// Renames the whole temporary file `part` onto `target` (absolute paths). Where the server
// refuses to rename over the file there, that file is first renamed aside ("<target>.previous"),
// the new one renamed in, and the older one deleted; where the new one cannot take the name, the
// older one is put back. The error is the server's own reply to the refused rename. None when the
// session went away meanwhile.
[[nodiscard]] std::optional<ReplacementEnd> replaceFile(ReplacementLink& link, const QString& part,
                                                        const QString& target);

// The files of `folder` (absolute) named "<name>.previous" with no "<name>" beside them, as a
// replacement cut short leaves them: each is renamed back to its name. False when the session
// went away meanwhile.
[[nodiscard]] bool putBackLeftAside(ReplacementLink& link, const QString& folder,
                                    const QList<FtpEntry>& entries);

} // namespace platform::ftp
