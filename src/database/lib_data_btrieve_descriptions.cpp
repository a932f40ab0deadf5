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

const QString kModule = u"Lib_Data_Pervasive:"_s;

struct DescriptionLine {
    const char16_t* cle;
    std::array<const char16_t*, 4> valeurs; // files 40, 43, 44, 45; nullptr: not written
};

// The built-in descriptions, key by key in the order they are written.
constexpr std::array<int16_t, 4> kFichiersInternes = {40, 43, 44, 45};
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
std::vector<platform::win::profile::ProfileEntry> DescriptionInterne(int16_t noFichier) {
    const auto colonne = std::find(kFichiersInternes.begin(), kFichiersInternes.end(), noFichier);
    if (colonne == kFichiersInternes.end()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(colonne - kFichiersInternes.begin());
    std::vector<platform::win::profile::ProfileEntry> cles;
    for (const DescriptionLine& ligne : kDescriptionsInternes) {
        if (ligne.valeurs[index] != nullptr) {
            cles.push_back({.key = QString::fromUtf16(ligne.cle),
                            .value = QString::fromUtf16(ligne.valeurs[index])});
        }
    }
    return cles;
}

// The keys of a built-in description that its section lacks, with their built-in values.
std::vector<platform::win::profile::ProfileEntry>
ClesManquantes(const QString& fichierIni, const QString& section, int16_t noFichier) {
    std::vector<platform::win::profile::ProfileEntry> cles = DescriptionInterne(noFichier);
    std::erase_if(cles, [&](const auto& cle) {
        return !Lib_Main::LectureIni(fichierIni, section, cle.key, QString()).isEmpty();
    });
    return cles;
}

QString cleSegment(int k) {
    return u"CLE_"_s + common::twoDigits(k);
}

QString titreOuverture() {
    return u"Lib_Data_Pervasive"_s + u":"_s + u"BTr_Ouverture"_s;
}

// A missing description of file 0: the description file itself or its section is missing.
void SignaleDescriptionParametrageAbsente(const QString& fichierIni, const QString& section) {
    namespace mb = platform::win::mb;
    const QString titre = Lib_Data_BTRieve::detail::mainWindowCaption();
    if (!Lib_Main::File_Exist(fichierIni, kModule + u"BTr_Ouverture"_s, false)) {
        platform::win::MsgBox(Lib_Public::Libelle(u"Setup"_s, 30) + u" "_s + fichierIni,
                              mb::vbInformation, titre);
    } else {
        platform::win::MsgBox(Lib_Public::Libelle(u"Setup"_s, 31) + section, mb::vbInformation,
                              titre);
        platform::win::MsgBox(Lib_Public::Libelle(u"Internet"_s, 8) + u": '"_s + fichierIni +
                                  u"'"_s,
                              mb::vbInformation, titre);
    }
    bool silencieux = false;
    QString appelant;
    Lib_Public::GestErr(2005, QString(), titreOuverture(), silencieux, appelant);
}

} // namespace

QString descriptionsFile(int16_t noZone) {
    return Lib_Public::PbSDossierConfig[static_cast<std::size_t>(noZone)] + u"ZB_BTR.ini"_s;
}

QString systemFile(int16_t noZone) {
    return Lib_Public::PbSDossierConfig[static_cast<std::size_t>(noZone)] + u"ZB_SYS.ini"_s;
}

QString fileLabel(int16_t noZone, int16_t noFichier) {
    QString libelle = u"Vedi"_s + QString::number(noFichier).rightJustified(3, u'0');
    // Files 35 and 37 share one description.
    if (noFichier == 37) {
        libelle.replace(u"037"_s, u"035"_s);
    }
    if (noZone < 0 || noZone >= kNbZones || noFichier < 0 || noFichier >= kNbFichiers) {
        return libelle;
    }
    QString& retenu =
        PbSBtrLibelleFichier[static_cast<std::size_t>(noZone)][static_cast<std::size_t>(noFichier)];
    if (retenu.trimmed().isEmpty()) {
        retenu = libelle;
    }
    return retenu;
}

bool DescriptionInterneConnue(int16_t noFichier) {
    return std::find(kFichiersInternes.begin(), kFichiersInternes.end(), noFichier) !=
           kFichiersInternes.end();
}

bool writeBuiltInDescription(const QString& fichierIni, const QString& section, int16_t noFichier) {
    const std::vector<platform::win::profile::ProfileEntry> cles = DescriptionInterne(noFichier);
    // One save for the whole description: a start killed meanwhile leaves all of it or none.
    return !cles.empty() && Lib_Main::writeIniKeys(fichierIni, section, cles);
}

std::optional<OpeningDescription> findDescription(int16_t noZone, int16_t noFichier) {
    common::ErrorScope scope(kModule + u"BTr_Ouverture"_s, noZone);
    const QString fichierIni = descriptionsFile(noZone);
    const QString libelle = fileLabel(noZone, noFichier);
    const QString section = u"FIC_"_s + libelle;

    // A built-in description that lacks any of its keys (a first start killed while writing
    // it) is completed in one save; the values it holds stay. A failed write shows up as a
    // missing description below.
    const std::vector<platform::win::profile::ProfileEntry> manquantes =
        ClesManquantes(fichierIni, section, noFichier);
    if (!manquantes.empty()) {
        static_cast<void>(Lib_Main::writeIniKeys(fichierIni, section, manquantes));
    }
    const QString fichier = Lib_Main::LectureIni(fichierIni, section, u"Fichier"_s, QString());
    if (fichier.isEmpty()) {
        if (noFichier != 0) {
            bool silencieux = false;
            QString appelant;
            Lib_Public::GestErr(2002, u"'"_s + libelle + u"' |"_s + fichierIni, titreOuverture(),
                                silencieux, appelant);
        } else {
            SignaleDescriptionParametrageAbsente(fichierIni, section);
        }
        return std::nullopt;
    }
    OpeningDescription description;
    description.fichier = fichier;
    description.dossier = Lib_Main::LectureIni(fichierIni, section, u"Dossier"_s, QString());
    description.lngEnregistrement = scope.step(
        [&] {
            return static_cast<int32_t>(common::toInt16(common::leadingNumber(
                Lib_Main::LectureIni(fichierIni, section, u"Lng_Enregistrement"_s, QString()))));
        },
        int32_t{0});
    return description;
}

QString stationFileName(const QString& fichier, const QString& dossier, int32_t station) {
    QString nom = fichier;
    if (dossier == u"O"_s && nom.size() >= 5) {
        nom[4] = QChar(static_cast<char16_t>(64 + station));
    }
    return nom;
}

void CreationStructureVide(int16_t noZone, int16_t noFichier, const QString& section,
                           QString& chemin, const QString& dossier, int32_t station,
                           const bool& exporter, const QString& extension) {
    Q_UNUSED(noFichier);
    common::ErrorScope scope(kModule + u"CreationStructureVide"_s, noZone);
    const QString fichierIni = descriptionsFile(noZone);
    CreationDescription description;
    description.Fichier = Lib_Main::LectureIni(fichierIni, section, u"Fichier"_s, QString());
    description.Dossier = Lib_Main::LectureIni(fichierIni, section, u"Dossier"_s, u"N"_s);
    description.Lng_Enregistrement =
        Lib_Main::LectureIni(fichierIni, section, u"Lng_Enregistrement"_s, QString());
    description.Lng_Page = Lib_Main::LectureIni(fichierIni, section, u"Lng_Page"_s, QString());
    description.Nb_Cle = Lib_Main::LectureIni(fichierIni, section, u"Nb_Cle"_s, QString());
    for (std::size_t k = 0; k < description.Cle.size(); ++k) {
        description.Cle[k] =
            Lib_Main::LectureIni(fichierIni, section, cleSegment(static_cast<int>(k)), QString());
    }
    const QString casse =
        Lib_Main::LectureIni(systemFile(noZone), u"BTrieve"_s, u"Casse"_s, u"0FF"_s);
    const auto noStation =
        scope.step([&] { return common::toInt16(static_cast<double>(station)); }, int16_t{1});

    // A file that exists under another case of its name is a podcast file with its records: it
    // is opened as it is. (A file made meanwhile by another program under this very name is
    // left too: the create answers 59 and the opening opens it.)
    const QString ext = extension.trimmed().isEmpty() ? u".bt6"_s : extension;
    const QString prevu =
        dossier + createdFileName(description.Fichier, description.Dossier, noStation, exporter) +
        ext;
    if (Lib_Main::File_Exist(prevu, kModule + u"CreationStructureVide"_s, false)) {
        chemin = prevu + u" "_s;
        PbIBtrStatus = platform::btrieve::status::Success;
        return;
    }
    PbIBtrStatus =
        createEmptyFile(description, casse, dossier, noStation, exporter, extension, chemin);
}

} // namespace Lib_Data_BTRieve
