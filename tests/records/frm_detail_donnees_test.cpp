/*
 * Checks the two record grids, shows and episodes, after a whole start of the program: their
 * columns, formats, hidden data and drawing. The expected columns stand in two tables that the
 * first test compares with the live grids, column by column. Later tests run the set-up again
 * through callInitGeneralTableur and compare what layoutOf or the cells give before and after. The
 * grids come from the started program, so a test begins with the state the start left and does not
 * lay them out first.
 */
#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>
#include <set>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "demo_site.h"
#include "error_entries.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "qt_print.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
namespace mb = platform::win::mb;

namespace {

// One expected column. Its place in the vector is its number: entry i describes grid column i + 1,
// so an entry inserted in the middle shifts the later ones. The width counts characters and is
// compared for visible columns alone; `checkBox` picks the CheckBox kind instead of Text.
struct Column {
    const char16_t* header;
    double width;
    bool checkBox;
    bool right;
};

// The grids' columns as the suite lays them out.
const std::vector<Column> kShowColumns = {
    {u"Id", 8, false, false},
    {u"Libellé", 40, false, false},
    {u"Sujet", 36, false, false},
    {u"Publier", 5, true, false},
    {u"Description", 30, false, false},
    {u"Lien", 30, false, false},
    {u"Date à publier", 30, false, false},
    {u"HHMMSS à publier", 30, false, false},
    {u"FTP: Serveur", 30, false, false},
    {u"FTP: User", 30, false, false},
    {u"FTP: PW", 30, false, false},
    {u"FTP: Dossier", 30, false, false},
    {u"FTP: Cnx", 30, false, false},
    {u"WebMaster", 30, false, false},
    {u"Copyright", 30, false, false},
    {u"Editeur", 30, false, false},
    {u"Catégorie", 30, false, false},
    {u"Domaine", 30, false, false},
    {u"Idx Langue", 30, false, false},
    {u"Idx Encodage", 30, false, false},
    {u"Jouraliste", 30, false, false},
    {u"Img: Titre", 30, false, false},
    {u"Img: Description", 30, false, false},
    {u"Img: Lien", 30, false, false},
    {u"Img: Fichier local", 30, false, false},
    {u"Img: URL", 30, false, false},
    {u"Img: Type dimension", 30, false, false},
    {u"Img: Verrouillage", 4, true, false},
    {u"Img: SliderV", 30, false, false},
    {u"Img: SliderH", 30, false, false},
    {u"Img: Publier", 4, true, false},
    {u"Img: Largeur", 30, false, false},
    {u"Img: Hauteur", 30, false, false},
    {u"Flux: Standard", 4, true, false},
    {u"Flux: Spécifique", 30, false, false},
    {u"Publier Son", 4, true, false},
    {u"Format Fichier Son", 30, false, false},
    {u"FTP: NoPort", 10, false, true},
};

// Six leading columns stay visible here and four in the shows grid. The header "Lien" occurs
// twice, as text in column 8 and as a check box in column 17, so a column has to be found by
// number and not by its header.
const std::vector<Column> kEpisodeColumns = {
    {u"Id", 8, false, false},
    {u"Ordre", 5, false, false},
    {u"Libellé", 30, false, false},
    {u"Sujet", 30, false, false},
    {u"Id Emission", 8, false, false},
    {u"Id TK", 8, false, false},
    {u"Description", 30, false, false},
    {u"Lien", 30, false, false},
    {u"Date A Publier", 30, false, false},
    {u"HHMMSS A Publier", 30, false, false},
    {u"Auteur", 30, false, false},
    {u"Source", 30, false, false},
    {u"URL", 30, false, false},
    {u"Commentaires", 30, false, false},
    {u"Catégorie", 30, false, false},
    {u"Domaine", 30, false, false},
    {u"Lien", 30, true, false},
    {u"GUID", 30, false, false},
    {u"Journaliste", 30, false, false},
    {u"Fichier Local", 30, false, false},
    {u"Nom URL", 30, false, false},
    {u"Idx Type", 30, false, false},
    {u"Format Son", 30, false, false},
    {u"Fréquence Son", 30, false, false},
    {u"Bit Rate", 30, false, false},
    {u"Titre TK", 30, false, false},
    {u"Publier", 30, true, false},
    {u"Taille Fichier Son", 30, false, true},
    {u"Flux Standard", 30, true, false},
    {u"Flux Spécifique", 30, false, false},
    {u"Publication", 30, false, false},
    {u"Date Publication", 30, false, false},
    {u"HHMMSS Publication", 30, false, false},
    {u"Son publié", 30, true, false},
};

// Serves twice: as the format expected of the cells, and as a pixel colour looked for in the drawn
// page.
const QColor kCellBackground(238, 242, 245);

// Everything a grid's set-up decides, for before-and-after comparisons.
QStringList layoutOf(FpSpread* grid) {
    // The sheet label and the column count lead the list, so a renamed sheet or a lost column
    // makes two layouts differ even when the remaining columns match.
    QStringList layout{grid->sheetLabel(), QString::number(grid->columnCount())};
    // Row -1 addresses the whole column. The kind, alignment and background getters take no
    // position and read the current row and column, so both must be set before they are called.
    grid->setRow(-1);
    for (int32_t c = 1; c <= grid->columnCount(); ++c) {
        grid->setColumn(c);
        // Row 0 holds the header. For column 2 of the shows grid the entry starts with "Libellé 40
        // 0": header, width, and 0 for not hidden; the kind, alignment and colour follow.
        layout << u"%1 %2 %3 %4 %5 %6"_s.arg(grid->cellText(c, 0))
                      .arg(grid->columnWidth(c))
                      .arg(grid->isColumnHidden(c))
                      .arg(static_cast<int>(grid->cellKind()))
                      .arg(static_cast<int>(grid->alignment()))
                      .arg(grid->backgroundColor().name());
    }
    return layout;
}

using FrmDetailDonneesTest = testsupport::StartedProgram;

// Nothing in the body lays a grid out: what is measured is the work of the start itself. That
// start must also leave the detail form loaded but unseen, ask no question and log no error.
TEST_F(FrmDetailDonneesTest, GridsAreLaidOutAtStartUp) {
    EXPECT_TRUE(FrmDetailDonnees::isLoaded());
    EXPECT_FALSE(FrmDetailDonnees::instance()->isVisible());
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    const QStringList errors = testsupport::errorEntries();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // The tables are held by reference and not copied, which is sound because both vectors live as
    // long as the program. `shown` counts the leading visible columns; those after it must be
    // hidden.
    const struct {
        const char* name;
        FpSpread* grid;
        const std::vector<Column>& columns;
        int32_t shown;
    } kGrids[] = {{"shows", shows, kShowColumns, 4}, {"episodes", episodes, kEpisodeColumns, 6}};
    for (const auto& g : kGrids) {
        SCOPED_TRACE(g.name);
        FpSpread* grid = g.grid;
        EXPECT_EQ(grid->sheetCount(), 1);
        EXPECT_EQ(grid->sheetLabel(), u"01"_s);
        // Fatal on purpose: the loops below index the table with the grid's own column count, and
        // a grid with more columns than the table would read past its end.
        ASSERT_EQ(grid->columnCount(), static_cast<int32_t>(g.columns.size()));
        grid->setRow(-1);
        for (int32_t c = 1; c <= grid->columnCount(); ++c) {
            SCOPED_TRACE(c);
            const Column& expected = g.columns[static_cast<size_t>(c - 1)];
            EXPECT_EQ(grid->cellText(c, 0), QString::fromUtf16(expected.header));
            EXPECT_EQ(grid->isColumnHidden(c), c > g.shown);
            // A hidden column's width has no visible effect, so the figure in the table is not
            // held against it.
            if (c <= g.shown) {
                EXPECT_DOUBLE_EQ(grid->columnWidth(c), expected.width);
            }
            grid->setColumn(c);
            EXPECT_EQ(grid->cellKind(),
                      expected.checkBox ? FpSpread::CellKind::CheckBox : FpSpread::CellKind::Text);
            // Alignment is read for text columns here. A check box column is checked in the new
            // row below, and there it must merely not be right aligned.
            if (!expected.checkBox) {
                EXPECT_EQ(grid->alignment(),
                          expected.right ? FpSpread::Alignment::Right : FpSpread::Alignment::Left);
            }
            EXPECT_EQ(grid->backgroundColor(), kCellBackground);
        }

        // A row added after the set-up takes the columns' formats.
        grid->setRowCount(grid->rowCount() + 1);
        // The count is raised first, then a row is inserted at the last position. The count is
        // read again afterwards, so the cells written below are those of the bottom row, whatever
        // the insertion did to the total.
        grid->insertRows(grid->rowCount(), 1);
        grid->setRow(grid->rowCount());
        for (int32_t c = 1; c <= grid->columnCount(); ++c) {
            SCOPED_TRACE(c);
            const Column& expected = g.columns[static_cast<size_t>(c - 1)];
            grid->setColumn(c);
            // A check box cell gets "1", its ticked value, and a text cell gets a word. Writing
            // must not change the kind or the formats checked next.
            grid->setText(expected.checkBox ? u"1"_s : u"texte"_s);
            EXPECT_EQ(grid->cellKind(),
                      expected.checkBox ? FpSpread::CellKind::CheckBox : FpSpread::CellKind::Text);
            EXPECT_EQ(grid->alignment() == FpSpread::Alignment::Right, expected.right);
            EXPECT_EQ(grid->backgroundColor(), kCellBackground);
        }
    }

    // The visible widths add up to 89 characters in both grids.
    const auto visibleWidth = [](FpSpread* grid) {
        double total = 0;
        for (int32_t c = 1; c <= grid->columnCount(); ++c) {
            // A hidden column keeps a width of its own, so it has to count as 0 here or the total
            // would include columns nobody sees.
            total += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        }
        return total;
    };
    // The shows grid gives 8 + 40 + 36 + 5 and the episodes grid 8 + 5 + 30 + 30 + 8 + 8. Widening
    // a visible column means narrowing another by as much.
    EXPECT_DOUBLE_EQ(visibleWidth(shows), 89);
    EXPECT_DOUBLE_EQ(visibleWidth(episodes), 89);

    // The tool strips take the main window's background colour.
    const QColor background = main->palette().color(QPalette::Window);
    for (QFrame* strip : main->PictureGridMenu) {
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->palette().color(QPalette::Window), background);
        // The palette colour alone is not enough: Qt fills a plain child widget with it when
        // autoFillBackground is set.
        EXPECT_TRUE(strip->autoFillBackground());
    }
}

// Snapshots of both grids are taken first, because a wrong index must leave the two of them alone,
// not just the one last laid out. The log is emptied before each half so that entries from the
// start or from the first half are not counted.
TEST_F(FrmDetailDonneesTest, AnUnknownGridChangesNothingAndLogsOneError) {
    const QStringList showsBefore = layoutOf(shows);
    const QStringList episodesBefore = layoutOf(episodes);
    testsupport::clearLog();
    // 0 and 1 are the known indexes, which makes 2 the first value out of range.
    callInitGeneralTableur(2);
    EXPECT_EQ(layoutOf(shows), showsBefore);
    EXPECT_EQ(layoutOf(episodes), episodesBefore);
    EXPECT_EQ(testsupport::errorEntries(u"FrmDetailDonnees:InitGeneralTableur"_s).size(), 1);

    // Laying a grid out again changes nothing either, and logs nothing.
    testsupport::clearLog();
    callInitGeneralTableur(0);
    callInitGeneralTableur(1);
    EXPECT_EQ(layoutOf(shows), showsBefore);
    EXPECT_EQ(layoutOf(episodes), episodesBefore);
    EXPECT_TRUE(testsupport::errorEntries(u"FrmDetailDonnees"_s).isEmpty());
}

// The FTP password travels in show column 11, which stays hidden: no visible cell shows it.
TEST_F(FrmDetailDonneesTest, PasswordColumnNeverShows) {
    const QString password = u"s3cr3t-Motdepasse"_s;
    shows->setRowCount(2);
    // Two rows are filled, each with its own code in column 1, so that visible cells hold text too
    // and the search below does not run over an empty grid.
    for (int32_t row = 1; row <= 2; ++row) {
        shows->setCellText(1, row, u"POD0000%1"_s.arg(row));
        shows->setCellText(11, row, password);
    }
    const auto visibleTexts = [](FpSpread* grid) {
        // The inner Qt table is read instead of the wrapper, since it holds what the user gets.
        // Its columns count from 0, so the password column is 10 here and 11 for the wrapper.
        const auto* table = grid->findChild<QTableWidget*>();
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c)) {
                continue;
            }
            texts << table->horizontalHeaderItem(c)->text();
            for (int r = 0; r < table->rowCount(); ++r) {
                // The tooltip is read as well: a cell can hide or cut its text and still give it
                // away when the mouse rests on it.
                texts << table->model()->index(r, c).data(Qt::DisplayRole).toString()
                      << table->model()->index(r, c).data(Qt::ToolTipRole).toString();
            }
        }
        return texts;
    };
    // The first pass checks the layout left by the start, the second the layout after a new set-up
    // over filled rows. That set-up must keep the column hidden without wiping its cells.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(shows->isColumnHidden(11));
        EXPECT_EQ(shows->cellText(11, 1), password) << "the save still reads it";
        for (const QString& text : visibleTexts(shows) + visibleTexts(episodes)) {
            EXPECT_FALSE(text.contains(password));
        }
        callInitGeneralTableur(0);
    }
}

// The "Emissions" tab draws its strip and grid.
TEST_F(FrmDetailDonneesTest, EmissionsTabIsDrawn) {
    shows->setRowCount(1);
    shows->setCellText(1, 1, u"POD00001"_s);
    shows->setCellText(2, 1, u"Émission du matin"_s);
    // Column 4 is the visible check box column, so this draws a ticked box in the row.
    shows->setCellText(4, 1, u"1"_s);
    // The window is given a fixed size and really shown before the grab, so that the page and its
    // grid are laid out at a known size.
    main->resize(800, 560);
    main->show();
    main->SftTabsMain->setCurrentIndex(0);
    QWidget* page = main->SftTabsMain->widget(0);
    const QImage image = page->grab().toImage();
    const QString path = site.root() + u"/emissions.png"_s;
    ASSERT_TRUE(image.save(path));
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    // Every second pixel in both directions is enough to find the colours and reads about a
    // quarter of the image.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    // A page that failed to draw its children would give one or two colours. Text smoothing,
    // header shades and grid lines bring the number above 10, while the exact figure depends on
    // the style and fonts.
    EXPECT_GT(colours.size(), 10u) << "headers, strip and cells draw more than a flat page";
    EXPECT_TRUE(colours.count(kCellBackground.rgb()) > 0) << "the cells' background";
    main->hide();
}

} // namespace
