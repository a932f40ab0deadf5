// The export XML's rules on records built in memory, without a started program: its lines, its
// dates, the items' sounds and the upload list they give, and outside readers of the file.
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/log_lists.h"
#include "export_golden.h"
#include "feed/export_file.h"
#include "feed/podcast_fichiers.h"
#include "feed_fixture.h"
#include "log_capture.h"
#include "publishing/upload_list.h"
#include "qt_print.h"

namespace feedtest {
namespace {

using Fill = std::function<void(db::RecordBuffer&)>;

// Spaces come first because the record's text fields are blank-padded; the binary numbers then
// need an explicit zero, since space bytes in them would not read as 0. The caller's fill runs
// last, so a test can override any default set here.
db::TBtrBuf043 show(const Fill& fill = {}) {
    db::TBtrBuf043 b;
    b.image().fill(' ');
    for (const db::Field& f : {S::FTPCnx, S::IdxLangue, S::IdxEncodage}) {
        b.setInteger(f, 0);
    }
    b.setText(S::Id, u"POD00001"_s);
    b.setText(S::Libelle, u"Le café"_s);
    if (fill) {
        fill(b);
    }
    return b;
}

// The code and title differ per test, while the show code stays that of show(). The result is
// handed back by value and kept non-const by the callers, because addItem writes the sound's local
// file into it.
db::TBtrBuf044 episode(const QString& code, const QString& title, const Fill& fill = {}) {
    db::TBtrBuf044 b;
    b.image().fill(' ');
    for (const db::Field& f : {A::IdxType, A::BitRate, A::LienPermanent}) {
        b.setInteger(f, 0);
    }
    // These two go through setLong, not setInteger as the fields above do: the setter has to match
    // the width of the number in the record.
    b.setLong(A::FrequenceSon, 0);
    b.setLong(A::TailleFichierSon, 0);
    b.setText(A::Id, code);
    b.setText(A::IdEmission, u"POD00001"_s);
    b.setText(A::Libelle, title);
    if (fill) {
        fill(b);
    }
    return b;
}

// Width and height stay 0 unless the test sets them, and a 0 is written as an empty element: the
// whole-file test sets only Hauteur to 400 and expects <width/> next to <height>400</height>.
db::TBtrBuf045 image(const Fill& fill = {}) {
    db::TBtrBuf045 b;
    b.image().fill(' ');
    for (const db::Field& f : {I::TypeDimension, I::Verrouillage, I::SliderV, I::SliderH}) {
        b.setInteger(f, 0);
    }
    b.setLong(I::Largeur, 0);
    b.setLong(I::Hauteur, 0);
    if (fill) {
        fill(b);
    }
    return b;
}

const feed::ExportOptions kOptions{.generator = u"Tarvik 7 Pour: Radio Test"_s,
                                   .copyright = u"  "_s,
                                   .category = u"Musique"_s,
                                   .categoryDomain = u"http://radio.example/cat"_s,
                                   .language = u"fr-fr"_s,
                                   .uploadFolder = u"C:\\Upload\\"_s};

// The lines of the file between the channel's opening and its first item or image.
QStringList channelLines(const feed::ExportOptions& options, const db::RecordBuffer& s) {
    // Three opening lines (XML declaration, rss, channel) are skipped and the two closing tags
    // dropped, hence mid(3, size - 5). In the result, 0 is the generator, 1 the title, 2 the
    // description, 3 the link, 4 the publication date, 5 to 10 the show's other elements, and the
    // options' elements start at 11.
    common::ErrorScope scope(u"Test:Export"_s);
    feed::ExportFile f(options, scope);
    f.addChannel(s, feed::exportPublicationDate(s));
    const QStringList lines = std::move(f).finish().file.lines();
    return lines.mid(3, lines.size() - 5);
}

TEST(ExportFile, WholeFileOfAShowItsImageAndTwoEpisodes) {
    common::ErrorScope scope(u"Test:Export"_s);
    // Day and time are separate text fields of the show record; together they give 25/12/2008
    // 14:30:00 in the channel.
    const db::TBtrBuf043 s = show([](db::RecordBuffer& b) {
        b.setText(S::Description, u"Desc"_s);
        b.setText(S::Lien, u"http://radio.example/"_s);
        b.setText(S::DateAPublier, u"20081225"_s);
        b.setText(S::HeureAPublier, u"143000"_s);
        b.setText(S::Categorie, u"Jazz"_s);
    });
    feed::ExportFile f(kOptions, scope);
    f.addChannel(s, feed::exportPublicationDate(s));
    // The second argument becomes the image block's link, while the record's URL goes into its url
    // element. The order of calls is the order of the file: channel, image, then items.
    f.addImage(image([](db::RecordBuffer& b) {
                   b.setText(I::Titre, u"Logo"_s);
                   b.setText(I::URL, u"http://radio.example/logo.jpg"_s);
                   b.setLong(I::Hauteur, 400);
               }),
               u"POD00001_20081225.jpg"_s);
    // Only this episode has a creation stamp. The second one has none, and the golden file shows
    // its item without a CreateDate line, whereas its missing URL still gives an empty url
    // element.
    db::TBtrBuf044 un = episode(u"ART00001"_s, u"Un"_s, [](db::RecordBuffer& b) {
        b.setText(A::FichierLocal, u"C:\\Sons\\un.mp3"_s);
        b.setText(A::URL, u"http://radio.example/un.mp3"_s);
        b.setText(A::DateCreation, u"20081225143000"_s);
    });
    db::TBtrBuf044 second = episode(u"ART00002"_s, u"Deux"_s);
    f.addItem(un, u"POD00001_ART00001_20261213.mp3"_s, true);
    f.addItem(second, u"POD00001_ART00002_20261213.mp3"_s, true);
    // finish is called on the moved object, so f must not be used after this line; the result
    // carries both the file and the uploads.
    const feed::ExportResult r = std::move(f).finish();
    EXPECT_FALSE(scope.failed());
    EXPECT_EQ(r.file.bytes(), goldenExport("Tarvik 7 Pour: Radio Test"));
}

// The options window's boxes: blank ones give an empty element or none, the category takes its
// domain as an attribute only with a category.
TEST(ExportFile, ChannelLinesFromTheOptions) {
    const struct {
        const char* name;
        feed::ExportOptions options;
        QStringList lines;
    } kCases[] = {
        {"all blank",
         {},
         {u"<managingEditor/>"_s, u"<category/>"_s, u"<language/>"_s, u"<webMaster/>"_s}},
        {"domain without category",
         {.categoryDomain = u"http://x.example/"_s},
         {u"<managingEditor/>"_s, u"<category/>"_s, u"<language/>"_s, u"<webMaster/>"_s}},
        {"every box",
         {.copyright = u" (c) Radio "_s,
          .managingEditor = u"Marc & Léa"_s,
          .category = u"L'été"_s,
          .categoryDomain = u"http://x.example/\"q\""_s,
          .language = u" fr-fr "_s,
          .webMaster = u"web@radio.example"_s},
         {u"<copyright>(c) Radio</copyright>"_s,
          u"<managingEditor>Marc &amp; Léa</managingEditor>"_s,
          u"<category domain=\"http://x.example/&quot;q&quot;\">L´été</category>"_s,
          u"<language>fr-fr</language>"_s, u"<webMaster>web@radio.example</webMaster>"_s}},
        {"category alone",
         {.category = u"Jazz"_s},
         {u"<managingEditor/>"_s, u"<category>Jazz</category>"_s, u"<language/>"_s,
          u"<webMaster/>"_s}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channelLines(c.options, show()).mid(11), c.lines);
    }
}

// Publication dates: day and time of the show record, the time's minutes and seconds carrying
// over and past one day dropped; a show without a day gets an empty element.
TEST(ExportFile, ShowAndEpisodeDates) {
    // 237960 is 23 hours, 79 minutes and 60 seconds: the 60 seconds make 80 minutes, the total is
    // 24:20:00, and dropping the full day leaves 00:20:00. The date stays on the 25th. Likewise
    // 250000 gives 01:00:00, and a missing time gives midnight.
    const struct {
        QString day;
        QString time;
        QString pubDate;
    } kShows[] = {
        {u"20081225"_s, u"143000"_s, u"<pubDate>25/12/2008 14:30:00</pubDate>"_s},
        {u"20081225"_s, u"237960"_s, u"<pubDate>25/12/2008 00:20:00</pubDate>"_s},
        {u"20081225"_s, u"250000"_s, u"<pubDate>25/12/2008 01:00:00</pubDate>"_s},
        {u"20081225"_s, QString(), u"<pubDate>25/12/2008 00:00:00</pubDate>"_s},
        {QString(), u"143000"_s, u"<pubDate/>"_s},
    };
    for (const auto& c : kShows) {
        SCOPED_TRACE((c.day + u' ' + c.time).toStdString());
        const db::TBtrBuf043 s = show([&](db::RecordBuffer& b) {
            b.setText(S::DateAPublier, c.day);
            b.setText(S::HeureAPublier, c.time);
        });
        EXPECT_EQ(channelLines(kOptions, s).value(4), c.pubDate);
    }

    // Day and time overflow differently. 2026 is no leap year, so 29 February rolls on to 1 March,
    // but 23:59:60 wraps to 00:00:00 without moving the day on from 31/12/2008. Stamps that hold
    // no date give no value at all, not an empty text.
    const struct {
        QString stamp;
        std::optional<QString> text;
    } kStamps[] = {
        {u"20081225143000"_s, u"25/12/2008 14:30:00"_s},
        {u"20260229120000"_s, u"01/03/2026 12:00:00"_s},
        {u"20081231235960"_s, u"31/12/2008 00:00:00"_s},
        {u"00000000000000"_s, std::nullopt},
        {u"              "_s, std::nullopt},
        {u"abc"_s, std::nullopt},
    };
    for (const auto& c : kStamps) {
        SCOPED_TRACE(c.stamp.toStdString());
        EXPECT_EQ(feed::exportStampDate(c.stamp), c.text);
    }
}

// Each item's sound: the caller's name for every item, or each episode's own; an item without
// either names the sound of its local file. Every named sound is one upload entry, with the
// episode's local file (the upload folder's file of that name when it had none) and song code.
TEST(ExportFile, ItemSoundsTraceLinesAndUploadEntries) {
    // The third case keeps apart the two spellings of one sound: the upload's name takes the acute
    // accent written in the file, but with a plain &, while the local path keeps the apostrophe as
    // it is on disk. In the last case the sound comes from the local path, and the link stays the
    // episode's own Lien.
    const struct {
        const char* name;
        QString localFile;
        QString sound;
        bool own;
        QString link;
        QString soundfile;
        std::optional<publishing::UploadEntry> upload;
        QString traceLocal;
    } kCases[] = {
        {"own sound, local file kept", u"C:\\Sons\\un.mp3"_s, u"POD_ART_1.mp3"_s, true,
         u"<link>POD_ART_1.mp3</link>"_s, u"<soundfile>POD_ART_1.mp3</soundfile>"_s,
         publishing::UploadEntry{u"POD_ART_1.mp3"_s, u"C:\\Sons\\un.mp3"_s, u"JIN01   "_s,
                                 u"ART00001"_s},
         u"C:\\Sons\\un.mp3"_s},
        {"own sound, no local file", QString(), u"POD_ART_2.mp3"_s, true,
         u"<link>POD_ART_2.mp3</link>"_s, u"<soundfile>POD_ART_2.mp3</soundfile>"_s,
         publishing::UploadEntry{u"POD_ART_2.mp3"_s, u"C:\\Upload\\POD_ART_2.mp3"_s, u"JIN01   "_s,
                                 u"ART00001"_s},
         u"C:\\Upload\\POD_ART_2.mp3"_s},
        {"caller's sound", QString(), u"son & l'été.mp3"_s, false,
         u"<link>son &amp; l´été.mp3</link>"_s, u"<soundfile>son &amp; l´été.mp3</soundfile>"_s,
         publishing::UploadEntry{u"son & l´été.mp3"_s, u"C:\\Upload\\son & l'été.mp3"_s,
                                 u"JIN01   "_s, u"ART00001"_s},
         u"C:\\Upload\\son & l'été.mp3"_s},
        {"no sound, local file", u"D:\\Sons\\deux.mp3"_s, QString(), false,
         u"<link>http://radio.example/2</link>"_s, u"<soundfile>deux.mp3</soundfile>"_s,
         publishing::UploadEntry{u"deux.mp3"_s, u"D:\\Sons\\deux.mp3"_s, u"JIN01   "_s,
                                 u"ART00001"_s},
         u"D:\\Sons\\deux.mp3"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        common::ErrorScope scope(u"Test:Export"_s);
        feed::ExportFile f(kOptions, scope);
        // The song code is set as five characters and read back as the full eight-character field,
        // so the expected entries hold JIN01 followed by three blanks.
        db::TBtrBuf044 a = episode(u"ART00001"_s, u"Un"_s, [&](db::RecordBuffer& b) {
            b.setText(A::FichierLocal, c.localFile);
            b.setText(A::Lien, u"http://radio.example/2"_s);
            b.setText(A::IdMorceau, u"JIN01"_s);
        });
        const feed::ExportedItem item = f.addItem(a, c.sound, c.own);
        const feed::ExportResult r = std::move(f).finish();
        const QStringList lines = r.file.lines();
        // No channel was added, so the lines begin with the item itself: 0 is the item tag, 1 the
        // title, 2 the description, 3 the link and 4 the soundfile.
        EXPECT_EQ(lines.value(3), c.link);
        EXPECT_EQ(lines.value(4), c.soundfile);
        EXPECT_EQ(item.upload, c.upload);
        // The item's own entry and the file's collected list must agree. Each case above sets its
        // upload, so the dereference holds; a new case without one would need a check first.
        EXPECT_EQ(r.uploads, publishing::UploadList{*c.upload});
        // The publication reads the episode's local file from the buffer afterwards.
        EXPECT_EQ(feed::fieldText(a, A::FichierLocal), c.traceLocal);
        // The label tells which way the sound was chosen: FichierSonBis for the episode's own,
        // FichierSon for the caller's. The first line shows the sound as it was passed in, the
        // second the whole 255-character field with its padding, and the last the name as it is
        // written in the file.
        EXPECT_EQ(item.trace,
                  (QStringList{(c.own ? u"FichierSonBis: "_s : u"FichierSon: "_s) + c.sound,
                               u"PbTBtrBuf044.FichierLocal: "_s + c.traceLocal.leftJustified(255),
                               u"Add file to the list: "_s + c.upload->soundName +
                                   u" |Local file: "_s + c.traceLocal}));
    }

    // Neither a sound nor a local file, and no upload folder: an empty element and nothing to
    // upload.
    common::ErrorScope scope(u"Test:Export"_s);
    // A copy is changed because kOptions is shared by the other tests.
    feed::ExportOptions noFolder = kOptions;
    noFolder.uploadFolder.clear();
    feed::ExportFile f(noFolder, scope);
    db::TBtrBuf044 a = episode(u"ART00003"_s, u"Trois"_s);
    const feed::ExportedItem item = f.addItem(a, QString(), false);
    const feed::ExportResult r = std::move(f).finish();
    EXPECT_TRUE(r.file.lines().contains(u"<soundfile/>"_s));
    EXPECT_TRUE(r.file.lines().contains(u"<link/>"_s));
    EXPECT_EQ(item.upload, std::nullopt);
    EXPECT_TRUE(r.uploads.empty());
    // One trace line fewer than an item with an upload entry, which has three.
    EXPECT_EQ(item.trace.size(), 2);
}

// The hidden lists get one row each per entry, in order, after what they held.
TEST(ExportFile, UploadListsTakeEachEntryRowForRow) {
    // Each list starts with one old row, so the test would notice an append that clears or
    // overwrites. One upload is one row at the same index in all four lists, which is why they
    // must grow together.
    common::HiddenListBox names;
    common::HiddenListBox files;
    common::HiddenListBox codes;
    common::HiddenListBox episodes;
    names.AddItem(u"old.mp3"_s);
    files.AddItem(u"C:\\old.mp3"_s);
    codes.AddItem(u"OLD"_s);
    episodes.AddItem(u"ART00009"_s);
    // The list pointers follow the order of an entry's own fields: sound name, local file, song
    // code, episode. Swapping two of them would still compile, as they have the same type. The
    // blanks after T2 must survive.
    publishing::appendToUploadLists({{u"a.mp3"_s, u"C:\\a.mp3"_s, u"T1"_s, u"ART00001"_s},
                                     {u"b.mp3"_s, u"C:\\b.mp3"_s, u"T2      "_s, u"ART00002"_s}},
                                    {&names, &files, &codes, &episodes});
    EXPECT_EQ(episodes.lines(), (QStringList{u"ART00009"_s, u"ART00001"_s, u"ART00002"_s}));
    EXPECT_EQ(names.lines(), (QStringList{u"old.mp3"_s, u"a.mp3"_s, u"b.mp3"_s}));
    EXPECT_EQ(files.lines(), (QStringList{u"C:\\old.mp3"_s, u"C:\\a.mp3"_s, u"C:\\b.mp3"_s}));
    EXPECT_EQ(codes.lines(), (QStringList{u"OLD"_s, u"T1"_s, u"T2      "_s}));
}

// A written export whose sounds did not all go: each item naming a sound the server lacks names
// the episode's earlier sound instead, or goes; the other lines stay byte for byte. A sound no
// item names is said, and the image block's link names the image the server holds, or goes.
TEST(ExportFile, ItemsAndImageRewrittenForWhatTheServerHolds) {
    // The two items differ on purpose. The first names its sound in both link and soundfile, so
    // both must change; the second has a web address as link, so it can be matched by its
    // soundfile alone. Its title holds an escaped & that must come through unchanged.
    const QByteArray written = "<?xml version=\"1.0\"?>\r\n<rss>\r\n<channel>\r\n<image>\r\n"
                               "<title>T</title>\r\n<link>POD_20261214.jpg</link>\r\n</image>\r\n"
                               "<item>\r\n<title>A</title>\r\n<link>A_14.mp3</link>\r\n"
                               "<soundfile>A_14.mp3</soundfile>\r\n</item>\r\n"
                               "<item>\r\n<title>B &amp; C</title>\r\n<link>http://x/b</link>\r\n"
                               "<soundfile>B_14.mp3</soundfile>\r\n</item>\r\n"
                               "</channel>\r\n</rss>\r\n";
    // An empty new name means that there is no earlier sound, and the whole item goes, from its
    // opening tag to the line end after its closing tag. The items column is the number left in
    // the file: 2, then 1, then 0.
    const struct {
        const char* name;
        std::vector<feed::ItemSoundChange> changes;
        QByteArray expected;
        QStringList unmatched;
        int items;
    } cases[] = {
        {"earlier name",
         {{u"A_14.mp3"_s, u"A_13.mp3"_s}},
         QByteArray(written).replace("A_14.mp3", "A_13.mp3"),
         {},
         2},
        {"left out",
         {{u"B_14.mp3"_s, QString()}},
         QByteArray(written).replace("<item>\r\n<title>B &amp; C</title>\r\n<link>http://x/b</link>"
                                     "\r\n<soundfile>B_14.mp3</soundfile>\r\n</item>\r\n",
                                     ""),
         {},
         1},
        {"both left out",
         {{u"A_14.mp3"_s, QString()}, {u"B_14.mp3"_s, QString()}},
         QByteArray(),
         {},
         0},
        {"named by no item", {{u"Z.mp3"_s, QString()}}, written, {u"Z.mp3"_s}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const feed::ItemSoundsChanged changed = feed::withItemSounds(written, c.changes);
        // An empty expected value means that the case does not compare the bytes. It is used where
        // both items go, and there only the item count and the unmatched names are checked.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(changed.bytes, c.expected);
        }
        EXPECT_EQ(changed.unmatched, c.unmatched);
        EXPECT_EQ(changed.items, c.items);
    }

    // The old name must match the image block's link. A new name replaces it, an empty one removes
    // the whole block, and an old name found in no image block gives no value, which a caller can
    // tell from an unchanged file.
    EXPECT_EQ(feed::withImageLink(written, u"POD_20261214.jpg"_s, u"POD_20261213.jpg"_s),
              QByteArray(written).replace("POD_20261214.jpg", "POD_20261213.jpg"));
    EXPECT_EQ(
        feed::withImageLink(written, u"POD_20261214.jpg"_s, QString()),
        QByteArray(written).replace(
            "<image>\r\n<title>T</title>\r\n<link>POD_20261214.jpg</link>\r\n</image>\r\n", ""));
    EXPECT_EQ(feed::withImageLink(written, u"other.jpg"_s, QString()), std::nullopt);
}

// The episodes read: the whole show in key-1 order, or one episode by its code on key 0.
TEST(ExportFile, EpisodeScanOfAShowOrOfOneEpisode) {
    // Key 1 starts with the show's code, so the range runs from the code followed by 13 lowest
    // characters to the code followed by 13 highest ones. Every key that begins with POD00001 lies
    // between the two.
    const db::KeyRangeScan all = feed::exportEpisodeScan(u"POD00001"_s, QString(), u"X:Y"_s);
    EXPECT_EQ(all.keyNo, 1);
    EXPECT_EQ(all.fileNo, 44);
    EXPECT_EQ(all.source, u"X:Y"_s);
    EXPECT_EQ(all.range.start, u"POD00001"_s + QString(13, QChar(0)));
    EXPECT_EQ(all.range.end, u"POD00001"_s + QString(13, QChar(0xFF)));
    // With an episode code the show's code plays no part in the range. Start and end are the same
    // key, padded to eight characters: ART9 takes four blanks.
    const db::KeyRangeScan one = feed::exportEpisodeScan(u"POD00001"_s, u"ART9"_s, u"X:Y"_s);
    EXPECT_EQ(one.keyNo, 0);
    EXPECT_EQ(one.range.start, u"ART9    "_s);
    EXPECT_EQ(one.range.end, u"ART9    "_s);
    // A nine-character code is not cut to eight. Cutting it would turn ART000012 into ART00001 and
    // find another episode.
    const db::KeyRangeScan longer =
        feed::exportEpisodeScan(u"POD00001"_s, u"ART000012"_s, u"X:Y"_s);
    EXPECT_EQ(longer.range.start, u"ART000012"_s);
}

// Websites and podcast clients read the file: outside parsers get every value back, and the
// show's password reaches neither the file nor the trace.
TEST(ExportFile, OutsideReadersGetTheValuesBack) {
    // The title gathers the characters that could break the XML or the encoding: &, angle
    // brackets, double quotes, accents and the euro sign. It has no straight apostrophe, so it
    // must come back unchanged; the episode title below has one and comes back with the acute
    // accent.
    const QString title = u"Le café & co <b> \"cité\" 5 €"_s;
    const QString password = u"Pa55-w0rd"_s;
    const QString station = u"Tarvik 7 Pour: Radio <Test> & Co"_s;
    common::ErrorScope scope(u"Test:Export"_s);
    feed::ExportOptions options = kOptions;
    options.generator = station;
    options.categoryDomain = u"http://x.example/\"q\""_s;
    feed::ExportFile f(options, scope);
    // The password is put into the record that the export reads, otherwise the search for it below
    // would prove nothing.
    const db::TBtrBuf043 s = show([&](db::RecordBuffer& b) {
        b.setText(S::Libelle, title);
        b.setText(S::FTPPW, password);
    });
    f.addChannel(s, feed::exportPublicationDate(s));
    db::TBtrBuf044 a = episode(u"ART00001"_s, u"L'été à 5 €"_s);
    a.setText(A::FichierLocal, QString());
    const feed::ExportedItem item = f.addItem(a, u"L'été à 5 € & ART00001.mp3"_s, true);
    const feed::ExportResult r = std::move(f).finish();
    // The file's whole text is added to the trace lines, so one loop searches both.
    for (const QString& text : item.trace + QStringList{QString::fromUtf8(r.file.bytes())}) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.xml"_s);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(r.file.bytes());
    // Closing flushes the buffered bytes; the programs started below open the file by its path and
    // could otherwise read it cut short.
    out.close();

    QProcess lint;
    lint.start(u"xmllint"_s, {u"--noout"_s, path});
    ASSERT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) must be installed";
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // feedparser sets bozo when the feed is not well formed, so the first line printed must be 0.
    const PythonResult fp = runPython(u"import sys, feedparser\n"
                                      "d = feedparser.parse(sys.argv[1])\n"
                                      "print(int(bool(d.bozo)))\n"
                                      "print(d.feed.title)\n"
                                      "print(d.feed.generator)\n"
                                      "print(d.entries[0].title)\n"_s,
                                      {path});
    ASSERT_EQ(fp.exitCode, 0) << fp.err.toStdString();
    // The empty last element stands for the line end after the final print.
    EXPECT_EQ(fp.out,
              QStringList({u"0"_s, title, station, u"L´été à 5 €"_s, QString()}).join(u'\n'));

    // findtext and findall look at direct children only, so the channel's title is not mixed up
    // with an item's. The show's own category comes first, without a domain; index 1 is the one
    // from the options.
    const PythonResult et =
        runPython(u"import sys, xml.etree.ElementTree as ET\n"
                  "c = ET.parse(sys.argv[1]).getroot().find('channel')\n"
                  "print(c.findtext('title')); print(c.findtext('generator'))\n"
                  "print([x.get('domain') for x in c.findall('category')][1])\n"
                  "i = c.findall('item')[0]\n"
                  "print(i.findtext('title')); print(i.findtext('soundfile'))\n"_s,
                  {path});
    ASSERT_EQ(et.exitCode, 0) << et.err.toStdString();
    const QStringList back = et.out.split(u'\n');
    // Guards the indexes below: a short output stops the test here instead of reading past the end
    // of the list.
    ASSERT_GE(back.size(), 5);
    EXPECT_EQ(back[0], title);
    EXPECT_EQ(back[1], station);
    EXPECT_EQ(back[2], u"http://x.example/\"q\""_s);
    EXPECT_EQ(back[3], u"L´été à 5 €"_s);
    // Must stop the test when there is no entry, since the next check reads through the optional.
    ASSERT_TRUE(item.upload.has_value());
    EXPECT_EQ(back[4], item.upload->soundName)
        << "the upload list holds the name the website reads";
    EXPECT_EQ(back[4], u"L´été à 5 € & ART00001.mp3"_s);
}

} // namespace
} // namespace feedtest
