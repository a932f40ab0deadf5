#pragma once

#include <QString>
#include <QStringList>

namespace publishing {

// What the upload stage will find: each file present and not empty, or for the sound at least one
// queued sound.
struct ReadinessInputs {
    QString soundPath;
    bool soundFile = false;
    qsizetype queuedSounds = 0;
    QString dataPath;
    bool dataFile = false;
    QString imagePath;
    bool imageFile = false;
};

struct Readiness {
    bool sound = false;
    bool data = false;
    bool image = false;
    // One "File not found" line per file that is not ready, sound, feed, image in that order.
    QStringList lines;
};

[[nodiscard]] Readiness readinessOf(const ReadinessInputs& in);

} // namespace publishing
