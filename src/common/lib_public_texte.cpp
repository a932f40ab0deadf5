#include "common/lib_public_texte.h"

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "platform/win/ansi.h"
#include "platform/win/regional.h"

using namespace Qt::StringLiterals;

namespace Lib_Public {
namespace {

using common::trimBlanks;

// Text pieces that refuse a negative length, as the steps below expect.
QString repeated(QChar c, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return QString(count, c);
}

QString rightPart(const QString& text, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return text.right(count);
}

QString midPart(const QString& text, qsizetype start, qsizetype count) {
    if (count < 0) {
        common::raise(common::err::InvalidProcedureCall);
    }
    return text.mid(start, count);
}

// The value as the regional settings write it, for the error text.
QString regionalNumber(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', platform::win::regional::kDecimalSeparator);
    return text;
}

bool keptLetter(QChar c) {
    static constexpr char16_t kKept[] = {u'é', u'è', u'à', u'ç', u'û', u'ô', u'â', u'ë', u'ù'};
    for (const char16_t k : kKept) {
        if (c == k) {
            return true;
        }
    }
    return false;
}

} // namespace

QString N2S(double valeur, int16_t largeur, int16_t decimales, const QString& remplissage) {
    common::ErrorScope scope(
        [valeur] { return u"Lib_Public:N2S |Value: "_s + regionalNumber(valeur); });
    const bool negatif = !(valeur >= 0);
    const double absolue = std::fabs(valeur);
    const QChar fill = remplissage.isEmpty() ? QChar(u' ') : remplissage[0];

    int32_t echelle = 0;
    scope.step([&] { echelle = common::toInt32(std::pow(10.0, decimales)); });
    double scaled = (absolue + 0.005) * echelle;
    if (scaled > std::numeric_limits<int32_t>::max()) {
        scaled = std::numeric_limits<int32_t>::max();
    }
    int32_t arrondi = 0;
    scope.step([&] { arrondi = common::toInt32(scaled); });

    QString texte;
    scope.step(
        [&] { texte = rightPart(repeated(fill, largeur) + QString::number(arrondi), largeur); });
    if (decimales != 0) {
        scope.step([&] {
            texte = midPart(texte, 1, static_cast<qsizetype>(largeur) - decimales - 1) + u'.' +
                    rightPart(texte, decimales);
        });
    }
    const qsizetype point = texte.indexOf(u'.');
    if (point >= 0) {
        for (qsizetype i = point + 1; i < texte.size(); ++i) {
            if (texte[i] == u' ') {
                texte[i] = u'0';
            }
        }
        scope.step([&] {
            if (common::leadingNumber(texte) < 1 && point > 0) {
                texte[point - 1] = u'0';
            }
        });
    }
    if (negatif) {
        const qsizetype blank = texte.lastIndexOf(u' ');
        if (blank >= 0) {
            texte[blank] = u'-';
        } else if (!texte.isEmpty()) {
            if (texte[0] == u'0' || !(texte[0] >= u'0' && texte[0] <= u'9')) {
                texte[0] = u'-';
            } else {
                texte = u'-' + trimBlanks(texte);
            }
        }
    }
    return texte;
}

QString D2S(const common::DateVb& date) {
    common::ErrorScope scope(u"Lib_Public:D2S"_s);
    const auto dayText = [](const common::DateVb& d) {
        return N2S(d.year(), 4, 0, u"0"_s) + N2S(d.month(), 2, 0, u"0"_s) +
               N2S(d.day(), 2, 0, u"0"_s);
    };
    QString texte = scope.step([&] { return dayText(date); }, QString());
    if (scope.failed()) {
        texte = scope.step([&] { return dayText(common::DateVb::now()); }, QString());
    }
    return texte;
}

common::DateVb S2D(const QString& texte) {
    common::ErrorScope scope(u"Lib_Public:S2D"_s);
    return scope.step(
        [&] {
            const int16_t annee = common::toInt16(common::leadingNumber(texte.mid(0, 4)));
            const int16_t mois = common::toInt16(common::leadingNumber(texte.mid(4, 2)));
            const int16_t jour = common::toInt16(common::leadingNumber(texte.mid(6, 2)));
            return common::DateVb::serial(annee, mois, jour);
        },
        common::DateVb());
}

QString Date2StringEx(const common::DateVb& date, const QString& picture) {
    common::ErrorScope scope(u"Lib_Public:Date2StringEx"_s);
    return scope.step(
        [&] {
            return trimBlanks(picture).isEmpty() ? common::formatPicture(date, u"HH:MM:SS")
                                                 : common::formatPicture(date, picture);
        },
        QString());
}

QString Calibre(const QString& texte, QString& remplissage, int32_t largeur) {
    if (remplissage.isEmpty()) {
        remplissage = u" "_s;
    }
    return Calibre(texte, std::as_const(remplissage), largeur);
}

QString Calibre(const QString& texte, const QString& remplissage, int32_t largeur) {
    common::ErrorScope scope(u"Lib_Public:Calibre"_s);
    const QChar fill = remplissage.isEmpty() ? QChar(u' ') : remplissage[0];
    return scope.step([&] { return (texte + repeated(fill, largeur)).left(largeur); }, QString());
}

QString Tps2MinSec(int32_t secondes, int16_t largeurMinutes, const QString& remplissage,
                   const QString& appelant) {
    // The caller's name only serves the debug trace, which this program never switches on.
    Q_UNUSED(appelant);
    common::ErrorScope scope(u"Lib_Public:Tps2MinSec"_s);
    if (secondes < 0) {
        return QString::number(secondes);
    }
    const int32_t minutes = secondes / 60;
    const int32_t reste = secondes % 60;
    int16_t largeur = (largeurMinutes == 3 || largeurMinutes == 4) ? largeurMinutes : 2;
    if (minutes >= 100000) {
        largeur = 6;
    } else if (minutes >= 10000) {
        largeur = 5;
    } else if (minutes >= 1000) {
        largeur = 4;
    } else if (minutes >= 100) {
        largeur = 3;
    }
    return scope.step(
        [&] { return N2S(minutes, largeur, 0, remplissage) + u':' + N2S(reste, 2, 0, u"0"_s); },
        QString());
}

QString ClearChaine(QString& texte) {
    for (QChar& c : texte) {
        if (keptLetter(c)) {
            continue;
        }
        // A character without an ANSI code reads as "?" there, and so stays.
        const auto code = static_cast<unsigned char>(platform::win::toAnsiChar(c));
        if (code < 32 || code > 250) {
            c = u' ';
        }
    }
    return texte;
}

QString ClearChaine(const QString& texte) {
    QString copie = texte;
    return ClearChaine(copie);
}

void CheckValiditeValeurMin(int32_t& valeur, const int32_t& minimum) {
    if (valeur < minimum) {
        valeur = minimum;
    }
}

} // namespace Lib_Public
