// The main window's text conversions of feed values and of its language and encoding lists.
#include "common/errors.h"
#include "common/vb_text.h"
#include "feed/feed_file.h"
#include "feed/frm_main_feed.h"
#include "feed/letters_read_back.h"

using namespace Qt::StringLiterals;

QString Frm_MainFeed::RemplaceLettreAccentuee(const QString& Chaine, const int16_t& Sens) {
    common::ErrorScope scope(u"Frm_Main:RemplaceLettreAccentuee"_s);
    if (Sens == 0) {
        // The letters are changed first, so the escaping works on their result and its own
        // entities never go through the letter changes.
        return scope.step([&] { return feed::escapeXml(feed::feedLetters(Chaine)); }, Chaine);
    }
    if (Sens == -1) {
        return scope.step([&] { return feed::lettersReadBack(Chaine); }, Chaine);
    }
    return Chaine;
}

QString Frm_MainFeed::ExtraireLanguage(const QString& Chaine) {
    const qsizetype colon = Chaine.indexOf(u':');
    if (colon < 0) {
        // Without a colon the text comes back whole, its blanks included.
        return Chaine;
    }
    // Only the first colon cuts: "a: b:c" gives "b:c".
    return common::trimBlanks(Chaine.mid(colon + 1));
}

QString Frm_MainFeed::ExtraireEncodage(const QString& Chaine) {
    const qsizetype openParen = Chaine.indexOf(u'(');
    if (openParen < 0) {
        return u"UTF-8"_s;
    }
    // The closing parenthesis is looked for after the opening one: "1) x (abc)" gives "abc", and
    // "()" gives an empty name, not "UTF-8".
    const QString rest = Chaine.mid(openParen + 1);
    const qsizetype closeParen = rest.indexOf(u')');
    if (closeParen < 0) {
        return u"UTF-8"_s;
    }
    return rest.left(closeParen);
}
