#include "platform/tags/id3_frames.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include <zlib.h>

namespace platform::tags {

namespace {

// A compressed frame inflates to at most this: an ID3v2 tag states at most 256 MB, and a stated
// length is outside input, so nothing larger is ever allocated.
constexpr qsizetype kMaxInflated = 64 * 1024 * 1024;

// Frame format flags of ID3v2.3 (second flag byte).
constexpr unsigned char kV23Compressed = 0x80;
constexpr unsigned char kV23Encrypted = 0x40;
constexpr unsigned char kV23Grouped = 0x20;
// Frame format flags of ID3v2.4.
constexpr unsigned char kV24Grouped = 0x40;
constexpr unsigned char kV24Compressed = 0x08;
constexpr unsigned char kV24Encrypted = 0x04;
constexpr unsigned char kV24Unsynchronised = 0x02;
constexpr unsigned char kV24LengthIndicator = 0x01;

} // namespace

uint32_t bigEndianAt(const QByteArray& d, qsizetype at) {
    const auto* u = reinterpret_cast<const unsigned char*>(d.constData() + at);
    return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}

uint32_t syncSafeAt(const QByteArray& d, qsizetype at) {
    const auto* u = reinterpret_cast<const unsigned char*>(d.constData() + at);
    return (uint32_t{u[0] & 0x7Fu} << 21) | (uint32_t{u[1] & 0x7Fu} << 14) |
           (uint32_t{u[2] & 0x7Fu} << 7) | (u[3] & 0x7Fu);
}

namespace {

QByteArray bigEndian(uint32_t v) {
    QByteArray out(4, '\0');
    out[0] = static_cast<char>(v >> 24);
    out[1] = static_cast<char>(v >> 16);
    out[2] = static_cast<char>(v >> 8);
    out[3] = static_cast<char>(v);
    return out;
}

QByteArray syncSafe(uint32_t v) {
    QByteArray out(4, '\0');
    out[0] = static_cast<char>((v >> 21) & 0x7F);
    out[1] = static_cast<char>((v >> 14) & 0x7F);
    out[2] = static_cast<char>((v >> 7) & 0x7F);
    out[3] = static_cast<char>(v & 0x7F);
    return out;
}

// The zlib stream inflated whole; false when it is damaged, cut or larger than the bound.
bool inflateAll(const QByteArray& in, QByteArray* out) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK) {
        return false;
    }
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = static_cast<uInt>(in.size());
    out->clear();
    constexpr qsizetype kChunk = 64 * 1024;
    int status = Z_OK;
    while (status == Z_OK && out->size() < kMaxInflated) {
        const qsizetype before = out->size();
        out->resize(before + kChunk);
        s.next_out = reinterpret_cast<Bytef*>(out->data() + before);
        s.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&s, Z_NO_FLUSH);
        out->resize(before + kChunk - static_cast<qsizetype>(s.avail_out));
        if (status == Z_BUF_ERROR && s.avail_in == 0) {
            break; // the stream is cut
        }
    }
    inflateEnd(&s);
    return status == Z_STREAM_END;
}

bool validId(const QByteArray& id) {
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Splits off the extra bytes that an ID3v2.4 frame's format flags put before its data.
struct V24Extras {
    bool complete = false;
    char group = 0;
    char method = 0;
    bool hasLength = false;
    uint32_t length = 0;
    QByteArray data; // unsynchronisation undone
};

V24Extras v24ExtrasOf(const Id3Frame& frame) {
    V24Extras x;
    qsizetype at = 0;
    const QByteArray& s = frame.stored;
    if ((frame.format & kV24Grouped) != 0) {
        if (at >= s.size()) {
            return x;
        }
        x.group = s[at++];
    }
    if ((frame.format & kV24Encrypted) != 0) {
        if (at >= s.size()) {
            return x;
        }
        x.method = s[at++];
    }
    if ((frame.format & kV24LengthIndicator) != 0) {
        if (at + 4 > s.size()) {
            return x;
        }
        x.hasLength = true;
        x.length = syncSafeAt(s, at);
        at += 4;
    }
    x.data = s.mid(at);
    if ((frame.format & kV24Unsynchronised) != 0) {
        x.data = removeUnsynchronisation(x.data);
    }
    x.complete = true;
    return x;
}

void decodeV23(Id3Frame* f) {
    qsizetype at = 0;
    const bool compressed = (f->format & kV23Compressed) != 0;
    // ID3v2.3 orders the extra bytes: inflated size, encryption method, group.
    if (compressed) {
        at += 4;
    }
    if ((f->format & kV23Encrypted) != 0) {
        at += 1;
    }
    if ((f->format & kV23Grouped) != 0) {
        at += 1;
    }
    if (at > f->stored.size() || (f->format & kV23Encrypted) != 0) {
        return;
    }
    QByteArray data = f->stored.mid(at);
    if (compressed && !inflateAll(data, &data)) {
        return;
    }
    f->fields = data;
    f->readable = true;
}

void decodeV24(Id3Frame* f) {
    V24Extras x = v24ExtrasOf(*f);
    if (!x.complete || (f->format & kV24Encrypted) != 0) {
        return;
    }
    if ((f->format & kV24Compressed) != 0 && !inflateAll(x.data, &x.data)) {
        return;
    }
    f->fields = x.data;
    f->readable = true;
}

// The frames of an ID3v2.2 tag's body: three-letter names, three-byte sizes, no flags.
std::vector<Id3Frame> v22FramesOf(const QByteArray& body) {
    std::vector<Id3Frame> frames;
    qsizetype at = 0;
    while (at + 6 <= body.size()) {
        Id3Frame f;
        f.id = body.mid(at, 3);
        if (!validId(f.id)) {
            break; // padding, or bytes no frame starts
        }
        const auto* u = reinterpret_cast<const unsigned char*>(body.constData() + at + 3);
        const qsizetype size = (qsizetype{u[0]} << 16) | (qsizetype{u[1]} << 8) | u[2];
        f.stored = body.mid(at + 6, size);
        f.fields = f.stored;
        f.readable = true;
        at += 6 + size;
        frames.push_back(f);
    }
    return frames;
}

} // namespace

QByteArray v23IdOfV22(const QByteArray& id) {
    // Only the frames whose ID3v2.3 form holds the same fields: PIC (an image format instead of a
    // media type), LNK (a three-letter name inside) and CRM (no ID3v2.3 form) are not among them.
    static const std::map<QByteArray, QByteArray> kSameFields{
        {"BUF", "RBUF"},
        {"CNT", "PCNT"},
        {"COM", "COMM"},
        {"CRA", "AENC"},
        {"EQU", "EQUA"},
        {"ETC", "ETCO"},
        {"GEO", "GEOB"},
        {"IPL", "IPLS"},
        {"MCI", "MCDI"},
        {"MLL", "MLLT"},
        {"POP", "POPM"},
        {"REV", "RVRB"},
        {"RVA", "RVAD"},
        {"SLT", "SYLT"},
        {"STC", "SYTC"},
        {"TAL", "TALB"},
        {"TBP", "TBPM"},
        {"TCM", "TCOM"},
        {"TCO", "TCON"},
        {"TCR", "TCOP"},
        {"TDA", "TDAT"},
        {"TDY", "TDLY"},
        {"TEN", "TENC"},
        {"TFT", "TFLT"},
        {"TIM", "TIME"},
        {"TKE", "TKEY"},
        {"TLA", "TLAN"},
        {"TLE", "TLEN"},
        {"TMT", "TMED"},
        {"TOA", "TOPE"},
        {"TOF", "TOFN"},
        {"TOL", "TOLY"},
        {"TOR", "TORY"},
        {"TOT", "TOAL"},
        {"TP1", "TPE1"},
        {"TP2", "TPE2"},
        {"TP3", "TPE3"},
        {"TP4", "TPE4"},
        {"TPA", "TPOS"},
        {"TPB", "TPUB"},
        {"TRC", "TSRC"},
        {"TRD", "TRDA"},
        {"TRK", "TRCK"},
        {"TSI", "TSIZ"},
        {"TSS", "TSSE"},
        {"TT1", "TIT1"},
        {"TT2", "TIT2"},
        {"TT3", "TIT3"},
        {"TXT", "TEXT"},
        {"TXX", "TXXX"},
        {"TYE", "TYER"},
        {"UFI", "UFID"},
        {"ULT", "USLT"},
        {"WAF", "WOAF"},
        {"WAR", "WOAR"},
        {"WAS", "WOAS"},
        {"WCM", "WCOM"},
        {"WCP", "WCOP"},
        {"WPB", "WPUB"},
        {"WXX", "WXXX"},
        // Frames that ID3v2.2 does not define, under the names other taggers give them and TagLib
        // writes them back: sort orders, the compilation, and those of podcast downloads (the
        // podcast flag, its description, identifier, feed and category) and of classical works.
        {"GP1", "GRP1"},
        {"MVI", "MVIN"},
        {"MVN", "MVNM"},
        {"PCS", "PCST"},
        {"TCP", "TCMP"},
        {"TCT", "TCAT"},
        {"TDS", "TDES"},
        {"TID", "TGID"},
        {"TS2", "TSO2"},
        {"TSA", "TSOA"},
        {"TSC", "TSOC"},
        {"TSP", "TSOP"},
        {"TST", "TSOT"},
        {"WFD", "WFED"},
    };
    const auto it = kSameFields.find(id);
    return it == kSameFields.end() ? QByteArray() : it->second;
}

QByteArray removeUnsynchronisation(const QByteArray& data) {
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() &&
            data[i + 1] == 0) {
            ++i;
        }
    }
    return out;
}

Id3Tag parseId3Tag(const QByteArray& data) {
    Id3Tag tag;
    if (data.size() < 10 || !data.startsWith("ID3")) {
        return tag;
    }
    const int major = data[3];
    const auto flags = static_cast<unsigned char>(data[5]);
    if (major < 2 || major > 4) {
        return tag;
    }
    tag.version = major;
    QByteArray body = data.mid(10, syncSafeAt(data, 6));
    if (major == 2) {
        // ID3v2.2 names no compression: a tag flagged so cannot be read at all.
        tag.opaque = (flags & 0x40) != 0;
        if (!tag.opaque) {
            tag.frames = v22FramesOf((flags & 0x80) != 0 ? removeUnsynchronisation(body) : body);
        }
        return tag;
    }
    const bool tagUnsynchronised = (flags & 0x80) != 0;
    if (major == 3 && tagUnsynchronised) {
        body = removeUnsynchronisation(body);
    }
    qsizetype at = 0;
    if ((flags & 0x40) != 0 && body.size() >= 4) {
        // ID3v2.3 states the extended header's size without its four size bytes, in plain
        // bytes; ID3v2.4 states it whole, synch-safe.
        at = major == 3 ? 4 + qsizetype{bigEndianAt(body, 0)} : qsizetype{syncSafeAt(body, 0)};
    }
    while (at + 10 <= body.size()) {
        Id3Frame f;
        f.id = body.mid(at, 4);
        if (!validId(f.id)) {
            break; // padding, or bytes no frame starts
        }
        qsizetype size =
            major == 3 ? qsizetype{bigEndianAt(body, at + 4)} : qsizetype{syncSafeAt(body, at + 4)};
        // Some taggers wrote ID3v2.4 frame sizes in plain bytes: the size that leads to the next
        // frame (or the tag's end) is taken, as TagLib and mutagen read them.
        if (major == 4 && size > 127) {
            const auto leadsOn = [&](qsizetype s) {
                const qsizetype next = at + 10 + s;
                return next >= body.size() || body[next] == 0 || validId(body.mid(next, 4));
            };
            const qsizetype plain = bigEndianAt(body, at + 4);
            if (!leadsOn(size) && leadsOn(plain)) {
                size = plain;
            }
        }
        f.status = static_cast<unsigned char>(body[at + 8]);
        f.format = static_cast<unsigned char>(body[at + 9]);
        f.stored = body.mid(at + 10, size);
        at += 10 + size;
        if (major == 3) {
            decodeV23(&f);
        } else {
            // An ID3v2.4 tag's unsynchronisation flag stands for the same flag on each frame.
            if (tagUnsynchronised) {
                f.format |= kV24Unsynchronised;
            }
            decodeV24(&f);
        }
        tag.frames.push_back(f);
    }
    return tag;
}

QByteArray plainTag(const Id3Tag& tag) {
    QByteArray frames;
    for (const Id3Frame& f : tag.frames) {
        // TagLib drops an empty frame as it reads it; one that cannot be read is kept apart.
        if (!f.readable || f.fields.isEmpty()) {
            continue;
        }
        const auto size = static_cast<uint32_t>(f.fields.size());
        frames += f.id;
        frames += tag.version == 3 ? bigEndian(size) : syncSafe(size);
        // No status flag either: a frame marked to go when the tag changes is still the file's.
        frames += QByteArray(2, '\0');
        frames += f.fields;
    }
    QByteArray out("ID3", 3);
    out.append(static_cast<char>(tag.version));
    out.append(QByteArray(2, '\0'));
    out += syncSafe(static_cast<uint32_t>(frames.size()));
    return out + frames;
}

QByteArray v23FrameBytes(const Id3Frame& frame, int version) {
    QByteArray extras;
    QByteArray data;
    unsigned char status = frame.status;
    unsigned char format = frame.format;
    if (version == 3) {
        data = frame.stored;
    } else {
        const V24Extras x = v24ExtrasOf(frame);
        const bool compressed = (frame.format & kV24Compressed) != 0;
        if (!x.complete || (compressed && !x.hasLength)) {
            return {};
        }
        // ID3v2.4 status flags sit one bit lower than ID3v2.3's.
        status = static_cast<unsigned char>((frame.status & 0x70) << 1);
        format = 0;
        if (compressed) {
            format |= kV23Compressed;
            extras += bigEndian(x.length);
        }
        if ((frame.format & kV24Encrypted) != 0) {
            format |= kV23Encrypted;
            extras.append(x.method);
        }
        if ((frame.format & kV24Grouped) != 0) {
            format |= kV23Grouped;
            extras.append(x.group);
        }
        data = x.data;
    }
    QByteArray out = frame.id;
    out += bigEndian(static_cast<uint32_t>(extras.size() + data.size()));
    out.append(static_cast<char>(status));
    out.append(static_cast<char>(format));
    return out + extras + data;
}

QByteArray v23Frame(const QByteArray& id, const QByteArray& fields) {
    return id + bigEndian(static_cast<uint32_t>(fields.size())) + QByteArray(2, '\0') + fields;
}

} // namespace platform::tags
