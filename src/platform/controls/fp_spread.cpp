/*
 * Builds a one-sheet spreadsheet grid on a Qt table, turning addresses that count from 1 into the
 * table's zero-based indexes. A caller sets a current row and column, and the text and format
 * calls then act on that address, which is checked against the grid's size on use. Formats lie in
 * layers: the sheet's, copied into new columns; one per column; and data roles in the items of
 * cells formatted on their own. formatBlock writes these layers, and the paint delegate reads them
 * back merged through formatOf. Column widths are stored in characters and reach the table as
 * pixels through applyWidth.
 */
#include "platform/controls/fp_spread.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/controls/control_error.h"

namespace platform::controls {

namespace {

// A cell or row formatted on its own carries its format in its item.
constexpr int kBackgroundRole = Qt::UserRole + 1;
// An absent or invalid value under one of these roles means the cell follows its column. The roles
// travel with the item, so sortRows moves a cell's own format together with its text.
constexpr int kKindRole = Qt::UserRole + 2;
constexpr int kAlignmentRole = Qt::UserRole + 3;

// The design font of the grids; fontconfig gives its nearest family where it is missing.
QFont designFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    return font;
}

// A check-box cell is ticked by a non-zero number or "True".
bool isTicked(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    bool number = false;
    const double value = trimmed.toDouble(&number);
    return number && value != 0.0;
}

// Normalises what a check-box cell reads: " true " and "2" give "1", "0.0" and "abc" give "0", and
// blank text stays empty rather than becoming "0".
QString checkBoxText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    return isTicked(text) ? QStringLiteral("1") : QStringLiteral("0");
}

// The range checks below end here, so a refused value raises before the call that checks it has
// changed anything.
void requireValid(bool valid) {
    if (!valid) {
        raiseInvalidPropertyValue();
    }
}

} // namespace

// The table itself: read-only, and without the item views' copy of the current cell, which
// could reach a hidden column.
class SpreadTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    // The base view would put the current cell's text on the clipboard for this key. Accepting the
    // event ends it here, so it does not pass on to the parent widget either.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

// Paints every cell, written or not, with its column's or its own format.
class SpreadDelegate : public QStyledItemDelegate {
public:
    explicit SpreadDelegate(FpSpread* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid) {}

protected:
    // Runs for each cell painted. The base call must come first: it fills the option from the
    // model, and the lines after it replace the parts that the grid's format decides, including
    // for cells that have no item.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const FpSpread::Format format = m_grid->formatOf(index.column() + 1, index.row() + 1);
        option->backgroundBrush = format.background;
        if (format.kind == FpSpread::CellKind::CheckBox) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            // Without this the cell would show its stored "1" or "True" next to the tick box.
            option->features &= ~QStyleOptionViewItem::HasDisplay;
            // Reads the text the base call filled in, so it must stay ahead of the clear on the
            // next line.
            option->checkState = isTicked(option->text) ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
        } else {
            option->displayAlignment =
                (format.alignment == FpSpread::Alignment::Right ? Qt::AlignRight : Qt::AlignLeft) |
                Qt::AlignVCenter;
        }
    }

private:
    // Not owned: the grid is this delegate's QObject parent and deletes it.
    FpSpread* m_grid;
};

FpSpread::FpSpread(QWidget* parent)
    : QWidget(parent)
    , m_table(new SpreadTable(0, 0, this)) {
    // Comes first because the row height below, and later the column widths, are measured with
    // this font.
    setFont(designFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->setItemDelegate(new SpreadDelegate(this));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setDragEnabled(false);
    m_table->setWordWrap(false);
    // A text wider than its column is cut at the edge, not shortened with an ellipsis.
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetricsF(font()).height() + 4);

    // Qt reports row then column, from 0; the grid's signals carry column then row, from 1. A
    // click on Qt's cell (0, 2) is emitted as clicked(3, 1), and one on header section 2 as
    // clicked(3, 0).
    connect(m_table, &QTableWidget::cellClicked, this,
            [this](int r, int c) { emit clicked(c + 1, r + 1); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { emit doubleClicked(c + 1, r + 1); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { emit clicked(c + 1, 0); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int c) { emit doubleClicked(c + 1, 0); });
}

FpSpread::~FpSpread() = default;

void FpSpread::setSheetCount(int32_t count) {
    requireValid(count == 1);
}

void FpSpread::setCurrentSheet(int32_t sheet) {
    requireValid(sheet == 1);
}

// Dropped rows lose their items, and with them their texts and own formats; rows added again start
// blank in their columns' formats.
void FpSpread::setRowCount(int32_t rows) {
    requireValid(rows >= 0);
    m_table->setRowCount(rows);
}

int32_t FpSpread::rowCount() const {
    return m_table->rowCount();
}

// Keeps one m_columns entry per table column, which the indexing elsewhere relies on. The table
// must grow first, since applyWidth checks the column against the table's own count.
void FpSpread::setColumnCount(int32_t columns) {
    requireValid(columns >= 0);
    m_table->setColumnCount(columns);
    const auto count = static_cast<size_t>(columns);
    const size_t before = m_columns.size();
    m_columns.resize(count, m_sheet);
    // Only new columns need a width: going from 3 to 5 handles columns 4 and 5, and shrinking runs
    // no pass at all.
    for (auto c = static_cast<int32_t>(before) + 1; c <= columns; ++c) {
        applyWidth(c);
    }
}

int32_t FpSpread::columnCount() const {
    return m_table->columnCount();
}

// Only values under -1 are refused here. The upper limit is tested when the address is used, so a
// row can be addressed before the row count reaches it.
void FpSpread::setRow(int32_t row) {
    requireValid(row >= kAll);
    m_row = row;
}

void FpSpread::setColumn(int32_t column) {
    requireValid(column >= kAll);
    m_column = column;
}

QString FpSpread::text() const {
    return cellText(m_column, m_row);
}

void FpSpread::setText(const QString& text) {
    setCellText(m_column, m_row, text);
}

// Rows past the end return before the table is asked for an item, and a cell never written has no
// item and reads as empty. The column, by contrast, must exist even when the row does not.
QString FpSpread::cellText(int32_t column, int32_t row) const {
    checkColumn(column);
    requireValid(row >= 0);
    if (row == 0) {
        const QTableWidgetItem* header = m_table->horizontalHeaderItem(column - 1);
        return header != nullptr ? header->text() : QString();
    }
    if (row > rowCount()) {
        return {};
    }
    const QTableWidgetItem* item = m_table->item(row - 1, column - 1);
    const QString text = item != nullptr ? item->text() : QString();
    // Only the reading is normalised; the item keeps the text as written, so "True" reads "1" here
    // yet is still stored as "True".
    return formatOf(column, row).kind == CellKind::CheckBox ? checkBoxText(text) : text;
}

void FpSpread::setCellText(int32_t column, int32_t row, const QString& text) {
    checkColumn(column);
    if (row == 0) {
        QTableWidgetItem* header = m_table->horizontalHeaderItem(column - 1);
        if (header == nullptr) {
            m_table->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(text));
        } else {
            header->setText(text);
        }
        // A longer title may need a wider column, and a shorter one lets it fall back to its set
        // width.
        applyWidth(column);
        return;
    }
    checkDataRow(row);
    // An existing item is reused so that its own format survives the new text; a new item passes
    // into the table's ownership.
    QTableWidgetItem* item = m_table->item(row - 1, column - 1);
    if (item == nullptr) {
        m_table->setItem(row - 1, column - 1, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

// Starts from the column's format and lets each valid role of the item replace its one field. A
// cell with only its own colour in a right-aligned column therefore shows that colour and stays
// right-aligned. The width always comes from the column or sheet, as items carry none. Rows 0 and
// -1 look at no item and give the column's format.
FpSpread::Format FpSpread::formatOf(int32_t column, int32_t row) const {
    Format format = column >= 1 && column <= static_cast<int32_t>(m_columns.size())
                        ? m_columns[static_cast<size_t>(column - 1)]
                        : m_sheet;
    const QTableWidgetItem* item = row >= 1 ? m_table->item(row - 1, column - 1) : nullptr;
    if (item == nullptr) {
        return format;
    }
    if (const QVariant v = item->data(kBackgroundRole); v.isValid()) {
        format.background = v.value<QColor>();
    }
    if (const QVariant v = item->data(kKindRole); v.isValid()) {
        format.kind = static_cast<CellKind>(v.toInt());
    }
    if (const QVariant v = item->data(kAlignmentRole); v.isValid()) {
        format.alignment = static_cast<Alignment>(v.toInt());
    }
    return format;
}

void FpSpread::checkColumn(int32_t column) const {
    requireValid(column >= 1 && column <= columnCount());
}

void FpSpread::checkDataRow(int32_t row) const {
    requireValid(row >= 1 && row <= rowCount());
}

// With no columns, "all" gives {1, 0}, so loops from first to last make no pass.
std::pair<int32_t, int32_t> FpSpread::addressedColumns() const {
    if (m_column == kAll) {
        return {1, columnCount()};
    }
    checkColumn(m_column);
    return {m_column, m_column};
}

// Applies a format change to the addressed block. Whole columns (row -1) change their column
// format, which rows added later take, and drop what their cells had on their own; a row or a
// cell keeps the change in its items. The whole sheet also sets the format of later columns.
template <typename Apply> void FpSpread::formatBlock(Apply apply) {
    // The callback takes a Format to change and an item, which may be null. Column and sheet
    // formats are passed with a null item; items are passed with a throwaway Format, so only their
    // roles change. Row and columns are both checked before the first call.
    requireValid(m_row >= kAll && m_row <= rowCount());
    const auto [first, last] = addressedColumns();
    if (m_row == 0) { // the header row takes no cell format
        return;
    }
    if (m_row == kAll) {
        if (m_column == kAll) {
            apply(m_sheet, nullptr);
        }
        for (int32_t c = first; c <= last; ++c) {
            apply(m_columns[static_cast<size_t>(c - 1)], nullptr);
            for (int r = 0; r < rowCount(); ++r) {
                if (QTableWidgetItem* item = m_table->item(r, c - 1)) {
                    // The callback sees m_row at kAll and stores an invalid QVariant, which clears
                    // the cell's own setting so that the column's shows through.
                    Format unused;
                    apply(unused, item);
                }
            }
        }
    } else {
        for (int32_t c = first; c <= last; ++c) {
            QTableWidgetItem* item = m_table->item(m_row - 1, c - 1);
            // A cell never written needs an item to hold its format; its text still reads as
            // empty.
            if (item == nullptr) {
                item = new QTableWidgetItem();
                m_table->setItem(m_row - 1, c - 1, item);
            }
            Format unused;
            apply(unused, item);
        }
    }
    // Column and sheet formats live outside the table's model, so changing them sends the view no
    // signal and the repaint has to be asked for.
    m_table->viewport()->update();
}

// Touches the colour alone: colouring a whole column drops its cells' own colours but leaves their
// own kind and alignment in place.
void FpSpread::setBackgroundColor(const QColor& color) {
    formatBlock([&](Format& f, QTableWidgetItem* item) {
        f.background = color;
        if (item != nullptr) {
            item->setData(kBackgroundRole, m_row == kAll ? QVariant() : QVariant(color));
        }
    });
    if (m_row == kAll && m_column == kAll) {
        // The sheet's colour also fills the area below the last row.
        QPalette palette = m_table->palette();
        palette.setColor(QPalette::Base, color);
        m_table->setPalette(palette);
    }
}

QColor FpSpread::backgroundColor() const {
    return m_column == kAll ? m_sheet.background : formatOf(m_column, m_row).background;
}

// Stored texts are left alone. A cell holding "abc" reads "0" while it is a check box and "abc"
// again once it is set back to Text.
void FpSpread::setCellKind(CellKind kind) {
    formatBlock([&](Format& f, QTableWidgetItem* item) {
        f.kind = kind;
        if (item != nullptr) {
            item->setData(kKindRole, m_row == kAll ? QVariant() : QVariant(static_cast<int>(kind)));
        }
    });
}

FpSpread::CellKind FpSpread::cellKind() const {
    return m_column == kAll ? m_sheet.kind : formatOf(m_column, m_row).kind;
}

void FpSpread::setAlignment(Alignment alignment) {
    formatBlock([&](Format& f, QTableWidgetItem* item) {
        f.alignment = alignment;
        if (item != nullptr) {
            item->setData(kAlignmentRole,
                          m_row == kAll ? QVariant() : QVariant(static_cast<int>(alignment)));
        }
    });
}

FpSpread::Alignment FpSpread::alignment() const {
    return m_column == kAll ? m_sheet.alignment : formatOf(m_column, m_row).alignment;
}

// Uses only the column half of the address; the current row plays no part.
void FpSpread::hideColumns() {
    const auto [first, last] = addressedColumns();
    for (int32_t c = first; c <= last; ++c) {
        m_table->setColumnHidden(c - 1, true);
    }
}

bool FpSpread::isColumnHidden(int32_t column) const {
    checkColumn(column);
    return m_table->isColumnHidden(column - 1);
}

// For all columns the sheet's width changes too, so columns added later take it. The comparison
// with 0 also refuses NaN.
void FpSpread::setColumnWidth(int32_t column, double characters) {
    requireValid(characters >= 0);
    if (column == kAll) {
        m_sheet.width = characters;
        for (int32_t c = 1; c <= columnCount(); ++c) {
            m_columns[static_cast<size_t>(c - 1)].width = characters;
            applyWidth(c);
        }
        return;
    }
    checkColumn(column);
    m_columns[static_cast<size_t>(column - 1)].width = characters;
    applyWidth(column);
}

double FpSpread::columnWidth(int32_t column) const {
    checkColumn(column);
    return m_columns[static_cast<size_t>(column - 1)].width;
}

// With a width of 9, an average character of 5.5 pixels and a focus margin of 2, the cells need 50
// + 2 * (2 + 1) = 56 pixels; a title needing 70 makes the column 70.
int FpSpread::columnPixelWidth(int32_t column) const {
    checkColumn(column);
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
    const int cells =
        qRound(columnWidth(column) * QFontMetricsF(font()).averageCharWidth()) + margin;
    return std::max(cells, headerPixelWidth(column));
}

int FpSpread::headerPixelWidth(int32_t column) const {
    // The column's title is drawn bold while a row is selected: it is never cut, bold or not.
    const QHeaderView* header = m_table->horizontalHeader();
    const QTableWidgetItem* item = m_table->horizontalHeaderItem(column - 1);
    if (item == nullptr || item->text().isEmpty()) {
        return 0;
    }
    // Works on a copy of the header's font, so measuring in bold does not change how the header is
    // drawn.
    QFont bold = header->font();
    bold.setBold(true);
    QStyleOptionHeader option;
    option.initFrom(header);
    option.fontMetrics = QFontMetrics(bold);
    option.text = item->text();
    const QSize text(option.fontMetrics.horizontalAdvance(option.text),
                     option.fontMetrics.height());
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, text, header)
        .width();
}

// Has to follow each change of a column's stored width or title, since the table itself knows only
// pixels.
void FpSpread::applyWidth(int32_t column) {
    // A hidden column takes the width for later and stays hidden.
    m_table->setColumnWidth(column - 1, columnPixelWidth(column));
}

// Takes rows first to last, both included and counted from 1. takeItem hands over ownership and
// the unique_ptr deletes the item at once, so text and own format go while the row itself stays.
void FpSpread::clearRows(int32_t first, int32_t last) {
    for (int32_t r = first; r <= last; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            std::unique_ptr<QTableWidgetItem> gone(m_table->takeItem(r - 1, c));
        }
    }
}

void FpSpread::insertRows(int32_t row, int32_t count) {
    checkDataRow(row);
    requireValid(count >= 0);
    const int32_t rows = rowCount();
    // Of 10 rows, inserting 3 at row 8 reaches the end (10 - 8 + 1 = 3), so rows 8 to 10 are only
    // cleared. A larger count would make the removal below start above `row`. Leaving `count` out
    // of the sum keeps a huge value from overflowing.
    if (count >= rows - row + 1) {
        // Everything from `row` on falls off: those rows become blank.
        clearRows(row, rows);
        return;
    }
    // Inserting 2 at row 8 of 10 first removes rows 9 and 10, then adds two blanks at index 7, so
    // the old row 8 ends as row 10. The new rows have no items and show their columns' formats.
    m_table->model()->removeRows(rows - count, count);
    m_table->model()->insertRows(row - 1, count);
}

void FpSpread::deleteRows(int32_t row, int32_t count) {
    checkDataRow(row);
    requireValid(count >= 0);
    const int32_t rows = rowCount();
    // Limits the count to the rows that exist: 5 from row 8 of 10 becomes 3. Rows 8 to 10 go, and
    // three blanks are added at index 7, by then the end of the table.
    count = std::min(count, rows - row + 1);
    m_table->model()->removeRows(row - 1, count);
    m_table->model()->insertRows(rows - count, count);
}

// A plain switch, not a counter: a single setRedraw(true) resumes painting however many times it
// was suspended.
void FpSpread::setRedraw(bool redraw) {
    m_redraw = redraw;
    m_table->setUpdatesEnabled(redraw);
}

std::optional<FpSpread::Block> FpSpread::blockOf(int32_t column1, int32_t row1, int32_t column2,
                                                 int32_t row2) const {
    // A -1 in either corner takes the whole range on that axis, whatever the other corner holds:
    // columns 3 and 1 with rows 5 and -1 give columns 1 to 3 over all rows.
    if (column1 == kAll || column2 == kAll) {
        column1 = 1;
        column2 = columnCount();
    }
    if (row1 == kAll || row2 == kAll) {
        // Must come before the row checks, which would refuse row 1 of an empty grid; callers take
        // the empty result as nothing to do.
        if (rowCount() == 0) {
            return std::nullopt;
        }
        row1 = 1;
        row2 = rowCount();
    }
    checkColumn(column1);
    checkColumn(column2);
    checkDataRow(row1);
    checkDataRow(row2);
    return Block{.column1 = std::min(column1, column2),
                 .row1 = std::min(row1, row2),
                 .column2 = std::max(column1, column2),
                 .row2 = std::max(row1, row2)};
}

// Sorts a list of row positions by key first and moves the items afterwards. The sort column need
// not lie inside the block; it then supplies the keys but stays where it is.
void FpSpread::sortRows(int32_t column1, int32_t row1, int32_t column2, int32_t row2,
                        int32_t sortColumn) {
    checkColumn(sortColumn);
    const std::optional<Block> block = blockOf(column1, row1, column2, row2);
    if (!block) {
        return;
    }
    column1 = block->column1;
    column2 = block->column2;
    row1 = block->row1;
    row2 = block->row2;

    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto n = static_cast<size_t>(row2 - row1 + 1);
    // One key per row is built up front, so the comparisons do not have to collate the texts
    // again. Keys come from the stored text, and a cell without an item sorts as an empty one.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    for (int32_t r = row1; r <= row2; ++r) {
        const QTableWidgetItem* item = m_table->item(r - 1, sortColumn - 1);
        keys.push_back(collator.sortKey(item != nullptr ? item->text() : QString()));
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // order[i] becomes the old position of the row that ends at i. Texts "b", "A", "a" give 1, 2,
    // 0: "A" and "a" compare equal and keep their order, and "b" goes last.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    // The positions are still 0, 1, 2 and so on only when no row has to move, so the table is left
    // untouched.
    if (std::is_sorted(order.begin(), order.end())) {
        return;
    }

    const auto width = static_cast<size_t>(column2 - column1 + 1);
    // All items are taken out before any is put back, because setItem deletes an item it finds in
    // the target cell. Until then the unique_ptrs own them, row by row, `width` to a row.
    std::vector<std::unique_ptr<QTableWidgetItem>> taken(n * width);
    for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < width; ++c) {
            taken[i * width + c].reset(m_table->takeItem(row1 - 1 + static_cast<int>(i),
                                                         column1 - 1 + static_cast<int>(c)));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t c = 0; c < width; ++c) {
            // An empty source cell leaves its target empty, as the first pass cleared the whole
            // block; release passes ownership back to the table.
            if (auto& item = taken[order[i] * width + c]) {
                m_table->setItem(row1 - 1 + static_cast<int>(i), column1 - 1 + static_cast<int>(c),
                                 item.release());
            }
        }
    }
}

// The block is worked out first, so a refused address raises while the old selection still stands.
// All rows of an empty grid merely clear the selection.
void FpSpread::selectBlock(int32_t column1, int32_t row1, int32_t column2, int32_t row2) {
    const std::optional<Block> block = blockOf(column1, row1, column2, row2);
    m_table->clearSelection();
    if (block) {
        m_table->setRangeSelected(QTableWidgetSelectionRange(block->row1 - 1, block->column1 - 1,
                                                             block->row2 - 1, block->column2 - 1),
                                  true);
    }
}

void FpSpread::highlightRow(int32_t row) {
    m_table->clearSelection();
    if (row < 1 || row > rowCount()) {
        // No current cell either: the next click on any row is a change of row.
        m_table->setCurrentIndex(QModelIndex());
        return;
    }
    // Column 0 is only the anchor; the Rows flag extends the selection across the row.
    m_table->setCurrentCell(row - 1, 0,
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Goes by the selection, not the current cell: a block over rows 2 to 4 spans three rows and reads
// 0.
int32_t FpSpread::highlightedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    if (ranges.isEmpty() || ranges.constFirst().rowCount() != 1) {
        return 0;
    }
    return ranges.constFirst().topRow() + 1;
}

// The search starts below `afterRow`, so 0 includes row 1 and passing the last hit finds the next.
// Check-box cells are compared as "1", "0" or empty, since the text comes through cellText. An
// empty `text` matches the first row looked at. The -1 for no match equals kAll, so test it before
// using the result as a row address.
int32_t FpSpread::searchColumn(int32_t column, int32_t afterRow, int32_t lastRow,
                               const QString& text) const {
    checkColumn(column);
    const int32_t rows = rowCount();
    if (lastRow == kAll) {
        lastRow = rows;
    }
    requireValid(afterRow >= 0 && lastRow >= 0 && lastRow <= rows);
    for (int32_t r = afterRow + 1; r <= lastRow; ++r) {
        if (cellText(column, r).startsWith(text, Qt::CaseInsensitive)) {
            return r;
        }
    }
    return -1;
}

// Rows near the end may stop lower in the view, where the scroll range ends, and topRow() then
// gives a smaller number than `row`.
void FpSpread::setTopRow(int32_t row) {
    checkDataRow(row);
    // Rows added since the last layout must count in the scroll range first.
    m_table->doItemsLayout();
    m_table->scrollTo(m_table->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

int32_t FpSpread::topRow() const {
    // Asks for the row at the upper edge of the viewport; the table answers -1 when no row lies
    // there.
    const int row = m_table->rowAt(0);
    return row < 0 ? 0 : row + 1;
}

} // namespace platform::controls
