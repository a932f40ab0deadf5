#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#include <gtest/gtest.h>

#include "../records/started_program.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/flux.h"
#include "platform/btrieve/btrcall.h"

namespace feedtest {

namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;
using namespace Qt::StringLiterals;

inline int16_t call(int16_t operation, int16_t fichier, const QString& cle = QString(100, u' '),
                    int16_t noCle = 0) {
    db::PbSBtrCle = cle;
    db::BTRieve(0, operation, db::PbSBtrCle, noCle, fichier, 1, u"Test:Flux"_s);
    return db::PbIBtrStatus;
}

// Runs Debian's Python (the one with the distribution's feed modules) on a script; the exit
// code and what it printed. A missing interpreter or module fails the test that asks.
struct PythonResult {
    int exitCode = -1;
    QString out;
    QString err;
};
inline PythonResult runPython(const QString& script, const QStringList& arguments = {}) {
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + arguments);
    if (!p.waitForFinished(60000)) {
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The program started on the demo site, with the three podcast files emptied for the test's
// own records and a fresh feed record.
class FeedTest : public recordstest::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        for (const int16_t f : {43, 44, 45}) {
            while (call(op::GetFirst, f) == 0) {
                ASSERT_EQ(call(op::Delete, f), 0);
            }
        }
        feed::resetFeedRecord();
        recordstest::clearLog();
        questions.clear();
    }
    void TearDown() override {
        StartedProgram::TearDown();
        feed::resetFeedRecord();
    }

    static void addShow(const QString& code, const QString& titre,
                        const std::function<void(db::RecordBuffer&)>& fill = {}) {
        db::RecordBuffer& b = db::PbTBtrBuf043;
        b.image().fill(' ');
        for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
            b.setInteger(f, 0);
        }
        b.setText(S::Id, code);
        b.setText(S::Libelle, titre);
        if (fill) {
            fill(b);
        }
        ASSERT_EQ(call(op::Insert, 43), 0);
    }

    static void addEpisode(const QString& code, const QString& emission, const QString& ordre,
                           const QString& titre,
                           const std::function<void(db::RecordBuffer&)>& fill = {}) {
        db::RecordBuffer& b = db::PbTBtrBuf044;
        b.image().fill(' ');
        for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
            b.setInteger(f, 0);
        }
        b.setLong(A::FrequenceSon, 0);
        b.setLong(A::TailleFichierSon, 0);
        b.setText(A::Id, code);
        b.setText(A::IdEmission, emission);
        b.setText(A::Ordre, ordre);
        b.setText(A::Libelle, titre);
        if (fill) {
            fill(b);
        }
        ASSERT_EQ(call(op::Insert, 44), 0);
    }

    static void addImage(const QString& emission,
                         const std::function<void(db::RecordBuffer&)>& fill = {}) {
        db::RecordBuffer& b = db::PbTBtrBuf045;
        b.image().fill(' ');
        for (const db::Field& f : {I::TypeDimension, I::Verrouillage, I::SliderV, I::SliderH}) {
            b.setInteger(f, 0);
        }
        b.setLong(I::Largeur, 0);
        b.setLong(I::Hauteur, 0);
        b.setText(I::IdEmission, emission);
        if (fill) {
            fill(b);
        }
        ASSERT_EQ(call(op::Insert, 45), 0);
    }

    // Every text the log, the incidents and the boxes received since the test began.
    QStringList seenTexts() const {
        return questions + common::logControls().ListeLog + common::logControls().ListeLogTemp +
               common::logControls().ListeIncidents.lines();
    }
};

} // namespace feedtest
