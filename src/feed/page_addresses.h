#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "feed/character_references.h"

namespace feed {

// An address read on as it is written, character after character, as webAddress reads it whole
// (page_escapes.h): whether it is a web or relative address so far, at a cost that does not grow
// with what was read before. Reading stops mattering once the scheme is told: a ":" after a
// scheme, or a character no scheme holds.
class SchemeReader {
public:
    void add(QStringView text);
    // The address read so far, were it to end here, is a web or relative address.
    [[nodiscard]] bool web() const;
    // A "?" or "#" was read: what follows is a part of the address, not its path.
    [[nodiscard]] bool pastQuery() const { return m_pastQuery; }
    // A web address whose "?" or "#" was read: more text changes nothing it tells.
    [[nodiscard]] bool done() const { return m_state == State::Web && m_pastQuery; }
    // A station's file's address that the page writes itself (file:///) starts here: when
    // nothing but blanks was read, the address is one the page may link to, as the built-in view
    // page's links are. Later text is read as ever.
    void startLocalLink();

private:
    enum class State : uint8_t { Leading, Scheme, DriveOrScheme, Web, Refused };
    void step(char16_t c);

    State m_state = State::Leading;
    // The scheme so far in lower case: only its first characters, enough to tell a web scheme.
    QString m_scheme;
    qsizetype m_length = 0;
    // A high surrogate at the end of the text read, which the next text may pair.
    char16_t m_high = 0;
    bool m_pastQuery = false;
};

// A list of image candidates (srcset, imagesrcset) read on as it is written: each candidate's
// address, as a browser splits the list (blanks and commas before it, its characters up to a
// blank, then descriptors up to a comma outside parentheses), read as its own address.
class AddressListReader {
public:
    // Reads text on; `value` tells that it is a value's, so that a candidate it is part of must
    // be a web address, one of the template's text alone being the template's own.
    void add(QStringView text, bool value);
    // Every candidate a value is part of, the last as if the list ended here, is a web or
    // relative address.
    [[nodiscard]] bool web() const;
    // What is written next lies in a candidate's address, after its "?" or "#".
    [[nodiscard]] bool pastQuery() const;
    // A station's file's address that the page writes itself starts here: between candidates
    // it starts one that the page may link to (SchemeReader::startLocalLink).
    void startLocalLink();

private:
    enum class State : uint8_t { Between, Address, Descriptors, Parenthesis };
    void endAddress();

    State m_state = State::Between;
    SchemeReader m_address;
    // The candidate being read holds a value; its address ends in a comma so far.
    bool m_valued = false;
    bool m_lastComma = false;
    // A candidate that holds a value is no web address.
    bool m_refused = false;
};

// The page's current line read as an attribute's text, decoded once for each inner document the
// text lies in, on as the line is written: what a value written next would make of a character
// reference or a CSS escape the line leaves open costs what the value and the line's open end
// hold, not the whole line. A line of many values is read once.
class LineReading {
public:
    // Reads the line on from where it was read, decoded `levels` times at least (more levels
    // than were read start the line again). `line` only grew since, but from a change said.
    void readTo(QStringView line, int levels);
    // Levels read; none before the first readTo of a line.
    [[nodiscard]] int levels() const { return static_cast<int>(m_readers.size()); }
    // Whether `text` written after the line read completes or changes a character reference
    // there at one of the first `levels` decodings ("&#10" and "6;", "&co" and "lon;").
    [[nodiscard]] bool joinsReference(QStringView text, int levels) const;
    // Whether the line read, decoded `levels` times, ends in a CSS escape that is not done yet
    // ("\" and fewer than six hexadecimal digits). With no decoding, `line` is read as it is.
    [[nodiscard]] bool pendingCssEscape(QStringView line, int levels) const;
    // Remembers the point the line is read to, where a change may later start.
    void remember();
    // The line changed from `column` on: what was read after it is read again, from the
    // latest point remembered before it.
    void changedFrom(qsizetype column);
    // A new line starts.
    void clear();

private:
    struct Point {
        qsizetype column = 0;
        std::vector<ReferenceReader> readers;
        std::vector<qsizetype> done;
    };
    // Each level's reader, which holds the reference that waits at its end, and what it decoded
    // for good; each level reads what the one before decoded.
    std::vector<ReferenceReader> m_readers;
    std::vector<QString> m_decoded;
    qsizetype m_read = 0;
    std::vector<Point> m_points;
    // The line as `levels` decodings read it were it to end here: what waits at each level's
    // end, decoded.
    [[nodiscard]] QString waitingRead(int levels) const;
};

} // namespace feed
