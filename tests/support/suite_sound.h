#pragma once

// The suite's own sound files, made by ffmpeg for tests of the conversions. A missing ffmpeg
// fails the test.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "outside_tool.h"

namespace testsupport {

// The suite's copy of a sound: MPEG-1 Layer II, 48 kHz, 256 kbit/s.
inline void makeS48(const QString& wav, const QString& s48) {
    using namespace Qt::StringLiterals;
    const ToolRun r = runToolApart(u"ffmpeg"_s, {u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s,
                                                 u"-i"_s, wav, u"-c:a"_s, u"mp2"_s, u"-b:a"_s,
                                                 u"256k"_s, u"-f"_s, u"mp2"_s, s48});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
}

} // namespace testsupport
