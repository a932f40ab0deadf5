/*
 * Exercises the FpSpread grid through its public calls and compares the result with what the grid
 * reads back and with the QTableWidget inside it. The grid counts columns and rows from 1, uses
 * row 0 for the header and -1 for all, while the inner table counts from 0, so grid column 2 is
 * table column 1. setRow and setColumn store an address that later format, text and hide calls act
 * on, and it stays until changed. Block calls take first column, first row, last column, last row.
 * The tests that run a table of actions rebuild the grid before each one.
 */
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/controls/control_error.h"
#include "platform/controls/fp_spread.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;

namespace {

// The error number that `f` raises, 0 when it returns.
int32_t controlErrorOf(const std::function<void()>& f) {
    // Only ControlError is turned into a number; another exception passes through and fails the
    // test.
    try {
        f();
    } catch (const platform::controls::ControlError& e) {
        return e.number();
    }
    return 0;
}

// Three columns, three rows: a title, then "v" and "w" with the row number.
class FpSpreadTest : public ::testing::Test {
protected:
    // Also called by hand from the table-driven tests: assigning a new grid destroys the old one
    // with its address, formats and texts, so no case sees what the one before it left.
    void SetUp() override {
        grid = std::make_unique<FpSpread>();
        grid->resize(600, 300);
        grid->setColumnCount(3);
        grid->setRowCount(3);
        // "beta" and "Beta" are equal when case is ignored, so after a sort their "v" and "w"
        // texts show whether equal rows kept their order.
        const QStringList titles = {u"beta"_s, u"Alpha"_s, u"Beta"_s};
        for (int32_t r = 1; r <= 3; ++r) {
            grid->setCellText(1, r, titles[r - 1]);
            grid->setCellText(2, r, u"v%1"_s.arg(r));
            grid->setCellText(3, r, u"w%1"_s.arg(r));
        }
    }

    // Every data row as "cell|cell|cell".
    QStringList rows() const {
        // Reads through cellText, so a check box cell appears as the value it reads and not as the
        // text written. An empty grid gives an empty list.
        QStringList result;
        for (int32_t r = 1; r <= grid->rowCount(); ++r) {
            QStringList cells;
            for (int32_t c = 1; c <= grid->columnCount(); ++c) {
                cells << grid->cellText(c, r);
            }
            result << cells.join(u'|');
        }
        return result;
    }

    // Looked up at each call because SetUp replaces the grid; a stored pointer would be left
    // dangling.
    QTableWidget* table() const { return grid->findChild<QTableWidget*>(); }

    std::unique_ptr<FpSpread> grid;
};

TEST_F(FpSpreadTest, OperationsOnRowsAndTexts) {
    struct Case {
        const char* name;
        std::function<void(FpSpread&)> act;
        QStringList expected;
    };
    // The fifth argument of sortRows is the key column. Cells outside the block stay where they
    // are: sorting column 1 alone puts "Alpha" beside "v1|w1".
    const Case cases[] = {
        {"row count up by one adds a blank last row",
         [](FpSpread& g) { g.setRowCount(g.rowCount() + 1); },
         {u"beta|v1|w1"_s, u"Alpha|v2|w2"_s, u"Beta|v3|w3"_s, u"||"_s}},
        {"row count 0 empties the grid",
         [](FpSpread& g) {
             // Going to 0 and back up to 2 shows that the texts are dropped, not merely out of
             // sight.
             g.setRowCount(0);
             g.setRowCount(2);
         },
         {u"||"_s, u"||"_s}},
        {"a blank row inserted moves the rows below down; the last falls off",
         [](FpSpread& g) { g.insertRows(2, 1); },
         {u"beta|v1|w1"_s, u"||"_s, u"Alpha|v2|w2"_s}},
        {"appending: one more row, then a blank row inserted at the new last row",
         [](FpSpread& g) {
             // insertRows leaves the row count alone, so the grid grows first. From 3 rows it goes
             // to 4, and the insertion at row 4 pushes the blank row already there off the end;
             // without the growth "Beta" would be lost.
             g.setRowCount(g.rowCount() + 1);
             g.insertRows(g.rowCount(), 1);
             g.setCellText(1, g.rowCount(), u"new"_s);
         },
         {u"beta|v1|w1"_s, u"Alpha|v2|w2"_s, u"Beta|v3|w3"_s, u"new||"_s}},
        {"a deleted row: the rows below move up, a blank row at the end",
         [](FpSpread& g) { g.deleteRows(1, 1); },
         {u"Alpha|v2|w2"_s, u"Beta|v3|w3"_s, u"||"_s}},
        {"sort on column 1 in French order without regard to case, equal titles kept in order",
         [](FpSpread& g) { g.sortRows(1, 1, 3, 3, 1); },
         {u"Alpha|v2|w2"_s, u"beta|v1|w1"_s, u"Beta|v3|w3"_s}},
        {"sort of all rows and columns (-1)",
         [](FpSpread& g) { g.sortRows(-1, -1, -1, -1, 1); },
         {u"Alpha|v2|w2"_s, u"beta|v1|w1"_s, u"Beta|v3|w3"_s}},
        {"sort and selection of all rows of an empty grid",
         [](FpSpread& g) {
             // With no rows, -1 has to stand for an empty range: neither call may raise an error.
             g.setRowCount(0);
             g.sortRows(-1, -1, -1, -1, 1);
             g.selectBlock(-1, -1, -1, -1);
         },
         {}},
        {"only the columns of the block move",
         [](FpSpread& g) { g.sortRows(1, 1, 1, 3, 1); },
         {u"Alpha|v1|w1"_s, u"beta|v2|w2"_s, u"Beta|v3|w3"_s}},
        {"a block of rows 2 to 3 on column 3, descending data stays put",
         [](FpSpread& g) { g.sortRows(1, 2, 3, 3, 3); },
         {u"beta|v1|w1"_s, u"Alpha|v2|w2"_s, u"Beta|v3|w3"_s}},
        {"all rows of one column (-1) as check boxes",
         [](FpSpread& g) {
             // Row -1 with column 2 addresses the whole column. "v1" does not count as ticked, so
             // the cells read "0".
             g.setRow(-1);
             g.setColumn(2);
             g.setCellKind(FpSpread::CellKind::CheckBox);
         },
         {u"beta|0|w1"_s, u"Alpha|0|w2"_s, u"Beta|0|w3"_s}},
        {"one cell as a check box",
         [](FpSpread& g) {
             g.setRow(2);
             g.setColumn(3);
             g.setCellKind(FpSpread::CellKind::CheckBox);
         },
         {u"beta|v1|w1"_s, u"Alpha|v2|0"_s, u"Beta|v3|w3"_s}},
        {"the whole sheet (-1, -1) as check boxes, then back to text",
         [](FpSpread& g) {
             // Changing the kind does not erase the text: once cell (1, 1) is text again it reads
             // "beta", while the other cells, still check boxes, read "0".
             g.setRow(-1);
             g.setColumn(-1);
             g.setCellKind(FpSpread::CellKind::CheckBox);
             g.setRow(1);
             g.setColumn(1);
             g.setCellKind(FpSpread::CellKind::Text);
         },
         {u"beta|0|0"_s, u"0|0|0"_s, u"0|0|0"_s}},
        {"the addressed cell's text",
         [](FpSpread& g) {
             // text() and setText() use the same stored address, so "v3" in column 2, row 3
             // becomes "v3!".
             g.setRow(3);
             g.setColumn(2);
             g.setText(g.text() + u"!"_s);
         },
         {u"beta|v1|w1"_s, u"Alpha|v2|w2"_s, u"Beta|v3!|w3"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.act(*grid);
        EXPECT_EQ(rows(), c.expected);
        // The header, row 0 of the grid, is not among the inner table's rows, so the two counts
        // are equal.
        EXPECT_EQ(table()->rowCount(), grid->rowCount());
    }
}

TEST_F(FpSpreadTest, CheckBoxCellsReadOneOrZeroAndShowTheirState) {
    // The eight cases below fill rows 1 to 8; row 10 stays unwritten for the checks at the end.
    grid->setRowCount(10);
    grid->setRow(-1);
    grid->setColumn(2);
    grid->setCellKind(FpSpread::CellKind::CheckBox);
    grid->setColumnWidth(2, 10);
    grid->show();
    // An empty or blank text reads back empty rather than "0", yet shows unticked. "-1" and "True"
    // read "1", and a text with no such meaning, like the letter "O", reads "0".
    const struct {
        QString written;
        QString read;
        bool ticked;
    } kCases[] = {
        {u"1"_s, u"1"_s, true},      {u"0"_s, u"0"_s, false}, {u""_s, u""_s, false},
        {u" "_s, u""_s, false},      {u"-1"_s, u"1"_s, true}, {u"True"_s, u"1"_s, true},
        {u"False"_s, u"0"_s, false}, {u"O"_s, u"0"_s, false},
    };
    // What a cell shows, as pixels.
    const auto shown = [this](int32_t row) {
        // The table's index is zero-based: grid row 1 of column 2 is index (0, 1).
        const QRect rect = table()->visualRect(table()->model()->index(row - 1, 1));
        return table()->viewport()->grab(rect).toImage();
    };
    int32_t row = 1;
    for (const auto& c : kCases) {
        grid->setCellText(2, row++, c.written);
    }
    // Rows 1 and 2 hold "1" and "0", so their pictures serve as the references for the other rows.
    const QImage ticked = shown(1);
    const QImage unticked = shown(2);
    // If the two pictures were the same, the comparisons below would prove nothing, so the test
    // stops here.
    ASSERT_NE(ticked, unticked);
    row = 1;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.written.toStdString());
        EXPECT_EQ(grid->cellText(2, row), c.read);
        EXPECT_EQ(shown(row), c.ticked ? ticked : unticked);
        ++row;
    }
    EXPECT_EQ(grid->cellText(2, 10), QString()) << "a cell never written";
    EXPECT_EQ(shown(10), unticked) << "shows unticked";
}

TEST_F(FpSpreadTest, HiddenColumnKeepsItsTextsAndStaysHidden) {
    grid->setRow(-1);
    grid->setColumn(2);
    // Acts on the column addressed just before, here column 2.
    grid->hideColumns();
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_TRUE(table()->isColumnHidden(1));
    EXPECT_EQ(grid->cellText(2, 3), u"v3"_s);
    grid->setCellText(2, 3, u"secret"_s);
    EXPECT_EQ(grid->cellText(2, 3), u"secret"_s);
    grid->setColumnWidth(2, 30);
    grid->setColumnCount(3);
    EXPECT_TRUE(table()->isColumnHidden(1)) << "a new width or the same count does not show it";

    // The copy key copies nothing, not even the current cell of a hidden column.
    table()->setCurrentCell(2, 1);
    // A known text on the clipboard first: a copy of anything, even an empty text, would replace
    // it.
    QApplication::clipboard()->setText(u"before"_s);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, u"c"_s);
    QApplication::sendEvent(table(), &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
    // The hidden cell now holds "secret", which must not come out as a tooltip either.
    EXPECT_FALSE(table()->model()->index(2, 1).data(Qt::ToolTipRole).isValid());
}

TEST_F(FpSpreadTest, FormatsOfWholeColumnsHoldForRowsAddedLater) {
    grid->setRow(-1);
    grid->setColumn(-1);
    grid->setBackgroundColor(QColor(238, 242, 245));
    // Column 4 is added after the background was set for the whole sheet and is expected to have
    // it too.
    grid->setColumnCount(4);
    // The row is still -1, so the alignment and the kind below apply to whole columns.
    grid->setColumn(3);
    grid->setAlignment(FpSpread::Alignment::Right);
    grid->setColumn(4);
    grid->setCellKind(FpSpread::CellKind::CheckBox);
    // Rows 4 and 5 come after the formats, and the blank row inserted at 5 replaces the one just
    // added; both must take their formats from the columns.
    grid->setRowCount(5);
    grid->insertRows(5, 1);
    // Row -1 reads the format of the column itself, 1 a row that was there before the formats, 5
    // one inserted after them.
    for (int32_t row : {-1, 1, 5}) {
        SCOPED_TRACE(row);
        grid->setRow(row);
        for (int32_t column = 1; column <= 4; ++column) {
            grid->setColumn(column);
            EXPECT_EQ(grid->backgroundColor(), QColor(238, 242, 245));
            EXPECT_EQ(grid->alignment(),
                      column == 3 ? FpSpread::Alignment::Right : FpSpread::Alignment::Left);
            EXPECT_EQ(grid->cellKind(),
                      column == 4 ? FpSpread::CellKind::CheckBox : FpSpread::CellKind::Text);
        }
    }
    // A cell formatted on its own; formatting its whole column again overrides it.
    grid->setRow(2);
    grid->setColumn(1);
    grid->setBackgroundColor(Qt::red);
    EXPECT_EQ(grid->backgroundColor(), QColor(Qt::red));
    // The row below in the same column keeps the sheet's color, so the red stayed with its one
    // cell.
    grid->setRow(3);
    EXPECT_EQ(grid->backgroundColor(), QColor(238, 242, 245));
    grid->setRow(-1);
    grid->setBackgroundColor(Qt::blue);
    grid->setRow(2);
    // Setting the whole column drops the cell's own red; otherwise the cell would still win over
    // its column.
    EXPECT_EQ(grid->backgroundColor(), QColor(Qt::blue));
}

TEST_F(FpSpreadTest, WidthsInCharactersOfTheGridFont) {
    EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), 8.25);
    grid->setColumnWidth(1, 8);
    grid->setColumnWidth(2, 40);
    EXPECT_DOUBLE_EQ(grid->columnWidth(1), 8);
    EXPECT_EQ(table()->columnWidth(0), grid->columnPixelWidth(1));
    const double average = QFontMetricsF(grid->font()).averageCharWidth();
    // Columns of 40 and 8 characters differ by 32 average character widths. Taking the difference
    // cancels any fixed margin in both, and one pixel is left for rounding.
    EXPECT_NEAR(table()->columnWidth(1) - table()->columnWidth(0), 32 * average, 1.0);
    grid->setColumnWidth(-1, 5);
    EXPECT_DOUBLE_EQ(grid->columnWidth(3), 5);
}

TEST_F(FpSpreadTest, SearchSelectionAndCellsPastTheRows) {
    // Leaves column 1 as "Alpha", "beta", "Beta", which the row numbers expected below depend on.
    grid->sortRows(1, 1, 3, 3, 1);
    // The search starts after the row given, so 0 includes row 1, and it matches the start of a
    // text without regard to case.
    EXPECT_EQ(grid->searchColumn(1, 0, -1, u"be"_s), 2);
    // Starting after row 2 skips "beta" there and finds "Beta" in row 3, which is how a caller
    // steps from one match to the next.
    EXPECT_EQ(grid->searchColumn(1, 2, -1, u"BE"_s), 3);
    EXPECT_EQ(grid->searchColumn(1, 0, -1, u"alpha"_s), 1);
    EXPECT_EQ(grid->searchColumn(1, 0, -1, u"Gamma"_s), -1);
    // The third argument is the last row searched: "beta" is in row 2, beyond the limit of 1.
    EXPECT_EQ(grid->searchColumn(1, 0, 1, u"Beta"_s), -1) << "past the last row searched";
    EXPECT_EQ(grid->searchColumn(3, 0, -1, u"w3"_s), 3);

    grid->selectBlock(1, 2, 3, 2);
    const QList<QTableWidgetSelectionRange> selected = table()->selectedRanges();
    ASSERT_EQ(selected.size(), 1);
    // Grid row 2 and columns 1 to 3 are row 1 and columns 0 to 2 in the inner table.
    EXPECT_EQ(selected[0].topRow(), 1);
    EXPECT_EQ(selected[0].bottomRow(), 1);
    EXPECT_EQ(selected[0].leftColumn(), 0);
    EXPECT_EQ(selected[0].rightColumn(), 2);

    EXPECT_EQ(grid->cellText(1, 4), QString());
    // Addressing a row past the end is accepted and reads as empty; writing or formatting there
    // raises an error, as the next test shows.
    grid->setRow(99);
    grid->setColumn(2);
    EXPECT_EQ(grid->text(), QString()) << "a row past the row count reads empty";
    EXPECT_EQ(grid->cellText(2, 0), QString()) << "no header written";
    // Row 0 is written like any other row, but its text lands in the table's horizontal header.
    grid->setCellText(2, 0, u"Ordre"_s);
    EXPECT_EQ(grid->cellText(2, 0), u"Ordre"_s);
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), u"Ordre"_s);
}

TEST_F(FpSpreadTest, AddressesOutsideTheGridRaise380) {
    // The functions reach the grid through the fixture when they run, so they act on the grid that
    // SetUp has just made and not on the one present when the table was built.
    const struct {
        const char* name;
        std::function<void()> act;
    } kCases[] = {
        {"read past the columns", [&] { static_cast<void>(grid->cellText(4, 1)); }},
        {"read column 0", [&] { static_cast<void>(grid->cellText(0, 1)); }},
        {"write past the columns", [&] { grid->setCellText(4, 1, u"x"_s); }},
        {"write past the rows", [&] { grid->setCellText(1, 4, u"x"_s); }},
        {"text of all rows",
         [&] {
             // Row -1 is a valid address for formats, but a text can be read from one cell only.
             grid->setRow(-1);
             static_cast<void>(grid->text());
         }},
        {"row below -1", [&] { grid->setRow(-2); }},
        {"format past the columns",
         [&] {
             grid->setColumn(4);
             grid->setBackgroundColor(Qt::red);
         }},
        {"format past the rows",
         [&] {
             grid->setColumn(1);
             // The address alone is accepted, as row 99 is in the test above; the error comes from
             // applying a format to it.
             grid->setRow(4);
             grid->setCellKind(FpSpread::CellKind::CheckBox);
         }},
        {"hide past the columns",
         [&] {
             grid->setColumn(7);
             grid->hideColumns();
         }},
        {"width past the columns", [&] { grid->setColumnWidth(4, 8); }},
        {"insert past the rows", [&] { grid->insertRows(4, 1); }},
        {"delete row 0", [&] { grid->deleteRows(0, 1); }},
        {"sort past the columns", [&] { grid->sortRows(1, 1, 4, 3, 1); }},
        {"search past the rows", [&] { static_cast<void>(grid->searchColumn(1, 0, 9, u"a"_s)); }},
        {"select past the rows", [&] { grid->selectBlock(1, 1, 3, 4); }},
        {"two sheets", [&] { grid->setSheetCount(2); }},
        {"sheet 2", [&] { grid->setCurrentSheet(2); }},
        {"negative row count", [&] { grid->setRowCount(-1); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A call that returns normally gives 0 here and so fails the comparison.
        EXPECT_EQ(controlErrorOf(c.act), platform::controls::kInvalidPropertyValue);
    }
    EXPECT_EQ(rows(), (QStringList{u"beta|v1|w1"_s, u"Alpha|v2|w2"_s, u"Beta|v3|w3"_s}))
        << "nothing changed";
}

TEST_F(FpSpreadTest, SortsInFrenchOrder) {
    // Sorting by character codes would give Etre, eu, zèbre, Ça, été, Œuvre. In French order
    // accents and case count only after the letters: "été" precedes "Etre" because e comes before
    // r in third place, and "Œuvre" sorts as "oeuvre".
    const QStringList titles = {u"zèbre"_s, u"Œuvre"_s, u"eu"_s, u"Etre"_s, u"été"_s, u"Ça"_s};
    // The rows have to exist before the loop, since writing past the last row raises an error.
    grid->setRowCount(static_cast<int32_t>(titles.size()));
    for (int32_t r = 1; r <= grid->rowCount(); ++r) {
        grid->setCellText(1, r, titles[r - 1]);
    }
    grid->sortRows(1, 1, 3, grid->rowCount(), 1);
    QStringList sorted;
    for (int32_t r = 1; r <= grid->rowCount(); ++r) {
        sorted << grid->cellText(1, r);
    }
    EXPECT_EQ(sorted, (QStringList{u"Ça"_s, u"été"_s, u"Etre"_s, u"eu"_s, u"Œuvre"_s, u"zèbre"_s}));
}

TEST_F(FpSpreadTest, ClicksGiveColumnAndRow) {
    grid->show();
    QSignalSpy clicks(grid.get(), &FpSpread::clicked);
    QSignalSpy doubleClicks(grid.get(), &FpSpread::doubleClicked);
    QWidget* viewport = table()->viewport();
    // Table index (1, 2) is row 2, column 3 in the grid's counting; the signals give the column
    // first.
    const QPoint cell = table()->visualRect(table()->model()->index(1, 2)).center();
    const auto send = [](QWidget* target, QEvent::Type type, QPoint at) {
        // On a release the left button is the one that changed but is no longer held, hence
        // NoButton for the buttons still down.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(viewport, QEvent::MouseButtonPress, cell);
    send(viewport, QEvent::MouseButtonRelease, cell);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 3);
    EXPECT_EQ(clicks[0][1].toInt(), 2);
    // Sent without a first click. The count of 2 checked after the header click also shows that
    // this double click added no plain one.
    send(viewport, QEvent::MouseButtonDblClick, cell);
    send(viewport, QEvent::MouseButtonRelease, cell);
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks[0][0].toInt(), 3);
    EXPECT_EQ(doubleClicks[0][1].toInt(), 2);

    // The header row is row 0.
    QWidget* header = table()->horizontalHeader()->viewport();
    // Five pixels inside the first section, clear of its left edge.
    const int x = table()->horizontalHeader()->sectionViewportPosition(0) + 5;
    send(header, QEvent::MouseButtonPress, {x, 5});
    send(header, QEvent::MouseButtonRelease, {x, 5});
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[1][0].toInt(), 1);
    EXPECT_EQ(clicks[1][1].toInt(), 0);
}

TEST_F(FpSpreadTest, RedrawSuspendsRepainting) {
    grid->setRedraw(false);
    EXPECT_FALSE(grid->redraw());
    // The inner table does the painting, so the setting has to reach it and not just be remembered
    // by the grid.
    EXPECT_FALSE(table()->updatesEnabled());
    grid->setRedraw(true);
    EXPECT_TRUE(table()->updatesEnabled());
}

} // namespace
