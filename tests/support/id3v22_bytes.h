#pragma once

// ID3v2.2 tags made byte by byte, as older tools wrote them: the program writes ID3v2.3 tags only.
#include <QByteArray>

namespace testsupport {

// One ID3v2.2 frame: its three-letter identifier, its size on three bytes, then its body.
inline QByteArray id3v22Frame(const QByteArray& id, const QByteArray& body) {
    QByteArray out = id;
    out.append(static_cast<char>(body.size() >> 16));
    out.append(static_cast<char>(body.size() >> 8));
    out.append(static_cast<char>(body.size()));
    return out + body;
}

// An ID3v2.2 tag of `frames` and 256 bytes of padding; its size is a synchsafe number.
inline QByteArray id3v22Tag(const QByteArray& frames) {
    const QByteArray body = frames + QByteArray(256, '\0');
    const auto n = static_cast<unsigned>(body.size());
    QByteArray out("ID3\x02\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0}) {
        out.append(static_cast<char>((n >> shift) & 0x7F));
    }
    return out + body;
}

// An ID3v2.2 tag holding a title and a recording date, a frame that no ID3v2.3 frame can hold
// and so that no save can keep.
inline QByteArray id3v22TagWithADate() {
    return id3v22Tag(id3v22Frame("TT2", QByteArray("\x00Titre v22", 10)) +
                     id3v22Frame("TDR", QByteArray("\x00"
                                                   "2024-05-06",
                                                   11)));
}

} // namespace testsupport
