/*
 * Moves values between the fields of a record buffer and the texts of grid cells, in both
 * directions. Reading starts from the buffer's decoded text or number and yields a string; writing
 * parses the cell first and touches the buffer last, so an error raised on the way leaves the
 * field unchanged. setField picks one of the three writers from an IntoField value. Nothing is
 * kept between calls.
 */
#include "records/grid_cells.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "database/lib_data_btrieve_buffers.h"

using namespace Qt::StringLiterals;
using Lib_Data_BTRieve::Field;
using Lib_Data_BTRieve::FieldType;
using Lib_Data_BTRieve::RecordBuffer;

namespace records {

namespace {

// Also true for an empty string, for which cellText gives empty text either way.
bool neverWritten(const QString& stored) {
    return std::all_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() == 0; });
}

void requireNumberField(const Field& field) {
    if (field.type != FieldType::Integer && field.type != FieldType::Long) {
        common::raise(common::err::TypeMismatch);
    }
}

} // namespace

QString textWithoutEndBlanks(const RecordBuffer& buffer, const Field& field) {
    QString text = buffer.textToLength(field);
    // The decode to length also drops end NULs, which a trim of blanks keeps: a field whose end
    // holds one is decoded whole.
    const qsizetype dropped = field.width - text.size();
    // Compares the decoded length with the field's width, counting one byte per character. With
    // width 10 and 4 characters decoded, the 6 bytes from offset + 4 are searched, and one NUL
    // among them forces the whole decode. The image length is tested first because memchr must not
    // read past the end of the image.
    if (dropped > 0 && field.offset + field.width <= buffer.imageLength() &&
        std::memchr(buffer.image().constData() + field.offset + text.size(), '\0',
                    static_cast<size_t>(dropped)) != nullptr) {
        text = buffer.text(field);
    }
    return text;
}

QString cellText(const RecordBuffer& buffer, const Field& field) {
    const QString stored = textWithoutEndBlanks(buffer, field);
    // The test comes before the trim because trimming blanks keeps NULs: a field of NULs alone
    // would otherwise reach the cell as invisible characters.
    return neverWritten(stored) ? QString() : common::trimBlanks(stored);
}

QString cellTextAsStored(const RecordBuffer& buffer, const Field& field) {
    return buffer.text(field);
}

QString cellNumber(const RecordBuffer& buffer, const Field& field) {
    requireNumberField(field);
    return field.type == FieldType::Integer ? QString::number(buffer.integer(field))
                                            : QString::number(buffer.longValue(field));
}

QString cellFlag(const RecordBuffer& buffer, const Field& field) {
    const bool yes =
        field.type == FieldType::Integer ? buffer.integer(field) == 1 : buffer.text(field) == u"O";
    return yes ? u"1"_s : u"0"_s;
}

void setFieldText(RecordBuffer& buffer, const Field& field, const QString& cell) {
    buffer.setText(field, cell);
}

void setFieldNumber(RecordBuffer& buffer, const Field& field, const QString& cell) {
    requireNumberField(field);
    // Text after the number is ignored, so "12 abc" stores 12. The conversion raises before the
    // setter runs: "40000" for an Integer, whose top is 32767, writes nothing.
    const double value = common::leadingNumber(cell);
    if (field.type == FieldType::Integer) {
        buffer.setInteger(field, common::toInt16(value));
    } else {
        buffer.setLong(field, common::toInt32(value));
    }
}

void setFieldFlag(RecordBuffer& buffer, const Field& field, const QString& cell) {
    const QString text = common::trimBlanks(cell);
    bool yes = false;
    if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        yes = true;
    } else if (!text.isEmpty() && text.compare(u"False"_s, Qt::CaseInsensitive) != 0) {
        bool number = false;
        // The whole text must be a number here, unlike in setFieldNumber: "-1" and "2" mean yes,
        // while "1x" raises.
        const double value = text.toDouble(&number);
        if (!number) {
            common::raise(common::err::TypeMismatch);
        }
        yes = value != 0.0;
    }
    if (field.type == FieldType::Integer) {
        buffer.setInteger(field, yes ? int16_t{1} : int16_t{0});
    } else {
        buffer.setText(field, yes ? u"O"_s : u"N"_s);
    }
}

void setField(RecordBuffer& buffer, const Field& field, IntoField into, const QString& cell) {
    switch (into) {
    case IntoField::Text:
        setFieldText(buffer, field, cell);
        break;
    case IntoField::Number:
        setFieldNumber(buffer, field, cell);
        break;
    case IntoField::Flag:
        setFieldFlag(buffer, field, cell);
        break;
    }
}

} // namespace records
