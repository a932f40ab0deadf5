// The sounds of a fresh demo site as the started program finds them: the converter, the titles'
// suite sounds through the recorder table and the sound folders, the linked episode's converted
// sound. Checked by ffprobe.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "../records/podcast_rows.h"
#include "mainwindow/frm_main_access.h"
#include "platform/win/paths.h"
#include "sound/frm_main_sound.h"
#include "sound/lib_public_son.h"
#include "sound_tools.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace db = Lib_Data_BTRieve;
namespace op = platform::btrieve::op;

namespace {

using DemoSiteSoundsTest = testsupport::StartedProgram;

using Probe = QMap<QString, QString>;

Probe expected(const char* codec, const char* rate, const char* bitRate) {
    return Probe{{u"codec_name"_s, QString::fromLatin1(codec)},
                 {u"sample_rate"_s, QString::fromLatin1(rate)},
                 {u"channels"_s, u"2"_s},
                 {u"bit_rate"_s, QString::fromLatin1(bitRate)}};
}

TEST_F(DemoSiteSoundsTest, TitlesKeepSuiteSoundsAndTheLinkedEpisodeItsConversion) {
    bool isNew = false;
    QString converter;
    ASSERT_TRUE(Lib_Public::ConvertSonDetermineVersion(isNew, converter, true));
    EXPECT_TRUE(isNew) << "the command-line converter";
    EXPECT_EQ(QFileInfo(platform::win::toNativePath(converter)).canonicalFilePath(),
              QFileInfo(QStringLiteral(FEEDMILL_CORE_CONVERTER)).canonicalFilePath());

    // Every title's ".s48" where the program looks for it, through its recorder table row.
    QStringList codes;
    for (int16_t s = recordstest::call(op::GetFirst, 22); s == 0;
         s = recordstest::call(op::GetNext, 22)) {
        codes << db::PbTBtrBuf022.text(db::TBtrBuf022::Code).trimmed();
    }
    ASSERT_TRUE(codes.contains(u"00000001"_s) && codes.contains(u"JIN00001"_s))
        << codes.join(u' ').toStdString();
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const QString folder =
            mainwindow::mainWindow<Frm_MainSound>().DetermineDossierSonTK(code, 0);
        ASSERT_FALSE(folder.isEmpty()) << "no recorder table row";
        const QString s48 = platform::win::toNativePath(folder + code + u".s48"_s);
        EXPECT_EQ(soundtest::probe(s48), expected("mp2", "48000", "256000"));
        // The suite's frames carry their peak values, which the level profile reads.
        QFile f(s48);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.size() % 768, 0);
        const QByteArray frame = bytes.mid(768 * 20, 768);
        EXPECT_TRUE(frame[763] != 0 || frame[764] != 0);
    }
    EXPECT_TRUE(mainwindow::mainWindow<Frm_MainSound>()
                    .DetermineDossierSonTK(u"JIN00001"_s, 0)
                    .endsWith(u"\\Jingles\\"_s));
    EXPECT_TRUE(mainwindow::mainWindow<Frm_MainSound>()
                    .DetermineDossierSonTK(u"00000005"_s, 0)
                    .endsWith(u"\\Musique\\"_s))
        << "the series comes from the code, not the category";

    // The episode linked to "00000001": its sound converted to the default upload format, named
    // by its show's pattern.
    QString linked;
    for (int16_t s = recordstest::call(op::GetFirst, 44); s == 0;
         s = recordstest::call(op::GetNext, 44)) {
        if (db::PbTBtrBuf044.text(db::TBtrBuf044::IdMorceau) == u"00000001"_s) {
            linked = db::PbTBtrBuf044.text(db::TBtrBuf044::FichierLocal).trimmed();
        }
    }
    EXPECT_TRUE(linked.endsWith(u"\\POD00001_ART00001_20260601.mp3"_s)) << linked.toStdString();
    EXPECT_EQ(soundtest::probe(platform::win::toNativePath(linked)),
              expected("mp3", "44100", "128000"));
}

} // namespace
