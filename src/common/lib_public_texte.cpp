#include "common/lib_public_texte.h"

#include <cmath>

#include "platform/win/ansi.h"

namespace Lib_Public {

// TODO(texte): negative values, decimals, the rounding rule and the error convention.
QString N2S(double value, int16_t width, int16_t decimals, const QString& fill) {
    Q_UNUSED(decimals);
    const QChar c = fill.isEmpty() ? QChar(u' ') : fill.at(0);
    const QString digits = QString::number(static_cast<qint64>(std::llround(std::fabs(value))));
    return (QString(width, c) + digits).right(width);
}

// TODO(texte): every picture code and the regional separators.
QString Date2StringEx(const QDateTime& date, const QString& picture) {
    QString p = picture.trimmed().isEmpty() ? QStringLiteral("HH:MM:SS") : picture;
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p.at(i).toLower();
        qsizetype n = 1;
        while (i + n < p.size() && p.at(i + n).toLower() == c) {
            ++n;
        }
        const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        if (c == u'd') {
            out += two(date.date().day());
        } else if (c == u'y') {
            out += n >= 4 ? QString::number(date.date().year()) : two(date.date().year() % 100);
        } else if (c == u'h') {
            out += two(date.time().hour());
            afterHour = true;
        } else if (c == u'm') {
            out += afterHour ? two(date.time().minute()) : two(date.date().month());
        } else if (c == u'n') {
            out += two(date.time().minute());
        } else if (c == u's') {
            out += two(date.time().second());
        } else {
            out += p.mid(i, n);
        }
        if (c != u'h' && c != u':' && c != u' ') {
            afterHour = c == u'm' ? false : afterHour && !c.isLetter();
        }
        i += n;
    }
    return out;
}

QString ClearChaine(QString& texte) {
    static const QString kKept = QStringLiteral("éèàçûôâëù");
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (kKept.contains(c)) {
            continue;
        }
        const auto code = static_cast<unsigned char>(platform::win::toAnsiChar(c));
        if (code < 32 || code > 250) {
            texte[i] = u' ';
        }
    }
    return texte;
}

} // namespace Lib_Public
