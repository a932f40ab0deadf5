#include "feed/character_references.h"

#include <algorithm>
#include <array>
#include <utility>

#include "feed/page_characters.h"

namespace feed {

namespace {

// HTML's named references whose characters are ASCII, and the no-break space.
const std::array<std::pair<QStringView, QStringView>, 56> kNamed{{
    {u"AMP", u"&"},        {u"AMP;", u"&"},          {u"DiacriticalGrave;", u"`"},
    {u"GT", u">"},         {u"GT;", u">"},           {u"Hat;", u"^"},
    {u"LT", u"<"},         {u"LT;", u"<"},           {u"NewLine;", u"\n"},
    {u"QUOT", u"\""},      {u"QUOT;", u"\""},        {u"Tab;", u"\t"},
    {u"UnderBar;", u"_"},  {u"VerticalLine;", u"|"}, {u"amp", u"&"},
    {u"amp;", u"&"},       {u"apos;", u"'"},         {u"ast;", u"*"},
    {u"bsol;", u"\\"},     {u"colon;", u":"},        {u"comma;", u","},
    {u"commat;", u"@"},    {u"dollar;", u"$"},       {u"equals;", u"="},
    {u"excl;", u"!"},      {u"fjlig;", u"fj"},       {u"grave;", u"`"},
    {u"gt", u">"},         {u"gt;", u">"},           {u"lbrace;", u"{"},
    {u"lbrack;", u"["},    {u"lcub;", u"{"},         {u"lowbar;", u"_"},
    {u"lpar;", u"("},      {u"lsqb;", u"["},         {u"lt", u"<"},
    {u"lt;", u"<"},        {u"midast;", u"*"},       {u"nbsp", u"\u00A0"},
    {u"nbsp;", u"\u00A0"}, {u"num;", u"#"},          {u"percnt;", u"%"},
    {u"period;", u"."},    {u"plus;", u"+"},         {u"quest;", u"?"},
    {u"quot", u"\""},      {u"quot;", u"\""},        {u"rbrace;", u"}"},
    {u"rbrack;", u"]"},    {u"rcub;", u"}"},         {u"rpar;", u")"},
    {u"rsqb;", u"]"},      {u"semi;", u";"},         {u"sol;", u"/"},
    {u"verbar;", u"|"},    {u"vert;", u"|"},
}};

// What browsers read for the numbers 0x80 to 0x9F: the Windows-1252 characters.
constexpr std::array<char16_t, 32> kWindows1252{
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The numeric reference at the start of the text appended to `out`; its length, 0 when none.
qsizetype appendNumeric(QStringView text, QString& out) {
    // "&#" then decimal digits, or "x" and hexadecimal digits, then ";" if there is one.
    qsizetype i = 2;
    const bool hex = i < text.size() && asciiLower(text[i].unicode()) == u'x';
    i += hex ? 1 : 0;
    const qsizetype digitsStart = i;
    uint32_t code = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t l = asciiLower(c);
        int digit = -1;
        if (asciiDigit(c)) {
            digit = c - u'0';
        } else if (hex && l >= u'a' && l <= u'f') {
            digit = l - u'a' + 10;
        }
        if (digit < 0) {
            break;
        }
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        tooLarge = tooLarge || code > 0x10FFFF;
        code = tooLarge ? 0x110000 : code;
    }
    if (i == digitsStart) {
        return 0;
    }
    if (code == 0 || tooLarge || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    } else if (code >= 0x80 && code <= 0x9F) {
        code = kWindows1252[code - 0x80];
    }
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(static_cast<char16_t>(code));
    }
    return i < text.size() && text[i] == u';' ? i + 1 : i;
}

// Whether text that starts with "&" may still become another reference, or stop being one, as
// more text follows: "&", "&#", "&#x" and digits to its end, or a proper start of a name
// (a name without ";" to its end too: the next character tells whether it counts).
bool referenceMayGrow(QStringView text) {
    if (text.size() < 2) {
        return true;
    }
    if (text[1] == u'#') {
        qsizetype i = 2;
        const bool hex = i < text.size() && asciiLower(text[i].unicode()) == u'x';
        i += hex ? 1 : 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char16_t l = asciiLower(c);
            if (!asciiDigit(c) && !(hex && l >= u'a' && l <= u'f')) {
                return false;
            }
        }
        return true;
    }
    const QStringView rest = text.mid(1);
    for (const auto& named : kNamed) {
        if (named.first.startsWith(rest) &&
            (named.first.size() > rest.size() || !named.first.endsWith(u';'))) {
            return true;
        }
    }
    return false;
}

// The reference at the start of the text appended to `out`; its length, 0 when none.
qsizetype appendReference(QStringView text, QString& out) {
    if (text.size() < 2 || text[0] != u'&') {
        return 0;
    }
    if (text[1] == u'#') {
        return appendNumeric(text, out);
    }
    const QStringView rest = text.mid(1);
    const std::pair<QStringView, QStringView>* best = nullptr;
    for (const auto& named : kNamed) {
        if (rest.startsWith(named.first) &&
            (best == nullptr || named.first.size() > best->first.size())) {
            best = &named;
        }
    }
    if (best == nullptr) {
        return 0;
    }
    const qsizetype end = 1 + best->first.size();
    if (!best->first.endsWith(u';') && end < text.size()) {
        const char16_t next = text[end].unicode();
        if (next == u'=' || asciiLetter(next) || asciiDigit(next)) {
            return 0;
        }
    }
    out += best->second;
    return end;
}

} // namespace

QString attributeReference(QStringView text, qsizetype& used) {
    QString out;
    used = appendReference(text, out);
    return out;
}

QString decodeAttribute(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, amp - i);
        const qsizetype used = appendReference(text.mid(amp), out);
        if (used == 0) {
            out += u'&';
        }
        i = amp + std::max<qsizetype>(used, 1);
    }
    return out;
}

QString ReferenceReader::add(QStringView text) {
    QString joined;
    if (!m_waiting.isEmpty()) {
        joined = std::exchange(m_waiting, QString());
        joined += text;
        text = joined;
    }
    // References never hold a "&" but at their start, so the text before the last "&" reads the
    // same whatever follows.
    const qsizetype amp = text.lastIndexOf(u'&');
    if (amp < 0) {
        return text.toString();
    }
    if (!referenceMayGrow(text.mid(amp))) {
        return decodeAttribute(text);
    }
    m_waiting = text.mid(amp).toString();
    return decodeAttribute(text.left(amp));
}

} // namespace feed
