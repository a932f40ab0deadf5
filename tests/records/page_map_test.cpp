#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include <gtest/gtest.h>

#include "database/lib_data_btrieve_buffers.h"
#include "qt_print.h"
#include "records/carte_detail.h"
#include "records/record_from_row.h"
#include "records/row_cells.h"
#include "test_moment.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
using records::Conversion;
using records::PageMapLine;
using records::RowRecord;

namespace {

using recordstest::kMoment;

// The image record's columns of the show grid.
bool imageColumn(int32_t column) {
    return column >= 22 && column <= 33;
}

QString cellOf(const std::vector<records::CellValue>& row, int32_t column) {
    const auto it = std::find_if(row.begin(), row.end(), [column](const records::CellValue& c) {
        return c.column == column;
    });
    return it == row.end() ? u"<none>"_s : it->text;
}

// The show's FTP port keeps only its number (see PortKeepsItsNumber).
constexpr int32_t kPortColumn = 38;

// A line whose cell is its field's text unchanged, both ways.
bool textLine(const PageMapLine& l) {
    return l.conversion == Conversion::Text && l.field != nullptr && l.column > 0 &&
           l.column != kPortColumn;
}

// A text that fits the line's field and tells its column.
QString valueFor(const PageMapLine& l) {
    return u"v%1é"_s.arg(l.column).left(l.field->width);
}

// Every text line of a page: its cell reaches its field at the save, and the field comes back to
// the same cell at the fill.
TEST(PageMap, TextLinesGoToTheirFieldAndBack) {
    for (const int16_t page : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(page);
        const int columns = page == 0 ? 38 : 34;
        QStringList cells(columns);
        int textLines = 0;
        for (const PageMapLine& l : records::pageMap(page)) {
            if (textLine(l)) {
                cells[l.column - 1] = valueFor(l);
                ++textLines;
            }
        }
        EXPECT_GT(textLines, 15);
        db::TBtrBuf043 show;
        db::TBtrBuf044 episode;
        db::TBtrBuf045 image;
        if (page == 0) {
            EXPECT_TRUE(
                records::recordFromRow(RowRecord::Show, cells, {}, show, kMoment).errors.empty());
            EXPECT_TRUE(records::recordFromRow(RowRecord::ShowImage, cells, {}, image, kMoment)
                            .errors.empty());
        } else {
            EXPECT_TRUE(records::recordFromRow(RowRecord::Episode, cells, {}, episode, kMoment)
                            .errors.empty());
        }
        const auto row = page == 0 ? records::showRowCells(show, image, records::ImageRecord::Found)
                                   : records::episodeRowCells(episode, nullptr);
        for (const PageMapLine& l : records::pageMap(page)) {
            if (!textLine(l)) {
                continue;
            }
            SCOPED_TRACE(l.order);
            const db::RecordBuffer& record =
                page == 1               ? static_cast<const db::RecordBuffer&>(episode)
                : imageColumn(l.column) ? static_cast<const db::RecordBuffer&>(image)
                                        : static_cast<const db::RecordBuffer&>(show);
            EXPECT_EQ(record.text(*l.field).trimmed(), valueFor(l));
            EXPECT_EQ(cellOf(row, l.column).trimmed(), valueFor(l));
        }
    }
}

TEST(PageMap, PortKeepsItsNumber) {
    QStringList cells(38);
    cells[kPortColumn - 1] = u"2121 ftp"_s;
    db::TBtrBuf043 show;
    static_cast<void>(records::recordFromRow(RowRecord::Show, cells, {}, show, kMoment));
    EXPECT_EQ(cellOf(records::showRowCells(show, db::TBtrBuf045(), records::ImageRecord::Missing),
                     kPortColumn),
              u"2121"_s);
}

// Each page control shows one column, and each line's column is one the grid has.
TEST(PageMap, ColumnsAreShownOnceAndTextBoxesHoldTheirField) {
    for (const int16_t page : {int16_t{0}, int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE(page);
        QSet<int16_t> seen;
        for (const PageMapLine& l : records::pageMap(page)) {
            if (l.column == 0) {
                continue;
            }
            EXPECT_FALSE(seen.contains(l.column)) << l.column;
            seen.insert(l.column);
            EXPECT_LE(l.column, page == 0 ? 38 : 34);
            if (l.conversion == Conversion::Text && l.field != nullptr &&
                l.field->type == db::FieldType::Text) {
                EXPECT_EQ(records::textFieldWidth(l), l.field->width);
            }
        }
        EXPECT_EQ(seen.isEmpty(), page == 2) << "only pages 0 and 1 have a map";
    }
}

} // namespace
