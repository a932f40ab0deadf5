#pragma once

#include <cstdint>

class Frm_Main;
class QObject;
class QWidget;

// The page controls that the page map's lines name, on the main window.
namespace records {

struct PageMapLine;

// The control of `line` on `main`'s page `page`; nullptr for a line without a control.
QWidget* controlOf(Frm_Main& main, int16_t page, const PageMapLine& line);

// Limits every text box and rich text box of both pages to its field's width; a paste that does
// not fit is refused with a message. `owner` ends the messages when it goes.
void limitTextLengths(Frm_Main& main, QObject* owner);

} // namespace records
