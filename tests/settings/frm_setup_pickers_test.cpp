// The options window's places that act at once: the folder pickers and the start-up shortcut.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include "frm_setup_fixture.h"
#include "platform/controls/check_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;
using settingstest::FrmSetupTest;

namespace {

class PickerTest : public FrmSetupTest {
protected:
    void TearDown() override {
        // The answerer holds a pointer to this fixture, so it is removed before the fixture goes.
        // The shortcut lies under XDG_CONFIG_HOME and is deleted so that the next test starts
        // without one.
        platform::win::setFileDialogAnswerer({});
        QFile::remove(shortcutPath());
        FrmSetupTest::TearDown();
    }
    // Answers the folder browser with `choice` (nothing: Cancel), keeping where it opened.
    void answerBrowser(std::optional<QString> choice) {
        platform::win::setFileDialogAnswerer(
            [this, choice](const platform::win::FileDialogRequest& r) {
                openedOn << r.initialFolder;
                return choice;
            });
    }
    static QString shortcutPath() {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/Tarvik - Feedmill.desktop"_s;
    }
    static QString shortcut() {
        QFile f(shortcutPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList openedOn;
};

} // namespace

// The two recorded openings prove that both browsers were really shown and cancelled, so the
// unchanged text is not due to a button that did nothing.
TEST_F(PickerTest, CancelChangesAndMarksNothing) {
    FrmSetup* w = FrmSetup::instance();
    const QString before = w->TexteDossier[0]->Text();
    answerBrowser(std::nullopt);
    w->CommandDossier[0]->click();
    w->CommandArticleDossierSon->click();
    EXPECT_EQ(openedOn.size(), 2);
    EXPECT_EQ(w->TexteDossier[0]->Text(), before);
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
    EXPECT_TRUE(errorsOf(u"FrmSetup:CommandDossier_Click"_s).isEmpty());
}

// A backslash is added only where it is missing: "C:\Sons\Pod" gets one, while the root "C:\"
// already has its own and must not end in two.
TEST_F(PickerTest, ChosenFolderEndsWithABackslash) {
    FrmSetup* w = FrmSetup::instance();
    QDir().mkpath(site.native(u"C:\\Sons\\Pod"_s));
    const struct {
        QString chosen, expected;
    } cases[] = {
        {u"C:\\Sons\\Pod"_s, u"C:\\Sons\\Pod\\"_s},
        {u"C:\\"_s, u"C:\\"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        Lib_Public::PbBSetupModifGeneral = false;
        answerBrowser(c.chosen);
        w->CommandDossier[1]->click();
        EXPECT_EQ(w->TexteDossier[1]->Text(), c.expected);
        EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
        w->CommandArticleDossierSon->click();
        EXPECT_EQ(w->TextArticleDossierSons->Text(), c.expected);
    }
}

// A box that names a file opens the browser on the file's folder, and an empty box falls back to
// the program folder. The program folder's final backslash is cut before comparing, so the check
// holds with or without it.
TEST_F(PickerTest, BrowserOpensOnTheBoxsFolderOrTheProgramFolder) {
    FrmSetup* w = FrmSetup::instance();
    QDir().mkpath(site.native(u"C:\\Sons"_s));
    site.writeFile(u"C:\\Sons\\a.mp3"_s, "x");
    answerBrowser(std::nullopt);
    w->TexteDossier[0]->setText(u"C:\\Sons\\a.mp3"_s);
    w->CommandDossier[0]->click();
    w->TextArticleDossierSons->setText(QString());
    w->CommandArticleDossierSon->click();
    ASSERT_EQ(openedOn.size(), 2);
    EXPECT_TRUE(openedOn[0].startsWith(u"C:\\Sons"_s)) << openedOn[0].toStdString();
    EXPECT_FALSE(openedOn[0].contains(u"a.mp3"_s));
    EXPECT_TRUE(openedOn[1].startsWith(Lib_Public::PbSDossierProgramme.chopped(1)))
        << openedOn[1].toStdString();
}

// The delay is kept between 1000 and 120000: 500 rises to 1000, 200000 drops to 120000, and text
// without a number also gives 1000. A leading blank is skipped and a fraction cut, so " 2500.5"
// gives 2500.
TEST_F(PickerTest, TickingMakesTheShortcutWithTheDelayInRange) {
    FrmSetup* w = FrmSetup::instance();
    const struct {
        QString tempo;
        QString wait;
    } cases[] = {
        {u"10000"_s, u"/Wait=10000"_s},  {u"abc"_s, u"/Wait=1000"_s},
        {u"500"_s, u"/Wait=1000"_s},     {u"200000"_s, u"/Wait=120000"_s},
        {u" 2500.5"_s, u"/Wait=2500"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tempo.toStdString());
        // Unticking removes the shortcut of the round before. The delay is then typed before the
        // box is ticked, because the tick is the moment at which it is read.
        w->CheckReboot->setValue(0);
        EXPECT_FALSE(QFileInfo::exists(shortcutPath()));
        Lib_Public::PbBSetupModifGeneral = false;
        w->TexteRebootTemporisation->setText(c.tempo);
        w->CheckReboot->setValue(1);
        // The line end belongs to the search: without it, "/Wait=1000" would also be found in
        // "/Wait=10000".
        EXPECT_TRUE(shortcut().contains(c.wait + u'\n')) << shortcut().toStdString();
        EXPECT_TRUE(Lib_Public::PbBSetupModifGeneral);
    }
    // Only the delay changed: the shortcut stays as it was made.
    const QString made = shortcut();
    w->TexteRebootTemporisation->setText(u"30000"_s);
    EXPECT_EQ(shortcut(), made);
    w->CheckReboot->setValue(0);
    EXPECT_FALSE(QFileInfo::exists(shortcutPath()));
    w->CheckReboot->setValue(1);
    w->CheckReboot->setValue(0);
    EXPECT_FALSE(QFileInfo::exists(shortcutPath())) << "unticking with none does nothing";
}

// The load ticks the box from the settings, but only a tick made afterwards writes the shortcut,
// so opening the options must not create a file.
TEST_F(PickerTest, LoadWithTheOptionTickedLeavesTheAutostartFolder) {
    writeSettings({{u"Windows"_s, {{u"Reboot"_s, u"1"_s}, {u"RebootTempo"_s, u"5000"_s}}}});
    FrmSetup* w = FrmSetup::instance();
    EXPECT_EQ(w->CheckReboot->Value(), 1);
    EXPECT_FALSE(QFileInfo::exists(shortcutPath()));
    EXPECT_FALSE(Lib_Public::PbBSetupModifGeneral);
}
