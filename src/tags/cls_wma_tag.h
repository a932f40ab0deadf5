#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <span>

// Reads the text metadata of a Windows Media Audio file: the title and author of its ASF Content
// Description Object and every text descriptor of its Extended Content Description Object, offered
// by descriptor name. Set Filename, call ReadWMATags, then read the entries.
class Cls_WMATag {
public:
    // The value of the last entry whose name matches, letter case aside; empty when none does.
    QString TagByDescriptor(const QString& Chaine) const;
    // The entries' names in the order they were read.
    QStringList TagDescriptors() const;
    int16_t TagCount() const { return m_count; }
    QString Filename() const { return m_filename; }
    // Only stores the path; nothing is read until ReadWMATags.
    void setFilename(const QString& Filename) { m_filename = Filename; }

    // True when an ASF Header Object was found among the first 2000 bytes and walked. The walk
    // never reads past the end of the file: it stops, keeping what it read, at an object or a
    // field that does not fit.
    bool ReadWMATags();

    // The most entries one read keeps.
    static constexpr int16_t kMaxEntries = 32767;

private:
    friend struct WmaTagProbe;

    // UTF-16LE characters of the bytes, two by two; an odd last byte is dropped.
    static QString UnicodeStr(std::span<const std::byte> bytes);
    // The 8-4-4-4-12 text of a GUID held in its little-endian byte layout.
    QString ByteArrayToGUID(std::span<const std::byte, 16> bytes);
    // A non-empty text is appended to the buffer (empty result); an empty text gives the buffer
    // when `takeResult` is set, else empties it.
    QString AppendString(const QString& text, bool takeResult);

    void appendEntry(const QString& name, const QString& value);

    QString m_filename;
    int16_t m_count = 0;
    QStringList m_entries;
    QString m_buffer;
};
