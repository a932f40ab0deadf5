// The main window's text conversions of feed values and of its language and encoding lists.
#include <QByteArray>
#include <array>

#include "common/errors.h"
#include "common/vb_text.h"
#include "feed/feed_file.h"
#include "mainwindow/frm_main.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace {

// The letters that the suite's feed readers met as UTF-8 byte pairs read one byte a character,
// with the bytes of each; the reading direction turns such pairs back into the letter. The
// apostrophe rows come from values typed as an acute accent, a right single quotation mark or
// an entity.
struct Ligne {
    char16_t lettre;
    const char* octets;
};
constexpr std::array<Ligne, 20> kLettres{
    {{u'°', "\xC2\xB0"}, {u'\'', "\xC2\xB4"}, {u'à', "\xC3\xA0"}, {u'â', "\xC3\xA2"},
     {u'ä', "\xC3\xA4"}, {u'ç', "\xC3\xA7"},  {u'è', "\xC3\xA8"}, {u'é', "\xC3\xA9"},
     {u'ê', "\xC3\xAA"}, {u'ë', "\xC3\xAB"},  {u'î', "\xC3\xAE"}, {u'ï', "\xC3\xAF"},
     {u'ô', "\xC3\xB4"}, {u'ö', "\xC3\xB6"},  {u'ù', "\xC3\xB9"}, {u'ú', "\xC3\xBA"},
     {u'û', "\xC3\xBB"}, {u'ü', "\xC3\xBC"},  {u'î', "\xC3\x8E"}, {u'\'', "\xE2\x80\x99"}}};

QString lireSens(QString texte) {
    for (const Ligne& l : kLettres) {
        texte.replace(platform::win::fromAnsi(QByteArray(l.octets)), QString(QChar(l.lettre)));
    }
    texte.replace(u"&amp;"_s, u"&"_s);
    texte.replace(u"&apos;"_s, u"'"_s);
    return texte;
}

} // namespace

QString Frm_Main::RemplaceLettreAccentuee(const QString& Chaine, const int16_t& Sens) {
    common::ErrorScope scope(u"Frm_Main:RemplaceLettreAccentuee"_s);
    if (Sens == 0) {
        return scope.step([&] { return feed::escapeXml(feed::feedLetters(Chaine)); }, Chaine);
    }
    if (Sens == -1) {
        return scope.step([&] { return lireSens(Chaine); }, Chaine);
    }
    return Chaine;
}

QString Frm_Main::ExtraireLanguage(const QString& Chaine) {
    const qsizetype deuxPoints = Chaine.indexOf(u':');
    if (deuxPoints < 0) {
        return Chaine;
    }
    return common::trimBlanks(Chaine.mid(deuxPoints + 1));
}

QString Frm_Main::ExtraireEncodage(const QString& Chaine) {
    const qsizetype ouvrante = Chaine.indexOf(u'(');
    if (ouvrante < 0) {
        return u"UTF-8"_s;
    }
    const QString reste = Chaine.mid(ouvrante + 1);
    const qsizetype fermante = reste.indexOf(u')');
    if (fermante < 0) {
        return u"UTF-8"_s;
    }
    return reste.left(fermante);
}
