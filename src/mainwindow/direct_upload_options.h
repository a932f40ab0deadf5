#pragma once

#include <QString>

namespace mainwindow {

// The options window's settings of the direct upload of an on-air track, as its boxes hold them
// now (the options window is loaded on first use).
struct DirectUploadOptions {
    // "EnvoiDirectFormatSon": the converted sound's name pattern.
    QString pattern;
    // The episodes' podcast format, whose extension the name builder gives a built name.
    QString podcastFormat;
    // The station's web site and name.
    QString webSite;
    QString stationName;
};

[[nodiscard]] DirectUploadOptions directUploadOptions();

} // namespace mainwindow
