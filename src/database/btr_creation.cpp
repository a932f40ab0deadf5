#include "database/btr_creation.h"

#include <algorithm>
#include <cmath>

#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

namespace {

constexpr int kBufferSize = 160;
constexpr int kEntrySize = 16;
constexpr int kMaxKeys = 8;
constexpr int16_t kCompressionFlag = 8;
constexpr int kCaseInsensitive = 1024;

int16_t toInt16(double value) {
    // Rounded to nearest, halves to even, as the description numbers are.
    const double rounded = std::nearbyint(value);
    return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

void putInt16(QByteArray& buffer, int offset, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    buffer[offset] = static_cast<char>(bits & 0xFF);
    buffer[offset + 1] = static_cast<char>(bits >> 8);
}

// Characters `from` to `to` (1-based, inclusive) of a segment text.
QString columns(const QString& text, int from, int to) {
    return text.mid(from - 1, to - from + 1);
}

} // namespace

double ValeurNumerique(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        ++i;
    }
    bool digits = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits) {
        return 0;
    }
    return text.mid(start, i - start).toDouble();
}

QString AppliqueCasse(const QString& segment, const QString& casse) {
    if (casse == u"ON"_s) {
        return segment;
    }
    const int flags = toInt16(ValeurNumerique(columns(segment, 23, 26)));
    if (flags <= kCaseInsensitive) {
        return segment;
    }
    QString result = segment;
    result.replace(22, 4, QString::number(flags - kCaseInsensitive).rightJustified(4, u'0'));
    return result;
}

QByteArray TamponCreation(const DescriptionFichier& description) {
    QByteArray buffer(kBufferSize, '\0');
    const int16_t keyCount =
        std::min<int16_t>(toInt16(ValeurNumerique(description.Nb_Cle)), kMaxKeys);
    putInt16(buffer, 0, toInt16(ValeurNumerique(description.Lng_Enregistrement)));
    putInt16(buffer, 2, toInt16(ValeurNumerique(description.Lng_Page)));
    putInt16(buffer, 4, keyCount);
    putInt16(buffer, 10, kCompressionFlag);
    for (int k = 0; k < kMaxKeys; ++k) {
        const QString& segment = description.Cle[static_cast<size_t>(k)];
        const int16_t length = toInt16(ValeurNumerique(columns(segment, 14, 17)));
        if (length == 0) {
            continue;
        }
        const int base = kEntrySize * (k + 1);
        putInt16(buffer, base, toInt16(ValeurNumerique(columns(segment, 5, 8))));
        putInt16(buffer, base + 2, length);
        putInt16(buffer, base + 4, toInt16(ValeurNumerique(columns(segment, 23, 26))));
    }
    return buffer;
}

QString NomFichierCree(const QString& fichier, const QString& dossier, int16_t station,
                       bool exportFichier) {
    QString name = fichier;
    const QString prefix = exportFichier ? u"FExp"_s : u"Vedi"_s;
    name.replace(0, std::min<qsizetype>(4, name.size()), prefix);
    if (dossier == u"O"_s && name.size() >= 5) {
        name[4] = QChar(u'@' + station);
    }
    return name;
}

int16_t CreeFichierVide(DescriptionFichier description, const QString& casse,
                        const QString& dossier, int16_t station, bool exportFichier,
                        const QString& extension, QString& chemin) {
    for (QString& segment : description.Cle) {
        segment = AppliqueCasse(segment, casse);
    }
    const QString name =
        NomFichierCree(description.Fichier, description.Dossier, station, exportFichier);
    const QString ext = extension.trimmed().isEmpty() ? u".bt6"_s : extension;
    chemin = dossier + name + ext + u' ';

    platform::btrieve::PositionBlock positionBlock{};
    positionBlock.fill(std::byte{' '});
    QByteArray data = TamponCreation(description);
    int32_t dataLength = kBufferSize;
    QByteArray key = platform::win::toAnsi(chemin);
    const auto keyLength = static_cast<int16_t>(chemin.size());
    return BTRCALL(platform::btrieve::op::Create, positionBlock, data, dataLength, key, keyLength,
                   0);
}

} // namespace Lib_Data_BTRieve
