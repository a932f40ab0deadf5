// The rules of a published file's replacement, step by step, against a scripted connection: which
// commands go, which of them run through a cancel, and what the caller is told.
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/ftp/ftp_replacement.h"
#include "qt_print.h"

using platform::ftp::FtpCommands;
using platform::ftp::FtpEntry;
using platform::ftp::FtpStatus;
using platform::ftp::ReplacementLink;
using platform::ftp::StepHold;
using platform::ftp::StepOutcome;

namespace {

using Script = QList<std::pair<QString, StepOutcome>>;

// A connection whose steps end as the test says: the first scripted outcome of a step's commands
// ("RNFR /f.part; RNTO /f") is used up by it; any other step succeeds.
class ScriptedLink : public ReplacementLink {
public:
    Script outcomes;
    // The step after which a cancel comes (empty: none).
    QString cancelAfter;
    QStringList steps;
    QStringList notices;
    bool cancelled_ = false;

    std::optional<StepOutcome> step(const FtpCommands& commands, StepHold hold) override {
        QStringList parts;
        for (const auto& [verb, argument] : commands) {
            parts << verb + u' ' + argument;
        }
        const QString key = parts.join(QStringLiteral("; "));
        steps << key + (hold == StepHold::ThroughCancel ? QStringLiteral(" [held]") : QString());
        StepOutcome outcome;
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i].first == key) {
                outcome = outcomes.takeAt(i).second;
                break;
            }
        }
        if (key == cancelAfter) {
            cancelled_ = true;
        }
        return outcome;
    }
    void notice(const QString& text) override { notices << text; }
    bool cancelled() const override { return cancelled_; }
};

StepOutcome refused(int code, const QString& text, bool renameStarted = false) {
    return {FtpStatus::ServerRefused, code, renameStarted, QString::number(code) + u' ' + text};
}

const QString kIn = QStringLiteral("RNFR /f.xml.part; RNTO /f.xml");
const QString kClear = QStringLiteral("DELE /f.xml.previous");
const QString kAside = QStringLiteral("RNFR /f.xml; RNTO /f.xml.previous");
const QString kBack = QStringLiteral("RNFR /f.xml.previous; RNTO /f.xml");
const QString kSize = QStringLiteral("TYPE I; SIZE /f.xml.previous");

} // namespace

TEST(FtpReplacementRules, EachStepAndWhatTheCallerIsTold) {
    struct Case {
        const char* name;
        Script outcomes;
        QString cancelAfter;
        QStringList steps;
        FtpStatus status;
        QString error;
        QStringList notices;
    };
    const StepOutcome refusedOver = refused(553, QStringLiteral("Destination file exists."), true);
    const StepOutcome noSuchFile = refused(550, QStringLiteral("No such file."));
    const StepOutcome silentAside{FtpStatus::TimedOut, 350, true, QStringLiteral("Timeout")};
    const StepOutcome cutByEnd{FtpStatus::Cancelled, 350, true,
                               QStringLiteral("The session ended first")};
    const QString held = QStringLiteral(" [held]");
    const Case cases[] = {
        {"renamed at once", {}, {}, {kIn}, FtpStatus::Ok, {}, {}},
        {"the temporary file refused (no 350): no replacement",
         {{kIn, refused(550, QStringLiteral("No such file."))}},
         {},
         {kIn},
         FtpStatus::ServerRefused,
         QStringLiteral("550 No such file."),
         {}},
        {"refused over a file: aside, in, older one deleted",
         {{kIn, refusedOver}, {kClear, noSuchFile}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {}},
        {"the older one cannot move: the first refusal",
         {{kIn, refusedOver}, {kAside, refused(553, QStringLiteral("Cannot rename."), true)}},
         {},
         {kIn, kClear, kAside + held},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists."),
         {}},
        {"a leftover the server keeps: the incident names it",
         {{kIn, refusedOver},
          {kClear, refused(550, QStringLiteral("Permission denied."))},
          {kAside, refused(553, QStringLiteral("Could not create file."), true)},
          {kSize, StepOutcome{FtpStatus::Ok, 213, false, {}}}},
         {},
         {kIn, kClear, kAside + held, kSize},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists. (/f.xml.previous is on the server and could "
                        "not be deleted: 550 Permission denied.)"),
         {}},
        {"the aside unanswered: the new file goes in all the same",
         {{kIn, refusedOver}, {kAside, silentAside}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {}},
        {"the new one refused: the older one back",
         {{kIn, refusedOver}, {kIn, refusedOver}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kBack + held},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists."),
         {}},
        {"the older one cannot come back: the incident says where it waits",
         {{kIn, refusedOver},
          {kIn, refusedOver},
          {kBack, refused(550, QStringLiteral("Gone."), true)}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kBack + held},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists. (the older file waits under the name "
                        "/f.xml.previous: 550 Gone.)"),
         {}},
        {"the older one not deleted: said, and the replacement stands",
         {{kIn, refusedOver},
          {kClear, noSuchFile},
          {kClear, refused(550, QStringLiteral("Permission denied."))}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {QStringLiteral("The older file could not be deleted: /f.xml.previous: 550 Permission "
                         "denied.")}},
        {"a cancel before the aside: nothing moves",
         {{kIn, refusedOver}},
         kClear,
         {kIn, kClear},
         FtpStatus::Cancelled,
         {},
         {}},
        {"a cancel during the aside: the new file still goes in",
         {{kIn, refusedOver}},
         kAside,
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Cancelled,
         QStringLiteral("Operation cancelled"),
         {}},
        {"the session's end cuts the aside: the new file still goes in",
         {{kIn, refusedOver}, {kAside, cutByEnd}},
         kAside,
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Cancelled,
         QStringLiteral("Operation cancelled"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        link.outcomes = c.outcomes;
        link.cancelAfter = c.cancelAfter;
        const std::optional<platform::ftp::ReplacementEnd> end = platform::ftp::replaceFile(
            link, QStringLiteral("/f.xml.part"), QStringLiteral("/f.xml"));
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(link.steps, c.steps);
        EXPECT_EQ(end->status, c.status);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(end->error, c.error);
        }
        EXPECT_EQ(link.notices, c.notices);
    }
}

// Only a file named "<name>.previous" with no "<name>" beside it gets its name back.
TEST(FtpReplacementRules, OnlyAFileLeftAsideWithoutItsNameIsPutBack) {
    const auto file = [](const QString& name, bool folder = false) {
        FtpEntry e;
        e.name = name;
        e.isFolder = folder;
        return e;
    };
    ScriptedLink link;
    link.outcomes.append({QStringLiteral("RNFR /f/b.jpg.previous; RNTO /f/b.jpg"),
                          refused(550, QStringLiteral("Permission denied."), true)});
    const QList<FtpEntry> entries{
        file(QStringLiteral("a.xml.previous")),   file(QStringLiteral("b.jpg.previous")),
        file(QStringLiteral("c.mp3.previous")),   file(QStringLiteral("c.mp3")),
        file(QStringLiteral("d.previous"), true), file(QStringLiteral(".previous")),
        file(QStringLiteral("e.mp3.part"))};
    ASSERT_TRUE(platform::ftp::putBackLeftAside(link, QStringLiteral("/f"), entries));
    EXPECT_EQ(link.steps, (QStringList{QStringLiteral("RNFR /f/a.xml.previous; RNTO /f/a.xml"),
                                       QStringLiteral("RNFR /f/b.jpg.previous; RNTO /f/b.jpg")}));
    EXPECT_EQ(link.notices,
              (QStringList{QStringLiteral("A file left aside got its name back: /f/a.xml"),
                           QStringLiteral("A file left aside could not get its name back: "
                                          "/f/b.jpg.previous: 550 Permission denied.")}));
}
