// The tag window's fields as plain values: the frames a save sets, the fields a tag's frames
// give, and a save into a real file read back by mutagen.
#include <map>

#include <gtest/gtest.h>

#include "common/errors.h"
#include "error_entries.h"
#include "platform/tags/tag_component.h"
#include "tag_files.h"
#include "tags/tag_fields.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using tagtest::python;

namespace {

// Gives each of the twenty fields a different text, so that two frames swapped by the code under
// test cannot pass unnoticed.
tags::TagFields filled() {
    tags::TagFields f;
    f.artiste = u"Zoé Artiste"_s;
    f.title = u"Le titre"_s;
    f.subtitle = u"Le sujet"_s;
    f.information = u"Info"_s;
    f.album = u"L'album"_s;
    f.genre = u"Speech"_s;
    f.language = u"French (France): fr-fr"_s;
    f.year = u"2026"_s;
    // Midnight counts as a date without a time: the frame holds 02/06/2026, and reading that back
    // gives midnight again, which lets the round trip below compare equal.
    f.publication = QDateTime(QDate(2026, 6, 2), QTime(0, 0));
    f.publisher = u"Éditeur"_s;
    f.composer = u"Compositeur"_s;
    f.copyright = u"© Radio"_s;
    f.owner = u"Propriétaire"_s;
    f.radioName = u"Radio"_s;
    f.radioOwner = u"Association"_s;
    f.uniqueFileIdentifier = u"http://radio.example/guid/1"_s;
    f.termOfUse = u"Usage"_s;
    f.urlUser = u"http://radio.example/"_s;
    f.urlArtiste = u"http://artiste.example/"_s;
    f.software = u"Tarvik"_s;
    return f;
}

TEST(TagFields, FramesOfASaveInTheWindowsOrder) {
    // The whole list is compared, so the order counts as much as the texts; the date test below
    // relies on it when it takes TDAT by its position.
    const std::vector<tags::FrameText> expected{
        {u"TPE1"_s, u"Zoé Artiste"_s},
        {u"TIT2"_s, u"Le titre"_s},
        {u"TIT3"_s, u"Le sujet"_s},
        {u"TXXX"_s, u"Info"_s},
        {u"TALB"_s, u"L'album"_s},
        {u"TCON"_s, u"Speech"_s},
        {u"TLAN"_s, u"French (France): fr-fr"_s},
        {u"TYER"_s, u"2026"_s},
        {u"TDAT"_s, u"02/06/2026"_s},
        {u"TPUB"_s, u"Éditeur"_s},
        {u"TCOM"_s, u"Compositeur"_s},
        {u"TCOP"_s, u"© Radio"_s},
        {u"TOWN"_s, u"Propriétaire"_s},
        {u"TRSN"_s, u"Radio"_s},
        {u"TRSO"_s, u"Association"_s},
        {u"UFID"_s, u"http://radio.example/guid/1"_s},
        {u"USER"_s, u"Usage"_s},
        {u"WXXX"_s, u"http://radio.example/"_s},
        {u"WOAR"_s, u"http://artiste.example/"_s},
        {u"TSSE"_s, u"Tarvik"_s},
    };
    EXPECT_EQ(tags::framesOf(filled()), expected);

    // No field filled: every frame is set empty, which removes it.
    const std::vector<tags::FrameText> empty = tags::framesOf({});
    // Stops the test on a wrong size, because the loop uses the same index in both lists.
    ASSERT_EQ(empty.size(), 20U);
    for (size_t i = 0; i < empty.size(); ++i) {
        EXPECT_EQ(empty[i].id, expected[i].id);
        EXPECT_EQ(empty[i].text, QString()) << empty[i].id.toStdString();
    }
}

TEST(TagFields, TheDateFrameWritesTheTimeOnlyWhenThereIsOne) {
    // A time of 00:00 leaves the date alone, 14:05:09 is added after a blank, and no date gives an
    // empty text.
    const std::pair<std::optional<QDateTime>, QString> cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(0, 0)), u"31/01/2024"_s},
        {QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9)), u"31/01/2024 14:05:09"_s},
        {std::nullopt, QString()},
    };
    for (const auto& [date, tdat] : cases) {
        tags::TagFields f;
        f.publication = date;
        // Counting from zero, TDAT is the ninth of the twenty frames; comparing the identifier too
        // shows at once if the order has moved.
        EXPECT_EQ(tags::framesOf(f)[8], (tags::FrameText{u"TDAT"_s, tdat}));
    }
}

TEST(TagFields, FieldsOfATagsFrames) {
    std::map<QString, QString> frames;
    for (const tags::FrameText& f : tags::framesOf(filled())) {
        frames[f.id] = f.text;
    }
    // Holds the map by reference, so the cases below change what it reads by assigning new frames.
    // An identifier that is not in the map gives an empty text.
    const auto read = [&frames](const QString& id) { return frames[id]; };
    EXPECT_EQ(tags::fieldsOfFrames(read), filled());

    // The first three texts are the frames read; genre and date are the fields expected from them.
    struct Case {
        QString tcon, tdat, tyer;
        QString genre;
        std::optional<QDateTime> date;
    };
    // A number in brackets is dropped from the genre, so "(12)" alone leaves none. "3101" is day
    // and month and takes its year from TYER, while a full date needs no TYER. "3102" would be 31
    // February and "demain" is no date: both give no publication.
    const Case cases[] = {
        {u"(101)Speech"_s, u"3101"_s, u"2024"_s, u"Speech"_s,
         QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {u"(12)"_s, u"31/01/2024 14:05"_s, QString(), QString(),
         QDateTime(QDate(2024, 1, 31), QTime(14, 5))},
        {u"Rock"_s, u"3102"_s, u"2024"_s, u"Rock"_s, std::nullopt},
        {QString(), u"demain"_s, u"2024"_s, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tcon.toStdString() + " " + c.tdat.toStdString());
        frames = {{u"TCON"_s, c.tcon}, {u"TDAT"_s, c.tdat}, {u"TYER"_s, c.tyer}};
        const tags::TagFields f = tags::fieldsOfFrames(read);
        EXPECT_EQ(f.genre, c.genre);
        EXPECT_EQ(f.publication, c.date);
        // The year is TYER's text unchanged, even when no date could be made.
        EXPECT_EQ(f.year, c.tyer);
    }
}

class SaveTagEngineTest : public testsupport::TestSiteFixture {};

TEST_F(SaveTagEngineTest, WritesVersionOneThenTheFramesWithTheHeldComment) {
    const QString file = site.root() + u"/son.mp3"_s;
    tagtest::makeMp3(file);
    platform::tags::TagComponent tag;
    tag.ReadFile(file, true);
    // The comment is put in the component and not in the fields, so it reaches the file only if
    // the save works on this same object.
    tag.Comments().Add(u"Un commentaire"_s, u"Description du commentaire"_s);
    common::ErrorScope scope(u"test"_s);
    const auto component = [&tag]() -> platform::tags::TagComponent& { return tag; };
    ASSERT_TRUE(tags::saveTag(scope, component, file, filled()));

    QStringList lines = python(tagtest::kTagsAndV1Reader, {file}).split(u'\n');
    // Both lists are sorted because the reader's order of frames need not be that of the save.
    lines.sort();
    QStringList expected;
    for (const tags::FrameText& f : tags::framesOf(filled())) {
        // This plain form also fits UFID, TXXX and WXXX, since this reader prints neither owner
        // nor description for them.
        expected << f.id + u'=' + f.text;
    }
    // The last part of the v1 line is empty: the held comment goes into COMM only.
    expected << u"COMM=Description du commentaire|Un commentaire"_s << u"version=2.3"_s
             << u"v1=Le titre|Zoé Artiste|L'album|2026|"_s;
    expected.sort();
    EXPECT_EQ(lines, expected);
}

TEST_F(SaveTagEngineTest, WithoutAComponentEveryStepFailsAndIsLogged) {
    common::ErrorScope scope(u"FrmTagMP3:SaveTag"_s);
    // Throws each time the component is asked for, so a step that fails must not keep the next
    // ones from being tried.
    const auto missing = []() -> platform::tags::TagComponent& {
        common::raise(common::err::ObjectRequired, u"Tag component not available"_s);
    };
    EXPECT_FALSE(tags::saveTag(scope, missing, site.root() + u"/absent.mp3"_s, filled()));
    // Five version-one fields and its write, twenty frames, the version-two write.
    EXPECT_EQ(scope.failures(), 27);
    // The scope's count and the logged entries are checked apart: each failure must be both
    // counted and logged under the scope's name.
    EXPECT_EQ(testsupport::errorEntries(u"FrmTagMP3:SaveTag"_s).size(), 27U);
}

} // namespace
