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

bool refreshToTheWeb(QStringView content) {
    const QStringList addresses = refreshAddresses(content);
    return std::all_of(addresses.begin(), addresses.end(),
                       [](const QString& a) { return webAddress(a); });
}

// An animation's values, separated by ";", each an address the animated href takes.
bool animationToTheWeb(QStringView values) {
    for (const QStringView v : values.tokenize(u';')) {
        if (!webAddress(v)) {
            return false;
        }
    }
    return true;
}

bool attributeAddress(AddressKind kind) {
    return kind == AddressKind::Attribute || kind == AddressKind::List ||
           kind == AddressKind::Refresh || kind == AddressKind::Animation;
}

// Text written into an attribute, decoded once at each level; what more text may still change
// waits in its level.
QString decodeOn(std::vector<ReferenceReader>& levels, QStringView text) {
    QString out;
    for (ReferenceReader& r : levels) {
        out = r.add(&r == &levels.front() ? text : QStringView(out));
    }
    return out;
}

bool nothingWaits(const std::vector<ReferenceReader>& levels) {
    return std::all_of(levels.begin(), levels.end(),
                       [](const ReferenceReader& r) { return r.waiting().isEmpty(); });
}

// What waits in the levels, read as if the attribute ended here.
QString waitingRead(const std::vector<ReferenceReader>& levels) {
    QString out;
    for (const ReferenceReader& r : levels) {
        out = decodeAttribute(r.waiting() + out);
    }
    return out;
}

} // namespace

PageWriter::PageWriter(FeedFile& out)
    : m_out(out) {}

void PageWriter::text(QStringView text) {
    m_line += text;
    if (!m_open.empty()) {
        written(m_open.back(), text, false);
    }
}

void PageWriter::written(OpenAddress& a, QStringView text, bool value) {
    // A style's address is read by the scanner, and from the values as they are read. An
    // attribute's web address past its "?" or "#" needs no more reading: a link a missing quote
    // leaves open costs no more than the text it holds.
    if (attributeAddress(a.kind) && !(a.kind == AddressKind::Attribute && a.scheme.done())) {
        taken(a, decodeOn(a.levels, text), value);
    }
}

void PageWriter::taken(OpenAddress& a, QStringView decoded, bool value) {
    // What a value leaves waiting is read with the text after it as the value's.
    const bool fromValue = value || a.valueWaiting;
    read(a, decoded, fromValue);
    a.valueWaiting = fromValue && !nothingWaits(a.levels);
}

void PageWriter::read(OpenAddress& a, QStringView text, bool value) {
    switch (a.kind) {
    case AddressKind::Attribute:
        a.scheme.add(text);
        break;
    case AddressKind::List:
        a.list.add(text, value);
        break;
    case AddressKind::Refresh:
    case AddressKind::Animation:
        a.read += text;
        break;
    case AddressKind::StyleUrl:
        a.read += text;
        a.scheme.add(text);
        break;
    case AddressKind::None:
        break;
    }
}

bool PageWriter::refreshLinks(OpenAddress& a, QStringView waiting, LinkedValue linked) {
    // A published file or a file's address where a refresh's address starts, or in its path, is
    // written as an href writes it: its name reads as itself.
    if (a.refresh.over ||
        (linked != LinkedValue::PublishedFile && linked != LinkedValue::FileAddress)) {
        return false;
    }
    if (a.refresh.path) {
        // Only what was read since the last look can end the path: a "?", a "#", or the
        // quote that closes a quoted address.
        const auto ends = [&](QStringView text) {
            return std::any_of(text.begin(), text.end(), [&](QChar c) {
                return c == u'?' || c == u'#' ||
                       (!a.refresh.quote.isNull() && c == a.refresh.quote);
            });
        };
        a.refresh.over = ends(QStringView(a.read).mid(a.refresh.seen)) || ends(waiting);
        a.refresh.seen = a.read.size();
        return !a.refresh.over;
    }
    // The first look reads the content whole; a sign that no content holds stands for the value.
    constexpr QChar kValue(0xE000);
    const QString before = a.read + waiting.toString();
    const QStringList addresses = refreshAddresses(before + kValue);
    if (addresses.isEmpty()) {
        return false;
    }
    a.refresh.path = std::all_of(addresses.begin(), addresses.end(), [&](const QString& address) {
        const QStringView path =
            QStringView(address).first(std::max<qsizetype>(address.indexOf(kValue), 0));
        return address.contains(kValue) && !path.contains(u'?') && !path.contains(u'#');
    });
    a.refresh.over = !a.refresh.path;
    if (a.refresh.path) {
        const qsizetype start = before.size() - (addresses.front().size() - 1);
        const QChar opening = start > 0 ? before[start - 1] : QChar();
        a.refresh.quote = opening == u'"' || opening == u'\'' ? opening : QChar();
        a.refresh.seen = a.read.size();
    }
    return a.refresh.path;
}

Place PageWriter::linkedPlace(const Place& place) {
    Place p = place;
    p.kind = PlaceKind::Url;
    return p;
}

WrittenValue PageWriter::attributeValue(OpenAddress& a, const Place& place, QStringView value) {
    // The value is checked against the address as written so far, the template's text and the
    // values before it, and as it reads once written there: with the text that waits, a
    // reference may take its first characters.
    if (a.kind == AddressKind::Attribute && a.scheme.done()) {
        return escapeValue(place, value, true);
    }
    const bool clean = nothingWaits(a.levels);
    const QString waiting = clean ? QString() : waitingRead(a.levels);
    bool pastQuery = false;
    if (a.kind == AddressKind::Attribute) {
        SchemeReader before = a.scheme;
        before.add(waiting);
        pastQuery = before.pastQuery();
    } else if (a.kind == AddressKind::List) {
        AddressListReader before = a.list;
        before.add(waiting, false);
        pastQuery = before.pastQuery();
    }
    WrittenValue w = a.kind == AddressKind::Refresh && refreshLinks(a, waiting, place.linked)
                         ? escapeValue(linkedPlace(place), value, false)
                         : escapeValue(place, value, pastQuery);
    if (w.text.isEmpty()) {
        return w;
    }
    if (a.kind != AddressKind::Attribute && a.kind != AddressKind::List) {
        written(a, w.text, true);
        return w;
    }
    // A station's file where the address starts is written as the page's own file:/// link.
    const bool localLink = place.linked == LinkedValue::LocalFile && !pastQuery && clean;
    // Read on in place; put back as it was when the value is refused.
    std::vector<ReferenceReader> before;
    if (!clean) {
        before = a.levels;
    }
    const QString decoded = decodeOn(a.levels, w.text);
    const QString waitingAfter = nothingWaits(a.levels) ? QString() : waitingRead(a.levels);
    bool web = true;
    if (a.kind == AddressKind::Attribute) {
        SchemeReader after = a.scheme;
        if (localLink) {
            after.startLocalLink();
        }
        after.add(decoded);
        after.add(waitingAfter);
        web = after.web();
    } else {
        AddressListReader after = a.list;
        if (localLink) {
            after.startLocalLink();
        }
        after.add(decoded, true);
        after.add(waitingAfter, true);
        web = after.web();
    }
    if (!web) {
        a.levels = clean ? std::vector<ReferenceReader>(a.levels.size()) : std::move(before);
        return {};
    }
    if (localLink && a.kind == AddressKind::Attribute) {
        a.scheme.startLocalLink();
    } else if (localLink) {
        a.list.startLocalLink();
    }
    taken(a, decoded, true);
    return w;
}

WrittenValue PageWriter::styleValue(OpenAddress& a, const Place& place, QStringView stored) {
    if (place.addressBefore.size() > a.templateRead) {
        read(a, QStringView(place.addressBefore).mid(a.templateRead), false);
        a.templateRead = place.addressBefore.size();
    }
    // A file's path or address, before the address's "?" or "#", as the built-in page and the
    // RSS file link it; a station's file where the address starts is the page's own link.
    const bool linked = place.linked != LinkedValue::Plain && !a.scheme.pastQuery();
    const QString uri = linked ? linkedText(place.linked, stored) : QString();
    const QStringView value = linked ? QStringView(uri) : stored;
    const bool localLink = linked && place.linked == LinkedValue::LocalFile;
    SchemeReader after = a.scheme;
    if (localLink) {
        after.startLocalLink();
    }
    after.add(value);
    if (!after.web()) {
        return {};
    }
    const WrittenValue w = escapeValue(place, value, false);
    // A style's url is read from the values' own text, which a reference or a CSS escape begun
    // in the text before could change. The line is read on from where it was read, at each of
    // the decodings the browser makes.
    m_reading.readTo(m_line, place.wraps);
    if (m_reading.joinsReference(w.text, place.wraps) ||
        m_reading.pendingCssEscape(m_line, place.wraps)) {
        return {};
    }
    if (localLink) {
        a.scheme.startLocalLink();
    }
    return w;
}

void PageWriter::value(const Place& place, QStringView value) {
    const bool inAddress = place.kind == PlaceKind::Url || place.address != AddressKind::None;
    if (!inAddress || m_open.empty()) {
        m_line += placeValue(place, value);
        return;
    }
    OpenAddress& a = m_open.back();
    const bool style = a.kind == AddressKind::StyleUrl;
    const WrittenValue w = style ? styleValue(a, place, value) : attributeValue(a, place, value);
    if (w.text.isEmpty()) {
        return;
    }
    m_line += w.text;
    if (style) {
        read(a, w.read, true);
    }
    a.valued = true;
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
        // Where an address starts, it may later be emptied: the line is read again from here.
        if (m_reading.levels() > 0) {
            m_reading.readTo(m_line, m_reading.levels());
            m_reading.remember();
        }
        // Once for the attribute, once more for each inner document around it.
        m_open.push_back(
            {.kind = e.address,
             .start = here(),
             .depth = e.depth,
             .levels = std::vector<ReferenceReader>(static_cast<size_t>(e.depth) + 1)});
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
        read(a, QStringView(e.read).mid(std::min(a.templateRead, e.read.size())), false);
    } else {
        read(a, waitingRead(a.levels), false);
    }
    if (a.kind == AddressKind::Refresh || a.kind == AddressKind::Animation) {
        // Whether the content is a refresh, or the values an href's, their tag's end tells.
        m_pending.push_back(
            {a.kind, a.start, here(), std::move(a.read), a.valued, e.unquoted, e.depth});
        return;
    }
    const bool web = a.kind == AddressKind::List ? a.list.web() : a.scheme.web();
    if (a.valued && !web) {
        empty(a.start, here(), e.unquoted, e.depth);
    }
}

void PageWriter::decide(const PageEdge& e) {
    // The latest first, so that emptying one leaves the places of those before it.
    for (auto r = m_pending.end(); r != m_pending.begin();) {
        --r;
        if (r->depth != e.depth) {
            continue;
        }
        const bool web =
            r->kind == AddressKind::Refresh ? refreshToTheWeb(r->read) : animationToTheWeb(r->read);
        if (e.addresses && r->valued && !web) {
            empty(r->start, r->end, r->unquoted, r->depth);
        }
        r = m_pending.erase(r);
    }
}

void PageWriter::endLine() {
    if (!m_open.empty()) {
        written(m_open.back(), u"\n", false);
    }
    if (holding()) {
        m_held << m_line;
    } else {
        m_out.addLine(m_line);
        ++m_written;
    }
    m_line.clear();
    m_reading.clear();
}

void PageWriter::dropLine() {
    m_line.clear();
    m_reading.clear();
}

void PageWriter::finish() {
    while (!m_open.empty()) {
        OpenAddress a = std::move(m_open.back());
        m_open.pop_back();
        close(std::move(a), {.kind = PageEdge::Kind::Close});
    }
    // A tag the page never ended counts as one whose values are addresses.
    while (!m_pending.empty()) {
        decide(
            {.kind = PageEdge::Kind::Decide, .addresses = true, .depth = m_pending.back().depth});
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
    return !m_open.empty() || !m_pending.empty() || !m_unquoted.empty();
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
    const qsizetype current = m_written + m_held.size();
    if (to.line >= current) {
        m_reading.changedFrom(from.line >= current ? from.column : 0);
    }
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
