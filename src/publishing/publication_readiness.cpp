// Whether the sound, the feed file and the show image are ready to send.
#include "publishing/publication_readiness.h"

using namespace Qt::StringLiterals;

namespace publishing {

Readiness readinessOf(const ReadinessInputs& in) {
    Readiness r;
    r.sound = in.soundFile || in.queuedSounds > 0;
    r.data = in.dataFile;
    r.image = in.imageFile;
    if (!r.sound) {
        r.lines << u"UDP: Sound: File not found: "_s + in.soundPath;
    }
    if (!r.data) {
        r.lines << u"UDP: XML: File not found: "_s + in.dataPath;
    }
    if (!r.image) {
        r.lines << u"UDP: JPG: File not found: "_s + in.imagePath;
    }
    return r;
}

} // namespace publishing
