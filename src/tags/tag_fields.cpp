/*
 * Carries tag fields between the window's structure and the frames of the component, and saves
 * them. kTextFrames ties plain text frames to members for both directions, while genre and
 * publication date are converted apart. saveTag sets the ID3v1 values and writes them, then does
 * the same with the frames.
 */
#include "tags/tag_fields.h"

#include "common/errors.h"
#include "platform/tags/tag_component.h"
#include "tags/tag_dates.h"

using namespace Qt::StringLiterals;

namespace tags {

namespace {

// The order of the window's frames, which a save follows.
constexpr std::array<const char*, 20> kSaveOrder{
    "TPE1", "TIT2", "TIT3", "TXXX", "TALB", "TCON", "TLAN", "TYER", "TDAT", "TPUB",
    "TCOM", "TCOP", "TOWN", "TRSN", "TRSO", "UFID", "USER", "WXXX", "WOAR", "TSSE"};

QString textOf(const TagFields& fields, const QString& id) {
    if (id == u"TCON") {
        return fields.genre;
    }
    if (id == u"TDAT") {
        return tagdates::tdatOfDate(fields.publication);
    }
    for (const TextFrame& row : kTextFrames) {
        if (id == QLatin1StringView(row.frame)) {
            return fields.*row.field;
        }
    }
    // A frame of kSaveOrder without a field gets an empty text, and is still set by the save.
    return {};
}

} // namespace

std::vector<FrameText> framesOf(const TagFields& fields) {
    std::vector<FrameText> frames;
    frames.reserve(kSaveOrder.size());
    for (const char* id : kSaveOrder) {
        const QString name = QString::fromLatin1(id);
        frames.push_back({name, textOf(fields, name)});
    }
    return frames;
}

TagFields fieldsOfFrames(const std::function<QString(const QString&)>& frame) {
    TagFields fields;
    for (const TextFrame& row : kTextFrames) {
        fields.*row.field = frame(QString::fromLatin1(row.frame));
    }
    const QString genre = frame(u"TCON"_s);
    const qsizetype end = genre.indexOf(u')');
    // "(17)Rock" has its bracket at index 3, so the genre is "Rock"; without a bracket the whole
    // text is kept.
    fields.genre = end >= 0 ? genre.mid(end + 1) : genre;
    // TYER is passed along because a four-digit TDAT holds no year.
    fields.publication = tagdates::dateOfTdat(frame(u"TDAT"_s), frame(u"TYER"_s));
    return fields;
}

bool saveTag(common::ErrorScope& scope, const std::function<platform::tags::TagComponent&()>& tag,
             const QString& path, const TagFields& fields) {
    const int before = scope.failures();
    // The component is fetched inside each step, so its absence is logged as a failure there and
    // does not escape.
    scope.step([&] { tag().setV1Title(fields.title); });
    scope.step([&] { tag().setV1Artist(fields.artiste); });
    scope.step([&] { tag().setV1Year(fields.year); });
    scope.step([&] { tag().setV1Album(fields.album); });
    scope.step([&] { tag().setV1FifthField(QString()); });
    scope.step([&] { tag().WriteID3v1(path); });
    for (const FrameText& f : framesOf(fields)) {
        scope.step([&] { tag().SetFrame(f.id, f.text); });
    }
    scope.step([&] { tag().WriteID3v2(path); });
    // Compared with the count at entry, so earlier failures in the caller's scope do not count
    // against this save.
    return scope.failures() == before;
}

} // namespace tags
