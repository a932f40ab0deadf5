/*
 * Works out where the program keeps its settings and local files, creates both folders and moves a
 * settings file found in the Windows folder into the new place. The folder paths and the version
 * record are globals that these functions share. NomFichierSettings fills the paths on demand by
 * running NomDossierSettings, which calls it back to look for the .Ini file; that works because
 * the paths are set by then.
 */
#include "common/lib_public_settings.h"

#include <algorithm>
#include <tuple>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "platform/win/ansi.h"
#include "platform/win/paths.h"
#include "platform/win/sysinfo.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {

QString PbSDossierSettings;
QString PbSDossierLocalProgramme;
OSVERSIONINFO PbTVersionOS;
int32_t PbLRetourApi = 0;

namespace {

const QString kProgramName = u"TK7_Feedmill"_s;

// A failed query leaves the record untouched, so PbLRetourApi at 0 is the sign that its contents
// are not fresh.
void fillVersion(OSVERSIONINFO& info) {
    const std::optional<platform::win::OsVersion> v = platform::win::osVersion();
    PbLRetourApi = v ? 1 : 0;
    if (!v) {
        return;
    }
    info.dwMajorVersion = static_cast<int32_t>(v->major);
    info.dwMinorVersion = static_cast<int32_t>(v->minor);
    info.dwBuildNumber = static_cast<int32_t>(v->build);
    info.dwPlatformId = static_cast<int32_t>(v->platformId);
    info.szCSDVersion.fill('\0');
    // Cut to 127 bytes so that the last of the 128, zeroed just before, still ends the text.
    const QByteArray servicePack = platform::win::toAnsi(v->servicePack).left(127);
    std::copy(servicePack.begin(), servicePack.end(), info.szCSDVersion.begin());
}

} // namespace

void fillOsVersion(OSVERSIONINFO& info) {
    fillVersion(info);
}

void resetSettingsFolders() {
    PbSDossierSettings.clear();
    PbSDossierLocalProgramme.clear();
}

void NomDossierSettings() {
    common::ErrorScope scope(u"Lib_Public:NomDossierSettings"_s);
    scope.step([&] {
        // Platform 0 marks a record nobody has filled yet; one filled earlier is kept.
        if (PbTVersionOS.dwPlatformId == 0) {
            PbTVersionOS.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
            fillVersion(PbTVersionOS);
        }
    });
    scope.step([&] {
        // The parts below are joined without adding a separator, so the base has to end with a
        // backslash.
        const QString base = PbBModeDeveloppement ? u"C:\\Brennick\\Tarvik\\"_s
                                                  : CheckRep(platform::win::programFolder());
        PbSDossierSettings = base + u"Settings\\"_s + kProgramName + u'\\';
        PbSDossierLocalProgramme = base + u"Local\\"_s + kProgramName + u'\\';
    });
    scope.step([&] {
        Lib_Main::CheckAndCreateFolder(PbSDossierSettings, true);
        Lib_Main::CheckAndCreateFolder(PbSDossierLocalProgramme, true);
    });
    scope.step([&] {
        const QString caller = u"Lib_Public:NomDossierSettings"_s;
        const QString newPath = PbSDossierSettings + kProgramName + u".Ini"_s;
        // A file already in the settings folder wins: the older one is then neither copied nor
        // deleted. The return leaves this step only.
        if (Lib_Main::File_Exist(NomFichierSettings(QString(), u".Ini"_s), caller, false)) {
            return;
        }
        const QString oldPath = CheckRep(Lib_Main::GetWinDir()) + kProgramName + u".Ini"_s;
        if (!Lib_Main::File_Exist(oldPath, caller, false)) {
            return;
        }
        // The older file goes only once its copy stands in the new place.
        static_cast<void>(Lib_Main::File_Copy(oldPath, newPath, 0, 0));
        if (Lib_Main::File_Exist(newPath, caller, false)) {
            static_cast<void>(Lib_Main::File_Delete(oldPath, 0, 0));
        }
    });
}

QString NomFichierSettings(const QString& firstPart, const QString& secondPart) {
    common::ErrorScope scope(u"Lib_Public:NomFichierSettings"_s);
    scope.step([] {
        if (PbSDossierSettings.trimmed().isEmpty()) {
            NomDossierSettings();
        }
    });
    return PbSDossierSettings + kProgramName + firstPart + secondPart;
}

} // namespace Lib_Public
