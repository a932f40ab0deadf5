#pragma once

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include "common/lib_public_erreurs.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"
#include "test_site.h"

namespace testsupport {

// A test world whose log folder exists, whose clock reads 15 March 2024 14:03:07.042 and whose
// computer has been up one hour, with the options window loaded; the test site starts every
// module, the log included, fresh.
class LogTest : public TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    static inline const QString kLogFolder = QStringLiteral("C:\\AudioLog\\Histo_TK7_Feedmill\\");
    // What starts each line of the day file's header block.
    static inline const QString kFiller = QStringLiteral("==:==:==:====:=:=:=:");

    void SetUp() override {
        QDir().mkpath(site.native(kLogFolder));
        Lib_Public::PbSDossierLog = kLogFolder;
        Lib_Public::PbBFrmSetupCharge = true;
        seams.set(&platform::win::clock::setNowSource, [this] { return now; });
        seams.set(&platform::win::clock::setUptimeSource, [this] { return uptime; });
    }

    // The log and the error record as at start, for a test that runs several cases.
    static void resetLog() {
        common::resetLogState();
        Lib_Public::resetErrorRecord();
        Lib_Public::PbBFermetureEnCours = false;
    }

    static void flush() {
        QString date;
        Lib_Public::TraceLogForce(common::logControls().ListeLog, date, false);
    }

    QByteArray dayFile(const QString& date = QStringLiteral("20240315")) const {
        return site.readFile(kLogFolder + date + QStringLiteral(".Log"));
    }

    // The day file's lines as text, without their CR LF.
    QStringList dayLines(const QString& date = QStringLiteral("20240315")) const {
        QStringList lines = QString::fromLatin1(dayFile(date)).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    // The lines that follow the header blocks.
    QStringList loggedLines(const QString& date = QStringLiteral("20240315")) const {
        QStringList out;
        for (const QString& l : dayLines(date)) {
            if (!l.startsWith(QStringLiteral("==:"))) {
                out << l;
            }
        }
        return out;
    }

    QDateTime now{QDate(2024, 3, 15), QTime(14, 3, 7, 42)};
    int64_t uptime = 3'600'000;
};

} // namespace testsupport
