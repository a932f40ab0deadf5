#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// Runs an outside checker or maker (ffmpeg, ffprobe, sox) and gives its standard output and
// error together; a missing tool or a failure fails the test, never skips it.
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAll().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAll());
}

// A tool's exit code (-1 when it crashed or did not end) and its two outputs apart, for checks
// that expect a failure or read one stream only.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs a tool whatever it answers; only a tool that cannot start fails the test.
inline ToolRun runToolApart(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun run;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " could not be started";
        return run;
    }
    p.waitForFinished(300000);
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace testsupport
