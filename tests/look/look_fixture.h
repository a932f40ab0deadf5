#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/log_lists.h"
#include "log_capture.h"
#include "look/lib_look.h"
#include "test_site.h"

namespace looktest {

// The error entries logged so far under a procedure ("Lib_Look:LookFenetre").
inline QStringList errorEntries(const QString& procedure) {
    QStringList entries;
    for (const QString& line : testsupport::logListLines()) {
        if (line.contains(QStringLiteral("Source:") + procedure + u':')) {
            entries << line;
        }
    }
    return entries;
}

// Every error entry logged so far.
inline QStringList allErrorEntries() {
    QStringList entries;
    for (const QString& line : testsupport::logListLines()) {
        if (testsupport::logText(line).startsWith(QStringLiteral("Err:"))) {
            entries << line;
        }
    }
    return entries;
}

inline void clearLog() {
    common::LogControls& c = common::logControls();
    c.ListeLog.clear();
    c.ListeLogTemp.clear();
    c.ListeIncidents.Clear();
}

// A private world with an empty log and the look values at their start.
class LookTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    static void reset() { clearLog(); }
};

} // namespace looktest
