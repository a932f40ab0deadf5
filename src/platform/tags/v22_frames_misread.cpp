#include "platform/tags/v22_frames_misread.h"

#include <QByteArray>
#include <algorithm>
#include <utility>
#include <vector>

#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include "platform/tags/id3_frames.h"

namespace platform::tags {

namespace {

// TagLib's reading of a tag held in memory, header included.
class TagOfBytes : public TagLib::ID3v2::Tag {
public:
    explicit TagOfBytes(const QByteArray& bytes) {
        header()->setData(TagLib::ByteVector(bytes.constData(), 10));
        parse(TagLib::ByteVector(bytes.constData() + 10,
                                 static_cast<unsigned int>(bytes.size() - 10)));
    }
};

// An ID3v2.2 tag holding that one frame.
QByteArray v22TagOf(const Id3Frame& frame) {
    const auto size = static_cast<unsigned>(frame.fields.size());
    QByteArray body = frame.id;
    body.append(static_cast<char>(size >> 16));
    body.append(static_cast<char>(size >> 8));
    body.append(static_cast<char>(size));
    body += frame.fields;
    const auto n = static_cast<unsigned>(body.size());
    QByteArray out("ID3\x02\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0}) {
        out.append(static_cast<char>((n >> shift) & 0x7F));
    }
    return out + body;
}

using FrameKey = std::pair<QByteArray, TagLib::String>;

FrameKey frameKey(const TagLib::ID3v2::Frame& frame) {
    const TagLib::ByteVector id = frame.frameID();
    return {QByteArray(id.data(), static_cast<qsizetype>(id.size())), frame.toString()};
}

} // namespace

void dropMisreadV22Frames(const Id3Tag& old, TagLib::ID3v2::Tag* tag) {
    // What TagLib makes of each frame alone tells which of its frames came from a misread one.
    std::vector<FrameKey> misread;
    for (const Id3Frame& f : old.frames) {
        if (f.fields.isEmpty() || f.id == "PIC") {
            continue;
        }
        const QByteArray ours = v23IdOfV22(f.id);
        const TagOfBytes alone(v22TagOf(f));
        const TagLib::ID3v2::FrameList frames = alone.frameList();
        const bool renamed = std::any_of(frames.begin(), frames.end(), [&](const auto* frame) {
            return frameKey(*frame).first != ours;
        });
        // A text frame's first byte names its coding: any other byte there (a link stored bare)
        // is read as a coding and the text that follows as garbage.
        const bool codingMisread =
            static_cast<unsigned char>(f.fields[0]) > 3 &&
            std::any_of(frames.begin(), frames.end(), [](const auto* frame) {
                return dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame) !=
                       nullptr;
            });
        if (renamed || codingMisread) {
            for (const TagLib::ID3v2::Frame* frame : frames) {
                misread.push_back(frameKey(*frame));
            }
        }
    }
    TagLib::ID3v2::FrameList doomed;
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        const auto it = std::find(misread.begin(), misread.end(), frameKey(*frame));
        if (it != misread.end()) {
            misread.erase(it);
            doomed.append(frame);
        }
    }
    for (TagLib::ID3v2::Frame* frame : doomed) {
        tag->removeFrame(frame, true);
    }
}

} // namespace platform::tags
