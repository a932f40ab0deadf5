// The file name that a sound-name pattern gives.
#include "common/date_vb.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;

// TODO(sound): the rest of the sound file names (cleaning of the characters a name cannot hold).
QString Frm_Main::DetermineNomFichierSon(const QString& FormatChaine, const common::DateVb& LocDate,
                                         const QString& LibTK, const QString& LibCategorie,
                                         const QString& EmissionId, const QString& EmissionLib,
                                         const QString& ArticleId, const QString& ArticleLib,
                                         const QString& ArticleOrdre) {
    const auto ouPage = [](const QString& valeur, const platform::controls::TextBox* champ) {
        return valeur.isEmpty() ? champ->Text() : valeur;
    };
    const std::array<std::pair<QString, QString>, 7> champs{{
        {u"Lib_TK"_s, LibTK},
        {u"Lib_Categorie"_s, LibCategorie},
        {u"Id_Emission"_s, ouPage(EmissionId, TexteArticle[3])},
        {u"Titre_Emission"_s, ouPage(EmissionLib, TexteEmission[1])},
        {u"Id_Article"_s, ouPage(ArticleId, TexteArticle[0])},
        {u"Titre_Article"_s, ouPage(ArticleLib, TexteArticle[1])},
        {u"Ordre_Article"_s, ouPage(ArticleOrdre, TexteArticle[4])},
    }};
    QString nom;
    qsizetype pos = 0;
    while (pos < FormatChaine.size()) {
        const qsizetype debut = FormatChaine.indexOf(u'<', pos);
        const qsizetype fin = debut < 0 ? -1 : FormatChaine.indexOf(u'>', debut + 1);
        if (debut < 0 || fin < 0) {
            nom += FormatChaine.mid(pos);
            break;
        }
        nom += FormatChaine.mid(pos, debut - pos);
        const QString champ = FormatChaine.mid(debut + 1, fin - debut - 1);
        const auto trouve = std::find_if(champs.begin(), champs.end(),
                                         [&](const auto& c) { return c.first == champ; });
        nom += trouve != champs.end() ? trouve->second : common::formatPicture(LocDate, champ);
        pos = fin + 1;
    }
    const QString extension = u"."_s + FrmSetup::instance()->ComboPodcastSonFormat->Text();
    if (!nom.endsWith(extension)) {
        nom += extension;
    }
    return nom;
}
