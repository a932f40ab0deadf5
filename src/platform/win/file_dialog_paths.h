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

// What a file dialog is for.
enum class DialogPurpose { OpenFile, SaveFile, Folder };

// What a file dialog does with the name in its name box when the user presses Enter or its Open
// or Save button. The common dialog reads a path in the suite's world and says in that world why
// it refuses one: the native path the drive map gives never shows.
struct TypedNameStep {
    enum class Kind {
        LeaveToDialog, // Qt's dialog reads it as it does (a bare name, a pattern, nothing)
        Take,          // the dialog's answer is `native`
        EnterFolder,   // the dialog shows the folder `native` and empties its name box
        AskReplace,    // `text` asks whether the existing file `native` is to be replaced
        Refuse,        // `text` says why; the dialog stays open with the name as typed
    };
    Kind kind = Kind::LeaveToDialog;
    QString native;
    QString text;
};
// `shownFolder` is the native folder the dialog shows; `askBeforeReplacing` is the save dialog's
// question about an existing file.
[[nodiscard]] TypedNameStep weighTypedName(const QString& typed, const QString& shownFolder,
                                           DialogPurpose purpose, bool askBeforeReplacing);

// The folder a file dialog opens on for a folder of the suite's world ("C:\Sons\", may be
// empty): its native folder when it exists, else drive C:'s, else the first drive that exists,
// never the machine's list of its own places.
[[nodiscard]] QString startFolderForDialog(const QString& windowsFolder);

// Qt's dialog turns its Open or Save button off for a name it cannot find from the folder shown:
// a drive path or a path with folders typed in the name box keeps the button on, since the
// dialog then takes it or says why not.
void acceptTypedDrivePaths(QFileDialog& dialog);

} // namespace platform::win
