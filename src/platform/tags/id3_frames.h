#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace platform::tags {

// One frame of an ID3v2 tag: the bytes the tag stores, and its fields once the frame's own coding
// is undone (group byte and length indicator taken off, zlib data inflated, per-frame
// unsynchronisation removed). An ID3v2.2 frame has a three-letter name and no flags.
struct Id3Frame {
    QByteArray id;            // four letters (three in an ID3v2.2 tag)
    unsigned char status = 0; // the first flag byte, as stored
    // The second flag byte, as stored; in an ID3v2.4 tag with the tag-wide unsynchronisation
    // flag, with the frame's own unsynchronisation flag set as that flag means.
    unsigned char format = 0;
    QByteArray stored; // the bytes after the frame header, as stored
    QByteArray fields; // the decoded fields; empty when the frame cannot be read
    // False for an encrypted frame, or compressed data that does not inflate: such a frame can
    // only be kept byte for byte.
    bool readable = false;
};

struct Id3Tag {
    int version = 0; // 2, 3 or 4; 0 without an ID3v2 tag
    // True when the tag's frames cannot be told apart: an ID3v2.2 tag flagged as compressed.
    bool opaque = false;
    std::vector<Id3Frame> frames;
};

// Reads the ID3v2 tag at the start of `data` (header included) as far as `data` holds it: the
// whole tag's unsynchronisation is undone and the extended header skipped.
Id3Tag parseId3Tag(const QByteArray& data);

// The tag's readable frames with their decoded fields and no flags, after a header of the same
// version with no flag: bytes that any ID3v2 reader parses as they are meant. Frames that cannot
// be read, and empty ones, are left out.
QByteArray plainTag(const Id3Tag& tag);

// A frame as an ID3v2.3 tag holds it: a frame of an ID3v2.3 tag byte for byte, one of an
// ID3v2.4 tag with its flags and extra bytes set out as ID3v2.3 orders them, its data unchanged.
// Empty when an ID3v2.4 frame cannot be set out so (compressed without its length).
QByteArray v23FrameBytes(const Id3Frame& frame, int version);

// The ID3v2.3 name of an ID3v2.2 frame whose fields the ID3v2.3 frame holds as they are, also of
// the frames other taggers add to ID3v2.2 (PCS, TDS, WFD...) that TagLib writes back; empty for
// the others (PIC, LNK, CRM, TDR, unknown names).
QByteArray v23IdOfV22(const QByteArray& id);

// Builds an ID3v2.3 frame with no flag.
QByteArray v23Frame(const QByteArray& id, const QByteArray& fields);

// The four-byte number at `at` of `d`: big-endian (an ID3v2.3 frame's size) or sync-safe, seven
// bits a byte (a tag's size, an ID3v2.4 frame's).
uint32_t bigEndianAt(const QByteArray& d, qsizetype at);
uint32_t syncSafeAt(const QByteArray& d, qsizetype at);

// The bytes with the unsynchronisation scheme undone: each 0xFF 0x00 becomes 0xFF.
QByteArray removeUnsynchronisation(const QByteArray& data);

} // namespace platform::tags
