#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

namespace Lib_Data_BTRieve {
struct Field;
}

// The one map between the page controls and the grid columns of the show page (0) and the
// episode page (1), in the order in which a page is filled. Showing a row, saving a page and the
// record commands all read it.
namespace records {

// The kind of page control a line fills; the line's index picks the element of the page's array
// of that kind (TexteEmission or TexteArticle for Text, and so on).
enum class ControlKind : uint8_t {
    Text,
    RichText,
    CheckBox,
    List,
    Date,
    Time,
    Option,
    SliderVertical,
    SliderHorizontal,
    NoControl, // not a control: a step of the fill, or a column not shown on the page
};

// How a cell becomes the control's value.
enum class Conversion : uint8_t {
    Text,            // the cell's text unchanged
    Tick,            // ticked when the cell is "1" exactly, else unticked
    Number,          // the number the cell begins with, rounded half to even
    ListOrDefault,   // list index from the number, errors ignored, `defaultItem` when none chosen
    List,            // list index from the number, errors logged
    ListQuiet,       // list index from the number, errors ignored
    DateOrNow,       // now when the cell is empty, else its "YYYYMMDD" day
    TimeOfDay,       // today with the cell's "hhmmss" time of day
    DefaultPattern,  // the options window's default pattern when the cell is empty
    DateGmt,         // not from the grid: the GMT text rebuilt from the two pickers
    Sound,           // not from the grid: the sound panel refreshed from the sound file
    LastPublication, // columns 32 and 33 as one date and time text, empty without a date
    NotShown,        // the column is not shown on the page
};

struct PageMapLine {
    int16_t order;                        // 0 for a column not shown
    int16_t column;                       // 0 for a step that reads no column
    const Lib_Data_BTRieve::Field* field; // nullptr for a step or the track title
    ControlKind control;
    int16_t index;
    Conversion conversion;
    int16_t defaultItem = -1; // the list item chosen when the list ends with none
};

// The lines of page 0 (shows) or 1 (episodes); empty for any other page.
std::span<const PageMapLine> pageMap(int16_t page);

// The cell texts of the row last shown on page 0 or 1, column 1 first (index 0), so that a save
// can tell whether the row changed under the page.
QStringList& shownCells(int16_t page);

// The most characters a text box or rich text box of the page holds: the width of the text field
// it shows; 0 for a line that pairs no control with a text field.
int32_t textFieldWidth(const PageMapLine& line);

// Time of day of an "hhmmss" cell in seconds after midnight: each pair read as a number, a value
// past its unit's range carried into the next one, whole days dropped; blank is midnight.
int32_t timeCellSeconds(const QString& cell);

} // namespace records
