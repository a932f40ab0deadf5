#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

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

} // namespace feed
