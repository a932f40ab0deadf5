#pragma once

// Building blocks of the show and episode pages: controls placed in twips on a sub-tab, each
// field with its label on its left.
#include <QString>
#include <array>
#include <cstddef>

class QLabel;
class QPushButton;
class QWidget;
namespace platform::controls {
class CheckBox;
class ComboBox;
class DTPicker;
class ListView;
class RichTextBox;
class TextBox;
} // namespace platform::controls

namespace pages {

// The columns of a page: where the labels and the fields begin; a label ends 60 twips before
// its field.
struct Colonne {
    int libelle;
    int champ;
};
inline constexpr Colonne kGauche{180, 2160};
inline constexpr Colonne kDroite{5880, 7800};
inline constexpr int kLargeurChamp = 3480;
inline constexpr int kHauteur = 315;
inline constexpr int kLargeurBouton = 375;

// The top of a row of fields; rows are 360 twips apart from 420 down, ten of them in what the
// sub-tab control shows of its page.
constexpr int ligne(double rang) {
    return 420 + static_cast<int>(rang * 360);
}

// The name of element `index` of a control array.
QString nom(const QString& tableau, int index);
void place(QWidget* control, int left, int top, int width, int height);

QLabel* libelle(QWidget* page, const QString& texte, Colonne colonne, int top, QWidget* pour);
// A text box with its label; `largeur` 0 for the column's whole width.
platform::controls::TextBox* texte(QWidget* page, const QString& name, const QString& label,
                                   Colonne colonne, double rang, int largeur = 0);
// A read-only box that the program fills, grey.
void lectureSeule(platform::controls::TextBox* box);
platform::controls::ComboBox* liste(QWidget* page, const QString& name, const QString& label,
                                    Colonne colonne, double rang, int largeur = 0);
platform::controls::CheckBox* caseACocher(QWidget* page, const QString& name,
                                          const QString& caption, int left, double rang,
                                          int largeur = 3300);
platform::controls::RichTextBox* texteRiche(QWidget* page, const QString& name,
                                            const QString& label, Colonne colonne, double rang,
                                            double rangs);
platform::controls::DTPicker* datePicker(QWidget* page, const QString& name, bool heure, int left,
                                         double rang, int largeur);
QPushButton* bouton(QWidget* page, const QString& name, const QString& caption,
                    const QString& infobulle, int left, double rang, int largeur = kLargeurBouton);

// Element `i` of a page's array of text boxes or buttons, placed and kept in the array.
template <size_t N>
platform::controls::TextBox* texteDans(std::array<platform::controls::TextBox*, N>& tableau,
                                       const QString& nomTableau, QWidget* page, int i,
                                       const QString& label, Colonne colonne, double rang,
                                       int largeur = 0) {
    return tableau.at(static_cast<size_t>(i)) =
               texte(page, nom(nomTableau, i), label, colonne, rang, largeur);
}
template <size_t N>
QPushButton* boutonDans(std::array<QPushButton*, N>& tableau, const QString& nomTableau,
                        QWidget* page, int i, const QString& caption, const QString& infobulle,
                        int left, double rang, int largeur = kLargeurBouton) {
    return tableau.at(static_cast<size_t>(i)) =
               bouton(page, nom(nomTableau, i), caption, infobulle, left, rang, largeur);
}

// The "Flux" sub-tab of a page: the placeholder list under "Liste des balises", the standard
// template box, the specific template with its choice, edit and (hidden) clear buttons. `page`
// is "Emission" or "Article"; the template box and the tick box take the given indexes.
struct Flux {
    platform::controls::ListView* balises;
    platform::controls::CheckBox* standard;
    platform::controls::TextBox* modele;
    QPushButton* choisir;
    QPushButton* editer;
    QPushButton* raz;
};
Flux flux(QWidget* page, const QString& nomPage, int indexModele, int indexStandard,
          const QString& infobulleChoisir);

} // namespace pages
