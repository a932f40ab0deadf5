#include "platform/ftp/ftp_replacement.h"

#include <QSet>

#include "platform/ftp/ftp_names.h"

namespace platform::ftp {

namespace {

const QString kAsideSuffix = QStringLiteral(".previous");

ReplacementEnd failed(FtpStatus status, const QString& text) {
    return {status, text};
}

} // namespace

QString asideNameOf(const QString& target) {
    return target + kAsideSuffix;
}

std::optional<ReplacementEnd> replaceFile(ReplacementLink& link, const QString& part,
                                          const QString& target) {
    std::optional<StepOutcome> done = link.step(
        {{QStringLiteral("RNFR"), part}, {QStringLiteral("RNTO"), target}}, StepHold::UntilCancel);
    if (!done) {
        return std::nullopt;
    }
    // Only a refusal of the rename itself (the RNFR taken, the RNTO refused) may come from a
    // file already under the name.
    if (done->status == FtpStatus::Ok || !done->renameStarted || !done->refusedByServer()) {
        return ReplacementEnd{done->status, done->error};
    }
    const ReplacementEnd refusal{done->status, done->error};
    const QString aside = asideNameOf(target);
    // A leftover of an earlier replacement would keep the published file from moving aside.
    const std::optional<StepOutcome> cleared =
        link.step({{QStringLiteral("DELE"), aside}}, StepHold::UntilCancel);
    if (!cleared) {
        return std::nullopt;
    }
    if (cleared->status == FtpStatus::Cancelled || link.cancelled()) {
        return failed(FtpStatus::Cancelled, cleared->error);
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
        if (cleared->status == FtpStatus::Ok) {
            return refusal;
        }
        // Servers answer SIZE in binary mode only.
        const std::optional<StepOutcome> left = link.step(
            {{QStringLiteral("TYPE"), QStringLiteral("I")}, {QStringLiteral("SIZE"), aside}},
            StepHold::UntilCancel);
        if (!left) {
            return std::nullopt;
        }
        if (left->status != FtpStatus::Ok) {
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
        const std::optional<StepOutcome> dropped =
            link.step({{QStringLiteral("DELE"), aside}}, StepHold::ThroughCancel);
        if (!dropped) {
            return std::nullopt;
        }
        if (dropped->status != FtpStatus::Ok && dropped->status != FtpStatus::Cancelled) {
            link.notice(QStringLiteral("The older file could not be deleted: ") + aside +
                        QStringLiteral(": ") + dropped->error);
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
        return failed(second.status, second.error +
                                         QStringLiteral(" (the older file waits under the name ") +
                                         aside + QStringLiteral(": ") + back->error + u')');
    }
    return second;
}

bool putBackLeftAside(ReplacementLink& link, const QString& folder,
                      const QList<FtpEntry>& entries) {
    QSet<QString> names;
    for (const FtpEntry& entry : entries) {
        names.insert(entry.name);
    }
    for (const FtpEntry& entry : entries) {
        if (entry.isFolder || !entry.name.endsWith(kAsideSuffix) ||
            entry.name.size() == kAsideSuffix.size()) {
            continue;
        }
        const QString name = entry.name.chopped(kAsideSuffix.size());
        if (names.contains(name) || !isCommandSafe(entry.name)) {
            continue;
        }
        const QString aside = absolutePath(folder, entry.name);
        const QString target = absolutePath(folder, name);
        const std::optional<StepOutcome> back =
            link.step({{QStringLiteral("RNFR"), aside}, {QStringLiteral("RNTO"), target}},
                      StepHold::UntilCancel);
        if (!back) {
            return false;
        }
        if (back->status == FtpStatus::Cancelled) {
            return true;
        }
        link.notice(back->status == FtpStatus::Ok
                        ? QStringLiteral("A file left aside got its name back: ") + target
                        : QStringLiteral("A file left aside could not get its name back: ") +
                              aside + QStringLiteral(": ") + back->error);
        names.insert(name);
    }
    return true;
}

} // namespace platform::ftp
