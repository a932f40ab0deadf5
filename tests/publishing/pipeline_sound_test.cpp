// The files of a publication: the names, the episode's sound converted or copied, the queued
// sounds made from the suite's sounds, the readiness lines and the feed files read from outside.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include "database/lib_sons.h"
#include "outside_tool.h"
#include "pipeline_fixture.h"
#include "platform/win/paths.h"
#include "recorder_rows.h"
#include "scoped_env.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;
using pipelinetest::EpisodeRow;
using pipelinetest::kSong;
using pipelinetest::kSounds;
using pipelinetest::kTrack;
using pipelinetest::kUpload;
using pipelinetest::ShowRow;
using A = Lib_Data_BTRieve::TBtrBuf044;

namespace {

// Checks what a publication leaves behind: file names, converted or copied sounds, the episode's
// record, the log and the feed. A test stores shows, episodes and suite sounds, sets the options,
// calls publish with a track or show request, then compares the upload folder, the stored fields
// and the recorded hand-off. Log lines and hand-offs pile up across publications, so tests that
// publish in a loop clear them before each round. The expected names follow from the default show
// pattern and the fixture's fixed clock, as in POD00001_ART00001_20261213.
const QString kSoundName = u"POD00001_ART00001_20261213"_s;

// The first audio stream as ffprobe gives it.
QMap<QString, QString> probe(const QString& native) {
    // The nw=1 option leaves out the section wrappers, so the output is plain "codec_name=mp3"
    // lines. For a missing or unreadable file the map stays empty, and the comparisons in the
    // tests fail on an empty value.
    const testsupport::ToolRun r = testsupport::runToolApart(
        u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a:0"_s, u"-show_entries"_s,
         u"stream=codec_name,sample_rate,bit_rate"_s, u"-of"_s, u"default=nw=1"_s, native});
    QMap<QString, QString> fields;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
        fields[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    return fields;
}

// Each test starts with show POD00001 stored with the defaults of ShowRow; tests that need another
// pattern, title or image add POD00002 beside it.
class PipelineSoundTest : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PipelineTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(putShow(ShowRow{}));
    }
    void putTrackEpisode(const QString& mode = u"1"_s, const QString& date = {},
                         const QString& localSound = {}) {
        EpisodeRow e;
        e.id = u"ART00001"_s;
        e.song = kSong;
        e.mode = mode;
        e.date = date;
        // A date given by the test comes with the time 10:15:00; without a date both stay empty.
        e.time = date.isEmpty() ? QString() : u"101500"_s;
        e.localSound = localSound;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    }
    // Every sound folder of recorder 1 is the jingles folder, the folders found earlier forgotten;
    // the track JIN00001 of that recorder has its suite sound there.
    void jingleWithItsSuiteSound() {
        Lib_Public::resetDossiersSonVerifies();
        Lib_Sons::resetSoundFolders();
        for (int slot = 0; slot < 4; ++slot) {
            Lib_Sons::PbSDossierSon[0][1][static_cast<size_t>(slot)] = u"D:\\Jingles\\"_s;
        }
        ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(u"JIN00001"_s, u"1"_s));
        ASSERT_NO_FATAL_FAILURE(makeSuiteSound(u"D:\\Jingles\\JIN00001.s48"_s));
    }
    // Undoes jingleWithItsSuiteSound at the end of a test: the folder table is global to the
    // process and would otherwise still point later tests at D:\Jingles.
    static void forgetSoundFolders() {
        Lib_Sons::resetSoundFolders();
        Lib_Public::resetDossiersSonVerifies();
    }
    // Stored text can carry padding; trimmed() takes off spaces but not NUL characters, so these
    // are removed separately before the value is compared.
    QString text(const QString& code, const Lib_Data_BTRieve::Field& f) {
        return field(44, code, f).trimmed().remove(QChar(0));
    }
    int32_t number(const QString& code, const Lib_Data_BTRieve::Field& f) {
        // Called only for its effect: reading the record by key 0 puts it into PbTBtrBuf044, from
        // which the number is then taken. A field two bytes wide is read as a short integer, any
        // other as a long.
        static_cast<void>(image(44, code));
        return f.width == 2 ? Lib_Data_BTRieve::PbTBtrBuf044.integer(f)
                            : Lib_Data_BTRieve::PbTBtrBuf044.longValue(f);
    }
};

TEST_F(PipelineSoundTest, NamesFollowTheShowPatternAndTheOptions) {
    QDir().mkpath(native(u"C:\\Images\\"_s));
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(native(u"C:\\Images\\logo.png"_s), "PNG"));
    Lib_Data_BTRieve::PbTBtrBuf043.clear();
    // The expected sound and feed names are written for POD00001 and ART00001; the loop rewrites
    // them for the show and episode that it really publishes.
    struct Case {
        const char* name;
        QString format;
        bool dated;
        bool html;
        QString sound;
        QString feed;
        QString line;
    };
    const Case cases[] = {
        {"xml", u"mp3"_s, false, false, kSoundName + u".mp3"_s, u"POD00001.xml"_s, u"xml file: "_s},
        {"ogg", u"ogg"_s, false, false, kSoundName + u".ogg"_s, u"POD00001.xml"_s, u"xml file: "_s},
        {"dated", u"mp3"_s, true, false, kSoundName + u".mp3"_s, u"POD00001_20261213.xml"_s,
         u"xml file: "_s},
        {"html", u"mp3"_s, false, true, kSoundName + u".mp3"_s, u"POD00001.html"_s,
         u"html file: "_s},
    };
    ShowRow withImage;
    withImage.id = u"POD00002"_s;
    withImage.image = u"C:\\Images\\logo.png"_s;
    ASSERT_NO_FATAL_FAILURE(putShow(withImage));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EpisodeRow e;
        // Each round publishes a fresh episode, ART00001 to ART00004, so no stamp or sound path
        // from an earlier round plays a part.
        e.id = u"ART0000%1"_s.arg(++n);
        e.show = u"POD00002"_s;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
        ASSERT_NO_FATAL_FAILURE(setFormat(c.format));
        setOption(3, c.dated);
        setOption(2, c.html);
        handOffs.clear();
        clearLog();

        publish(showRequest(u"POD00002"_s, e.id));

        ASSERT_EQ(handOffs.size(), 1u);
        const publishing::UploadHandOff& h = handOffs[0].handOff;
        // In the second round, for example, POD00001_ART00001_20261213.ogg becomes
        // POD00002_ART00002_20261213.ogg.
        const QString sound =
            QString(c.sound).replace(u"POD00001_ART00001"_s, u"POD00002_"_s + e.id);
        const QString feed = QString(c.feed).replace(u"POD00001"_s, u"POD00002"_s);
        EXPECT_EQ(h.job.soundPath, kUpload + sound);
        // The image is named after the show and the day, without the episode, so it is the same
        // path in all four rounds.
        EXPECT_EQ(h.job.imagePath, kUpload + u"POD00002_20261213.jpg"_s);
        EXPECT_EQ(h.job.dataPath, kUpload + feed);
        EXPECT_TRUE(h.job.dataReady);
        EXPECT_TRUE(h.job.imageReady);
        // The XML writer queues the episode's sound under its name; the HTML page queues none.
        EXPECT_EQ(h.job.soundReady, !c.html);
        EXPECT_EQ(site.readFile(h.job.imagePath), site.readFile(u"C:\\Images\\logo.png"_s))
            << "a PNG is copied as it is, under .jpg";
        EXPECT_TRUE(logLines().contains(u"0: : :"_s + c.line + kUpload + feed))
            << logLines().join(u'\n').toStdString();
    }
}

// Follows the track road to its end: the suite sound goes through a working copy, TK000001.mp2 in
// the upload folder, into an mp3 under the pattern's name, and the record then describes that mp3.
TEST_F(PipelineSoundTest, TrackSoundIsConvertedIntoTheEpisode) {
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
    ASSERT_NO_FATAL_FAILURE(putTrackEpisode());

    publish(trackRequest(kSong, kTrack));

    const QString target = kUpload + kSoundName + u".mp3"_s;
    ASSERT_TRUE(fileThere(target));
    const auto p = probe(native(target));
    EXPECT_EQ(p.value(u"codec_name"_s), u"mp3"_s);
    EXPECT_EQ(p.value(u"sample_rate"_s), u"44100"_s);
    // ffprobe counts in bits per second, the record in thousands: 128000 here matches the 128
    // expected in BitRate below.
    EXPECT_EQ(p.value(u"bit_rate"_s), u"128000"_s);
    EXPECT_EQ(text(u"ART00001"_s, A::FichierLocal), target);
    EXPECT_EQ(number(u"ART00001"_s, A::IdxType), 2);
    EXPECT_EQ(text(u"ART00001"_s, A::FormatSon), u"mp3"_s);
    EXPECT_EQ(number(u"ART00001"_s, A::FrequenceSon), 44100);
    EXPECT_EQ(number(u"ART00001"_s, A::BitRate), 128);
    // The size is compared with the finished file on disk, so a size taken before the conversion
    // ended would show up.
    EXPECT_EQ(number(u"ART00001"_s, A::TailleFichierSon), QFileInfo(native(target)).size());
    EXPECT_FALSE(fileThere(kUpload + u"TK000001.mp2"_s)) << "the working copy is deleted";
    ASSERT_EQ(handOffs.size(), 1u);
    EXPECT_TRUE(handOffs[0].handOff.job.soundReady);
    EXPECT_EQ(handOffs[0].queueNames, QStringList{kSoundName + u".mp3"_s});
}

TEST_F(PipelineSoundTest, AFailedConversionLeavesTheEpisodeAndTheWorkingCopy) {
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
    ASSERT_NO_FATAL_FAILURE(putTrackEpisode());
    ASSERT_NO_FATAL_FAILURE(useConverter(QStringLiteral(FEEDMILL_FAKE_CONVERTER)));
    testsupport::ScopedEnv fails("FAKE_CONVERTER_EXIT", "1");
    // The HTML page queues no sound: readiness then looks at the sound path alone.
    setOption(2, true);
    // Taken after all the set-up and just before the publication, so that any difference found
    // later comes from the publication itself.
    const QByteArray before = image(44, u"ART00001"_s);

    publish(trackRequest(kSong, kTrack));

    EXPECT_FALSE(fileThere(kUpload + kSoundName + u".mp3"_s));
    // On this road the working copy outlives a failed conversion, unlike the copy made for a
    // queued sound, which is deleted.
    EXPECT_TRUE(fileThere(kUpload + u"TK000001.mp2"_s));
    // The two stamp fields are left out because the publication may write them; every other byte
    // of the record must be unchanged, including the sound path, format and size.
    EXPECT_EQ(
        pipelinetest::withoutFields(image(44, u"ART00001"_s), {A::DateAPublier, A::HeureAPublier}),
        pipelinetest::withoutFields(before, {A::DateAPublier, A::HeureAPublier}));
    EXPECT_TRUE(
        logTexts().contains(u"UDP: Sound: File not found: "_s + kUpload + kSoundName + u".mp3"_s));
}

// The episode already has a publication date and an existing sound of its own. In mode 2 it is
// still converted from the suite sound, the record moves on to the new file, and the old file
// stays on disk untouched.
TEST_F(PipelineSoundTest, ModeTwoConvertsAgainOverAnExistingLocalSound) {
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
    site.writeFile(u"D:\\Sons\\ancien.mp3"_s, "old sound");
    ASSERT_NO_FATAL_FAILURE(putTrackEpisode(u"2"_s, u"20250101"_s, u"D:\\Sons\\ancien.mp3"_s));

    publish(trackRequest(kSong, kTrack));

    const QString target = kUpload + kSoundName + u".mp3"_s;
    EXPECT_EQ(text(u"ART00001"_s, A::FichierLocal), target);
    EXPECT_EQ(probe(native(target)).value(u"codec_name"_s), u"mp3"_s);
    EXPECT_EQ(site.readFile(u"D:\\Sons\\ancien.mp3"_s), "old sound");
}

TEST_F(PipelineSoundTest, ASoundPathPastTheFieldIsRefused) {
    ShowRow longShow;
    longShow.id = u"POD00002"_s;
    // The upload folder (10), the pattern and ".mp3" make 256 characters.
    longShow.pattern = QString(242, u'x');
    ASSERT_NO_FATAL_FAILURE(putShow(longShow));
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(kTrack));
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.show = u"POD00002"_s;
    e.song = kSong;
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    // With the HTML page no sound is queued, so readiness depends on the sound path and the "File
    // not found" line can be expected.
    setOption(2, true);
    const QByteArray before = image(44, u"ART00001"_s);

    publish(trackRequest(kSong, kTrack));

    const QString path = kUpload + QString(242, u'x') + u".mp3"_s;
    // Guards the arithmetic of the test: 10 + 242 + 4 = 256, exactly one more than the 255
    // characters allowed. A change to kUpload would fail here first.
    ASSERT_EQ(path.size(), 256);
    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(u"UDP: Err: Sound path too long (255 max): "_s + path));
    // The refused path is still the one that the readiness check looks at, so the same publication
    // logs both lines.
    EXPECT_TRUE(texts.contains(u"UDP: Sound: File not found: "_s + path));
    EXPECT_FALSE(fileThere(kUpload + u"TK000001.mp2"_s)) << "nothing copied";
    EXPECT_FALSE(fileThere(path));
    EXPECT_EQ(
        pipelinetest::withoutFields(image(44, u"ART00001"_s), {A::DateAPublier, A::HeureAPublier}),
        pipelinetest::withoutFields(before, {A::DateAPublier, A::HeureAPublier}));
}

TEST_F(PipelineSoundTest, ShowRoadCopiesTheEpisodesOwnSound) {
    const QString target = kUpload + kSoundName + u".mp3"_s;
    struct Case {
        const char* name;
        QString local;
        bool html;
        bool copied;
        bool lineLogged;
    };
    site.writeFile(u"D:\\Sons\\propre.mp3"_s, "own sound");
    const Case cases[] = {
        {"own sound copied", u"D:\\Sons\\propre.mp3"_s, false, true, true},
        {"missing own sound, HTML feed", u"D:\\Sons\\absent.mp3"_s, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a copy at the target; left there, it would make the second case
        // look as if its missing sound had been copied.
        QFile::remove(native(target));
        EpisodeRow e;
        e.id = u"ART00001"_s;
        e.localSound = c.local;
        Lib_Data_BTRieve::PbTBtrBuf044.clear();
        // The first round finds no record and inserts it; the second finds it and changes only the
        // fields that matter.
        if (!image(44, e.id).isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(updateField(44, e.id, A::FichierLocal, c.local));
            // The first publication stamped the episode. Emptying the date lets the second round
            // start from an unpublished episode again.
            ASSERT_NO_FATAL_FAILURE(updateField(44, e.id, A::DateAPublier, QString()));
        } else {
            ASSERT_NO_FATAL_FAILURE(putEpisode(e));
        }
        setOption(2, c.html);
        clearLog();
        handOffs.clear();

        publish(showRequest(u"POD00001"_s, u"ART00001"_s));

        const QString line = u" : : :File_Copy: "_s + c.local + u" to "_s + target;
        EXPECT_EQ(logLines().contains(line), c.lineLogged) << logLines().join(u'\n').toStdString();
        EXPECT_EQ(fileThere(target), c.copied);
        if (c.copied) {
            EXPECT_EQ(site.readFile(target), "own sound");
        } else {
            EXPECT_TRUE(logTexts().contains(u"UDP: Sound: File not found: "_s + target));
        }
        ASSERT_EQ(handOffs.size(), 1u);
        // The missing sound is paired with the HTML feed on purpose: with XML, the queued name
        // alone would make the sound count as ready.
        EXPECT_EQ(handOffs[0].handOff.job.soundReady, c.copied);
    }
}

TEST_F(PipelineSoundTest, TheSamePathInOtherLetterCaseIsNotCopiedOntoItself) {
    const QString target = kUpload + kSoundName + u".mp3"_s;
    site.writeFile(target, "own sound");
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.localSound = target.toLower();
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));

    publish(showRequest(u"POD00001"_s, u"ART00001"_s));

    // Windows paths match without regard to case: the episode's sound is the sound path.
    EXPECT_TRUE(logLines().contains(u" : : :File_Copy: "_s + target.toLower() + u" to "_s + target))
        << logLines().join(u'\n').toStdString();
    // The content is checked as well as the log, since copying a file onto itself could leave it
    // empty.
    EXPECT_EQ(site.readFile(target), "own sound");
    EXPECT_FALSE(logTexts().contains(u"File_Copy: Source = Target"_s));
}

TEST_F(PipelineSoundTest, QueuedSoundsAreMadeFromTheSuiteSounds) {
    // Two dated episodes without sounds of their own, one track with its suite sound, one without.
    setOption(1, false);
    ASSERT_NO_FATAL_FAILURE(jingleWithItsSuiteSound());
    ASSERT_NO_FATAL_FAILURE(testsupport::putRecorderRow(u"JIN00002"_s, u"1"_s));
    for (const auto& [id, song] :
         {std::pair{u"ART00001"_s, u"JIN00001"_s}, {u"ART00002"_s, u"JIN00002"_s}}) {
        EpisodeRow e;
        e.id = id;
        e.song = song;
        // The order is the last five characters of the code: ART00002 gives 00002.
        e.order = id.right(5);
        e.mode = u"2"_s;
        e.date = u"20261201"_s;
        e.time = u"080000"_s;
        ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    }

    publish(showRequest(u"POD00001"_s));

    ASSERT_EQ(handOffs.size(), 1u);
    const QStringList names = handOffs[0].queueNames;
    // Both episodes are queued, including the one whose suite sound does not exist; the missing
    // file shows only in the log and in the upload folder.
    ASSERT_EQ(names.size(), 2);
    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(u"UDP: Sound file to convert: D:\\Jingles\\JIN00001.s48"_s))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(
        texts.contains(u"UDP: Sound file to convert not found: D:\\Jingles\\JIN00002.s48"_s));
    EXPECT_EQ(probe(native(kUpload + names[0])).value(u"codec_name"_s), u"mp3"_s);
    EXPECT_FALSE(fileThere(kUpload + names[1]));
    EXPECT_FALSE(fileThere(kUpload + u"JIN00001.mp2"_s)) << "the working copy is deleted";
    EXPECT_TRUE(handOffs[0].handOff.job.soundReady) << "the queue holds sounds";
    forgetSoundFolders();
}

// A queued row without a song code has no suite sound: ".s48" is not looked for in the
// program's current folder, even when one lies there.
TEST_F(PipelineSoundTest, AQueuedRowWithoutSongCodeIsNeverLookedForInTheCurrentFolder) {
    setOption(1, false);
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.mode = u"2"_s;
    e.date = u"20261201"_s;
    e.time = u"080000"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    const QString current = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back on every way out, a
    // failed ASSERT included.
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    const QString folder = site.root() + u"/current"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_NO_FATAL_FAILURE(makeSuiteSound(platform::win::fromNativePath(folder) + u"\\.s48"_s, 1));
    // Makes sure that the bait lies in the current folder; without it the test would pass for the
    // wrong reason.
    ASSERT_TRUE(QFileInfo::exists(folder + u"/.s48"_s));

    publish(showRequest(u"POD00001"_s));

    ASSERT_EQ(handOffs.size(), 1u);
    ASSERT_EQ(handOffs[0].queueNames.size(), 1);
    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(u"UDP: Sound file to convert not found: .s48"_s))
        << texts.join(u'\n').toStdString();
    // The colon right after "convert" matters: the "not found" line expected above does not
    // contain this text, so only a real conversion would match.
    EXPECT_FALSE(texts.join(u'\n').contains(u"UDP: Sound file to convert: "_s));
    EXPECT_FALSE(fileThere(kUpload + handOffs[0].queueNames[0]));
    // An empty song code would give a working copy named ".mp2". Such a dot file is listed only
    // with QDir::Hidden.
    EXPECT_TRUE(QDir(folder).entryList({u"*.mp2"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PipelineSoundTest, AFailedQueuedConversionIsLoggedAndItsCopyDeleted) {
    setOption(1, false);
    ASSERT_NO_FATAL_FAILURE(jingleWithItsSuiteSound());
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.song = u"JIN00001"_s;
    e.mode = u"2"_s;
    e.date = u"20261201"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    ASSERT_NO_FATAL_FAILURE(useConverter(QStringLiteral(FEEDMILL_FAKE_CONVERTER)));
    testsupport::ScopedEnv fails("FAKE_CONVERTER_EXIT", "1");

    publish(showRequest(u"POD00001"_s));

    ASSERT_EQ(handOffs.size(), 1u);
    ASSERT_EQ(handOffs[0].queueNames.size(), 1);
    const QString local = kUpload + handOffs[0].queueNames[0];
    // The line names the suite sound and the target, not the working copy. The hand-off still
    // takes place, with the name in the queue.
    EXPECT_TRUE(logTexts().contains(u"UDP: Err: Convert: D:\\Jingles\\JIN00001.s48 to "_s + local))
        << logTexts().join(u'\n').toStdString();
    EXPECT_FALSE(fileThere(kUpload + u"JIN00001.mp2"_s));
    forgetSoundFolders();
}

TEST_F(PipelineSoundTest, EmptyFilesCountAsMissing) {
    QDir().mkpath(native(u"C:\\Images\\"_s));
    site.writeFile(u"C:\\Images\\vide.jpg"_s, QByteArray());
    ShowRow show;
    show.id = u"POD00002"_s;
    show.image = u"C:\\Images\\vide.jpg"_s;
    ASSERT_NO_FATAL_FAILURE(putShow(show));
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.show = u"POD00002"_s;
    e.localSound = u"D:\\Sons\\vide.mp3"_s;
    // The file exists but has no bytes, so a check for existence alone would take it for a sound.
    site.writeFile(e.localSound, QByteArray());
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    // An empty sound already at the sound path, an empty image already at the image path.
    site.writeFile(kUpload + u"POD00002_ART00001_20261213.mp3"_s, QByteArray());
    site.writeFile(kUpload + u"POD00002_20261213.jpg"_s, QByteArray());
    setOption(2, true);

    publish(showRequest(u"POD00002"_s, u"ART00001"_s));

    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(u"UDP: Sound: File not found: "_s + kUpload +
                               u"POD00002_ART00001_20261213.mp3"_s));
    EXPECT_TRUE(
        texts.contains(u"UDP: JPG: File not found: "_s + kUpload + u"POD00002_20261213.jpg"_s));
    EXPECT_FALSE(texts.contains(u"UDP: XML: File not found: "_s + kUpload + u"POD00002.html"_s));
    ASSERT_EQ(handOffs.size(), 1u);
    // Sound and image are refused one by one while the feed stays ready: an empty file does not
    // stop the hand-off.
    EXPECT_FALSE(handOffs[0].handOff.job.soundReady);
    EXPECT_FALSE(handOffs[0].handOff.job.imageReady);
    EXPECT_TRUE(handOffs[0].handOff.job.dataReady);
}

TEST_F(PipelineSoundTest, FeedFilesReadFromOutsideGiveTheTitleBack) {
    // The accents test the encoding, and the ampersand and angle brackets test the escaping, in
    // both feed formats.
    const QString title = u"Été & <Co>"_s;
    ShowRow show;
    show.id = u"POD00002"_s;
    show.title = title;
    ASSERT_NO_FATAL_FAILURE(putShow(show));
    EpisodeRow e;
    e.id = u"ART00001"_s;
    e.show = u"POD00002"_s;
    ASSERT_NO_FATAL_FAILURE(putEpisode(e));
    for (const bool html : {false, true}) {
        SCOPED_TRACE(html ? "html" : "xml");
        setOption(2, html);
        handOffs.clear();
        // The same episode is published twice, so the stamp from the XML round is emptied before
        // the HTML round.
        ASSERT_NO_FATAL_FAILURE(updateField(44, u"ART00001"_s, A::DateAPublier, QString()));

        publish(showRequest(u"POD00002"_s, u"ART00001"_s));

        ASSERT_EQ(handOffs.size(), 1u);
        const QString path = native(handOffs[0].handOff.job.dataPath);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        if (!html) {
            const testsupport::ToolRun lint =
                testsupport::runToolApart(u"xmllint"_s, {u"--noout"_s, path});
            EXPECT_EQ(lint.code, 0) << lint.err.toStdString();
        }
        // Each format is read by its own parser. Turning off the namespaces of html5lib gives
        // plain element names, and both variants leave a tree in t for the common part of the
        // script.
        const QString reader =
            html ? u"import sys, html5lib\n"
                   "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"_s
                 : u"import sys, xml.etree.ElementTree as ET\n"
                   "t = ET.parse(sys.argv[1]).getroot()\n"_s;
        // The script looks for an element whose whole text, without outer blanks, equals the
        // title. A title escaped twice would come back as "&amp;" and give "no". With -c, argv[1]
        // is the path and argv[2] the title.
        const testsupport::ToolRun r = testsupport::runToolApart(
            u"/usr/bin/python3"_s,
            {u"-c"_s,
             reader + u"import sys\n"
                      "texts = [(e.text or '').strip() for e in t.iter()]\n"
                      "sys.stdout.buffer.write(('yes' if sys.argv[2] in texts else 'no')"
                      ".encode())\n"_s,
             path, title});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, u"yes"_s) << site.readFile(handOffs[0].handOff.job.dataPath).toStdString();
    }
}

} // namespace
