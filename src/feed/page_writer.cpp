#include "feed/page_writer.h"

#include <algorithm>

#include "feed/character_references.h"
#include "feed/feed_file.h"
#include "feed/page_escapes.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// An attribute value written empty where it has no quotes: "", escaped for each inner document
// around it.
QString emptyValue(bool unquoted, int depth) {
    if (!unquoted) {
        return {};
    }
    QString out = u"\"\""_s;
    for (int i = 0; i < depth; ++i) {
        out = escapeHtmlEverywhere(out);
    }
    return out;
}

// Whether the value's text, written after the line so far, completes or changes a character
// reference there ("&#10" and "6;", "&co" and "lon;"), at any of the `levels` decodings the
// browser makes: the value would then be read as what neither reads alone.
bool joinsReference(QString before, QString text, int levels) {
    for (int i = 0; i < levels; ++i) {
        const QString joined = decodeAttribute(before + text);
        before = decodeAttribute(before);
        text = decodeAttribute(text);
        if (joined != before + text) {
            return true;
        }
    }
    return false;
}

// Whether the text, as CSS reads it once decoded `levels` times, ends in an escape that is not
// done yet ("\" and fewer than six hexadecimal digits): the value's first characters would
// complete it ("\" and "00006aavascript:" read "javascript:").
bool pendingCssEscape(QString text, int levels) {
    for (int i = 0; i < levels; ++i) {
        text = decodeAttribute(text);
    }
    qsizetype end = text.size();
    int digits = 0;
    const auto hex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    while (end > 0 && digits < 6 && hex(text[end - 1])) {
        --end;
        ++digits;
    }
    if (digits == 6) {
        return false;
    }
    qsizetype slashes = 0;
    while (end > slashes && text[end - 1 - slashes] == u'\\') {
        ++slashes;
    }
    return slashes % 2 == 1;
}

bool refreshToTheWeb(QStringView content) {
    const QStringList addresses = refreshAddresses(content);
    return std::all_of(addresses.begin(), addresses.end(),
                       [](const QString& a) { return webAddress(a); });
}

} // namespace

PageWriter::PageWriter(FeedFile& out)
    : m_out(out) {}

void PageWriter::text(QStringView text) {
    m_line += text;
    if (!m_open.empty()) {
        m_open.back().written += text;
    }
}

QString PageWriter::attributeRead(const OpenAddress& a, QStringView more) {
    // Once for the attribute, once more for each inner document around it.
    QString read = a.written;
    read += more;
    for (int i = 0; i <= a.depth; ++i) {
        read = decodeAttribute(read);
    }
    return read;
}

void PageWriter::value(const Place& place, QStringView value) {
    const bool inAddress = place.kind == PlaceKind::Url || place.address != AddressKind::None;
    if (!inAddress || m_open.empty()) {
        m_line += placeValue(place, value);
        return;
    }
    // The value is checked against the address as written so far: the template's text before
    // it and the values already written.
    OpenAddress& a = m_open.back();
    Place read = place;
    if (a.kind == AddressKind::StyleUrl) {
        if (place.addressBefore.size() > a.templateRead) {
            a.read += QStringView(place.addressBefore).mid(a.templateRead);
            a.templateRead = place.addressBefore.size();
        }
        read.addressBefore = a.read;
    } else {
        read.addressBefore = attributeRead(a);
    }
    WrittenValue w = writeValue(read, value);
    if (a.kind == AddressKind::Attribute && !w.text.isEmpty() &&
        !webAddress(attributeRead(a, w.text))) {
        w = {};
    }
    // A style's url is read from the values' own text, which a reference or a CSS escape begun
    // in the text before could change.
    if (a.kind == AddressKind::StyleUrl && !w.text.isEmpty() &&
        (joinsReference(m_line, w.text, place.wraps) || pendingCssEscape(m_line, place.wraps))) {
        w = {};
    }
    m_line += w.text;
    a.written += w.text;
    a.read += w.read;
    a.valued = a.valued || !w.text.isEmpty();
}

void PageWriter::edge(const PageEdge& e) {
    switch (e.kind) {
    case PageEdge::Kind::UnquotedStart:
        m_unquoted.push_back(here());
        break;
    case PageEdge::Kind::UnquotedEnd:
        if (!m_unquoted.empty()) {
            if (m_unquoted.back() == here()) {
                m_line += emptyValue(true, e.depth);
            }
            m_unquoted.pop_back();
        }
        break;
    case PageEdge::Kind::Open:
        m_open.push_back({.kind = e.address, .start = here(), .depth = e.depth});
        break;
    case PageEdge::Kind::Close:
        if (!m_open.empty()) {
            OpenAddress a = std::move(m_open.back());
            m_open.pop_back();
            close(std::move(a), e);
        }
        break;
    case PageEdge::Kind::Decide:
        decide(e);
        break;
    }
    flush();
}

void PageWriter::close(OpenAddress a, const PageEdge& e) {
    if (a.kind == AddressKind::StyleUrl) {
        a.read += QStringView(e.read).mid(std::min(a.templateRead, e.read.size()));
    } else {
        a.read = attributeRead(a);
    }
    if (a.kind == AddressKind::Refresh) {
        // Whether the content is a refresh, its tag's end tells.
        m_refreshes.push_back({a.start, here(), std::move(a.read), a.valued, e.unquoted, e.depth});
    } else if (a.valued && !webAddress(a.read)) {
        empty(a.start, here(), e.unquoted, e.depth);
    }
}

void PageWriter::decide(const PageEdge& e) {
    // The latest first, so that emptying one leaves the places of those before it.
    for (auto r = m_refreshes.end(); r != m_refreshes.begin();) {
        --r;
        if (r->depth != e.depth) {
            continue;
        }
        if (e.refresh && r->valued && !refreshToTheWeb(r->read)) {
            empty(r->start, r->end, r->unquoted, r->depth);
        }
        r = m_refreshes.erase(r);
    }
}

void PageWriter::endLine() {
    if (!m_open.empty()) {
        m_open.back().written += u'\n';
    }
    if (holding()) {
        m_held << m_line;
    } else {
        m_out.addLine(m_line);
        ++m_written;
    }
    m_line.clear();
}

void PageWriter::dropLine() {
    m_line.clear();
}

void PageWriter::finish() {
    while (!m_open.empty()) {
        OpenAddress a = std::move(m_open.back());
        m_open.pop_back();
        close(std::move(a), {.kind = PageEdge::Kind::Close});
    }
    // A meta tag the page never ended counts as a refresh.
    while (!m_refreshes.empty()) {
        decide(
            {.kind = PageEdge::Kind::Decide, .refresh = true, .depth = m_refreshes.back().depth});
    }
    m_unquoted.clear();
    flush();
    if (!m_line.isEmpty()) {
        endLine();
    }
}

PageWriter::Mark PageWriter::here() const {
    return {m_written + m_held.size(), m_line.size()};
}

bool PageWriter::holding() const {
    return !m_open.empty() || !m_refreshes.empty() || !m_unquoted.empty();
}

QString& PageWriter::lineAt(qsizetype line) {
    // A mark lies in a line held back: nothing is written while a mark is open.
    const qsizetype held = std::max<qsizetype>(line - m_written, 0);
    return held < m_held.size() ? m_held[held] : m_line;
}

void PageWriter::empty(Mark from, Mark to, bool unquoted, int depth) {
    // Line ends inside stay: a browser drops them from an address, and the page keeps its lines.
    for (qsizetype l = from.line; l <= to.line; ++l) {
        QString& s = lineAt(l);
        const qsizetype a = l == from.line ? std::min(from.column, s.size()) : 0;
        const qsizetype b = l == to.line ? std::min(to.column, s.size()) : s.size();
        if (b > a) {
            s.remove(a, b - a);
        }
    }
    QString& first = lineAt(from.line);
    first.insert(std::min(from.column, first.size()), emptyValue(unquoted, depth));
}

void PageWriter::flush() {
    if (holding() || m_held.isEmpty()) {
        return;
    }
    for (const QString& line : m_held) {
        m_out.addLine(line);
    }
    m_written += m_held.size();
    m_held.clear();
}

} // namespace feed
