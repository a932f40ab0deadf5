// The conversion effects: two sections of the general settings file, read at the options
// window's load and written only when the user keeps the changes at shutdown.
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>

#include <gtest/gtest.h>

#include "frm_setup_fixture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;

namespace {

// Returns the index of the first checked button, or nullopt when none is checked, so that "no mode
// chosen" stays distinct from mode 0.
std::optional<std::size_t> chosen(const std::array<QRadioButton*, 4>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

// No settings file is written before the window loads, so each value here is what the load gives a
// missing key. No normalisation mode is chosen by default, and the missing keys are not logged as
// errors.
TEST_F(FrmSetupTest, EffectsWithNoKeysTakeTheirDefaults) {
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->CheckEffectActif[0]->Value(), 0);
    EXPECT_EQ(w->CheckEffectActif[1]->Value(), 0);
    EXPECT_EQ(w->CheckEffetCutDebut->Value(), 0);
    EXPECT_EQ(w->CheckEffetCutFin->Value(), 0);
    EXPECT_TRUE(w->OptionEffetTrim[0]->isChecked());
    EXPECT_EQ(w->TexteEffetCutSeuil[0]->Text(), u"-50"_s);
    EXPECT_EQ(w->TexteEffetCutSeuil[1]->Text(), u"100"_s);
    EXPECT_EQ(chosen(w->OptionEffetNormalise), std::nullopt);
    EXPECT_EQ(w->TexteEffetNormalisationMax->Text(), u"8"_s);
    EXPECT_EQ(w->SliderEffetNormalisation[0]->value(), 0);
    EXPECT_EQ(w->SliderEffetNormalisation[1]->value(), 0);
    EXPECT_TRUE(errorsOf(u"FrmSetup:InitSettingsConvert"_s).isEmpty());
}

// Each case writes one section, loads a new window from it and unloads it. A refused value costs
// one logged error and leaves its control at the default, while the keys after it are still read.
TEST_F(FrmSetupTest, EffectsReadKeyByKeyAndBadValuesLeaveTheControl) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> norm;
        std::optional<std::size_t> mode;
        int desiree;
        int fixed;
        qsizetype errors;
    };
    // In the first case Nature 3 checks button 3 and ValeurFixe -12 moves slider 1. In the second,
    // 7 matches none of the four buttons, so one error is logged and no mode is chosen, yet -20
    // still reaches slider 0. The last two give 20 and -41, which are refused, so the sliders stay
    // at 0.
    const Case cases[] = {
        {"fixed gain", {{u"Nature"_s, u"3"_s}, {u"ValeurFixe"_s, u"-12"_s}}, 3, 0, -12, 0},
        {"no such mode", {{u"Nature"_s, u"7"_s}, {u"ValeurDesiree"_s, u"-20"_s}}, {}, -20, 0, 1},
        {"gain out of range", {{u"Nature"_s, u"1"_s}, {u"ValeurFixe"_s, u"20"_s}}, 1, 0, 0, 1},
        {"target out of range", {{u"ValeurDesiree"_s, u"-41"_s}}, {}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings({{u"Effet_Normalisation"_s, c.norm}});
        // The log is not reset between cases, so errors are counted as the difference across this
        // load.
        const auto before = errorsOf(u"FrmSetup:InitSettingsConvert"_s).size();
        FrmSetup* w = FrmSetup::instance();
        EXPECT_EQ(chosen(w->OptionEffetNormalise), c.mode);
        EXPECT_EQ(w->SliderEffetNormalisation[0]->value(), c.desiree);
        EXPECT_EQ(w->SliderEffetNormalisation[1]->value(), c.fixed);
        EXPECT_EQ(errorsOf(u"FrmSetup:InitSettingsConvert"_s).size() - before, c.errors);
        EXPECT_EQ(w->TexteEffetNormalisationMax->Text(), u"8"_s) << "the next key goes on";
        // Filling the controls during the load must not count as a change by the user.
        EXPECT_FALSE(Lib_Public::PbBSetupModifConvert);
        // Unloading makes the next instance() load again and read the file of the next case.
        FrmSetup::unload();
    }
    EXPECT_EQ(chosen(FrmSetup::instance()->OptionEffetNormalise), std::nullopt);
}

// Changes two controls, checks that the save button leaves this group unwritten and still pending,
// then answers yes at unload and checks the keys in the file.
TEST_F(FrmSetupTest, EffectsReachTheFileOnlyThroughTheQuestionAtShutdown) {
    // Mode 9 has no button, so none is checked after the load. The value must still be 9 after the
    // save: a save with no mode chosen may not overwrite it.
    writeSettings({{u"Effet_Normalisation"_s, {{u"Nature"_s, u"9"_s}}}});
    FrmSetup* w = FrmSetup::instance();
    w->TexteEffetCutSeuil[0]->setText(u"-60"_s);
    w->OptionEffetTrim[1]->setChecked(true);
    EXPECT_TRUE(Lib_Public::PbBSetupModifConvert);
    w->CommandSave_Click();
    EXPECT_EQ(ini(u"Effet_Cut"_s, u"SeuildB"_s), u"<missing>"_s) << "\"Enregistrer\" skips them";

    // The answer must be set before unload, because the question is asked during that call and the
    // fixture's default is no.
    answer = platform::win::mb::vbYes;
    FrmSetup::unload();
    EXPECT_TRUE(questions.contains(u"Voulez-vous enregistrer les paramètres ?"_s))
        << questions.join(u'|').toStdString();
    // SeuildB and Silence come from the two controls changed above, Nature is the value already in
    // the file, and the others are defaults written out although their keys were missing.
    const struct {
        QString section, key, value;
    } expected[] = {
        {u"Effet_Cut"_s, u"Active"_s, u"0"_s},
        {u"Effet_Cut"_s, u"SeuildB"_s, u"-60"_s},
        {u"Effet_Cut"_s, u"SeuilDuree"_s, u"100"_s},
        {u"Effet_Cut"_s, u"Silence"_s, u"1"_s},
        {u"Effet_Normalisation"_s, u"Nature"_s, u"9"_s},
        {u"Effet_Normalisation"_s, u"ValeurDesiree"_s, u"0"_s},
        {u"Effet_Normalisation"_s, u"ValeurFixe"_s, u"0"_s},
        {u"Effet_Normalisation"_s, u"ValeurMax"_s, u"8"_s},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(ini(e.section, e.key), e.value) << e.key.toStdString();
    }
    EXPECT_FALSE(Lib_Public::PbBSetupModifConvert);
}

TEST_F(FrmSetupTest, TheConverterFoundSetsTheEffectPages) {
    const QString fallback = u"C:\\Program Files\\Illustrate\\dBpowerAMP\\"_s;
    struct Case {
        const char* name;
        QString installed; // empty: no converter
        bool pagesOn;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"only the older converter", u"MusicConverter.exe"_s, false},
        {"the command-line converter", u"CoreConverter.exe"_s, true},
    };
    // Nothing is removed between passes, so the older converter is still installed when the
    // command-line one is added. The last pass therefore also shows that the command-line
    // converter wins when both are present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.installed.isEmpty()) {
            // The program's own file carries a version, so the label has one to show.
            const QString path = site.native(fallback + c.installed);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The link points to the running test executable, which gives the converter path a
            // real file to find.
            ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), path));
        }
        FrmSetup* w = FrmSetup::instance();
        EXPECT_EQ(w->SftTabsConvert->isEnabled(), c.pagesOn);
        EXPECT_EQ(w->SftTabsConvert->isTabEnabled(0), c.pagesOn);
        EXPECT_EQ(w->SftTabsConvert->isTabEnabled(1), c.pagesOn);
        const QString version = w->LabelConvertVersion[1]->text();
        if (c.installed == u"CoreConverter.exe"_s) {
            EXPECT_TRUE(
                QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d\\d\\d$"_s).match(version).hasMatch())
                << version.toStdString();
        } else {
            // With no converter or only the older one, the label shows the same text, so the
            // version is shown for the command-line converter alone.
            EXPECT_EQ(version, u"9"_s);
        }
        EXPECT_TRUE(questions.isEmpty()) << "the window loads silently";
        EXPECT_TRUE(errorsOf(u"FrmSetup:InitSettingsConvert"_s).isEmpty());
        FrmSetup::unload();
        // No event loop runs inside the test, so objects queued with deleteLater are destroyed
        // here, before the next pass creates its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
