/*
 * Drives the about box through the main window's menu action and checks its texts, keys, single
 * instance and system information button. That button's tests put values in the machine registry
 * key and scripts on the test site, then click. A started script leaves a marker file, while a
 * failed lookup shows up in the recorded message boxes. The registry's store file is compared byte
 * for byte around some clicks, so values must be written before the snapshot is taken.
 */
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "platform/win/ansi.h"
#include "platform/win/registry.h"
#include "qt_print.h"
#include "tray_fixture.h"

namespace traytest {
namespace {

namespace mb = platform::win::mb;
namespace registry = platform::win::registry;

// The two places hold different things: the PATH value under the first names the program file
// itself, while the MSINFO value under the second names only the folder that holds MSINFO32.EXE.
const QString kPlace1 = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s;
const QString kPlace2 = u"SOFTWARE\\Microsoft\\Shared Tools Location"_s;
const QString kUnavailable = u"Les informations système ne sont pas disponibles actuellement"_s;

class AboutBoxTest : public TrayTest {
protected:
    void SetUp() override {
        TrayTest::SetUp();
        // Something else in the machine key, so its store file exists before the reads.
        setText(u"SOFTWARE\\Tarvik"_s, u"Style"_s, u"Bleu"_s);
    }
    // Stores the text as ANSI bytes with a closing zero, so "C:\Infos" takes 9 bytes. A failed
    // ASSERT_EQ returns from this helper only; the calling test goes on.
    static void setText(const QString& key, const QString& name, const QString& text) {
        QByteArray data = platform::win::toAnsi(text);
        data.append('\0');
        ASSERT_EQ(registry::setValue(Lib_Main::HKEY_LOCAL_MACHINE, key, name,
                                     registry::RegValue{.type = registry::kRegSz, .data = data}),
                  registry::kErrorSuccess);
    }
    // A program that records its start in "started" beside itself.
    void recordingProgram(const QString& windowsPath) {
        // The script finds its folder from its own path, so the marker lands beside the program
        // whatever the working directory is.
        site.writeFile(windowsPath, "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
        // Without the owner's execute right the script could not be started directly.
        QFile::setPermissions(site.native(windowsPath),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The program runs as a separate process, so its marker may appear after the click returns.
    // The wait ends as soon as the file exists and gives false after 3000 ms.
    bool started(const QString& folder) const {
        return QTest::qWaitFor(
            [&] { return QFileInfo::exists(site.native(folder) + u"/started"_s); }, 3000);
    }
    // A store file that can't be opened reads as empty, just like an empty one, so comparisons
    // mean something only while the file has content.
    QByteArray machineStore() const {
        QFile f(registry::rootFile(Lib_Main::HKEY_LOCAL_MACHINE));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static FrmAbout* box() {
        main_menu();
        return FrmAbout::instance();
    }
    static void main_menu() { Frm_Main::instance()->Mnu99APropos->trigger(); }
};

TEST_F(AboutBoxTest, ShowsTitleVersionAndButtons) {
    FrmAbout* about = box();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), u"À propos de Tarvik Feedmill"_s);
    EXPECT_EQ(about->lblTitle->text(), u"Tarvik Feedmill"_s);
    EXPECT_TRUE(about->lblTitle->font().bold());
    EXPECT_EQ(about->lblVersion->text(), u"Version "_s + Lib_Main::VersionApplication());
    EXPECT_EQ(about->cmdOK->text(), u"OK"_s);
    EXPECT_TRUE(about->cmdOK->isDefault());
    EXPECT_EQ(about->cmdSysInfo->text(), u"&Infos système..."_s);
    EXPECT_FALSE(about->picIcon->pixmap().isNull());
    EXPECT_EQ(about->parentWidget(), main);
}

TEST_F(AboutBoxTest, EscapeEnterAndOkCloseIt) {
    // 0 is no key here: it selects the click on the OK button.
    for (const int key : {int{Qt::Key_Escape}, int{Qt::Key_Return}, 0}) {
        SCOPED_TRACE(key);
        FrmAbout* about = box();
        if (key == 0) {
            about->cmdOK->click();
        } else {
            QTest::keyClick(about, static_cast<Qt::Key>(key));
        }
        EXPECT_FALSE(FrmAbout::isLoaded());
        // The test body runs outside an event loop, so pending deleteLater calls are carried out
        // here, before the next round opens the box again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AboutBoxTest, KeysReachTheMainWindowsKeyboardEntry) {
    QList<int16_t> keys;
    Frm_Main::KeyboardObserver::Guard watch([&](int16_t code, int16_t) { keys << code; });
    // The key goes to a button inside the box, not to the main window. The watcher must get F5
    // exactly once, as the Windows key code 116.
    QTest::keyClick(box()->cmdSysInfo, Qt::Key_F5);
    EXPECT_EQ(keys, QList<int16_t>{116});
}

TEST_F(AboutBoxTest, TheMenuAndTheTrayMenuBringTheOneWindowForward) {
    FrmAbout* first = box();
    main_menu();
    main->CommandMiseEnVeille->click();
    FrmSysTray::instance()->MnuAbout->trigger();
    EXPECT_EQ(FrmAbout::instance(), first);
    EXPECT_TRUE(first->isVisible());
    int count = 0;
    // The same instance pointer would not reveal a second loaded form, so the forms are counted by
    // name.
    for (const common::LoadedForm& f : common::loadedForms()) {
        count += f.name == u"FrmAbout"_s ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
    // The about box does not leave standby.
    EXPECT_TRUE(Systeme_SysTray::PbBEnVeille);
}

TEST_F(AboutBoxTest, PlaceOneStartsItsProgramWithoutPlaceTwo) {
    recordingProgram(u"C:\\Outils\\infos"_s);
    setText(kPlace1, u"PATH"_s, u"C:\\Outils\\infos"_s);
    const QByteArray before = machineStore();
    box()->cmdSysInfo->click();
    EXPECT_TRUE(started(u"C:\\Outils"_s));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(machineStore(), before) << "reading creates nothing";
}

TEST_F(AboutBoxTest, PlaceTwoStartsTheProgramOfItsFolder) {
    // The registry gets only the folder; the file name has to be supplied by the lookup.
    recordingProgram(u"C:\\Infos\\MSINFO32.EXE"_s);
    setText(kPlace2, u"MSINFO"_s, u"C:\\Infos"_s);
    box()->cmdSysInfo->click();
    EXPECT_TRUE(started(u"C:\\Infos"_s));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(AboutBoxTest, WithoutAProgramToStartTheMessageIsShownOnce) {
    // An empty key means nothing is written for that case.
    struct Case {
        const char* name;
        QString key;
        QString value;
        QString text;
        int32_t type;
    };
    const Case cases[] = {
        {"no place at all", {}, {}, {}, registry::kRegSz},
        {"place two without the program", kPlace2, u"MSINFO"_s, u"C:\\Vide"_s, registry::kRegSz},
        {"place one names no program", kPlace1, u"PATH"_s, u"C:\\Absent\\infos.exe"_s,
         registry::kRegSz},
        {"place one not a text", kPlace1, u"PATH"_s, u"C:\\Outils\\infos"_s, registry::kRegDword},
    };
    recordingProgram(u"C:\\Outils\\infos"_s);
    // Makes the folder exist with another file in it, so only the program is lacking.
    site.writeFile(u"C:\\Vide\\autre.txt"_s, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.key.isEmpty()) {
            // The length 4 is given because a plain literal would end at its first zero byte,
            // leaving one byte.
            QByteArray data = c.type == registry::kRegSz ? platform::win::toAnsi(c.text) + '\0'
                                                         : QByteArray("\x01\x00\x00\x00", 4);
            ASSERT_EQ(registry::setValue(Lib_Main::HKEY_LOCAL_MACHINE, c.key, c.value,
                                         registry::RegValue{.type = c.type, .data = data}),
                      registry::kErrorSuccess);
        }
        const QByteArray before = machineStore();
        // The recorded lists grow with each message, so they are emptied to prove that this click
        // adds exactly one.
        questions.clear();
        styles.clear();
        titles.clear();
        box()->cmdSysInfo->click();
        EXPECT_EQ(questions, QStringList{kUnavailable});
        EXPECT_EQ(styles, QList<int32_t>{mb::vbOKOnly + mb::vbCritical});
        EXPECT_EQ(titles, QStringList{main->windowTitle()});
        EXPECT_FALSE(QFileInfo::exists(site.native(u"C:\\Outils\\started"_s)));
        EXPECT_EQ(machineStore(), before);
        // Each case stands alone: the places are removed again.
        QFile::remove(registry::rootFile(Lib_Main::HKEY_LOCAL_MACHINE));
        // Puts back the entry from SetUp, since the removal took the whole store file with it.
        setText(u"SOFTWARE\\Tarvik"_s, u"Style"_s, u"Bleu"_s);
    }
}

} // namespace
} // namespace traytest
