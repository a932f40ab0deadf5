#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "platform/ftp/ftp_session.h"

// How a whole temporary file takes the name of a published file on a server that may refuse to
// rename over a file, and how a published file left aside by a cut connection gets its name back.
// The published file leaves its name only for the moment between two renames, and from the moment
// it may have left, the steps that bring a file back under the name run whatever cancel comes.
// Only the names being sent are looked at: a folder may be shared with a web site or another
// station, whose "<name>.previous" files are none of ours, and its size never matters.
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
    // The code of the server's reply to the step's last command, or of the last reply it sent in
    // the step when that command got none (a refusal that stopped the step before it); 0 when
    // none came.
    int lastReplyCode = 0;
    // A "350" came: the server took the RNFR of the step.
    bool renameStarted = false;
    QString error;
    // That reply itself, as an error text would show it (a command that may fail without
    // failing the step still has its reply here).
    QString lastReply;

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
    // The account and server the connection works on ("user@host:port"), so that a folder that
    // cannot be looked at is said once per folder and run, not at every upload.
    [[nodiscard]] virtual QString account() const = 0;
};

struct ReplacementEnd {
    FtpStatus status = FtpStatus::Ok;
    QString error;
    // The server took the rename of the temporary file onto the name (its RNFR) and never
    // answered the rename itself: it may have run.
    bool renameUnanswered = false;
};

// The name a published file has while its replacement takes its place.
[[nodiscard]] QString asideNameOf(const QString& target);

// What stands aside of a name about to be sent, once the heal has looked.
enum class AsideLeft {
    // No "<name>.previous" on the server.
    None,
    // A "<name>.previous" stays (beside its name, or it could not get the name back): it goes
    // once the new file has taken the name.
    Stays,
    // The server could not say.
    Unknown,
};

// Before `target` (absolute) is sent: a "<target>.previous" with no "<target>", as a replacement
// of that name cut short leaves it, is renamed back to its name. The server is asked about these
// two names only (SIZE, or MLST where SIZE is not understood), never for a folder's listing, and
// nothing is renamed onto a name the server has or may have. A folder the server cannot answer
// for is said once per account, folder and run. None when the session went away meanwhile.
[[nodiscard]] std::optional<AsideLeft> putBackOwnAside(ReplacementLink& link,
                                                       const QString& target);

// Forgets which folders were said unchecked or keeping an older file, so that they are said
// again (the tests' reset).
void forgetFoldersSaid();

// Renames the whole temporary file `part` onto `target` (absolute paths). Where the server
// refuses to rename over the file there, that file is first renamed aside ("<target>.previous"),
// the new one renamed in, and the older one deleted; where the new one cannot take the name, the
// older one is put back. An aside that stayed from before (`left`) is deleted once the new file
// has the name; where the heal found none, none is deleted before the move aside. An older file
// the server would not delete is said once per account, folder and run. The error is the
// server's own reply to the refused rename, and it names a "<target>.previous" only when the
// server has one. None when the session went away meanwhile.
[[nodiscard]] std::optional<ReplacementEnd> replaceFile(ReplacementLink& link, const QString& part,
                                                        const QString& target,
                                                        AsideLeft left = AsideLeft::None);

} // namespace platform::ftp
