#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "../records/podcast_rows.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "feed/flux.h"
#include "feed/placeholders.h"
#include "file_size_limit.h"
#include "platform/btrieve/btrcall.h"
#include "started_program.h"

namespace feedtest {

namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;
using S = db::TBtrBuf043;
using A = db::TBtrBuf044;
using I = db::TBtrBuf045;
using namespace Qt::StringLiterals;

using recordstest::addEpisode;
using recordstest::addImage;
using recordstest::addShow;
using recordstest::call;

// The show's image and its FTP password, as the tests' show records hold them.
inline const QString kImage = QStringLiteral("C:\\Images\\logo.jpg");
inline const QString kPassword = QStringLiteral("Pa55-w0rd");

// The placeholder columns as the main window's table holds them.
using Column = std::array<QString, 32>;
template <typename Record, size_t N>
Column column(const std::array<feed::Placeholder<Record>, N>& table) {
    Column c;
    for (size_t r = 0; r < N; ++r) {
        c[r] = QString::fromUtf16(table[r].text);
    }
    return c;
}
inline const Column kShowColumn = column(feed::kShowPlaceholders);
inline const Column kEpisodeColumn = column(feed::kEpisodePlaceholders);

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

// Writes `bytes` to the file `name` of `dir`, for an outside checker to read; its path.
inline QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

// The program started on the demo site, with the three podcast files emptied for the test's
// own records and a fresh feed record.
class FeedTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        for (const int16_t f : {43, 44, 45}) {
            recordstest::emptyFile(f);
        }
        feed::resetFeedRecord();
        testsupport::clearLog();
        questions.clear();
    }
    // Runs `write` in a child whose disk takes 4 KiB no more, over an old `file` (a Windows
    // path), and checks what every feed writer owes then: an empty result (the first text
    // `write` returns), one error entry of `procedure` naming the file and the system's cause,
    // the old file byte for byte and nothing left beside it. Gives back the other texts `write`
    // returned.
    QStringList expectFullDiskKeepsOldFile(const QString& file, const QString& procedure,
                                           const std::function<QStringList()>& write) {
        const QByteArray old = "<old/>\r\n";
        site.writeFile(file, old);
        testsupport::clearLog();
        // The child sends how many texts `write` gave, those texts, then the error entries.
        const std::optional<QByteArray> child = testsupport::inChildWithFileSizeLimit(4096, [&] {
            const QStringList texts = write();
            return (QStringList{QString::number(texts.size())} + texts +
                    testsupport::errorEntries(procedure))
                .join(u'\n')
                .toUtf8();
        });
        EXPECT_TRUE(child.has_value());
        const QStringList out = QString::fromUtf8(child.value_or(QByteArray())).split(u'\n');
        const qsizetype count = out.value(0).toInt();
        const QStringList texts = out.mid(1, count);
        const QStringList errors = out.mid(1 + count);
        EXPECT_EQ(texts.value(0, u"?"_s), QString());
        EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors.value(0).contains(file + u": File too large"_s))
            << errors.value(0).toStdString();
        EXPECT_EQ(site.readFile(file), old);
        const QString name = file.section(u'\\', -1);
        EXPECT_EQ(QDir(site.native(file.left(file.size() - name.size())))
                      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{name});
        return texts.mid(1);
    }

    // Every text the log, the incidents and the boxes received since the test began.
    QStringList seenTexts() const {
        return questions + common::logControls().ListeLog + common::logControls().ListeLogTemp +
               common::logControls().ListeIncidents.lines();
    }
};

} // namespace feedtest
