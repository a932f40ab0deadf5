#pragma once

#include <QString>
#include <QStringList>

#include "common/log_lists.h"

namespace testsupport {

// Starts each test with empty log lists.
inline void clearLog() {
    common::logControls().ListeLog.clear();
    common::logControls().ListeLogTemp.clear();
    common::logControls().ListeIncidents.Clear();
}

// The error entries logged under `procedure` ("Module:Procedure"; empty: any) since the log was
// cleared. Every error entry is an incident, and the incidents list keeps it after the log lines
// have gone to the day file.
inline QStringList errorEntries(const QString& procedure = QString()) {
    QStringList entries;
    for (const QString& line : common::logControls().ListeIncidents.lines()) {
        if (line.contains(QStringLiteral("Err:")) &&
            (procedure.isEmpty() || line.contains(QStringLiteral("Source:") + procedure + u':'))) {
            entries << line;
        }
    }
    return entries;
}

} // namespace testsupport
