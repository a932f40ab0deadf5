#pragma once

#include <QString>
#include <cstdint>

#include "common/date_vb.h"
#include "common/observer_seam.h"

namespace publishing {

// The procedure that takes a request in, the listener's label change: the reports of the request's
// publication and uploads carry its name.
inline const QString kArrivalProcedure = QStringLiteral("FrmSetup:LabelDataArrivalUDP_Change");

// What an accepted request asks of the publication pipeline: one episode of the database, found
// through the song of an on-air track or through a show code and an episode code. The text that
// stood in the listener's label is not used again.
struct PublicationRequest {
    enum class Form { Track, ShowEpisode };
    Form form = Form::Track;
    // The base of every database call of the request (station 1).
    int16_t NoZone = 0;
    // Taken once, when the request goes to the pipeline.
    common::DateVb time;
    // Track form: the song code and the track's sound, from the per-track INI file.
    QString songCode;
    QString trackSound;
    // Show/episode form: the episode code is empty when the request names none.
    QString showCode;
    QString episodeCode;
};

// Runs the publication pipeline and the uploads of one accepted request, and returns when the
// request has ended. The request runner calls it from the event loop, never nested.
void publishEpisode(const PublicationRequest& request);

// Runs of the pipeline, as tests see them: while a guard watches, the pipeline runs nothing else.
struct PublishEpisodeTag;
using PublishEpisodeObserver = common::ObserverSeam<PublishEpisodeTag, const PublicationRequest&>;

} // namespace publishing
