#pragma once

#include <QString>
#include <cstdint>

class QWidget;
namespace platform::controls {
class ComboBox;
class TextBox;
} // namespace platform::controls

// The boxes that hold one FTP connection, where the test window and the connection rows read and
// write them: a row of the options window or the show page of the main window.
namespace publishing {

struct FtpFieldBoxes {
    platform::controls::TextBox* server = nullptr;
    platform::controls::TextBox* port = nullptr;
    platform::controls::TextBox* user = nullptr;
    platform::controls::TextBox* password = nullptr;
    platform::controls::TextBox* folder = nullptr;
    platform::controls::ComboBox* mode = nullptr;
    [[nodiscard]] bool complete() const;
};

// The options window when it is loaded. The publishing does not see its frame: it is found
// among the loaded windows.
[[nodiscard]] QWidget* optionsWindow();
// Connection row `row` (0 to 11) of the loaded options window; empty when it is not loaded.
[[nodiscard]] FtpFieldBoxes optionsFtpRow(int16_t row);
// The FTP boxes of the loaded main window's show page; empty when it is not loaded.
[[nodiscard]] FtpFieldBoxes showPageFtpBoxes();

// Writes a text into a box as typing would (its change handler runs), unless the box takes fewer
// characters: then the box keeps its text and the user is told how many it takes. Nothing is cut.
void writeField(platform::controls::TextBox* box, const QString& text);

} // namespace publishing
