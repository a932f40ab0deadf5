/*
 * Keeps one record image in memory per database file and converts between its bytes and program
 * values. A file number leads to its image through Buffer: seven files have a typed global, the
 * others with a non-zero length get an opaque buffer on first request, and the rest have none.
 * Images are keyed by file number alone, so all zones and stations share them, and loading a
 * record replaces whatever the image held for another zone. recordImage hands out the same bytes
 * that the field accessors work on, so a value set through an accessor is at once part of the
 * image.
 */
#include "database/lib_data_btrieve_buffers.h"

#include <QtEndian>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/ansi.h"

namespace Lib_Data_BTRieve {

// Each global needs its own case in Buffer and the same kImageLength in the table below; without
// the case, Buffer would hand out a separate opaque image and values set here would not reach it.
TBtrBuf020 PbTBtrBuf020;
TBtrBuf021 PbTBtrBuf021;
TBtrBuf022 PbTBtrBuf022;
TBtrBuf026 PbTBtrBuf026;
TBtrBuf043 PbTBtrBuf043;
TBtrBuf044 PbTBtrBuf044;
TBtrBuf045 PbTBtrBuf045;

namespace {

constexpr int16_t kLastFile = 50;

// Image lengths of every record buffer, by file number; 0 where a file has none.
constexpr std::array<int32_t, kLastFile + 1> kImageLengths{1000,
                                                           300,
                                                           100,
                                                           904,
                                                           104,
                                                           148,
                                                           404,
                                                           108,
                                                           0,
                                                           1000, // 0-9
                                                           400,
                                                           350,
                                                           300,
                                                           300,
                                                           300,
                                                           100,
                                                           100,
                                                           0,
                                                           0,
                                                           1004, // 10-19
                                                           TBtrBuf020::kImageLength,
                                                           TBtrBuf021::kImageLength,
                                                           TBtrBuf022::kImageLength,
                                                           100,
                                                           100,
                                                           250,
                                                           TBtrBuf026::kImageLength,
                                                           50,
                                                           150,
                                                           100, // 20-29
                                                           250,
                                                           50,
                                                           250,
                                                           100,
                                                           200,
                                                           408,
                                                           795,
                                                           408,
                                                           900,
                                                           0, // 30-39
                                                           900,
                                                           900,
                                                           901,
                                                           TBtrBuf043::kImageLength,
                                                           TBtrBuf044::kImageLength,
                                                           TBtrBuf045::kImageLength,
                                                           0,
                                                           0,
                                                           0,
                                                           0,
                                                           0}; // 40-50

// Tested before the table is indexed: a negative number cast to size_t would become a huge index.
bool inRange(int16_t fileNo) {
    return fileNo >= 0 && fileNo <= kLastFile;
}

// The files whose fields nobody reads: opaque images, made on first use.
RecordBuffer* opaqueBuffer(int16_t fileNo) {
    // The buffers are held by pointer and never erased, so an address handed out stays valid while
    // the map grows.
    static std::map<int16_t, std::unique_ptr<RecordBuffer>> buffers;
    // Indexing the map adds a null entry for a new file number, which is how the test below
    // recognises first use.
    std::unique_ptr<RecordBuffer>& buffer = buffers[fileNo];
    if (!buffer) {
        buffer = std::make_unique<RecordBuffer>(kImageLengths[static_cast<size_t>(fileNo)]);
    }
    return buffer.get();
}

// Element 1 of CodeArtiste (offset 8, width 5) starts at byte 8 + 5 * 1 = 13. Bounds are the
// caller's duty. data() detaches a shared QByteArray first, so a copy taken of the image earlier
// keeps its old bytes.
char* at(QByteArray& image, const Field& field, int index) {
    return image.data() + field.offset + field.width * index;
}

const char* at(const QByteArray& image, const Field& field, int index) {
    return image.constData() + field.offset + field.width * index;
}

// A plain field has a count of 1 and so accepts index 0 alone.
bool validIndex(const Field& field, int index) {
    return index >= 0 && index < field.count;
}

} // namespace

QString RecordBuffer::text(const Field& field, int index) const {
    if (!validIndex(field, index)) {
        return {};
    }
    return platform::win::fromAnsi(at(m_image, field, index), field.width);
}

QString RecordBuffer::textToLength(const Field& field, int index) const {
    if (!validIndex(field, index)) {
        return {};
    }
    return platform::win::fromAnsiToLength(at(m_image, field, index), field.width);
}

void RecordBuffer::setText(const Field& field, const QString& value, int index) {
    if (!validIndex(field, index)) {
        return;
    }
    // The cut comes after the conversion, so it counts stored bytes. It also keeps the padding
    // count below from going negative: in a 5-byte field, "ABCDEFG" keeps "ABCDE" and "AB" gains
    // three blanks.
    QByteArray bytes = platform::win::toAnsi(value).left(field.width);
    bytes.append(field.width - bytes.size(), ' ');
    std::memcpy(at(m_image, field, index), bytes.constData(), static_cast<size_t>(field.width));
}

// Setting an empty text fills the field with blanks, so it no longer counts as unwritten. An
// invalid index also gives false.
bool RecordBuffer::startsWithZeroByte(const Field& field, int index) const {
    return validIndex(field, index) && *at(m_image, field, index) == '\0';
}

// Reads two bytes whatever the field's declared width, so the caller must pass an Integer field.
int16_t RecordBuffer::integer(const Field& field) const {
    return qFromLittleEndian<int16_t>(at(m_image, field, 0));
}

void RecordBuffer::setInteger(const Field& field, int16_t value) {
    qToLittleEndian(value, at(m_image, field, 0));
}

int32_t RecordBuffer::longValue(const Field& field) const {
    return qFromLittleEndian<int32_t>(at(m_image, field, 0));
}

// Writes four bytes, low byte first: 44100 (hex AC44) is stored as 44 AC 00 00.
void RecordBuffer::setLong(const Field& field, int32_t value) {
    qToLittleEndian(value, at(m_image, field, 0));
}

int32_t recordImageLength(int16_t fileNo) {
    return inRange(fileNo) ? kImageLengths[static_cast<size_t>(fileNo)] : 0;
}

RecordBuffer* Buffer(int16_t fileNo) {
    switch (fileNo) {
    case 20:
        return &PbTBtrBuf020;
    case 21:
        return &PbTBtrBuf021;
    case 22:
        return &PbTBtrBuf022;
    case 26:
        return &PbTBtrBuf026;
    case 43:
        return &PbTBtrBuf043;
    case 44:
        return &PbTBtrBuf044;
    case 45:
        return &PbTBtrBuf045;
    default:
        // The length test also rejects numbers outside 0 to 50, so opaqueBuffer can index the
        // table unchecked.
        return recordImageLength(fileNo) > 0 ? opaqueBuffer(fileNo) : nullptr;
    }
}

QByteArray& recordImage(int16_t fileNo) {
    if (RecordBuffer* buffer = Buffer(fileNo)) {
        return buffer->image();
    }
    // Files without a buffer are never passed to the engine; callers still get a valid image.
    static QByteArray none;
    // Emptied on each call because the array is shared: bytes one caller put there must not show
    // up for the next.
    none.clear();
    return none;
}

bool ABuffer(int16_t fileNo) {
    // Answers from the table, so asking does not create an opaque buffer.
    return recordImageLength(fileNo) > 0;
}

} // namespace Lib_Data_BTRieve
