#pragma once

#include <QLabel>
#include <QString>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "common/twips.h"

class QWidget;

namespace platform::win {
struct FileDialogRequest;
}

namespace common {

namespace twips {
// The borders and caption around a window's client area, as the system's forms count them in
// their outer size (themed captions are taller).
inline constexpr int kNonClientWidth = 90;
inline constexpr int kNonClientHeight = 360;
inline constexpr int kNonClientHeightThemes = 495;
int nonClientHeight();
// A window's outer height: its client height plus the caption and borders.
int outerHeight(const QWidget* window);
} // namespace twips

// A label that takes the size of its text whenever its text or font changes.
class AutoSizeLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setText(const QString& text) {
        QLabel::setText(text);
        adjustSize();
    }
    void setFont(const QFont& font) {
        QLabel::setFont(font);
        adjustSize();
    }
};

// The topmost mark of a window ("", "1", "0", "-1"), kept in its "Tag" property.
QString tag(const QWidget* window);
void setTag(QWidget* window, const QString& value);
// A window's name in the positions file: its object name, else its class name.
QString windowName(const QWidget* window);
// Makes a window topmost or not, keeping it shown when it was.
void setTopmost(QWidget* window, bool onTop);
// The main window ("Frm_Main") when it is loaded.
QWidget* mainWindow();
// A window of fixed border keeps its size: a maximised or full-screen state, asked by the window
// system or a caller, is undone at once (a window manager may offer it despite the fixed size).
void refuseMaximize(QWidget* window);

} // namespace common

namespace Lib_Public {

// Restores a window's Left and Top from the positions file, then pulls back a position that
// lies off the screen. An empty prefix gives keys "<window>_Left" and "<window>_Top".
void PositionFeuille(QWidget* window, const QString& prefix);
// Writes the window's Left, then its Top, into the positions file.
void PositionFeuilleSauvegarde(QWidget* window, const QString& prefix);
// PositionFeuille for a window whose position was saved; one never saved opens, the first time
// it shows, centred on the main window (its screen's corner covers the fields needed next), or
// where it hides least of the fields that called it (common::placeClearOf).
void restoreOrCenterPosition(QWidget* window, const QString& prefix);

// Topmost (Tag "1") or not topmost (Tag "0").
void AfficherAuDessus(QWidget* window, bool onTop);
// True when a box opens: every visible window marked "1" loses its topmost state and is marked
// "-1". False when it has closed: every window marked "-1" is made topmost again.
void AfficherMessageBoxOuInputBox(bool opening);

// The standard message box with the message and the title trimmed; its answer code (vbYes...),
// 0 when the box cannot be shown.
[[nodiscard]] int32_t Question(const QString& message, QWidget* window, int32_t style,
                               const QString& title);

// The hourglass on a window, then pending events are processed once.
void SablierOn(QWidget* window);
// The default pointer back; no events are processed.
void SablierOff(QWidget* window);

// Shows or hides the desktop's task bar and desktop window. The desktop environment owns them
// here and has no window of those classes for the program to find: nothing happens.
void AfficherBarreDeTache(bool show);
void AfficherBureau(bool show);

// The hand pointer (when `main`) and the tooltip on member `index` of a control array, or on
// members 0 to count - 1 for index -1. A missing member is a null pointer and is skipped.
void SettingsPointer(std::span<QWidget* const> members, const QString& infobulle, bool main,
                     int16_t index);
template <typename Controles>
requires(!std::convertible_to<const Controles&, std::span<QWidget* const>>) void SettingsPointer(
    const Controles& members, const QString& infobulle, bool main, int16_t index) {
    const std::vector<QWidget*> v(std::begin(members), std::end(members));
    SettingsPointer(std::span<QWidget* const>(v), infobulle, main, index);
}

// The open-file dialog started on the given file (or on the local folder of base 0); `dialogue`
// holds the dialog's properties before and after. The chosen path, "*" when the user cancels,
// empty after any other failure.
[[nodiscard]] QString SelectionFichier(const QString& file, const QString& filter, QWidget* window,
                                       platform::win::FileDialogRequest& dialogue);

} // namespace Lib_Public
