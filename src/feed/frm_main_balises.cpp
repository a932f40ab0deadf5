// The main window's placeholder table, copied from the feed's placeholder rows.
#include "common/errors.h"
#include "feed/frm_main_feed.h"
#include "feed/placeholders.h"
#include "mainwindow/entry_probe.h"

using namespace Qt::StringLiterals;

// Blanks both tables before filling them, so a repeated call leaves no old rows behind the last
// placeholder.
void Frm_MainFeed::InitGeneralBalises() {
    program::entryReached(u"Frm_Main:InitGeneralBalises");
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalises"_s);
    for (auto& column : PvSLibelleBalise) {
        column.fill(QString());
    }
    for (auto& column : PvSBalise) {
        column.fill(QString());
    }
    // Counted outside the guarded step, so a row that fails keeps its number and later rows do not
    // shift.
    int16_t row = -1;
    for (const auto& b : feed::kShowPlaceholders) {
        ++row;
        scope.step([&] {
            InitGeneralBalisesAddListe(0, row, QString::fromUtf16(b.label),
                                       QString::fromUtf16(b.text));
        });
    }
    // Episode rows start again at 0, this time in column 1.
    row = -1;
    for (const auto& b : feed::kEpisodePlaceholders) {
        ++row;
        scope.step([&] {
            InitGeneralBalisesAddListe(1, row, QString::fromUtf16(b.label),
                                       QString::fromUtf16(b.text));
        });
    }
}

void Frm_MainFeed::InitGeneralBalisesAddListe(int16_t column, int16_t row, const QString& label,
                                              const QString& placeholder) {
    common::ErrorScope scope(u"Frm_Main:InitGeneralBalisesAddListe"_s);
    // Columns 0 and 1, rows 0 to kPlaceholderRows - 1; tested while still signed, since -1 cast to
    // size_t would become a huge index.
    const bool inTable = column >= 0 && column < 2 && row >= 0 && row < kPlaceholderRows;
    // Both stores are reported on their own, as the two statements of the routine would be.
    scope.step([&] {
        if (!inTable) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSLibelleBalise[static_cast<size_t>(column)][static_cast<size_t>(row)] = label;
    });
    // A bad position raises here too, so one such call gives two reports and changes neither
    // table.
    scope.step([&] {
        if (!inTable) {
            common::raise(common::err::SubscriptOutOfRange);
        }
        PvSBalise[static_cast<size_t>(column)][static_cast<size_t>(row)] = placeholder;
    });
}
