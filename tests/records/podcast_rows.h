/*
 * Writes records into the podcast files of base 0 for tests, and empties those files, through the
 * BTRieve layer. The add functions share one path: blank the file's global buffer, zero its
 * numbers, set the given fields, run the caller's fill, then insert. Buffers, key and status are
 * globals of the layer, so a call replaces what an earlier one left there.
 */
#pragma once

#include <QString>
#include <functional>

#include <gtest/gtest.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "platform/btrieve/btrcall.h"
#include "scripted_engine.h"

namespace recordstest {

// One call of the layer on base 0, station 1; its status.
inline int16_t call(int16_t operation, int16_t file, const QString& key = QString(100, u' '),
                    int16_t keyNumber = 0) {
    // The global key is set anew here, so a key left by an earlier call does not reach this one.
    Lib_Data_BTRieve::PbSBtrCle = key;
    Lib_Data_BTRieve::BTRieve(0, operation, Lib_Data_BTRieve::PbSBtrCle, keyNumber, file, 1,
                              QStringLiteral("Test:Enregistrements"));
    return Lib_Data_BTRieve::PbIBtrStatus;
}

// True when the engine call was made on file `file` of base 0.
inline bool onFile(const testsupport::EngineCall& c, int16_t file) {
    // The file is told by its position block, read from the layer's table at the time of the
    // check.
    return c.block == Lib_Data_BTRieve::PbSBtrBlocPosition[0][static_cast<size_t>(file)][1];
}

// Deletes every record of a file of base 0.
inline void emptyFile(int16_t f) {
    namespace op = platform::btrieve::op;
    // The first record is asked for again after each delete, until the status is no longer 0.
    while (call(op::GetFirst, f) == 0) {
        // A failed delete leaves the loop; otherwise the same first record would be found without
        // end.
        ASSERT_EQ(call(op::Delete, f), 0);
    }
}

// Records of the podcast files with blank fields, then `fill` sets what the test needs.
using Fill = std::function<void(Lib_Data_BTRieve::RecordBuffer&)>;

inline void addShow(const QString& code, const QString& title, const Fill& fill = {}) {
    using S = Lib_Data_BTRieve::TBtrBuf043;
    Lib_Data_BTRieve::RecordBuffer& b = Lib_Data_BTRieve::PbTBtrBuf043;
    b.image().fill(' ');
    // Blanks suit the text fields but are not a zero in a number field, so these are reset.
    for (const Lib_Data_BTRieve::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        b.setInteger(f, 0);
    }
    b.setText(S::Id, code);
    b.setText(S::Libelle, title);
    // The caller's fill runs last and may replace even the code and the title.
    if (fill) {
        fill(b);
    }
    ASSERT_EQ(call(platform::btrieve::op::Insert, 43), 0);
}

inline void addEpisode(const QString& code, const QString& showCode, const QString& order,
                       const QString& title, const Fill& fill = {}) {
    using A = Lib_Data_BTRieve::TBtrBuf044;
    Lib_Data_BTRieve::RecordBuffer& b = Lib_Data_BTRieve::PbTBtrBuf044;
    b.image().fill(' ');
    for (const Lib_Data_BTRieve::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
        b.setInteger(f, 0);
    }
    b.setLong(A::FrequenceSon, 0);
    b.setLong(A::TailleFichierSon, 0);
    b.setText(A::Id, code);
    b.setText(A::IdEmission, showCode);
    b.setText(A::Ordre, order);
    b.setText(A::Libelle, title);
    if (fill) {
        fill(b);
    }
    // A failed insert is recorded and leaves this helper only; the calling test goes on.
    ASSERT_EQ(call(platform::btrieve::op::Insert, 44), 0);
}

inline void addImage(const QString& showCode, const Fill& fill = {}) {
    using I = Lib_Data_BTRieve::TBtrBuf045;
    Lib_Data_BTRieve::RecordBuffer& b = Lib_Data_BTRieve::PbTBtrBuf045;
    b.image().fill(' ');
    for (const Lib_Data_BTRieve::Field& f :
         {I::TypeDimension, I::Verrouillage, I::SliderV, I::SliderH}) {
        b.setInteger(f, 0);
    }
    b.setLong(I::Largeur, 0);
    b.setLong(I::Hauteur, 0);
    // The show's code is what ties the image to its show.
    b.setText(I::IdEmission, showCode);
    if (fill) {
        fill(b);
    }
    ASSERT_EQ(call(platform::btrieve::op::Insert, 45), 0);
}

} // namespace recordstest
