#include "feed/page_addresses.h"

#include <QChar>
#include <algorithm>
#include <utility>

#include "feed/page_characters.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// The characters XML forbids, which every writer drops: controls but tab and the line ends,
// lone surrogates, U+FFFE and U+FFFF. A vertical tab and a form feed are written as blanks.
bool forbidden(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != 0x0B && c != 0x0C) ||
           c == 0xFFFE || c == 0xFFFF;
}

bool hexadecimal(char16_t c) {
    return asciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool schemeCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || asciiDigit(c) || c == u'+' || c == u'-' || c == u'.';
}

} // namespace

void SchemeReader::add(QStringView text) {
    // Once the scheme is told, only a "?" or "#" may still matter.
    if (m_state == State::Web || m_state == State::Refused) {
        m_pastQuery = m_pastQuery || text.contains(u'?') || text.contains(u'#');
        return;
    }
    for (const QChar q : text) {
        const char16_t c = q.unicode();
        const char16_t high = std::exchange(m_high, 0);
        if (QChar::isLowSurrogate(c)) {
            if (high != 0) {
                step(high);
                step(c);
            }
            continue;
        }
        if (QChar::isHighSurrogate(c)) {
            m_high = c;
            continue;
        }
        if (c == 0x0B || c == 0x0C) {
            step(u' ');
        } else if (!forbidden(c)) {
            step(c);
        }
    }
}

void SchemeReader::step(char16_t c) {
    m_pastQuery = m_pastQuery || c == u'?' || c == u'#';
    // Browsers pass over tabs and line ends anywhere, and leading blanks and controls; a leading
    // space of another kind (a no-break space) is passed over too, as some readers trim it.
    if (c == u'\t' || c == u'\n' || c == u'\r') {
        return;
    }
    switch (m_state) {
    case State::Leading:
        if (c <= u' ' || QChar::isSpace(c)) {
            return;
        }
        m_state = State::Scheme;
        [[fallthrough]];
    case State::Scheme: {
        if (c == u':') {
            if (m_length == 0) {
                m_state = State::Web;
            } else if (m_length == 1) {
                m_state = State::DriveOrScheme;
            } else {
                const bool web =
                    m_length <= 6 && (m_scheme == u"http"_s || m_scheme == u"https"_s ||
                                      m_scheme == u"ftp"_s || m_scheme == u"mailto"_s);
                m_state = web ? State::Web : State::Refused;
            }
            return;
        }
        // A scheme is a letter, then letters, digits, "+", "-" or "."; anything else before
        // the ":" makes a relative address ("a b:c", "x/y:z").
        const char16_t l = QChar::toLower(c);
        if ((m_length == 0 && !(l >= u'a' && l <= u'z')) || !schemeCharacter(l)) {
            m_state = State::Web;
            return;
        }
        if (m_scheme.size() < 7) {
            m_scheme += QChar(l);
        }
        ++m_length;
        return;
    }
    case State::DriveOrScheme:
        // A drive letter and a separator: a local path; else a scheme of one letter.
        m_state = c == u'\\' || c == u'/' ? State::Web : State::Refused;
        return;
    case State::Web:
    case State::Refused:
        return;
    }
}

void SchemeReader::startLocalLink() {
    if (m_state == State::Leading && m_high == 0) {
        m_state = State::Web;
    }
}

bool SchemeReader::web() const {
    return m_state != State::DriveOrScheme && m_state != State::Refused;
}

void AddressListReader::add(QStringView text, bool value) {
    for (const QChar q : text) {
        const char16_t c = q.unicode();
        switch (m_state) {
        case State::Between:
            if (asciiBlank(c) || c == u',') {
                break;
            }
            m_state = State::Address;
            m_address = {};
            m_valued = false;
            [[fallthrough]];
        case State::Address:
            if (asciiBlank(c)) {
                endAddress();
            } else {
                m_address.add(QStringView(&c, 1));
                m_valued = m_valued || value;
                m_lastComma = c == u',';
            }
            break;
        case State::Descriptors:
            if (c == u',') {
                m_state = State::Between;
            } else if (c == u'(') {
                m_state = State::Parenthesis;
            }
            break;
        case State::Parenthesis:
            if (c == u')') {
                m_state = State::Descriptors;
            }
            break;
        }
    }
}

void AddressListReader::endAddress() {
    m_refused = m_refused || (m_valued && !m_address.web());
    // An address that ends in commas has no descriptors: the next candidate follows.
    m_state = m_lastComma ? State::Between : State::Descriptors;
}

bool AddressListReader::web() const {
    return !m_refused && !(m_state == State::Address && m_valued && !m_address.web());
}

void AddressListReader::startLocalLink() {
    if (m_state == State::Between) {
        m_state = State::Address;
        m_address = {};
        m_address.startLocalLink();
        m_valued = true;
        m_lastComma = false;
    }
}

bool AddressListReader::pastQuery() const {
    return m_state == State::Address && m_address.pastQuery();
}

void LineReading::readTo(QStringView line, int levels) {
    if (levels > this->levels()) {
        m_readers.assign(static_cast<size_t>(levels), {});
        m_decoded.assign(static_cast<size_t>(levels), {});
        m_points.clear();
        m_read = 0;
    }
    if (m_readers.empty() || m_read >= line.size()) {
        return;
    }
    QString decoded = line.mid(m_read).toString();
    for (size_t i = 0; i < m_decoded.size(); ++i) {
        decoded = m_readers[i].add(decoded);
        m_decoded[i] += decoded;
    }
    m_read = line.size();
}

QString LineReading::waitingRead(int levels) const {
    QString out;
    for (int i = 0; i < levels; ++i) {
        const QString& waiting = m_readers[static_cast<size_t>(i)].waiting();
        if (!waiting.isEmpty() || !out.isEmpty()) {
            out = decodeAttribute(waiting + out);
        }
    }
    return out;
}

bool LineReading::joinsReference(QStringView text, int levels) const {
    // At each level the text decoded for good stays whatever follows: the value can only join
    // what waits there, with the lower levels' waiting text as they decode it.
    QString value = text.toString();
    QString before;
    for (int i = 0; i < std::min(levels, this->levels()); ++i) {
        const QString& waiting = m_readers[static_cast<size_t>(i)].waiting();
        const QString joined = decodeAttribute(waiting + before + value);
        before = decodeAttribute(waiting + before);
        value = decodeAttribute(value);
        if (joined != before + value) {
            return true;
        }
    }
    return false;
}

bool LineReading::pendingCssEscape(QStringView line, int levels) const {
    const int n = std::min(levels, this->levels());
    const QStringView done = n == 0 ? line : QStringView(m_decoded[static_cast<size_t>(n - 1)]);
    const QString waiting = n == 0 ? QString() : waitingRead(n);
    // The line's end as read: the waiting text after what was decoded for good.
    const qsizetype size = done.size() + waiting.size();
    const auto at = [&](qsizetype i) {
        return i < done.size() ? done[i].unicode() : waiting[i - done.size()].unicode();
    };
    qsizetype end = size;
    int digits = 0;
    while (end > 0 && digits < 6 && hexadecimal(at(end - 1))) {
        --end;
        ++digits;
    }
    if (digits == 6) {
        return false;
    }
    qsizetype slashes = 0;
    while (end > slashes && at(end - 1 - slashes) == u'\\') {
        ++slashes;
    }
    return slashes % 2 == 1;
}

void LineReading::remember() {
    if (m_decoded.empty()) {
        return;
    }
    Point p{.column = m_read, .readers = m_readers, .done = {}};
    for (const QString& level : m_decoded) {
        p.done.push_back(level.size());
    }
    m_points.push_back(std::move(p));
}

void LineReading::changedFrom(qsizetype column) {
    if (column >= m_read) {
        return;
    }
    while (!m_points.empty() && m_points.back().column > column) {
        m_points.pop_back();
    }
    if (m_points.empty()) {
        m_readers.assign(m_readers.size(), {});
        for (QString& level : m_decoded) {
            level.clear();
        }
        m_read = 0;
        return;
    }
    const Point& p = m_points.back();
    m_readers = p.readers;
    for (size_t i = 0; i < m_decoded.size(); ++i) {
        m_decoded[i].truncate(p.done[i]);
    }
    m_read = p.column;
}

void LineReading::clear() {
    m_readers.clear();
    m_decoded.clear();
    m_points.clear();
    m_read = 0;
}

} // namespace feed
