#pragma once

namespace platform::controls {

// The windows were laid out for the fonts of the system they were designed on. Each of those
// names is mapped once to a font Debian ships with the same (or the closest) widths, and the
// application's default font becomes the design's "MS Sans Serif" 8.25, so that captions fit
// the controls sized for them. Call once, after the application object exists.
void installDesignFonts();
// Gives the application back the font it had before `installDesignFonts` (tests start each on
// the same font, whatever ran before).
void resetDesignFonts();

// Loads Qt's own French texts (file dialogs, standard buttons, context menus) once; false when
// Debian's translation file cannot be found or read, and the dialogs then stay in English.
bool installFrenchTranslation();

} // namespace platform::controls
