#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// What the on-air system's per-track INI file tells the automatic podcast of one track. The file
// belongs to the on-air system: it is only read.
namespace publishing {

struct TrackSettings {
    // "CodeMorceau": the track code.
    QString trackCode;
    // "FichierSon": the full path of the track's sound, the conversion's source.
    QString sourceSound;
    // "FTP": the account. The password goes only to the page's password box and the session.
    QString server;
    QString user;
    QString password;
    int32_t port = 21;
    int32_t connectionMode = 0;
    // "Son": the name, remote folder and conversion format of the converted sound.
    QString soundName;
    QString remoteFolder;
    QString format;
    int32_t frequency = 44100;
    int32_t bitRate = 128;
    // "Image" and "XML": any non-blank value sends the picture, the feed.
    QString pictureSwitch;
    QString feedSwitch;
    QString feedTitle;
    QString feedDescription;
    // Keys whose number lies outside 32 bits: their value stays 0, and the caller reports an
    // overflow for each.
    QStringList overflowingKeys;
};

// Reads every key with its default; numbers are read as leading numbers (0 when the value does
// not start with one). A missing file gives the defaults everywhere.
[[nodiscard]] TrackSettings readTrackSettings(const QString& iniPath);

} // namespace publishing
