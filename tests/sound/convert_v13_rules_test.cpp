// The command-line converter's arguments from plain effect settings, and the incident each way a
// run can end gives.
#include <csignal>

#include <gtest/gtest.h>

#include "sound/convert_v13.h"

using namespace Qt::StringLiterals;

namespace {

// Checks two functions without starting a process: one turns effect settings into the converter's
// argument list, the other turns the facts of a finished run into an incident text, empty on
// success. Each case copies or builds a base value and changes a few fields, so a different result
// comes from those fields. List comparisons also cover the order: the two files, the effects, then
// format, rate, bit rate and channels.
const QStringList kFiles{u"-infile=D:\\Sons\\a.s48"_s, u"-outfile=C:\\Out\\a.mp3"_s};

QStringList arguments(const sound::ConversionEffects& e, const QString& format = u"mp3"_s) {
    return sound::argumentsV13(e, format, 44100, 128, u"D:\\Sons\\a.s48"_s, u"C:\\Out\\a.mp3"_s);
}

TEST(ArgumentsV13, EffectsNumberedFromOneTrimFirst) {
    const QStringList tail{u"-convert_to=mp3 (Lame)"_s, u"-freq=44100"_s, u"-b=128"_s, u"-c=2"_s};
    sound::ConversionEffects none;
    none.silenceDb = u"-50"_s;
    EXPECT_EQ(arguments(none), kFiles + tail);

    // The switches name the ends that are kept: cutEnd drops -noend, while cutStart, still false,
    // leaves -nobegin in the text.
    sound::ConversionEffects trim = none;
    trim.trim = true;
    trim.cutEnd = true;
    trim.threshold = u"100"_s;
    const QString trimText = u"-dspeffect1=Trim Silence= -nobegin -dbsilence={qt}-50{qt} "
                             "-threshold={qt}100{qt}"_s;
    EXPECT_EQ(arguments(trim), kFiles + QStringList(trimText) + tail);

    // This copy keeps cutEnd from the trim case, so adding cutStart removes the last of the two
    // end switches. Mode 2 comes out as "adapt", and normalisation takes number 2 because trimming
    // holds number 1.
    sound::ConversionEffects both = trim;
    both.digitalSilence = true;
    both.cutStart = true;
    both.normalise = true;
    both.mode = 2;
    both.maxAmplitude = u"98"_s;
    both.desiredDb = -3;
    both.fixed = 4;
    const QStringList effects{u"-dspeffect1=Trim Silence= -digsilence -dbsilence={qt}-50{qt} "
                              "-threshold={qt}100{qt}"_s,
                              u"-dspeffect2=Volume Normalize= -mode={qt}adapt{qt} "
                              "-maxamp={qt}98{qt} -desiredb={qt}-3{qt} -adapt_wnd={qt}6000{qt} "
                              "-fixed={qt}4{qt}"_s};
    EXPECT_EQ(arguments(both), kFiles + effects + tail);

    // Normalisation alone is the first effect; without a mode chosen none is named.
    sound::ConversionEffects normalise = none;
    normalise.normalise = true;
    // Index 2 is the first entry after the two file arguments. The unset maxAmplitude still gives
    // its switch, with nothing between the {qt} marks.
    EXPECT_EQ(arguments(normalise, u"wav"_s)[2],
              u"-dspeffect1=Volume Normalize= -maxamp={qt}{qt} -desiredb={qt}0{qt} "
              "-adapt_wnd={qt}6000{qt} -fixed={qt}0{qt}"_s);
    EXPECT_EQ(arguments(normalise, u"wav"_s)[3], u"-convert_to=wav"_s);
}

TEST(ConversionFailure, EachEndGivesItsIncident) {
    const QDateTime t0(QDate(2026, 6, 1), QTime(10, 0));
    const QString target = u"C:\\Out\\a.mp3"_s;
    // The base run succeeds: 4000 bytes, written five seconds after the earlier time. Each change
    // spoils one aspect of it.
    const auto run = [&](auto change) {
        sound::ConverterEnd e;
        e.targetSize = 4000;
        e.writtenBefore = t0;
        e.writtenAfter = t0.addSecs(5);
        change(e);
        return sound::conversionFailure(e, target, 900000);
    };
    EXPECT_EQ(run([](auto&) {}), QString());
    // With no earlier time there is nothing to compare, so a target with content is enough.
    EXPECT_EQ(run([](auto& e) { e.writtenBefore.reset(); }), QString());
    EXPECT_EQ(run([](auto& e) { e.stopped = true; }),
              u"Err: Convert: Time-out after 900000 ms, converter stopped: C:\\Out\\a.mp3"_s);
    // A session end takes precedence over the time-out wording when both flags are set.
    EXPECT_EQ(run([](auto& e) { e.stopped = e.sessionEnding = true; }),
              u"Err: Convert: Session end, converter stopped: C:\\Out\\a.mp3"_s);
    EXPECT_EQ(run([](auto& e) { e.exitCode = 3; }), u"Err: Convert: Converter exit code 3"_s);
    EXPECT_EQ(run([](auto& e) {
                  e.exitCode = 1;
                  e.lastErrorLine = u"No such file"_s;
              }),
              u"Err: Convert: Converter exit code 1: No such file"_s);
    // The signal wins over exit code 1, which is then not mentioned.
    EXPECT_EQ(run([](auto& e) {
                  e.exitCode = 1;
                  e.signal = SIGKILL;
              }),
              u"Err: Convert: Converter ended by signal 9 (SIGKILL)"_s);
    EXPECT_EQ(run([](auto& e) { e.targetSize.reset(); }),
              u"Err: Convert: Target file missing or empty: C:\\Out\\a.mp3"_s);
    EXPECT_EQ(run([](auto& e) { e.targetSize = 0; }),
              u"Err: Convert: Target file missing or empty: C:\\Out\\a.mp3"_s);
    // A size of 4000 does not save this run: equal times before and after mean the file is an
    // older one.
    EXPECT_EQ(run([&](auto& e) { e.writtenAfter = t0; }),
              u"Err: Convert: Target file not written: C:\\Out\\a.mp3"_s);
}

} // namespace
