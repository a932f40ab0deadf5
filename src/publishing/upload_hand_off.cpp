// The hand-off from the pipeline to the upload stage.
#include "publishing/upload_hand_off.h"

namespace publishing {

bool handToUpload(UploadHandOff& handOff) {
    handOff.feedSent = false;
    handOff.episodeLeftOut = false;
    if (UploadHandOffObserver::observed()) {
        UploadHandOffObserver::notify(handOff);
        return handOff.feedSent;
    }
    const UploadOutcome outcome = runUploads(handOff.job);
    handOff.feedSent = outcome.feedSent;
    handOff.episodeLeftOut = outcome.episodeLeftOut;
    return handOff.feedSent;
}

} // namespace publishing
