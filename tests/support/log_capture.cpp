/*
 * Reads the log lists that common::logControls() shares across the process and cuts their lines
 * down for comparing. logColumnsAndText drops the time, and logText builds on it to drop the
 * columns too. LogCapture keeps no copy: it clears the lists at both ends of its life and reads
 * them afresh at each question, so a second capture inside the first wipes the first one's lines.
 */
#include "log_capture.h"

#include "common/log_lists.h"

namespace testsupport {
namespace {

void clearLists() {
    common::LogControls& c = common::logControls();
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    c.ListeIncidents.Clear();
}

} // namespace

QStringList logListLines() {
    const common::LogControls& c = common::logControls();
    return c.ListeLogTemp + c.ListeLog;
}

QString logColumnsAndText(const QString& line) {
    const qsizetype at = line.indexOf(QStringLiteral(" :"));
    return at < 0 ? line : line.mid(at + 2);
}

QString logText(const QString& line) {
    const QString rest = logColumnsAndText(line);
    qsizetype at = 0;
    // Only three colons are passed, so a text keeps its own: "1: : :Err: x" gives "Err: x". With
    // fewer than three, the line comes back uncut after its time.
    for (int colon = 0; colon < 3; ++colon) {
        at = rest.indexOf(u':', at);
        if (at < 0) {
            return rest;
        }
        ++at;
    }
    return rest.mid(at);
}

QString logColumns(int16_t col1, int16_t col2, int16_t col3) {
    QString columns;
    for (const int16_t c : {col1, col2, col3}) {
        columns += (c < 0 ? QStringLiteral(" ") : QString::number(c)) + u':';
    }
    return columns;
}

LogCapture::LogCapture() {
    clearLists();
}

LogCapture::~LogCapture() {
    clearLists();
}

QStringList LogCapture::texts() const {
    QStringList texts;
    for (const QString& line : logListLines()) {
        texts << logText(line);
    }
    return texts;
}

QStringList LogCapture::lines() const {
    QStringList lines;
    for (const QString& line : logListLines()) {
        lines << logColumnsAndText(line);
    }
    return lines;
}

bool LogCapture::loggedAsIncident(const QString& text) const {
    for (const QString& line : common::logControls().ListeIncidents.lines()) {
        // The incident is compared trimmed, but the log lists must also hold the text exactly as
        // given.
        if (logText(line).trimmed() == text.trimmed() && texts().contains(text)) {
            return true;
        }
    }
    return false;
}

bool LogCapture::errorLogged() const {
    for (const QString& text : texts()) {
        if (text.trimmed().startsWith(QStringLiteral("Err:")) &&
            text.contains(QStringLiteral("Source:"))) {
            return true;
        }
    }
    return false;
}

} // namespace testsupport
