#pragma once

#include <QList>
#include <QString>

namespace platform::win {

// The system keeps Windows path texts ("D:\Tarvik\Data\") as the suite writes them; this map is
// the only place that knows where a drive letter lies on this machine.

// Native folder of a drive letter ('C'), without trailing slash: TARVIK_DRIVE_<L>, else
// TARVIK_ROOT/<l>; 'Z' is "/".
QString driveFolder(QChar letter);
// Native path of a Windows path. Each existing component is matched without regard to case when
// the exact name is missing; the missing rest keeps the case it was given. A path already native
// (starting with "/") is returned as it stands; UNC paths go through the [Shares] table.
QString toNativePath(const QString& windowsPath);
// Forgets the folder listings kept for matching components without regard to case (they are
// checked against their folder's times at each use; this drops them outright).
void forgetFolderListings();
// While one lives, every listing taken is kept, however many folders and however lately they
// changed (one is still dropped when its folder's times change): for a piece of work that looks
// many paths up and writes no file, such as a page built in memory.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};
// Windows path of a native path: the drive whose folder holds it, else "Z:".
QString fromNativePath(const QString& nativePath);
// The program folder as a Windows path with its trailing "\": TARVIK_PROGRAM_FOLDER, else the
// executable's folder through the drive map.
QString programFolder();
// True only when TARVIK_DEVELOPMENT_MODE is "1".
bool developmentMode();
// The running program as a Windows path through the drive map ("Z:\usr\lib\feedmill\feedmill"
// when it lies outside every drive): what a shortcut starts and the log names.
QString executablePath();
// Name of the executable without extension ("feedmill").
QString executableTitle();

// One UNC share of the [Shares] table in C:\Windows\Registry\Shares.ini ("HOST\share=D:\x").
struct ConfiguredShare {
    QString host;
    QString name;
    QString path; // Windows path of the folder the share stands for, as written
};
// Every entry of the table, in file order; none when the file or section is missing.
QList<ConfiguredShare> configuredShares();

} // namespace platform::win
