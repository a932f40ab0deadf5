#include "common/program_end.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"

namespace Lib_Public {
namespace {

std::function<void()>& replacementEnd() {
    static std::function<void()> replacement;
    return replacement;
}

std::vector<EndNote*>& livingNotes() {
    static std::vector<EndNote*> notes;
    return notes;
}

} // namespace

EndNote::EndNote(std::function<void()> note)
    : m_note(std::move(note)) {
    livingNotes().push_back(this);
}

EndNote::~EndNote() {
    std::erase(livingNotes(), this);
}

void EndNote::runAll() {
    // A note may end its own work and so drop its note: each is looked for again before it runs.
    const std::vector<EndNote*> notes = livingNotes();
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        if (std::ranges::find(livingNotes(), *it) != livingNotes().end() && (*it)->m_note) {
            (*it)->m_note();
        }
    }
}

namespace {

QtMessageHandler g_outerMessageHandler = nullptr;

void endOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt's X11 platform says this, then calls exit(): the notes and the log's last write run
    // here, while everything they use still lives.
    static bool ended = false;
    if (type == QtWarningMsg && !ended &&
        message.startsWith(QStringLiteral("The X11 connection broke"))) {
        ended = true;
        EndNote::runAll();
        writeLogAtEnd();
    }
    if (g_outerMessageHandler != nullptr) {
        g_outerMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    }
}

} // namespace

void installEndOnLostDisplay() {
    static bool installed = false;
    if (!std::exchange(installed, true)) {
        g_outerMessageHandler = qInstallMessageHandler(endOnLostDisplay);
    }
}

void setEndProgramNowForTests(std::function<void()> replacement) {
    replacementEnd() = std::move(replacement);
}

void writeLogAtEnd() {
    common::LogControls& c = common::logControls();
    common::beginLogEnd();
    // Every line logged so far, in the order logged: before the options window loaded they wait
    // in the temporary list, after it loaded in the log list.
    QStringList lines;
    if (Lib_Public::PbBFrmSetupCharge) {
        lines = c.ListeLogTemp + c.ListeLog;
    } else {
        lines = c.ListeLog + c.ListeLogTemp;
    }
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    QString date;
    Lib_Public::TraceLogForce(lines, date, false);
    // Lines logged while writing (advices, the entry of a failed write) go out too.
    lines = c.ListeLog + c.ListeLogTemp;
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    if (!lines.isEmpty()) {
        date.clear();
        Lib_Public::TraceLogForce(lines, date, false);
    }
    // What could not reach a day file at least reaches the standard error, and the next start
    // says in the day file how many lines went there.
    const QStringList left = common::keptLogLines() + c.ListeLog + c.ListeLogTemp;
    for (const QString& line : left) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    common::recordLogLinesSentToStandardError(left.size());
}

void endProgramNow(int code) {
    EndNote::runAll();
    writeLogAtEnd();
    if (replacementEnd()) {
        replacementEnd()();
        return;
    }
    std::fflush(nullptr);
    // No static destructors: the program may end from deep inside a call.
    std::quick_exit(code);
}

} // namespace Lib_Public
