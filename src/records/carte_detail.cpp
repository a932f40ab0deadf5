#include "records/carte_detail.h"

#include <array>

#include "common/errors.h"
#include "common/numbers.h"
#include "database/lib_data_btrieve_buffers.h"

using namespace Qt::StringLiterals;

namespace records {

namespace {

namespace db = Lib_Data_BTRieve;
using C = Controle;
using V = Conversion;

constexpr std::array<LigneCarte, 39> kEmission{{
    {1, 1, &db::TBtrBuf043::Id, C::Texte, 0, V::Texte},
    {2, 2, &db::TBtrBuf043::Libelle, C::Texte, 1, V::Texte},
    {3, 3, &db::TBtrBuf043::Sujet, C::Texte, 2, V::Texte},
    {4, 4, &db::TBtrBuf043::Publier, C::Case, 0, V::Coche},
    {5, 5, &db::TBtrBuf043::Description, C::TexteRiche, 0, V::Texte},
    {6, 6, &db::TBtrBuf043::Lien, C::Texte, 3, V::Texte},
    {7, 7, &db::TBtrBuf043::DateAPublier, C::Date, 0, V::DateOuMaintenant},
    {8, 8, &db::TBtrBuf043::HeureAPublier, C::Heure, 1, V::HeureDuJour},
    {9, 0, nullptr, C::Texte, 4, V::DateGmt},
    {10, 9, &db::TBtrBuf043::FTPServeur, C::Texte, 5, V::Texte},
    {11, 38, &db::TBtrBuf043::FTPNoPort, C::Texte, 23, V::Texte},
    {12, 10, &db::TBtrBuf043::FTPUser, C::Texte, 6, V::Texte},
    {13, 11, &db::TBtrBuf043::FTPPW, C::Texte, 7, V::Texte},
    {14, 12, &db::TBtrBuf043::FTPDossier, C::Texte, 8, V::Texte},
    {15, 13, &db::TBtrBuf043::FTPCnx, C::Liste, 0, V::ListeDefaut, 0},
    {16, 14, &db::TBtrBuf043::WebMaster, C::Texte, 9, V::Texte},
    {17, 15, &db::TBtrBuf043::Copyright, C::Texte, 10, V::Texte},
    {18, 16, &db::TBtrBuf043::Editeur, C::Texte, 11, V::Texte},
    {19, 17, &db::TBtrBuf043::Categorie, C::Texte, 12, V::Texte},
    {20, 18, &db::TBtrBuf043::Domaine, C::Texte, 13, V::Texte},
    {21, 19, &db::TBtrBuf043::IdxLangue, C::Liste, 1, V::ListeDefaut, 33},
    {22, 20, &db::TBtrBuf043::IdxEncodage, C::Liste, 2, V::ListeDefaut, 108},
    {23, 21, &db::TBtrBuf043::Journaliste, C::Texte, 14, V::Texte},
    {24, 22, &db::TBtrBuf045::Titre, C::Texte, 15, V::Texte},
    {25, 23, &db::TBtrBuf045::Description, C::TexteRiche, 1, V::Texte},
    {26, 24, &db::TBtrBuf045::Lien, C::Texte, 16, V::Texte},
    {27, 25, &db::TBtrBuf045::FichierLocal, C::Texte, 17, V::Texte},
    {28, 26, &db::TBtrBuf045::URL, C::Texte, 18, V::Texte},
    {29, 27, &db::TBtrBuf045::TypeDimension, C::Option, 0, V::Nombre},
    {30, 28, &db::TBtrBuf045::Verrouillage, C::Case, 1, V::Nombre},
    {31, 29, &db::TBtrBuf045::SliderV, C::SliderVertical, 0, V::Nombre},
    {32, 30, &db::TBtrBuf045::SliderH, C::SliderHorizontal, 0, V::Nombre},
    {33, 31, &db::TBtrBuf045::Publier, C::Case, 2, V::Coche},
    {34, 34, &db::TBtrBuf043::FluxStandard, C::Case, 3, V::Coche},
    {35, 35, &db::TBtrBuf043::FluxSpecifique, C::Texte, 21, V::Texte},
    {36, 36, &db::TBtrBuf043::PublierSon, C::Case, 4, V::Coche},
    {37, 37, &db::TBtrBuf043::FormatFichierSon, C::Texte, 22, V::ModeleParDefaut},
    {0, 32, &db::TBtrBuf045::Largeur, C::Aucun, 0, V::NonAffiche},
    {0, 33, &db::TBtrBuf045::Hauteur, C::Aucun, 0, V::NonAffiche},
}};

constexpr std::array<LigneCarte, 35> kArticle{{
    {1, 1, &db::TBtrBuf044::Id, C::Texte, 0, V::Texte},
    {2, 2, &db::TBtrBuf044::Ordre, C::Texte, 4, V::Texte},
    {3, 3, &db::TBtrBuf044::Libelle, C::Texte, 1, V::Texte},
    {4, 4, &db::TBtrBuf044::Sujet, C::Texte, 2, V::Texte},
    {5, 5, &db::TBtrBuf044::IdEmission, C::Texte, 3, V::Texte},
    {6, 6, &db::TBtrBuf044::IdMorceau, C::Texte, 5, V::Texte},
    {7, 7, &db::TBtrBuf044::Description, C::TexteRiche, 0, V::Texte},
    {8, 8, &db::TBtrBuf044::Lien, C::Texte, 6, V::Texte},
    {9, 9, &db::TBtrBuf044::DateAPublier, C::Date, 0, V::DateOuMaintenant},
    {10, 10, &db::TBtrBuf044::HeureAPublier, C::Heure, 1, V::HeureDuJour},
    {11, 0, nullptr, C::Texte, 7, V::DateGmt},
    {12, 11, &db::TBtrBuf044::Auteur, C::Texte, 8, V::Texte},
    {13, 12, &db::TBtrBuf044::Source, C::Texte, 10, V::Texte},
    {14, 13, &db::TBtrBuf044::URL, C::Texte, 11, V::Texte},
    {15, 14, &db::TBtrBuf044::Commentaires, C::Texte, 9, V::Texte},
    {16, 15, &db::TBtrBuf044::Categorie, C::Texte, 12, V::Texte},
    {17, 16, &db::TBtrBuf044::Domaine, C::Texte, 13, V::Texte},
    {18, 17, &db::TBtrBuf044::LienPermanent, C::Case, 0, V::Coche},
    {19, 18, &db::TBtrBuf044::GUID, C::Texte, 14, V::Texte},
    {20, 19, &db::TBtrBuf044::Journaliste, C::Texte, 15, V::Texte},
    {21, 20, &db::TBtrBuf044::FichierLocal, C::Texte, 16, V::Texte},
    {22, 21, &db::TBtrBuf044::NomURL, C::Texte, 17, V::Texte},
    {23, 22, &db::TBtrBuf044::IdxType, C::Liste, 0, V::Liste},
    {24, 0, nullptr, C::Aucun, 0, V::Son},
    {25, 27, &db::TBtrBuf044::Publier, C::Case, 1, V::Coche},
    {26, 34, &db::TBtrBuf044::SonPublie, C::Case, 3, V::Coche},
    {27, 29, &db::TBtrBuf044::FluxStandard, C::Case, 2, V::Coche},
    {28, 30, &db::TBtrBuf044::FluxSpecifique, C::Texte, 19, V::Texte},
    {29, 31, &db::TBtrBuf044::Publication, C::Liste, 4, V::ListeSansErreur},
    {30, 32, &db::TBtrBuf044::DatePublication, C::Texte, 20, V::DernierePublication},
    {0, 23, &db::TBtrBuf044::FormatSon, C::Aucun, 0, V::NonAffiche},
    {0, 24, &db::TBtrBuf044::FrequenceSon, C::Aucun, 0, V::NonAffiche},
    {0, 25, &db::TBtrBuf044::BitRate, C::Aucun, 0, V::NonAffiche},
    {0, 26, nullptr, C::Aucun, 0, V::NonAffiche},
    {0, 28, &db::TBtrBuf044::TailleFichierSon, C::Aucun, 0, V::NonAffiche},
}};

} // namespace

std::span<const LigneCarte> carte(int16_t page) {
    if (page == 0) {
        return kEmission;
    }
    if (page == 1) {
        return kArticle;
    }
    return {};
}

QStringList& cellulesAffichees(int16_t page) {
    static std::array<QStringList, 2> cellules;
    if (page != 0 && page != 1) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return cellules.at(static_cast<size_t>(page));
}

int32_t largeurTexte(const LigneCarte& ligne) {
    const bool texte = ligne.controle == Controle::Texte || ligne.controle == Controle::TexteRiche;
    const bool copie =
        ligne.conversion == Conversion::Texte || ligne.conversion == Conversion::ModeleParDefaut;
    if (!texte || !copie || ligne.champ == nullptr ||
        ligne.champ->type != Lib_Data_BTRieve::FieldType::Text) {
        return 0;
    }
    return ligne.champ->width;
}

int32_t secondesDuJour(const QString& cellule) {
    const auto partie = [&](int debut) {
        return static_cast<int64_t>(common::leadingNumber(cellule.mid(debut, 2)));
    };
    const int64_t secondes = partie(0) * 3600 + partie(2) * 60 + partie(4);
    constexpr int64_t kJour = 86400;
    return static_cast<int32_t>(((secondes % kJour) + kJour) % kJour);
}

} // namespace records
