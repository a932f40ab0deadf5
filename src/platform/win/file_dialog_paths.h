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

} // namespace platform::win
