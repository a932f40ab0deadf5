#pragma once

namespace TagLib::ID3v2 {
class Tag;
}

namespace platform::tags {

struct Id3Tag;

// Takes out of `tag` (TagLib's reading of the ID3v2.2 tag `old`) each frame TagLib made of an
// ID3v2.2 frame it reads wrongly: under another frame's name (TOA as TOAL, TXT as TOLY, TRD as
// TDRC) or with its fields misread (a WFD link stored without a text-coding byte). The save then
// writes such a frame once, under its own ID3v2.3 name (`v23IdOfV22`), its fields as the file
// held them.
void dropMisreadV22Frames(const Id3Tag& old, TagLib::ID3v2::Tag* tag);

} // namespace platform::tags
