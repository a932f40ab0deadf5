// The main window's export XML: a show and its episodes read straight from the database, with
// the sounds to upload listed for the publication.
#include <cmath>
#include <optional>
#include <vector>

#include "common/date_vb.h"
#include "common/errors.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_main_infos_fichier.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/log_lists.h"
#include "common/maker.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/feed_file.h"
#include "feed/podcast_fichiers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"
#include "settings/frm_setup.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

namespace {

const QString kSource = u"Frm_Main:FluxGenereXML"_s;

constexpr int16_t kZone = 0;
constexpr int32_t kStation = 1;
using feed::kFichierArticles;
using feed::kFichierEmissions;
using feed::kFichierImages;
using feed::texte;
// Key 1 of the episodes after the show code: order number and track code.
constexpr int kLongueurSuiteCle1 = 13;
constexpr int kLongueurCode = 8;

QString C(const QString& valeur) {
    return Frm_Main::RemplaceLettreAccentuee(valeur, 0);
}

// "<tag>value</tag>", or "<tag/>" when the value is blank.
QString elementOuVide(const QString& tag, const QString& valeur) {
    const QString v = common::trimBlanks(valeur);
    if (v.isEmpty()) {
        return u"<%1/>"_s.arg(tag);
    }
    return u"<%1>%2</%1>"_s.arg(tag, C(v));
}

QString element(const QString& tag, const QString& valeur) {
    return u"<%1>%2</%1>"_s.arg(tag, C(common::trimBlanks(valeur)));
}

int64_t nombre(const QString& t, qsizetype from, qsizetype length) {
    return static_cast<int64_t>(std::trunc(common::leadingNumber(t.mid(from, length))));
}

// The time of day of "HHMMSS": minutes and seconds carry over, past one day is dropped.
int64_t secondesDuJour(const QString& heure) {
    const int64_t s = nombre(heure, 0, 2) * 3600 + nombre(heure, 2, 2) * 60 + nombre(heure, 4, 2);
    return ((s % common::DateVb::kSecondsPerDay) + common::DateVb::kSecondsPerDay) %
           common::DateVb::kSecondsPerDay;
}

// The website reads the export's dates as "dd/MM/yyyy HH:MM:SS", whatever the regional settings.
QString texteDate(const common::DateVb& d) {
    return u"%1/%2/%3 %4:%5:%6"_s.arg(common::twoDigits(d.day()), common::twoDigits(d.month()))
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(common::twoDigits(d.hour()), common::twoDigits(d.minute()),
             common::twoDigits(d.second()));
}

// The date of an episode stamp "YYYYMMDDhhmmss", none when the stamp does not start with a
// number other than 0.
std::optional<QString> dateDuTampon(const QString& tampon) {
    if (common::leadingNumber(tampon) == 0) {
        return std::nullopt;
    }
    const common::DateVb jour = common::DateVb::serial(static_cast<int32_t>(nombre(tampon, 0, 4)),
                                                       static_cast<int32_t>(nombre(tampon, 4, 2)),
                                                       static_cast<int32_t>(nombre(tampon, 6, 2)));
    return texteDate(jour.addSeconds(secondesDuJour(tampon.mid(8, 6))));
}

// One episode's entries in the three upload lists.
struct Envoi {
    QString nom;
    QString local;
    QString morceau;
};

} // namespace

QString Frm_Main::FluxGenereXML(const QString& EmissionId, const QString& ArticleId,
                                const QString& Fichier, const QString& FichierJPGLocal,
                                const QString& FichierJPG, const QString& FichierSon,
                                const bool& Convertir) {
    Q_UNUSED(Convertir);
    common::ErrorScope scope(kSource);
    if (db::getEqualKey0(kZone, kStation, kFichierEmissions, EmissionId, kSource) != st::Success) {
        return {};
    }
    db::RecordBuffer& e = db::PbTBtrBuf043;
    FrmSetup* setup = FrmSetup::instance();

    const common::DateVb P = scope.step(
        [&] {
            return Lib_Public::S2D(e.text(S::DateAPublier))
                .addSeconds(secondesDuJour(e.text(S::HeureAPublier)));
        },
        common::DateVb());

    QString chemin = Fichier;
    if (Fichier.isEmpty()) {
        scope.step([&] {
            const QString nom = DetermineNomFichierSon(
                texte(e, S::FormatFichierSon), P, texte(e, S::Libelle), texte(e, S::Categorie),
                e.text(S::Id), texte(e, S::Libelle), QString(), QString(), QString());
            chemin = common::trimBlanks(nom).isEmpty()
                         ? QString()
                         : Lib_Public::CheckRep(setup->TexteDossier[1]->text()) + nom + u".xml"_s;
        });
    }
    if (common::trimBlanks(chemin).isEmpty()) {
        Lib_Public::TraceLog(-1, -1, -1, u"Err: Export Filename empty"_s, true, true);
        return chemin;
    }

    feed::FeedFile f;
    scope.step([&] {
        // The file is UTF-8 whatever encoding the options name: the declaration says so.
        f.addLine(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"_s);
        f.addLine(u"<rss version=\"2.0\">"_s);
        f.addLine(u"<channel>"_s);
        f.addLine(u"<generator>Tarvik "_s + Lib_Main::VersionApplication() + u' ' +
                  common::kMakerWebAddress.toString() + u" Pour: "_s +
                  feed::escapeXml(common::trimBlanks(setup->TexteNomRadio->text())) +
                  u"</generator>"_s);
        f.addLine(element(u"title"_s, e.text(S::Libelle)));
        f.addLine(element(u"description"_s, e.text(S::Description)));
        f.addLine(element(u"link"_s, e.text(S::Lien)));
        // A show without a publication date gets none, not a made-up one.
        f.addLine(texte(e, S::DateAPublier).isEmpty()
                      ? u"<pubDate/>"_s
                      : u"<pubDate>"_s + texteDate(P) + u"</pubDate>"_s);
        f.addLine(element(u"subject"_s, e.text(S::Sujet)));
        f.addLine(element(u"category"_s, e.text(S::Categorie)));
        f.addLine(element(u"webmaster"_s, e.text(S::WebMaster)));
        f.addLine(element(u"editor"_s, e.text(S::Editeur)));
        f.addLine(element(u"domain"_s, e.text(S::Domaine)));
        f.addLine(element(u"journalist"_s, e.text(S::Journaliste)));
    });
    scope.step([&] {
        const QString copyright = common::trimBlanks(setup->TexteEmissionCopyRight->text());
        if (!copyright.isEmpty()) {
            f.addLine(element(u"copyright"_s, copyright));
        }
        f.addLine(elementOuVide(u"managingEditor"_s, setup->TexteEmissionEditeur->text()));
        const QString categorie = common::trimBlanks(setup->TexteEmissionCategorie->text());
        const QString domaine = common::trimBlanks(setup->TexteEmissionDomaine->text());
        if (categorie.isEmpty()) {
            f.addLine(u"<category/>"_s);
        } else if (domaine.isEmpty()) {
            f.addLine(element(u"category"_s, categorie));
        } else {
            f.addLine(u"<category domain=\"%1\">%2</category>"_s.arg(C(domaine), C(categorie)));
        }
        const QString langue =
            common::trimBlanks(ExtraireLanguage(setup->ComboEmissionLangue->Text()));
        f.addLine(langue.isEmpty() ? u"<language/>"_s
                                   : u"<language>"_s + feed::escapeXml(langue) + u"</language>"_s);
        f.addLine(elementOuVide(u"webMaster"_s, setup->TexteEmissionWebMaster->text()));
    });

    // The image block, when the show has an image record and its file is there.
    const int16_t statutImage =
        db::getEqualKey0(kZone, kStation, kFichierImages, EmissionId, kSource);
    if (statutImage == st::Success) {
        const db::RecordBuffer& i = db::PbTBtrBuf045;
        const QString image = common::trimBlanks(
            FichierJPGLocal.isEmpty() ? texte(i, I::FichierLocal) : FichierJPGLocal);
        if (Lib_Main::File_Exist(image, kSource, false)) {
            scope.step([&] {
                f.addLine(u"<image>"_s);
                f.addLine(elementOuVide(u"title"_s, i.text(I::Titre)));
                f.addLine(elementOuVide(u"description"_s, i.text(I::Description)));
                f.addLine(elementOuVide(u"link"_s, common::trimBlanks(FichierJPG).isEmpty()
                                                       ? i.text(I::Lien)
                                                       : FichierJPG));
                f.addLine(elementOuVide(u"url"_s, i.text(I::URL)));
                const int32_t largeur = i.longValue(I::Largeur);
                const int32_t hauteur = i.longValue(I::Hauteur);
                f.addLine(largeur > 0 ? u"<width>%1</width>"_s.arg(largeur) : u"<width/>"_s);
                f.addLine(hauteur > 0 ? u"<height>%1</height>"_s.arg(hauteur) : u"<height/>"_s);
                f.addLine(u"</image>"_s);
            });
        } else {
            Lib_Public::TraceLog(kZone, -1, -1, u"File not found: "_s + image, false, true);
        }
    } else if (statutImage != st::KeyNotFound) {
        db::reportUnlessReported(kZone, kFichierImages, db::PbSBtrCle, windowTitle());
    }

    // The episodes, in key order; their sounds wait for the file to be written before they
    // reach the upload lists, so a failed export uploads nothing.
    std::vector<Envoi> envois;
    const bool unSeul = !ArticleId.isEmpty();
    db::KeyRange range = db::prefixRange(EmissionId, kLongueurSuiteCle1);
    if (unSeul) {
        const QString code = Lib_Public::Calibre(ArticleId, u" "_s, kLongueurCode);
        range = {ArticleId.size() > kLongueurCode ? ArticleId : code,
                 ArticleId.size() > kLongueurCode ? ArticleId : code};
    }
    const db::KeyRangeScan scan{.noZone = kZone,
                                .noFichier = kFichierArticles,
                                .noCle = static_cast<int16_t>(unSeul ? 0 : 1),
                                .noStation = kStation,
                                .source = kSource,
                                .range = range};
    const QString dossierUpload = Lib_Public::CheckRep(setup->TexteDossier[0]->text());
    QString derniereCle;
    scope.step([&] {
        db::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                db::reportUnlessReported(kZone, kFichierArticles, derniereCle, kSource);
                return db::ScanStep::Next;
            }
            derniereCle = key;
            db::RecordBuffer& a = db::PbTBtrBuf044;
            f.addLine(u"<item>"_s);
            scope.step([&] {
                f.addLine(elementOuVide(u"title"_s, a.text(A::Libelle)));
                f.addLine(elementOuVide(u"description"_s, a.text(A::Description)));
            });
            const bool chaqueSon = FichierSon == u"*"_s;
            const QString son = scope.step(
                [&] {
                    if (!chaqueSon) {
                        return FichierSon;
                    }
                    return DetermineNomFichierSon(
                        texte(e, S::FormatFichierSon), common::DateVb::now(), QString(), QString(),
                        a.text(A::IdEmission), texte(e, S::Libelle), a.text(A::Id),
                        texte(a, A::Libelle), a.text(A::Ordre));
                },
                QString());
            const bool avecSon = chaqueSon || !common::trimBlanks(son).isEmpty();
            scope.step([&] {
                if (avecSon) {
                    f.addLine(element(u"link"_s, son));
                } else {
                    f.addLine(elementOuVide(u"link"_s, a.text(A::Lien)));
                }
            });
            scope.step([&] {
                if (texte(a, A::FichierLocal).isEmpty()) {
                    Lib_Public::EclateRepFicExt(common::trimBlanks(son));
                    a.setText(A::FichierLocal, dossierUpload + Lib_Public::PbTRepFicExt.Fic +
                                                   Lib_Public::PbTRepFicExt.Ext);
                }
            });
            Lib_Public::TraceLog(
                -1, -1, -1, chaqueSon ? u"FichierSonBis: "_s + son : u"FichierSon: "_s + FichierSon,
                false, true);
            Lib_Public::TraceLog(-1, -1, -1,
                                 u"PbTBtrBuf044.FichierLocal: "_s + a.text(A::FichierLocal), false,
                                 true);
            scope.step([&] {
                std::optional<QString> nom;
                if (avecSon) {
                    nom = common::trimBlanks(son);
                } else if (!texte(a, A::FichierLocal).isEmpty()) {
                    Lib_Public::EclateRepFicExt(texte(a, A::FichierLocal));
                    nom = common::trimBlanks(Lib_Public::PbTRepFicExt.Fic +
                                             Lib_Public::PbTRepFicExt.Ext);
                }
                if (!nom) {
                    f.addLine(u"<soundfile/>"_s);
                    return;
                }
                f.addLine(element(u"soundfile"_s, *nom));
                const Envoi envoi{feed::feedLetters(*nom), texte(a, A::FichierLocal),
                                  a.text(A::IdMorceau)};
                envois.push_back(envoi);
                Lib_Public::TraceLog(-1, -1, -1,
                                     u"Add file to the list: "_s + envoi.nom + u" |Local file: "_s +
                                         envoi.local,
                                     false, true);
            });
            scope.step([&] {
                f.addLine(elementOuVide(u"url"_s, a.text(A::URL)));
                f.addLine(elementOuVide(u"urlname"_s, a.text(A::NomURL)));
            });
            for (const auto& [tag, champ] :
                 {std::pair{u"CreateDate"_s, A::DateCreation},
                  std::pair{u"ModificationDate"_s, A::DateModification}}) {
                scope.step([&] {
                    if (const std::optional<QString> date = dateDuTampon(a.text(champ))) {
                        f.addLine(u"<%1>%2</%1>"_s.arg(tag, *date));
                    }
                });
            }
            f.addLine(u"</item>"_s);
            return db::ScanStep::Next;
        });
    });
    f.addLine(u"</channel>"_s);
    f.addLine(u"</rss>"_s);

    if (const std::optional<common::Error> echec = f.commit(chemin)) {
        scope.report(*echec);
        return {};
    }
    for (const Envoi& envoi : envois) {
        setup->ListeSonsAUploader[0]->AddItem(envoi.nom);
        setup->ListeSonsAUploader[1]->AddItem(envoi.local);
        setup->ListeSonsAUploader[2]->AddItem(envoi.morceau);
    }
    return chemin;
}
