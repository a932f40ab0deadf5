#pragma once

#include <QString>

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

private:
    QString path_;
};

// The dates of a file as the history writes them (the creation date is the birth time where the
// file system keeps one, else the modification time).
[[nodiscard]] SoundDates datesOfFile(const QString& path);

} // namespace publishing
