// The hand-off from the pipeline to the upload stage.
#include "publishing/upload_hand_off.h"

namespace publishing {

bool handToUpload(UploadHandOff& handOff) {
    handOff.feedSent = false;
    if (UploadHandOffObserver::observed()) {
        UploadHandOffObserver::notify(handOff);
        return handOff.feedSent;
    }
    handOff.feedSent = runUploadStage(handOff.job);
    return handOff.feedSent;
}

} // namespace publishing
