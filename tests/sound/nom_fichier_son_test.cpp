// Sound file names built from patterns: fixed text, keyword fields that take the arguments or the
// page boxes, date fields through their pictures, and the upload format's extension.
#include <QSignalBlocker>
#include <span>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;

namespace {

// The values a caller hands over for the keyword fields. Each defaults to empty, so a case names
// only those it needs; an empty one lets the page box speak where the keyword has one.
struct Arguments {
    QString libTK{};
    QString categoryLabel{};
    QString emissionId{};
    QString emissionLib{};
    QString articleId{};
    QString articleLib{};
    QString articleOrder{};
};

// One pattern with its arguments and the whole name expected, extension included.
struct NameCase {
    const char* name;
    QString pattern;
    Arguments args;
    QString expected;
};

} // namespace

class NomFichierSonTest : public SoundTest {
protected:
    // The moment is the fixture's fixed 31 January 2024, 14:05:09, so date fields give the same
    // text on every run. The arguments are passed by position and nearly all are strings: keep
    // their order in step with DetermineNomFichierSon.
    QString soundName(const QString& pattern, const Arguments& a = {}) const {
        return main->DetermineNomFichierSon(pattern, now(), a.libTK, a.categoryLabel, a.emissionId,
                                            a.emissionLib, a.articleId, a.articleLib,
                                            a.articleOrder);
    }
    // EXPECT lets the remaining cases run after a failure, and the trace names the one that
    // failed.
    void check(std::span<const NameCase> cases) const {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(soundName(c.pattern, c.args), c.expected);
        }
    }
};

TEST_F(NomFichierSonTest, PatternsGiveTheirNames) {
    const Arguments ids{.emissionId = u"POD00012"_s, .articleId = u"ART00345"_s};
    // The last case shows what happens to a field that is no keyword: Id_Emision is read as a date
    // picture, where d gives 31, m the month 1, s the seconds 9 and n the minutes 5, while the
    // other letters stay, hence I31_E1i9io5. The same letters mm are minutes in yyyyMMddhhmm
    // because they follow the hours. An extension that matches in any case is kept as typed, and a
    // different one such as .wav stays in front of the added .mp3.
    const NameCase cases[] = {
        {"show and episode codes and the day", u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s, ids,
         u"POD00012_ART00345_20240131.mp3"_s},
        {"label",
         u"<ddMMYYYY>_<Lib_TK>"_s,
         {.libTK = u"Journal de 7h"_s},
         u"31012024_Journal de 7h.mp3"_s},
        {"minutes after hours", u"<yyyy-MM-dd-hh-mm>"_s, {}, u"2024-01-31-14-05.mp3"_s},
        {"minutes right after hours", u"<yyyyMMddhhmm>"_s, {}, u"202401311405.mp3"_s},
        {"order, keyword in lower case",
         u"<dd-MM-yyyy>_<ordre_article>"_s,
         {.articleOrder = u"00003"_s},
         u"31-01-2024_00003.mp3"_s},
        {"own extension in capitals", u"Chronique.MP3"_s, {}, u"Chronique.MP3"_s},
        {"another extension", u"Chronique.wav"_s, {}, u"Chronique.wav.mp3"_s},
        {"no closing sign", u"Chronique<yyyy"_s, {}, u"Chronique<yyyy.mp3"_s},
        {"keyword in capitals", u"<ID_EMISSION>"_s, ids, u"POD00012.mp3"_s},
        {"keyword in lower case", u"<id_emission>"_s, ids, u"POD00012.mp3"_s},
        {"keyword as written", u"<Id_Emission>"_s, ids, u"POD00012.mp3"_s},
        {"a field twice", u"<Id_Article>-<Id_Article>"_s, ids, u"ART00345-ART00345.mp3"_s},
        {"a field in two cases", u"<Id_Article>-<id_article>"_s, ids, u"ART00345-ART00345.mp3"_s},
        {"category label", u"<Lib_Categorie>"_s, {.categoryLabel = u"Infos"_s}, u"Infos.mp3"_s},
        {"empty labels vanish", u"<ddMMYYYY>_<Lib_TK><Lib_Categorie>"_s, {}, u"31012024_.mp3"_s},
        {"closing sign before any field", u"a>b<yyyy>"_s, {}, u"a>b2024.mp3"_s},
        {"a second opening sign belongs to the field", u"x<a<yy>"_s, {}, u"xa24.mp3"_s},
        {"extension in another case", u"x.Mp3"_s, {}, u"x.Mp3"_s},
        {"last point before a backslash", u"dir.v\\x"_s, {}, u"dir.v\\x.mp3"_s},
        {"empty pattern", QString(), {}, u".mp3"_s},
        {"blanks kept", u"   "_s, {}, u"   .mp3"_s},
        {"misspelt keyword is a date", u"<Id_Emision>"_s, ids, u"I31_E1i9io5.mp3"_s},
    };
    check(cases);
}

TEST_F(NomFichierSonTest, EmptyArgumentsTakeWhatThePagesShowNow) {
    // Each box gets a value different from the arguments used elsewhere, so a name shows which
    // source it came from.
    main->TexteArticle[article::texte::Code]->setText(u"ART00007"_s);
    main->TexteArticle[article::texte::Titre]->setText(u"Le titre"_s);
    {
        // No database here: the show code goes in without its reaction, the episode list.
        const QSignalBlocker sansReaction(main->TexteArticle[article::texte::CodeEmission]);
        main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00042"_s);
    }
    main->TexteArticle[article::texte::Ordre]->setText(u"00009"_s);
    main->TexteEmission[emission::texte::Titre]->setText(u"La matinale"_s);
    // Only an empty argument falls back to the page: a single blank counts as given and yields "
    // .mp3", and ART00345 wins over the box's ART00007. The two labels have no box to fall back
    // on, so they leave nothing but the extension.
    const NameCase cases[] = {
        {"episode code", u"<Id_Article>"_s, {}, u"ART00007.mp3"_s},
        {"a blank is not empty", u"<Id_Article>"_s, {.articleId = u" "_s}, u" .mp3"_s},
        {"show code", u"<Id_Emission>"_s, {}, u"POD00042.mp3"_s},
        {"show title", u"<Titre_Emission>"_s, {}, u"La matinale.mp3"_s},
        {"episode title", u"<Titre_Article>"_s, {}, u"Le titre.mp3"_s},
        {"order", u"<Ordre_Article>"_s, {}, u"00009.mp3"_s},
        {"argument first", u"<Id_Article>"_s, {.articleId = u"ART00345"_s}, u"ART00345.mp3"_s},
        {"labels have no page", u"<Lib_TK><Lib_Categorie>"_s, {}, u".mp3"_s},
    };
    check(cases);
}

TEST_F(NomFichierSonTest, DatePicturesWriteTheMoment) {
    // Whether m means month or minutes depends on the code before it. In hh-dd-mm the day stands
    // between, so mm is the month 01; in hhTmm the T is plain text and mm is still the minutes 05.
    // Single letters drop the leading zero: h:m:s gives 14:5:9, and its colons stay because they
    // belong to the pattern, not to an inserted value.
    const NameCase cases[] = {
        {"month between dashes", u"<yyyy-mm-dd>"_s, {}, u"2024-01-31.mp3"_s},
        {"no leading zeros", u"<h:m:s>"_s, {}, u"14:5:9.mp3"_s},
        {"n is the minutes", u"<HHnn>"_s, {}, u"1405.mp3"_s},
        {"a code between hour and mm: the month", u"<hh-dd-mm>"_s, {}, u"14-31-01.mp3"_s},
        {"a letter between hour and mm: the minutes", u"<hhTmm>"_s, {}, u"14T05.mp3"_s},
        {"two-digit year and seconds", u"<yy.ss>"_s, {}, u"24.09.mp3"_s},
        {"date separators kept", u"<dd/MM/yyyy>"_s, {}, u"31/01/2024.mp3"_s},
        {"empty field", u"a<>b"_s, {}, u"ab.mp3"_s},
    };
    check(cases);
}

TEST_F(NomFichierSonTest, InsertedValuesCannotLeaveTheFolderNorOpenFields) {
    // Each refused character in a value becomes one underscore and a double point shrinks to one,
    // so ..\..\etc gives ._._etc. Signs brought in by a value never act as a field:
    // <Titre_Emission> given as its own title ends as _Titre_Emission_ instead of being replaced
    // again. The pattern's own text is not cleaned, which keeps folders written in it.
    const NameCase cases[] = {
        {"characters refused in names",
         u"<Titre_Article>"_s,
         {.articleLib = u"a/b\\c:d*e?f\"g<h>i|j"_s},
         u"a_b_c_d_e_f_g_h_i_j.mp3"_s},
        {"parent folders", u"<Lib_TK>"_s, {.libTK = u"..\\..\\etc"_s}, u"._._etc.mp3"_s},
        {"control characters",
         u"<Lib_Categorie>"_s,
         {.categoryLabel = u"a\tb\nc"_s},
         u"a_b_c.mp3"_s},
        {"a title holding its own field",
         u"<Titre_Emission>"_s,
         {.emissionLib = u"<Titre_Emission>"_s},
         u"_Titre_Emission_.mp3"_s},
        {"two values holding each other's field",
         u"<Id_Emission><Id_Article>"_s,
         {.emissionId = u"<Id_Article>"_s, .articleId = u"<Id_Emission>"_s},
         u"_Id_Article__Id_Emission_.mp3"_s},
        {"an opening sign in a value",
         u"<Titre_Article>_<yyyy>"_s,
         {.articleLib = u"A<B"_s},
         u"A_B_2024.mp3"_s},
        {"the pattern's own text stays", u"..\\a/b<yyyy>"_s, {}, u"..\\a/b2024.mp3"_s},
    };
    check(cases);
    // With no argument given, the title comes from the box, and it goes through the same
    // replacement as an argument.
    main->TexteArticle[article::texte::Titre]->setText(u"..\\..\\x"_s);
    EXPECT_EQ(soundName(u"<Titre_Article>"_s), u"._._x.mp3"_s) << "page values are cleaned too";
}

TEST_F(NomFichierSonTest, TheUploadFormatGivesTheExtension) {
    // The fixture starts on mp3, so the format has to change before the names are built.
    setFormat(u"ogg"_s);
    // The extension is compared with the chosen format, not with a list of sound types: x.mp3
    // becomes x.mp3.ogg, while x.OGG already fits and keeps its capitals.
    const NameCase cases[] = {
        {"empty pattern", QString(), {}, u".ogg"_s},
        {"own extension", u"x.OGG"_s, {}, u"x.OGG"_s},
        {"mp3 is not ogg", u"x.mp3"_s, {}, u"x.mp3.ogg"_s},
    };
    check(cases);
}
