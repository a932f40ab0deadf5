#include "feed/character_references.h"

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

QString numericReference(QStringView text, qsizetype& used) {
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
        return {};
    }
    used = i < text.size() && text[i] == u';' ? i + 1 : i;
    if (code == 0 || tooLarge || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    } else if (code >= 0x80 && code <= 0x9F) {
        code = kWindows1252[code - 0x80];
    }
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString attributeReference(QStringView text, qsizetype& used) {
    used = 0;
    if (text.size() < 2 || text[0] != u'&') {
        return {};
    }
    if (text[1] == u'#') {
        return numericReference(text, used);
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
        return {};
    }
    const qsizetype end = 1 + best->first.size();
    if (!best->first.endsWith(u';') && end < text.size()) {
        const char16_t next = text[end].unicode();
        if (next == u'=' || asciiLetter(next) || asciiDigit(next)) {
            return {};
        }
    }
    used = end;
    return best->second.toString();
}

QString decodeAttribute(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype used = 0;
        const QString decoded = text[i] == u'&' ? attributeReference(text.mid(i), used) : QString();
        if (used > 0) {
            out += decoded;
            i += used - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace feed
