// The rules of a published file's replacement, step by step, against a scripted connection: which
// commands go, which of them run through a cancel, and what the caller is told.
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/ftp/ftp_replacement.h"
#include "qt_print.h"

using platform::ftp::AsideLeft;
using platform::ftp::FtpCommands;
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
    // The order counts when the same commands are scripted twice: with two kIn entries, the first
    // answers the first attempt and the second answers the retry after the aside.
    Script outcomes;
    // The step after which a cancel comes (empty: none).
    QString cancelAfter;
    // One text per step, in the order asked. The tests compare the whole list, so an extra,
    // missing or reordered step fails them.
    QStringList steps;
    QStringList notices;
    bool cancelled_ = false;
    QString account_ = QStringLiteral("user@host:21");

    // Turns the commands into one text, looks up its outcome and records it. The hold goes into
    // the recorded step but not into the key, so a script need not say whether a step is held. An
    // outcome is returned on each path, which is why the tests can require a result from the
    // functions they call.
    std::optional<StepOutcome> step(const FtpCommands& commands, StepHold hold) override {
        QStringList parts;
        for (const auto& [verb, argument] : commands) {
            // The '*' of a command that may fail is part of the verb, so it shows up in the key,
            // as in "*SIZE /f.xml".
            parts << verb + u' ' + argument;
        }
        const QString key = parts.join(QStringLiteral("; "));
        steps << key + (hold == StepHold::ThroughCancel ? QStringLiteral(" [held]") : QString());
        StepOutcome outcome;
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            if (outcomes[i].first == key) {
                // Taken out of the script, so the same commands sent again meet the next matching
                // entry, or succeed if none is left.
                outcome = outcomes.takeAt(i).second;
                break;
            }
        }
        // The cancel comes once the outcome is chosen: this step still ends as scripted, and the
        // code under test sees the cancel when it next asks cancelled(). It stays set from then
        // on.
        if (key == cancelAfter) {
            cancelled_ = true;
        }
        return outcome;
    }
    void notice(const QString& text) override { notices << text; }
    bool cancelled() const override { return cancelled_; }
    QString account() const override { return account_; }
};

// A refusal that fails the step. With renameStarted true, RNFR was accepted and the refusal came
// at RNTO, so it concerns the new name; with false, the source itself was refused. The same text
// serves as the error and as the last reply.
StepOutcome refused(int code, const QString& text, bool renameStarted = false) {
    return {FtpStatus::ServerRefused, code, renameStarted, QString::number(code) + u' ' + text,
            QString::number(code) + u' ' + text};
}

// These texts must match the keys ScriptedLink builds, character for character. One that differs
// would leave its scripted outcome unused, and the step would succeed instead.
const QString kIn = QStringLiteral("RNFR /f.xml.part; RNTO /f.xml");
const QString kClear = QStringLiteral("DELE /f.xml.previous");
const QString kAside = QStringLiteral("RNFR /f.xml; RNTO /f.xml.previous");
// The reverse of kAside: it gives the older file its published name again.
const QString kBack = QStringLiteral("RNFR /f.xml.previous; RNTO /f.xml");
// Without the '*', a refused SIZE fails the step. This form is expected after an aside that
// failed, to learn whether a leftover holds the name.
const QString kSizePrevious = QStringLiteral("TYPE I; SIZE /f.xml.previous");
// A look at a name: the command may fail without failing the step.
const QString kLook = QStringLiteral("TYPE I; *SIZE /f.xml.previous");
const QString kLookName = QStringLiteral("TYPE I; *SIZE /f.xml");
// The second way to look at a name, expected when the server does not implement SIZE.
const QString kFacts = QStringLiteral("*MLST /f.xml.previous");
const QString kFactsName = QStringLiteral("*MLST /f.xml");

// A step whose last command got this reply without failing the step.
StepOutcome replied(int code, const QString& text) {
    // The status is Ok and the error is empty, so the code under test can tell a missing file from
    // a present one by the reply alone.
    return {FtpStatus::Ok, code, false, {}, QString::number(code) + u' ' + text};
}
const StepOutcome kThere = replied(213, QStringLiteral("5000"));
const StepOutcome kNotThere = replied(550, QStringLiteral("No such file."));

} // namespace

// Each row runs replaceFile from /f.xml.part to /f.xml on a fresh link. The first kIn is a plain
// rename; a refusal at RNTO opens the longer way: older file aside, new file in, older file
// deleted, or put back if the new one is refused again.
TEST(FtpReplacementRules, EachStepAndWhatTheCallerIsTold) {
    struct Case {
        const char* name;
        Script outcomes;
        // The text of a step without the held mark, since it is compared with the key and not with
        // the recorded step.
        QString cancelAfter;
        QStringList steps;
        FtpStatus status;
        QString error;
        QStringList notices;
        // What is known of /f.xml.previous before the call. With None, no deletion comes before
        // the aside. With Stays or Unknown, a refused rename is followed by kClear first, as a
        // leftover could block the aside. With Stays, a rename that works at once is followed by
        // kClear too.
        AsideLeft left = AsideLeft::None;
    };
    // RNFR got through and RNTO was refused, which is the case that starts the aside. The rows
    // with a 550 at RNFR end after one step instead.
    const StepOutcome refusedOver = refused(553, QStringLiteral("Destination file exists."), true);
    const StepOutcome noSuchFile = refused(550, QStringLiteral("No such file."));
    // RNFR got its 350 and then nothing came back, so the server may or may not have moved the
    // older file. The row that uses it expects the new file to be sent in regardless.
    const StepOutcome silentAside{FtpStatus::TimedOut, 350, true, QStringLiteral("Timeout"), {}};
    // The same open state as silentAside, but ended by the session and not by a time-out. The
    // steps expected are those of a cancel during the aside.
    const StepOutcome cutByEnd{
        FtpStatus::Cancelled, 350, true, QStringLiteral("The session ended first"), {}};
    // Marks the steps that a cancel must not stop: the aside, and the rename-in, put-back or
    // deletion after it. The first rename, a deletion before the aside and the looks at a name go
    // without it.
    const QString held = QStringLiteral(" [held]");
    // Traced for "refused over a file": kIn uses up its 553, kAside has no entry and succeeds, the
    // second kIn finds the script empty and succeeds, then kClear deletes the older file. In the
    // cancel rows, one after the early kClear stops with nothing moved, while one after kAside
    // lets the remaining steps run and still reports Cancelled.
    const Case cases[] = {
        {"renamed at once", {}, {}, {kIn}, FtpStatus::Ok, {}, {}},
        {"renamed over the name: an aside that stayed beside it goes",
         {},
         {},
         {kIn, kClear},
         FtpStatus::Ok,
         {},
         {},
         AsideLeft::Stays},
        {"renamed over the name: an aside the server keeps is said",
         {{kClear, refused(550, QStringLiteral("Permission denied."))}, {kLook, kThere}},
         {},
         {kIn, kClear, kLook},
         FtpStatus::Ok,
         {},
         {QStringLiteral("The older file could not be deleted: /f.xml.previous: 550 Permission "
                         "denied.")},
         AsideLeft::Stays},
        {"the new file refused: an aside that stayed is kept",
         {{kIn, refused(550, QStringLiteral("No such file."))}},
         {},
         {kIn},
         FtpStatus::ServerRefused,
         QStringLiteral("550 No such file."),
         {},
         AsideLeft::Stays},
        {"the temporary file refused (no 350): no replacement",
         {{kIn, refused(550, QStringLiteral("No such file."))}},
         {},
         {kIn},
         FtpStatus::ServerRefused,
         QStringLiteral("550 No such file."),
         {}},
        {"refused over a file: aside, in, older one deleted",
         {{kIn, refusedOver}},
         {},
         {kIn, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {}},
        {"refused over a file, the heal unanswered: a leftover is deleted first",
         {{kIn, refusedOver}, {kClear, noSuchFile}},
         {},
         {kIn, kClear, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {},
         AsideLeft::Unknown},
        {"the older one cannot move: the first refusal",
         {{kIn, refusedOver}, {kAside, refused(553, QStringLiteral("Cannot rename."), true)}},
         {},
         {kIn, kAside + held},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists."),
         {}},
        {"a leftover the server keeps: the incident names it",
         {{kIn, refusedOver},
          {kClear, refused(550, QStringLiteral("Permission denied."))},
          {kAside, refused(553, QStringLiteral("Could not create file."), true)},
          {kSizePrevious, StepOutcome{FtpStatus::Ok, 213, false, {}, {}}}},
         {},
         {kIn, kClear, kAside + held, kSizePrevious},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists. (/f.xml.previous is on the server and could "
                        "not be deleted: 550 Permission denied.)"),
         {},
         AsideLeft::Stays},
        {"the aside unanswered: the new file goes in all the same",
         {{kIn, refusedOver}, {kAside, silentAside}},
         {},
         {kIn, kAside + held, kIn + held, kClear + held},
         FtpStatus::Ok,
         {},
         {}},
        {"the new one refused: the older one back",
         {{kIn, refusedOver}, {kIn, refusedOver}},
         {},
         {kIn, kAside + held, kIn + held, kBack + held},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists."),
         {}},
        {"the older one cannot come back: the incident says where it waits",
         {{kIn, refusedOver},
          {kIn, refusedOver},
          {kBack, refused(553, QStringLiteral("Cannot rename."), true)},
          {kLook, kThere}},
         {},
         {kIn, kAside + held, kIn + held, kBack + held, kLook},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists. (the older file waits under the name "
                        "/f.xml.previous: 553 Cannot rename.)"),
         {}},
        {"the older one taken by another sender: the incident names no aside",
         {{kIn, refusedOver},
          {kIn, refusedOver},
          {kBack, refused(550, QStringLiteral("Gone."))},
          {kLook, kNotThere}},
         {},
         {kIn, kAside + held, kIn + held, kBack + held, kLook},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists."),
         {}},
        {"the older one's place unknown: the incident says it may wait",
         {{kIn, refusedOver},
          {kIn, refusedOver},
          {kBack, refused(553, QStringLiteral("Cannot rename."), true)},
          {kLook, {FtpStatus::TimedOut, 0, false, QStringLiteral("Timeout"), {}}}},
         {},
         {kIn, kAside + held, kIn + held, kBack + held, kLook},
         FtpStatus::ServerRefused,
         QStringLiteral("553 Destination file exists. (the older file may wait under the name "
                        "/f.xml.previous: 553 Cannot rename.)"),
         {}},
        {"the older one not deleted: said, and the replacement stands",
         {{kIn, refusedOver},
          {kClear, refused(550, QStringLiteral("Permission denied."))},
          {kLook, kThere}},
         {},
         {kIn, kAside + held, kIn + held, kClear + held, kLook},
         FtpStatus::Ok,
         {},
         {QStringLiteral("The older file could not be deleted: /f.xml.previous: 550 Permission "
                         "denied.")}},
        {"the older one deleted by another sender: nothing said",
         {{kIn, refusedOver}, {kClear, noSuchFile}, {kLook, kNotThere}},
         {},
         {kIn, kAside + held, kIn + held, kClear + held, kLook},
         FtpStatus::Ok,
         {},
         {}},
        {"a cancel before the aside: nothing moves",
         {{kIn, refusedOver}},
         kClear,
         {kIn, kClear},
         FtpStatus::Cancelled,
         {},
         {},
         AsideLeft::Unknown},
        {"a cancel during the aside: the new file still goes in",
         {{kIn, refusedOver}},
         kAside,
         {kIn, kAside + held, kIn + held, kClear + held},
         FtpStatus::Cancelled,
         QStringLiteral("Operation cancelled"),
         {}},
        {"the session's end cuts the aside: the new file still goes in",
         {{kIn, refusedOver}, {kAside, cutByEnd}},
         kAside,
         {kIn, kAside + held, kIn + held, kClear + held},
         FtpStatus::Cancelled,
         QStringLiteral("Operation cancelled"),
         {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        // An older file the server keeps is said once per account, folder and run.
        link.account_ = QStringLiteral("steps%1@host:21").arg(++row);
        link.outcomes = c.outcomes;
        link.cancelAfter = c.cancelAfter;
        const std::optional<platform::ftp::ReplacementEnd> end = platform::ftp::replaceFile(
            link, QStringLiteral("/f.xml.part"), QStringLiteral("/f.xml"), c.left);
        // Ends the test before the lines below read through an empty optional.
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(link.steps, c.steps);
        EXPECT_EQ(end->status, c.status);
        // An empty error in a row means the text is not compared, as in the rows that end Ok and
        // the one cancelled before the aside.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(end->error, c.error);
        }
        EXPECT_EQ(link.notices, c.notices);
    }
}

// Before a name is sent, its own "<name>.previous" gets the name back when the server has no
// "<name>": the server is asked about those two names only, nothing goes onto a name it has or
// may have, and what is said is what the server shows.
TEST(FtpReplacementRules, OnlyTheNameBeingSentGetsItsAsideBack) {
    struct Case {
        const char* name;
        Script outcomes;
        QString cancelAfter;
        QStringList steps;
        // Has no default, unlike in the table above: here it is the result being tested, so each
        // row states it.
        AsideLeft left;
        QStringList notices;
    };
    // In this table a missing file is a reply to a look that may fail, so the step's status stays
    // Ok. The put-back is not such a look, and its rows script a real refusal.
    const StepOutcome noSuchFile = kNotThere;
    // As the answer to SIZE this says nothing about the file, so MLST is expected next.
    const StepOutcome notImplemented = replied(502, QStringLiteral("Command not implemented."));
    const StepOutcome notUnderstood = replied(500, QStringLiteral("Command not understood."));
    // No reply at all, hence code 0. The name may exist, so nothing may be renamed onto it, and
    // the result is Unknown.
    const StepOutcome silent{FtpStatus::TimedOut, 0, false, QStringLiteral("Timeout"), {}};
    const QString gotBack = QStringLiteral("A file left aside got its name back: /f.xml");
    // Ends where the server's own reply is added. The "/" is the folder of /f.xml, as the message
    // speaks of the folder and not of the file.
    const QString unchecked =
        QStringLiteral("The folder could not be checked for a file left aside: /: ");
    // The aside is looked at first, and the name only if the aside is there; kBack follows only
    // when the name is missing. After a refused put-back the aside is looked at again, so kLook is
    // scripted twice: the second answer decides between Stays with a notice and None without one.
    const Case cases[] = {
        {"nothing aside", {{kLook, noSuchFile}}, {}, {kLook}, AsideLeft::None, {}},
        {"aside without its name: back",
         {{kLook, kThere}, {kLookName, noSuchFile}},
         {},
         {kLook, kLookName, kBack},
         AsideLeft::None,
         {gotBack}},
        {"aside beside its name: nothing renamed, it goes after the replacement",
         {{kLook, kThere}, {kLookName, kThere}},
         {},
         {kLook, kLookName},
         AsideLeft::Stays,
         {}},
        {"SIZE not implemented: MLST answers",
         {{kLook, notImplemented},
          {kFacts, kThere},
          {kLookName, notImplemented},
          {kFactsName, noSuchFile}},
         {},
         {kLook, kFacts, kLookName, kFactsName, kBack},
         AsideLeft::None,
         {gotBack}},
        {"neither understood: said, nothing renamed",
         {{kLook, notImplemented}, {kFacts, notUnderstood}},
         {},
         {kLook, kFacts},
         AsideLeft::Unknown,
         {unchecked + QStringLiteral("500 Command not understood.")}},
        {"the name unanswered: nothing goes onto it, nothing said of the folder",
         {{kLook, kThere}, {kLookName, silent}},
         {},
         {kLook, kLookName},
         AsideLeft::Unknown,
         {}},
        {"the name's look refused: said, nothing goes onto it",
         {{kLook, kThere}, {kLookName, refused(530, QStringLiteral("Not logged in."))}},
         {},
         {kLook, kLookName},
         AsideLeft::Unknown,
         {unchecked + QStringLiteral("530 Not logged in.")}},
        {"the put-back refused, the file still aside: said",
         {{kLook, kThere},
          {kLookName, noSuchFile},
          {kBack, refused(553, QStringLiteral("Cannot rename."), true)},
          {kLook, kThere}},
         {},
         {kLook, kLookName, kBack, kLook},
         AsideLeft::Stays,
         {QStringLiteral("A file left aside could not get its name back: /f.xml.previous: 553 "
                         "Cannot rename.")}},
        {"the put-back refused, the file gone meanwhile: nothing said",
         {{kLook, kThere},
          {kLookName, noSuchFile},
          {kBack, refused(550, QStringLiteral("No such file."))},
          {kLook, noSuchFile}},
         {},
         {kLook, kLookName, kBack, kLook},
         AsideLeft::None,
         {}},
        {"a cancel during the look: nothing renamed, nothing said",
         {{kLook, {FtpStatus::Cancelled, 0, false, QStringLiteral("Operation cancelled"), {}}}},
         kLook,
         {kLook},
         AsideLeft::Unknown,
         {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLink link;
        // A folder that cannot be checked is said once per account, folder and run.
        link.account_ = QStringLiteral("rules%1@host:21").arg(++row);
        link.outcomes = c.outcomes;
        link.cancelAfter = c.cancelAfter;
        // The value has the type that replaceFile takes as its last argument, so what is learned
        // here can steer the replacement that follows.
        const std::optional<AsideLeft> left =
            platform::ftp::putBackOwnAside(link, QStringLiteral("/f.xml"));
        ASSERT_TRUE(left.has_value());
        EXPECT_EQ(link.steps, c.steps);
        EXPECT_EQ(*left, c.left);
        EXPECT_EQ(link.notices, c.notices);
    }
}

// A folder the server cannot answer for is said once per account and folder in a run, whatever
// the uploads and connections that follow; another folder or account is said again.
TEST(FtpReplacementRules, AFolderThatCannotBeCheckedIsSaidOnce) {
    // Given to both SIZE and MLST below, which leaves no way to look at the name and so leads to
    // the notice.
    const StepOutcome notImplemented = replied(502, QStringLiteral("Command not implemented."));
    // Each call makes a new link, as a new connection would, and returns how many notices it got.
    // Whatever keeps a later call quiet must therefore outlive the link.
    const auto look = [&](const QString& account, const QString& target) {
        ScriptedLink link;
        link.account_ = account;
        const QString aside = target + QStringLiteral(".previous");
        // Built in the form ScriptedLink gives its keys. The looks at the target itself are not
        // scripted, since none is expected once the aside cannot be checked.
        link.outcomes = {{QStringLiteral("TYPE I; *SIZE ") + aside, notImplemented},
                         {QStringLiteral("*MLST ") + aside, notImplemented}};
        // An expectation and not an assertion, because a lambda that returns a value cannot hold
        // gtest's ASSERT macros. An empty optional compares unequal and fails here as well.
        EXPECT_EQ(platform::ftp::putBackOwnAside(link, target), AsideLeft::Unknown);
        return link.notices.size();
    };
    // Must differ from the "steps" and "rules" accounts above: what was said lasts for the run, so
    // a shared account and folder could turn the first expected 1 into 0.
    const QString account = QStringLiteral("once@host:21");
    EXPECT_EQ(look(account, QStringLiteral("/a/x.mp3")), 1);
    // Another file in a folder already reported, so the folder counts and not the file's name.
    EXPECT_EQ(look(account, QStringLiteral("/a/y.xml")), 0);
    EXPECT_EQ(look(account, QStringLiteral("/a/x.mp3")), 0);
    // The account is the same but the folder is new, so it is reported again.
    EXPECT_EQ(look(account, QStringLiteral("/b/x.mp3")), 1);
    // The folder and file of the first call under another account: the account is part of what is
    // remembered.
    EXPECT_EQ(look(QStringLiteral("other@host:21"), QStringLiteral("/a/x.mp3")), 1);
}
