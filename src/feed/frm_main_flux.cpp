// The main window's feed writers from the feed record: the RSS feed file and the HTML view.
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_public_chemins.h"
#include "common/maker.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "feed/feed_file.h"
#include "feed/flux.h"
#include "feed/rss_file.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/ansi.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

QString C(const QString& valeur) {
    return Frm_Main::RemplaceLettreAccentuee(valeur, 0);
}

bool vide(const QString& valeur) {
    return common::trimBlanks(valeur).isEmpty();
}

// The generator's text: the station name without letter changes.
QString texteGenerateur() {
    return u"Tarvik "_s + Lib_Main::VersionApplication() + u' ' +
           common::kMakerWebAddress.toString() + u" Pour: "_s +
           common::trimBlanks(FrmSetup::instance()->TexteNomRadio->text());
}

// Writes the file; a failure is one error entry and no path.
QString ecrire(common::ErrorScope& scope, const feed::FeedFile& f, const QString& chemin) {
    if (const std::optional<common::Error> echec = f.commit(chemin)) {
        scope.report(*echec);
        return {};
    }
    return chemin;
}

// A link of the page: the address as stored, written as a valid URI and escaped; no letter
// changes, or the server would be asked for another file.
QString lien(const QString& adresse) {
    return feed::escapeHtml(feed::uriText(common::trimBlanks(adresse)));
}

// A browser here cannot follow a drive-letter path: local links are file URLs of the native
// path.
QString urlLocale(const QString& chemin) {
    return QUrl::fromLocalFile(platform::win::toNativePath(common::trimBlanks(chemin)))
        .toString(QUrl::FullyEncoded);
}

QString nomWeb(const QString& chemin) {
    Lib_Public::EclateRepFicExt(chemin);
    return Lib_Public::PbTRepFicExt.Fic + Lib_Public::PbTRepFicExt.Ext;
}

// A template's lines: UTF-8 when the whole file is valid UTF-8, else Windows-1252; lines end at
// CR LF (a lone CR or LF ends one too).
std::optional<QStringList> lireModele(const QString& nom) {
    if (!Lib_Main::File_Exist(nom, u"Frm_Main:FluxGenererHTML"_s, false)) {
        return std::nullopt;
    }
    QFile f(platform::win::toNativePath(common::trimBlanks(nom)));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray octets = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(octets);
    if (utf8.hasError()) {
        texte = platform::win::fromAnsi(octets);
    }
    static const QRegularExpression kFinDeLigne(u"\r\n|\r|\n"_s);
    QStringList lignes = texte.split(kFinDeLigne);
    if (!lignes.isEmpty() && lignes.last().isEmpty()) {
        lignes.removeLast();
    }
    return lignes;
}

// A template line with its placeholders found: pieces of the template's own text, and places
// of a row's value (`ligne` >= 0). Values are put in afterwards, so they are never looked at
// again, and the places depend on the template alone.
struct Morceau {
    QString texte;
    int ligne = -1;
};
using Ligne = std::vector<Morceau>;

// Marks every occurrence of `balise` (case ignored) in the line's own text as the place of row
// `r`.
void marquer(Ligne& ligne, const QString& balise, int r) {
    const bool present = std::any_of(ligne.begin(), ligne.end(), [&](const Morceau& m) {
        return m.ligne < 0 && m.texte.contains(balise, Qt::CaseInsensitive);
    });
    if (!present) {
        return;
    }
    Ligne suite;
    for (Morceau& m : ligne) {
        if (m.ligne >= 0) {
            suite.push_back(std::move(m));
            continue;
        }
        qsizetype debut = 0;
        for (qsizetype at = m.texte.indexOf(balise, 0, Qt::CaseInsensitive); at >= 0;
             at = m.texte.indexOf(balise, debut, Qt::CaseInsensitive)) {
            suite.push_back({m.texte.mid(debut, at - debut)});
            suite.push_back({QString(), r});
            debut = at + balise.size();
        }
        suite.push_back({m.texte.mid(debut)});
    }
    ligne = std::move(suite);
}

// The places of the placeholders of rows 0 to `derniere` of a column, in row order.
Ligne analyser(const QString& texte, const std::array<QString, Frm_Main::kNbBalises>& balises,
               int derniere) {
    Ligne ligne{{texte}};
    if (!texte.contains(u'@')) {
        return ligne;
    }
    for (int r = 0; r <= derniere && r < Frm_Main::kNbBalises; ++r) {
        const QString& balise = balises[static_cast<size_t>(r)];
        if (!vide(balise)) {
            marquer(ligne, balise, r);
        }
    }
    return ligne;
}

QString valeurDe(const Morceau& m, const std::vector<QString>& valeurs) {
    if (m.ligne < 0) {
        return m.texte;
    }
    return static_cast<size_t>(m.ligne) < valeurs.size() ? valeurs[static_cast<size_t>(m.ligne)]
                                                         : QString();
}

QString rendre(const Ligne& ligne, const std::vector<QString>& valeurs) {
    QString out;
    for (const Morceau& m : ligne) {
        out += valeurDe(m, valeurs);
    }
    return out;
}

// Values of a column's placeholders, HTML-escaped for text and for attributes in either quotes:
// titles come from the on-air system's data, and a template may put any value in an attribute.
std::vector<QString> echapper(const std::vector<QString>& valeurs) {
    std::vector<QString> out;
    out.reserve(valeurs.size());
    for (const QString& v : valeurs) {
        out.push_back(feed::escapeHtml(v));
    }
    return out;
}

constexpr int kLigneArticles = 21;

const QString kS1 =
    u"border-width:1; border-top-color:rgb(238,238,238); border-right-color:rgb(187,187,187); "
    "border-bottom-color:black; border-left-color:rgb(238,238,238); border-top-style:solid; "
    "border-right-style:solid; border-bottom-style:none; border-left-style:solid;"_s;
const QString kS2 = u"border-width:1; border-top-color:black; border-right-color:rgb(187,187,187); "
                    "border-bottom-color:rgb(187,187,187); border-left-color:rgb(238,238,238); "
                    "border-top-style:none; border-right-style:solid; border-bottom-style:solid; "
                    "border-left-style:solid;"_s;
const QString kS3 =
    u"border-width:1; border-top-color:black; border-right-color:rgb(187,187,187); "
    "border-bottom-color:black; border-left-color:rgb(238,238,238); border-top-style:none; "
    "border-right-style:solid; border-bottom-style:none; border-left-style:solid;"_s;

void pageStandard(feed::FeedFile& f, bool ModeUpload, const QString& FichierJPG,
                  const QString& dossierDistant) {
    const TFlux& x = PbTFlux;
    f.addLine(u"<!-- Podcast Tarvik ["_s + common::kMakerWebAddress.toString() + u"] -->"_s);
    f.addLine(u"<html>"_s);
    f.addLine(QString());
    f.addLine(u"<head>"_s);
    f.addLine(u"<title>Tarvik: Visualisation du flux</title>"_s);
    // The page is written in UTF-8, whatever encoding the show names.
    f.addLine(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"_s);
    f.addLine(u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />"_s);
    f.addLine(u"</head>"_s);
    f.addLine(QString());
    f.addLine(u"<body bgcolor=\"white\" Text= \"black\">"_s);
    f.addLine(u"<table width=\"100%\" cellspacing=\"0\" style=\"border-collapse:collapse;\" "
              "bgcolor=\"#F9F9F9\">"_s);
    f.addLine(u"<tr>"_s);
    f.addLine(u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s);
    f.addLine(u"<div style=\"float: left\">"_s);
    f.addLine(u"<p>"_s);
    f.addLine(u"<b><font size=\"4\" face=\"Tahoma\">"_s);
    const QString titre =
        u"<font color=\"#000000\">"_s + C(x.Titre) + u"</font></a></font></b></p>"_s;
    if (vide(x.Lien)) {
        f.addLine(u"<STYLE=\"text-decoration: none;\">"_s + titre);
    } else {
        f.addLine(u"<a href=\""_s + lien(x.Lien) + u"\" STYLE=\"text-decoration: none;\">"_s +
                  titre);
    }
    f.addLine(u"</div>"_s);
    f.addLine(QString());
    const QString image = common::trimBlanks(x.Image.FichierLocal);
    if (!image.isEmpty() && Lib_Main::File_Exist(image, u"Frm_Main:FluxGenererHTML"_s, false)) {
        QString source;
        if (!ModeUpload) {
            source = feed::escapeHtml(urlLocale(image));
        } else if (!FichierJPG.isEmpty()) {
            source = lien(FichierJPG);
        } else {
            source = lien(dossierDistant + nomWeb(image));
        }
        f.addLine(u"<div style=\"Float: Right\">"_s);
        f.addLine(u"<p style=\"margin-left: 5; margin-right: 5; margin-top: 10\"><img src=\""_s +
                  source + u"\" WIDTH=144 HEIGHT=96></img></p>"_s);
        f.addLine(u"</div>"_s);
    }
    f.addLine(QString());
    f.addLine(QString());
    f.addLine(u"</td>"_s);
    f.addLine(u"</tr>"_s);
    f.addLine(u"<tr>"_s);
    f.addLine(u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s);
    f.addLine(u"<p><font size=\"2\" face=\"Tahoma\">"_s + C(x.Description) + u"</font></p>"_s);
    f.addLine(u"</td>"_s);
    f.addLine(u"</tr>"_s);
    f.addLine(u"</table>"_s);
    for (int k = 0; k < x.NbArticles; ++k) {
        const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
        f.addLine(
            u"<br><table width=\"100%\" cellspacing=\"0\" style=\"border-collapse:collapse;\" "
            "bgcolor=\"#F9F9F9\" >"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" height=\"29\" style=\""_s + kS1 + u"\">"_s);
        const QString titreArticle = u"<b><font size=\"2\" face=\"Tahoma\" color=\"black\">"_s +
                                     C(a.Titre) + u"</font></b></a></p>"_s;
        if (vide(a.Lien)) {
            f.addLine(u"<p><STYLE=\"text-decoration: none;\">"_s + titreArticle);
        } else {
            f.addLine(u"<p><a href=\""_s + lien(a.Lien) +
                      u"\" STYLE=\"text-decoration: none;\">"_s + titreArticle);
        }
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" style=\""_s + kS3 + u"\">"_s);
        f.addLine(u"<p><font size=\"2\" face=\"Tahoma\">"_s + C(a.Description) + u"</font></p>"_s);
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"<tr>"_s);
        f.addLine(u"<td width=\"100%\" style=\""_s + kS2 + u"\">"_s);
        f.addLine(u"<div style=\"float: left\">"_s);
        f.addLine(u"<p><font size=\"1\" face=\"Tahoma\">"_s + C(a.PubDate) + u"</font></p>"_s);
        if (!vide(a.FichierLocal)) {
            const QString cible = ModeUpload ? nomWeb(a.FichierLocal) : a.FichierLocal;
            const QString href = ModeUpload ? lien(cible) : feed::escapeHtml(urlLocale(cible));
            f.addLine(u"<p><a href=\""_s + href +
                      u"\" STYLE=\"text-decoration: none;\"><b><font size=\"2\" face=\"Tahoma\" "
                      "color=\"black\">"_s +
                      C(cible) + u"</font></b></a></p>"_s);
        }
        f.addLine(u"</div>"_s);
        f.addLine(QString());
        f.addLine(u"</td>"_s);
        f.addLine(u"</tr>"_s);
        f.addLine(u"</table></br>"_s);
    }
    f.addLine(QString());
    f.addLine(u"</body>"_s);
    f.addLine(QString());
    f.addLine(u"</html>"_s);
}

} // namespace

QString Frm_Main::FluxGenererContenu() {
    program::entryReached(u"Frm_Main:FluxGenererContenu");
    const QString chemin = ecrireFluxContenu();
    return FluxEcritStub::active() ? FluxEcritStub::call(u"Frm_Main:FluxGenererContenu"_s, chemin)
                                   : chemin;
}

QString Frm_Main::FluxGenererHTML(bool ModeUpload, const QString& Fichier,
                                  const QString& FichierJPG) {
    program::entryReached(u"Frm_Main:FluxGenererHTML");
    const QString chemin = ecrireFluxHTML(ModeUpload, Fichier, FichierJPG);
    return FluxEcritStub::active() ? FluxEcritStub::call(u"Frm_Main:FluxGenererHTML"_s, chemin)
                                   : chemin;
}

QString Frm_Main::ecrireFluxContenu() {
    const QString kAppelant = u"Frm_Main:FluxGenererContenu"_s;
    common::ErrorScope scope(kAppelant);
    FrmSetup* setup = FrmSetup::instance();
    const QString chemin = Lib_Public::CheckRep(setup->TexteDossier[1]->text()) + u"Flux.xml"_s;
    const TFlux& x = PbTFlux;
    feed::RssInputs entrees;
    entrees.generator = texteGenerateur();
    const platform::controls::ComboBox* types = ComboArticle[0];
    for (int i = 0; i < types->ListCount(); ++i) {
        entrees.types << types->List(i);
    }
    entrees.withImage = Lib_Main::File_Exist(x.Image.FichierLocal, kAppelant, false);
    feed::FeedFile f;
    scope.step([&] { f = feed::rssFile(x, entrees); });
    // The old file is replaced only by a whole new one.
    return ecrire(scope, f, chemin);
}

QString Frm_Main::ecrireFluxHTML(bool ModeUpload, const QString& Fichier,
                                 const QString& FichierJPG) {
    const QString kAppelant = u"Frm_Main:FluxGenererHTML"_s;
    common::ErrorScope scope(kAppelant);
    const QString chemin =
        Fichier.isEmpty()
            ? Lib_Public::CheckRep(FrmSetup::instance()->TexteDossier[1]->text()) + u"Flux.html"_s
            : Fichier;
    const TFlux& x = PbTFlux;
    const QString dossierDistant = Lib_Public::CheckRepFTP(x.FTPDossier);
    feed::FeedFile f;
    if (x.FluxStandard == u"O"_s) {
        scope.step([&] { pageStandard(f, ModeUpload, FichierJPG, dossierDistant); });
        return ecrire(scope, f, chemin);
    }

    // A template that is not there is a failure: its message, nothing written, no path.
    const auto manquant = [&](const QString& nom) {
        static_cast<void>(platform::win::MsgBox(nom.isNull() ? u"Fichier spécifique non renseigné"_s
                                                             : u"Fichier spécifique '"_s + nom +
                                                                   u"' non trouvé"_s,
                                                mb::vbCritical, windowTitle()));
        return QString();
    };
    if (vide(x.FluxSpecifique)) {
        return manquant(QString());
    }
    const std::optional<QStringList> modele = lireModele(x.FluxSpecifique);
    if (!modele) {
        return manquant(x.FluxSpecifique);
    }
    // Item templates are read and analysed once per call, however many items name them.
    std::map<QString, std::vector<Ligne>> modelesArticles;
    for (int k = 0; k < x.NbArticles; ++k) {
        const QString& nom = x.Articles[static_cast<size_t>(k)].FluxSpecifique;
        if (!vide(nom) && !modelesArticles.contains(nom)) {
            const std::optional<QStringList> lignes = lireModele(nom);
            if (!lignes) {
                return manquant(nom);
            }
            std::vector<Ligne>& analyse = modelesArticles[nom];
            for (const QString& ligne : *lignes) {
                analyse.push_back(analyser(ligne, PvSBalise[1], kNbBalises - 1));
            }
        }
    }

    const std::vector<QString> valeursEmission = echapper({
        u"Tarvik: Visualisation du flux"_s,
        x.Titre,
        x.Sujet,
        x.Description,
        x.Lien,
        x.PubDate,
        x.WebMaster,
        x.Copyright,
        x.Editeur,
        x.Categorie,
        x.Domaine,
        x.Langue,
        // The file is UTF-8, whatever encoding the show names.
        u"UTF-8"_s,
        x.Journaliste,
        ModeUpload ? dossierDistant + nomWeb(x.Image.FichierLocal) : x.Image.FichierLocal,
        x.Image.Titre,
        x.Image.Description,
        x.Image.Lien,
        x.Image.URL,
        x.Image.Largeur,
        x.Image.Hauteur,
    });
    const auto ecrireArticles = [&] {
        for (int k = 0; k < x.NbArticles; ++k) {
            const TFluxArticle& a = x.Articles[static_cast<size_t>(k)];
            if (vide(a.FluxSpecifique)) {
                continue;
            }
            const std::vector<QString> valeurs = echapper({
                a.Titre,
                a.Sujet,
                a.Description,
                a.Lien,
                a.PubDate,
                a.NomURL,
                a.Auteur,
                a.URL,
                ModeUpload ? dossierDistant + nomWeb(a.FichierLocal) : a.FichierLocal,
                a.IdxType,
                a.FormatSon,
                a.FrequenceSon,
                a.BitRate,
                a.Commentaires,
                a.Source,
                a.Categorie,
                a.Domaine,
                a.LienPermanent,
                a.GUID,
                a.Journaliste,
            });
            for (const Ligne& ligne : modelesArticles[a.FluxSpecifique]) {
                f.addLine(rendre(ligne, valeurs));
            }
        }
    };
    const QString& marqueur = PvSBalise[0][kLigneArticles];
    for (const QString& texte : *modele) {
        scope.step([&] {
            const Ligne ligne = analyser(texte, PvSBalise[0], kLigneArticles - 1);
            if (vide(marqueur)) {
                f.addLine(rendre(ligne, valeursEmission));
                return;
            }
            // The marker line: its text before the marker as a line when not blank, the items'
            // lines, then the rest worked the same way.
            bool marque = false;
            QString enCours;
            for (const Morceau& m : ligne) {
                if (m.ligne >= 0) {
                    enCours += valeurDe(m, valeursEmission);
                    continue;
                }
                qsizetype debut = 0;
                for (qsizetype at = m.texte.indexOf(marqueur, 0, Qt::CaseInsensitive); at >= 0;
                     at = m.texte.indexOf(marqueur, debut, Qt::CaseInsensitive)) {
                    enCours += m.texte.mid(debut, at - debut);
                    if (!vide(enCours)) {
                        f.addLine(enCours);
                    }
                    enCours.clear();
                    ecrireArticles();
                    marque = true;
                    debut = at + marqueur.size();
                }
                enCours += m.texte.mid(debut);
            }
            if (!marque || !vide(enCours)) {
                f.addLine(enCours);
            }
        });
    }
    return ecrire(scope, f, chemin);
}
