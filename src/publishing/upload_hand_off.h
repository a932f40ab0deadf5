#pragma once

#include <QString>

#include "common/observer_seam.h"
#include "publishing/publication_names.h"
#include "publishing/upload_stage.h"

namespace publishing {

// The stamps an episode and its show had before a request stamped them, and the stamp the
// request gave: enough to put them back when nothing was published.
struct StampBackup {
    QString episodeCode;
    QString showCode;
    QString episodeDate;
    QString episodeTime;
    QString showDate;
    QString showTime;
    PublicationStamp given;

    bool operator==(const StampBackup&) const = default;
};

// What the pipeline hands to the upload stage: the job it sends (the queue as
// `ListeSonsAUploader(0..2)` holds it; the FTP settings and the remote folder stay in the feed
// record `PbTFlux`, held until the request's end), and the stamps to put back. The upload stage
// sets `feedSent` when the feed file reached the server, and `episodeLeftOut` when the feed went
// without the published episode's own new sound.
struct UploadHandOff {
    UploadJob job;
    StampBackup previousStamps;
    bool feedSent = false;
    bool episodeLeftOut = false;
};

// Hands the prepared files to the upload stage; true when the feed file reached the server.
[[nodiscard]] bool handToUpload(UploadHandOff& handOff);

// The hand-off as tests see it: while a guard watches, the guard's observer is the upload stage
// and answers through `feedSent`.
struct UploadHandOffTag;
using UploadHandOffObserver = common::ObserverSeam<UploadHandOffTag, UploadHandOff&>;

} // namespace publishing
