#include "platform/ftp/ftp_replacement.h"

#include <QSet>

#include "platform/ftp/ftp_names.h"

namespace platform::ftp {

namespace {

const QString kAsideSuffix = QStringLiteral(".previous");

ReplacementEnd failed(FtpStatus status, const QString& text) {
    return {status, text};
}

// What the server holds under a path, as far as it can say.
enum class Presence { There, Absent, Unknown };

struct Look {
    Presence presence = Presence::Unknown;
    // The server's reply when it could not say.
    QString why;
    // The server answered: no reply at all (a connection lost or refused) says nothing of the
    // folder, and the upload that follows fails on its own.
    bool answered = true;
};

// Replies that say the command itself is not known or not taken, as opposed to 550 for a name
// the server does not have.
bool notUnderstood(int code) {
    return code == 500 || code == 501 || code == 502 || code == 504;
}

// Whether the server answered a failed look at a name: not where it refused the connection
// ("421 Too many connections") or the login, nor where no reply came at all.
bool answeredForTheName(const StepOutcome& step) {
    return step.refusedByServer() && step.status != FtpStatus::CouldNotConnect &&
           step.status != FtpStatus::LoginDenied;
}

// What a SIZE or MLST reply says of a name; none when the command is not understood. The
// command may fail without failing the step (a failed step would cost the connection).
std::optional<Look> lookOf(const StepOutcome& step) {
    if (step.status != FtpStatus::Ok) {
        return Look{Presence::Unknown, step.error, answeredForTheName(step)};
    }
    const int code = step.lastReplyCode;
    if (code >= 200 && code < 300) {
        return Look{Presence::There, {}, true};
    }
    if (code == 550) {
        return Look{Presence::Absent, {}, true};
    }
    if (notUnderstood(code)) {
        return std::nullopt;
    }
    return Look{Presence::Unknown, step.lastReply, true};
}

// Whether the server has a file under `path` (absolute): SIZE, or MLST where SIZE is not
// understood; none when the session went away meanwhile. A folder answers SIZE with 550, as a
// missing name does: neither is a file of ours.
std::optional<Look> lookAt(ReplacementLink& link, const QString& path) {
    // Servers answer SIZE in binary mode only.
    const std::optional<StepOutcome> size =
        link.step({{QStringLiteral("TYPE"), QStringLiteral("I")}, {QStringLiteral("*SIZE"), path}},
                  StepHold::UntilCancel);
    if (!size) {
        return std::nullopt;
    }
    if (const std::optional<Look> look = lookOf(*size)) {
        return look;
    }
    const std::optional<StepOutcome> facts =
        link.step({{QStringLiteral("*MLST"), path}}, StepHold::UntilCancel);
    if (!facts) {
        return std::nullopt;
    }
    return lookOf(*facts).value_or(Look{Presence::Unknown, facts->lastReply, true});
}

// What is said once per account, folder and run, as every upload into the folder would say it
// again: a folder whose names the server cannot answer for, and one where the server keeps an
// older file it would not delete.
enum class FolderWord { Unchecked, OlderFileKept };

QSet<QString>& foldersSaid() {
    static QSet<QString> said;
    return said;
}

QString folderKey(ReplacementLink& link, const QString& target, FolderWord word) {
    return QString::number(static_cast<int>(word)) + u'|' + link.account() + u'|' +
           folderOf(target);
}

bool saidAlready(ReplacementLink& link, const QString& target, FolderWord word) {
    return foldersSaid().contains(folderKey(link, target, word));
}

void sayOnce(ReplacementLink& link, const QString& target, FolderWord word, const QString& text) {
    QSet<QString>& said = foldersSaid();
    const QString key = folderKey(link, target, word);
    if (said.contains(key)) {
        return;
    }
    said.insert(key);
    link.notice(text);
}

void sayUnchecked(ReplacementLink& link, const QString& target, const Look& look) {
    if (!look.answered) {
        return;
    }
    sayOnce(link, target, FolderWord::Unchecked,
            QStringLiteral("The folder could not be checked for a file left aside: ") +
                folderOf(target) + QStringLiteral(": ") + look.why);
}

// The older file left aside by a failed step, said only as far as the server shows it: another
// sender may have taken it meanwhile. Empty when the server does not have it.
std::optional<QString> whereTheOlderFileWaits(ReplacementLink& link, const QString& aside,
                                              const QString& why) {
    // After a cancel nothing more is asked: the file may be there.
    const std::optional<Look> look = link.cancelled() ? std::optional(Look{}) : lookAt(link, aside);
    if (!look) {
        return std::nullopt;
    }
    switch (look->presence) {
    case Presence::There:
        return QStringLiteral(" (the older file waits under the name ") + aside +
               QStringLiteral(": ") + why + u')';
    case Presence::Unknown:
        return QStringLiteral(" (the older file may wait under the name ") + aside +
               QStringLiteral(": ") + why + u')';
    case Presence::Absent:
        break;
    }
    return QString();
}

// Deletes the older file once the new one has the name; says so when the server keeps it.
// False when the session went away meanwhile.
bool dropOlder(ReplacementLink& link, const QString& aside, StepHold hold) {
    const std::optional<StepOutcome> dropped = link.step({{QStringLiteral("DELE"), aside}}, hold);
    if (!dropped) {
        return false;
    }
    // Only the server's own refusal says the folder keeps older files: a deletion lost with the
    // connection is said each time, and hides no refusal that comes later in the run.
    const bool refused = answeredForTheName(*dropped);
    if (dropped->status == FtpStatus::Ok || dropped->status == FtpStatus::Cancelled ||
        (refused && saidAlready(link, aside, FolderWord::OlderFileKept))) {
        return true;
    }
    // After a cancel nothing more is asked: the file may be there.
    const std::optional<Look> left = link.cancelled() ? std::optional(Look{}) : lookAt(link, aside);
    if (!left) {
        return false;
    }
    if (left->presence != Presence::Absent) {
        const QString text = QStringLiteral("The older file could not be deleted: ") + aside +
                             QStringLiteral(": ") + dropped->error;
        if (refused) {
            sayOnce(link, aside, FolderWord::OlderFileKept, text);
        } else {
            link.notice(text);
        }
    }
    return true;
}

} // namespace

QString asideNameOf(const QString& target) {
    return target + kAsideSuffix;
}

std::optional<ReplacementEnd> replaceFile(ReplacementLink& link, const QString& part,
                                          const QString& target, AsideLeft left) {
    std::optional<StepOutcome> done = link.step(
        {{QStringLiteral("RNFR"), part}, {QStringLiteral("RNTO"), target}}, StepHold::UntilCancel);
    if (!done) {
        return std::nullopt;
    }
    const QString aside = asideNameOf(target);
    // A server that renames over a file never needs the aside: one that stayed from a cut
    // replacement goes now that the new file, whole, has the name.
    if (done->status == FtpStatus::Ok && left == AsideLeft::Stays) {
        if (!dropOlder(link, aside, StepHold::UntilCancel)) {
            return std::nullopt;
        }
        return ReplacementEnd{};
    }
    // Only a refusal of the rename itself (the RNFR taken, the RNTO refused) may come from a
    // file already under the name.
    if (done->status == FtpStatus::Ok || !done->renameStarted || !done->refusedByServer()) {
        const bool unanswered = done->status != FtpStatus::Ok &&
                                done->status != FtpStatus::Cancelled && done->renameStarted &&
                                !done->refusedByServer();
        return ReplacementEnd{done->status, done->error, unanswered};
    }
    const ReplacementEnd refusal{done->status, done->error};
    // A leftover of an earlier replacement would keep the published file from moving aside. The
    // heal has just asked the server about it: where there was none, nothing is deleted.
    std::optional<StepOutcome> cleared;
    if (left != AsideLeft::None) {
        cleared = link.step({{QStringLiteral("DELE"), aside}}, StepHold::UntilCancel);
        if (!cleared) {
            return std::nullopt;
        }
    }
    if ((cleared && cleared->status == FtpStatus::Cancelled) || link.cancelled()) {
        return failed(FtpStatus::Cancelled,
                      cleared ? cleared->error : QStringLiteral("Operation cancelled"));
    }

    // From the RNFR of the published file on, it may be away from its name: every step that
    // follows runs whatever cancel comes.
    const std::optional<StepOutcome> moved =
        link.step({{QStringLiteral("RNFR"), target}, {QStringLiteral("RNTO"), aside}},
                  StepHold::ThroughCancel);
    if (!moved) {
        return std::nullopt;
    }
    if (moved->refusedByServer()) {
        // The published file did not move: the first refusal says why, and a leftover that the
        // server would not delete says what keeps it in place.
        if (!cleared || cleared->status == FtpStatus::Ok) {
            return refusal;
        }
        // Servers answer SIZE in binary mode only.
        const std::optional<StepOutcome> leftover = link.step(
            {{QStringLiteral("TYPE"), QStringLiteral("I")}, {QStringLiteral("SIZE"), aside}},
            StepHold::UntilCancel);
        if (!leftover) {
            return std::nullopt;
        }
        if (leftover->status != FtpStatus::Ok) {
            return refusal;
        }
        return failed(refusal.status, refusal.error + QStringLiteral(" (") + aside +
                                          QStringLiteral(" is on the server and could not be "
                                                         "deleted: ") +
                                          cleared->error + u')');
    }
    // Moved, or unknown (no reply in time): the new file goes in either way. Where the older one
    // is still under its name the rename is refused, and nothing is lost.
    const bool movedAside = moved->status == FtpStatus::Ok;
    const std::optional<StepOutcome> renamed =
        link.step({{QStringLiteral("RNFR"), part}, {QStringLiteral("RNTO"), target}},
                  StepHold::ThroughCancel);
    if (!renamed) {
        return std::nullopt;
    }
    if (renamed->status == FtpStatus::Ok) {
        if (!dropOlder(link, aside, StepHold::ThroughCancel)) {
            return std::nullopt;
        }
        if (link.cancelled()) {
            return failed(FtpStatus::Cancelled, QStringLiteral("Operation cancelled"));
        }
        return ReplacementEnd{};
    }
    const ReplacementEnd second{renamed->status, renamed->error};
    const std::optional<StepOutcome> back =
        link.step({{QStringLiteral("RNFR"), aside}, {QStringLiteral("RNTO"), target}},
                  StepHold::ThroughCancel);
    if (!back) {
        return std::nullopt;
    }
    if (back->status != FtpStatus::Ok && movedAside) {
        const std::optional<QString> waits = whereTheOlderFileWaits(link, aside, back->error);
        if (!waits) {
            return std::nullopt;
        }
        return failed(second.status, second.error + *waits);
    }
    return second;
}

void forgetFoldersSaid() {
    foldersSaid().clear();
}

std::optional<AsideLeft> putBackOwnAside(ReplacementLink& link, const QString& target) {
    const QString aside = asideNameOf(target);
    const std::optional<Look> set = lookAt(link, aside);
    if (!set) {
        return std::nullopt;
    }
    if (link.cancelled()) {
        return AsideLeft::Unknown;
    }
    if (set->presence == Presence::Absent) {
        return AsideLeft::None;
    }
    if (set->presence == Presence::Unknown) {
        sayUnchecked(link, target, *set);
        return AsideLeft::Unknown;
    }
    // Never onto a name the server has, or may have: another sender's new file, say.
    const std::optional<Look> named = lookAt(link, target);
    if (!named) {
        return std::nullopt;
    }
    if (link.cancelled()) {
        return AsideLeft::Unknown;
    }
    if (named->presence == Presence::There) {
        return AsideLeft::Stays;
    }
    if (named->presence == Presence::Unknown) {
        sayUnchecked(link, target, *named);
        return AsideLeft::Unknown;
    }
    const std::optional<StepOutcome> back = link.step(
        {{QStringLiteral("RNFR"), aside}, {QStringLiteral("RNTO"), target}}, StepHold::UntilCancel);
    if (!back) {
        return std::nullopt;
    }
    if (back->status == FtpStatus::Ok) {
        link.notice(QStringLiteral("A file left aside got its name back: ") + target);
        return AsideLeft::None;
    }
    if (back->status == FtpStatus::Cancelled || link.cancelled()) {
        return AsideLeft::Unknown;
    }
    // Said only when the file is still there: another sender may have put it back meanwhile.
    const std::optional<Look> still = lookAt(link, aside);
    if (!still) {
        return std::nullopt;
    }
    if (still->presence == Presence::Absent) {
        return AsideLeft::None;
    }
    link.notice(QStringLiteral("A file left aside could not get its name back: ") + aside +
                QStringLiteral(": ") + back->error);
    return AsideLeft::Stays;
}

} // namespace platform::ftp
