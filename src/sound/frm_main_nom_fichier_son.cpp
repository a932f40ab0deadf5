// The main window's sound file names built from patterns.
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_public_chemins.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

namespace {

// A piece of the name: pattern text, where fields are looked for, or a value put in, which is
// never looked at again (a title holding "<Titre_Emission>" would otherwise be replaced without
// end).
struct Morceau {
    QString texte;
    bool insere = false;
};

// The text of page box `index`, empty when the page has no such box.
template <std::size_t N>
QString texteDe(const std::array<platform::controls::TextBox*, N>& boites, std::size_t index) {
    if (index >= N || boites[index] == nullptr) {
        return {};
    }
    return boites[index]->text();
}

// A value inserted into a file name loses what a file name cannot hold: path separators, the
// characters Windows refuses and "..", so a title never moves the sound to another folder.
QString nettoye(QString valeur) {
    static const QString kInterdits = u"\\/:*?\"<>|"_s;
    valeur.removeIf([](QChar c) { return kInterdits.contains(c); });
    while (valeur.contains(u".."_s)) {
        valeur.replace(u".."_s, u"."_s);
    }
    return valeur;
}

} // namespace

QString Frm_Main::DetermineNomFichierSon(const QString& FormatChaine, const common::DateVb& LocDate,
                                         const QString& LibTK, const QString& LibCategorie,
                                         const QString& EmissionId, const QString& EmissionLib,
                                         const QString& ArticleId, const QString& ArticleLib,
                                         const QString& ArticleOrdre) {
    common::ErrorScope scope(u"Frm_Main:DetermineNomFichierSon"_s);
    const auto ouPage = [](const QString& valeur, const auto& boites, std::size_t index) {
        return valeur.isEmpty() ? texteDe(boites, index) : valeur;
    };
    const struct {
        QString champ;
        std::function<QString()> valeur;
    } kChamps[] = {
        {u"<Id_Emission>"_s, [&] { return ouPage(EmissionId, TexteArticle, 3); }},
        {u"<Titre_Emission>"_s, [&] { return ouPage(EmissionLib, TexteEmission, 1); }},
        {u"<Id_Article>"_s, [&] { return ouPage(ArticleId, TexteArticle, 0); }},
        {u"<Titre_Article>"_s, [&] { return ouPage(ArticleLib, TexteArticle, 1); }},
        {u"<Ordre_Article>"_s, [&] { return ouPage(ArticleOrdre, TexteArticle, 4); }},
        {u"<Lib_TK>"_s, [&] { return LibTK; }},
        {u"<Lib_Categorie>"_s, [&] { return LibCategorie; }},
    };

    std::vector<Morceau> morceaux{{FormatChaine, false}};
    scope.step([&] {
        for (;;) {
            // The first "<" of the pattern text with a ">" after it in the same piece.
            QString champ;
            for (const Morceau& m : morceaux) {
                const qsizetype ouvrant = m.insere ? -1 : m.texte.indexOf(u'<');
                if (ouvrant >= 0) {
                    const qsizetype fermant = m.texte.indexOf(u'>', ouvrant);
                    if (fermant >= 0) {
                        champ = m.texte.mid(ouvrant, fermant - ouvrant + 1);
                    }
                    break;
                }
            }
            if (champ.isEmpty()) {
                break;
            }
            QString valeur;
            bool motCle = false;
            for (const auto& c : kChamps) {
                if (champ.compare(c.champ, Qt::CaseInsensitive) == 0) {
                    valeur = c.valeur();
                    motCle = true;
                    break;
                }
            }
            if (!motCle) {
                QString image = champ;
                image.remove(u'<').remove(u'>');
                valeur = common::formatPicture(LocDate, image);
            }
            valeur = nettoye(valeur);
            std::vector<Morceau> suite;
            for (Morceau& m : morceaux) {
                if (m.insere) {
                    suite.push_back(std::move(m));
                    continue;
                }
                const QStringList parts = m.texte.split(champ);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    if (i > 0) {
                        suite.push_back({valeur, true});
                    }
                    suite.push_back({parts[i], false});
                }
            }
            morceaux = std::move(suite);
        }
    });

    QString nom;
    for (const Morceau& m : morceaux) {
        nom += m.texte;
    }
    scope.step([&] {
        const QString extension = u"."_s + FrmSetup::instance()->ComboPodcastSonFormat->Text();
        Lib_Public::EclateRepFicExt(nom);
        if (Lib_Public::PbTRepFicExt.Ext.compare(extension, Qt::CaseInsensitive) != 0) {
            nom += extension;
        }
    });
    return nom;
}
