#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace Lib_Public {

// The Windows version record as the version query fills it.
struct OSVERSIONINFO {
    int32_t dwOSVersionInfoSize = 0;
    int32_t dwMajorVersion = 0;
    int32_t dwMinorVersion = 0;
    int32_t dwBuildNumber = 0;
    int32_t dwPlatformId = 0; // 1 Windows 95/98/Me, 2 NT family
    std::array<char, 128> szCSDVersion{};
};
static_assert(sizeof(OSVERSIONINFO) == 148);

// Filled by the start-up's system set-up, or by NomDossierSettings while its platform is 0;
// PbLRetourApi keeps the result of the last version query.
extern OSVERSIONINFO PbTVersionOS;
extern int32_t PbLRetourApi;

// The program's settings folder and local folder, with their trailing "\"; empty until
// NomDossierSettings has run.
extern QString PbSDossierSettings;
extern QString PbSDossierLocalProgramme;

// Empties both, as at start.
void resetSettingsFolders();

// Sets and creates both folders and moves a general settings file of an older installation out
// of the Windows folder.
void NomDossierSettings();
// Fills a version record with the system's version facts.
void fillOsVersion(OSVERSIONINFO& info);
// PbSDossierSettings & "TK7_Feedmill" & both parts as given ("_Positions", ".Ini").
QString NomFichierSettings(const QString& firstPart, const QString& secondPart);

} // namespace Lib_Public
