// The main window's placeholder table, copied from the feed's placeholder rows.
#include "common/errors.h"
#include "feed/frm_main_feed.h"
#include "feed/placeholders.h"
#include "mainwindow/entry_probe.h"

using namespace Qt::StringLiterals;

void Frm_MainFeed::InitGeneralBalises() {
    program::entryReached(u"Frm_Main:InitGeneralBalises");
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalises"_s);
    for (auto& colonne : PvSLibelleBalise) {
        colonne.fill(QString());
    }
    for (auto& colonne : PvSBalise) {
        colonne.fill(QString());
    }
    int16_t ligne = -1;
    for (const auto& b : feed::kShowPlaceholders) {
        ++ligne;
        scope.step([&] {
            InitGeneralBalisesAddListe(0, ligne, QString::fromUtf16(b.label),
                                       QString::fromUtf16(b.text));
        });
    }
    ligne = -1;
    for (const auto& b : feed::kEpisodePlaceholders) {
        ++ligne;
        scope.step([&] {
            InitGeneralBalisesAddListe(1, ligne, QString::fromUtf16(b.label),
                                       QString::fromUtf16(b.text));
        });
    }
}

void Frm_MainFeed::InitGeneralBalisesAddListe(int16_t Colonne, int16_t Ligne,
                                              const QString& Libelle, const QString& Balise) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalisesAddListe"_s);
    const bool dedans = Colonne >= 0 && Colonne < 2 && Ligne >= 0 && Ligne < kNbBalises;
    // Both stores are reported on their own, as the two statements of the routine would be.
    scope.step([&] {
        if (!dedans) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSLibelleBalise[static_cast<size_t>(Colonne)][static_cast<size_t>(Ligne)] = Libelle;
    });
    scope.step([&] {
        if (!dedans) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSBalise[static_cast<size_t>(Colonne)][static_cast<size_t>(Ligne)] = Balise;
    });
}
