#pragma once

// The fields of the tag window as plain values, the ID3v2 frames they are read from and written
// to, and what a save writes into the tag component.
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace common {
class ErrorScope;
}
namespace platform::tags {
class TagComponent;
}

namespace tags {

struct TagFields {
    QString artiste;
    QString title;
    QString subtitle;
    QString information;
    QString album;
    QString genre;
    QString language;
    QString year;
    std::optional<QDateTime> publication;
    QString publisher;
    QString composer;
    QString copyright;
    QString owner;
    QString radioName;
    QString radioOwner;
    QString uniqueFileIdentifier;
    QString termOfUse;
    QString urlUser;
    QString urlArtiste;
    QString software;

    bool operator==(const TagFields&) const = default;
};

// A frame shown as plain text and the field that holds it.
struct TextFrame {
    const char* frame;
    QString TagFields::*field;
};
// Every frame of the window but the genre (TCON) and the publication date (TDAT).
inline constexpr std::array<TextFrame, 18> kTextFrames{{
    {"TPE1", &TagFields::artiste},
    {"TIT2", &TagFields::title},
    {"TIT3", &TagFields::subtitle},
    {"TXXX", &TagFields::information},
    {"TALB", &TagFields::album},
    {"TLAN", &TagFields::language},
    {"TYER", &TagFields::year},
    {"TPUB", &TagFields::publisher},
    {"TCOM", &TagFields::composer},
    {"TCOP", &TagFields::copyright},
    {"TOWN", &TagFields::owner},
    {"TRSN", &TagFields::radioName},
    {"TRSO", &TagFields::radioOwner},
    {"UFID", &TagFields::uniqueFileIdentifier},
    {"USER", &TagFields::termOfUse},
    {"WXXX", &TagFields::urlUser},
    {"WOAR", &TagFields::urlArtiste},
    {"TSSE", &TagFields::software},
}};

struct FrameText {
    QString id;
    QString text;
    bool operator==(const FrameText&) const = default;
};

// The frames a save sets, in the order it sets them, each with its field's text (an empty text
// removes the frame).
[[nodiscard]] std::vector<FrameText> framesOf(const TagFields& fields);

// The fields that the frames of a tag give: the genre without its "(number)" prefix, the date
// from TDAT and TYER (nothing when TDAT is no date).
[[nodiscard]] TagFields fieldsOfFrames(const std::function<QString(const QString&)>& frame);

// What a save writes: the ID3v1 tag (title, artist, year, album, no fifth field), then the
// frames, then the ID3v2 tag with the comments and pictures the component holds. Each call to
// the component is one step of `scope`; `tag` gives the component or raises. The path is a
// Windows path. Returns false when a step failed.
bool saveTag(common::ErrorScope& scope, const std::function<platform::tags::TagComponent&()>& tag,
             const QString& path, const TagFields& fields);

} // namespace tags
