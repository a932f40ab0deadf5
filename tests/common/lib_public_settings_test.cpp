/*
 * Tests where the settings and local folders are placed, how file names are built from them, and
 * when a settings file in the Windows folder is moved. The folder paths and the development flag
 * are shared globals, so SetUp resets them and each test has them worked out afresh. Paths are
 * written in Windows form and go through site.native before the disk is checked directly.
 */
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "log_capture.h"
#include "test_site.h"

using testsupport::LogCapture;

using namespace Qt::StringLiterals;

namespace {

const QString kSettings = u"C:\\Tarvik\\Settings\\TK7_Feedmill\\"_s;
const QString kNew = kSettings + u"TK7_Feedmill.Ini"_s;
const QString kOld = u"C:\\Windows\\TK7_Feedmill.Ini"_s;

class LibPublicSettings : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        Lib_Main::resetFolderMemory();
        Lib_Public::PbSDossierSettings.clear();
        Lib_Public::PbSDossierLocalProgramme.clear();
        Lib_Public::PbBModeDeveloppement = false;
    }
    bool exists(const QString& windowsPath) const {
        return QFileInfo::exists(site.native(windowsPath));
    }
};

} // namespace

TEST_F(LibPublicSettings, FirstFileNameSetsAndMakesBothFolders) {
    // Emptied so that the values checked below can only come from the call.
    Lib_Public::PbTVersionOS = {};
    EXPECT_EQ(Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s),
              kSettings + u"TK7_Feedmill_Positions.Ini"_s);
    EXPECT_EQ(Lib_Public::PbSDossierLocalProgramme, u"C:\\Tarvik\\Local\\TK7_Feedmill\\"_s);
    EXPECT_TRUE(QFileInfo(site.native(kSettings)).isDir());
    EXPECT_TRUE(QFileInfo(site.native(Lib_Public::PbSDossierLocalProgramme)).isDir());
    EXPECT_EQ(Lib_Public::PbTVersionOS.dwOSVersionInfoSize, 148);
    EXPECT_EQ(Lib_Public::PbTVersionOS.dwPlatformId, 2);
    // Null suffix and extension add nothing, not even a dot.
    EXPECT_EQ(Lib_Public::NomFichierSettings(QString(), QString()), kSettings + u"TK7_Feedmill"_s);
}

TEST_F(LibPublicSettings, DevelopmentModeUsesTheFixedFolder) {
    Lib_Public::PbBModeDeveloppement = true;
    Lib_Public::NomDossierSettings();
    // Put back at once, as the flag is a global that outlives this test.
    Lib_Public::PbBModeDeveloppement = false;
    EXPECT_EQ(Lib_Public::PbSDossierSettings, u"C:\\Brennick\\Tarvik\\Settings\\TK7_Feedmill\\"_s);
    EXPECT_EQ(Lib_Public::PbSDossierLocalProgramme,
              u"C:\\Brennick\\Tarvik\\Local\\TK7_Feedmill\\"_s);
}

TEST_F(LibPublicSettings, OlderSettingsFileMovesOutOfTheWindowsFolder) {
    site.writeFile(kOld, "[General]\r\nNom=ancien\r\n");
    // Made after the old file is written, so that it covers just the move, which must log nothing.
    LogCapture log;
    Lib_Public::NomDossierSettings();
    EXPECT_EQ(site.readFile(kNew), "[General]\r\nNom=ancien\r\n");
    EXPECT_FALSE(exists(kOld));
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST_F(LibPublicSettings, NewerSettingsFileIsNeverOverwritten) {
    site.writeFile(kOld, "[General]\r\nNom=ancien\r\n");
    site.writeFile(kNew, "[General]\r\nNom=actuel\r\n");
    // With a file in both places neither is touched, so the old one also stays where it was.
    Lib_Public::NomDossierSettings();
    EXPECT_EQ(site.readFile(kNew), "[General]\r\nNom=actuel\r\n");
    EXPECT_EQ(site.readFile(kOld), "[General]\r\nNom=ancien\r\n");
}
