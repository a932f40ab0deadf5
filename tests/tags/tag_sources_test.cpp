// Where the tag window's fields come from, as plain values: an import from the pages, the
// automatic tagging from a track, and the first note or picture found for a track.
#include <gtest/gtest.h>

#include "tags/tag_sources.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

// A fixed midnight passed in as the publication date keeps the expected values independent of the
// day the tests run.
const QDateTime kDate(QDate(2026, 6, 2), QTime(0, 0));

// Input shared by the import tests, with the texts and all three years filled in. The years differ
// (2026, 2025, 2030), so a result shows which one was used. It returns a fresh copy, which a test
// may blank without affecting another.
tags::PageTexts pages() {
    tags::PageTexts p;
    // The spaces around the title are there to be trimmed: the import is expected to give "L'orage
    // d'août".
    p.episodeTitle = u"  L'orage d'août "_s;
    p.episodeSubject = u"Podcast"_s;
    p.episodeAuthor = u"Auteur"_s;
    p.episodeGuid = u"http://radio.example/guid/ART00002"_s;
    p.episodeJournalist = u"Hélène Durand"_s;
    p.showTitle = u"Le Journal"_s;
    p.showSubject = u"Actualités"_s;
    p.showCopyright = u"© Radio"_s;
    p.showPublisher = u"Radio Tarvik"_s;
    p.showCategory = u"Actualités"_s;
    p.showJournalist = u"Journaliste de l'émission"_s;
    p.language = u"French (France): fr-fr"_s;
    p.episodeYear = 2026;
    p.showYear = 2025;
    p.currentYear = 2030;
    p.radioName = u"Radio Essai"_s;
    p.radioOwner = u"Association"_s;
    return p;
}

// The result is compared as one value, so a field that the import starts to fill needs its line in
// expected too.
TEST(ImportedFields, EveryFieldFromThePagesAndTheSettings) {
    tags::TagFields expected;
    // The episode's journalist wins over its author here and for the composer; the author goes to
    // owner instead.
    expected.artiste = u"Hélène Durand"_s;
    expected.title = u"L'orage d'août"_s;
    expected.subtitle = u"Podcast"_s;
    expected.genre = u"Actualités"_s;
    expected.language = u"French (France): fr-fr"_s;
    // The episode's own year, although the show's and the current one are filled in as well.
    expected.year = u"2026"_s;
    expected.publication = kDate;
    expected.publisher = u"Radio Tarvik"_s;
    expected.composer = u"Hélène Durand"_s;
    expected.copyright = u"© Radio"_s;
    expected.owner = u"Auteur"_s;
    expected.radioName = u"Radio Essai"_s;
    expected.radioOwner = u"Association"_s;
    expected.uniqueFileIdentifier = u"http://radio.example/guid/ART00002"_s;
    expected.software = u"Tarvik"_s;
    EXPECT_EQ(tags::importedFields(pages(), kDate), expected);
}

TEST(ImportedFields, BlankEpisodeTextsFallBackToTheShowsAndTheYearToTheNextDate) {
    // One fallback: change blanks some texts, and the member pointer field selects the single
    // field to compare, whatever else the change affects.
    struct Case {
        const char* name;
        std::function<void(tags::PageTexts&)> change;
        QString tags::TagFields::*field;
        QString value;
    };
    // Spaces, a tab and a null string all count as blank. The artist and composer chains differ:
    // with only the episode's journalist blank, the artist becomes the author "Auteur", while the
    // composer goes straight to the show's journalist. A short year is padded with zeros, so 987
    // gives "0987".
    const std::vector<Case> cases{
        {"artist: the author", [](auto& p) { p.episodeJournalist = u"  "_s; },
         &tags::TagFields::artiste, u"Auteur"_s},
        {"artist: the show's journalist",
         [](auto& p) { p.episodeJournalist = p.episodeAuthor = QString(); },
         &tags::TagFields::artiste, u"Journaliste de l'émission"_s},
        {"composer: the show's journalist", [](auto& p) { p.episodeJournalist = u" "_s; },
         &tags::TagFields::composer, u"Journaliste de l'émission"_s},
        {"title: the show's", [](auto& p) { p.episodeTitle = u"\t"_s; }, &tags::TagFields::title,
         u"Le Journal"_s},
        {"subtitle: the show's subject", [](auto& p) { p.episodeSubject.clear(); },
         &tags::TagFields::subtitle, u"Actualités"_s},
        {"owner: the publisher", [](auto& p) { p.episodeAuthor.clear(); }, &tags::TagFields::owner,
         u"Radio Tarvik"_s},
        {"nothing anywhere: empty", [](auto& p) { p.episodeTitle = p.showTitle = u" "_s; },
         &tags::TagFields::title, QString()},
        {"year: the show's", [](auto& p) { p.episodeYear.reset(); }, &tags::TagFields::year,
         u"2025"_s},
        {"year: this one", [](auto& p) { p.episodeYear.reset(), p.showYear.reset(); },
         &tags::TagFields::year, u"2030"_s},
        {"year: four digits", [](auto& p) { p.episodeYear = 987; }, &tags::TagFields::year,
         u"0987"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from full pages, so no blank left by an earlier case can trigger a
        // fallback.
        tags::PageTexts p = pages();
        c.change(p);
        EXPECT_EQ(tags::importedFields(p, std::nullopt).*c.field, c.value);
    }
}

// A line of spaces falls back to the description with its line breaks kept, not just to its first
// line. A description of only blanks and line breaks gives no comment.
TEST(ImportedComment, FirstLineElseTheShowsWholeDescription) {
    const std::tuple<QString, QString, QString> cases[] = {
        {u"Première ligne"_s, u"Émission\nsuite"_s, u"Première ligne"_s},
        {u"  "_s, u"Émission\nsuite"_s, u"Émission\nsuite"_s},
        {QString(), u" \n "_s, QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& [line, show, comment] : cases) {
        EXPECT_EQ(tags::importedComment(line, show), comment) << line.toStdString();
    }
}

TEST(AutomaticFields, TheTrackTheArtistAndTheSettings) {
    tags::TrackFacts t;
    t.title = u"La vie en rose   "_s;
    t.artistCode = u"00001"_s;
    // The first name of the pair is preferred when it holds text, hence the capitals in the
    // result.
    t.artistNames = {{u"ÉDITH PIAF  "_s, u"Édith Piaf"_s}};
    t.year = 2026;
    t.language = u"French (France): fr-fr"_s;
    t.publisher = u"Éditions du Matin"_s;
    t.copyright = u"© Radio Essai "_s;
    t.radioName = u"Radio Essai"_s;
    t.radioOwner = u"Association Tarvik"_s;
    tags::TagFields expected;
    expected.artiste = u"ÉDITH PIAF"_s;
    expected.title = u"La vie en rose"_s;
    // No track fact supplies the genre; the automatic tagging sets this fixed one.
    expected.genre = u"Speech"_s;
    expected.year = u"2026"_s;
    expected.publication = kDate;
    expected.language = t.language;
    expected.publisher = t.publisher;
    expected.copyright = t.copyright;
    expected.radioName = t.radioName;
    expected.radioOwner = t.radioOwner;
    expected.software = u"Tarvik"_s;
    EXPECT_EQ(tags::automaticFields(t, kDate), expected);

    // A blank second name gives the name; no artist record gives the code.
    t.artistNames = {{u"    "_s, u"Anne Sylvestre  "_s}};
    EXPECT_EQ(tags::automaticFields(t, kDate).artiste, u"Anne Sylvestre"_s);
    // No record at all differs from a record with blank names: only here does the code appear,
    // behind "Artiste: ".
    t.artistNames.reset();
    t.artistCode = u"00000"_s;
    EXPECT_EQ(tags::automaticFields(t, kDate).artiste, u"Artiste: 00000"_s);
}

// Unlike importedComment, which drops " \n " as blank, this keeps it. A kept note is returned
// whole, including its final line break.
TEST(NoteComment, ANoteOfBlanksGivesNoComment) {
    // Only blanks count as nothing: a line break is text.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Première ligne\nDeuxième\n"_s, u"Première ligne\nDeuxième\n"_s},
        {u"   "_s, std::nullopt},
        {QString(), std::nullopt},
        {u" \n "_s, u" \n "_s},
    };
    for (const auto& [note, comment] : cases) {
        EXPECT_EQ(tags::noteComment(note), comment) << note.toStdString();
    }
}

class TrackFilesTest : public testsupport::TestSiteFixture {
protected:
    // Flattens the search result to its log text followed by its path, or to an empty string when
    // nothing is found, so one comparison checks both. With withContent true, empty files are
    // passed over; with false, they count.
    QString found(const std::vector<tags::FoundFile>& files, bool withContent) const {
        const std::optional<tags::FoundFile> f = tags::firstFound(files, u"test"_s, withContent);
        return f ? f->logText + f->path : QString();
    }
};

TEST_F(TrackFilesTest, DiscNotesComeBeforeArtistNotesAndAnEmptyOneCounts) {
    const QString dossier = u"C:\\Essai\\Notes\\"_s;
    // The candidates are listed before any file exists. firstFound looks at the disk on each call,
    // so the same list gives new answers as files appear.
    const std::vector<tags::FoundFile> notes = tags::trackNotes(dossier, u"00000001"_s);
    EXPECT_EQ(found(notes, false), QString());
    site.writeFile(u"C:\\Essai\\Notes\\Artiste\\00000001.Rtf"_s, "{\\rtf1 A}");
    EXPECT_EQ(found(notes, false),
              u"File RTF artist found: C:\\Essai\\Notes\\Artiste\\00000001.Rtf"_s);
    // The empty disc note takes over from the artist note that has content, because this search
    // doesn't ask for content.
    site.writeFile(u"C:\\Essai\\Notes\\Disque\\00000001.Rtf"_s, QByteArray());
    EXPECT_EQ(found(notes, false),
              u"RTF File workshop found: C:\\Essai\\Notes\\Disque\\00000001.Rtf"_s);
}

// The files are written in another letter case than the candidates, and the path reported is the
// candidate's spelling, not the one on disk.
TEST_F(TrackFilesTest, NamesAreFoundWhateverTheirLetterCase) {
    site.writeFile(u"C:\\Casse\\notes\\DISQUE\\00000001.rtf"_s, "{\\rtf1 A}");
    site.writeFile(u"C:\\Casse\\image\\morceau\\00000001.JPG"_s, "m");
    EXPECT_EQ(found(tags::trackNotes(u"C:\\Casse\\Notes\\"_s, u"00000001"_s), false),
              u"RTF File workshop found: C:\\Casse\\Notes\\Disque\\00000001.Rtf"_s);
    EXPECT_EQ(found(tags::trackPictures(u"C:\\Casse\\"_s, u"00000001"_s), true),
              u"File picture workshop found: C:\\Casse\\Image\\Morceau\\00000001.jpg"_s);
}

// Files are added from the lowest priority to the highest and none is removed, so each step shows
// the newcomer winning over those already there. The empty track picture is the exception: the
// artist's stays the answer.
TEST_F(TrackFilesTest, PicturesTrackArtistCategoryAnEmptyOneSkipped) {
    const std::vector<tags::FoundFile> images = tags::trackPictures(u"C:\\P\\"_s, u"00000001"_s);
    struct Step {
        QString file;
        QByteArray bytes;
        QString found;
    };
    const Step steps[] = {
        {u"C:\\P\\Image\\Categorie\\00000001.jpg"_s, "c",
         u"File picture category found: C:\\P\\Image\\Categorie\\00000001.jpg"_s},
        {u"C:\\P\\Image\\Artiste\\00000001.jpg"_s, "a",
         u"File picture artist found: C:\\P\\Image\\Artiste\\00000001.jpg"_s},
        {u"C:\\P\\Image\\Morceau\\00000001.jpg"_s, QByteArray(),
         u"File picture artist found: C:\\P\\Image\\Artiste\\00000001.jpg"_s},
        {u"C:\\P\\Image\\Morceau\\00000001.jpg"_s, "m",
         u"File picture workshop found: C:\\P\\Image\\Morceau\\00000001.jpg"_s},
    };
    // Before the first step no candidate exists, so the later answers come from the files the
    // steps write.
    EXPECT_EQ(found(images, true), QString());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.file.toStdString());
        // The last step writes over the empty file of the step before; one byte is enough for it
        // to count.
        site.writeFile(s.file, s.bytes);
        EXPECT_EQ(found(images, true), s.found);
    }
}

} // namespace
