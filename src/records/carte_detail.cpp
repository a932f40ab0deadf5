#include "records/carte_detail.h"

#include <QRadioButton>
#include <array>

#include "common/errors.h"
#include "common/numbers.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"

namespace records {

namespace {

using C = Controle;
using V = Conversion;

constexpr std::array<LigneCarte, 39> kEmission{{
    {1, 1, "TBtrBuf043.Id", C::Texte, 0, V::Texte},
    {2, 2, "TBtrBuf043.Libelle", C::Texte, 1, V::Texte},
    {3, 3, "TBtrBuf043.Sujet", C::Texte, 2, V::Texte},
    {4, 4, "TBtrBuf043.Publier", C::Case, 0, V::Coche},
    {5, 5, "TBtrBuf043.Description", C::TexteRiche, 0, V::Texte},
    {6, 6, "TBtrBuf043.Lien", C::Texte, 3, V::Texte},
    {7, 7, "TBtrBuf043.DateAPublier", C::Date, 0, V::DateOuMaintenant},
    {8, 8, "TBtrBuf043.HeureAPublier", C::Heure, 1, V::HeureDuJour},
    {9, 0, "", C::Texte, 4, V::DateGmt},
    {10, 9, "TBtrBuf043.FTPServeur", C::Texte, 5, V::Texte},
    {11, 38, "TBtrBuf043.FTPNoPort", C::Texte, 23, V::Texte},
    {12, 10, "TBtrBuf043.FTPUser", C::Texte, 6, V::Texte},
    {13, 11, "TBtrBuf043.FTPPW", C::Texte, 7, V::Texte},
    {14, 12, "TBtrBuf043.FTPDossier", C::Texte, 8, V::Texte},
    {15, 13, "TBtrBuf043.FTPCnx", C::Liste, 0, V::ListeDefaut, 0},
    {16, 14, "TBtrBuf043.WebMaster", C::Texte, 9, V::Texte},
    {17, 15, "TBtrBuf043.Copyright", C::Texte, 10, V::Texte},
    {18, 16, "TBtrBuf043.Editeur", C::Texte, 11, V::Texte},
    {19, 17, "TBtrBuf043.Categorie", C::Texte, 12, V::Texte},
    {20, 18, "TBtrBuf043.Domaine", C::Texte, 13, V::Texte},
    {21, 19, "TBtrBuf043.IdxLangue", C::Liste, 1, V::ListeDefaut, 33},
    {22, 20, "TBtrBuf043.IdxEncodage", C::Liste, 2, V::ListeDefaut, 108},
    {23, 21, "TBtrBuf043.Journaliste", C::Texte, 14, V::Texte},
    {24, 22, "TBtrBuf045.Titre", C::Texte, 15, V::Texte},
    {25, 23, "TBtrBuf045.Description", C::TexteRiche, 1, V::Texte},
    {26, 24, "TBtrBuf045.Lien", C::Texte, 16, V::Texte},
    {27, 25, "TBtrBuf045.FichierLocal", C::Texte, 17, V::Texte},
    {28, 26, "TBtrBuf045.URL", C::Texte, 18, V::Texte},
    {29, 27, "TBtrBuf045.TypeDimension", C::Option, 0, V::Nombre},
    {30, 28, "TBtrBuf045.Verrouillage", C::Case, 1, V::Nombre},
    {31, 29, "TBtrBuf045.SliderV", C::SliderVertical, 0, V::Nombre},
    {32, 30, "TBtrBuf045.SliderH", C::SliderHorizontal, 0, V::Nombre},
    {33, 31, "TBtrBuf045.Publier", C::Case, 2, V::Coche},
    {34, 34, "TBtrBuf043.FluxStandard", C::Case, 3, V::Coche},
    {35, 35, "TBtrBuf043.FluxSpecifique", C::Texte, 21, V::Texte},
    {36, 36, "TBtrBuf043.PublierSon", C::Case, 4, V::Coche},
    {37, 37, "TBtrBuf043.FormatFichierSon", C::Texte, 22, V::ModeleParDefaut},
    {0, 32, "TBtrBuf045.Largeur", C::Aucun, 0, V::NonAffiche},
    {0, 33, "TBtrBuf045.Hauteur", C::Aucun, 0, V::NonAffiche},
}};

constexpr std::array<LigneCarte, 35> kArticle{{
    {1, 1, "TBtrBuf044.Id", C::Texte, 0, V::Texte},
    {2, 2, "TBtrBuf044.Ordre", C::Texte, 4, V::Texte},
    {3, 3, "TBtrBuf044.Libelle", C::Texte, 1, V::Texte},
    {4, 4, "TBtrBuf044.Sujet", C::Texte, 2, V::Texte},
    {5, 5, "TBtrBuf044.IdEmission", C::Texte, 3, V::Texte},
    {6, 6, "TBtrBuf044.IdMorceau", C::Texte, 5, V::Texte},
    {7, 7, "TBtrBuf044.Description", C::TexteRiche, 0, V::Texte},
    {8, 8, "TBtrBuf044.Lien", C::Texte, 6, V::Texte},
    {9, 9, "TBtrBuf044.DateAPublier", C::Date, 0, V::DateOuMaintenant},
    {10, 10, "TBtrBuf044.HeureAPublier", C::Heure, 1, V::HeureDuJour},
    {11, 0, "", C::Texte, 7, V::DateGmt},
    {12, 11, "TBtrBuf044.Auteur", C::Texte, 8, V::Texte},
    {13, 12, "TBtrBuf044.Source", C::Texte, 10, V::Texte},
    {14, 13, "TBtrBuf044.URL", C::Texte, 11, V::Texte},
    {15, 14, "TBtrBuf044.Commentaires", C::Texte, 9, V::Texte},
    {16, 15, "TBtrBuf044.Categorie", C::Texte, 12, V::Texte},
    {17, 16, "TBtrBuf044.Domaine", C::Texte, 13, V::Texte},
    {18, 17, "TBtrBuf044.LienPermanent", C::Case, 0, V::Coche},
    {19, 18, "TBtrBuf044.GUID", C::Texte, 14, V::Texte},
    {20, 19, "TBtrBuf044.Journaliste", C::Texte, 15, V::Texte},
    {21, 20, "TBtrBuf044.FichierLocal", C::Texte, 16, V::Texte},
    {22, 21, "TBtrBuf044.NomURL", C::Texte, 17, V::Texte},
    {23, 22, "TBtrBuf044.IdxType", C::Liste, 0, V::Liste},
    {24, 0, "", C::Aucun, 0, V::Son},
    {25, 27, "TBtrBuf044.Publier", C::Case, 1, V::Coche},
    {26, 34, "TBtrBuf044.SonPublie", C::Case, 3, V::Coche},
    {27, 29, "TBtrBuf044.FluxStandard", C::Case, 2, V::Coche},
    {28, 30, "TBtrBuf044.FluxSpecifique", C::Texte, 19, V::Texte},
    {29, 31, "TBtrBuf044.Publication", C::Liste, 4, V::ListeSansErreur},
    {30, 32, "TBtrBuf044.DatePublication", C::Texte, 20, V::DernierePublication},
    {0, 23, "TBtrBuf044.FormatSon", C::Aucun, 0, V::NonAffiche},
    {0, 24, "TBtrBuf044.FrequenceSon", C::Aucun, 0, V::NonAffiche},
    {0, 25, "TBtrBuf044.BitRate", C::Aucun, 0, V::NonAffiche},
    {0, 26, "", C::Aucun, 0, V::NonAffiche},
    {0, 28, "TBtrBuf044.TailleFichierSon", C::Aucun, 0, V::NonAffiche},
}};

template <typename T, size_t N> QWidget* element(const std::array<T*, N>& tableau, int16_t index) {
    return tableau.at(static_cast<size_t>(index));
}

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

QWidget* controleDe(Frm_Main& main, int16_t page, const LigneCarte& ligne) {
    const bool emission = page == 0;
    switch (ligne.controle) {
    case Controle::Texte:
        return emission ? element(main.TexteEmission, ligne.index)
                        : element(main.TexteArticle, ligne.index);
    case Controle::TexteRiche:
        return emission ? element(main.RTFEmission, ligne.index)
                        : element(main.RTFArticle, ligne.index);
    case Controle::Case:
        return emission ? element(main.CheckEmission, ligne.index)
                        : element(main.CheckArticle, ligne.index);
    case Controle::Liste:
        return emission ? element(main.ComboEmission, ligne.index)
                        : element(main.ComboArticle, ligne.index);
    case Controle::Date:
    case Controle::Heure:
        return emission ? element(main.DTPickerEmissionPublicationDate, ligne.index)
                        : element(main.DTPickerArticlePublicationDate, ligne.index);
    case Controle::Option:
        return emission ? element(main.OptionEmissionImageTaille, ligne.index) : nullptr;
    case Controle::SliderVertical:
        return emission ? main.SliderEmissionImageVertical : nullptr;
    case Controle::SliderHorizontal:
        return emission ? main.SliderEmissionImageHorizontal : nullptr;
    case Controle::Aucun:
        return nullptr;
    }
    return nullptr;
}

QStringList& cellulesAffichees(int16_t page) {
    static std::array<QStringList, 2> cellules;
    if (page != 0 && page != 1) {
        common::raise(common::err::SubscriptOutOfRange);
    }
    return cellules.at(static_cast<size_t>(page));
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
