#pragma once

#include <QString>
#include <functional>

// The local files of one automatic podcast: the converted sound, its working copy and the
// track's picture. Names that come from the per-track file stay in their folders.
namespace publishing {

struct PodcastSoundFiles {
    // The conversion format as the converter takes it: lower case, cleaned, "mp3" when blank.
    QString format;
    // Local sound folder, name, and the format's extension unless the name ends with it already.
    QString target;
    // Local sound folder, the name's title and ".mp2"; "_source" after the title when that is
    // the target itself.
    QString workingCopy;
};

// The files of a sound named `name` (already cleaned) converted to `format` in `soundFolder`
// (which ends with "\").
[[nodiscard]] PodcastSoundFiles podcastSoundFiles(const QString& soundFolder, const QString& name,
                                                  const QString& format);

// A name that the pattern built, without the extension of the episodes' podcast format that the
// name builder gave it, so that the track's own format gives the extension ("x.mp3" with "mp3"
// gives "x"; a name ending otherwise is kept).
[[nodiscard]] QString withoutBuiltExtension(const QString& name, const QString& builtFormat);

// True for a format whose files carry the MP3 tags that the tag editor writes.
[[nodiscard]] bool takesMp3Tags(const QString& format);

// The track's picture in the shared folder's "Image\Morceau\", ".jpg" before ".bmp", as
// `exists` finds them; empty when there is none, or when the track code could lead out of that
// folder.
[[nodiscard]] QString trackPicture(const QString& sharedFolder, const QString& trackCode,
                                   const std::function<bool(const QString&)>& exists);

} // namespace publishing
