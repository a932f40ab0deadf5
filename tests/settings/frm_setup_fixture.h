/*
 * Gives the options window tests a controlled world and the means to look into it. Before each
 * test the shared globals are reset, and message boxes and the network interface list are replaced
 * by functions the fixture supplies. A test then writes a settings file, loads the window through
 * FrmSetup::instance(), and checks the file, the recorded questions and the logged errors. Because
 * the globals outlive a test, the same reset runs again at the end, after the windows are gone.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>

#include <gtest/gtest.h>

#include "common/frm_msg.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/lib_site.h"
#include "ini_file.h"
#include "log_capture.h"
#include "look/lib_look.h"
#include "platform/win/msgbox.h"
#include "platform/win/network.h"
#include "settings/frm_setup.h"
#include "settings/niveau_sortie.h"
#include "sound/lib_directx.h"
#include "test_site.h"

namespace settingstest {

using namespace Qt::StringLiterals;

// Paths are written in the program's Windows form, and site.native() turns them into real paths
// wherever a test touches the disk directly.
inline const QString kSettingsFolder = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\"_s;
inline const QString kSettingsFile = kSettingsFolder + u"TK7_Feedmill.Ini"_s;
inline const QString kLogFolder = u"C:\\Log\\"_s;
// The computer's address, as the replaced interface list gives it.
inline const QString kComputerAddress = u"192.0.2.10"_s;

// A fresh world for the options window: no settings file, a log folder, questions answered by
// the test, the computer's interfaces replaced, every flag and shared folder as at start.
class FrmSetupTest : public testsupport::TestSiteFixture {
protected:
    // The reset comes first because it clears PbSDossierLog, which is then pointed at the new log
    // folder.
    void SetUp() override {
        resetState();
        QDir().mkpath(site.native(kLogFolder));
        Lib_Public::PbSDossierLog = kLogFolder;
        // The function reads `answer` when a question is asked, so a test can change its reply at
        // any point before the question.
        platform::win::setMsgBoxAnswerer([this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            return answer;
        });
        // Only the last entry is IPv4, up and not a loopback; each of the others fails exactly one
        // of these conditions.
        platform::win::setInterfaceAddressSource([] {
            return QList<platform::win::InterfaceAddress>{
                {.address = u"127.0.0.1"_s, .ipv4 = true, .up = true, .loopback = true},
                {.address = u"fe80::1"_s, .ipv4 = false, .up = true, .loopback = false},
                {.address = u"198.51.100.7"_s, .ipv4 = true, .up = false, .loopback = false},
                {.address = kComputerAddress, .ipv4 = true, .up = true, .loopback = false},
            };
        });
    }

    // The order matters. The answer goes back to no so that a question asked while closing saves
    // nothing, and the answerer stays in place until the windows and their deferred deletions are
    // done. It captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override {
        answer = platform::win::mb::vbNo;
        FrmSetup::unload();
        FrmMsg::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::win::setMsgBoxAnswerer({});
        platform::win::setInterfaceAddressSource({});
        resetState();
    }

    // Static because it touches only shared state, not the fixture's own members.
    static void resetState() {
        Lib_Main::resetFolderMemory();
        common::LogControls& c = common::logControls();
        c.ListeLog.clear();
        c.ListeLogTemp.clear();
        c.ListeIncidents.Clear();
        c.CheckDebugEcran.setValue(false);
        c.TexteAdresseIP.clear();
        common::resetLogState();
        Lib_Public::PbBFermetureEnCours = false;
        Lib_Public::PbBFrmSetupCharge = false;
        Lib_Public::PbBMsgInitAffiche = false;
        Lib_Public::PbBModeDeveloppement = false;
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        Lib_Public::PbSDossierSettings.clear();
        Lib_Public::PbSDossierLocalProgramme.clear();
        Lib_Public::PbSDossierLog.clear();
        Lib_Public::PbSDossierConfig.fill(QString());
        Lib_Public::PbSDossierSonLocal.fill(QString());
        Lib_Site::PbTParametresSite.identityNo = 0;
    }

    // Call this before FrmSetup::instance(), since the window reads the file when it loads.
    void writeSettings(const std::vector<testsupport::IniSection>& sections) const {
        site.writeFile(kSettingsFile, testsupport::iniBytes(sections));
    }

    // The marker separates an absent key from a key present with an empty value.
    QString ini(const QString& section, const QString& key) const {
        return testsupport::iniValue(site.readFile(kSettingsFile), section, key)
            .value_or(u"<missing>"_s);
    }

    bool settingsWritten() const { return QFileInfo::exists(site.native(kSettingsFile)); }

    // The texts logged so far, written to a day file or not, without time and columns.
    QStringList logTexts() const {
        // Collects the lines of the log files first, then those still held in the lists, so the
        // result is not in order of time.
        QStringList lines;
        for (const QString& folder : {kLogFolder, Lib_Public::PbSDossierLog}) {
            // The shared folder is empty after a reset, and an empty path names no folder to
            // search.
            if (folder.isEmpty()) {
                continue;
            }
            QDirIterator it(site.native(folder), {u"*.Log"_s}, QDir::Files);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly)) {
                    lines << QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
                }
            }
        }
        lines << testsupport::logListLines();
        QStringList texts;
        for (const QString& line : lines) {
            texts << testsupport::logText(line);
        }
        return texts;
    }

    // The error entries of a procedure ("FrmSetup:InitSettings"), each "Err:<number> (...)".
    QStringList errorsOf(const QString& procedure) const {
        QStringList out;
        for (const QString& t : logTexts()) {
            // The closing colon makes the procedure name match whole: "FrmSetup:InitSettings" does
            // not pick up entries of "FrmSetup:InitSettingsConvert".
            if (t.startsWith(u"Err:"_s) && t.contains(u"Source:"_s + procedure + u':')) {
                out << t;
            }
        }
        return out;
    }

    // Prompts pile up in the order asked and are not cleared between several window loads in one
    // test.
    QStringList questions;
    int32_t answer = platform::win::mb::vbNo;
};

} // namespace settingstest
