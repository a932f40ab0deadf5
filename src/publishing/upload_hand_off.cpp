// The hand-off from the pipeline to the upload stage.
#include "publishing/upload_hand_off.h"

#include "publishing/upload_stage.h"

namespace publishing {

bool handToUpload(UploadHandOff& handOff) {
    handOff.feedSent = false;
    if (UploadHandOffObserver::observed()) {
        UploadHandOffObserver::notify(handOff);
        return handOff.feedSent;
    }
    const UploadJob job{.NoZone = 0,
                        .uploadFolder = handOff.uploadFolder,
                        .soundPath = handOff.soundPath,
                        .imagePath = handOff.imagePath,
                        .dataPath = handOff.dataPath,
                        .soundReady = handOff.soundReady,
                        .imageReady = handOff.imageReady,
                        .dataReady = handOff.dataReady,
                        .queue = handOff.queue,
                        .episodeCode = handOff.episodeKey};
    handOff.feedSent = runUploadStage(job);
    return handOff.feedSent;
}

} // namespace publishing
