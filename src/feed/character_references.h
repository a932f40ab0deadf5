#pragma once

#include <QString>
#include <QStringView>

namespace feed {

// The character reference at the start of `text` in an attribute value, decoded as a browser
// decodes it there; `used` gets its length, 0 when it is none (the "&" is then plain text).
// Numeric references with or without ";", leading zeros and all, the numbers 0x80 to 0x9F
// read as Windows-1252 as browsers read them; named references whose characters are ASCII
// (those that can change what an address's scheme or a script's strings read), and "&nbsp;".
// A name without ";" followed by "=" or a letter or digit is no reference in an attribute.
[[nodiscard]] QString attributeReference(QStringView text, qsizetype& used);

// An attribute value's text with its character references decoded, as a browser reads it.
[[nodiscard]] QString decodeAttribute(QStringView text);

// An attribute value's text decoded as it is written, piece after piece, at the cost of each
// piece: what more text cannot change is decoded for good, and the text from a last "&" that may
// still be the start of a reference ("&#5" then "8;", "&co" then "lon;") waits for what follows.
class ReferenceReader {
public:
    // Reads `text` on; gives what is now decoded for good, of it and of the text that waited.
    [[nodiscard]] QString add(QStringView text);
    // The text that waits, decoded as it would be if the value ended here.
    [[nodiscard]] QString waitingRead() const { return decodeAttribute(m_waiting); }
    // The text that waits, as written.
    [[nodiscard]] const QString& waiting() const { return m_waiting; }

private:
    QString m_waiting;
};

} // namespace feed
