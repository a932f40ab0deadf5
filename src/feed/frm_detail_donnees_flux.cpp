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
#include "feed/frm_main_feed.h"
#include "feed/podcast_fichiers.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main_access.h"
#include "mainwindow/frm_main_page_controls.h"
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

const QString kStructureTransferSource = u"FrmDetailDonnees:TransfertFile2Structure"_s;

using feed::fieldText;
using feed::kEpisodesFile;
using feed::kImagesFile;
using feed::kShowsFile;
// Key 1 of the episodes after the show code: order number and linked track code.
constexpr int kKey1Rest = 21;

// Blank or never written.
bool blankField(const db::RecordBuffer& b, const db::Field& f) {
    return fieldText(b, f).isEmpty();
}

// The text of item `item` of a list of the show page, empty when the list has no such item.
QString itemText(const platform::controls::ComboBox* list, int item) {
    if (list == nullptr || item < 0 || item >= list->ListCount()) {
        return {};
    }
    return list->List(item);
}

// The local publication moment of a date "YYYYMMDD" and a time "HHMMSS", seconds dropped.
common::DateVb moment(const db::RecordBuffer& b, const db::Field& date,
                      const db::Field& timeField) {
    const QString h = b.text(timeField);
    const auto pairAt = [&](qsizetype from) {
        return static_cast<int64_t>(std::trunc(common::leadingNumber(h.mid(from, 2))));
    };
    return Lib_Public::S2D(b.text(date)).addMinutes(pairAt(0) * 60 + pairAt(2));
}

// The publication moment as a feed date in Greenwich time; empty when there is no date, and
// when the stored date does not read as one (logged, which record and which text: a made-up
// date would put the item in another year). The moment is turned to Greenwich time with the
// offset in force at its own date, so a date of the other season is not an hour off.
QString feedDate(Cls_Time& zoneTime, const db::RecordBuffer& b, const db::Field& date,
                 const common::DateVb& publication, const QString& whose) {
    const QString day = fieldText(b, date);
    if (day.isEmpty()) {
        return {};
    }
    if (!feed::readsAsDate(day)) {
        Lib_Public::TraceLog(-1, -1, -1,
                             u"TransfertFile2Structure: %1: publication date \"%2\" is not a "
                             "date, written without one"_s.arg(whose, day),
                             false, true);
        return {};
    }
    return zoneTime.GetGlobalTimeString(zoneTime.GetGMT(publication), 0, true);
}

void fillShow(common::ErrorScope& scope, Cls_Time& zoneTime) {
    const db::RecordBuffer& b = db::PbTBtrBuf043;
    TFlux& f = PbTFlux;
    const auto set = [&](auto& field, const auto& read) { scope.step([&] { field = read(); }); };
    const auto txt = [&](const db::Field& field) {
        return [&b, field] { return fieldText(b, field); };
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
        return feedDate(zoneTime, b, S::DateAPublier, moment(b, S::DateAPublier, S::HeureAPublier),
                        u"show "_s + common::trimBlanks(b.text(S::Id)));
    });
    set(f.Copyright, txt(S::Copyright));
    set(f.Editeur, txt(S::Editeur));
    set(f.Categorie, txt(S::Categorie));
    set(f.Domaine, txt(S::Domaine));
    // The show page's lists: a failure leaves the field as it was, without a log entry (these
    // two fields are best effort).
    scope.ignoring([&] {
        const Frm_MainPages* page = &mainwindow::mainWindow<Frm_MainPages>();
        f.Langue = Frm_MainFeed::ExtraireLanguage(
            itemText(page->ComboEmission[emission::combo::Langue], b.integer(S::IdxLangue)));
        f.Encodage = Frm_MainFeed::ExtraireEncodage(
            itemText(page->ComboEmission[emission::combo::Encodage], b.integer(S::IdxEncodage)));
    });
    set(f.WebMaster, txt(S::WebMaster));
    set(f.Journaliste, txt(S::Journaliste));
}

void fillImage(common::ErrorScope& scope) {
    const db::RecordBuffer& b = db::PbTBtrBuf045;
    TFluxImage& i = PbTFlux.Image;
    scope.step([&] {
        i.FichierLocal = fieldText(b, I::FichierLocal);
        i.Titre = fieldText(b, I::Titre);
        i.Description = fieldText(b, I::Description);
        i.Lien = fieldText(b, I::Lien);
        i.URL = fieldText(b, I::URL);
        const int32_t width = b.longValue(I::Largeur);
        const int32_t height = b.longValue(I::Hauteur);
        const bool noSize = width == 0 && height == 0;
        i.Largeur = noSize ? u"144"_s : QString::number(width);
        i.Hauteur = noSize ? u"400"_s : QString::number(height);
    });
}

void fillEpisode(common::ErrorScope& scope, Cls_Time& zoneTime, const common::DateVb& publication,
                 TFluxArticle& a) {
    const db::RecordBuffer& b = db::PbTBtrBuf044;
    scope.step([&] {
        a.Id = b.text(A::Id);
        a.Titre = fieldText(b, A::Libelle);
        a.Sujet = fieldText(b, A::Sujet);
        a.Description = fieldText(b, A::Description);
        a.FluxSpecifique = fieldText(b, A::FluxSpecifique);
    });
    scope.step([&] {
        a.PubDate = feedDate(zoneTime, b, A::DateAPublier, publication,
                             u"episode "_s + common::trimBlanks(a.Id));
    });
    scope.step([&] {
        a.NomURL = fieldText(b, A::NomURL);
        a.Lien = fieldText(b, A::Lien);
        a.URL = fieldText(b, A::URL);
        a.FichierLocal = fieldText(b, A::FichierLocal);
        a.TailleFichierSon = QString::number(b.longValue(A::TailleFichierSon));
        a.IdxType = QString::number(b.integer(A::IdxType));
        a.FormatSon = fieldText(b, A::FormatSon);
        a.FrequenceSon = QString::number(b.longValue(A::FrequenceSon));
        a.BitRate = QString::number(b.integer(A::BitRate));
        a.Auteur = fieldText(b, A::Auteur);
        a.Categorie = fieldText(b, A::Categorie);
        a.Domaine = fieldText(b, A::Domaine);
        a.Commentaires = fieldText(b, A::Commentaires);
        a.LienPermanent = b.integer(A::LienPermanent) == 1 ? u"True"_s : u"False"_s;
        a.GUID = fieldText(b, A::GUID);
        a.Source = fieldText(b, A::Source);
        a.SourceURL = fieldText(b, A::URL);
        a.Journaliste = fieldText(b, A::Journaliste);
    });
}

} // namespace

void FrmDetailDonnees::TransfertFile2Structure(int16_t NoZone, const QString& EmissionId,
                                               const QString& ArticleId) {
    program::entryReached(u"FrmDetailDonnees:TransfertFile2Structure");
    TransfertFile2StructureObserver::notify(NoZone, EmissionId, ArticleId);
    common::ErrorScope scope(kStructureTransferSource);
    if (common::trimBlanks(EmissionId).isEmpty()) {
        return;
    }
    const int32_t station = scope.step([&] { return db::stationOf(NoZone); }, int32_t{1});

    const int16_t showStatus =
        db::getEqualKey0(NoZone, station, kShowsFile, EmissionId, kStructureTransferSource);
    if (showStatus == st::KeyNotFound) {
        return;
    }
    if (showStatus != st::Success) {
        db::reportUnlessReported(NoZone, kShowsFile, QString(), kStructureTransferSource);
        return;
    }
    Cls_Time localZoneTime;
    Cls_Time& zoneTime = PvTTime ? *PvTTime : localZoneTime;
    fillShow(scope, zoneTime);

    const int16_t imageStatus =
        db::getEqualKey0(NoZone, station, kImagesFile, EmissionId, kStructureTransferSource);
    if (imageStatus == st::Success) {
        fillImage(scope);
    } else if (imageStatus == st::KeyNotFound) {
        PbTFlux.Image = TFluxImage{};
    } else {
        db::reportUnlessReported(NoZone, kImagesFile, QString(), kStructureTransferSource);
    }

    // One pass over the show's episodes, in key order (order numbers). Past the table's 512
    // slots the latest by publication moment are kept (ties: the higher order number), then
    // put back in key order. A date that does not read as one ranks below every real date: it
    // is written without a date, and must not push out an episode that has one.
    PbTFlux.NbArticles = 0;
    // The first 512 go straight to their slots; later ones wait beside them until the latest
    // are known.
    std::vector<common::DateVb> moments;
    std::vector<bool> realDates;
    std::vector<TFluxArticle> overflow;
    const bool allEpisodes = common::trimBlanks(ArticleId).isEmpty();
    const db::KeyRangeScan scan{.noZone = NoZone,
                                .fileNo = kEpisodesFile,
                                .keyNo = 1,
                                .noStation = station,
                                .source = kStructureTransferSource,
                                .range = db::prefixRange(EmissionId, kKey1Rest)};
    scope.step([&] {
        db::scanKeyRange(scan, [&](int16_t status, const QString& key) {
            if (status != st::Success) {
                db::reportUnlessReported(NoZone, kEpisodesFile, key, kStructureTransferSource);
                return db::ScanStep::Stop;
            }
            const db::RecordBuffer& b = db::PbTBtrBuf044;
            if ((allEpisodes || ArticleId == b.text(A::Id)) && !blankField(b, A::DateAPublier)) {
                const auto slot = static_cast<qsizetype>(moments.size());
                moments.push_back(
                    scope.step([&] { return moment(b, A::DateAPublier, A::HeureAPublier); },
                               common::DateVb()));
                realDates.push_back(feed::readsAsDate(fieldText(b, A::DateAPublier)));
                TFluxArticle& a = slot < TFlux::kNbArticlesMax
                                      ? PbTFlux.Articles[static_cast<size_t>(slot)]
                                      : overflow.emplace_back();
                fillEpisode(scope, zoneTime, moments.back(), a);
            }
            return db::ScanStep::Next;
        });
    });
    const auto count = static_cast<int32_t>(moments.size());
    if (count > TFlux::kNbArticlesMax) {
        const auto article = [&](int32_t r) -> TFluxArticle& {
            return r < TFlux::kNbArticlesMax
                       ? PbTFlux.Articles[static_cast<size_t>(r)]
                       : overflow[static_cast<size_t>(r - TFlux::kNbArticlesMax)];
        };
        std::vector<int32_t> ranks(moments.size());
        std::iota(ranks.begin(), ranks.end(), 0);
        // Real dates first, latest first; of one moment (or two damaged dates), the later in
        // key order first.
        const auto isLater = [&](int32_t l, int32_t r) {
            const bool rl = realDates[static_cast<size_t>(l)];
            const bool rr = realDates[static_cast<size_t>(r)];
            if (rl != rr) {
                return rl;
            }
            const common::DateVb& ml = moments[static_cast<size_t>(l)];
            const common::DateVb& mr = moments[static_cast<size_t>(r)];
            return rl && ml != mr ? ml > mr : l > r;
        };
        std::nth_element(ranks.begin(), ranks.begin() + TFlux::kNbArticlesMax, ranks.end(),
                         isLater);
        std::vector<int32_t> kept(ranks.begin(), ranks.begin() + TFlux::kNbArticlesMax);
        std::vector<int32_t> dropped(ranks.begin() + TFlux::kNbArticlesMax, ranks.end());
        std::sort(kept.begin(), kept.end());
        std::sort(dropped.begin(), dropped.end());
        QStringList droppedIds;
        for (const int32_t r : dropped) {
            droppedIds << common::trimBlanks(article(r).Id);
        }
        // Kept ones only move towards the front, so each slot is read before it is written.
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k] != static_cast<int32_t>(k)) {
                PbTFlux.Articles[k] = std::move(article(kept[k]));
            }
        }
        Lib_Public::TraceLog(-1, -1, -1,
                             u"TransfertFile2Structure: %1: %2 dated episodes, the %3 with the "
                             "earliest publication dates not loaded (512 max): %4"_s
                                 .arg(common::trimBlanks(EmissionId))
                                 .arg(count)
                                 .arg(count - TFlux::kNbArticlesMax)
                                 .arg(droppedIds.join(u", "_s)),
                             true, true);
    }
    PbTFlux.NbArticles = static_cast<int16_t>(std::min<int32_t>(count, TFlux::kNbArticlesMax));
}
