#pragma once

#include <QString>
#include <QStringList>

// The log lines written while it lives, as (incident flag, text) pairs, oldest first.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts logged, without time and columns.
    QStringList texts() const;
    bool logged(const QString& text) const { return texts().contains(text); }
    bool loggedAsIncident(const QString& text) const;
    // True when an error entry (a failed step of some procedure) was logged.
    bool errorLogged() const;
};
