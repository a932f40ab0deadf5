// Starting the audio output on the saved device (one retry after six seconds), the devices it
// lists, the version it reads from the component's control file, and the release at the unload.
#include <QSlider>

#include <gtest/gtest.h>

#include "common/lib_public_settings.h"
#include "fake_audio_component.h"
#include "ini_file.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"
#include "sound/lib_public_son.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::FakeAudioComponent;

namespace {

// Every start in these tests logs this line first, even one that goes no further. The tests append
// the version as a number, so 05.00.000 gives a line ending in 5.
const QString kFileLine = u"File: C:\\Windows\\System32\\amp3dj.ocx |ControlVersion: "_s;
const QString kInit = u"Lib_DirectX:InitDirectXOut"_s;

class OutputTest : public soundtest::SoundTest {
protected:
    // The control file is written empty: its presence is enough for a version to be read, and the
    // text then comes from the fake component. The reset closes the outputs and forgets
    // unavailable devices, so a refusal in one test cannot block the start in the next.
    void SetUp() override {
        SoundTest::SetUp();
        site.writeFile(testsupport::kControlFile, {});
        Lib_DirectX::resetAudioState();
        Lib_Public::PbBFrmSetupCharge = false;
        Lib_Public::PbBFermetureEnCours = false;
        fake.calls.clear();
        // Every reading of the tick count moves it on by 100 ms.
        platform::win::clock::setTickSource([this] { return ticks += 100; });
    }
    // The tick source captures this fixture, so it must be removed before the fixture is
    // destroyed; a later reading of the clock would otherwise run on a dead object.
    void TearDown() override {
        platform::win::clock::setTickSource(nullptr);
        Lib_Public::PbBFermetureEnCours = false;
        SoundTest::TearDown();
    }
    // Writes a settings file whose one key is Device under Player_00. The value stays a string so
    // that tests can save text that is not a number.
    void saveDevice(const QString& device) const {
        site.writeFile(Lib_Public::NomFichierSettings(QString(), u".Ini"_s),
                       testsupport::iniBytes({{u"Player_00"_s, {{u"Device"_s, device}}}}));
    }
    // Member names alone, in call order, for tests where the sequence matters and the arguments
    // are checked apart.
    QStringList callNames() const {
        QStringList out;
        for (const auto& c : fake.calls) {
            out << c.member;
        }
        return out;
    }
    FakeAudioComponent fake;
    // The source adds 100 before it returns, so the first reading is 1100, the base that the retry
    // test subtracts.
    uint32_t ticks = 1000;
};

} // namespace

// The saved index is held between 0 and the number of devices less one: with four devices, 7
// becomes 3 and -2 becomes 0. A missing key or text that is not a number counts as 0.
TEST_F(OutputTest, TheSavedDeviceIsClampedToTheList) {
    const struct {
        const char* name;
        QString saved; // empty: no key
        int16_t device;
    } cases[] = {{"-2", u"-2"_s, 0},
                 {"7 of four", u"7"_s, 3},
                 {"missing", {}, 0},
                 {"abc", u"abc"_s, 0},
                 {"2", u"2"_s, 2}};
    fake.devices = {u"A"_s, u"B"_s, u"C"_s, u"Sortie muette"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An output that is already open is not started again, so without this reset the second
        // case would record no InitDJSystem call.
        Lib_DirectX::resetAudioState();
        fake.calls.clear();
        // An empty settings file replaces the one from the case before, so that its Device key
        // cannot be read here.
        if (c.saved.isEmpty()) {
            site.writeFile(Lib_Public::NomFichierSettings(QString(), u".Ini"_s), {});
        } else {
            saveDevice(c.saved);
        }
        Lib_DirectX::InitDirectXOut(0, 0);
        EXPECT_EQ(Lib_DirectX::PbTLecteurDirectX[0].Peripherique, c.device);
        // The list selects the clamped index, not the saved one, so the window agrees with what
        // the component was given.
        EXPECT_EQ(setup->ComboPeripherique[0]->ListIndex(), c.device);
        ASSERT_EQ(fake.callsOf(u"InitDJSystem"_s).size(), 1u);
        // The clamped index fills the last four arguments. The case of 7 among four devices
        // therefore expects 4, 0, 3, 3, 3, 3.
        EXPECT_EQ(fake.callsOf(u"InitDJSystem"_s)[0].args,
                  (QVariantList{4, 0, c.device, c.device, c.device, c.device}));
        EXPECT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    }
}

// The cases sit on both sides of version 5: from 5.00 on, routing and volume use the Stream
// members, while 4.99 still uses the Player ones. The order is the same for both: start, four
// routings, four volumes, then the buffer length.
TEST_F(OutputTest, AStartLogsItsBlockRoutesThePlayersAndAppliesTheLevel) {
    const struct {
        QString version;
        QString routing;
        float level;
    } cases[] = {{u"07.00.000"_s, u"StreamOutputDeviceSet"_s, -25},
                 {u"05.00.000"_s, u"StreamOutputDeviceSet"_s, 50},
                 {u"04.99.000"_s, u"SetPlayerOutputDevice"_s, -3}};
    fake.devices = {u"Carte"_s, u"Sortie muette"_s};
    saveDevice(u"1"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        Lib_DirectX::resetAudioState();
        fake.calls.clear();
        fake.version = c.version;
        // Both channels get the same value, so their mean is that value and rounding plays no part
        // in this test.
        Lib_Public::outputLevel(0) = {c.level, c.level};
        testsupport::LogCapture log;
        Lib_DirectX::InitDirectXOut(0, 0);
        const QString volume =
            c.version == u"04.99.000"_s ? u"SetPlayerVolumeEx"_s : u"StreamVolumeSet"_s;
        QStringList expected{u"InitDJSystem"_s};
        for (int p = 0; p < 4; ++p) {
            expected << c.routing;
        }
        // The volumes form a second loop because all four players are routed before the first
        // level is set; the calls are not interleaved player by player.
        for (int p = 0; p < 4; ++p) {
            expected << volume;
        }
        expected << u"setBufferLength"_s;
        EXPECT_EQ(callNames(), expected);
        // The fourth routing call is for player 3 and carries the saved device 1, which shows that
        // the device reaches the last player too.
        EXPECT_EQ(fake.callsOf(c.routing)[3].args, (QVariantList{3, 1}));
        EXPECT_EQ(fake.callsOf(volume)[0].args[1].toFloat(), c.level);
        EXPECT_EQ(fake.callsOf(u"setBufferLength"_s)[0].args, QVariantList{500});
        // The component receives the level as it is, but the slider can show no more than its own
        // range, so the expected position is clamped to the slider's limits.
        EXPECT_EQ(setup->SliderAnalogLevelOut[0]->value(),
                  std::clamp(static_cast<int>(c.level), setup->SliderAnalogLevelOut[0]->minimum(),
                             setup->SliderAnalogLevelOut[0]->maximum()));
        const QString v = QString::number(Lib_DirectX::PbFVersionVEDeride);
        const QStringList lines = log.lines();
        // The columns hold the output and then the player, with -1 for none. The block belongs to
        // output 0 as a whole, whereas the routing line at its end also names player 0.
        const QString o = testsupport::logColumns(-1, 0, -1);
        const QStringList head{testsupport::logColumns(-1, -1, -1) + kFileLine + v,
                               o + u"============"_s,
                               o + u"Init DirectX"_s,
                               o + u"============"_s,
                               o + u"ControlVersion: "_s + c.version,
                               o + u"EngineVersion: fake"_s,
                               o + u"Nb Devices: 2"_s,
                               o + u"Device #00: Carte"_s,
                               o + u"Device #01: Sortie muette"_s,
                               o + u"InitDJSystem: 1 Selected Device: 1"_s,
                               testsupport::logColumns(-1, 0, 0) + c.routing + u": 0"_s};
        // The comparison covers the log up to the first routing line; the level line further on is
        // looked for separately.
        EXPECT_EQ(lines.mid(0, head.size()), head);
        EXPECT_TRUE(log.logged(u"Analog  Level set to "_s + QString::number(c.level)));
    }
}

// A result of 0 counts as a refusal here and 1 as a success. The wait is measured by readings of
// the fake clock: from 1100 to 7100 in steps of 100, so the test takes no real six seconds.
TEST_F(OutputTest, OneRetryAfterSixSecondsOfTheTickCount) {
    fake.scriptCalls(u"InitDJSystem"_s, {0, 1});
    std::vector<uint32_t> atLines;
    testsupport::LogCapture log;
    Lib_DirectX::InitDirectXOut(0, 0);
    EXPECT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    // The component is released and reset between the two tries, so the second InitDJSystem does
    // not follow directly on the refused one.
    EXPECT_EQ(callNames().mid(0, 4),
              (QStringList{u"InitDJSystem"_s, u"release"_s, u"reset"_s, u"InitDJSystem"_s}));
    const QStringList texts = log.texts();
    const qsizetype first = texts.indexOf(
        u"Err: Init Sound Card. New try in few seconds: Selected Device: 0 |Sortie muette"_s);
    // This has to stop the test: indexOf gives -1 when the line is absent, and the next checks
    // would then compare unrelated lines.
    ASSERT_GE(first, 0);
    EXPECT_EQ(texts[first + 1], u"Err: Init Sound Card. New try VBA.DateTime.Now"_s);
    EXPECT_EQ(texts[first + 2], u"InitDJSystem: 1 Selected Device: 0"_s);
    // The first reading came before the first try, the last one is the first at 6000 ms.
    EXPECT_EQ(ticks - 1100, 6000u);
}

// Negative codes lead to the same single retry as 0. After the second refusal the device is
// flagged, and that flag, not the closed output, is what stops later starts.
TEST_F(OutputTest, TwoRefusalsMarkTheDeviceUnavailable) {
    fake.scriptCalls(u"InitDJSystem"_s, {-22, -22});
    common::logControls().ListeIncidents.Clear();
    testsupport::LogCapture log;
    Lib_DirectX::InitDirectXOut(0, 0);
    EXPECT_FALSE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    EXPECT_TRUE(Lib_DirectX::PbBPeripheriqueIndisponible[0]);
    EXPECT_EQ(fake.callsOf(u"InitDJSystem"_s).size(), 2u);
    // The filter keeps the text of a report and drops its frame lines. One match for two refusals
    // means that the two tries share a single report.
    const QStringList errors = log.texts().filter(u" |InitDJSystem |Sub: "_s + kInit);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(log.lines().contains(testsupport::logColumns(-1, 0, 0) + errors[0]));
    // A frame of dashes as long as the text marks a report that is not an incident, which agrees
    // with the empty incident list below.
    EXPECT_TRUE(log.texts().contains(QString(errors[0].size(), u'-')));
    EXPECT_TRUE(common::logControls().ListeIncidents.lines().isEmpty());

    // A later start stops at the notice.
    fake.calls.clear();
    testsupport::LogCapture again;
    // No reset comes between the two starts, so the flag set by the first one is still there and
    // the component is not called.
    Lib_DirectX::InitDirectXOut(0, 0);
    EXPECT_TRUE(fake.callsOf(u"InitDJSystem"_s).empty());
    const QString notice = u"Device 0 unavailable |Sub: "_s + kInit;
    // The version line comes before the check of the flag, so it is skipped here; the notice
    // follows, framed by equals signs of its own length.
    EXPECT_EQ(again.texts().mid(1),
              (QStringList{QString(notice.size(), u'='), notice, QString(notice.size(), u'=')}));
}

TEST_F(OutputTest, ShortPathsOfTheStart) {
    // No device: the box, the output closed, nothing after the version line.
    {
        fake.devices.clear();
        testsupport::LogCapture log;
        Lib_DirectX::InitDirectXOut(0, 0);
        // The prompt and title are read by index below, so the test must end here if no box was
        // shown.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].prompt, u"Aucune carte son trouvée (OUT)"_s);
        EXPECT_EQ(boxes[0].title, soundtest::kWindowTitle);
        EXPECT_FALSE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
        EXPECT_EQ(log.texts(), QStringList{kFileLine + u"7"_s});
        EXPECT_TRUE(fake.calls.empty());
    }
    // The list was emptied by the block above, and the last block needs a device to open the
    // output.
    fake.devices = {u"Sortie muette"_s};
    // Output -1: the version line alone, the list untouched.
    {
        setup->ComboPeripherique[0]->Clear();
        // A made-up entry serves as a marker: if the start had refilled the list, it would be
        // gone.
        setup->ComboPeripherique[0]->AddItem(u"x"_s);
        testsupport::LogCapture log;
        Lib_DirectX::InitDirectXOut(-1, 0);
        EXPECT_EQ(log.texts(), QStringList{kFileLine + u"7"_s});
        EXPECT_EQ(setup->ComboPeripherique[0]->List(0), u"x"_s);
        EXPECT_EQ(setup->ComboPeripherique[0]->count(), 1);
    }
    // Open already: the list filled again, no second start.
    {
        Lib_DirectX::InitDirectXOut(0, 0);
        ASSERT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
        // The extra entry shows how the list is refilled. A count of 1 afterwards means that it
        // was cleared first, since appending would give 3.
        setup->ComboPeripherique[0]->AddItem(u"y"_s);
        fake.calls.clear();
        testsupport::LogCapture log;
        Lib_DirectX::InitDirectXOut(0, 0);
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_EQ(setup->ComboPeripherique[0]->count(), 1);
        EXPECT_EQ(setup->ComboPeripherique[0]->ListIndex(), 0);
        EXPECT_EQ(log.texts(), QStringList{kFileLine + u"7"_s});
    }
}

// With 40 devices listed, index 35 passes the clamp unchanged and first fails at the table of
// unavailable devices. The start then ends as for a flagged device, without a call to the
// component.
TEST_F(OutputTest, ADeviceBeyondTheTableIsAnErrorThenTheNotice) {
    fake.devices.clear();
    for (int i = 0; i < 40; ++i) {
        fake.devices << u"Device "_s + QString::number(i);
    }
    saveDevice(u"35"_s);
    testsupport::LogCapture log;
    Lib_DirectX::InitDirectXOut(0, 0);
    EXPECT_TRUE(log.errorLogged());
    EXPECT_TRUE(log.logged(u"Device 35 unavailable |Sub: "_s + kInit));
    EXPECT_TRUE(fake.callsOf(u"InitDJSystem"_s).empty());
    EXPECT_FALSE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
}

TEST_F(OutputTest, TheVersionComesFromTheControlFile) {
    const struct {
        const char* name;
        QString version; // empty: no file
        float read;
    } cases[] = {{"no control file", {}, 0},
                 {"4", u"04.00.000"_s, 4},
                 {"4.99", u"04.99.000"_s, 4.99f},
                 {"6", u"06.00.000"_s, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file in each round matters because its presence decides whether a version
        // is read; one left from before would spoil the case without a file.
        QFile::remove(site.native(testsupport::kControlFile));
        if (!c.version.isEmpty()) {
            site.writeFile(testsupport::kControlFile, {});
            fake.version = c.version;
        }
        testsupport::LogCapture log;
        // Output -1 stops after the version line, so no device is opened. The cases need no reset
        // between them because each start reads the version again.
        Lib_DirectX::InitDirectXOut(-1, 0);
        EXPECT_FLOAT_EQ(Lib_DirectX::PbFVersionVEDeride, c.read);
        EXPECT_EQ(log.texts(), QStringList{kFileLine + QString::number(c.read)});
    }
}

// Each of the four players is stopped and then closed before the component is released, and the
// reset comes last.
TEST_F(OutputTest, TheUnloadStopsReleasesAndResetsEachOpenOutput) {
    saveDevice(u"0"_s);
    Lib_DirectX::InitDirectXOut(0, 0);
    ASSERT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    // Drops the calls made by the start, so that the list below holds those of the unload alone.
    fake.calls.clear();
    // Set after the start, as at a real unload. It silences the line that a stop logs otherwise,
    // hence the count of 0 for it below.
    Lib_Public::PbBFermetureEnCours = true;
    testsupport::LogCapture log;
    Lib_Public::CloseSoundRessource();
    QStringList expected;
    for (int p = 0; p < 4; ++p) {
        expected << u"StopSound"_s << u"CloseSound"_s;
    }
    expected << u"release"_s << u"reset"_s;
    EXPECT_EQ(callNames(), expected);
    // The reset gets six values laid out like those of InitDJSystem, with 0 in the four device
    // places.
    EXPECT_EQ(fake.callsOf(u"reset"_s)[0].args, (QVariantList{4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(log.texts().filter(u"Sound stopped"_s).size(), 0);
    EXPECT_EQ(log.lines().value(0), testsupport::logColumns(-1, 0, -1) + u"Unload: Stop Sound"_s);
    // The unload leaves the open flag as it was, so the flag does not tell whether the component
    // has been released.
    EXPECT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
}
