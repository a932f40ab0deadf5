#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "common/errors.h"

namespace feed {

// A value ready for an XML text or attribute: "&", "<", ">" and the double quote become
// entities, once each, and the characters XML 1.0 forbids (controls other than tab, line feed
// and carriage return, lone surrogates, U+FFFE and U+FFFF) are dropped. A reader gets the value
// back, those characters apart.
[[nodiscard]] QString escapeXml(QStringView text);

// The value with only the characters XML 1.0 forbids dropped.
[[nodiscard]] QString dropForbidden(QStringView text);

// The letter changes of feed values, without escaping: the apostrophe becomes the acute accent
// "´", "Ä" becomes "A", and the characters XML forbids are dropped. What a reader of a feed
// gets back from a value written through Frm_Main::RemplaceLettreAccentuee.
[[nodiscard]] QString feedLetters(QStringView text);

// A feed file built line by line in memory and written in one go: UTF-8 without byte-order
// mark, every line ended by CR LF, the file replaced whole or left as it was.
class FeedFile {
public:
    void addLine(const QString& line) { m_lines << line; }
    const QStringList& lines() const { return m_lines; }
    // The bytes the file gets.
    [[nodiscard]] QByteArray bytes() const;
    // Writes the file at a Windows path; the error when it could not be written whole (its
    // folder missing, no room, the final rename refused).
    [[nodiscard]] std::optional<common::Error> commit(const QString& windowsPath) const;

private:
    QStringList m_lines;
};

} // namespace feed
