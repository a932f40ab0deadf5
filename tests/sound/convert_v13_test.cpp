// The command-line conversion: the converter's arguments from the request and the options
// window's effects, and a result that says whether the converter really wrote the target.
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "scoped_env.h"
#include "sound/convert_v13.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;
using testsupport::ScopedEnv;

namespace {

// Runs the main window's conversion against a fake converter process that environment variables
// steer: it can record its arguments, write a target, print an error, sleep or exit with a code.
// The effects come from the controls of the setup window, so these must be set before the
// conversion is called, as must the variables. Afterwards the tests compare the recorded
// arguments, the log, the incidents and the target on disk.
const QString kSource = u"D:\\Sons\\Jingle 1.s48"_s;
const QString kTarget = u"C:\\Out\\Jingle 1.mp3"_s;
constexpr int16_t kV13Zone = 2;

// The text that ticking the trim effect alone gives, every other control being at its default; n
// is its place among the active effects.
QString defaultTrim(int n) {
    return u"-dspeffect%1=Trim Silence= -nobegin -noend -digsilence -dbsilence={qt}-50{qt} "
           "-threshold={qt}100{qt}"_s.arg(n);
}
// An empty mode drops the whole -mode switch, not just its value, so the mode text brings its own
// leading blank. For example, (1, "peak") begins "-dspeffect1=Volume Normalize= -mode={qt}peak{qt}
// -maxamp=". The number is filled in first; the last two texts then go in together, so a percent
// sign in one cannot be taken for a placeholder.
QString normalisation(int n, const QString& mode, const QString& fixed = u"0"_s) {
    return u"-dspeffect%1=Volume Normalize=%2 -maxamp={qt}8{qt} -desiredb={qt}0{qt} "
           "-adapt_wnd={qt}6000{qt} -fixed={qt}%3{qt}"_s.arg(n)
               .arg(mode.isEmpty() ? QString() : u" -mode={qt}"_s + mode + u"{qt}"_s, fixed);
}

} // namespace

class ConvertSonV13Test : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The target's folder has to exist before the fake converter can write into it.
        QDir().mkpath(site.native(u"C:\\Out\\"_s));
        recordFile = site.root() + u"/arguments.txt"_s;
    }

    bool convert(const QString& format = u"mp3"_s, const QString& source = kSource,
                 const QString& target = kTarget, bool wait = true) const {
        // The fixed 44100 and 128 must agree with -freq and -b in expected().
        return main->ConvertSonV13(kV13Zone, converter, format, 44100, 128, source, target, wait);
    }
    // The arguments that the fake converter received.
    QStringList received() const {
        // A missing record gives a marker instead of an empty list, so a converter that never ran
        // shows clearly in the failed comparison.
        QFile f(recordFile);
        if (!f.open(QIODevice::ReadOnly)) {
            return {u"<not started>"_s};
        }
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // Each argument ends with a newline, so the split leaves one empty item at the end:
        // "a\nb\n" gives "a", "b" and "". An argument that itself held a newline would count as
        // two.
        lines.removeLast();
        return lines;
    }
    QStringList expected(const QStringList& effects, const QString& convertTo = u"mp3 (Lame)"_s,
                         const QString& source = kSource, const QString& target = kTarget) const {
        return QStringList{u"-infile="_s + source, u"-outfile="_s + target}
               << effects
               << QStringList{u"-convert_to="_s + convertTo, u"-freq=44100"_s, u"-b=128"_s,
                              u"-c=2"_s};
    }

    // The build supplies a native path, while the conversion is called with Windows-style paths,
    // hence the change of form.
    const QString converter =
        platform::win::fromNativePath(QStringLiteral(FEEDMILL_FAKE_CONVERTER));
    QString recordFile;
};

TEST_F(ConvertSonV13Test, ArgumentsFollowTheRequestAndTheEffects) {
    ScopedEnv record("FAKE_CONVERTER_RECORD", recordFile.toUtf8());
    // Blanks, quotes and a semicolon must reach the converter inside one argument, neither split
    // nor read as shell syntax.
    const QString bizarre = u"D:\\Sons\\a \"b\"; c.s48"_s;
    // regler sets the controls before the run; effects holds just the arguments expected between
    // the file names and the format.
    struct Case {
        const char* name;
        std::function<void(FrmSetup&)> regler;
        QString format;
        QString source;
        QStringList effects;
        QString convertTo;
    };
    const Case cases[] = {
        {"no effect", [](FrmSetup&) {}, u"mp3"_s, kSource, {}, u"mp3 (Lame)"_s},
        {"trim only",
         [](FrmSetup& s) { s.CheckEffectActif[0]->setValue(1); },
         u"mp3"_s,
         kSource,
         {defaultTrim(1)},
         u"mp3 (Lame)"_s},
        {"normalisation only",
         [](FrmSetup& s) {
             // Box 0 switches trimming and box 1 normalisation. The index of the chosen option
             // gives the mode: 0 is peak here, 1 is rg and 3 is fixed in later cases.
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[0]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {normalisation(1, u"peak"_s)},
         u"mp3 (Lame)"_s},
        {"both",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[1]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {defaultTrim(1), normalisation(2, u"rg"_s)},
         u"mp3 (Lame)"_s},
        {"both ends cut, silence below a level",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             // Ticking the two cut boxes removes -nobegin and -noend, and the second trim option
             // removes -digsilence, which leaves the level and the threshold.
             s.CheckEffetCutDebut->setValue(1);
             s.CheckEffetCutFin->setValue(1);
             s.OptionEffetTrim[1]->setChecked(true);
         },
         u"mp3"_s,
         kSource,
         {u"-dspeffect1=Trim Silence= -dbsilence={qt}-50{qt} -threshold={qt}100{qt}"_s},
         u"mp3 (Lame)"_s},
        {"texts as typed",
         [](FrmSetup& s) {
             s.CheckEffectActif[0]->setValue(1);
             // The texts pass through unparsed: an empty level stays empty between its marks, and
             // " 1e2" keeps its blank and does not become 100.
             s.TexteEffetCutSeuil[0]->setText(QString());
             s.TexteEffetCutSeuil[1]->setText(u" 1e2"_s);
         },
         u"mp3"_s,
         kSource,
         {u"-dspeffect1=Trim Silence= -nobegin -noend -digsilence -dbsilence={qt}{qt} "
          "-threshold={qt} 1e2{qt}"_s},
         u"mp3 (Lame)"_s},
        {"fixed gain at -12",
         [](FrmSetup& s) {
             s.CheckEffectActif[1]->setValue(1);
             s.OptionEffetNormalise[3]->setChecked(true);
             // This slider supplies -fixed, sign included.
             s.SliderEffetNormalisation[1]->setValue(-12);
         },
         u"mp3"_s,
         kSource,
         {normalisation(1, u"fixed"_s, u"-12"_s)},
         u"mp3 (Lame)"_s},
        {"no mode",
         [](FrmSetup& s) { s.CheckEffectActif[1]->setValue(1); },
         u"mp3"_s,
         kSource,
         {normalisation(1, QString())},
         u"mp3 (Lame)"_s},
        {"MP3 unchanged", [](FrmSetup&) {}, u"MP3"_s, kSource, {}, u"MP3"_s},
        {"ogg unchanged", [](FrmSetup&) {}, u"ogg"_s, kSource, {}, u"ogg"_s},
        {"mono still two channels",
         [](FrmSetup& s) { s.CheckConvertMono->setValue(1); },
         u"mp3"_s,
         kSource,
         {},
         u"mp3 (Lame)"_s},
        {"blanks, quotes and semicolons", [](FrmSetup&) {}, u"mp3"_s, bizarre, {}, u"mp3 (Lame)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window brings back the default controls, so ticks from one case cannot reach the
        // next. The setup pointer has to be taken again, since it referred to the unloaded window.
        FrmSetup::unload();
        setup = FrmSetup::instance();
        c.regler(*setup);
        // Without this, a converter that failed to start would be judged by the previous case's
        // arguments.
        QFile::remove(recordFile);
        // The result is ignored because the fake converter is not told to write a target here, so
        // the conversion reports a failure although its arguments are right.
        convert(c.format, c.source);
        EXPECT_EQ(received(), expected(c.effects, c.convertTo, c.source));
    }
}

TEST_F(ConvertSonV13Test, TheDefaultRequestRendersAsTheConverterLine) {
    const QStringList arguments =
        sound::argumentsV13(sound::effectsOf(*setup), u"mp3"_s, 44100, 128, kSource, kTarget);
    // Quotes go around what follows the first equals sign of each argument, even a plain number
    // such as 44100. The program path stays unquoted despite its blanks.
    EXPECT_EQ(
        sound::renderCommandLine(u"C:\\Program Files\\dBpowerAMP\\CoreConverter.exe"_s, arguments),
        u"C:\\Program Files\\dBpowerAMP\\CoreConverter.exe -infile=\"D:\\Sons\\Jingle "
        "1.s48\" -outfile=\"C:\\Out\\Jingle 1.mp3\" -convert_to=\"mp3 (Lame)\" "
        "-freq=\"44100\" -b=\"128\" -c=\"2\""_s);
    setup->CheckEffectActif[0]->setValue(1);
    // The later equals signs and the {qt} marks stay as they are inside the quoted effect text.
    // The neighbouring arguments are included to pin the effect's place in the line.
    EXPECT_TRUE(
        sound::renderCommandLine(u"C"_s, sound::argumentsV13(sound::effectsOf(*setup), u"mp3"_s,
                                                             44100, 128, kSource, kTarget))
            .contains(u" -outfile=\"C:\\Out\\Jingle 1.mp3\" -dspeffect1=\"Trim Silence= -nobegin "
                      "-noend -digsilence -dbsilence={qt}-50{qt} -threshold={qt}100{qt}\" "
                      "-convert_to=\"mp3 (Lame)\""_s));
}

TEST_F(ConvertSonV13Test, AWrittenTargetIsASuccessLoggedWithTheZone) {
    // The fake converter is a native process, so it needs the native form of the target path.
    ScopedEnv write("FAKE_CONVERTER_WRITE", site.native(kTarget).toUtf8());
    EXPECT_TRUE(convert());
    const QStringList lines = logLines();
    // The expected columns are built from the zone passed to the call, so a line logged under
    // another zone does not match.
    const QString columns = testsupport::logColumns(kV13Zone);
    EXPECT_TRUE(lines.contains(columns + u"Convert: Start: "_s + kTarget))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(columns + u"Convert: End"_s)) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(u"Err:"_s)) << lines.join(u'\n').toStdString();
}

TEST_F(ConvertSonV13Test, FailuresAreReportedWithTheirCause) {
    const QString nativeTarget = site.native(kTarget);
    // old puts an earlier target in place, and end tells whether the closing log line is expected:
    // yes once a converter has started, even if it fails, and no if none started.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> env;
        bool old;
        bool converterMissing;
        QString incident;
        bool end;
    };
    // The first case also writes a target, which shows that a non-zero exit code fails the run
    // even when the file is there.
    const Case cases[] = {
        {"exit code",
         {{"FAKE_CONVERTER_EXIT", "3"},
          {"FAKE_CONVERTER_ERROR", "Erreur: format inconnu"},
          {"FAKE_CONVERTER_WRITE", nativeTarget.toUtf8()}},
         false,
         false,
         u"Err: Convert: Converter exit code 3: Erreur: format inconnu"_s,
         true},
        {"no target",
         {},
         false,
         false,
         u"Err: Convert: Target file missing or empty: "_s + kTarget,
         true},
        {"older target untouched",
         {},
         true,
         false,
         u"Err: Convert: Target file not written: "_s + kTarget,
         true},
        {"missing converter",
         {},
         false,
         true,
         u"Err: Convert: Converter not started: C:\\Absent\\CoreConverter.exe"_s,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a target behind; if it stayed, the "no target" case would end with
        // another incident.
        QFile::remove(nativeTarget);
        if (c.old) {
            QFile f(nativeTarget);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old sound");
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                          QFileDevice::FileModificationTime);
        }
        // The list lives for one pass of the loop and must outlast the conversion below, because
        // the converter reads the variables when it runs.
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [varName, varValue] : c.env) {
            env.push_back(std::make_unique<ScopedEnv>(varName, varValue));
        }
        // Keeps the checks below from matching lines of an earlier case.
        clearLog();
        const bool result = c.converterMissing
                                ? main->ConvertSonV13(kV13Zone, u"C:\\Absent\\CoreConverter.exe"_s,
                                                      u"mp3"_s, 44100, 128, kSource, kTarget, true)
                                : convert();
        EXPECT_FALSE(result);
        EXPECT_TRUE(incident(c.incident)) << logLines().join(u'\n').toStdString();
        EXPECT_TRUE(logged(c.incident));
        EXPECT_EQ(logged(u"Convert: End"_s), c.end);
        if (c.old) {
            // The older sound must survive a conversion that wrote nothing.
            EXPECT_EQ(site.readFile(kTarget), QByteArray("old sound"));
        }
    }
}

TEST_F(ConvertSonV13Test, ATimeOutStopsTheConverter) {
    const QString pidFile = site.root() + u"/pid.txt"_s;
    // The sleep is far longer than the 20 seconds allowed below, so a converter left to finish by
    // itself would fail the test.
    ScopedEnv sleepMs("FAKE_CONVERTER_SLEEP_MS", "60000");
    ScopedEnv pid("FAKE_CONVERTER_PID", pidFile.toUtf8());
    // The clock is a variable in the test's hands. The jump of 900001 takes it from 1000 to
    // 901001, one millisecond beyond the limit of 900000 that the incident names.
    uint32_t ticks = 1000;
    platform::win::clock::setTickSource([&ticks] { return ticks; });
    // The wait runs window events: this timer moves the clock past 15 minutes meanwhile.
    QTimer::singleShot(300, [&ticks] { ticks += 900001; });
    QElapsedTimer duration;
    duration.start();
    EXPECT_FALSE(convert());
    // Real time is measured apart from the replaced clock, to show that the wait ended early.
    EXPECT_LT(duration.elapsed(), 20000);
    EXPECT_TRUE(logged(u"Convert: End"_s)) << rawLogLines().join(u'\n').toStdString();
    EXPECT_TRUE(
        incident(u"Err: Convert: Time-out after 900000 ms, converter stopped: "_s + kTarget))
        << logLines().join(u'\n').toStdString();
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto id = static_cast<pid_t>(f.readAll().trimmed().toInt());
    // An unreadable number turns into 0, and kill with 0 would address the test's own process
    // group.
    ASSERT_GT(id, 0);
    // Signal 0 delivers nothing and just asks whether the process exists. An ended process that
    // its parent has not yet collected still counts as existing, so this requires the converter to
    // be both stopped and collected.
    EXPECT_EQ(::kill(id, 0), -1) << "the converter still runs";
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(ConvertSonV13Test, WithoutTheWaitItReturnsOnceStarted) {
    // The three seconds keep the converter busy during the checks. Success here means no more than
    // that it started, as the target cannot be judged yet.
    ScopedEnv sleepMs("FAKE_CONVERTER_SLEEP_MS", "3000");
    ScopedEnv write("FAKE_CONVERTER_WRITE", site.native(kTarget).toUtf8());
    EXPECT_TRUE(convert(u"mp3"_s, kSource, kTarget, false));
    // Returned before the converter's end, however long a loaded machine took to start it: a
    // call that waited would find the converter's file written and its end logged.
    EXPECT_TRUE(logged(u"Convert: Start: "_s + kTarget));
    EXPECT_FALSE(logged(u"Convert: End"_s));
    EXPECT_FALSE(QFile::exists(site.native(kTarget))) << "the converter still runs";
}
