#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/tags/pending_save.h"

namespace TagLib::ID3v2 {
class Tag;
}

namespace platform::tags {

class InPlaceChange;
class SaveLock;
struct Id3Frame;
struct Id3Tag;

// The owner that our unique file identifiers carry (UFID needs a non-empty owner).
inline constexpr char kUfidOwner[] = "http://tarvik.fr/feedmill";

// One attached picture of the ID3v2 tag held in memory.
class TagPicture {
public:
    QImage Image() const;
    // Takes the image of another file; the text is unused and kept for the callers' shape.
    void ReplaceImage(const QString& path, const QString& text);
    int32_t Size() const { return static_cast<int32_t>(m_data.size()); }
    QString Description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }
    QString MimeType() const { return m_mimeType; }

    const QByteArray& data() const { return m_data; }
    int pictureType() const { return m_type; }

private:
    friend class TagPictures;
    friend class TagComponent;
    QByteArray m_data;
    QString m_description;
    QString m_mimeType;
    int m_type = 3; // front cover
};

class TagPictures {
public:
    // Adds the picture held in the file at `path`; raises 53 or 75 when it cannot be read.
    void Add(const QString& path, const QString& description);
    // `index` from 1, in tag order; raises 9 when out of range.
    TagPicture& Item(int index);
    int Count() const { return static_cast<int>(m_items.size()); }
    void Remove(int index);

private:
    friend class TagComponent;
    std::vector<TagPicture> m_items;
};

class TagComment {
public:
    QString Description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }
    QString Text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    friend class TagComments;
    friend class TagComponent;
    QString m_description;
    QString m_text;
    QByteArray m_language = "fre";
};

class TagComments {
public:
    void Add(const QString& text, const QString& description);
    TagComment& Item(int index);
    int Count() const { return static_cast<int>(m_items.size()); }
    void Remove(int index);
    void Clear() { m_items.clear(); }

private:
    friend class TagComponent;
    std::vector<TagComment> m_items;
};

// The ID3 tag component: reads a file's MPEG facts, ID3v1 and ID3v2 tags into memory and writes
// the tag held in memory back. Written tags are ID3v2.3 and ID3v1; each write touches its own
// tag only. A failing member throws platform::controls::ControlError: 53 for a missing file, 75
// for a file that cannot be read or written, or that holds no MPEG audio (tags go only there).
class TagComponent {
public:
    TagComponent();
    ~TagComponent();

    // The text of the ID3v2 frame with that identifier; for TXXX the value, WXXX the URL, UFID the
    // identifier, USER the text. Empty when the tag in memory has no such frame.
    QString GetFrame(const QString& id) const;
    // Sets a frame in memory; an empty text removes it.
    void SetFrame(const QString& id, const QString& text);

    void WriteID3v2(const QString& path);
    void WriteID3v1(const QString& path);
    // A removes the ID3v2 tag, B the ID3v1 tag, C the APE tag, from the file only.
    void RemoveTagsA(const QString& path);
    void RemoveTagsB(const QString& path);
    void RemoveTagsC(const QString& path);

    void ReadFile(const QString& path, bool flag);

    bool HasID3v1() const { return m_hasId3v1; }
    bool HasID3v2() const { return m_hasId3v2; }
    QString V1Title() const { return m_v1Title; }
    void setV1Title(const QString& v) { m_v1Title = v; }
    QString V1Artist() const { return m_v1Artist; }
    void setV1Artist(const QString& v) { m_v1Artist = v; }
    void setV1Album(const QString& v) { m_v1Album = v; }
    QString V1Year() const { return m_v1Year; }
    void setV1Year(const QString& v) { m_v1Year = v; }
    // The ID3v1 comment, written as given (the callers write it empty).
    void setV1FifthField(const QString& v) { m_v1Fifth = v; }

    int64_t FileSize() const { return m_fileSize; }
    double Duration() const { return m_duration; }
    QString LayerText() const { return m_layer; }
    QString MpegVersionText() const { return m_version; }
    QString BitRateText() const { return m_bitRate; }
    double SampleRate() const { return m_sampleRate; }
    bool HasCrc() const { return m_crc; }
    bool IsCopyrighted() const { return m_copyrighted; }
    bool IsOriginal() const { return m_original; }
    QString EmphasisText() const { return m_emphasis; }
    QString ChannelModeText() const { return m_channelMode; }

    static QString GenreList();

    // Why the last write or removal failed (which refusal it was), None after one that did not.
    [[nodiscard]] SaveRefusal lastRefusal() const { return m_pending.lastRefusal(); }

    TagPictures& Pictures() { return m_pictures; }
    TagComments& Comments() { return m_comments; }

private:
    void clearFileFacts();
    // Runs one write or removal, and keeps why it failed (`lastRefusal`).
    void recordingRefusal(const std::function<void()>& write);
    // WriteID3v1's work, under `lock`.
    void writeID3v1(const QString& path, SaveLock& lock);
    // WriteID3v2's work; `change`, the open change of the file, takes the tag's bytes if they fit.
    // `v1`, the save's ID3v1 tag kept for the new version of the file.
    void writeID3v2(const QString& path, std::unique_ptr<InPlaceChange>& change,
                    const std::optional<PendingSave::ID3v1Tag>& v1, SaveLock& lock);
    // An ID3v2.4 tag keeps its dates in TDRC: its year, day and month, hour and minute are held
    // as the ID3v2.3 frames that the program shows and writes (TYER, TDAT, TIME), so that a save
    // keeps them.
    void takeDatesOfTdrc();
    // Puts the frames set, the pictures and the comments held in memory into TagLib's tag.
    void applyFrames(TagLib::ID3v2::Tag* tag) const;
    // Whether a write of the file at `native` changes the frames of that identifier and key (the
    // description of a TXXX or WXXX, the owner of a UFID): what the last ReadFile of that file
    // found is kept as the file holds it unless the program changed it since.
    bool changes(const QString& native, const QString& id, const QString& key) const;
    bool valueChanged(const QString& native, const QString& id) const;
    bool changesAnything(const QString& native) const;
    // The frames that a write of the tag `old` of the file at `native` puts in the file: TagLib's
    // rendering of `tag` where the write changes frames, the file's own frames elsewhere. 75 when
    // a frame of the file cannot be kept.
    QByteArray framesToWrite(const QString& native, const QString& path, const Id3Tag& old,
                             TagLib::ID3v2::Tag* tag) const;
    // Whether TagLib's ID3v2.3 rendering of an ID3v2.4 tag holds each frame of `old` that the
    // frames held do not replace.
    bool rendersKept(const Id3Tag& old, const QByteArray& rendered) const;
    // Whether the frames held replace the file's frames of that identifier and key.
    bool holds(const QByteArray& id, const QString& key) const;
    // The frames of an ID3v2.2 tag `old` that TagLib's rendering leaves out, in their ID3v2.3
    // forms; none when a frame has no ID3v2.3 form that keeps it, or it cannot be told which.
    std::optional<QByteArray> v22FramesKept(const Id3Tag& old, const QByteArray& rendered) const;

    // Frames in memory by identifier; `m_touched` holds every identifier set, and those read from
    // an ID3v2.2 or 2.3 tag, so a write replaces or removes them in the file; the other frames of
    // the file are kept as TagLib read them.
    // The lock and the open change of a save, from its ID3v1 write to its ID3v2 write.
    PendingSave m_pending;
    std::map<QString, QString> m_frames;
    std::set<QString> m_touched;
    // The values of the file's TXXX frames without description, as its bytes hold them.
    std::set<QString> m_ownTxxxTexts;
    TagPictures m_pictures;
    TagComments m_comments;
    // What the last ReadFile found, and in which file.
    struct ReadState {
        QString native;
        std::map<QString, QString> frames;
        std::vector<TagPicture> pictures;
        std::vector<TagComment> comments;
    };
    ReadState m_read;

    bool m_hasId3v1 = false;
    bool m_hasId3v2 = false;
    QString m_v1Title, m_v1Artist, m_v1Album, m_v1Year, m_v1Fifth;
    int64_t m_fileSize = 0;
    double m_duration = 0;
    QString m_layer, m_version, m_bitRate, m_emphasis, m_channelMode;
    double m_sampleRate = 0;
    bool m_crc = false, m_copyrighted = false, m_original = false;
};

// The MPEG audio frame header facts of the first audio frame after any ID3v2 tag and any Xing,
// Info or VBRI frame; `valid` is false when the file holds no two frame headers in a row.
struct MpegHeader {
    bool valid = false;
    // A Xing or VBRI frame leads the stream: its rate varies, the first frame's is not the file's.
    bool variable = false;
    QString version, layer;
    int bitRate = 0;
    int sampleRate = 0;
    bool crc = false, copyrighted = false, original = false;
    QString channelMode, emphasis;
};
MpegHeader readMpegHeader(const QByteArray& head);

} // namespace platform::tags
