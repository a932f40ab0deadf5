#include "publishing/upload_history.h"

#include <vector>

#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_texte.h"
#include "publishing/remote_path.h"

using namespace Qt::StringLiterals;

namespace publishing {
namespace {

const QString kCreation = u"DateCreation"_s;
const QString kModification = u"DateModification"_s;
const QString kPicture = u"YYYYMMDDhhmmss"_s;
// Our own section: its name cannot be a song code.
const QString kFailedSends = u"Feedmill failed sends"_s;
const QString kFailed = u"1"_s;

// The folder as the server reaches it, with its final "/": a run of separators is one, as the
// session's path to the folder takes it, servers that take "\" take it as a separator, and a "."
// part names the folder it is in. Two spellings of one folder must not keep two failure records;
// two folders read as one only send a file once more than needed. A ".." part is kept: where it
// leads is the server's to say.
QString folderKeyOf(const QString& folder) {
    QString out;
    out.reserve(folder.size() + 1);
    for (const QChar c : folder) {
        const bool separator = c == u'/' || c == u'\\';
        if (!separator) {
            out += c;
        } else if (!out.endsWith(u'/')) {
            out += u'/';
        }
    }
    QStringList parts = out.split(u'/');
    if (parts.removeAll(u"."_s) > 0) {
        const bool fromRoot = out.startsWith(u'/');
        out = parts.join(u'/');
        if (fromRoot && !out.startsWith(u'/')) {
            out.prepend(u'/');
        }
    }
    return withFinalSlash(out);
}

QString keyOf(const UploadHistory::SendTarget& target, UploadHistory::FeedFile file,
              const QString& folderKey) {
    QString key = target.server.trimmed().toLower() + u':' + QString::number(target.port) + u'|' +
                  target.user.trimmed() + u'|' + folderKey + u'|' + target.showCode.trimmed() +
                  (file == UploadHistory::FeedFile::Image ? u" image"_s : u" data"_s);
    // A key ends at the first "=" as the file is read, and at a line's end.
    for (QChar& c : key) {
        if (c == u'=' || c.unicode() < 32) {
            c = u'_';
        }
    }
    return key;
}

QString keyOf(const UploadHistory::SendTarget& target, UploadHistory::FeedFile file) {
    return keyOf(target, file, folderKeyOf(target.folder));
}

// The key an earlier version wrote, the folder as written: a failure it recorded under a folder
// written "/a//b/" or "\a\b" still counts. Empty when it is the key itself.
QString writtenKeyOf(const UploadHistory::SendTarget& target, UploadHistory::FeedFile file) {
    const QString written = keyOf(target, file, withFinalSlash(target.folder));
    return written == keyOf(target, file) ? QString() : written;
}

} // namespace

SoundDates UploadHistory::stored(const QString& songCode) const {
    return {Lib_Main::LectureIni(path_, songCode, kCreation, QString()),
            Lib_Main::LectureIni(path_, songCode, kModification, QString())};
}

bool UploadHistory::record(const QString& songCode, const SoundDates& sent) const {
    const std::vector<platform::win::profile::ProfileEntry> keys{
        {kCreation, sent.creation}, {kModification, sent.modification}};
    return Lib_Main::writeIniKeys(path_, songCode, keys);
}

bool UploadHistory::lastSendFailed(const SendTarget& target, FeedFile file) const {
    const QString written = writtenKeyOf(target, file);
    return Lib_Main::LectureIni(path_, kFailedSends, keyOf(target, file), QString()) == kFailed ||
           (!written.isEmpty() &&
            Lib_Main::LectureIni(path_, kFailedSends, written, QString()) == kFailed);
}

bool UploadHistory::recordSend(const SendTarget& target, FeedFile file, bool reached) const {
    if (lastSendFailed(target, file) == !reached) {
        return true;
    }
    // A send that reached the server clears the earlier version's record too.
    const QString written = writtenKeyOf(target, file);
    if (reached && !written.isEmpty() &&
        Lib_Main::LectureIni(path_, kFailedSends, written, QString()) == kFailed &&
        !Lib_Main::EcritureIni(path_, kFailedSends, written, u"0"_s)) {
        return false;
    }
    return Lib_Main::EcritureIni(path_, kFailedSends, keyOf(target, file),
                                 reached ? u"0"_s : kFailed);
}

SoundDates datesOfFile(const QString& path) {
    Lib_Public::TInformationsFichier infos;
    Lib_Public::InformationsFichier(path, infos, false, false);
    return {Lib_Public::Date2StringEx(infos.DateCreation, kPicture),
            Lib_Public::Date2StringEx(infos.DateModification, kPicture)};
}

} // namespace publishing
