#pragma once

// Sounds made by ffmpeg for the conversion tests, and the outside tools that check the results
// (ffprobe, ffmpeg's volumedetect, sox). A missing tool fails the test.
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "suite_sound.h"

namespace soundtest {

using namespace Qt::StringLiterals;

using testsupport::runToolApart;
using testsupport::ToolRun;

// Runs ffmpeg and expects success.
inline void ffmpeg(const QStringList& arguments) {
    const ToolRun r = runToolApart(
        u"ffmpeg"_s, QStringList{u"-nostdin"_s, u"-y"_s, u"-loglevel"_s, u"error"_s} + arguments);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
}

// A 48 kHz stereo WAV: `lead` s of `silence`, `tone` s of a 440 Hz sine at `amplitude`, then
// `tail` s of `silence` (an ffmpeg expression of t: "0" is digital silence).
inline void makeSound(const QString& native, double lead = 2, double tone = 6, double tail = 2,
                      double amplitude = 0.25119, const QString& silence = u"0"_s) {
    const QString e = u"if(between(t,%1,%2),%3*sin(2*PI*440*t),%4)"_s.arg(lead)
                          .arg(lead + tone)
                          .arg(amplitude)
                          .arg(silence);
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"aevalsrc=exprs='%1|%1':s=48000:d=%2"_s.arg(e).arg(lead + tone + tail), u"-c:a"_s,
            u"pcm_s16le"_s, native});
}

using testsupport::makeS48;

// The first audio stream as ffprobe gives it: codec_name, sample_rate, channels, bit_rate.
inline QMap<QString, QString> probe(const QString& native) {
    const ToolRun r = runToolApart(
        u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
                       u"stream=codec_name,sample_rate,channels,bit_rate"_s, u"-of"_s,
                       u"default=nw=1"_s, native});
    QMap<QString, QString> fields;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        fields[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    return fields;
}

inline double duration(const QString& native) {
    const ToolRun r =
        runToolApart(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s,
                                    u"-of"_s, u"csv=p=0"_s, native});
    return r.out.trimmed().toDouble();
}

struct Volume {
    double max = 0;
    double mean = 0;
};
// ffmpeg's volumedetect over the whole sound.
inline Volume volume(const QString& native) {
    const ToolRun r =
        runToolApart(u"ffmpeg"_s, {u"-nostdin"_s, u"-hide_banner"_s, u"-i"_s, native, u"-af"_s,
                                   u"volumedetect"_s, u"-f"_s, u"null"_s, u"-"_s});
    Volume v;
    static const QRegularExpression maxRe(uR"(max_volume: (-?[\d.]+) dB)"_s);
    static const QRegularExpression meanRe(uR"(mean_volume: (-?[\d.]+) dB)"_s);
    const auto m = maxRe.match(r.err);
    const auto n = meanRe.match(r.err);
    EXPECT_TRUE(m.hasMatch() && n.hasMatch()) << r.err.toStdString();
    v.max = m.captured(1).toDouble();
    v.mean = n.captured(1).toDouble();
    return v;
}

// The RMS level in dB of a stretch of a WAV, by sox's stats.
inline double soxRmsDb(const QString& wav, double from, double length) {
    const ToolRun r = runToolApart(u"sox"_s, {wav, u"-n"_s, u"trim"_s, QString::number(from),
                                              QString::number(length), u"stats"_s});
    static const QRegularExpression re(uR"(RMS lev dB\s+(-?[\d.]+))"_s);
    const auto m = re.match(r.err);
    EXPECT_TRUE(m.hasMatch()) << r.err.toStdString();
    return m.captured(1).toDouble();
}

} // namespace soundtest
