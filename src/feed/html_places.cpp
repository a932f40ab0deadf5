#include "feed/html_places.h"

#include <array>

#include "feed/feed_file.h"
#include "feed/page_escapes.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// Deeper inner documents (an iframe's document inside an iframe's document...) are refused.
constexpr int kDeepestDocument = 3;

bool blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool asciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The character reference at the start of `text` ("&#39;", "&#x27;", "&quot;"...), decoded;
// `used` gets its length, 0 when it is none.
QString decodeReference(QStringView text, qsizetype& used) {
    used = 0;
    const qsizetype end = text.indexOf(u';');
    if (end < 2 || end > 12) {
        return {};
    }
    const QStringView body = text.mid(1, end - 1);
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && lower(body[1].unicode()) == u'x';
        const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF) {
            return {};
        }
        used = end + 1;
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    static const std::array<std::pair<QStringView, QStringView>, 6> kNamed{{
        {u"amp", u"&"},
        {u"lt", u"<"},
        {u"gt", u">"},
        {u"quot", u"\""},
        {u"apos", u"'"},
        {u"nbsp", u"\u00A0"},
    }};
    for (const auto& [name, value] : kNamed) {
        if (body.compare(name, Qt::CaseInsensitive) == 0) {
            used = end + 1;
            return value.toString();
        }
    }
    return {};
}

bool addressAttribute(const QString& name) {
    static const std::array<QStringView, 20> kNames{
        u"href",     u"src",    u"action", u"formaction", u"cite",    u"poster",  u"background",
        u"longdesc", u"usemap", u"data",   u"codebase",   u"classid", u"profile", u"manifest",
        u"icon",     u"srcset", u"ping",   u"xlink:href", u"lowsrc",  u"dynsrc"};
    for (const QStringView n : kNames) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

// A "/" after this character starts a regular expression rather than a division.
bool regexAfter(char16_t last) {
    return last == 0 || QStringView(u"(,=:[!&|?{};+-*%<>~^").contains(QChar(last));
}

} // namespace

QString placeValue(const Place& place, QStringView value) {
    QString out;
    switch (place.kind) {
    case PlaceKind::Html:
        out = escapeHtmlEverywhere(value);
        break;
    case PlaceKind::JsString:
        out = escapeJsString(value);
        break;
    case PlaceKind::JsValue:
        out = jsStringLiteral(value);
        break;
    case PlaceKind::CssString:
        out = escapeCssString(value);
        break;
    case PlaceKind::CssToken:
        out = escapeCssToken(value);
        break;
    case PlaceKind::Url: {
        if (!webAddress(place.addressBefore + value.toString())) {
            return {};
        }
        // After "?" or "#" the value is one part of the address; before, it is the address or
        // its path as stored.
        const bool component =
            place.addressBefore.contains(u'?') || place.addressBefore.contains(u'#');
        out = escapeHtmlEverywhere(component ? escapeUrlComponent(value) : value.toString());
        break;
    }
    case PlaceKind::Nowhere:
        return {};
    }
    for (int i = 0; i < place.wraps; ++i) {
        out = escapeHtmlEverywhere(out);
    }
    return out;
}

PageScanner::PageScanner() = default;
PageScanner::~PageScanner() = default;

PageScanner::PageScanner(const PageScanner& other) {
    *this = other;
}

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
    m_inner = other.m_inner ? std::make_unique<PageScanner>(*other.m_inner) : nullptr;
    return *this;
}

bool PageScanner::operator==(const PageScanner& o) const {
    const bool same = m_html == o.m_html && m_tag == o.m_tag && m_endTag == o.m_endTag &&
                      m_attribute == o.m_attribute && m_quote == o.m_quote &&
                      m_language == o.m_language && m_js == o.m_js && m_escaped == o.m_escaped &&
                      m_star == o.m_star && m_regexAllowed == o.m_regexAllowed &&
                      m_jsLast == o.m_jsLast && m_css == o.m_css && m_dashes == o.m_dashes &&
                      m_endMatch == o.m_endMatch && m_depth == o.m_depth &&
                      m_address == o.m_address;
    if (!same || (m_inner == nullptr) != (o.m_inner == nullptr)) {
        return false;
    }
    return m_inner == nullptr || *m_inner == *o.m_inner;
}

void PageScanner::feed(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A script, a style or an inner document in an attribute is read after the attribute's
        // character references are decoded; an inner document is fed its text in runs, so that
        // it decodes its own references in turn.
        if (m_html == Html::AttributeValue && m_language != Language::None) {
            QString run;
            for (; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                if (m_quote != 0 ? c == m_quote : (blank(c) || c == u'>')) {
                    break;
                }
                qsizetype used = 0;
                const QString decoded = c == u'&' ? decodeReference(text.mid(i), used) : QString();
                if (used > 0) {
                    run += decoded;
                    i += used - 1;
                } else {
                    run += QChar(c);
                }
            }
            valueCharacters(run);
            if (i == text.size()) {
                return;
            }
        }
        step(text[i].unicode());
    }
}

PageScanner::Language PageScanner::languageOfAttribute() const {
    if (m_attribute.startsWith(u"on"_s)) {
        return Language::Script;
    }
    if (m_attribute == u"style"_s) {
        return Language::Style;
    }
    if (m_attribute == u"srcdoc"_s) {
        return Language::Document;
    }
    return addressAttribute(m_attribute) ? Language::Address : Language::None;
}

void PageScanner::startValue(char16_t quote) {
    m_html = Html::AttributeValue;
    m_quote = quote;
    m_language = languageOfAttribute();
    m_js = Js::Expression;
    m_jsLast = 0;
    m_escaped = false;
    m_star = false;
    m_css = Css::Value;
    m_address.clear();
    if (m_language == Language::Document) {
        m_inner = std::make_unique<PageScanner>();
        m_inner->m_depth = m_depth + 1;
    }
}

void PageScanner::endValue() {
    m_language = Language::None;
    m_address.clear();
    m_inner.reset();
}

void PageScanner::endOfTag() {
    m_html = Html::Data;
    m_endMatch = 0;
    m_language = Language::None;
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
        m_css = Css::Value;
        m_escaped = false;
        m_star = false;
    } else if (m_tag == u"title"_s || m_tag == u"textarea"_s) {
        m_html = Html::Rcdata;
    } else if (m_tag == u"xmp"_s || m_tag == u"iframe"_s || m_tag == u"noembed"_s ||
               m_tag == u"noframes"_s || m_tag == u"noscript"_s) {
        m_html = Html::Rawtext;
    } else if (m_tag == u"plaintext"_s) {
        m_html = Html::Plaintext;
    }
}

void PageScanner::valueCharacters(QStringView text) {
    if (m_language == Language::Document) {
        if (m_inner) {
            m_inner->feed(text);
        }
        return;
    }
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (m_language) {
        case Language::Script:
            jsStep(c);
            break;
        case Language::Style:
            cssStep(c);
            break;
        case Language::Address:
            m_address += ch;
            break;
        case Language::Document:
        case Language::None:
            break;
        }
    }
}

void PageScanner::jsStep(char16_t c) {
    const bool lineEnd = c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
    switch (m_js) {
    case Js::Expression:
        if (c == u'"') {
            m_js = Js::DoubleQuoted;
        } else if (c == u'\'') {
            m_js = Js::SingleQuoted;
        } else if (c == u'`') {
            m_js = Js::Template;
        } else if (c == u'/') {
            m_js = Js::Slash;
            m_regexAllowed = regexAfter(m_jsLast);
        } else if (!blank(c) && !lineEnd) {
            m_jsLast = c;
        }
        return;
    case Js::Slash:
        if (c == u'/') {
            m_js = Js::LineComment;
        } else if (c == u'*') {
            m_js = Js::BlockComment;
            m_star = false;
        } else if (m_regexAllowed) {
            m_js = Js::Regex;
            m_escaped = false;
            jsStep(c);
        } else {
            m_js = Js::Expression;
            m_jsLast = u'/';
            jsStep(c);
        }
        return;
    case Js::DoubleQuoted:
    case Js::SingleQuoted:
    case Js::Template: {
        const char16_t quote = m_js == Js::DoubleQuoted   ? u'"'
                               : m_js == Js::SingleQuoted ? u'\''
                                                          : u'`';
        if (m_escaped) {
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (c == quote || (lineEnd && m_js != Js::Template)) {
            m_js = Js::Expression;
            m_jsLast = u'"';
        }
        return;
    }
    case Js::Regex:
    case Js::RegexClass:
        if (m_escaped) {
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (lineEnd) {
            m_js = Js::Expression;
        } else if (m_js == Js::Regex && c == u'[') {
            m_js = Js::RegexClass;
        } else if (m_js == Js::RegexClass && c == u']') {
            m_js = Js::Regex;
        } else if (m_js == Js::Regex && c == u'/') {
            m_js = Js::Expression;
            m_jsLast = u'x';
        }
        return;
    case Js::LineComment:
        if (lineEnd) {
            m_js = Js::Expression;
        }
        return;
    case Js::BlockComment:
        if (m_star && c == u'/') {
            m_js = Js::Expression;
        }
        m_star = c == u'*';
        return;
    }
}

void PageScanner::cssStep(char16_t c) {
    switch (m_css) {
    case Css::Value:
        if (c == u'"') {
            m_css = Css::DoubleQuoted;
            m_escaped = false;
        } else if (c == u'\'') {
            m_css = Css::SingleQuoted;
            m_escaped = false;
        } else if (c == u'/') {
            m_css = Css::Slash;
        }
        return;
    case Css::Slash:
        if (c == u'*') {
            m_css = Css::Comment;
            m_star = false;
        } else {
            m_css = Css::Value;
            cssStep(c);
        }
        return;
    case Css::DoubleQuoted:
    case Css::SingleQuoted:
        if (m_escaped) {
            m_escaped = false;
        } else if (c == u'\\') {
            m_escaped = true;
        } else if (c == (m_css == Css::DoubleQuoted ? u'"' : u'\'') || c == u'\n') {
            m_css = Css::Value;
        }
        return;
    case Css::Comment:
        if (m_star && c == u'/') {
            m_css = Css::Value;
        }
        m_star = c == u'*';
        return;
    }
}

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
            m_tag = QChar(lower(c));
            m_endTag = false;
        } else {
            m_html = Html::Data;
            step(c);
        }
        return;
    case Html::EndTagOpen:
        if (asciiLetter(c)) {
            m_html = Html::TagName;
            m_tag = QChar(lower(c));
            m_endTag = true;
        } else {
            m_html = c == u'>' ? Html::Data : Html::BogusComment;
        }
        return;
    case Html::TagName:
        if (blank(c)) {
            m_html = Html::BeforeAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else {
            m_tag += QChar(lower(c));
        }
        return;
    case Html::BeforeAttributeName:
    case Html::AfterAttributeName:
        if (blank(c)) {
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
            m_attribute = QChar(lower(c));
        }
        return;
    case Html::AttributeName:
        if (blank(c)) {
            m_html = Html::AfterAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else if (c == u'=') {
            m_html = Html::BeforeAttributeValue;
        } else {
            m_attribute += QChar(lower(c));
        }
        return;
    case Html::BeforeAttributeValue:
        if (blank(c)) {
            return;
        }
        if (c == u'"' || c == u'\'') {
            startValue(c);
        } else if (c == u'>') {
            endOfTag();
        } else {
            startValue(0);
            valueCharacters(QStringView(&c, 1));
        }
        return;
    case Html::AttributeValue:
        if (m_quote != 0 ? c == m_quote : blank(c)) {
            endValue();
            m_html = m_quote != 0 ? Html::AfterAttributeValue : Html::BeforeAttributeName;
        } else if (m_quote == 0 && c == u'>') {
            endValue();
            endOfTag();
        } else {
            valueCharacters(QStringView(&c, 1));
        }
        return;
    case Html::AfterAttributeValue:
        if (blank(c)) {
            m_html = Html::BeforeAttributeName;
        } else if (c == u'/') {
            m_html = Html::SelfClosing;
        } else if (c == u'>') {
            endOfTag();
        } else {
            m_html = Html::BeforeAttributeName;
            step(c);
        }
        return;
    case Html::SelfClosing:
        if (c == u'>') {
            endOfTag();
        } else {
            m_html = Html::BeforeAttributeName;
            step(c);
        }
        return;
    case Html::MarkupOpen:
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
        if (m_endMatch == nameEnd && (blank(c) || c == u'/' || c == u'>')) {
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
                   lower(c) == m_tag[m_endMatch - 2].unicode()) {
            ++m_endMatch;
        } else {
            m_endMatch = c == u'<' ? 1 : 0;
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
            default:
                return {PlaceKind::CssString};
            }
        case Language::Address:
            return {PlaceKind::Url, 0, m_address};
        case Language::Document:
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
            ++p.wraps;
        }
        return p;
    }
    case Html::Script:
    case Html::Rawtext:
        if (m_language == Language::None || m_endMatch >= 2) {
            return {PlaceKind::Nowhere};
        }
        return language(m_language);
    default:
        return {PlaceKind::Nowhere};
    }
}

} // namespace feed
