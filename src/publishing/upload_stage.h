#pragma once

#include <QString>
#include <cstdint>

#include "common/observer_seam.h"
#include "publishing/upload_list.h"

namespace publishing {

// What the publication prepared for one request, as the upload stage sends it. The FTP settings
// and the remote folder are the feed record's (`PbTFlux`), which the request holds meanwhile.
struct UploadJob {
    // The base of the request's database calls (always 0).
    int16_t NoZone = 0;
    // The upload folder, with its final "\": a queued sound goes to this folder + its name.
    QString uploadFolder;
    // The published episode's sound, the show image and the feed file (XML or HTML), each in
    // the upload folder.
    QString soundPath;
    QString imagePath;
    QString dataPath;
    // Ready: the file exists and is not empty (for the sound: or the queue holds a row).
    bool soundReady = false;
    bool imageReady = false;
    bool dataReady = false;
    // The queue the feed writer filled (`FrmSetup::ListeSonsAUploader(0..2)`, `uploadListOf`):
    // the name each sound takes in the upload folder and on the server, its local file and its
    // song code. A row whose upload path or local file is the sound path carries the published
    // episode's own sound.
    UploadList queue;
    // The key (code) of the published episode, marked once its own sound reached the server.
    QString episodeCode;
};

// Sends the sounds, then the show image, then the feed file to the show's FTP server through the
// publication page, keeping the history of the sounds sent to each server and folder. A sound
// already there unchanged is not sent again. An export feed whose sound did not go is written
// again naming the sound the server holds for that episode, or without it; a feed that cannot be
// (a page) stays back with the image, so that no feed names a sound the server lacks. True when the
// feed file reached the server; false when it was not sent (nothing new to send, a failed transfer,
// a sound that failed, development mode, a session end) and the request's stamps must be put back.
bool runUploadStage(const UploadJob& job);

// How a request's uploads ended: the feed file reached the server, and the published episode's
// own sound did not (its item names an earlier sound the server holds, or is left out), so that
// its stamps go back although the rest of the show was published.
struct UploadOutcome {
    bool feedSent = false;
    bool episodeLeftOut = false;
};
[[nodiscard]] UploadOutcome runUploads(const UploadJob& job);

// Each text the stage shows on the splash, as tests see it: the label holds it when told.
struct UploadSplashTag;
using UploadSplashObserver = common::ObserverSeam<UploadSplashTag, const QString&>;

} // namespace publishing
