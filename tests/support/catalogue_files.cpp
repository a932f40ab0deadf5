/*
 * Turns a row of the filled catalogue into a creation description, then creates the file from it
 * and opens it through the engine. The file number indexes the table directly, so it must be one
 * the table holds.
 */
#include "catalogue_files.h"

#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_buffers_catalogue.h"
#include "platform/win/ansi.h"

using namespace Qt::StringLiterals;
using namespace Lib_Data_BTRieve;

namespace testsupport {

namespace {

// Zeros pad each number to at least four digits: position 1, length 10 and flag 0 give "POS:0001
// LNG:0010 FLG:0000".
QString segmentText(const TCleFichierBTR& key) {
    return u"POS:%1 LNG:%2 FLG:%3"_s.arg(key.Pos, 4, 10, QChar(u'0'))
        .arg(key.Lng, 4, 10, QChar(u'0'))
        .arg(key.Flg, 4, 10, QChar(u'0'));
}

} // namespace

CreationDescription descriptionOf(int16_t fileNo) {
    const TStructureFichierBTR& row = PbTStructureFichierBTR[static_cast<size_t>(fileNo)];
    CreationDescription d;
    d.Fichier = row.Fichier.trimmed();
    d.Dossier = row.Dossier;
    d.Lng_Enregistrement = QString::number(row.Lng_Enregistrement);
    d.Lng_Page = QString::number(row.Lng_Page);
    d.Nb_Cle = QString::number(row.Nb_Cle);
    // Slots of length 0 are skipped, not closed up, so the text of slot k stays at index k.
    for (size_t k = 0; k < row.Cle.size(); ++k) {
        if (row.Cle[k].Lng > 0) {
            d.Cle[k] = segmentText(row.Cle[k]);
        }
    }
    return d;
}

int16_t createCatalogueFile(int16_t fileNo, const QString& folder,
                            platform::btrieve::PositionBlock& block) {
    QString path;
    const int16_t created =
        createEmptyFile(descriptionOf(fileNo), u"ON"_s, folder, 1, false, {}, path);
    if (created != platform::btrieve::status::Success) {
        return created;
    }
    // A block used before is zeroed, so the open starts without an earlier file's state.
    block = {};
    QByteArray key = platform::win::toAnsi(path);
    int32_t length = 0;
    return BTRCALL(platform::btrieve::op::Open, block, recordImage(fileNo), length, key, 255, 0);
}

} // namespace testsupport
