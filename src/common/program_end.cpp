#include "common/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"

namespace Lib_Public {
namespace {

std::function<void()>& replacementEnd() {
    static std::function<void()> replacement;
    return replacement;
}

} // namespace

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
