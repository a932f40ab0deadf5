// The output device list and the level slider of the "Son" page: a device choice waits for the
// next start, a level move reaches the four players of the output at once.
#include <QAbstractSlider>
#include <QDirIterator>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "common/log_lists.h"
#include "fake_audio_component.h"
#include "frm_setup_fixture.h"
#include "log_capture.h"
#include "platform/controls/combo_box.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;
using testsupport::FakeAudioComponent;

namespace {

// The tests append the level as a whole number and compare the complete line, so the two blanks
// after "Analog" and the one after the colon count.
const QString kLevelLine = u"Analog  Level set to : "_s;
const QString kCaller = u"FrmSetup:DirectXPipeSetLevelOut"_s;

// The base set-up runs first and the control file is written into its site, so the file is in
// place before a test body loads the window. The fake is a member, so each test starts with a new
// one.
class FrmSetupLevelTest : public FrmSetupTest {
protected:
    void SetUp() override {
        FrmSetupTest::SetUp();
        site.writeFile(testsupport::kControlFile, {});
    }

    // The lines of the day files, without their time: "c1:c2:c3:text".
    QStringList dayFileLines() const {
        // Reads the folder that PbSDossierLog names at the time of the call; a file that cannot be
        // opened adds nothing. Callers take what follows their earlier count as the new lines,
        // which works as long as new lines come last in the result, as with a single growing file.
        QStringList out;
        QDirIterator it(site.native(Lib_Public::PbSDossierLog), {u"*.Log"_s}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                for (const QString& line :
                     QString::fromLatin1(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
                    out << testsupport::logColumnsAndText(line);
                }
            }
        }
        return out;
    }

    // Moves the slider as a user does: from `from`, set by code, one step of `key`.
    static void userMove(QSlider* slider, int from, Qt::Key key) {
        // Two steps on purpose: setValue() only places the slider, and the key is what counts as a
        // move. Page Down takes -10 to -20 and End takes -20 to 0, the top of the range.
        slider->setValue(from);
        QTest::keyClick(slider, key);
    }

    FakeAudioComponent fake;
};

// Keeps the call order, so a comparison also checks the order of the players. Both volume members
// are read with the same layout: player, level, then a third argument that has to be 1; a wrong
// one fails the calling test from here.
std::vector<std::pair<int16_t, float>> playersAndLevels(const FakeAudioComponent& fake,
                                                        const QString& member) {
    std::vector<std::pair<int16_t, float>> out;
    for (const auto& c : fake.callsOf(member)) {
        out.emplace_back(static_cast<int16_t>(c.args[0].toInt()), c.args[1].toFloat());
        EXPECT_EQ(c.args[2].toInt(), 1);
    }
    return out;
}

} // namespace

// Each case loads the window against its own component version, makes one move and unloads again.
// The versions 4.99 and 5 sit on either side of the switch from SetPlayerVolumeEx to
// StreamVolumeSet, and an empty version counts as old. The two failure cases differ in the log:
// the level line still comes when player 2 fails, but not when player 0 does.
TEST_F(FrmSetupLevelTest, ALevelMoveReachesTheFourPlayersAndTheLog) {
    struct Case {
        const char* name;
        QString version;
        int from;
        Qt::Key key;
        int16_t failingPlayer; // -1: none
        QString member;
        float level;
        bool levelLogged;
    };
    const Case cases[] = {
        {"down to -20", u"07.00.000"_s, -10, Qt::Key_PageDown, -1, u"StreamVolumeSet"_s, -20, true},
        {"up to 0", u"07.00.000"_s, -20, Qt::Key_End, -1, u"StreamVolumeSet"_s, 0, true},
        {"version 5", u"05.00.000"_s, -10, Qt::Key_PageDown, -1, u"StreamVolumeSet"_s, -20, true},
        {"version 4.99", u"04.99.000"_s, -10, Qt::Key_PageDown, -1, u"SetPlayerVolumeEx"_s, -20,
         true},
        {"no version", QString(), -10, Qt::Key_PageDown, -1, u"SetPlayerVolumeEx"_s, -20, true},
        {"player 2 fails", u"07.00.000"_s, -10, Qt::Key_PageDown, 2, u"StreamVolumeSet"_s, -20,
         true},
        {"player 0 fails", u"07.00.000"_s, -10, Qt::Key_PageDown, 0, u"StreamVolumeSet"_s, -20,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before instance(), because the load starts the output and reads the
        // version there.
        fake.version = c.version;
        FrmSetup* w = FrmSetup::instance();
        QSlider* slider = w->SliderAnalogLevelOut[0];
        // The load has already sent levels of its own, so the flag and the recorded calls are
        // cleared after it; what is counted below comes from the move alone.
        Lib_Public::PbBSetupModifGeneral = false;
        fake.calls.clear();
        // Both players are scripted in every round, so a failure left by the round before is
        // overwritten: after "player 2 fails", player 2 gets 0 again in "player 0 fails". The
        // result -2 is the one reported as "Not enough memory".
        fake.script(c.member, 2, c.failingPlayer == 2 ? -2 : 0);
        fake.script(c.member, 0, c.failingPlayer == 0 ? -2 : 0);
        testsupport::LogCapture log;
        const QStringList dayBefore = dayFileLines();

        userMove(slider, c.from, c.key);

        EXPECT_EQ(slider->value(), static_cast<int>(c.level));
        EXPECT_EQ(Lib_Public::PbTNiveauSortie[0].Niveau1, c.level);
        EXPECT_EQ(Lib_Public::PbTNiveauSortie[0].Niveau2, c.level);
        const std::vector<std::pair<int16_t, float>> expected = {
            {0, c.level}, {1, c.level}, {2, c.level}, {3, c.level}};
        EXPECT_EQ(playersAndLevels(fake, c.member), expected) << "every player, in order";
        EXPECT_EQ(fake.calls.size(), 4u) << "one member only, no retry";
        // The third column is -1 here because the line concerns no single player; in the error
        // report further down it holds the number of the player that failed.
        const QString line = testsupport::logColumns(-1, 0, -1) + kLevelLine +
                             QString::number(static_cast<int>(c.level));
        const QStringList dayNew = dayFileLines().mid(dayBefore.size());
        EXPECT_EQ(dayNew.count(line), c.levelLogged ? 1 : 0) << dayNew.join(u'\n').toStdString();
        EXPECT_FALSE(log.texts().contains(testsupport::logText(line)))
            << "written to the day file at once, not left in the list";
        // A report is an incident, which writes the list to the day file at once.
        const QStringList lines = dayNew + log.lines();
        if (c.failingPlayer < 0) {
            EXPECT_TRUE(lines.filter(u"Err: "_s).isEmpty()) << lines.join(u'\n').toStdString();
        } else {
            const QString report =
                u"Err: Not enough memory |"_s + c.member + u" |Sub: "_s + kCaller;
            EXPECT_EQ(lines.filter(u"Err: "_s),
                      QStringList{testsupport::logColumns(-1, 0, c.failingPlayer) + report})
                << "one report, naming the player";
            EXPECT_EQ(lines.filter(u"+++"_s).size(), 2) << "framed with \"+\"";
            const QStringList incidents = common::logControls().ListeIncidents.lines();
            EXPECT_EQ(incidents.filter(report).size(), 1) << incidents.join(u'\n').toStdString();
        }
        EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
        // No event loop runs in a test, so the deferred deletion is delivered by hand. With the
        // window gone and the audio state reset, the next case loads anew and sees its own
        // version.
        FrmSetup::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Lib_DirectX::resetAudioState();
    }
}

// The file holds hundredths: the slider's -20 is written as -2000, just as a stored -2500 is
// loaded as -25.
TEST_F(FrmSetupLevelTest, AMovedLevelIsSavedTimesAHundred) {
    FrmSetup* w = FrmSetup::instance();
    userMove(w->SliderAnalogLevelOut[0], -10, Qt::Key_PageDown);
    w->CommandSave_Click();
    EXPECT_EQ(ini(u"Player_0"_s, u"Analog"_s), u"-2000"_s);
}

// The slider shows -40 while the level table stays at 0, so a load or any other code can place the
// slider without touching the sound or marking a change.
TEST_F(FrmSetupLevelTest, ALevelSetByCodeIsNoMove) {
    FrmSetup* w = FrmSetup::instance();
    fake.calls.clear();
    w->SliderAnalogLevelOut[0]->setValue(-40);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(Lib_Public::PbTNiveauSortie[0].Niveau1, 0.0f);
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
}

// Index 8 fails in both level assignments of the scroll handler and once more when the level is
// applied, where error 9 is "subscript out of range". Each failure is logged and the next
// statement still runs, which is why the flag ends up set. Entry 7 is checked to show that the
// neighbour was not written.
TEST_F(FrmSetupLevelTest, AnOutputBeyondTheLevelTableLogsEachStatementAndStillMarks) {
    FrmSetup* w = FrmSetup::instance();
    fake.calls.clear();
    w->SliderAnalogLevelOut_Scroll(8);
    EXPECT_EQ(errorsOf(u"FrmSetup:SliderAnalogLevelOut_Scroll"_s).size(), 2)
        << "both levels of output 8";
    const QStringList applied = errorsOf(kCaller);
    EXPECT_EQ(applied.filter(u"Err:9 "_s).size(), 1) << applied.join(u'\n').toStdString();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    EXPECT_EQ(Lib_Public::PbTNiveauSortie[7].Niveau1, 0.0f);
}

// The choice changes the stored device number at once, but the call count must stay as it was
// after the load. The device is saved in section "Player_00", whereas the level goes to
// "Player_0".
TEST_F(FrmSetupLevelTest, ADeviceChoiceWaitsForTheNextStart) {
    fake.devices = {u"Carte son"_s, u"Sortie muette"_s};
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(Lib_DirectX::PbTLecteurDirectX[0].Peripherique, 0);
    const std::size_t callsAtLoad = fake.calls.size();
    w->ComboPeripherique[0]->setListIndex(1);
    EXPECT_EQ(Lib_DirectX::PbTLecteurDirectX[0].Peripherique, 1);
    EXPECT_EQ(fake.calls.size(), callsAtLoad) << "the open output is left alone";
    EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    w->CommandSave_Click();
    EXPECT_EQ(ini(u"Player_00"_s, u"Device"_s), u"1"_s);
}

// The settings are written before instance(), since the load reads them. Device 1 of three is
// chosen, InitDJSystem receives that number four times after its first two arguments, and -2500
// becomes -25 for each of the four players.
TEST_F(FrmSetupLevelTest, TheLoadStartsTheOutputOnTheSavedDeviceAndMarksNothing) {
    fake.devices = {u"Carte son"_s, u"Casque"_s, u"Sortie muette"_s};
    writeSettings(
        {{u"Player_00"_s, {{u"Device"_s, u"1"_s}}}, {u"Player_0"_s, {{u"Analog"_s, u"-2500"_s}}}});
    testsupport::LogCapture log;
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->ComboPeripherique[0]->ListIndex(), 1);
    EXPECT_EQ(Lib_DirectX::PbTLecteurDirectX[0].Peripherique, 1);
    EXPECT_EQ(Lib_DirectX::PbTLecteurDirectX[0].NbPeripheriques, 3);
    EXPECT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    EXPECT_EQ(Lib_DirectX::PbFVersionVEDeride, 7.0f);
    ASSERT_EQ(fake.callsOf(u"InitDJSystem"_s).size(), 1u);
    EXPECT_EQ(fake.callsOf(u"InitDJSystem"_s)[0].args,
              (QVariantList{4, 0LL, int16_t{1}, int16_t{1}, int16_t{1}, int16_t{1}}));
    EXPECT_EQ(w->SliderAnalogLevelOut[0]->value(), -25);
    const std::vector<std::pair<int16_t, float>> expected = {
        {0, -25}, {1, -25}, {2, -25}, {3, -25}};
    EXPECT_EQ(playersAndLevels(fake, u"StreamVolumeSet"_s), expected);
    EXPECT_TRUE(log.logged(u"Analog  Level set to -25"_s)) << log.texts().join(u'\n').toStdString();
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral) << "the load marks nothing";
}

// No window is created here, so no output has been opened and the direct call must reach nothing.
TEST_F(FrmSetupLevelTest, ClosedOutputsTakeNoLevel) {
    Lib_DirectX::DirectXPipeSetLevelOut(0);
    EXPECT_TRUE(fake.calls.empty());
}

// Runs on the base fixture, without the fake component, so the list holds the null output alone.
// SaveSettings() is called directly and writes without a raised flag, unlike the save button.
TEST_F(FrmSetupTest, TheNullOutputIsListedAndItsNumberSaved) {
    FrmSetup* w = FrmSetup::instance();
    ASSERT_EQ(w->ComboPeripherique[0]->ListCount(), 1);
    EXPECT_EQ(w->ComboPeripherique[0]->List(0), u"Sortie muette"_s);
    EXPECT_TRUE(Lib_DirectX::PbTLecteurDirectX[0].Ouvert);
    w->SaveSettings();
    EXPECT_EQ(ini(u"Player_00"_s, u"Device"_s), u"0"_s);
}

// The script holds a single result, so only the first of the four calls fails and the other three
// still run. The second move starts again from -10, because the key has to change the value to
// count; it brings the calls to eight and writes the line that the first move left out.
TEST_F(FrmSetupLevelTest, AFailedMoveIsNotRetriedAndTheNextOneSetsTheLevel) {
    FrmSetup* w = FrmSetup::instance();
    fake.calls.clear();
    fake.scriptCalls(u"StreamVolumeSet"_s, {-2});
    testsupport::LogCapture log;
    userMove(w->SliderAnalogLevelOut[0], -10, Qt::Key_PageDown);
    EXPECT_EQ(fake.callsOf(u"StreamVolumeSet"_s).size(), 4u);
    EXPECT_FALSE(dayFileLines().join(u'\n').contains(kLevelLine + u"-20"_s));
    userMove(w->SliderAnalogLevelOut[0], -10, Qt::Key_PageDown);
    EXPECT_EQ(fake.callsOf(u"StreamVolumeSet"_s).size(), 8u);
    EXPECT_EQ(dayFileLines().join(u'\n').count(kLevelLine + u"-20"_s), 1);
}
