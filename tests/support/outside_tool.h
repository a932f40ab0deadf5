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

} // namespace testsupport
