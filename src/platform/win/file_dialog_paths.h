#pragma once

#include <QString>
#include <QtGlobal>

class QFileDialog;

namespace platform::win {

// A file's size as the suite's file dialogs show it: whole kilo-octets, rounded up, with the
// French thousands separator ("1 206 Ko"); an empty file is "0 Ko".
[[nodiscard]] QString fileSizeInKo(qint64 bytes);

// A native folder as the suite names it: its drive path ("C:\Tarvik\Sons", "C:\" for a drive).
[[nodiscard]] QString suiteFolderText(const QString& nativeFolder);

// Makes an open dialog speak the suite's world: its folder box and the box's list name each
// folder by its drive path, and its side list holds the drives that exist, named "C:\", in
// place of the machine's own places.
void showSuitePaths(QFileDialog& dialog);

// A name typed in a file dialog's name box, as the dialog is to read it: a drive path
// ("C:\Sons perso\plain.wav", "d:/x.mp3") becomes the native path the drive map gives it, as
// every drive path of the program does; any other text (a bare name, a path relative to the
// folder shown) stays as typed.
[[nodiscard]] QString typedNameForDialog(const QString& typed);

// Called as the dialog is accepted: a drive path typed in its name box reaches the dialog as
// its native path. Gives back the text typed when it changed it, so that a dialog that stays
// open (a refused name) can show it again.
[[nodiscard]] QString mapTypedDrivePath(QFileDialog& dialog);
// Puts the typed text back in the name box.
void restoreTypedName(QFileDialog& dialog, const QString& typed);
// Qt's dialog turns its Open or Save button off for a name it cannot find from the folder shown:
// a drive path typed in the name box keeps the button on when the mode takes its file (an
// existing file or folder to open; any name to save into an existing folder).
void acceptTypedDrivePaths(QFileDialog& dialog);

} // namespace platform::win
