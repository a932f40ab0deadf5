// The record window's loader of the feed record: one show, its image and its dated episodes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/key_range_scan.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/feed_file.h"
#include "feed/flux.h"
#include "feed/podcast_fichiers.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/combo_box.h"
#include "records/frm_detail_donnees.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace st = platform::btrieve::status;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;

namespace {

const QString kSource = u"FrmDetailDonnees:TransfertFile2Structure"_s;

using feed::kFichierArticles;
using feed::kFichierEmissions;
using feed::kFichierImages;
using feed::texte;
// Key 1 of the episodes after the show code: order number and linked track code.
constexpr int kLongueurSuiteCle1 = 21;

// Blank or never written.
bool vide(const db::RecordBuffer& b, const db::Field& f) {
    return texte(b, f).isEmpty();
}

// The text of item `item` of a list of the show page, empty when the list has no such item.
QString texteItem(const platform::controls::ComboBox* liste, int item) {
    if (liste == nullptr || item < 0 || item >= liste->ListCount()) {
        return {};
    }
    return liste->List(item);
}

// The local publication moment of a date "YYYYMMDD" and a time "HHMMSS", seconds dropped.
common::DateVb moment(const db::RecordBuffer& b, const db::Field& date, const db::Field& heure) {
    const QString h = b.text(heure);
    const auto nombre = [&](qsizetype from) {
        return static_cast<int64_t>(std::trunc(common::leadingNumber(h.mid(from, 2))));
    };
    return Lib_Public::S2D(b.text(date)).addMinutes(nombre(0) * 60 + nombre(2));
}

// The publication moment as a feed date in Greenwich time; empty when there is no date, and
// when the stored date does not read as one (logged, which record and which text: a made-up
// date would put the item in another year). The moment is turned to Greenwich time with the
// offset in force at its own date, so a date of the other season is not an hour off.
QString dateFlux(Cls_Time& temps, const db::RecordBuffer& b, const db::Field& date,
                 const common::DateVb& publication, const QString& qui) {
    const QString jour = texte(b, date);
    if (jour.isEmpty()) {
        return {};
    }
    if (!feed::readsAsDate(jour)) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"TransfertFile2Structure: %1: publication date \"%2\" is not a "
                             "date, written without one"_s.arg(qui, jour),
                             false, true);
        return {};
    }
    return temps.GetGlobalTimeString(temps.GetGMT(publication), 0, true);
}

void remplirEmission(common::ErrorScope& scope, Cls_Time& temps) {
    const db::RecordBuffer& b = db::PbTBtrBuf043;
    TFlux& f = PbTFlux;
    const auto set = [&](auto& champ, const auto& valeur) {
        scope.step([&] { champ = valeur(); });
    };
    const auto txt = [&](const db::Field& champ) {
        return [&b, champ] { return texte(b, champ); };
    };
    set(f.IdEmission, [&] { return b.text(S::Id); });
    set(f.Titre, txt(S::Libelle));
    set(f.Sujet, txt(S::Sujet));
    set(f.Description, txt(S::Description));
    set(f.FluxSpecifique, txt(S::FluxSpecifique));
    set(f.FluxStandard, [&] { return b.text(S::FluxStandard); });
    set(f.FormatFichierSon, txt(S::FormatFichierSon));
    set(f.FTPServeur, txt(S::FTPServeur));
    set(f.FTPNoPort, [&] { return common::toInt16(common::leadingNumber(b.text(S::FTPNoPort))); });
    set(f.FTPUser, txt(S::FTPUser));
    set(f.FTPPW, txt(S::FTPPW));
    set(f.FTPDossier, txt(S::FTPDossier));
    set(f.FTPCnx, [&] { return b.integer(S::FTPCnx); });
    set(f.Lien, txt(S::Lien));
    set(f.PubDate, [&] {
        return dateFlux(temps, b, S::DateAPublier, moment(b, S::DateAPublier, S::HeureAPublier),
                        u"show "_s + common::trimBlanks(b.text(S::Id)));
    });
    set(f.Copyright, txt(S::Copyright));
    set(f.Editeur, txt(S::Editeur));
    set(f.Categorie, txt(S::Categorie));
    set(f.Domaine, txt(S::Domaine));
    // The show page's lists: a failure leaves the field as it was, without a log entry (these
    // two fields are best effort).
    scope.ignoring([&] {
        const Frm_Main* page = Frm_Main::instance();
        f.Langue = Frm_Main::ExtraireLanguage(
            texteItem(page->ComboEmission[emission::combo::Langue], b.integer(S::IdxLangue)));
        f.Encodage = Frm_Main::ExtraireEncodage(
            texteItem(page->ComboEmission[emission::combo::Encodage], b.integer(S::IdxEncodage)));
    });
    set(f.WebMaster, txt(S::WebMaster));
    set(f.Journaliste, txt(S::Journaliste));
}

void remplirImage(common::ErrorScope& scope) {
    const db::RecordBuffer& b = db::PbTBtrBuf045;
    TFluxImage& i = PbTFlux.Image;
    scope.step([&] {
        i.FichierLocal = texte(b, I::FichierLocal);
        i.Titre = texte(b, I::Titre);
        i.Description = texte(b, I::Description);
        i.Lien = texte(b, I::Lien);
        i.URL = texte(b, I::URL);
        const int32_t largeur = b.longValue(I::Largeur);
        const int32_t hauteur = b.longValue(I::Hauteur);
        const bool sansTaille = largeur == 0 && hauteur == 0;
        i.Largeur = sansTaille ? u"144"_s : QString::number(largeur);
        i.Hauteur = sansTaille ? u"400"_s : QString::number(hauteur);
    });
}

void remplirArticle(common::ErrorScope& scope, Cls_Time& temps, const common::DateVb& publication,
                    TFluxArticle& a) {
    const db::RecordBuffer& b = db::PbTBtrBuf044;
    scope.step([&] {
        a.Id = b.text(A::Id);
        a.Titre = texte(b, A::Libelle);
        a.Sujet = texte(b, A::Sujet);
        a.Description = texte(b, A::Description);
        a.FluxSpecifique = texte(b, A::FluxSpecifique);
    });
    scope.step([&] {
        a.PubDate = dateFlux(temps, b, A::DateAPublier, publication,
                             u"episode "_s + common::trimBlanks(a.Id));
    });
    scope.step([&] {
        a.NomURL = texte(b, A::NomURL);
        a.Lien = texte(b, A::Lien);
        a.URL = texte(b, A::URL);
        a.FichierLocal = texte(b, A::FichierLocal);
        a.TailleFichierSon = QString::number(b.longValue(A::TailleFichierSon));
        a.IdxType = QString::number(b.integer(A::IdxType));
        a.FormatSon = texte(b, A::FormatSon);
        a.FrequenceSon = QString::number(b.longValue(A::FrequenceSon));
        a.BitRate = QString::number(b.integer(A::BitRate));
        a.Auteur = texte(b, A::Auteur);
        a.Categorie = texte(b, A::Categorie);
        a.Domaine = texte(b, A::Domaine);
        a.Commentaires = texte(b, A::Commentaires);
        a.LienPermanent = b.integer(A::LienPermanent) == 1 ? u"True"_s : u"False"_s;
        a.GUID = texte(b, A::GUID);
        a.Source = texte(b, A::Source);
        a.SourceURL = texte(b, A::URL);
        a.Journaliste = texte(b, A::Journaliste);
    });
}

} // namespace

void FrmDetailDonnees::TransfertFile2Structure(int16_t NoZone, const QString& EmissionId,
                                               const QString& ArticleId) {
    program::entryReached(u"FrmDetailDonnees:TransfertFile2Structure");
    TransfertFile2StructureObserver::notify(NoZone, EmissionId, ArticleId);
    common::ErrorScope scope(kSource);
    if (common::trimBlanks(EmissionId).isEmpty()) {
        return;
    }
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});

    const int16_t statutEmission =
        db::getEqualKey0(NoZone, station, kFichierEmissions, EmissionId, kSource);
    if (statutEmission == st::KeyNotFound) {
        return;
    }
    if (statutEmission != st::Success) {
        db::reportUnlessReported(NoZone, kFichierEmissions, QString(), kSource);
        return;
    }
    Cls_Time tempsLocal;
    Cls_Time& temps = PvTTime ? *PvTTime : tempsLocal;
    remplirEmission(scope, temps);

    const int16_t statutImage =
        db::getEqualKey0(NoZone, station, kFichierImages, EmissionId, kSource);
    if (statutImage == st::Success) {
        remplirImage(scope);
    } else if (statutImage == st::KeyNotFound) {
        PbTFlux.Image = TFluxImage{};
    } else {
        db::reportUnlessReported(NoZone, kFichierImages, QString(), kSource);
    }

    // One pass over the show's episodes, in key order (order numbers). Past the table's 512
    // slots the latest by publication moment are kept (ties: the higher order number), then
    // put back in key order.
    PbTFlux.NbArticles = 0;
    // The first 512 go straight to their slots; later ones wait beside them until the latest
    // are known.
    std::vector<common::DateVb> moments;
    std::vector<TFluxArticle> audela;
    const bool tous = common::trimBlanks(ArticleId).isEmpty();
    const db::KeyRangeScan scan{.noZone = NoZone,
                                .noFichier = kFichierArticles,
                                .noCle = 1,
                                .noStation = station,
                                .source = kSource,
                                .range = db::prefixRange(EmissionId, kLongueurSuiteCle1)};
    scope.step([&] {
        db::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                db::reportUnlessReported(NoZone, kFichierArticles, key, kSource);
                return db::ScanStep::Stop;
            }
            const db::RecordBuffer& b = db::PbTBtrBuf044;
            if ((tous || ArticleId == b.text(A::Id)) && !vide(b, A::DateAPublier)) {
                const auto rang = static_cast<qsizetype>(moments.size());
                moments.push_back(
                    scope.step([&] { return moment(b, A::DateAPublier, A::HeureAPublier); },
                               common::DateVb()));
                TFluxArticle& a = rang < TFlux::kNbArticlesMax
                                      ? PbTFlux.Articles[static_cast<size_t>(rang)]
                                      : audela.emplace_back();
                remplirArticle(scope, temps, moments.back(), a);
            }
            return db::ScanStep::Next;
        });
    });
    const auto nombre = static_cast<int32_t>(moments.size());
    if (nombre > TFlux::kNbArticlesMax) {
        const auto article = [&](int32_t r) -> TFluxArticle& {
            return r < TFlux::kNbArticlesMax
                       ? PbTFlux.Articles[static_cast<size_t>(r)]
                       : audela[static_cast<size_t>(r - TFlux::kNbArticlesMax)];
        };
        std::vector<int32_t> rang(moments.size());
        std::iota(rang.begin(), rang.end(), 0);
        // Latest first; of one moment, the later in key order first.
        const auto plusRecent = [&](int32_t l, int32_t r) {
            const common::DateVb& ml = moments[static_cast<size_t>(l)];
            const common::DateVb& mr = moments[static_cast<size_t>(r)];
            return ml != mr ? ml > mr : l > r;
        };
        std::nth_element(rang.begin(), rang.begin() + TFlux::kNbArticlesMax, rang.end(),
                         plusRecent);
        std::vector<int32_t> gardes(rang.begin(), rang.begin() + TFlux::kNbArticlesMax);
        std::vector<int32_t> laisses(rang.begin() + TFlux::kNbArticlesMax, rang.end());
        std::sort(gardes.begin(), gardes.end());
        std::sort(laisses.begin(), laisses.end());
        QStringList noms;
        for (const int32_t r : laisses) {
            noms << common::trimBlanks(article(r).Id);
        }
        // Kept ones only move towards the front, so each slot is read before it is written.
        for (size_t k = 0; k < gardes.size(); ++k) {
            if (gardes[k] != static_cast<int32_t>(k)) {
                PbTFlux.Articles[k] = std::move(article(gardes[k]));
            }
        }
        Lib_Public::TraceLog(-1, -1, -1,
                             u"TransfertFile2Structure: %1: %2 dated episodes, the %3 with the "
                             "earliest publication dates not loaded (512 max): %4"_s
                                 .arg(common::trimBlanks(EmissionId))
                                 .arg(nombre)
                                 .arg(nombre - TFlux::kNbArticlesMax)
                                 .arg(noms.join(u", "_s)),
                             true, true);
    }
    PbTFlux.NbArticles = static_cast<int16_t>(std::min<int32_t>(nombre, TFlux::kNbArticlesMax));
}
