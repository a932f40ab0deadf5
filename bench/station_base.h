/*
 * Fills the database of a running program with made-up shows, images and episodes. Each fill
 * function writes one record into a global buffer of the call layer, and layerCall then inserts it
 * by file number alone: 43 for shows, 45 for images, 44 for episodes. A buffer must therefore be
 * filled just before its insert, and the code is not meant for several threads at once.
 * fillStationBase drives the whole sequence and stops at the first status other than zero.
 */
#pragma once

// A station's podcast base for the benchmarks of a started program: 1,000 shows of 50 episodes
// each, every show with its image record, written through the call layer in a few transactions.
#include <QDirIterator>
#include <QString>
#include <cstdio>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "platform/btrieve/btrcall.h"

namespace bench {

// Keep this a multiple of 100: fillStationBase always writes whole batches of 100 shows.
inline constexpr int kStationShows = 1000;
inline constexpr int kStationEpisodesPerShow = 50;

inline int16_t layerCall(int16_t operation, int16_t file, const QString& key = QString(100, u' ')) {
    namespace db = Lib_Data_BTRieve;
    // The key goes through the layer's global variable, so each call overwrites the previous key;
    // the result is likewise read from a global status.
    db::PbSBtrCle = key;
    db::BTRieve(0, operation, db::PbSBtrCle, 0, file, 1, QStringLiteral("Bench:Remplir"));
    return db::PbIBtrStatus;
}

// The show codes of the base: POD10000 to POD10999, above the demo site's.
inline QString stationShowCode(int show) {
    // Show 7 gives POD10007. The four-digit padding keeps all codes the same length.
    return QStringLiteral("POD1%1").arg(show, 4, 10, QChar(u'0'));
}

inline void fillShow(const QString& code, const QString& title) {
    namespace db = Lib_Data_BTRieve;
    using S = db::TBtrBuf043;
    db::RecordBuffer& s = db::PbTBtrBuf043;
    // Wipes what the previous show left in the shared buffer; text fields not set below stay
    // blank.
    s.image().fill(' ');
    // Number fields need a real value, as the fill above leaves them holding space characters
    // rather than zero.
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        s.setInteger(f, 1);
    }
    s.setText(S::Id, code);
    s.setText(S::Libelle, title);
    s.setText(S::Description, QStringLiteral("Une émission de la station, la %1.").arg(code));
    s.setText(S::DateAPublier, QStringLiteral("20261201"));
    s.setText(S::HeureAPublier, QStringLiteral("083000"));
}

inline void fillImage(const QString& code) {
    namespace db = Lib_Data_BTRieve;
    using I = db::TBtrBuf045;
    db::RecordBuffer& i = db::PbTBtrBuf045;
    i.image().fill(' ');
    for (const db::Field& f : {I::TypeDimension, I::Verrouillage, I::SliderV, I::SliderH}) {
        i.setInteger(f, 1);
    }
    i.setLong(I::Largeur, 88);
    i.setLong(I::Hauteur, 31);
    // Ties the image to its show, by the same code that fillShow stores as the show's Id.
    i.setText(I::IdEmission, code);
    i.setText(I::Titre, QStringLiteral("Logo %1").arg(code));
}

inline void fillEpisode(const QString& code, const QString& show, int order, int serial) {
    namespace db = Lib_Data_BTRieve;
    using A = db::TBtrBuf044;
    db::RecordBuffer& b = db::PbTBtrBuf044;
    b.image().fill(' ');
    for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
        b.setInteger(f, 1);
    }
    b.setLong(A::FrequenceSon, 44100);
    b.setLong(A::TailleFichierSon, 123456);
    b.setText(A::Id, code);
    b.setText(A::IdEmission, show);
    // Padded to five digits so that text order follows number order: 00002 comes before 00010.
    b.setText(A::Ordre, QStringLiteral("%1").arg(order, 5, 10, QChar(u'0')));
    // Scatters the titles so that they don't follow insertion order: serial 1 gives 7919, serial
    // 13 gives 102947, cut to 2947. The largest product, 50000 * 7919, still fits an int.
    b.setText(A::Libelle, QStringLiteral("Épisode %1 de l'hiver").arg((serial * 7919) % 100000));
    b.setText(A::Description, QStringLiteral("Une description d'épisode, n° %1.").arg(serial));
    b.setText(A::DateAPublier, QStringLiteral("20261201"));
    b.setText(A::HeureAPublier, QStringLiteral("083000"));
    b.setText(A::URL, QStringLiteral("http://radio.example/%1.mp3").arg(serial));
}

// Adds the base to the started program's files; false when a write failed.
inline bool fillStationBase() {
    namespace op = platform::btrieve::op;
    // Ten transactions of 100 shows, each with 100 * (1 + 1 + 50) = 5200 inserts.
    for (int first = 0; first < kStationShows; first += 100) {
        if (layerCall(op::BeginTransaction, 44) != 0) {
            return false;
        }
        for (int show = first; show < first + 100; ++show) {
            const QString code = stationShowCode(show);
            // 613 shares no factor with 1000, so the thousand titles are all different yet out of
            // order: show 1 gets 613, show 2 gets 226.
            fillShow(code, QStringLiteral("Émission %1 de la station").arg((show * 613) % 1000));
            fillImage(code);
            if (layerCall(op::Insert, 43) != 0 || layerCall(op::Insert, 45) != 0) {
                return false;
            }
            for (int e = 1; e <= kStationEpisodesPerShow; ++e) {
                // Unique over the whole base: show 0 takes 1 to 50, show 1 takes 51 to 100, and
                // the last is 50000.
                const int serial = show * kStationEpisodesPerShow + e;
                fillEpisode(QStringLiteral("S%1").arg(serial, 7, 10, QChar(u'0')), code, e, serial);
                if (layerCall(op::Insert, 44) != 0) {
                    return false;
                }
            }
        }
        if (layerCall(op::EndTransaction, 44) != 0) {
            return false;
        }
    }
    return true;
}

// The native path of the started program's file `VediA<number>.bt6` (empty when not found).
inline QString stationFilePath(int number) {
    const QString name = QStringLiteral("VediA%1.bt6").arg(number);
    // Searches all folders below the root and returns the first match.
    QDirIterator it(qEnvironmentVariable("TARVIK_ROOT"), {name}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

} // namespace bench
