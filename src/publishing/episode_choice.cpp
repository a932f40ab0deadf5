// Which episode a request publishes: the match, the "N" flags of the episode and its show, and
// the publication modes.
#include "publishing/episode_choice.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

// Compared exactly with the stored flag: "n", "N " or an empty field does not refuse.
const QString kRefused = u"N"_s;

bool namesEpisode(const PublicationRequest& request) {
    return !request.episodeCode.trimmed().isEmpty();
}

} // namespace

// Only text that fails to read as a number falls back to AtSetDate; "3" or "-1" reads well and
// gives Unstamped, which does publish.
PublicationMode publicationModeOf(const QString& field) {
    const QString text = field.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        return PublicationMode::AtSetDate;
    }
    switch (value) {
    case 0:
        return PublicationMode::AtSetDate;
    case 1:
        return PublicationMode::FirstBroadcast;
    case 2:
        return PublicationMode::EachBroadcast;
    default:
        return PublicationMode::Unstamped;
    }
}

bool matchesRequest(const PublicationRequest& request, const EpisodeFacts& episode) {
    // The track form is tested first, so an episode code in such a request plays no part in the
    // match.
    if (request.form == PublicationRequest::Form::Track) {
        return episode.songId == request.songCode;
    }
    // Trimming only decides whether a code was given. A code of " 12" therefore names an episode,
    // yet matches only an id stored with the same space.
    if (namesEpisode(request)) {
        return episode.id == request.episodeCode;
    }
    return episode.showId == request.showCode;
}

std::optional<QString> episodeRefusalLine(const PublicationRequest& request,
                                          const EpisodeFacts& episode) {
    if (episode.publish != kRefused) {
        return std::nullopt;
    }
    // The refused episode's own id follows the code that the request used: a request for show 7
    // that meets episode 12 gives "UDP: EmissionId: 7 |Article: 12 |Publier: N".
    const QString tail = u" |Article: "_s + episode.id + u" |Publier: N"_s;
    if (request.form == PublicationRequest::Form::Track) {
        return u"UDP: SongId: "_s + request.songCode + tail;
    }
    if (namesEpisode(request)) {
        return u"UDP: ArticleId: "_s + request.episodeCode + tail;
    }
    return u"UDP: EmissionId: "_s + request.showCode + tail;
}

bool modeAllows(PublicationMode mode, const QString& stampedDate) {
    switch (mode) {
    case PublicationMode::AtSetDate:
        return false;
    case PublicationMode::FirstBroadcast:
        // Any text other than spaces counts as a stamp; the date is not parsed, so even an
        // unreadable one blocks a further publication.
        return stampedDate.trimmed().isEmpty();
    case PublicationMode::EachBroadcast:
    case PublicationMode::Unstamped:
        return true;
    }
    // Reached only by a value outside the four modes, which is refused.
    return false;
}

// FirstBroadcast depends on this stamp, since a filled date is what makes modeAllows refuse the
// next request.
bool modeStamps(PublicationMode mode) {
    return mode == PublicationMode::FirstBroadcast || mode == PublicationMode::EachBroadcast;
}

// Takes the show's flag apart from EpisodeFacts, which holds only the episode's own, and its line
// carries the request's code without the id of the episode found.
std::optional<QString> showRefusalLine(const PublicationRequest& request,
                                       const QString& showPublish) {
    if (showPublish != kRefused) {
        return std::nullopt;
    }
    if (request.form == PublicationRequest::Form::Track) {
        return u"UDP: SongId: "_s + request.songCode + u" |Emission: Publier: N"_s;
    }
    if (namesEpisode(request)) {
        return u"UDP: ArticleId: "_s + request.episodeCode + u" |Article: Publier: N"_s;
    }
    return u"UDP: EmissionId: "_s + request.showCode + u" |Article: Publier: N"_s;
}

} // namespace publishing
