#include "mainwindow/frm_main_pages.h"

#include <QLabel>
#include <QPushButton>

#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace pages {

namespace {

constexpr int kEcart = 60;

int largeurOuColonne(int largeur) {
    return largeur > 0 ? largeur : kLargeurChamp;
}

template <typename T> T* nomme(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

} // namespace

QString nom(const QString& tableau, int index) {
    return tableau + u"_"_s + QString::number(index);
}

void place(QWidget* control, int left, int top, int width, int height) {
    SftTabs::setGeometryTwips(control, left, top, width, height);
}

QLabel* libelle(QWidget* page, const QString& texte, Colonne colonne, int top, QWidget* pour) {
    auto* label = new QLabel(texte, page);
    place(label, colonne.libelle, top, colonne.champ - colonne.libelle - kEcart, kHauteur);
    if (pour != nullptr) {
        label->setObjectName(u"Label_"_s + pour->objectName());
        label->setBuddy(pour);
    }
    return label;
}

platform::controls::TextBox* texte(QWidget* page, const QString& name, const QString& label,
                                   Colonne colonne, double rang, int largeur) {
    auto* box = nomme(new platform::controls::TextBox(page), name);
    place(box, colonne.champ, ligne(rang), largeurOuColonne(largeur), kHauteur);
    if (!label.isEmpty()) {
        libelle(page, label, colonne, ligne(rang), box);
    }
    return box;
}

void lectureSeule(platform::controls::TextBox* box) {
    box->setLocked(true);
    box->setBackColor(platform::controls::kButtonShadow);
}

platform::controls::ComboBox* liste(QWidget* page, const QString& name, const QString& label,
                                    Colonne colonne, double rang, int largeur) {
    auto* combo = nomme(new platform::controls::ComboBox(page), name);
    place(combo, colonne.champ, ligne(rang), largeurOuColonne(largeur), kHauteur);
    libelle(page, label, colonne, ligne(rang), combo);
    return combo;
}

platform::controls::CheckBox* caseACocher(QWidget* page, const QString& name,
                                          const QString& caption, int left, double rang,
                                          int largeur) {
    auto* box = nomme(new platform::controls::CheckBox(caption, page), name);
    place(box, left, ligne(rang), largeur, kHauteur);
    return box;
}

platform::controls::RichTextBox* texteRiche(QWidget* page, const QString& name,
                                            const QString& label, Colonne colonne, double rang,
                                            double rangs) {
    auto* box = nomme(new platform::controls::RichTextBox(page), name);
    place(box, colonne.champ, ligne(rang), kLargeurChamp, ligne(rang + rangs) - ligne(rang) - 75);
    libelle(page, label, colonne, ligne(rang), box);
    return box;
}

platform::controls::DTPicker* datePicker(QWidget* page, const QString& name, bool heure, int left,
                                         double rang, int largeur) {
    using platform::controls::DTPicker;
    auto* picker =
        nomme(new DTPicker(heure ? DTPicker::Format::Time : DTPicker::Format::Date, page), name);
    place(picker, left, ligne(rang), largeur, kHauteur);
    return picker;
}

QPushButton* bouton(QWidget* page, const QString& name, const QString& caption,
                    const QString& infobulle, int left, double rang, int largeur) {
    auto* button = nomme(new QPushButton(caption, page), name);
    button->setAutoDefault(false);
    if (!infobulle.isEmpty()) {
        button->setToolTip(infobulle);
    }
    place(button, left, ligne(rang), largeur, kHauteur);
    return button;
}

Flux flux(QWidget* page, const QString& nomPage, int indexModele, int indexStandard,
          const QString& infobulleChoisir) {
    constexpr Colonne kDroiteListe{6300, 7980};
    constexpr int kLargeurModele = 2580;
    constexpr int kLargeurEditer = 1035;
    Flux f{};
    auto* titre = new QLabel(u"Liste des balises"_s, page);
    place(titre, 120, 420, 6015, kHauteur);
    f.balises = nomme(new platform::controls::ListView(page), nom(u"ListView"_s + nomPage, 0));
    place(f.balises, 120, 720, 6015, 3255);
    titre->setObjectName(u"Label_"_s + f.balises->objectName());
    titre->setBuddy(f.balises);
    f.standard = caseACocher(page, nom(u"Check"_s + nomPage, indexStandard),
                             u"Utiliser le modèle standard"_s, kDroiteListe.libelle, 0);
    f.modele = texte(page, nom(u"Texte"_s + nomPage, indexModele), u"Modèle spécifique"_s,
                     kDroiteListe, 1, kLargeurModele);
    const QString commande = u"Command"_s + nomPage;
    f.choisir = bouton(page, nom(commande, 9), u"..."_s, infobulleChoisir,
                       kDroiteListe.champ + kLargeurModele + kEcart, 1);
    f.editer = bouton(page, nom(commande, 10), u"Editer..."_s, QString(), kDroiteListe.champ, 2,
                      kLargeurEditer);
    f.raz = bouton(page, nom(commande, 11), u"RAZ"_s, QString(),
                   kDroiteListe.champ + kLargeurEditer + kEcart, 2, kLargeurEditer);
    // Clearing the template is kept hidden.
    f.raz->hide();
    return f;
}

} // namespace pages
