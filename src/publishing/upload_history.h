#pragma once

#include <QString>
#include <optional>

namespace publishing {

// The two dates of a song's suite sound as the history keeps them: 14 digits
// "YYYYMMDDhhmmss", empty when none is known.
struct SoundDates {
    QString creation;
    QString modification;

    bool operator==(const SoundDates&) const = default;
};

// The history of the suite sounds already sent, one section per song code, in the shared folder
// of the site's first base. Only the modification date decides whether a sound goes again; the
// creation date is kept for the log.
class UploadHistory {
public:
    static constexpr const char* kFileName = "TK7_PodCast_Sons_Uploades.ini";

    // `sharedFolder` as stored, with its final "\".
    explicit UploadHistory(const QString& sharedFolder)
        : path_(sharedFolder + QLatin1String(kFileName)) {}

    [[nodiscard]] const QString& path() const { return path_; }
    // The dates stored for the song (empty texts when the file, section or key is missing).
    [[nodiscard]] SoundDates stored(const QString& songCode) const;
    // True when the sound behind `songCode` has not changed since it was sent last.
    [[nodiscard]] bool alreadySent(const QString& songCode, const SoundDates& current) const {
        return stored(songCode).modification == current.modification;
    }
    // Records both dates in one save; false when the file could not be written.
    [[nodiscard]] bool record(const QString& songCode, const SoundDates& sent) const;

    // The files a publication sends after its sounds.
    enum class FeedFile { Image, Data };
    // What a request sends its image and feed file to. A failed send is remembered by it, not by
    // the file's name: a dated feed name changes each day, and the day's feed is what goes.
    struct SendTarget {
        QString server;
        int port = 21;
        QString user;
        // The remote folder as the remote paths join it: "/a/b", "/a/b/", "/a//b/" and "\a\b\"
        // are one folder.
        QString folder;
        QString showCode;
    };
    // True when the last send of that file to the target failed or never ended (the program
    // stopped during it): the next request sends it again even when no sound goes. Kept in a
    // section of our own beside the sounds' sections.
    [[nodiscard]] bool lastSendFailed(const SendTarget& target, FeedFile file) const;
    // Records how the send of that file to the target ended: a send is recorded as failed
    // before it starts and cleared once it reached the server. The file is written only when
    // that changes what it holds. False when it could not be written.
    [[nodiscard]] bool recordSend(const SendTarget& target, FeedFile file, bool reached) const;

    // A sound on a server: the episode it carries and what its local file was when it went
    // (soundSignature).
    struct SentSound {
        QString episode;
        QString signature;

        bool operator==(const SentSound&) const = default;
    };
    // What the target's folder holds under `name`, as far as this computer sent it; none when no
    // sound went there under that name. The show code of the target plays no part: two shows
    // publishing to one folder share its files.
    [[nodiscard]] std::optional<SentSound> sentSound(const SendTarget& target,
                                                     const QString& name) const;
    // The name under which the target's folder holds the episode's sound, the last that went
    // for it and still its own there; empty when none is known.
    [[nodiscard]] QString heldName(const SendTarget& target, const QString& episode) const;
    // The name of the show image the target's folder holds, the last that went there; empty
    // when none is known.
    [[nodiscard]] QString heldImage(const SendTarget& target) const;
    [[nodiscard]] bool recordImage(const SendTarget& target, const QString& name) const;
    // Records a sound that reached the target under `name`. False when the file could not be
    // written.
    [[nodiscard]] bool recordSound(const SendTarget& target, const QString& name,
                                   const SentSound& sent) const;

private:
    QString path_;
};

// What the request holding the feed record (`PbTFlux`) publishes to, as the publication page
// connects and joins the remote paths.
[[nodiscard]] UploadHistory::SendTarget feedRecordTarget();

// The suite sound of a track ("<folder><code>.s48"); empty when the track's folder is unknown.
[[nodiscard]] QString suiteSoundOf(const QString& songCode);

// What a local sound is, as the sent sounds are compared: the suite sound's modification date
// when the local file is made from it in the upload folder (the conversion gives a new file at
// each run), else the local file's size and checksum. Empty when there is no sound to send.
// `suiteSound` is empty when the track has none.
[[nodiscard]] QString soundSignature(const QString& localFile, const QString& uploadFolder,
                                     const QString& suiteSound);

// The dates of a file as the history writes them (the creation date is the birth time where the
// file system keeps one, else the modification time).
[[nodiscard]] SoundDates datesOfFile(const QString& path);

} // namespace publishing
