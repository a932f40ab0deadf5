#include <QTableWidget>
#include <QTest>

#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "started_program.h"

namespace recordstest {
namespace {

using platform::controls::FpSpread;
using testsupport::StartedProgram;
namespace mb = platform::win::mb;

// The row of grid `idx` whose code is the page's, 0 when the page's record has no row.
int32_t rowOfPage(Frm_Main* main, int16_t idx) {
    FpSpread* grid = idx == 0 ? main->fpSpreadEmission : main->fpSpreadArticle;
    const QString code = (idx == 0 ? main->TexteEmission[emission::texte::Code]
                                   : main->TexteArticle[article::texte::Code])
                             ->text();
    for (int32_t r = 1; !code.trimmed().isEmpty() && r <= grid->rowCount(); ++r) {
        if (grid->cellText(1, r).trimmed() == code.trimmed()) {
            return r;
        }
    }
    return 0;
}

// A click as the user makes it: the table selects the row, then the grid reports it.
void clickRow(FpSpread* grid, int32_t row) {
    auto* table = grid->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    const QRect cell = table->visualRect(table->model()->index(row - 1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

class GridHighlightTest : public StartedProgram {};

// After each command the grids point at the records their pages show, or at none.
TEST_F(GridHighlightTest, TheHighlightedRowIsThePagesRecord) {
    main->show();
    ASSERT_GE(shows->rowCount(), 2) << "the demo site has two shows";
    EXPECT_EQ(shows->highlightedRow(), 1) << "the first show is shown at start";
    EXPECT_EQ(episodes->highlightedRow(), rowOfPage(main, 1));

    struct Step {
        const char* name;
        std::function<void()> act;
        int32_t expectedShowRow; // -1: whatever row holds the page's record
    };
    const Step steps[] = {
        {"cancelled choice of another show",
         [&] {
             Frm_Main::PbBEmissionModifiee = true;
             answer = mb::vbCancel;
             clickRow(shows, 2);
         },
         1},
        {"choice of another show",
         [&] {
             Frm_Main::PbBEmissionModifiee = false;
             clickRow(shows, 2);
         },
         2},
        {"new show",
         [&] {
             answer = mb::vbYes;
             main->ImageAdd_Click(0);
         },
         0},
        {"back to a stored show", [&] { clickRow(shows, 1); }, 1},
        {"deleted show",
         [&] {
             answer = mb::vbYes;
             main->ImageDel_Click(0);
         },
         -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        if (s.expectedShowRow >= 0) {
            EXPECT_EQ(rowOfPage(main, 0), s.expectedShowRow);
        }
        EXPECT_EQ(shows->highlightedRow(), rowOfPage(main, 0));
        EXPECT_EQ(episodes->highlightedRow(), rowOfPage(main, 1));
    }
}

} // namespace
} // namespace recordstest
