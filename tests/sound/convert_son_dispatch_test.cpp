#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
// Which converter a conversion goes to, and the older converter's scripting-object road with
// its temporary output, registry values and errors.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/lib_main_ini.h"
#include "common/lib_public_erreurs.h"
#include "converter_site.h"
#include "demo_site.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/converter/scripting.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "seam_guard.h"
#include "signal_child.h"
#include "sound/lib_public_son.h"
#include "sound_fixture.h"
#include "sound_tools.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;
namespace conv = platform::converter;

namespace {

constexpr int16_t kDispatchZone = 3;
using soundtest::kAppPaths;
using soundtest::kFallback;
// Looked up under HKEY_CURRENT_USER. Whether this key exists beforehand decides if a conversion
// writes its codec values, so the tests check its presence as well as its content.
const QString kCodecs = u"Software\\Illustrate\\dBpowerAmp"_s;
using soundtest::kMessage;
using soundtest::kStandIn;

// A converter object whose answers the test chooses; it records what it was asked.
struct FakeConverter : conv::Converter {
    // Read by index through GetCompressions; an index past the end gives an empty string, not a
    // failure.
    QStringList compressions{u"Mp3 (Lame)"_s, u"Wave"_s};
    // Drives two answers at once: WasConvError is true as soon as this list holds an entry, and
    // GetConversionError hands the entries out by index.
    QStringList errors;
    // Any value but 0 is thrown from GoConversion as the number of a ScriptingError.
    int32_t raiseOnGo = 0;
    QStringList calls;
    // What the last object the program created was asked; the program frees its objects, so
    // the test reads their calls here.
    static inline QStringList lastCalls;

    void AddFromFile(QString& path) override { record(u"AddFromFile "_s + path); }
    // Records the call before it may throw, so lastCalls shows the attempt even when it fails. It
    // ignores the flags and writes no file, so with this fake a conversion has no output whatever
    // it reports.
    void GoConversion(const QString& c, bool, bool, bool, bool) override {
        record(u"GoConversion "_s + c);
        if (raiseOnGo != 0) {
            throw conv::ScriptingError{raiseOnGo, u"raised"_s};
        }
    }
    QString GetCompressions(int16_t& i) override { return compressions.value(i); }
    bool WasConvError() override { return !errors.isEmpty(); }
    void GetConversionError(int16_t& i, QString& text) override { text = errors.value(i); }

private:
    // Copies the whole list on each call, so lastCalls holds the calls of the object that recorded
    // last. The queries about compressions and errors are not recorded.
    void record(const QString& call) {
        calls << call;
        lastCalls = calls;
    }
};

// Accepts the settings and drops them; the two reference arguments keep the caller's values.
struct FakeMp3Settings : conv::Mp3Settings {
    void Set(int32_t&, int32_t&, int16_t, int16_t) override {}
};

} // namespace

class ConvertSonDispatchTest : public SoundTest {
protected:
    // The base fixture has to run first because it provides the site that noConverter() clears.
    // The source sound goes into D:\A, which noConverter() does not remove, so it outlives the
    // resets that a test makes between its cases.
    void SetUp() override {
        SoundTest::SetUp();
        noConverter();
        QDir().mkpath(site.native(u"D:\\A\\"_s));
        soundtest::makeSound(site.native(u"D:\\A\\Jingle.wav"_s), 0.5, 1, 0.5);
    }

public:
    // No key, no converter and no output, as on a machine that never had one.
    void noConverter() {
        for (const QString& folder :
             {u"C:\\Windows\\Registry"_s, u"C:\\Program Files"_s, u"D:\\Conv"_s, u"E:\\Pub"_s}) {
            QDir(site.native(folder)).removeRecursively();
        }
        // The registry folder has just been deleted from disk, so anything still cached from it
        // must go too, or keys of an earlier case could reappear.
        platform::win::profile::resetCache();
        // Only the drive's root is put back. E:\Pub stays absent, so a test can check that a
        // conversion creates it.
        QDir().mkpath(site.native(u"E:\\"_s));
        clearLog();
    }
    void registerFolder(const QString& exe, const QString& folder) {
        // ASSERT_EQ needs a function returning void, and a failure here leaves only this helper:
        // the calling test runs on, with the failure recorded.
        ASSERT_EQ(Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kAppPaths + exe, u"Path"_s,
                                        folder, 1),
                  0);
    }
    // An empty file is enough, because the older converter is driven through its scripting object
    // and this executable only has to be found.
    void installOlder() { site.writeFile(kFallback + u"MusicConverter.exe"_s, {}); }
    void installStandIn(const QString& folder) {
        QDir().mkpath(site.native(folder));
        // QFile::link refuses to replace an existing file, so a second install into the same
        // folder needs noConverter() in between.
        ASSERT_TRUE(QFile::link(kStandIn, site.native(folder + u"CoreConverter.exe"_s)));
    }
    bool convert(const QString& format, const QString& src, const QString& target,
                 bool wait = true) {
        // ConvertSon can change its last argument: the older converter turns false into true. The
        // local copy is kept in lastWait so that a test can see what came back.
        const bool ok = main->ConvertSon(kDispatchZone, format, 44100, 128, src, target, wait);
        lastWait = wait;
        return ok;
    }
    // Our converter objects, with the converter object replaced by `fake`.
    void useFake(FakeConverter* fake) {
        FakeConverter::lastCalls.clear();
        // Each creation copies the fake as it stands at that moment, so its answers must be set
        // before the conversion and the pointed-to object must outlive it. Calls made on the copy
        // never reach the original, which is why tests read lastCalls. An id other than the two
        // known ones gets a null object.
        guards.set(&conv::setObjectFactory,
                   [fake](const QString& id) -> std::unique_ptr<conv::ScriptingObject> {
                       if (id == conv::kProgIdConverter) {
                           return std::make_unique<FakeConverter>(*fake);
                       }
                       if (id == conv::kProgIdMp3Settings) {
                           return std::make_unique<FakeMp3Settings>();
                       }
                       return nullptr;
                   });
    }

protected:
    bool exists(const QString& w) const { return QFile::exists(site.native(w)); }
    // Counts exact matches, so a test can tell a message shown once from one shown at each
    // request.
    int boxesWith(const QString& text) const {
        int n = 0;
        for (const auto& b : boxes) {
            n += b.prompt == text ? 1 : 0;
        }
        return n;
    }

    bool lastWait = false;
    testsupport::SeamGuards guards;
};

// Two identical requests must give two message boxes, so the first refusal does not silence the
// next. The source and target are logged even though nothing runs, and the codec key is not
// created as a side effect.
TEST_F(ConvertSonDispatchTest, NoConverterTellsTheUserAtEachRequest) {
    EXPECT_FALSE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_FALSE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_EQ(boxesWith(kMessage), 2);
    EXPECT_TRUE(logged(u"Convert: Source file: D:\\A\\Jingle.wav"_s));
    EXPECT_TRUE(logged(u"Convert: Target file: E:\\Pub\\ep1.mp3"_s));
    EXPECT_FALSE(platform::win::registry::keyExists(Lib_Main::HKEY_CURRENT_USER, kCodecs));
}

TEST_F(ConvertSonDispatchTest, ChoosesTheConverterFound) {
    struct Case {
        const char* name;
        // The lambdas reach the fixture through a reference to the base class, which gives no
        // access to protected members from a derived test; the install helpers are public for that
        // reason.
        std::function<void(ConvertSonDispatchTest&)> install;
        QString road;
    };
    const Case cases[] = {
        {"key's folder without the executable falls to the older converter",
         [](ConvertSonDispatchTest& t) {
             // D:\Vide is never created, so the key leads nowhere. The search has to go on from
             // there to the older converter.
             t.registerFolder(u"CoreConverter.exe"_s, u"D:\\Vide\\"_s);
             t.installOlder();
         },
         u"Convert: V09"_s},
        {"no key: both in the fallback, the command-line one first",
         [](ConvertSonDispatchTest& t) {
             t.installOlder();
             t.installStandIn(kFallback);
         },
         u"Convert: V13"_s},
        {"both keys",
         [](ConvertSonDispatchTest& t) {
             t.installOlder();
             t.installStandIn(u"D:\\Conv\\"_s);
             t.registerFolder(u"CoreConverter.exe"_s, u"D:\\Conv\\"_s);
             t.registerFolder(u"MusicConverter.exe"_s, kFallback);
         },
         u"Convert: V13"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the previous case completely: its keys, its converters, its log and E:\Pub with
        // the old ep1.mp3. The file probed below can therefore only come from this case.
        noConverter();
        QDir().mkpath(site.native(u"E:\\Pub\\"_s));
        c.install(*this);
        EXPECT_TRUE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
        EXPECT_TRUE(logged(c.road));
        // Checks that the other road was not taken as well: a case expecting V13 looks for V09 in
        // the log, and the reverse.
        EXPECT_FALSE(logged(c.road == u"Convert: V13"_s ? u"Convert: V09"_s : u"Convert: V13"_s));
        EXPECT_EQ(soundtest::probe(site.native(u"E:\\Pub\\ep1.mp3"_s)).value(u"codec_name"_s),
                  u"mp3"_s);
        // The boxes are not cleared between cases, so a message from an earlier case would still
        // be seen here.
        EXPECT_TRUE(boxes.isEmpty());
    }
}

class ScriptingRoadTest : public ConvertSonDispatchTest {
protected:
    // The base SetUp removes the converters, so the install has to come after it.
    void SetUp() override {
        ConvertSonDispatchTest::SetUp();
        installOlder();
    }
    void createCodecKey() {
        // Makes the key without any values, so those found after a conversion were written by it.
        ASSERT_EQ(platform::win::registry::createKey(Lib_Main::HKEY_CURRENT_USER, kCodecs), 0);
    }
    QString codec(const QString& name) {
        QString v;
        return Lib_Main::GetRegValue(Lib_Main::HKEY_CURRENT_USER, kCodecs, name, v) == 0
                   ? v
                   : u"<none>"_s;
    }
};

TEST_F(ScriptingRoadTest, ConvertsIntoTheTargetThroughItsOwnOutput) {
    // Establishes that the target folder is absent, so the success below also shows that the
    // conversion makes it.
    ASSERT_FALSE(exists(u"E:\\Pub\\"_s));
    // Asks not to wait; the next line checks that the request was overruled.
    EXPECT_TRUE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s, false));
    EXPECT_TRUE(lastWait) << "the older converter always waits";
    const auto p = soundtest::probe(site.native(u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_EQ(p.value(u"codec_name"_s), u"mp3"_s);
    EXPECT_EQ(p.value(u"sample_rate"_s), u"44100"_s);
    // The channel count follows CheckConvertMono, which is not ticked at this point; the last part
    // of the test ticks it and expects 1.
    EXPECT_EQ(p.value(u"channels"_s), u"2"_s);
    // The converter names its output after the source, in the target's folder: Jingle.wav to
    // ep1.mp3 first gives E:\Pub\Jingle.mp3. That file must end up as ep1.mp3 and not stay beside
    // it.
    EXPECT_FALSE(exists(u"E:\\Pub\\Jingle.mp3"_s));
    for (const QString& line :
         {u"Convert: V09"_s, u"Convert: Source: D:\\A\\Jingle.wav"_s,
          u"Convert: Target: E:\\Pub\\ep1.mp3"_s, u"Convert: FormatSon: mp3"_s,
          u"Convert: Parameters: BitRate: 128 |Frequency: 44100 |Stereo"_s,
          u"Convert: Created temp file: E:\\Pub\\Jingle.mp3"_s}) {
        EXPECT_TRUE(logged(line)) << line.toStdString();
    }
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());

    // Output named as the target: no temporary file.
    clearLog();
    // From ep1.wav the converter's own output is ep1.mp3, which differs from the target EP1.mp3
    // only by case. It counts as the target already, so no temporary file is announced and the
    // file keeps its small letters.
    soundtest::makeSound(site.native(u"D:\\A\\ep1.wav"_s), 0.5, 1, 0.5);
    EXPECT_TRUE(convert(u"mp3"_s, u"D:\\A\\ep1.wav"_s, u"E:\\Pub\\EP1.mp3"_s));
    EXPECT_FALSE(logged(u"Convert: Created temp file: E:\\Pub\\ep1.mp3"_s));
    EXPECT_TRUE(exists(u"E:\\Pub\\ep1.mp3"_s)) << "a case-only difference keeps the output";

    // Mono.
    setup->CheckConvertMono->setValue(1);
    EXPECT_TRUE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep2.mp3"_s));
    EXPECT_TRUE(logged(u"Convert: Parameters: BitRate: 128 |Frequency: 44100 |Mono"_s));
    EXPECT_EQ(soundtest::probe(site.native(u"E:\\Pub\\ep2.mp3"_s)).value(u"channels"_s), u"1"_s);
}

TEST_F(ScriptingRoadTest, RegistryValuesOnlyInAnExistingKey) {
    struct Case {
        const char* name;
        QString format;
        // Both the starting state and the expected end: the key is made only when this is true,
        // and a conversion must not create it otherwise.
        bool key;
        QString target;
        QString codecName;
        // The rate found in the output. The last case expects 48000 although convert() asks for
        // 44100: without the key the requested rate has no way to the converter, which uses its
        // defaults.
        QString rate;
        std::vector<std::pair<QString, QString>> values;
    };
    const Case cases[] = {
        {"MP2 with its values",
         u"MP2"_s,
         true,
         u"E:\\Pub\\s.mp2"_s,
         u"mp2"_s,
         u"44100"_s,
         {{u"dMCLastCodec"_s, u"Mp2"_s},
          {u"DMCMP2BitRate"_s, u"128"_s},
          {u"DMCMP2Channels"_s, u"0"_s},
          {u"DMCMP2Freq"_s, u"44100"_s}}},
        {"wave with its values",
         u"wav"_s,
         true,
         u"E:\\Pub\\s.wav"_s,
         u"pcm_s16le"_s,
         u"44100"_s,
         {{u"dMCLastCodec"_s, u"Wave"_s},
          {u"DMCWaveBits"_s, u"16"_s},
          {u"DMCWaveChannels"_s, u"2"_s},
          {u"DMCWaveFreq"_s, u"44100"_s}}},
        {"MP2 without the key: our defaults",
         u"mp2"_s,
         false,
         u"E:\\Pub\\s.mp2"_s,
         u"mp2"_s,
         u"48000"_s,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the key and values of the previous case, on disk and then in the cache;
        // otherwise the case without a key would find the one made before it.
        QDir(site.native(u"C:\\Windows\\Registry"_s)).removeRecursively();
        platform::win::profile::resetCache();
        installOlder();
        if (c.key) {
            createCodecKey();
        }
        EXPECT_TRUE(convert(c.format, u"D:\\A\\Jingle.wav"_s, c.target));
        const auto p = soundtest::probe(site.native(c.target));
        EXPECT_EQ(p.value(u"codec_name"_s), c.codecName);
        EXPECT_EQ(p.value(u"sample_rate"_s), c.rate);
        // The expected 128 and 44100 are the bit rate and frequency that convert() passes. The
        // list is empty for the case without a key, where only the key's absence is checked.
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(codec(name), value) << name.toStdString();
        }
        EXPECT_EQ(platform::win::registry::keyExists(Lib_Main::HKEY_CURRENT_USER, kCodecs), c.key);
    }
}

TEST_F(ScriptingRoadTest, ErrorsOfTheConverterObject) {
    struct Case {
        const char* name;
        FakeConverter fake;
        QString format;
        QStringList boxTexts;
        int32_t icon;
        QStringList incidents;
        int32_t errorNumber; // in the error record
    };
    FakeConverter noMp3;
    // No entry for Mp3, so an mp3 request has to stop before any conversion starts.
    noMp3.compressions = {u"Wave"_s, u"Mp2"_s};
    FakeConverter twoErrors;
    // Each error must give its own message box and its own incident, in this order.
    twoErrors.errors = {u"Disque plein"_s, u"Codec absent"_s};
    FakeConverter disconnected;
    disconnected.raiseOnGo = conv::kErrorObjectDisconnected;
    FakeConverter missingModule;
    missingModule.raiseOnGo = conv::kErrorModuleNotFound;
    FakeConverter accessError;
    // Neither of the two scripting errors above, so it is expected in the error record, with no
    // message box.
    accessError.raiseOnGo = 75;
    // Belongs to the boxes only; the incidents carry the error text without it.
    const QString prefix = u"Erreur de conversion: D:\\A\\Jingle.wav\r\n\r\n"_s;
    const Case cases[] = {
        {"no Mp3 compression", noMp3, u"mp3"_s, {}, 0, {}, 0},
        {"two errors",
         twoErrors,
         u"mp3"_s,
         {prefix + u"Disque plein"_s, prefix + u"Codec absent"_s},
         platform::win::mb::vbCritical,
         {u"Disque plein"_s, u"Codec absent"_s},
         0},
        {"object disconnected",
         disconnected,
         u"mp2"_s,
         {u"Impossible de répérer la piste sur ce poste"_s},
         platform::win::mb::vbExclamation,
         {},
         0},
        {"module missing",
         missingModule,
         u"mp2"_s,
         {u"Erreur Automation: veuillez-(ré)installer Music Converter"_s},
         platform::win::mb::vbExclamation,
         {},
         0},
        {"path access error", accessError, u"mp2"_s, {}, 0, {}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        clearLog();
        // The error number is global, so a value left by an earlier case would be taken for this
        // one's.
        Lib_Public::PbLErreurNumero = 0;
        // The case is const and useFake() wants a modifiable object. This copy lives until the end
        // of the iteration, so the factory's pointer stays valid during the conversion.
        FakeConverter fake = c.fake;
        useFake(&fake);
        EXPECT_FALSE(convert(c.format, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
        QStringList prompts;
        for (const auto& b : boxes) {
            prompts << b.prompt;
            EXPECT_EQ(b.buttons, c.icon);
            EXPECT_EQ(b.title, soundtest::kWindowTitle);
        }
        EXPECT_EQ(prompts, c.boxTexts);
        for (const QString& i : c.incidents) {
            EXPECT_TRUE(incident(i)) << i.toStdString();
        }
        EXPECT_EQ(Lib_Public::PbLErreurNumero, c.errorNumber);
        EXPECT_FALSE(exists(u"E:\\Pub\\ep1.mp3"_s));
        // Of the cases above, only "no Mp3 compression" neither raises nor reports errors. For it
        // the recorded calls must show that GoConversion was never asked.
        if (c.fake.raiseOnGo == 0 && c.fake.errors.isEmpty()) {
            EXPECT_FALSE(FakeConverter::lastCalls.join(u'|').contains(u"GoConversion"_s));
        }
    }
}

TEST_F(ScriptingRoadTest, TheOutputNeverReplacesAnotherFile) {
    // The output would be the source itself.
    site.writeFile(u"E:\\Pub\\Jingle.mp3"_s, QByteArray(4096, 'x'));
    // The file kept to compare against. An mp3 made from Jingle.mp3 in the same folder would be
    // named Jingle.mp3 again and overwrite its own source, so the conversion must refuse and leave
    // these bytes alone.
    const QByteArray source = site.readFile(u"E:\\Pub\\Jingle.mp3"_s);
    EXPECT_FALSE(convert(u"mp3"_s, u"E:\\Pub\\Jingle.mp3"_s, u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_EQ(site.readFile(u"E:\\Pub\\Jingle.mp3"_s), source);
    EXPECT_TRUE(incident(
        u"Err: Convert: The converter's output would replace another file: E:\\Pub\\Jingle.mp3"_s));
    // The output would replace a file that is neither source nor target.
    clearLog();
    // Same clash from another side: Jingle.wav on D: also gives E:\Pub\Jingle.mp3, now a file that
    // has no part in the conversion.
    EXPECT_FALSE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_EQ(site.readFile(u"E:\\Pub\\Jingle.mp3"_s), source);
    EXPECT_FALSE(exists(u"E:\\Pub\\ep1.mp3"_s));
    // A format the older converter cannot make starts nothing.
    EXPECT_FALSE(convert(u"ogg"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.ogg"_s));
    EXPECT_FALSE(exists(u"E:\\Pub\\ep1.ogg"_s));
}

TEST_F(ScriptingRoadTest, AMissingOutputIsAFailure) {
    // The converter reports success but writes nothing.
    FakeConverter silent;
    // The default fake offers "Mp3 (Lame)", raises nothing and reports no error, so looking for
    // the output file is the only way to notice the failure.
    useFake(&silent);
    EXPECT_FALSE(convert(u"mp3"_s, u"D:\\A\\Jingle.wav"_s, u"E:\\Pub\\ep1.mp3"_s));
    EXPECT_TRUE(incident(u"Err: Convert: Unable to find temp file E:\\Pub\\Jingle.mp3"_s));
}

TEST_F(ConvertSonDispatchTest, TheDemoSiteNamesThisBuildsStandIn) {
    // An empty string means success; otherwise the text is printed by the failed assertion.
    ASSERT_EQ(demosite::registerConverter(QFileInfo(kStandIn).absolutePath()), QString());
    bool isNew = false;
    QString path;
    ASSERT_TRUE(Lib_Public::ConvertSonDetermineVersion(isNew, path, true));
    EXPECT_TRUE(isNew);
    // Canonical paths are compared because either one may pass through a symbolic link to the same
    // executable.
    EXPECT_EQ(QFileInfo(platform::win::toNativePath(path)).canonicalFilePath(),
              QFileInfo(kStandIn).canonicalFilePath());
    EXPECT_TRUE(convert(u"mp2"_s, u"D:\\A\\Jingle.wav"_s, u"D:\\A\\Jingle.mp2"_s));
}

namespace {

// Every running process with its parent and its group, from /proc.
struct ProcessRow {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
};
// A snapshot, not an atomic one: a process may end between the listing and the reading of its stat
// file, and it is then left out.
QList<ProcessRow> processes() {
    QList<ProcessRow> rows;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        // /proc also holds folders that are not processes; only the names that are plain numbers
        // count.
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // After "pid (name)": state, parent, group.
        const QByteArray line = stat.readAll();
        // A process name may hold spaces and brackets, so the split starts after the last ")".
        // From "12 (a b) S 1 12 ..." it gives "S", "1", "12": fields[1] is the parent 1 and
        // fields[2] the group 12.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Also covers a process that ended after the file was opened and left nothing to read.
        if (fields.size() > 2) {
            rows << ProcessRow{pid, fields[1].toInt(), fields[2].toInt()};
        }
    }
    return rows;
}

// The processes of a process group.
QList<pid_t> membersOfGroup(pid_t group) {
    QList<pid_t> members;
    for (const ProcessRow& row : processes()) {
        if (row.group == group) {
            members << row.pid;
        }
    }
    return members;
}

} // namespace

TEST_F(ConvertSonDispatchTest, TheStandInKilledLeavesNoFfmpegAndNoPartFile) {
    soundtest::makeSound(site.native(u"D:\\A\\Long.wav"_s), 0, 900, 0);
    QDir().mkpath(site.native(u"E:\\Pub\\"_s));
    QProcess standIn;
    standIn.start(kStandIn,
                  {u"-infile=D:\\A\\Long.wav"_s, u"-outfile=E:\\Pub\\long.mp3"_s,
                   u"-convert_to=mp3 (Lame)"_s, u"-freq=44100"_s, u"-b=128"_s, u"-c=2"_s});
    ASSERT_TRUE(standIn.waitForStarted());
    const auto group = static_cast<pid_t>(standIn.processId());
    const auto parts = [&] {
        // The partial file's name begins with a dot, and QDir leaves such files out unless Hidden
        // is asked for.
        return QDir(site.native(u"E:\\Pub\\"_s))
            .entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    // Waits until ffmpeg writes into its ".part".
    QElapsedTimer waited;
    waited.start();
    // Both conditions are needed: a partial file alone does not show that the group has its second
    // process. After 20 seconds the loop gives up and the assertions below say which one failed.
    while ((parts().isEmpty() || membersOfGroup(group).size() < 2) && waited.elapsed() < 20000) {
        QThread::msleep(50);
    }
    ASSERT_FALSE(parts().isEmpty());
    ASSERT_GE(membersOfGroup(group).size(), 2) << "the stand-in and its ffmpeg";
    ASSERT_TRUE(testsupport::signalChild(group, SIGKILL));
    // Also collects the ended child. Until then it would stay in /proc as a zombie with its group,
    // and the loop below would never see the group empty.
    ASSERT_TRUE(standIn.waitForFinished(10000));
    waited.restart();
    while ((!membersOfGroup(group).isEmpty() || !parts().isEmpty()) && waited.elapsed() < 10000) {
        QThread::msleep(50);
    }
    EXPECT_EQ(membersOfGroup(group), QList<pid_t>());
    EXPECT_EQ(parts(), QStringList());
    EXPECT_FALSE(exists(u"E:\\Pub\\long.mp3"_s));
}

namespace {

// The running child of this process whose program is `program`; 0 when there is none.
pid_t childRunning(const QString& program) {
    // The link /proc/<pid>/exe resolves to the real file, so the wanted program is reduced to its
    // canonical path as well.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const ProcessRow& row : processes()) {
        if (row.parent == ::getpid() &&
            QFileInfo(u"/proc/%1/exe"_s.arg(row.pid)).canonicalFilePath() == wanted) {
            return row.pid;
        }
    }
    return 0;
}

} // namespace

TEST_F(ConvertSonDispatchTest, AConverterEndedByASignalIsNamedInTheIncident) {
    ASSERT_EQ(demosite::registerConverter(QFileInfo(kStandIn).absolutePath()), QString());
    soundtest::makeSound(site.native(u"D:\\A\\Long.wav"_s), 0, 900, 0);
    QDir().mkpath(site.native(u"E:\\Pub\\"_s));
    const auto parts = [&] {
        return QDir(site.native(u"E:\\Pub\\"_s))
            .entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    struct Case {
        int signal;
        QString incident;
    };
    const Case cases[] = {
        {SIGKILL, u"Err: Convert: Converter ended by signal 9 (SIGKILL)"_s},
        {SIGUSR1, u"Err: Convert: Converter ended by signal 10 (SIGUSR1)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.incident.toStdString());
        clearLog();
        // Once ffmpeg writes, the stand-in alone gets the signal while the program waits for it.
        pid_t killed = 0;
        QTimer watch;
        // convert() does not return until the converter ends, so the signal has to come from a
        // timer that fires while it waits. This works only as long as that wait keeps the event
        // loop running.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const pid_t standIn = childRunning(kStandIn);
            // Sends the signal once per case: after the first hit, killed is set and later ticks
            // do nothing.
            if (killed == 0 && standIn != 0 && !parts().isEmpty()) {
                killed = standIn;
                EXPECT_TRUE(testsupport::signalChild(standIn, c.signal));
            }
        });
        watch.start(50);
        EXPECT_FALSE(convert(u"mp3"_s, u"D:\\A\\Long.wav"_s, u"E:\\Pub\\long.mp3"_s));
        watch.stop();
        // Without this, a conversion that failed for another reason before any signal could be
        // mistaken for the expected one.
        ASSERT_NE(killed, 0) << "the stand-in was never seen writing";
        EXPECT_TRUE(incident(c.incident)) << logLines().join(u'\n').toStdString();
        EXPECT_FALSE(exists(u"E:\\Pub\\long.mp3"_s));
    }
}

namespace {

// A field of /proc/<pid>/stat after "pid (name)": 0 the state, 1 the parent, 2 the group, 3 the
// session.
QByteArray statField(pid_t pid, int field) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    // Returns an empty value for a field past the end, as it does for a process that is already
    // gone.
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(field);
}

// The living processes (not the ended ones still in the table) whose command line names `text`.
QList<pid_t> livingWith(const QString& text) {
    QList<pid_t> found;
    for (const ProcessRow& row : processes()) {
        QFile line(u"/proc/%1/cmdline"_s.arg(row.pid));
        // The arguments in cmdline are separated by zero bytes; turning them into spaces makes the
        // line searchable as one text.
        if (line.open(QIODevice::ReadOnly) && statField(row.pid, 0) != "Z" &&
            QString::fromLocal8Bit(line.readAll().replace('\0', ' ')).contains(text)) {
            found << row.pid;
        }
    }
    return found;
}

// Linux cuts this name at 15 characters, so it suits comparing two processes with each other but
// not with a full file name.
QByteArray commandName(pid_t pid) {
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

} // namespace

TEST_F(ConvertSonDispatchTest, TheStandInKilledHoweverStartedLeavesNoFfmpegAndNoPartFile) {
    soundtest::makeSound(site.native(u"D:\\A\\Long.wav"_s), 0, 900, 0);
    QDir().mkpath(site.native(u"E:\\Pub\\"_s));
    const QString folder = QDir(site.native(u"E:\\Pub\\"_s)).absolutePath();
    const QStringList arguments{u"-infile=D:\\A\\Long.wav"_s,
                                u"-outfile=E:\\Pub\\long.mp3"_s,
                                u"-convert_to=mp3 (Lame)"_s,
                                u"-freq=44100"_s,
                                u"-b=128"_s,
                                u"-c=2"_s};
    const auto parts = [&] {
        return QDir(folder).entryList({u".*.part"_s}, QDir::Files | QDir::Hidden);
    };
    enum class Start { OwnSession, ByTheProgram };
    enum class Kill { TheStandIn, EveryOneOfItsName };
    const struct {
        const char* name;
        Start start;
        Kill kill;
    } cases[] = {
        {"started under setsid, killed", Start::OwnSession, Kill::TheStandIn},
        {"started by the program, killed", Start::ByTheProgram, Kill::TheStandIn},
        {"started by the program, killed by its name", Start::ByTheProgram,
         Kill::EveryOneOfItsName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess session;
        pid_t standIn = 0;
        int32_t started = 0;
        if (c.start == Start::OwnSession) {
            session.start(u"setsid"_s, QStringList{kStandIn} + arguments);
            ASSERT_TRUE(session.waitForStarted());
            standIn = static_cast<pid_t>(session.processId());
        } else {
            // Returns 0 on failure; any other value serves here as the process id and later as the
            // handle to wait for and release.
            started = platform::win::startProcess(kStandIn, arguments, QString());
            ASSERT_NE(started, 0);
            standIn = started;
        }
        // Waits until ffmpeg writes into its ".part".
        QElapsedTimer waited;
        waited.start();
        while ((parts().isEmpty() || livingWith(folder).isEmpty()) && waited.elapsed() < 20000) {
            QThread::msleep(20);
        }
        ASSERT_FALSE(parts().isEmpty());
        if (c.start == Start::OwnSession) {
            ASSERT_EQ(statField(standIn, 3).toInt(), standIn) << "the stand-in leads its session";
        }
        // By its name: what it started under the same name first, the stand-in last, so that
        // none of them sees another end before its own.
        QList<pid_t> killed;
        if (c.kill == Kill::EveryOneOfItsName) {
            for (const ProcessRow& row : processes()) {
                if (row.parent == standIn && commandName(row.pid) == commandName(standIn)) {
                    killed << row.pid;
                }
            }
        }
        killed << standIn;
        for (const pid_t pid : killed) {
            EXPECT_TRUE(testsupport::signalChild(pid, SIGKILL));
        }
        if (c.start == Start::OwnSession) {
            ASSERT_TRUE(session.waitForFinished(10000));
        } else {
            // The wait comes before the release, as the number is given up by the latter.
            platform::win::waitForProcess(started, 10000);
            platform::win::releaseProcess(started);
        }
        // The guard acts at once; ffmpeg left alone would go on for several seconds more.
        waited.restart();
        // The limit is part of the check: with a much longer one, an ffmpeg that nobody stopped
        // could finish by itself and the loop would end as if it had been ended.
        while ((!livingWith(folder).isEmpty() || !parts().isEmpty()) && waited.elapsed() < 3000) {
            QThread::msleep(50);
        }
        EXPECT_EQ(livingWith(folder), QList<pid_t>()) << "no ffmpeg left converting";
        EXPECT_EQ(parts(), QStringList());
        EXPECT_FALSE(exists(u"E:\\Pub\\long.mp3"_s));
    }
}
