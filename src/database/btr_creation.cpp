/*
 * Creates an empty Btrieve file from a description held as text. createEmptyFile drives the work:
 * it applies the case rule to the key segments, builds the file name and path, then has
 * createBuffer read the numbers out of fixed columns for the create call. The case rule must come
 * first, since createBuffer reads the flags from the rewritten segments.
 */
#include "database/btr_creation.h"

#include <algorithm>
#include <array>

#include "common/numbers.h"
#include "database/lib_data_btrieve_descriptions.h"
#include "platform/btrieve/btrcall.h"
#include "platform/btrieve/file_spec.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;

namespace Lib_Data_BTRieve {

namespace {

constexpr int kCaseInsensitive = platform::btrieve::keyflag::CaseInsensitive;

// Characters `from` to `to` (1-based, inclusive) of a segment text.
QString columns(const QString& text, int from, int to) {
    return text.mid(from - 1, to - from + 1);
}

// A number of the description, rounded half to even; beyond an Integer raises Overflow (6).
int16_t numberIn(const QString& text) {
    return common::toInt16(common::leadingNumber(text));
}

} // namespace

QString applyCaseRule(const QString& segment, const QString& caseRule) {
    if (caseRule == u"ON"_s) {
        return segment;
    }
    const int flags = numberIn(columns(segment, 23, 26));
    // Flags at or below the case-insensitive value stay as they are; above it, that value is
    // subtracted.
    if (flags <= kCaseInsensitive) {
        return segment;
    }
    QString result = segment;
    // Index 22 is column 23. Filling to four digits keeps the segment's later columns in place.
    result.replace(22, 4, QString::number(flags - kCaseInsensitive).rightJustified(4, u'0'));
    return result;
}

QByteArray createBuffer(const CreationDescription& description) {
    namespace btr = platform::btrieve;
    // The count is capped at the size of the segment array, whatever the description says.
    const auto keyCount =
        static_cast<int16_t>(std::min<int>(numberIn(description.Nb_Cle), btr::kMaxKeys));
    std::array<btr::SegmentSpec, btr::kMaxKeys> segments{};
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const QString& segment = description.Cle[k];
        const int16_t length = numberIn(columns(segment, 14, 17));
        // An empty segment text also reads as length 0; its entry keeps its zero values and the
        // later segments keep their index.
        if (length == 0) {
            continue;
        }
        segments[k] = {.position = numberIn(columns(segment, 5, 8)),
                       .length = length,
                       .flags = numberIn(columns(segment, 23, 26))};
    }
    return btr::makeCreateBuffer(numberIn(description.Lng_Enregistrement),
                                 numberIn(description.Lng_Page), keyCount, segments);
}

QString createdFileName(const QString& file, const QString& dossier, int16_t station,
                        bool exportFile) {
    QString name = file;
    const QString prefix = exportFile ? u"FExp"_s : u"Vedi"_s;
    // The prefix takes the place of the first four characters: "ABCD01" becomes "FExp01" for an
    // export and "Vedi01" otherwise. A shorter name is replaced whole.
    name.replace(0, std::min<qsizetype>(4, name.size()), prefix);
    return stationFileName(name, dossier, station);
}

int16_t createEmptyFile(CreationDescription description, const QString& caseRule,
                        const QString& dossier, int16_t station, bool exportFile,
                        const QString& extension, QString& path) {
    // The description was passed by value, so the caller's segments keep their flags.
    for (QString& segment : description.Cle) {
        segment = applyCaseRule(segment, caseRule);
    }
    const QString name =
        createdFileName(description.Fichier, description.Dossier, station, exportFile);
    const QString ext = extension.trimmed().isEmpty() ? u".bt6"_s : extension;
    // Nothing is put between folder and name. The closing blank ends the file name for Btrieve,
    // and the caller's path keeps it.
    path = dossier + name + ext + u' ';

    platform::btrieve::PositionBlock positionBlock{};
    positionBlock.fill(std::byte{' '});
    QByteArray data = createBuffer(description);
    int32_t dataLength = platform::btrieve::kCreateBufferSize;
    QByteArray key = platform::win::toAnsi(path);
    const auto keyLength = static_cast<int16_t>(path.size());
    return BTRCALL(platform::btrieve::op::Create, positionBlock, data, dataLength, key, keyLength,
                   0);
}

} // namespace Lib_Data_BTRieve
