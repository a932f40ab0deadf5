/*
 * Reads an HTML page's text character by character to tell, where a value is to be written, what
 * would read it there: HTML text, an address, a script, a style, or nothing that can take it. Text
 * must be fed in order, with placeholder called between two texts where a value goes and
 * endDocument last. step follows the tags in m_html, while m_language names the language inside an
 * attribute or element, whose characters go to jsStep, cssStep or a nested scanner. The edges
 * listed on the way mark where addresses open and close, counted from the start of the text being
 * fed.
 */
#include "feed/html_places.h"

#include <algorithm>
#include <array>

#include "feed/character_references.h"
#include "feed/page_characters.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// Deeper inner documents (an iframe's document inside an iframe's document...) are refused.
constexpr int kDeepestDocument = 3;

// What the scanner keeps of an attribute's address, and of the attribute an animation names: the
// page's writer reads the whole address from what it wrote, and a long one kept whole would be
// copied into every place and every point of the page in it.
constexpr qsizetype kAddressKept = 2048;
// Leaves ample room for "xlink:href", the longest name endValue compares the target with.
constexpr qsizetype kTargetKept = 64;

// The comparison is exact, which suffices because step stores attribute names in lower case. Lists
// of addresses such as srcset are not here: languageOfAttribute gives them a language of their
// own.
bool addressAttribute(const QString& name) {
    static const std::array<QStringView, 19> kNames{
        u"href",     u"src",    u"action", u"formaction", u"cite",      u"poster",  u"background",
        u"longdesc", u"usemap", u"data",   u"codebase",   u"classid",   u"profile", u"manifest",
        u"icon",     u"ping",   u"lowsrc", u"dynsrc",     u"xlink:href"};
    for (const QStringView n : kNames) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

} // namespace

PageScanner::PageScanner() = default;
PageScanner::~PageScanner() = default;

// The copy is written by hand because m_inner is a unique_ptr, which cannot be copied. A new state
// member has to be added to the assignment and, if it affects what is read next, to operator== as
// well.
PageScanner::PageScanner(const PageScanner& other) {
    *this = other;
}

// Copies the reading state but not m_edges, m_after or m_pos, so a copy does not write into the
// edge list the other scanner is filling.
PageScanner& PageScanner::operator=(const PageScanner& other) {
    if (this == &other) {
        return *this;
    }
    m_html = other.m_html;
    m_tag = other.m_tag;
    m_endTag = other.m_endTag;
    m_attribute = other.m_attribute;
    m_quote = other.m_quote;
    m_language = other.m_language;
    m_js = other.m_js;
    m_escaped = other.m_escaped;
    m_star = other.m_star;
    m_regexAllowed = other.m_regexAllowed;
    m_jsLast = other.m_jsLast;
    m_css = other.m_css;
    m_dashes = other.m_dashes;
    m_endMatch = other.m_endMatch;
    m_depth = other.m_depth;
    m_address = other.m_address;
    m_unquotedByValue = other.m_unquotedByValue;
    m_httpEquiv = other.m_httpEquiv;
    m_animatesHref = other.m_animatesHref;
    m_decisionPending = other.m_decisionPending;
    m_target = other.m_target;
    m_cssName = other.m_cssName;
    m_nameByValue = other.m_nameByValue;
    m_cssEscaping = other.m_cssEscaping;
    m_cssCode = other.m_cssCode;
    m_cssDigits = other.m_cssDigits;
    m_url = other.m_url;
    m_urlQuote = other.m_urlQuote;
    m_cssImport = other.m_cssImport;
    m_cssNesting = other.m_cssNesting;
    m_endStart = other.m_endStart;
    m_urlAtEndStart = other.m_urlAtEndStart;
    // The inner document's scanner is copied in depth, through this same operator, so that two
    // scanners never share one.
    m_inner = other.m_inner ? std::make_unique<PageScanner>(*other.m_inner) : nullptr;
    return *this;
}

// Tells whether two scanners would read the text to come in the same way. Positions and the edge
// list are left out, since they say where a scanner stands in a text and not what it is reading.
bool PageScanner::operator==(const PageScanner& o) const {
    const bool same = m_html == o.m_html && m_tag == o.m_tag && m_endTag == o.m_endTag &&
                      m_attribute == o.m_attribute && m_quote == o.m_quote &&
                      m_language == o.m_language && m_js == o.m_js && m_escaped == o.m_escaped &&
                      m_star == o.m_star && m_regexAllowed == o.m_regexAllowed &&
                      m_jsLast == o.m_jsLast && m_css == o.m_css && m_dashes == o.m_dashes &&
                      m_endMatch == o.m_endMatch && m_depth == o.m_depth &&
                      m_address == o.m_address && m_unquotedByValue == o.m_unquotedByValue &&
                      m_httpEquiv == o.m_httpEquiv && m_animatesHref == o.m_animatesHref &&
                      m_decisionPending == o.m_decisionPending && m_target == o.m_target &&
                      m_cssImport == o.m_cssImport && m_cssNesting == o.m_cssNesting &&
                      m_cssName == o.m_cssName && m_nameByValue == o.m_nameByValue &&
                      m_cssEscaping == o.m_cssEscaping && m_cssCode == o.m_cssCode &&
                      m_cssDigits == o.m_cssDigits && m_url == o.m_url &&
                      m_urlQuote == o.m_urlQuote && m_urlAtEndStart == o.m_urlAtEndStart;
    if (!same || (m_inner == nullptr) != (o.m_inner == nullptr)) {
        return false;
    }
    // Inner scanners are compared by their state, not by their pointers, down through the nested
    // documents.
    return m_inner == nullptr || *m_inner == *o.m_inner;
}

// Reads one more piece of the page, going on from the state the last piece left; a tag or a value
// may start in one piece and end in another. Positions given to `edges` count from the start of
// this piece, and the list is held only during the call.
void PageScanner::feed(QStringView text, PageEdges* edges) {
    m_edges = edges;
    // Where each character of a run came from in `text`, and where the run ends.
    std::vector<qsizetype> from;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A script, a style, an address or an inner document in an attribute is read after the
        // attribute's character references are decoded; an inner document is fed its text in
        // runs, so that it decodes its own references in turn.
        if (m_html == Html::AttributeValue && m_language != Language::None) {
            QString run;
            from.clear();
            for (; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                // The end of the value is looked for in the raw text: a "&quot;" in a value
                // between double quotes is handed on as a quote to its script or style and does
                // not end the attribute.
                if (m_quote != 0 ? c == m_quote : (asciiBlank(c) || c == u'>')) {
                    break;
                }
                qsizetype used = 0;
                const QString decoded =
                    c == u'&' ? attributeReference(text.mid(i), used) : QString();
                if (used > 0) {
                    run += decoded;
                    // A decoded character points back to the "&" it came from: "a&amp;b" gives the
                    // run "a&b" with positions 0, 1, 6, and then 7 for its end.
                    from.insert(from.end(), static_cast<size_t>(decoded.size()), i);
                    // One less than the length read, because the loop adds the last one.
                    i += used - 1;
                } else {
                    run += QChar(c);
                    from.push_back(i);
                }
            }
            // The end entry gives valueCharacters a position even for an empty run, and one for
            // edges that fall right after the last character.
            from.push_back(i);
            valueCharacters(run, from);
            // The piece ended inside the value, which stays open for the next call. Otherwise
            // text[i] is the quote, blank or ">" that ends it, and step below reads it.
            if (i == text.size()) {
                break;
            }
        }
        moveTo(i);
        step(text[i].unicode());
    }
    // Edges still waiting for the character after the last one are placed at the end of the piece.
    moveTo(text.size());
    m_edges = nullptr;
}

// Moves to a position and first gives it to the edges that emitAfter kept back. In <a href="x">
// the opening quote stands at 8, so the address opens at 9 and closes at 10, on the closing quote.
void PageScanner::moveTo(qsizetype at) {
    m_pos = at;
    if (m_edges != nullptr) {
        for (PageEdge& e : m_after) {
            e.at = at;
            m_edges->push_back(std::move(e));
        }
    }
    m_after.clear();
}

void PageScanner::emitEdge(PageEdge edge) {
    if (m_edges != nullptr) {
        edge.at = m_pos;
        m_edges->push_back(std::move(edge));
    }
}

void PageScanner::emitAfter(PageEdge edge) {
    if (m_edges != nullptr) {
        m_after.push_back(std::move(edge));
    }
}

// Passes an inner document's edges on to this scanner's list, one level deeper. With `here` they
// all take the present position; otherwise their positions must already be those of the outer
// text. m_edges must not be null, which the callers check.
void PageScanner::takeInner(PageEdges& inner, bool here) {
    for (PageEdge& e : inner) {
        if (here) {
            e.at = m_pos;
        }
        ++e.depth;
        m_edges->push_back(std::move(e));
    }
}

// Tells where a value written at this point would stand, and moves the state on as that value
// would, whatever its text. The value's own characters are not read, so the addresses kept hold
// the template's text alone. Edges are placed at 0, as no text is being fed.
Place PageScanner::placeholder(PageEdges* edges) {
    m_edges = edges;
    m_pos = 0;
    if (m_html == Html::BeforeAttributeValue) {
        // The value starts the attribute's value, which ends where the template's text says.
        emitEdge({.kind = PageEdge::Kind::UnquotedStart});
        startValue(0);
        // Set after startValue, which clears it; endValue then adds the UnquotedEnd that pairs
        // with the start above.
        m_unquotedByValue = true;
    }
    if (m_html == Html::AttributeValue && m_language == Language::AnimationTarget) {
        // A value names the attribute animated: it may be an href.
        m_animatesHref = true;
    }
    if (m_html == Html::AttributeValue && m_language == Language::Document && m_inner) {
        PageEdges inner;
        static_cast<void>(m_inner->placeholder(edges != nullptr ? &inner : nullptr));
        if (m_edges != nullptr) {
            takeInner(inner, true);
        }
    } else if (m_language == Language::Style &&
               (m_html == Html::AttributeValue || m_html == Html::Rawtext)) {
        // A value may be a function's name, or part of it ("url" before the template's "(").
        if (m_css == Css::Value) {
            m_nameByValue = true;
        } else if (m_css == Css::UrlStart) {
            // A value right after "url(" begins an address without quotes, so a quote in the
            // template's text after it no longer opens a quoted one.
            m_css = Css::UrlBare;
        }
    } else if (m_language == Language::Script &&
               (m_html == Html::AttributeValue || m_html == Html::Script)) {
        // Where a script expects an expression the value is a string literal, so a "/" after
        // it divides; after a "/" it is a division's operand or a regular expression's text.
        if (m_js == Js::Slash) {
            m_js = m_regexAllowed ? Js::Regex : Js::Expression;
            m_escaped = false;
        }
        // Tested after the slash is settled: in "a/" followed by a value, the slash becomes a
        // division, the state is Expression again, and the value counts as its operand.
        if (m_js == Js::Expression) {
            m_jsLast = u'"';
        }
    }
    // Asked only now, so that the place is the one inside the value just opened or the regular
    // expression just settled.
    const Place p = place();
    moveTo(0);
    m_edges = nullptr;
    return p;
}

// Closes what the page left open at its end, so that an address opened in the edge list also gets
// its end. The decision comes after endValue, which may itself make one pending.
void PageScanner::endDocument(PageEdges* edges) {
    m_edges = edges;
    if (m_html == Html::AttributeValue) {
        endValue();
    } else if (m_html == Html::Rawtext && m_language == Language::Style) {
        closeOpenUrl();
    }
    if (m_decisionPending) {
        emitEdge({.kind = PageEdge::Kind::Decide, .addresses = tagAddresses()});
        m_decisionPending = false;
    }
    moveTo(m_pos);
    m_edges = nullptr;
}

// Chooses how the present attribute's value is read, from lower-case tag and attribute names. A
// meta's content is taken for a refresh whatever the tag says elsewhere, because http-equiv may
// come after it; the Decide edge at the tag's end settles it.
PageScanner::Language PageScanner::languageOfAttribute() const {
    if (m_tag == u"meta"_s && m_attribute == u"content"_s) {
        return Language::Refresh;
    }
    if (m_tag == u"animate"_s || m_tag == u"set"_s) {
        if (m_attribute == u"values"_s || m_attribute == u"from"_s || m_attribute == u"to"_s ||
            m_attribute == u"by"_s) {
            return Language::Animation;
        }
        if (m_attribute == u"attributename"_s) {
            return Language::AnimationTarget;
        }
    }
    // The prefix alone decides, so an event attribute needs no list of names.
    if (m_attribute.startsWith(u"on"_s)) {
        return Language::Script;
    }
    if (m_attribute == u"style"_s) {
        return Language::Style;
    }
    if (m_attribute == u"srcdoc"_s) {
        return Language::Document;
    }
    if (m_attribute == u"srcset"_s || m_attribute == u"imagesrcset"_s) {
        return Language::AddressList;
    }
    return addressAttribute(m_attribute) ? Language::Address : Language::None;
}

// Opens an attribute value; `quote` is 0 for one without quotes. The states of all the languages
// are reset here, since the scanner keeps them from one value to the next.
void PageScanner::startValue(char16_t quote) {
    m_html = Html::AttributeValue;
    m_quote = quote;
    m_language = languageOfAttribute();
    m_js = Js::Expression;
    m_jsLast = 0;
    m_escaped = false;
    m_star = false;
    m_address.clear();
    startStyle();
    m_unquotedByValue = false;
    m_target.clear();
    if (m_attribute == u"http-equiv"_s) {
        // The attribute's presence is enough: its value is not looked at.
        m_httpEquiv = true;
    }
    if (const AddressKind kind = addressOfLanguage(); kind != AddressKind::None) {
        const PageEdge open{.kind = PageEdge::Kind::Open, .address = kind};
        // With a quote, the position is on the quote itself and the address starts one character
        // later; without one, it is already on the address's first character.
        if (quote != 0) {
            emitAfter(open);
        } else {
            emitEdge(open);
        }
    }
    if (m_language == Language::Document) {
        // A fresh scanner reads the inner document from its beginning; its depth is what place
        // checks against kDeepestDocument.
        m_inner = std::make_unique<PageScanner>();
        m_inner->m_depth = m_depth + 1;
    }
}

// Closes the value's language and its edges. The caller sets the next HTML state, and m_quote is
// left as it was because step still needs it to choose that state.
void PageScanner::endValue() {
    switch (m_language) {
    case Language::Address:
    case Language::AddressList:
    case Language::Refresh:
    case Language::Animation: {
        const AddressKind kind = addressOfLanguage();
        emitEdge({.kind = PageEdge::Kind::Close,
                  .address = kind,
                  .read = m_address,
                  .unquoted = m_quote == 0});
        // Whether this was an address depends on the whole tag: in <set to="x"
        // attributeName="href"> the target is known only after the value has closed. The flag
        // stays set until the tag ends.
        m_decisionPending =
            m_decisionPending || kind == AddressKind::Refresh || kind == AddressKind::Animation;
        break;
    }
    case Language::AnimationTarget: {
        const QString target = m_target.trimmed().toLower();
        // Once true it stays true for the tag, so a target given by a placeholder is not undone by
        // the template's text around it.
        m_animatesHref = m_animatesHref || target == u"href"_s || target == u"xlink:href"_s;
        break;
    }
    case Language::Style:
        closeOpenUrl();
        break;
    case Language::Document:
        // What the inner document left open ends with it.
        if (m_inner && m_edges != nullptr) {
            PageEdges inner;
            m_inner->endDocument(&inner);
            takeInner(inner, true);
        }
        break;
    case Language::Script:
    case Language::None:
        break;
    }
    // Comes after the Close edge, so that the unquoted pair encloses the address pair.
    if (m_unquotedByValue) {
        emitEdge({.kind = PageEdge::Kind::UnquotedEnd});
        m_unquotedByValue = false;
    }
    m_language = Language::None;
    m_address.clear();
    m_inner.reset();
}

// Tells whether the tag's undecided values are addresses. Only meta, animate and set leave a
// decision pending, so a tag other than meta is one of the two animations.
bool PageScanner::tagAddresses() const {
    return m_tag == u"meta"_s ? m_httpEquiv : m_animatesHref;
}

AddressKind PageScanner::addressOfLanguage() const {
    switch (m_language) {
    case Language::Address:
        return AddressKind::Attribute;
    case Language::AddressList:
        return AddressKind::List;
    case Language::Refresh:
        return AddressKind::Refresh;
    case Language::Animation:
        return AddressKind::Animation;
    default:
        return AddressKind::None;
    }
}

// Reads a tag's ">": settles the pending decision, then chooses how the text after the tag is
// read. m_tag is kept, as step needs the name to recognise the element's end tag.
void PageScanner::endOfTag() {
    if (m_decisionPending) {
        emitEdge({.kind = PageEdge::Kind::Decide, .addresses = tagAddresses()});
        m_decisionPending = false;
    }
    m_html = Html::Data;
    m_endMatch = 0;
    m_language = Language::None;
    // An end tag opens no element, so the text after "</script>" is plain page text again.
    if (m_endTag) {
        return;
    }
    if (m_tag == u"script"_s) {
        m_html = Html::Script;
        m_language = Language::Script;
        m_js = Js::Expression;
        m_jsLast = 0;
        m_escaped = false;
        m_star = false;
    } else if (m_tag == u"style"_s) {
        m_html = Html::Rawtext;
        m_language = Language::Style;
        startStyle();
    } else if (m_tag == u"title"_s || m_tag == u"textarea"_s) {
        m_html = Html::Rcdata;
    } else if (m_tag == u"xmp"_s || m_tag == u"iframe"_s || m_tag == u"noembed"_s ||
               m_tag == u"noframes"_s || m_tag == u"noscript"_s) {
        // These bodies are raw text without a language, and place lets no value stand in them.
        m_html = Html::Rawtext;
    } else if (m_tag == u"plaintext"_s) {
        m_html = Html::Plaintext;
    }
}

// Hands decoded characters to the value's language. `at` holds the position of each one in the
// outer text and one entry more for the end, so it is one longer than `text`.
void PageScanner::valueCharacters(QStringView text, std::span<const qsizetype> at) {
    if (m_language == Language::Document) {
        if (m_inner) {
            moveTo(at.front());
            PageEdges inner;
            // The inner scanner sees the run as a text of its own, so its edges count from the
            // run's start.
            m_inner->feed(text, m_edges != nullptr ? &inner : nullptr);
            for (PageEdge& e : inner) {
                // Turns a position in the run into one in the outer text: with the run "a&b" read
                // from "a&amp;b", 2 becomes 6 and 3, the end, becomes 7.
                e.at = at[static_cast<size_t>(std::clamp<qsizetype>(e.at, 0, text.size()))];
            }
            if (m_edges != nullptr) {
                takeInner(inner, false);
            }
        }
        return;
    }
    for (qsizetype k = 0; k < text.size(); ++k) {
        moveTo(at[static_cast<size_t>(k)]);
        const char16_t c = text[k].unicode();
        switch (m_language) {
        case Language::Script:
            jsStep(c);
            break;
        case Language::Style:
            cssStep(c);
            break;
        case Language::Address:
        case Language::AddressList:
        case Language::Refresh:
        case Language::Animation:
            // Beyond the limit characters are dropped from the text kept, but the position still
            // advances, so the closing edge stays exact.
            if (m_address.size() < kAddressKept) {
                m_address += QChar(c);
            }
            break;
        case Language::AnimationTarget:
            if (m_target.size() < kTargetKept) {
                m_target += QChar(c);
            }
            break;
        case Language::Document:
        case Language::None:
            break;
        }
    }
}

// Reads one character of the HTML itself. Where a character ends one state without belonging to
// it, the state is changed first and the character is read again in the new one.
void PageScanner::step(char16_t c) {
    switch (m_html) {
    case Html::Data:
        if (c == u'<') {
            m_html = Html::TagOpen;
        }
        return;
    case Html::TagOpen:
        if (c == u'!') {
            m_html = Html::MarkupOpen;
        } else if (c == u'/') {
            m_html = Html::EndTagOpen;
        } else if (c == u'?') {
            m_html = Html::BogusComment;
        } else if (asciiLetter(c)) {
            m_html = Html::TagName;
            m_tag = QChar(asciiLower(c));
            m_endTag = false;
            m_httpEquiv = false;
            m_animatesHref = false;
        } else {
            m_html = Html::Data;
            // In "<<b>" the second "<" is read again as text and so opens the tag.
            step(c);
        }
        return;
    case Html::EndTagOpen:
        if (asciiLetter(c)) {
            m_html = Html::TagName;
            m_tag = QChar(asciiLower(c));
            m_endTag = true;
        } else {
            // "</>" vanishes, while "</" before another character that is not a letter is skipped
            // up to the next ">".
            m_html = c == u'>' ? Html::Data : Html::BogusComment;
        }
        return;
    case Html::TagName:
        if (asciiBlank(c)) {
            m_html = Html::BeforeAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else {
            m_tag += QChar(asciiLower(c));
        }
        return;
    case Html::BeforeAttributeName:
    case Html::AfterAttributeName:
        if (asciiBlank(c)) {
            return;
        }
        if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else if (c == u'=' && m_html == Html::AfterAttributeName) {
            m_html = Html::BeforeAttributeValue;
        } else {
            m_html = Html::AttributeName;
            m_attribute = QChar(asciiLower(c));
        }
        return;
    case Html::AttributeName:
        if (asciiBlank(c)) {
            m_html = Html::AfterAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else if (c == u'=') {
            m_html = Html::BeforeAttributeValue;
        } else {
            m_attribute += QChar(asciiLower(c));
        }
        return;
    case Html::BeforeAttributeValue:
        if (asciiBlank(c)) {
            return;
        }
        if (c == u'"' || c == u'\'') {
            startValue(c);
        } else if (c == u'>') {
            // In "href=>" the tag ends and the attribute has no value.
            endOfTag();
        } else {
            startValue(0);
            // This character is already the value's first one; the two positions are its own and
            // the end that valueCharacters expects.
            const std::array<qsizetype, 2> at{m_pos, m_pos + 1};
            valueCharacters(QStringView(&c, 1), at);
        }
        return;
    case Html::AttributeValue:
        if (m_quote != 0 ? c == m_quote : asciiBlank(c)) {
            endValue();
            m_html = m_quote != 0 ? Html::AfterAttributeValue : Html::BeforeAttributeName;
        } else if (m_quote == 0 && c == u'>') {
            endValue();
            endOfTag();
        } else {
            const std::array<qsizetype, 2> at{m_pos, m_pos + 1};
            valueCharacters(QStringView(&c, 1), at);
        }
        return;
    case Html::AfterAttributeValue:
        if (asciiBlank(c)) {
            m_html = Html::BeforeAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else {
            // No blank is needed after a closing quote: in a="1"b="2" the "b" starts the next
            // name.
            m_html = Html::BeforeAttributeName;
            step(c);
        }
        return;
    case Html::SelfClosing:
        // The slash does not close the element: "<script/>" is followed by script text, just as
        // "<script>" is.
        if (c == u'>') {
            endOfTag();
        } else {
            m_html = Html::BeforeAttributeName;
            step(c);
        }
        return;
    case Html::MarkupOpen:
        // A declaration such as "<!DOCTYPE html>" is also skipped as a bogus comment, up to the
        // first ">".
        m_html = c == u'-' ? Html::MarkupDash : c == u'>' ? Html::Data : Html::BogusComment;
        return;
    case Html::MarkupDash:
        if (c == u'-') {
            // "<!-->" and "<!--->" end at once, as if the opening's dashes closed it.
            m_html = Html::Comment;
            m_dashes = 2;
        } else {
            m_html = c == u'>' ? Html::Data : Html::BogusComment;
        }
        return;
    case Html::Comment:
        if (c == u'>' && m_dashes >= 2) {
            m_html = Html::Data;
        } else if (c == u'-') {
            ++m_dashes;
        } else if (!(c == u'!' && m_dashes >= 2)) {
            m_dashes = 0;
        }
        return;
    case Html::BogusComment:
        if (c == u'>') {
            m_html = Html::Data;
        }
        return;
    case Html::Rcdata:
    case Html::Rawtext:
    case Html::Script: {
        // The element ends at "</" and its own name followed by a blank, "/" or ">", whatever
        // its language was reading.
        const int nameEnd = 2 + static_cast<int>(m_tag.size());
        // m_endMatch counts the characters matched so far: for "style" nameEnd is 7, the length of
        // "</style", so "</styles>" does not end the element.
        if (m_endMatch == nameEnd && (asciiBlank(c) || c == u'/' || c == u'>')) {
            if (m_language == Language::Style) {
                // A url(...) left open ends where the element's end tag starts.
                m_url.truncate(m_urlAtEndStart);
                const qsizetype here = m_pos;
                // The closing edge belongs on the "<" of the end tag. That position may date from
                // an earlier piece, which counted from its own start, so it is held to the present
                // one at most.
                m_pos = std::min(m_endStart, here);
                closeOpenUrl();
                m_pos = here;
            }
            // With this set, endOfTag goes back to page text instead of opening the element again.
            m_endTag = true;
            m_language = Language::None;
            m_endMatch = 0;
            if (c == u'>') {
                endOfTag();
            } else {
                m_html = c == u'/' ? Html::SelfClosing : Html::BeforeAttributeName;
            }
            return;
        }
        if (m_endMatch == 1 && c == u'/') {
            m_endMatch = 2;
        } else if (m_endMatch >= 2 && m_endMatch < nameEnd &&
                   asciiLower(c) == m_tag[m_endMatch - 2].unicode()) {
            ++m_endMatch;
        } else {
            // A failed match starts over on this same character, so "<</style>" still ends the
            // element.
            m_endMatch = c == u'<' ? 1 : 0;
            if (c == u'<') {
                m_endStart = m_pos;
                // The characters of a possible end tag also go to cssStep below and may be added
                // to an open address; this length lets them be cut off again.
                m_urlAtEndStart = m_url.size();
            }
        }
        if (m_language == Language::Script) {
            jsStep(c);
        } else if (m_language == Language::Style) {
            cssStep(c);
        }
        return;
    }
    case Html::Plaintext:
        return;
    }
}

// Turns the present state into the kind of place a value would have, with the address text read so
// far. It changes nothing, so it can be asked at any point.
Place PageScanner::place() const {
    const auto language = [&](Language l) -> Place {
        switch (l) {
        case Language::None:
            return {PlaceKind::Html};
        case Language::Script:
            switch (m_js) {
            case Js::Expression:
                return {PlaceKind::JsValue};
            case Js::Slash:
                // A "/" read last is still open: where a regular expression may start, the value
                // would be its text, otherwise a division's operand.
                return {m_regexAllowed ? PlaceKind::JsString : PlaceKind::JsValue};
            case Js::LineComment:
            case Js::BlockComment:
                return {PlaceKind::Nowhere};
            default:
                return {PlaceKind::JsString};
            }
        case Language::Style:
            switch (m_css) {
            case Css::Value:
            case Css::Slash:
                return {PlaceKind::CssToken};
            case Css::Comment:
                return {PlaceKind::Nowhere};
            case Css::UrlStart:
            case Css::UrlBare:
            case Css::UrlEnd:
                return {PlaceKind::CssToken, 0, m_url, AddressKind::StyleUrl};
            case Css::UrlQuoted:
            case Css::StringAddress:
                return {PlaceKind::CssString, 0, m_url, AddressKind::StyleUrl};
            case Css::DoubleQuoted:
            case Css::SingleQuoted:
                return {PlaceKind::CssString};
            }
            return {PlaceKind::Nowhere};
        case Language::Address:
            return {PlaceKind::Url, 0, m_address, AddressKind::Attribute};
        case Language::AddressList:
            return {PlaceKind::Url, 0, m_address, AddressKind::List};
        case Language::Refresh:
            // Given as Html and not Url, because only the end of the tag tells whether this text
            // is an address; the address kind carries that possibility.
            return {PlaceKind::Html, 0, m_address, AddressKind::Refresh};
        case Language::Animation:
            return {PlaceKind::Html, 0, m_address, AddressKind::Animation};
        case Language::AnimationTarget:
            return {PlaceKind::Html};
        case Language::Document:
            // A scanner at depth 2 still asks its inner one; at depth 3 the value is refused.
            if (!m_inner || m_depth >= kDeepestDocument) {
                return {PlaceKind::Nowhere};
            }
            return m_inner->place();
        }
        return {PlaceKind::Nowhere};
    };
    switch (m_html) {
    case Html::Data:
    case Html::Rcdata:
        return {PlaceKind::Html};
    case Html::BeforeAttributeValue: {
        // The value would start here, unquoted.
        PageScanner fresh(*this);
        fresh.startValue(0);
        return fresh.place();
    }
    case Html::AttributeValue: {
        Place p = language(m_language);
        if (p.kind != PlaceKind::Nowhere &&
            (m_language == Language::Script || m_language == Language::Style ||
             m_language == Language::Document)) {
            // Counts the attributes whose character references are decoded before the language
            // reads the value: a script in onclick gives 1, and the same onclick inside a srcdoc
            // gives 2.
            ++p.wraps;
        }
        return p;
    }
    case Html::Script:
    case Html::Rawtext:
        // After "</" a value could complete or break the element's end tag, so none may stand
        // there, even in a script or a style.
        if (m_language == Language::None || m_endMatch >= 2) {
            return {PlaceKind::Nowhere};
        }
        return language(m_language);
    default:
        // Tag names, attribute names, comments and the spots between attributes take no value.
        return {PlaceKind::Nowhere};
    }
}

} // namespace feed
