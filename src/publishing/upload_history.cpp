#include "publishing/upload_history.h"

#include <QCryptographicHash>
#include <QFile>
#include <vector>

#include "common/lib_main_infos_fichier.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_texte.h"
#include "feed/flux.h"
#include "mainwindow/frm_main_access.h"
#include "platform/win/paths.h"
#include "publishing/remote_path.h"
#include "sound/frm_main_sound.h"

using namespace Qt::StringLiterals;

namespace publishing {
namespace {

const QString kCreation = u"DateCreation"_s;
const QString kModification = u"DateModification"_s;
const QString kPicture = u"YYYYMMDDhhmmss"_s;
// Our own section: its name cannot be a song code.
const QString kFailedSends = u"Feedmill failed sends"_s;
const QString kFailed = u"1"_s;
// Our own section of the sounds on the servers: a key per target and name, and one per target
// and episode naming the episode's last sent sound.
const QString kSentSounds = u"Feedmill sent sounds"_s;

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

// A key ends at the first "=" as the file is read, and at a line's end.
QString iniKey(QString key) {
    for (QChar& c : key) {
        if (c == u'=' || c.unicode() < 32) {
            c = u'_';
        }
    }
    return key;
}

QString keyOf(const UploadHistory::SendTarget& target, UploadHistory::FeedFile file,
              const QString& folderKey) {
    return iniKey(target.server.trimmed().toLower() + u':' + QString::number(target.port) + u'|' +
                  target.user.trimmed() + u'|' + folderKey + u'|' + target.showCode.trimmed() +
                  (file == UploadHistory::FeedFile::Image ? u" image"_s : u" data"_s));
}

// The folder of a target as the sent sounds key it.
QString soundFolderKey(const UploadHistory::SendTarget& target) {
    return target.server.trimmed().toLower() + u':' + QString::number(target.port) + u'|' +
           target.user.trimmed() + u'|' + folderKeyOf(target.folder) + u'|';
}

// A show's image: "#" starts no file name the feeds give.
QString imageKeyOf(const UploadHistory::SendTarget& target) {
    return iniKey(soundFolderKey(target) + u"#image "_s + target.showCode.trimmed());
}

// "episode|signature": an episode code holds no "|".
QString sentSoundText(const UploadHistory::SentSound& sent) {
    return sent.episode.trimmed() + u'|' + sent.signature;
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

std::optional<UploadHistory::SentSound> UploadHistory::sentSound(const SendTarget& target,
                                                                 const QString& name) const {
    const QString text =
        Lib_Main::LectureIni(path_, kSentSounds, iniKey(soundFolderKey(target) + name), QString());
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0) {
        return std::nullopt;
    }
    return SentSound{text.left(bar), text.mid(bar + 1)};
}

QString UploadHistory::heldName(const SendTarget& target, const QString& episode) const {
    const QString name = Lib_Main::LectureIni(
        path_, kSentSounds, iniKey(soundFolderKey(target) + u'@' + episode.trimmed()), QString());
    if (name.isEmpty()) {
        return {};
    }
    // Another episode's sound sent since under that name took its place.
    const std::optional<SentSound> sent = sentSound(target, name);
    return sent && sent->episode == episode.trimmed() ? name : QString();
}

QString UploadHistory::heldImage(const SendTarget& target) const {
    return Lib_Main::LectureIni(path_, kSentSounds, imageKeyOf(target), QString());
}

bool UploadHistory::recordImage(const SendTarget& target, const QString& name) const {
    return heldImage(target) == name ||
           Lib_Main::EcritureIni(path_, kSentSounds, imageKeyOf(target), name);
}

bool UploadHistory::recordSound(const SendTarget& target, const QString& name,
                                const SentSound& sent) const {
    const QString folder = soundFolderKey(target);
    const std::vector<platform::win::profile::ProfileEntry> keys{
        {iniKey(folder + name), sentSoundText(sent)},
        {iniKey(folder + u'@' + sent.episode.trimmed()), name}};
    return Lib_Main::writeIniKeys(path_, kSentSounds, keys);
}

UploadHistory::SendTarget feedRecordTarget() {
    return {.server = PbTFlux.FTPServeur.trimmed(),
            .port = static_cast<uint16_t>(PbTFlux.FTPNoPort),
            .user = PbTFlux.FTPUser.trimmed(),
            .folder = PbTFlux.FTPDossier,
            .showCode = PbTFlux.IdEmission};
}

QString suiteSoundOf(const QString& songCode) {
    if (songCode.trimmed().isEmpty()) {
        return {};
    }
    const QString folder =
        mainwindow::mainWindow<Frm_MainSound>().DetermineDossierSonTK(songCode, 0);
    return folder.isEmpty() ? QString() : folder + songCode.trimmed() + u".s48"_s;
}

QString soundSignature(const QString& localFile, const QString& uploadFolder,
                       const QString& suiteSound) {
    const QString folder = Lib_Public::CheckRep(uploadFolder);
    const bool madeHere = localFile.startsWith(folder, Qt::CaseInsensitive) &&
                          !localFile.mid(folder.size()).contains(u'\\') && !suiteSound.isEmpty();
    if (madeHere) {
        QFile suite(platform::win::toNativePath(suiteSound));
        if (suite.exists() && suite.size() > 0) {
            return u"S"_s + datesOfFile(suiteSound).modification;
        }
    }
    QFile local(platform::win::toNativePath(localFile));
    if (localFile.trimmed().isEmpty() || !local.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash sum(QCryptographicHash::Sha1);
    if (!sum.addData(&local)) {
        return {};
    }
    return u"H"_s + QString::number(local.size()) + u':' +
           QString::fromLatin1(sum.result().toHex());
}

SoundDates datesOfFile(const QString& path) {
    Lib_Public::TInformationsFichier infos;
    Lib_Public::InformationsFichier(path, infos, false, false);
    return {Lib_Public::Date2StringEx(infos.DateCreation, kPicture),
            Lib_Public::Date2StringEx(infos.DateModification, kPicture)};
}

} // namespace publishing
