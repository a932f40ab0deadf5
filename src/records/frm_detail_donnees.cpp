/*
 * Lays out the show grid and the episode grid of the main window and, at load, limits the text
 * boxes of its pages. `InitGeneralTableur` first gives every cell of a sheet the same look, then
 * calls the method of that grid, which passes its column table to `setUpColumns`. The grids work
 * by selection: a sheet, row or column is set first and the calls after it act on that choice, so
 * the order of steps matters. The grids belong to the main window, which must exist before they
 * are set up.
 */
#include "records/frm_detail_donnees.h"

#include <QFrame>
#include <array>
#include <span>

#include "common/cls_time.h"
#include "common/errors.h"
#include "common/lib_public_texte.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "records/page_controls.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;

namespace {

// Ends with the colon so that a method name can follow directly, as in
// "FrmDetailDonnees:Form_Load".
const QString kModule = u"FrmDetailDonnees:"_s;

// The error of a control array element that the window does not have.
constexpr int32_t kElementAbsent = 340;

// Every cell of both grids.
const QColor kCellBackground(238, 242, 245);

// One column of a grid: header, width in characters, kind and alignment.
struct GridColumn {
    // Must end with a null character, as the literals do: `fromUtf16` gets no length and reads up
    // to it.
    const char16_t* header;
    int16_t width;
    // Takes precedence over `right`: a check box column is given no alignment.
    bool checkBox = false;
    bool right = false;
};

// These three helpers each set at most one flag, so a table row shows its kind by the name it
// starts with.
constexpr GridColumn text(const char16_t* header, int16_t width) {
    return {header, width};
}
constexpr GridColumn check(const char16_t* header, int16_t width) {
    return {header, width, true};
}
constexpr GridColumn right(const char16_t* header, int16_t width) {
    return {header, width, false, true};
}

// The show grid: the show record, its image record in 22 to 33, the FTP port last.
constexpr std::array<GridColumn, 38> kShowColumns{
    text(u"Id", 8),
    text(u"Libellé", 40),
    text(u"Sujet", 36),
    check(u"Publier", 5),
    text(u"Description", 30),
    text(u"Lien", 30),
    text(u"Date à publier", 30),
    text(u"HHMMSS à publier", 30),
    text(u"FTP: Serveur", 30),
    text(u"FTP: User", 30),
    text(u"FTP: PW", 30),
    text(u"FTP: Dossier", 30),
    text(u"FTP: Cnx", 30),
    text(u"WebMaster", 30),
    text(u"Copyright", 30),
    text(u"Editeur", 30),
    text(u"Catégorie", 30),
    text(u"Domaine", 30),
    text(u"Idx Langue", 30),
    text(u"Idx Encodage", 30),
    text(u"Jouraliste", 30),
    text(u"Img: Titre", 30),
    text(u"Img: Description", 30),
    text(u"Img: Lien", 30),
    text(u"Img: Fichier local", 30),
    text(u"Img: URL", 30),
    text(u"Img: Type dimension", 30),
    check(u"Img: Verrouillage", 4),
    text(u"Img: SliderV", 30),
    text(u"Img: SliderH", 30),
    check(u"Img: Publier", 4),
    text(u"Img: Largeur", 30),
    text(u"Img: Hauteur", 30),
    check(u"Flux: Standard", 4),
    text(u"Flux: Spécifique", 30),
    check(u"Publier Son", 4),
    text(u"Format Fichier Son", 30),
    right(u"FTP: NoPort", 10),
};
// Counted from 1: Id, Libellé, Sujet and Publier stay visible, and columns 5 to 38 are hidden. The
// hidden ones still carry the record's values for the page, and the page map finds them by number,
// so a column inserted in the middle would shift every pairing after it.
constexpr int32_t kFirstHiddenShowColumn = 5;

// The episode grid; column 26 holds the linked track's title, not a field of the record.
constexpr std::array<GridColumn, 34> kEpisodeColumns{
    text(u"Id", 8),
    text(u"Ordre", 5),
    text(u"Libellé", 30),
    text(u"Sujet", 30),
    text(u"Id Emission", 8),
    text(u"Id TK", 8),
    text(u"Description", 30),
    text(u"Lien", 30),
    text(u"Date A Publier", 30),
    text(u"HHMMSS A Publier", 30),
    text(u"Auteur", 30),
    text(u"Source", 30),
    text(u"URL", 30),
    text(u"Commentaires", 30),
    text(u"Catégorie", 30),
    text(u"Domaine", 30),
    check(u"Lien", 30),
    text(u"GUID", 30),
    text(u"Journaliste", 30),
    text(u"Fichier Local", 30),
    text(u"Nom URL", 30),
    text(u"Idx Type", 30),
    text(u"Format Son", 30),
    text(u"Fréquence Son", 30),
    text(u"Bit Rate", 30),
    text(u"Titre TK", 30),
    check(u"Publier", 30),
    right(u"Taille Fichier Son", 30),
    check(u"Flux Standard", 30),
    text(u"Flux Spécifique", 30),
    text(u"Publication", 30),
    text(u"Date Publication", 30),
    text(u"HHMMSS Publication", 30),
    check(u"Son publié", 30),
};
// Columns 1 to 6 stay visible, up to the track code; 7 to 34 are hidden but keep their cells for
// the page.
constexpr int32_t kFirstHiddenEpisodeColumn = 7;

// The column set-up of one sheet; each step runs on its own under the procedure's scope.
void setUpColumns(common::ErrorScope& scope, FpSpread* grid, std::span<const GridColumn> columns,
                  int32_t firstHidden, int16_t NoSheet, bool InitGeneral) {
    // Comes first because none of the later calls names a sheet.
    scope.step([&] { grid->setCurrentSheet(NoSheet); });
    // Padded with zeros to two digits: sheet 1 is labelled "01".
    scope.step([&] { grid->setSheetLabel(Lib_Public::N2S(NoSheet, 2, 0, u"0"_s)); });
    scope.step([&] { grid->setColumnCount(static_cast<int32_t>(columns.size())); });
    // Grid columns count from 1 and the table from 0, hence `c - 1`: column 38 takes entry 37. Row
    // 0 is the header row.
    for (int32_t c = 1; c <= static_cast<int32_t>(columns.size()); ++c) {
        scope.step([&] { grid->setCellText(c, 0, QString::fromUtf16(columns[c - 1].header)); });
    }
    // Widths and hiding belong to the general set-up only; with `InitGeneral` false, the headers,
    // kinds and alignments are set again while the widths and hidden columns stay as they are.
    if (InitGeneral) {
        for (int32_t c = 1; c <= static_cast<int32_t>(columns.size()); ++c) {
            scope.step([&] { grid->setColumnWidth(c, columns[c - 1].width); });
        }
    }
    // Selects all rows once, so that in the loop below choosing a column is enough to format it
    // from top to bottom.
    scope.step([&] { grid->setRow(FpSpread::kAll); });
    for (int32_t c = 1; c <= static_cast<int32_t>(columns.size()); ++c) {
        const GridColumn& column = columns[c - 1];
        scope.step([&] { grid->setColumn(c); });
        scope.step([&] {
            // Other columns need no kind here, because `InitGeneralTableur` has already made every
            // cell a text cell.
            if (column.checkBox) {
                grid->setCellKind(FpSpread::CellKind::CheckBox);
            } else {
                grid->setAlignment(column.right ? FpSpread::Alignment::Right
                                                : FpSpread::Alignment::Left);
            }
        });
    }
    if (InitGeneral) {
        // Runs from the first hidden column to the last, so the visible columns are always one
        // block at the left.
        for (int32_t c = firstHidden; c <= static_cast<int32_t>(columns.size()); ++c) {
            scope.step([&] { grid->setColumn(c); });
            scope.step([&] { grid->hideColumns(); });
        }
    }
}

} // namespace

FrmDetailDonnees::FrmDetailDonnees() {
    setObjectName(u"FrmDetailDonnees"_s);
    setWindowTitle(u"Detail Données"_s);
}

// Defined here, where the include makes `Cls_Time` a complete type, which a `unique_ptr` needs in
// order to delete one.
FrmDetailDonnees::~FrmDetailDonnees() = default;

void FrmDetailDonnees::Form_Load() {
    program::entryReached(u"FrmDetailDonnees:Form_Load");
    common::ErrorScope scope(kModule + u"Form_Load"_s);
    scope.step([&] { PvTTime = std::make_unique<Cls_Time>(); });
    PvINoZone = 0;
    PvINoStation = 1;
    // The pages' boxes hold no more than their fields: nothing is cut at the save.
    if (Frm_Main::isLoaded()) {
        // Runs only with the main window loaded, since the boxes to limit are its own.
        scope.step([&] { records::limitTextLengths(*Frm_Main::instance(), this); });
    }
}

// One step per grid property, each refusal reported on its own.
void FrmDetailDonnees::InitGeneralTableur(int16_t Idx, int16_t& NoIdxTheme,
                                          int16_t& ForceWidth2ColsWidth) {
    program::entryReached(u"FrmDetailDonnees:InitGeneralTableur");
    // Both reference arguments go back to the caller unchanged.
    Q_UNUSED(NoIdxTheme);
    Q_UNUSED(ForceWidth2ColsWidth);
    common::ErrorScope scope(kModule + u"InitGeneralTableur"_s);
    Frm_Main* main = Frm_Main::instance();
    // Any other index leaves `grid` null: the sheet set-up is skipped, but the menu strip step
    // below still runs.
    FpSpread* grid = Idx == 0 ? main->fpSpreadEmission : Idx == 1 ? main->fpSpreadArticle : nullptr;
    if (grid != nullptr) {
        scope.step([&] { grid->setSheetCount(1); });
        // The count is read back from the grid; if that read is refused it counts as 0 and no
        // sheet is touched.
        const int32_t sheets = scope.step([&] { return grid->sheetCount(); }, int32_t{0});
        for (int32_t sheet = 1; sheet <= sheets; ++sheet) {
            scope.step([&] { grid->setCurrentSheet(sheet); });
            // With all rows and all columns selected, the colour and the text kind reach every
            // cell. This has to come before the column set-up, or the text kind would replace the
            // check boxes.
            scope.step([&] { grid->setRow(FpSpread::kAll); });
            scope.step([&] { grid->setColumn(FpSpread::kAll); });
            scope.step([&] { grid->setBackgroundColor(kCellBackground); });
            scope.step([&] { grid->setCellKind(FpSpread::CellKind::Text); });
            scope.step([&] {
                // The other branch can only mean index 1, as `grid` is null for anything but 0 and
                // 1.
                if (Idx == 0) {
                    InitGeneralTableurEmission(static_cast<int16_t>(sheet), true);
                } else {
                    InitGeneralTableurArticle(static_cast<int16_t>(sheet), true);
                }
            });
        }
        // Leaves the first sheet current, whichever one the loop ended on.
        scope.step([&] { grid->setCurrentSheet(1); });
    }
    scope.step([&] {
        // The negative test comes before the cast to `size_t` below. Raised inside the step, error
        // 340 is handled by this method's scope like a refused grid property.
        if (Idx < 0 || Idx >= static_cast<int16_t>(main->PictureGridMenu.size())) {
            common::raise(kElementAbsent, u"Control array element '%1' doesn't exist"_s.arg(Idx));
        }
        QWidget* strip = main->PictureGridMenu[static_cast<size_t>(Idx)];
        QPalette palette = strip->palette();
        // Only the Window colour is taken from the main window; the strip keeps the rest of its
        // palette.
        palette.setColor(QPalette::Window, main->palette().color(QPalette::Window));
        strip->setPalette(palette);
        // Without this, Qt does not paint a child widget's background from its palette, and the
        // colour would not show.
        strip->setAutoFillBackground(true);
    });
}

// Opens its own scope and passes it on, so that a failure inside `setUpColumns` is reported under
// this method's name.
void FrmDetailDonnees::InitGeneralTableurEmission(int16_t NoSheet, bool InitGeneral) {
    common::ErrorScope scope(kModule + u"InitGeneralTableurEmission"_s);
    setUpColumns(scope, Frm_Main::instance()->fpSpreadEmission, kShowColumns,
                 kFirstHiddenShowColumn, NoSheet, InitGeneral);
}

// Differs from the show grid's method only in its grid, column table and first hidden column.
void FrmDetailDonnees::InitGeneralTableurArticle(int16_t NoSheet, bool InitGeneral) {
    common::ErrorScope scope(kModule + u"InitGeneralTableurArticle"_s);
    setUpColumns(scope, Frm_Main::instance()->fpSpreadArticle, kEpisodeColumns,
                 kFirstHiddenEpisodeColumn, NoSheet, InitGeneral);
}
