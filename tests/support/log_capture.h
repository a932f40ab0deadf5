#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The one reader of the log lists. A log line is "HH:MM:SS:mmm :c1:c2:c3:text".

// The lines in the log lists (the lines kept while the options window is away, then the others).
QStringList logListLines();
// A line without its time and " :": "c1:c2:c3:text".
QString logColumnsAndText(const QString& line);
// A line's text alone.
QString logText(const QString& line);
// "c1:c2:c3:" as the log writes the columns (-1 a blank), for comparing with logColumnsAndText.
QString logColumns(int16_t col1, int16_t col2 = -1, int16_t col3 = -1);

// The log lines written while it lives; the lists start empty.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts logged, without time and columns.
    QStringList texts() const;
    // The lines logged, without time: "c1:c2:c3:text".
    QStringList lines() const;
    bool logged(const QString& text) const { return texts().contains(text); }
    bool loggedAsIncident(const QString& text) const;
    // True when an error entry (a failed step of some procedure) was logged.
    bool errorLogged() const;
};

} // namespace testsupport
