/*
 * Lets a test read what was logged while its LogCapture exists. Making one empties the shared log
 * and incident lists, and destroying it empties them again, so two must not overlap. The queries
 * read the lists afresh on each call.
 */
#include "log_capture.h"

#include "common/log_lists.h"

namespace {

struct Captured {
    bool incident = false;
    QString text;
};

// A log line is "time :col1:col2:col3:text".
QString textOf(const QString& line) {
    qsizetype at = line.indexOf(QStringLiteral(" :"));
    if (at < 0) {
        return line;
    }
    // Starting at the colon after the blank skips those inside the time. In "10:20:30 :a:b:c:Nom:
    // x" the fourth colon from there is the one before Nom, and later ones stay in the text.
    at += 1;
    for (int colon = 0; colon < 4 && at >= 0; ++colon) {
        at = line.indexOf(u':', at) + (colon < 3 ? 1 : 0);
    }
    return at >= 0 ? line.mid(at + 1) : line;
}

void start() {
    common::LogControls& c = common::logControls();
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    c.ListeIncidents.Clear();
}

void stop() {
    start();
}

QList<Captured> lines() {
    const common::LogControls& c = common::logControls();
    QStringList incidents;
    for (const QString& line : c.ListeIncidents.lines()) {
        incidents << textOf(line);
    }
    QList<Captured> result;
    for (const QString& line : c.ListeLog + c.ListeLogTemp) {
        const QString text = textOf(line);
        // Incidents are matched by text, so every line with the same text as an incident is
        // marked.
        result.append({incidents.contains(text.trimmed()), text});
    }
    return result;
}

} // namespace

LogCapture::LogCapture() {
    start();
}

LogCapture::~LogCapture() {
    stop();
}

QStringList LogCapture::texts() const {
    QStringList texts;
    for (const Captured& c : lines()) {
        texts << c.text;
    }
    return texts;
}

bool LogCapture::loggedAsIncident(const QString& text) const {
    for (const Captured& c : lines()) {
        // Outer blanks count here, as the logged text is compared untrimmed.
        if (c.incident && c.text == text) {
            return true;
        }
    }
    return false;
}

bool LogCapture::errorLogged() const {
    for (const Captured& c : lines()) {
        if (c.text.trimmed().startsWith(QStringLiteral("Err:")) &&
            c.text.contains(QStringLiteral("Source:"))) {
            return true;
        }
    }
    return false;
}
