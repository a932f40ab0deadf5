#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class QTableWidget;

namespace platform::controls {

class SpreadTable;

// Stand-in of the spreadsheet grid control, over a QTableWidget. One sheet; columns numbered
// from 1, data rows from 1 and row 0 the header row. Cells are addressed by a current row and
// column, -1 standing for all rows or all columns; formats given to a whole column hold for its
// rows added later. Reading a cell of a row past the row count gives an empty text; any other
// address outside the grid raises 380 in the calling procedure.
//
// A hidden column keeps its texts and the grid offers no way to show it again: no tooltip, no
// copy to the clipboard, no way to unhide. Columns holding secrets rely on this.
class FpSpread : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("TypeName", "fpSpread")

public:
    static constexpr int32_t kAll = -1;

    enum class CellKind { Text, CheckBox };
    enum class Alignment { Left, Right };

    explicit FpSpread(QWidget* parent = nullptr);
    ~FpSpread() override;

    static QString typeName() { return QStringLiteral("fpSpread"); }

    // Sheets: the grid has exactly one, numbered 1.
    void setSheetCount(int32_t count);
    int32_t sheetCount() const { return 1; }
    void setCurrentSheet(int32_t sheet);
    int32_t currentSheet() const { return 1; }
    void setSheetLabel(const QString& label) { m_sheetLabel = label; }
    const QString& sheetLabel() const { return m_sheetLabel; }

    // Size. Setting the row count drops or adds rows at the end (0 empties the grid).
    void setRowCount(int32_t rows);
    int32_t rowCount() const;
    void setColumnCount(int32_t columns);
    int32_t columnCount() const;

    // The address of the next cell or block operation.
    void setRow(int32_t row);
    int32_t row() const { return m_row; }
    void setColumn(int32_t column);
    int32_t column() const { return m_column; }

    // Text of the addressed cell; row 0 is the column's header. A check-box cell reads "1" when
    // ticked, "0" when not and "" when empty (which shows unticked).
    QString text() const;
    void setText(const QString& text);
    // The same for a given cell, leaving the address alone.
    QString cellText(int32_t column, int32_t row) const;
    void setCellText(int32_t column, int32_t row, const QString& text);

    // Formats of the addressed block: the whole sheet, whole columns, whole rows or one cell.
    // They read back for the addressed cell, column or sheet.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    void setCellKind(CellKind kind);
    CellKind cellKind() const;
    void setAlignment(Alignment alignment);
    Alignment alignment() const;
    // Hides the addressed columns for the grid's life.
    void hideColumns();
    bool isColumnHidden(int32_t column) const;
    // Width of a column (-1: every column) in characters of the grid font: that many average
    // character widths plus the cell margins, widened to the column's title when that is wider.
    void setColumnWidth(int32_t column, double characters);
    double columnWidth(int32_t column) const;
    int columnPixelWidth(int32_t column) const;

    // Inserts blank rows at `row`: the rows below move down and those pushed past the row
    // count fall off. Deleting rows moves the rows below up and leaves blank rows at the end.
    // Neither changes the row count.
    void insertRows(int32_t row, int32_t count);
    void deleteRows(int32_t row, int32_t count);

    // Suspends and resumes repainting around a fill.
    void setRedraw(bool redraw);
    bool redraw() const { return m_redraw; }

    // Sorts the rows row1..row2 of the block on `sortColumn`, ascending, in French order
    // without regard to case; rows that compare equal keep their order. Only the columns of the
    // block move.
    void sortRows(int32_t column1, int32_t row1, int32_t column2, int32_t row2, int32_t sortColumn);
    // Selects a block of cells (replacing the selection).
    void selectBlock(int32_t column1, int32_t row1, int32_t column2, int32_t row2);
    // Highlights one data row, or none for a row out of the grid; the row highlighted, 0 when
    // none is.
    void highlightRow(int32_t row);
    int32_t highlightedRow() const;
    // The first row after `afterRow` and up to `lastRow` (-1: the last row) whose text in
    // `column` begins with `text`, without regard to case; -1 when there is none.
    int32_t searchColumn(int32_t column, int32_t afterRow, int32_t lastRow,
                         const QString& text) const;
    // The display position: scrolls data row `row` to the top of the view, leaving the
    // selection alone; topRow() is the first data row in view (0 for an empty grid).
    void setTopRow(int32_t row);
    int32_t topRow() const;

signals:
    // A click or double-click on a cell; row 0 for the header row.
    void clicked(int32_t column, int32_t row);
    void doubleClicked(int32_t column, int32_t row);

private:
    friend class SpreadDelegate;

    struct Format {
        QColor background = Qt::white;
        CellKind kind = CellKind::Text;
        Alignment alignment = Alignment::Left;
        double width = 9;
    };

    struct Block {
        int32_t column1;
        int32_t row1;
        int32_t column2;
        int32_t row2;
    };

    // A block of cells, -1 standing for all columns or all rows, corners in order and checked;
    // nothing for all rows of an empty grid.
    std::optional<Block> blockOf(int32_t column1, int32_t row1, int32_t column2,
                                 int32_t row2) const;
    // The format a cell shows: its own where a single cell or row was formatted, else its
    // column's.
    Format formatOf(int32_t column, int32_t row) const;
    void checkColumn(int32_t column) const;
    void checkDataRow(int32_t row) const;
    // The columns (first, last) of the addressed block, checked.
    std::pair<int32_t, int32_t> addressedColumns() const;
    template <typename Apply> void formatBlock(Apply apply);
    void applyWidth(int32_t column);
    // The width the column's title needs, drawn bold.
    int headerPixelWidth(int32_t column) const;
    void clearRows(int32_t first, int32_t last);

    SpreadTable* m_table;
    Format m_sheet;
    std::vector<Format> m_columns;
    QString m_sheetLabel;
    int32_t m_row = 1;
    int32_t m_column = 1;
    bool m_redraw = true;
};

} // namespace platform::controls
