/*
 * Works out local paths and names by text alone; only trackPicture looks at what exists, through
 * the caller's callback. A pattern-built name goes through withoutBuiltExtension before
 * podcastSoundFiles adds the track's own extension.
 */
#include "publishing/podcast_names.h"

#include "common/lib_public_chemins.h"
#include "common/vb_text.h"
#include "sound/nom_fichier_son.h"

using namespace Qt::StringLiterals;

namespace publishing {

namespace {

// The title of a bare file name: what stands before its last point.
QString titleOf(const QString& name) {
    const qsizetype point = name.lastIndexOf(u'.');
    return point < 0 ? name : name.left(point);
}

} // namespace

PodcastSoundFiles podcastSoundFiles(const QString& soundFolder, const QString& name,
                                    const QString& format) {
    PodcastSoundFiles files;
    files.format = sound::cleanInsertedValue(common::trimBlanks(format).toLower());
    // The point before the extension is added below.
    while (files.format.startsWith(u'.')) {
        files.format.remove(0, 1);
    }
    // Tested after the points are gone, so that a format of "." also falls back to mp3.
    if (common::trimBlanks(files.format).isEmpty()) {
        files.format = u"mp3"_s;
    }
    const QString extension = u"."_s + files.format;
    // With mp3, "show.MP3" stays as it is and "show.v2" becomes "show.v2.mp3".
    const QString targetName =
        name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
    files.target = soundFolder + targetName;
    const QString title = titleOf(name);
    files.workingCopy = soundFolder + title + u".mp2"_s;
    // Source and target of a conversion must differ: "show" in mp2 would give "show.mp2" twice, so
    // the copy becomes "show_source.mp2". Letter case is ignored, as Windows paths do.
    if (files.workingCopy.compare(files.target, Qt::CaseInsensitive) == 0) {
        files.workingCopy = soundFolder + title + u"_source.mp2"_s;
    }
    return files;
}

QString withoutBuiltExtension(const QString& name, const QString& builtFormat) {
    const QString extension = u"."_s + common::trimBlanks(builtFormat);
    // A blank format leaves only "." and strips nothing; a name that is just ".mp3" is kept rather
    // than emptied.
    if (extension.size() > 1 && name.size() > extension.size() &&
        name.endsWith(extension, Qt::CaseInsensitive)) {
        return name.left(name.size() - extension.size());
    }
    return name;
}

bool takesMp3Tags(const QString& format) {
    return format == u"mp3"_s || format == u"mp2"_s;
}

QString trackPicture(const QString& sharedFolder, const QString& trackCode,
                     const std::function<bool(const QString&)>& exists) {
    // Checked before the code joins the path; ".." is refused anywhere, even inside "a..b".
    if (trackCode.contains(u'\\') || trackCode.contains(u'/') || trackCode.contains(u':') ||
        trackCode.contains(u".."_s)) {
        return {};
    }
    const QString folder = Lib_Public::CheckRep(sharedFolder + u"Image\\Morceau\\"_s);
    for (const QString& extension : {u".jpg"_s, u".bmp"_s}) {
        const QString path = folder + trackCode + extension;
        if (exists(path)) {
            return path;
        }
    }
    return {};
}

} // namespace publishing
