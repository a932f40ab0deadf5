#include "feed/letters_read_back.h"

#include <QByteArray>
#include <array>

#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace feed {

namespace {

// The letters that the suite's feed readers met as UTF-8 byte pairs read one byte a character,
// with the bytes of each; the reading direction turns such pairs back into the letter. The
// apostrophe rows come from values typed as an acute accent, a right single quotation mark or
// an entity.
struct Letter {
    char16_t letter;
    const char* bytes;
};
constexpr std::array<Letter, 20> kLetters{
    {{u'°', "\xC2\xB0"}, {u'\'', "\xC2\xB4"}, {u'à', "\xC3\xA0"}, {u'â', "\xC3\xA2"},
     {u'ä', "\xC3\xA4"}, {u'ç', "\xC3\xA7"},  {u'è', "\xC3\xA8"}, {u'é', "\xC3\xA9"},
     {u'ê', "\xC3\xAA"}, {u'ë', "\xC3\xAB"},  {u'î', "\xC3\xAE"}, {u'ï', "\xC3\xAF"},
     {u'ô', "\xC3\xB4"}, {u'ö', "\xC3\xB6"},  {u'ù', "\xC3\xB9"}, {u'ú', "\xC3\xBA"},
     {u'û', "\xC3\xBB"}, {u'ü', "\xC3\xBC"},  {u'î', "\xC3\x8E"}, {u'\'', "\xE2\x80\x99"}}};

} // namespace

QString lettersReadBack(QString text) {
    for (const Letter& l : kLetters) {
        text.replace(platform::win::fromAnsi(QByteArray(l.bytes)), QString(QChar(l.letter)));
    }
    text.replace(u"&amp;"_s, u"&"_s);
    text.replace(u"&apos;"_s, u"'"_s);
    return text;
}

} // namespace feed
