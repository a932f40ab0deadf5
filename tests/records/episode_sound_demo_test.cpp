// On the demo site, the episode linked to the first title shows its sound's facts and waveform.
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/paths.h"
#include "started_program.h"

using namespace Qt::StringLiterals;

namespace {

using EpisodeSoundDemo = testsupport::StartedProgram;

// ffprobe's reading of a sound's first stream and format: "sample_rate", "bit_rate", "duration".
QMap<QString, QString> probe(const QString& path) {
    QProcess p;
    p.start(u"ffprobe"_s,
            {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
             u"stream=sample_rate,bit_rate:format=duration"_s, u"-of"_s, u"default=nw=1"_s, path});
    // A failed check here does not stop the test: the map is returned with whatever was read, and
    // the caller's assertion on the sample rate then ends it.
    EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << "ffprobe";
    QMap<QString, QString> fields;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        // Splits at the first "=" and keeps the rest as the value. The empty piece after the last
        // line break only adds an empty key.
        fields[l.section(u'=', 0, 0)] = l.section(u'=', 1);
    }
    return fields;
}

int waveformPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue are compared.
            n += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFF80 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST_F(EpisodeSoundDemo, TheEpisodeLinkedToTheFirstTitleShowsItsSoundAndItsWaveform) {
    bool found = false;
    // Both loops stop as soon as the track's code matches, which leaves the matching episode on
    // the page for the checks below. Showing a show refills the episode grid, so the inner loop
    // reads the new row count.
    for (int32_t s = 1; s <= shows->rowCount() && !found; ++s) {
        main->AfficherDetailDonnees(0, s, u"Essai:Clic"_s);
        for (int32_t r = 1; r <= episodes->rowCount() && !found; ++r) {
            main->AfficherDetailDonnees(1, r, u"Essai:Clic"_s);
            found =
                main->TexteArticle[article::texte::CodeMorceau]->Text().trimmed() == u"00000001"_s;
        }
    }
    ASSERT_TRUE(found);
    const QString soundFile = main->TexteArticle[article::texte::FichierSon]->Text();
    const QString nativePath = platform::win::toNativePath(soundFile);
    const auto facts = probe(nativePath);
    ASSERT_EQ(facts.value(u"sample_rate"_s), u"44100"_s);
    ASSERT_EQ(facts.value(u"bit_rate"_s), u"128000"_s);
    QStringList comboTexts;
    for (std::size_t i = 0; i < 4; ++i) {
        comboTexts << main->ComboArticle[i]->Text();
    }
    // The sample rate is shown in full, but the bit rate in thousands: 128000 reads "128".
    EXPECT_EQ(comboTexts, (QStringList{u"audio/mpeg"_s, u"44100"_s, u"mp3"_s, u"128"_s}));
    EXPECT_EQ(main->TexteArticleFichierTaille->Text(),
              Lib_Main::LibSize(static_cast<double>(QFileInfo(nativePath).size())));
    // Rounds to whole seconds with halves going to the even neighbour: 182.5 gives 182 and 183.5
    // gives 184.
    const auto seconds =
        static_cast<int32_t>(common::roundHalfEven(facts.value(u"duration"_s).toDouble()));
    EXPECT_EQ(main->TexteArticleFichierDuree->Text(), Lib_Public::Tps2MinSec(seconds, 3, {}));
    // The .gpx file lies beside the sound under the same base name; only the last suffix is
    // replaced.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(nativePath).path() + u'/' +
                                  QFileInfo(nativePath).completeBaseName() + u".gpx"_s));

    // A grab of the episode page's sound tab shows the waveform.
    QWidget* page = main->PictureBMPCartouche[0]->parentWidget();
    // Only enlarges: a side already above 900 or 400 keeps its size.
    page->resize(page->size().expandedTo(QSize(900, 400)));
    EXPECT_GT(waveformPixels(page->grab().toImage()), 50);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}
