/*
 * Looks up how a database file is described in the INI file of its zone, for opening the file or
 * for creating it empty. findDescription builds the label and section name, completes the section
 * from the built-in table where it can, and returns the few values the opening needs, or reports
 * what is missing. CreationStructureVide reads the whole section and passes it to createEmptyFile,
 * leaving its result in the global PbIBtrStatus. It does not complete the section itself, so a
 * built-in description has to be written before it is called.
 */
#include "database/lib_data_btrieve_descriptions.h"

#include <algorithm>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_libelle.h"
#include "common/numbers.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_erreurs.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {
namespace {

// One INI key with its text for each built-in file. The columns must keep the order of
// kBuiltInFiles, because a file's position there is the index used here.
struct DescriptionLine {
    const char16_t* key;
    std::array<const char16_t*, 4> values; // files 40, 43, 44, 45; nullptr: not written
};

// The built-in descriptions, key by key in the order they are written.
constexpr std::array<int16_t, 4> kBuiltInFiles = {40, 43, 44, 45};
// Texts are stored just as they go into the INI file, leading zeros included. The CLE_ lines
// present for a file agree with its Nb_Cle: file 45 has one key, so CLE_01 and CLE_02 are nullptr,
// while file 44 has three and fills them all.
constexpr std::array<DescriptionLine, 10> kDescriptionsInternes = {{
    {u"Libelle",
     {u"Morceaux non diffusés", u"Podcast: Emissions", u"Podcast: Articles des Emissions",
      u"Podcast: Images des Emissions ou des Articles"}},
    {u"Fichier", {u"VEDI040", u"VEDI043", u"VEDI044", u"VEDI045"}},
    {u"Dossier", {u"O", u"O", u"O", u"O"}},
    {u"Compression", {u"N", u"N", u"N", u"N"}},
    {u"Lng_Enregistrement", {u"0900", u"4000", u"4000", u"4000"}},
    {u"Lng_Page", {u"1024", u"4096", u"4096", u"4096"}},
    {u"Nb_Cle", {u"2", u"2", u"3", u"1"}},
    {u"CLE_00",
     {u"POS:0001 LNG:0008 FLG:0003", u"POS:0001 LNG:0008 FLG:0002", u"POS:0001 LNG:0008 FLG:0002",
      u"POS:0001 LNG:0008 FLG:0002"}},
    {u"CLE_01",
     {u"POS:0009 LNG:0014 FLG:0003", u"POS:0009 LNG:0060 FLG:1027", u"POS:0009 LNG:0021 FLG:0003",
      nullptr}},
    {u"CLE_02", {nullptr, nullptr, u"POS:0030 LNG:0060 FLG:1027", nullptr}},
}};

// The keys and values of a built-in description; none for another file.
std::vector<platform::win::profile::ProfileEntry> DescriptionInterne(int16_t fileNo) {
    const auto column = std::find(kBuiltInFiles.begin(), kBuiltInFiles.end(), fileNo);
    if (column == kBuiltInFiles.end()) {
        return {};
    }
    // The place in kBuiltInFiles doubles as the column number: file 44 stands at index 2, so its
    // Fichier is values[2], "VEDI044".
    const auto index = static_cast<std::size_t>(column - kBuiltInFiles.begin());
    std::vector<platform::win::profile::ProfileEntry> keys;
    for (const DescriptionLine& line : kDescriptionsInternes) {
        // Skipped lines make the lists differ in length: ten entries for file 44, nine for 40 and
        // 43, eight for 45.
        if (line.values[index] != nullptr) {
            keys.push_back({.key = QString::fromUtf16(line.key),
                            .value = QString::fromUtf16(line.values[index])});
        }
    }
    return keys;
}

// The keys of a built-in description that its section lacks, with their built-in values.
std::vector<platform::win::profile::ProfileEntry>
missingKeys(const QString& iniFile, const QString& section, int16_t fileNo) {
    std::vector<platform::win::profile::ProfileEntry> keys = DescriptionInterne(fileNo);
    // A key that is present but empty counts as lacking too, since both cases read back as the
    // empty default. For a file without a built-in description the list is already empty, so the
    // INI file is not read at all.
    std::erase_if(keys, [&](const auto& key) {
        return !Lib_Main::LectureIni(iniFile, section, key.key, QString()).isEmpty();
    });
    return keys;
}

// Has to spell the names as the built-in table does, CLE_00, CLE_01 and so on, or the creation
// would not find the segments written from it.
QString segmentKey(int k) {
    return u"CLE_"_s + common::twoDigits(k);
}

QString openErrorTitle() {
    return u"Lib_Data_Pervasive"_s + u":"_s + u"BTr_Ouverture"_s;
}

// A missing description of file 0: the description file itself or its section is missing.
void reportMissingSettingsDescription(const QString& iniFile, const QString& section) {
    namespace mb = platform::win::mb;
    const QString title = Lib_Data_BTRieve::detail::mainWindowCaption();
    // Tells the two causes apart. Without the INI file one box names its path; with it, a first
    // box names the missing section and a second one the file that was searched. Error 2005
    // follows in both cases.
    if (!Lib_Main::File_Exist(iniFile, kPervasiveModule + u"BTr_Ouverture"_s, false)) {
        platform::win::MsgBox(Lib_Public::Libelle(u"Setup"_s, 30) + u" "_s + iniFile,
                              mb::vbInformation, title);
    } else {
        platform::win::MsgBox(Lib_Public::Libelle(u"Setup"_s, 31) + section, mb::vbInformation,
                              title);
        platform::win::MsgBox(Lib_Public::Libelle(u"Internet"_s, 8) + u": '"_s + iniFile + u"'"_s,
                              mb::vbInformation, title);
    }
    bool quiet = false;
    QString caller;
    Lib_Public::GestErr(2005, QString(), openErrorTitle(), quiet, caller);
}

} // namespace

// The folder and the file name are joined without a separator, so the stored folder has to end
// with its own. noZone is used as an index as it comes and must be a valid zone.
QString descriptionsFile(int16_t noZone) {
    return Lib_Public::PbSDossierConfig[static_cast<std::size_t>(noZone)] + u"ZB_BTR.ini"_s;
}

QString systemFile(int16_t noZone) {
    return Lib_Public::PbSDossierConfig[static_cast<std::size_t>(noZone)] + u"ZB_SYS.ini"_s;
}

// Pads the number to three digits, so file 7 gives "Vedi007". The result also decides the INI
// section, "FIC_" plus the label, so a text kept in PbSBtrLibelleFichier changes where the
// description is looked up.
QString fileLabel(int16_t noZone, int16_t fileNo) {
    QString label = u"Vedi"_s + QString::number(fileNo).rightJustified(3, u'0');
    // Files 35 and 37 share one description.
    if (fileNo == 37) {
        label.replace(u"037"_s, u"035"_s);
    }
    // Checked before the array is touched: a zone or file out of range still gets its computed
    // label, but nothing is kept for it.
    if (noZone < 0 || noZone >= kNbZones || fileNo < 0 || fileNo >= kFileCount) {
        return label;
    }
    QString& kept =
        PbSBtrLibelleFichier[static_cast<std::size_t>(noZone)][static_cast<std::size_t>(fileNo)];
    // Blanks alone count as not set. Any other text already there wins over the computed label.
    if (kept.trimmed().isEmpty()) {
        kept = label;
    }
    return kept;
}

bool hasBuiltInDescription(int16_t fileNo) {
    return std::find(kBuiltInFiles.begin(), kBuiltInFiles.end(), fileNo) != kBuiltInFiles.end();
}

// Passes the full set of keys, including those the section already holds, whereas findDescription
// adds only the lacking ones. For a file with no built-in description it returns false without
// touching the INI file.
bool writeBuiltInDescription(const QString& iniFile, const QString& section, int16_t fileNo) {
    const std::vector<platform::win::profile::ProfileEntry> keys = DescriptionInterne(fileNo);
    // One save for the whole description: a start killed meanwhile leaves all of it or none.
    return !keys.empty() && Lib_Main::writeIniKeys(iniFile, section, keys);
}

std::optional<OpeningDescription> findDescription(int16_t noZone, int16_t fileNo) {
    common::ErrorScope scope(kPervasiveModule + u"BTr_Ouverture"_s, noZone);
    const QString iniFile = descriptionsFile(noZone);
    const QString label = fileLabel(noZone, fileNo);
    const QString section = u"FIC_"_s + label;

    // A built-in description that lacks any of its keys (a first start killed while writing
    // it) is completed in one save; the values it holds stay. A failed write shows up as a
    // missing description below.
    const std::vector<platform::win::profile::ProfileEntry> missing =
        missingKeys(iniFile, section, fileNo);
    // A complete section causes no write, so ordinary openings leave the INI file as it is.
    if (!missing.empty()) {
        static_cast<void>(Lib_Main::writeIniKeys(iniFile, section, missing));
    }
    const QString file = Lib_Main::LectureIni(iniFile, section, u"Fichier"_s, QString());
    // Fichier alone decides whether a description exists; the other values may be empty without a
    // report. File 0 gets its own message boxes, any other file error 2002 with its label and the
    // INI path.
    if (file.isEmpty()) {
        if (fileNo != 0) {
            bool quiet = false;
            QString caller;
            Lib_Public::GestErr(2002, u"'"_s + label + u"' |"_s + iniFile, openErrorTitle(), quiet,
                                caller);
        } else {
            reportMissingSettingsDescription(iniFile, section);
        }
        return std::nullopt;
    }
    OpeningDescription description;
    description.file = file;
    description.dossier = Lib_Main::LectureIni(iniFile, section, u"Dossier"_s, QString());
    // The text is reduced to its leading number and narrowed to 16 bits before it is widened
    // again, so "0900" becomes 900. The step is given 0 as its fallback value.
    description.recordLength = scope.step(
        [&] {
            return static_cast<int32_t>(common::toInt16(common::leadingNumber(
                Lib_Main::LectureIni(iniFile, section, u"Lng_Enregistrement"_s, QString()))));
        },
        int32_t{0});
    return description;
}

// With dossier "O", "VEDI043" becomes "VEDIB43" for station 2: 64 + 2 is the code of 'B', and it
// takes the place of the first digit. Stations 1 to 26 give the letters A to Z; the range is not
// checked here. A name shorter than five characters is returned unchanged, as there is no fifth
// character to replace.
QString stationFileName(const QString& file, const QString& dossier, int32_t station) {
    QString name = file;
    if (dossier == u"O"_s && name.size() >= 5) {
        name[4] = QChar(static_cast<char16_t>(64 + station));
    }
    return name;
}

// Values are gathered as text and left for createEmptyFile to interpret. The caller gets two
// results, the status in PbIBtrStatus and the path with a trailing blank in `path`. The section
// alone selects the description; fileNo plays no part.
void CreationStructureVide(int16_t noZone, int16_t fileNo, const QString& section, QString& path,
                           const QString& dossier, int32_t station, const bool& exporter,
                           const QString& extension) {
    Q_UNUSED(fileNo);
    common::ErrorScope scope(kPervasiveModule + u"CreationStructureVide"_s, noZone);
    const QString iniFile = descriptionsFile(noZone);
    CreationDescription description;
    description.Fichier = Lib_Main::LectureIni(iniFile, section, u"Fichier"_s, QString());
    // A missing value becomes "N" here, while findDescription leaves it empty; neither is "O".
    description.Dossier = Lib_Main::LectureIni(iniFile, section, u"Dossier"_s, u"N"_s);
    description.Lng_Enregistrement =
        Lib_Main::LectureIni(iniFile, section, u"Lng_Enregistrement"_s, QString());
    description.Lng_Page = Lib_Main::LectureIni(iniFile, section, u"Lng_Page"_s, QString());
    description.Nb_Cle = Lib_Main::LectureIni(iniFile, section, u"Nb_Cle"_s, QString());
    // Reads all the slots whatever Nb_Cle says; absent segments come back as empty strings.
    for (std::size_t k = 0; k < description.Cle.size(); ++k) {
        description.Cle[k] =
            Lib_Main::LectureIni(iniFile, section, segmentKey(static_cast<int>(k)), QString());
    }
    // Comes from the zone's system file and not from the description, so one setting serves all
    // the files of a zone.
    const QString caseRule =
        Lib_Main::LectureIni(systemFile(noZone), u"BTrieve"_s, u"Casse"_s, u"0FF"_s);
    // The step's fallback is station 1.
    const auto noStation =
        scope.step([&] { return common::toInt16(static_cast<double>(station)); }, int16_t{1});

    // A file that exists under another case of its name is a podcast file with its records: it
    // is opened as it is. (A file made meanwhile by another program under this very name is
    // left too: the create answers 59 and the opening opens it.)
    const QString ext = extension.trimmed().isEmpty() ? u".bt6"_s : extension;
    // The existence test needs the very name the creation would use, hence the shared
    // createdFileName. The ".bt6" default serves this test only: createEmptyFile below receives
    // the extension as given, so its own handling of a blank one has to agree with it.
    const QString expectedPath =
        dossier + createdFileName(description.Fichier, description.Dossier, noStation, exporter) +
        ext;
    if (Lib_Main::File_Exist(expectedPath, kPervasiveModule + u"CreationStructureVide"_s, false)) {
        // Carries the same trailing blank as the path of a created file, so the caller can treat
        // both outcomes alike. The status is set by hand because no engine call is made on this
        // branch and an earlier status would otherwise remain.
        path = expectedPath + u" "_s;
        PbIBtrStatus = platform::btrieve::status::Success;
        return;
    }
    PbIBtrStatus =
        createEmptyFile(description, caseRule, dossier, noStation, exporter, extension, path);
}

} // namespace Lib_Data_BTRieve
