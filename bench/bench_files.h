/*
 * Gives a benchmark one open database file without the program's start-up: it points the drive
 * root at a temporary folder, creates and opens the file through BTRCALL, then fills in the shared
 * tables for it. The file is marked open only after both calls succeed, so a refused step returns
 * before that mark is set.
 */
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "common/lib_public_globals.h"
#include "database/btr_creation.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "platform/btrieve/btrcall.h"
#include "platform/win/ansi.h"

namespace bench {

// Creates database file `fileNo` from `description` as "C:\Data\VediA<nn>.bt6" in a temporary
// drive, then opens it for base 0 and station 1 as the start-up leaves its files; false when the
// engine refused either step.
inline bool createAndOpenFile(const QTemporaryDir& dir, int16_t fileNo,
                              const Lib_Data_BTRieve::CreationDescription& description) {
    namespace db = Lib_Data_BTRieve;
    namespace op = platform::btrieve::op;
    qputenv("TARVIK_ROOT", dir.path().toUtf8());
    QDir().mkpath(dir.path() + QStringLiteral("/c/Data"));
    // File 7 gives "C:\Data\VediA07.bt6 "; the blank at the end closes the name.
    const QByteArray path = platform::win::toAnsi(
        QStringLiteral("C:\\Data\\VediA%1.bt6 ").arg(fileNo, 2, 10, QChar(u'0')));
    QByteArray spec = db::createBuffer(description);
    // Create gets a block of its own; the one in PbSBtrBlocPosition is for the open, and later
    // calls on the file need it.
    platform::btrieve::PositionBlock block{};
    int32_t length = 160;
    QByteArray key = path;
    if (BTRCALL(op::Create, block, spec, length, key, static_cast<int16_t>(key.size()), 0) != 0) {
        return false;
    }
    auto& fileBlock = db::PbSBtrBlocPosition[0][fileNo][1];
    fileBlock.fill(std::byte{' '});
    length = db::recordImageLength(fileNo);
    key = path;
    if (BTRCALL(op::Open, fileBlock, db::recordImage(fileNo), length, key, 255, 0) != 0) {
        return false;
    }
    db::PbIBtrFichierDemande[0][fileNo][1] = -1;
    db::PbBBtrFichierOuvert[0][fileNo][1] = true;
    db::PbSBtrLibelleFichier[0][fileNo] = QStringLiteral("Vedi%1").arg(fileNo, 3, 10, QChar(u'0'));
    // The length is narrowed to 16 bits here, so it must not exceed 32,767.
    db::PbIBtrLngEnregistrement[fileNo] = static_cast<int16_t>(length);
    Lib_Public::PbLNoStation[0] = 1;
    return true;
}

} // namespace bench
