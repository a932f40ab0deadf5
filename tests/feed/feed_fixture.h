#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "../records/podcast_rows.h"
#include "../records/started_program.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/flux.h"
#include "platform/btrieve/btrcall.h"

namespace feedtest {

namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;
using namespace Qt::StringLiterals;

using recordstest::addEpisode;
using recordstest::addImage;
using recordstest::addShow;
using recordstest::call;

// Runs Debian's Python (the one with the distribution's feed modules) on a script; the exit
// code and what it printed. A missing interpreter or module fails the test that asks.
struct PythonResult {
    int exitCode = -1;
    QString out;
    QString err;
};
inline PythonResult runPython(const QString& script, const QStringList& arguments = {}) {
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + arguments);
    if (!p.waitForFinished(60000)) {
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The program started on the demo site, with the three podcast files emptied for the test's
// own records and a fresh feed record.
class FeedTest : public recordstest::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        for (const int16_t f : {43, 44, 45}) {
            recordstest::emptyFile(f);
        }
        feed::resetFeedRecord();
        recordstest::clearLog();
        questions.clear();
    }
    void TearDown() override {
        StartedProgram::TearDown();
        feed::resetFeedRecord();
    }

    // Every text the log, the incidents and the boxes received since the test began.
    QStringList seenTexts() const {
        return questions + common::logControls().ListeLog + common::logControls().ListeLogTemp +
               common::logControls().ListeIncidents.lines();
    }
};

} // namespace feedtest
