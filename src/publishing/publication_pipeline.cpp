// The publication pipeline of one request: the episode, its stamps, its sound, the show image and
// the feed file, then the uploads.
#include "publishing/publication_request.h"

namespace publishing {

void publishEpisode(const PublicationRequest& request) {
    if (PublishEpisodeObserver::observed()) {
        PublishEpisodeObserver::notify(request);
        return;
    }
    // TODO(publishing): the pipeline's steps.
}

} // namespace publishing
