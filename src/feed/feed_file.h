#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "common/errors.h"
#include "feed/page_encoding.h"

namespace feed {

// A value ready for an XML text or attribute: "&", "<", ">" and the double quote become
// entities, once each, and the characters XML 1.0 forbids (controls other than tab, line feed
// and carriage return, lone surrogates, U+FFFE and U+FFFF) are dropped, but a vertical tab or a
// form feed becomes a blank, so that the words it parted stay apart. A reader gets the value
// back, those characters apart.
[[nodiscard]] QString escapeXml(QStringView text);

// A value ready for HTML text or an attribute in either quotes: as escapeXml, and the apostrophe
// becomes "&#39;", so a value cannot end a single-quoted attribute of a template.
[[nodiscard]] QString escapeHtml(QStringView text);

// A value that no place of an HTML page can be left by: every ASCII character other than a
// letter or a digit becomes a numeric character reference ("&#39;"), and so do the two line
// separators older scripts end a line at; the characters XML forbids are dropped. Text and
// attributes, quoted or not, read it back as stored; nothing of it can end an unquoted
// attribute, a comment or a script's string, nor escape that string's closing quote.
[[nodiscard]] QString escapeHtmlEverywhere(QStringView text);

// What an address names, which decides what its "#", "%" and "?" mean.
enum class UriKind {
    // A page (a link, comments, a guid, the image's link): its first "#" starts the fragment.
    Page,
    // The address of a file (a sound's, an image's): a "#" is part of its name.
    File,
    // A published file's path on the site, made of names, never an address: its "%" and "?"
    // are characters of a name as much as its "#", so "100%Deep.mp3" links to itself.
    Name,
};

// A stored address written as a valid URI: every character outside RFC 3986 (blanks, controls,
// letters beyond ASCII, "\"", "<", ">", "\\", "^", "`", "{", "|", "}", "[" and "]" outside an
// IPv6 host, "#" but a page's first, and "%" not followed by two hexadecimal digits) is
// percent-encoded as UTF-8, once; a host with letters beyond ASCII is written in its ASCII form
// (IDNA), as browsers and clients look it up. An address already valid is kept byte for byte,
// and decoding what is written gives the stored text back, host apart. A path of names
// (`UriKind::Name`) has every "%", "#" and "?" encoded as well. The characters XML forbids are
// dropped first.
[[nodiscard]] QString uriText(QStringView address, UriKind kind);

// True when a stored date "YYYYMMDD" names a day of the calendar.
[[nodiscard]] bool readsAsDate(QStringView yyyymmdd);

// The value with only the characters XML 1.0 forbids dropped; a vertical tab or a form feed,
// which part words as a line end does, becomes a blank.
[[nodiscard]] QString dropForbidden(QStringView text);

// The letter changes of feed values, without escaping: the apostrophe becomes the acute accent
// "´", "Ä" becomes "A", and the characters XML forbids are dropped. What a reader of a feed
// gets back from a value written through Frm_Main::RemplaceLettreAccentuee.
[[nodiscard]] QString feedLetters(QStringView text);

// A text value of a feed: its letters changed as feeds show them, then escaped.
[[nodiscard]] QString feedText(QStringView text);

// A feed file built line by line in memory and written in one go: UTF-8 without byte-order
// mark (or a page's declared encoding), every line ended by CR LF, the file replaced whole or
// left as it was.
class FeedFile {
public:
    void addLine(const QString& line) { m_lines << line; }
    // The page is written in Windows-1252 (windows1252Page) instead of UTF-8.
    void setEncoding(PageEncoding encoding) { m_encoding = encoding; }
    const QStringList& lines() const { return m_lines; }
    // The bytes the file gets.
    [[nodiscard]] QByteArray bytes() const;
    // Writes the file at a Windows path, replacing the old one only once the new one is whole;
    // the error, with the system's cause, when it could not be (its folder missing, no room,
    // the final rename refused). The old file then stays as it was.
    [[nodiscard]] platform::Result<void> commit(const QString& windowsPath) const;

private:
    QStringList m_lines;
    PageEncoding m_encoding = PageEncoding::Utf8;
};

} // namespace feed
