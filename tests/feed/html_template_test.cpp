// The HTML view's rules on a feed record in memory, without a started program: the template
// form's placeholders, marker and escaping, the templates' bytes and the missing ones, and what
// an HTML parser reads back from both forms.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <array>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "feed/html_page.h"
#include "feed/html_template.h"
#include "feed/placeholders.h"
#include "feed_fixture.h"
#include "qt_print.h"
#include "test_site.h"

namespace feedtest {
namespace {

using namespace std::string_literals;

// A show of two episodes, as the loader leaves it.
std::unique_ptr<TFlux> twoEpisodes() {
    // NbArticles says how many entries of Articles count, so a test that adds episodes must raise
    // it too. The second episode has no link and no sound file, which lets the pages meet empty
    // values.
    auto x = std::make_unique<TFlux>();
    x->Titre = u"Le café"_s;
    x->Lien = u"http://radio.example/"_s;
    x->Description = u"Desc & co"_s;
    x->Image.FichierLocal = u"C:\\Images\\logo.jpg"_s;
    x->NbArticles = 2;
    x->Articles[0].Titre = u"L'un"_s;
    x->Articles[0].Lien = u"http://radio.example/1"_s;
    x->Articles[0].FichierLocal = u"C:\\Sons\\un.mp3"_s;
    x->Articles[0].LienPermanent = u"False"_s;
    x->Articles[1].Titre = u"Deux"_s;
    x->Articles[1].LienPermanent = u"False"_s;
    return x;
}

// Fixes the two placeholder columns and returns the page's lines, so that tests compare text
// before it becomes bytes with line ends. A test that needs another column calls templatePage
// itself.
QStringList page(const TFlux& x, const feed::HtmlInputs& in, const feed::HtmlTemplates& t) {
    return feed::templatePage(x, in, t, kShowColumn, kEpisodeColumn).lines();
}

TEST(HtmlTemplate, EachPlaceholderTakesTheValueOfItsOwnRow) {
    auto x = twoEpisodes();
    // Pairs a placeholder with the member it must show. The loop below stores a text naming the
    // placeholder, such as "value of @XmlLink@", so a row wired to another member gives a text
    // that names the wrong one.
    const std::map<QString, QString TFlux::*> kShowFields = {
        {u"@XmlEmission@"_s, &TFlux::Titre},          {u"@XmlSubject@"_s, &TFlux::Sujet},
        {u"@XmlDescription@"_s, &TFlux::Description}, {u"@XmlLink@"_s, &TFlux::Lien},
        {u"@XmlPubDate@"_s, &TFlux::PubDate},         {u"@XmlWebMaster@"_s, &TFlux::WebMaster},
        {u"@XmlCopyright@"_s, &TFlux::Copyright},     {u"@XmlEditor@"_s, &TFlux::Editeur},
        {u"@XmlCategory@"_s, &TFlux::Categorie},      {u"@XmlCategoryDomain@"_s, &TFlux::Domaine},
        {u"@XmlLanguage@"_s, &TFlux::Langue},         {u"@XmlJournalist@"_s, &TFlux::Journaliste},
    };
    for (const auto& [text, field] : kShowFields) {
        x.get()->*field = u"value of "_s + text;
    }
    const std::map<QString, QString TFluxImage::*> kImageFields = {
        {u"@XmlImageTitle@"_s, &TFluxImage::Titre},
        {u"@XmlImageDescription@"_s, &TFluxImage::Description},
        {u"@XmlImageLink@"_s, &TFluxImage::Lien},
        {u"@XmlImageURL@"_s, &TFluxImage::URL},
        {u"@XmlImageWidth@"_s, &TFluxImage::Largeur},
        {u"@XmlImageHeight@"_s, &TFluxImage::Hauteur},
    };
    for (const auto& [text, field] : kImageFields) {
        x->Image.*field = u"value of "_s + text;
    }
    // A default context is view mode, in which the image placeholder gives the local path; the
    // episode half of the test uses upload mode.
    const feed::PlaceholderContext view;
    const auto showValues = feed::placeholderValues(feed::kShowPlaceholders, *x, view);
    for (size_t r = 0; r < feed::kShowPlaceholders.size(); ++r) {
        const QString text = QString::fromUtf16(feed::kShowPlaceholders[r].text);
        SCOPED_TRACE(text.toStdString());
        // Rows found in neither map have no member of the same meaning to fill; they are checked
        // by name further down.
        if (kShowFields.contains(text) || kImageFields.contains(text)) {
            EXPECT_EQ(showValues[r], u"value of "_s + text);
        }
    }
    // Returns "?" for a text the table doesn't hold, which keeps an absent row apart from a row
    // whose value is empty, as the marker's is.
    const auto valueOf = [&](const char16_t* text) {
        for (size_t r = 0; r < feed::kShowPlaceholders.size(); ++r) {
            if (QStringView(feed::kShowPlaceholders[r].text) == QStringView(text)) {
                return showValues[r];
            }
        }
        return u"?"_s;
    };
    EXPECT_EQ(valueOf(u"@XmlExplorerTitle@"), u"Tarvik: Visualisation du flux"_s);
    EXPECT_EQ(valueOf(u"@XmlEncodage@"), u"UTF-8"_s);
    EXPECT_EQ(valueOf(u"@XmlImage@"), u"C:\\Images\\logo.jpg"_s);
    EXPECT_EQ(valueOf(u"@XmlArticles@"), QString()) << "the marker has no value";
    // 12 show fields, 6 image fields and the 4 rows checked by name make 22. A row added to the
    // table breaks this sum until the test covers it.
    EXPECT_EQ(kShowFields.size() + kImageFields.size() + 4, feed::kShowPlaceholders.size());
    EXPECT_EQ(QStringView(feed::kShowPlaceholders[feed::kItemsMarkerRow].text),
              QStringView(u"@XmlArticles@"));

    // The episode table reuses texts of the show table, @XmlLink@ and @XmlDescription@ among them,
    // but reads them from the article, so it needs a map of its own.
    TFluxArticle& a = x->Articles[0];
    const std::map<QString, QString TFluxArticle::*> kEpisodeFields = {
        {u"@XmlTitle@"_s, &TFluxArticle::Titre},
        {u"@XmlSubject@"_s, &TFluxArticle::Sujet},
        {u"@XmlDescription@"_s, &TFluxArticle::Description},
        {u"@XmlLink@"_s, &TFluxArticle::Lien},
        {u"@XmlPubDate@"_s, &TFluxArticle::PubDate},
        {u"@XmlURLName@"_s, &TFluxArticle::NomURL},
        {u"@XmlAuthor@"_s, &TFluxArticle::Auteur},
        {u"@XmlURL@"_s, &TFluxArticle::URL},
        {u"@XmlSoundType@"_s, &TFluxArticle::IdxType},
        {u"@XmlSoundFormat@"_s, &TFluxArticle::FormatSon},
        {u"@XmlSoundFrequency@"_s, &TFluxArticle::FrequenceSon},
        {u"@XmlBitRate@"_s, &TFluxArticle::BitRate},
        {u"@XmlComment@"_s, &TFluxArticle::Commentaires},
        {u"@XmlSource@"_s, &TFluxArticle::Source},
        {u"@XmlCategory@"_s, &TFluxArticle::Categorie},
        {u"@XmlCategoryDomain@"_s, &TFluxArticle::Domaine},
        {u"@XmlPermanentLink@"_s, &TFluxArticle::LienPermanent},
        {u"@XmlGUID@"_s, &TFluxArticle::GUID},
        {u"@XmlJournalist@"_s, &TFluxArticle::Journaliste},
    };
    for (const auto& [text, field] : kEpisodeFields) {
        a.*field = u"value of "_s + text;
    }
    const feed::PlaceholderContext upload{.upload = true, .remoteFolder = u"/podcast/"_s};
    const auto values = feed::placeholderValues(feed::kEpisodePlaceholders, a, upload);
    for (size_t r = 0; r < feed::kEpisodePlaceholders.size(); ++r) {
        const QString text = QString::fromUtf16(feed::kEpisodePlaceholders[r].text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(values[r],
                  kEpisodeFields.contains(text) ? u"value of "_s + text : u"/podcast/un.mp3"_s);
    }
    // 19 mapped rows and the sound file's row make 20, so a new episode row must be added here as
    // well.
    EXPECT_EQ(kEpisodeFields.size() + 1, feed::kEpisodePlaceholders.size());
}

// Placeholders are found whatever their case, every occurrence, row 0 first; a value put in is
// never looked into; blank placeholders and rows past the last are passed over.
TEST(HtmlTemplate, PlaceholdersOfALine) {
    // The value of @A@ itself contains @C@: a second pass over the result would turn <@C@> into
    // <c>. The blank row would match the two spaces of the fifth case if it were searched for.
    const std::array<QString, 4> placeholders{u"@A@"_s, u"  "_s, u"@AB@"_s, u"@C@"_s};
    const std::array<QString, 4> values{u"<@C@>"_s, u"blank"_s, u"ab"_s, u"c"_s};
    // lastRow is inclusive: with 2, row 3 is left out and @C@ stays in the line. In "@@A@@" the
    // match begins at the second @, so the outer two remain around the value.
    const struct {
        QString line;
        int lastRow;
        QString out;
    } kCases[] = {
        {u"no placeholder"_s, 3, u"no placeholder"_s},
        {u"@a@ and @A@"_s, 3, u"<@C@> and <@C@>"_s},
        {u"@AB@@C@"_s, 3, u"abc"_s},
        {u"@C@ stays"_s, 2, u"@C@ stays"_s},
        {u"@A@  @C@"_s, 3, u"<@C@>  c"_s},
        {u"@@A@@"_s, 3, u"@<@C@>@"_s},
        {QString(), 3, QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(feed::renderTemplateLine(c.line, placeholders, c.lastRow, values), c.out);
    }
}

TEST(HtmlTemplate, TemplateFormWithItemsAtTheMarker) {
    auto x = twoEpisodes();
    const QString item = u"C:\\Modeles\\item.html"_s;
    // Both episodes name the same template, which the map below holds once under that name.
    x->Articles[0].FluxSpecifique = item;
    x->Articles[1].FluxSpecifique = item;
    x->Articles[1].LienPermanent = u"True"_s;
    // The title carries a placeholder's text and markup, to show that neither acts once the title
    // has been put into the page.
    x->Titre = u"Rock @XmlLink@ & <b>"_s;
    feed::HtmlTemplates t{.show = {u"<h1>@xmlemission@</h1>"_s, u"@XmlLink@|@XmlEmission@"_s,
                                   u"<ul>@XmlArticles@</ul>"_s, u"@XmlImage@"_s},
                          .items = {{item, {u"<li>@XmlTitle@ @XmlPermanentLink@</li>"_s}}}};
    // Four template lines give seven, because the marker's line is split around the two items.
    // Punctuation and spaces from values become decimal references: @ is &#64; and a space &#32;,
    // so @XmlLink@ in the title stays text. The template's own characters are copied as they are.
    EXPECT_EQ(page(*x, {}, t),
              (QStringList{u"<h1>Rock&#32;&#64;XmlLink&#64;&#32;&#38;&#32;&#60;b&#62;</h1>"_s,
                           u"http&#58;&#47;&#47;radio&#46;example&#47;|"
                           "Rock&#32;&#64;XmlLink&#64;&#32;&#38;&#32;&#60;b&#62;"_s,
                           u"<ul>"_s, u"<li>L&#39;un False</li>"_s, u"<li>Deux True</li>"_s,
                           u"</ul>"_s, u"C&#58;&#92;Images&#92;logo&#46;jpg"_s}));

    // Upload mode with no image file name: the remote folder alone. An item without template is
    // passed over.
    x->Image.FichierLocal.clear();
    // An empty name has no entry in the items map, so this episode drops out while the page is
    // still built.
    x->Articles[0].FluxSpecifique.clear();
    const feed::HtmlInputs upload{.upload = true, .remoteFolder = u"/podcast/"_s};
    // Skips the heading, the link line and the opening <ul>, which these changes don't touch.
    EXPECT_EQ(page(*x, upload, t).mid(3),
              (QStringList{u"<li>Deux True</li>"_s, u"</ul>"_s, u"&#47;podcast&#47;"_s}));
}

// The marker line: its text before the marker as a line when not blank, the items' lines, then
// the rest; a blank marker in the table leaves the line as any other.
TEST(HtmlTemplate, MarkerLines) {
    auto x = twoEpisodes();
    const QString item = u"i"_s;
    x->Articles[0].FluxSpecifique = item;
    x->Articles[1].FluxSpecifique = item;
    // Holds just the item template; each case below copies it and adds its own show line.
    const feed::HtmlTemplates items{.items = {{item, {u"*@XmlTitle@"_s}}}};
    const QStringList both{u"*L&#39;un"_s, u"*Deux"_s};
    // The text after a marker is handled as a line again, so a second marker lists the items a
    // second time. With spaces alone around the marker no extra lines appear. In "Le&#32;café "
    // the reference comes from the title, and the plain space at the end from the template.
    const struct {
        QString line;
        QStringList out;
    } kCases[] = {
        {u"@XmlArticles@"_s, both},
        {u"  @xmlarticles@  "_s, both},
        {u"a@XmlArticles@b"_s, QStringList{u"a"_s} + both + QStringList{u"b"_s}},
        {u"@XmlEmission@ @XmlArticles@|@XmlArticles@"_s,
         QStringList{u"Le&#32;café "_s} + both + QStringList{u"|"_s} + both},
        {u"no marker @XmlEmission@"_s, {u"no marker Le&#32;café"_s}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line.toStdString());
        feed::HtmlTemplates t = items;
        t.show = {c.line};
        EXPECT_EQ(page(*x, {}, t), c.out);
    }
    Column noMarker = kShowColumn;
    // With its row blank, the marker is neither split on nor replaced by an empty value: its text
    // stays in the line while @XmlEmission@ is still filled in.
    noMarker[feed::kItemsMarkerRow] = u" "_s;
    feed::HtmlTemplates t = items;
    t.show = {u"<ul>@XmlArticles@ @XmlEmission@</ul>"_s};
    EXPECT_EQ(feed::templatePage(*x, {}, t, noMarker, kEpisodeColumn).lines(),
              QStringList{u"<ul>@XmlArticles@ Le&#32;café</ul>"_s});
}

// Without placeholders a template is copied line for line, each line read on its own: UTF-8
// kept, a line that is not UTF-8 read as Windows-1252, a leading byte-order mark dropped; lines
// end at CR LF, CR or LF. UTF-16 is refused, with or without its mark.
TEST(HtmlTemplate, TemplateBytes) {
    // The expected text is either a list of lines or a fault, so one table covers both outcomes.
    // In the case of cut sequences, E2 82 lacks its third byte, ED A0 80 is a surrogate, F4 90 80
    // 80 lies past U+10FFFF and C0 AF is an overlong form; their bytes are read singly, while the
    // final C3 A9 is still é. The UTF-16 inputs give their length because a QByteArray made from a
    // bare literal ends at the first zero byte.
    const struct {
        const char* name;
        QByteArray bytes;
        feed::TemplateText text;
    } kCases[] = {
        {"Windows-1252", "<p>caf\xE9</p>\r\n\r\nfin\r\n",
         QStringList{u"<p>café</p>"_s, QString(), u"fin"_s}},
        {"UTF-8", "<p>caf\xC3\xA9 \xE2\x82\xAC</p>\r\n", QStringList{u"<p>café €</p>"_s}},
        {"a byte of Windows-1252 alone", "<p>\x80</p>", QStringList{u"<p>€</p>"_s}},
        {"one Latin-1 line in UTF-8",
         "<h1>Matin \xE2\x80\x94 \xC3\xA9t\xC3\xA9</h1>\r\n<p>Caf\xE9 cr\xE8me</p>\r\n"
         "<p>\xE2\x80\x94 fin</p>\r\n",
         QStringList{u"<h1>Matin — été</h1>"_s, u"<p>Café crème</p>"_s, u"<p>— fin</p>"_s}},
        {"a byte-order mark", "\xEF\xBB\xBF<!DOCTYPE html>\r\n<p>\xC3\xA9t\xC3\xA9</p>\r\n",
         QStringList{u"<!DOCTYPE html>"_s, u"<p>été</p>"_s}},
        {"a byte-order mark and a Latin-1 line", "\xEF\xBB\xBF<p>\xE9t\xE9</p>\n<p>\xC3\xA9</p>",
         QStringList{u"<p>été</p>"_s, u"<p>é</p>"_s}},
        {"UTF-8 text and a Windows-1252 byte on one line",
         "<p>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \x80 caf\xE9 \xF0\x9F\x8E\xB5</p>",
         QStringList{u"<p>été € € café 🎵</p>"_s}},
        {"sequences cut short or out of range read byte by byte",
         "\xE9\xC3 \xE2\x82 \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF \xC3\xA9",
         QStringList{u"éÃ â‚ í\u00A0€ ô\u0090€€ À¯ é"_s}},
        {"line ends", "a\rb\nc\r\n", QStringList{u"a"_s, u"b"_s, u"c"_s}},
        {"an empty last line", "a\n\n", QStringList{u"a"_s, QString()}},
        {"nothing", "", QStringList{}},
        {"UTF-16 little-endian", QByteArray("\xFF\xFE<\0p\0>\0", 8), feed::TemplateFault::Utf16},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0<\0p\0>", 8), feed::TemplateFault::Utf16},
        {"UTF-16 without its mark", QByteArray("<\0p\0>\0\r\0\n\0", 10),
         feed::TemplateFault::Utf16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const feed::TemplateText text = feed::templateLines(c.bytes);
        EXPECT_EQ(text, c.text);
        // A refused text holds a fault instead of lines, and get_if then gives null.
        if (const auto* lines = std::get_if<QStringList>(&text)) {
            for (const QString& line : *lines) {
                // The mark could survive in two forms: as U+FEFF when its line is read as UTF-8,
                // or as ï»¿ when that line falls back to Windows-1252. Both are looked for, since
                // the fallback is decided line by line.
                EXPECT_FALSE(line.contains(QChar(0xFEFF)) || line.contains(u"ï»¿"_s));
            }
        }
    }
}

// The show's template first, then each item template once in item order. Without the show's
// template there is no page, and its message says why; an item template that gives no lines is
// passed over, with the number of episodes that name it, and the others are read.
TEST(HtmlTemplate, MissingTemplates) {
    auto x = twoEpisodes();
    const QString show = u"C:\\Modeles\\b.html"_s;
    // Missing and Unreadable share the message "non trouvé", so the fault is compared as well as
    // the text. A blank name gets a message without quotes, as there is no file to name.
    const struct {
        QString show;
        feed::TemplateFault fault;
        QString message;
    } kCases[] = {
        {u"  "_s, feed::TemplateFault::Missing, u"Fichier spécifique non renseigné"_s},
        {u"C:\\Modeles\\absent.html"_s, feed::TemplateFault::Missing,
         u"Fichier spécifique 'C:\\Modeles\\absent.html' non trouvé"_s},
        {u"C:\\Modeles\\locked.html"_s, feed::TemplateFault::Unreadable,
         u"Fichier spécifique 'C:\\Modeles\\locked.html' non trouvé"_s},
        {u"C:\\Modeles\\utf16.html"_s, feed::TemplateFault::Utf16,
         u"Fichier spécifique 'C:\\Modeles\\utf16.html' en UTF-16 : enregistrez-le en UTF-8"_s},
    };
    // Keeps the names in the order they are asked for, repeats included, for the check of the
    // reading order below.
    QStringList asked;
    // The name alone decides the outcome, so no disk is needed. A blank name would get lines here,
    // which means that the Missing fault expected for it has to come from loadTemplates itself.
    const feed::TemplateReader read = [&](const QString& name) -> feed::TemplateText {
        asked << name;
        if (name.contains(u"absent"_s)) {
            return feed::TemplateFault::Missing;
        }
        if (name.contains(u"locked"_s)) {
            return feed::TemplateFault::Unreadable;
        }
        if (name.contains(u"utf16"_s)) {
            return feed::TemplateFault::Utf16;
        }
        // The show's template is just the marker, so the final page consists of the items' lines
        // and nothing else.
        return QStringList{name == show ? u"@XmlArticles@"_s : u"<li>@XmlTitle@</li>"_s};
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message.toStdString());
        x->FluxSpecifique = c.show;
        const auto loaded = feed::loadTemplates(*x, read);
        // Must stop the test when it fails: std::get on the other alternative throws.
        ASSERT_TRUE(std::holds_alternative<feed::MissingTemplate>(loaded));
        const auto& missing = std::get<feed::MissingTemplate>(loaded);
        EXPECT_EQ(missing.fault, c.fault);
        EXPECT_EQ(feed::missingTemplateMessage(missing), c.message);
    }
    EXPECT_EQ(
        feed::refusedShowTemplateIncident(
            {u"C:\\Modeles\\utf16.html"_s, feed::TemplateFault::Utf16}, u"POD00001"_s),
        u"Err: HTML template C:\\Modeles\\utf16.html: UTF-16 text refused, no page written"_s);

    // Forgets the names asked for by the refused loads above.
    asked.clear();
    x->NbArticles = 6;
    x->FluxSpecifique = show;
    // Six episodes use four templates: i.html serves episodes 0 and 2, absent-item.html 1 and 3,
    // and the last two have one each. The repeats show whether a name is read again and whether
    // its episodes are added up.
    const QString kItems[] = {
        u"C:\\Modeles\\i.html"_s,          u"C:\\Modeles\\absent-item.html"_s,
        u"C:\\Modeles\\i.html"_s,          u"C:\\Modeles\\absent-item.html"_s,
        u"C:\\Modeles\\utf16-item.html"_s, u"C:\\Modeles\\locked-item.html"_s};
    for (size_t k = 0; k < std::size(kItems); ++k) {
        x->Articles[k].Titre = u"E"_s + QString::number(k);
        x->Articles[k].FluxSpecifique = kItems[k];
    }
    const auto loaded = feed::loadTemplates(*x, read);
    ASSERT_TRUE(std::holds_alternative<feed::HtmlTemplates>(loaded));
    const auto& t = std::get<feed::HtmlTemplates>(loaded);
    EXPECT_EQ(t.show, QStringList{u"@XmlArticles@"_s});
    // Of the four names, i.html alone gives lines; the others go to passedOver and get no entry
    // here.
    EXPECT_EQ(t.items.size(), 1u);
    // A failure is remembered too: absent-item.html is asked for once although two episodes name
    // it. The order is that of first use.
    EXPECT_EQ(asked, (QStringList{show, kItems[0], kItems[1], kItems[4], kItems[5]}))
        << "each read once";
    // Expected in the order the episodes first name the templates, with the count of episodes lost
    // to each: 2, 1 and 1, which with the two shown makes six.
    const struct {
        feed::TemplateFault fault;
        int episodes;
        QString incident;
        QString message;
    } kPassedOver[] = {
        {feed::TemplateFault::Missing, 2,
         u"Err: HTML template C:\\Modeles\\absent-item.html: not found, its episodes left out of "
         "the page: 2"_s,
         u"Fichier spécifique 'C:\\Modeles\\absent-item.html' non trouvé"_s},
        {feed::TemplateFault::Utf16, 1,
         u"Err: HTML template C:\\Modeles\\utf16-item.html: UTF-16 text refused, its episodes "
         "left out of the page: 1"_s,
         u"Fichier spécifique 'C:\\Modeles\\utf16-item.html' en UTF-16 : enregistrez-le en UTF-8"_s},
        {feed::TemplateFault::Unreadable, 1,
         u"Err: HTML template C:\\Modeles\\locked-item.html: could not be read, its episodes left "
         "out of the page: 1"_s,
         u"Fichier spécifique 'C:\\Modeles\\locked-item.html' non trouvé"_s},
    };
    // The loop indexes passedOver by this table's positions, so a difference in size has to end
    // the test first.
    ASSERT_EQ(t.passedOver.size(), std::size(kPassedOver));
    for (size_t k = 0; k < std::size(kPassedOver); ++k) {
        const feed::PassedOverTemplate& passed = t.passedOver[k];
        SCOPED_TRACE(passed.name.toStdString());
        EXPECT_EQ(passed.fault, kPassedOver[k].fault);
        EXPECT_EQ(passed.episodes, kPassedOver[k].episodes);
        EXPECT_EQ(feed::passedOverIncident(passed), kPassedOver[k].incident);
        // An item template's fault gives the same wording as the show's, through the same
        // function.
        EXPECT_EQ(feed::missingTemplateMessage({passed.name, passed.fault}),
                  kPassedOver[k].message);
    }
    // The page holds the episodes whose template was read, and nothing of the others.
    const QStringList lines = feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn).lines();
    // Episodes 1, 3, 4 and 5 leave no line, not even a blank one, and the remaining two keep their
    // order.
    EXPECT_EQ(lines, (QStringList{u"<li>E0</li>"_s, u"<li>E2</li>"_s}))
        << lines.join(u'\n').toStdString();
}

// Reading real files needs the site's folders, but no started program.
class HtmlTemplateFiles : public testsupport::TestSiteFixture {};

TEST_F(HtmlTemplateFiles, ReadsATemplateFileOrSaysWhyNot) {
    // The byte E9 is é in Windows-1252 and not valid UTF-8 here, so this also shows that a file's
    // bytes go through the line by line decoding.
    site.writeFile(u"C:\\Modeles\\a.html"_s, "<p>caf\xE9</p>\r\nfin\r\n");
    EXPECT_EQ(feed::readTemplate(u"C:\\Modeles\\a.html"_s, u"Test:Html"_s),
              feed::TemplateText(QStringList{u"<p>café</p>"_s, u"fin"_s}));
    EXPECT_EQ(feed::readTemplate(u"C:\\Modeles\\absent.html"_s, u"Test:Html"_s),
              feed::TemplateText(feed::TemplateFault::Missing));
    site.writeFile(u"C:\\Modeles\\u.html"_s, QByteArray("\xFF\xFE<\0p\0>\0", 8));
    EXPECT_EQ(feed::readTemplate(u"C:\\Modeles\\u.html"_s, u"Test:Html"_s),
              feed::TemplateText(feed::TemplateFault::Utf16));
    // A folder under the template's name exists but can't be opened for reading as a file. This
    // gives Unreadable without changing permissions, which a privileged user would pass over.
    QDir().mkpath(site.native(u"C:\\Modeles\\dossier.html"_s));
    EXPECT_EQ(feed::readTemplate(u"C:\\Modeles\\dossier.html"_s, u"Test:Html"_s),
              feed::TemplateText(feed::TemplateFault::Unreadable));
}

// Writes the page to a file and runs html5lib's reading of it.
PythonResult html5lib(const feed::FeedFile& f, const QString& script) {
    // The folder is removed on return; runPython waits for the interpreter, so the page is still
    // there while it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        // The default result has exit code -1, which stops the callers at their check of the exit
        // code.
        return {};
    }
    out.write(f.bytes());
    // Closing writes out what QFile still buffers; otherwise Python could read a page cut short.
    out.close();
    // The caller's script finds the parsed tree in t. Without namespaces the element names are
    // plain, so './/script' matches. The page is opened as bytes, which leaves the choice of
    // encoding to the parser, as in a browser.
    return runPython(
        u"import sys, html5lib\n"
        "t = html5lib.parse(open(sys.argv[1], 'rb'), namespaceHTMLElements=False)\n"_s +
            script,
        {path});
}

// Titles come from the on-air system: nothing of them becomes markup.
TEST(HtmlPage, Html5libReadsTheValuesBack) {
    auto x = twoEpisodes();
    x->Titre = u"<script>x</script> café 5 €"_s;
    x->Articles[0].Lien = u"http://radio.example/?a=1&b=\"2\""_s;
    // The first link of the built-in page carries the show's title and the second leads to the
    // first episode. The script prints that address as the page has it and then percent-decoded,
    // to compare it with the stored one.
    const PythonResult r = html5lib(feed::builtInPage(*x, {.withImage = true}),
                                    u"print(len(t.findall('.//script')))\n"
                                    "print(''.join(t.findall('.//a')[0].itertext()))\n"
                                    "h = [a.get('href') for a in t.findall('.//a')][1]\n"
                                    "import urllib.parse\n"
                                    "print(h); print(urllib.parse.unquote(h))\n"_s);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The link is a valid URI: the quotes percent-encoded, the stored text once decoded.
    EXPECT_EQ(r.out, u"0\n<script>x</script> café 5 €\nhttp://radio.example/?a=1&b=%222%22\n"
                     "http://radio.example/?a=1&b=\"2\"\n"_s);
}

// Templates that put every placeholder in single- and double-quoted attributes, and the
// built-in page, in view and upload modes: html5lib finds no event attribute and no script,
// and each attribute reads back as the stored text whatever its quotes.
TEST(HtmlPage, QuotesInValuesStayInsideTheirAttributes) {
    auto x = twoEpisodes();
    const QString showTitle = u"L'été"_s;
    // The values hold single quotes, double quotes and a whole script element between them, so
    // either kind of attribute quote meets a value that would close it if put in as it stands.
    const QString itemTitle = u"x' onmouseover='alert(1)"_s;
    x->Titre = showTitle;
    x->Lien = u"http://radio.example/l'été\" onclick=\"alert(3)"_s;
    x->Articles[0].Titre = itemTitle;
    x->Articles[0].Lien = u"http://radio.example/a'b\"c"_s;
    x->Articles[1].Description = u"\"><script>alert(2)</script>"_s;
    // Declares the encoding so that the parser decodes the accents as UTF-8.
    feed::HtmlTemplates t{.show = {u"<meta charset=\"utf-8\">"_s}};
    // Covers the first 21 of the 22 show rows; the marker, which has no value, gets its own line
    // after the loop. A value is placed in both title and lang so that the script can compare the
    // two kinds of quotes with one another.
    for (int r = 0; r < 21; ++r) {
        const QString& p = kShowColumn[static_cast<size_t>(r)];
        t.show << u"<span id=\"s%1\" title='%2' lang=\"%2\">%2</span>"_s.arg(r).arg(p);
    }
    t.show << u"<ul>@XmlArticles@</ul>"_s;
    QStringList& item = t.items[u"item"_s];
    // Covers the whole episode table. The key is a class here because two episodes use the
    // template and an id would occur twice.
    for (int r = 0; r < 20; ++r) {
        const QString& p = kEpisodeColumn[static_cast<size_t>(r)];
        item << u"<i class=\"a%1\" title='%2' lang=\"%2\">%2</i>"_s.arg(r).arg(p);
    }
    x->Articles[0].FluxSpecifique = u"item"_s;
    x->Articles[1].FluxSpecifique = u"item"_s;
    // Prints the number of scripts, then the list of event attributes, then a line "key|1 or
    // 0|title" for each key, 1 meaning that title equals lang. For a repeated key the first
    // element counts, so the a lines describe episode 0; the first two results still cover the
    // whole page, including the script text in episode 1's description.
    const QString script =
        u"print(len(t.findall('.//script')))\n"
        "print([k for e in t.iter() for k in e.attrib if k.lower().startswith('on')])\n"
        "seen = set()\n"
        "for e in t.iter():\n"
        "    n = e.get('id') or e.get('class')\n"
        "    if e.get('title') is not None and n not in seen:\n"
        "        seen.add(n)\n"
        "        print(n, int(e.get('title') == e.get('lang')), e.get('title'), sep='|')\n"_s;
    for (const bool upload : {false, true}) {
        for (const bool builtIn : {false, true}) {
            SCOPED_TRACE((upload ? "upload, "s : "view, "s) + (builtIn ? "built-in" : "template"));
            const feed::HtmlInputs in{
                .upload = upload, .remoteFolder = u"/podcast/"_s, .withImage = true};
            const PythonResult r =
                html5lib(builtIn ? feed::builtInPage(*x, in)
                                 : feed::templatePage(*x, in, t, kShowColumn, kEpisodeColumn),
                         script);
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QStringList l = r.out.split(u'\n', Qt::SkipEmptyParts);
            // The next checks read l[0] and l[1], so a shorter output has to stop here.
            ASSERT_GE(l.size(), 2);
            EXPECT_EQ(l[0], u"0"_s);
            EXPECT_EQ(l[1], u"[]"_s);
            // The built-in page doesn't use the keys above, so it is checked for scripts and event
            // attributes alone.
            if (builtIn) {
                continue;
            }
            // Two summary lines, 21 show rows and 20 episode rows: 43. An empty value still prints
            // its key, so it isn't lost among the skipped empty parts.
            EXPECT_EQ(l.size(), 2 + 21 + 20);
            for (const QString& line : l.mid(2)) {
                EXPECT_EQ(line.section(u'|', 1, 1), u"1"_s) << line.toStdString();
            }
            // s1 is the row of @XmlEmission@, a0 that of @XmlTitle@ and a3 that of @XmlLink@.
            // Equal attributes alone could both be wrong, so these three are also compared with
            // the stored texts.
            EXPECT_TRUE(l.contains(u"s1|1|"_s + showTitle)) << r.out.toStdString();
            EXPECT_TRUE(l.contains(u"a0|1|"_s + itemTitle));
            // In a template the double quote of a link reads back as itself, whereas the built-in
            // page's href has it percent-encoded.
            EXPECT_TRUE(l.contains(u"a3|1|http://radio.example/a'b\"c"_s));
        }
    }
}

// Templates may put a value anywhere: in text, in an attribute without quotes or with either
// quote, in a script's string. html5lib finds no event attribute and no script but the
// template's own, each script's strings are whole (no quote closed early, no backslash before
// the closing quote), and every attribute, text and string reads back as the stored value.
TEST(HtmlPage, ValuesStayInTheirPlaceWhereverATemplatePutsThem) {
    // Each pair tries a different way out of its place: a space ends an attribute without quotes,
    // a quote ends a quoted one, the backslash of "fin\" would take away a string's closing quote,
    // and </script> ends the script whatever string it stands in. U+2028 counts as a line end in
    // the script check below.
    const struct {
        QString title;
        QString author;
    } kCases[] = {
        {u"x onmouseover=alert(1)"_s, u"a"_s},
        {u"x' onmouseover='alert(1)"_s, u"x\" onclick=\"alert(2)"_s},
        {u"fin\\"_s, u" ;alert(3);//"_s},
        {u"</script><script>alert(4)</script>"_s, u"--><!--"_s},
        {u"L'été & co <b>5 €</b>"_s, u"tab\there"_s},
        {u"ligne\u2028suite"_s, u"`${alert(6)}`"_s},
    };
    // Built from an empty record, so that the title and author of the cases are the texts that
    // vary.
    auto x = std::make_unique<TFlux>();
    x->Titre = u"x onmouseover=alert(0)"_s;
    x->NbArticles = static_cast<int16_t>(std::size(kCases));
    for (size_t k = 0; k < std::size(kCases); ++k) {
        x->Articles[k].Titre = kCases[k].title;
        x->Articles[k].Auteur = kCases[k].author;
        x->Articles[k].FluxSpecifique = u"item"_s;
    }
    const feed::HtmlTemplates t{
        .show = {u"<meta charset=utf-8><h1 title=@XmlEmission@>@XmlEmission@</h1>"_s,
                 u"<ul>@XmlArticles@</ul>"_s},
        .items = {{u"item"_s,
                   {u"<li><img alt=@XmlTitle@ src=x.png><img alt=\"@XmlTitle@\">"_s,
                    u"<img alt='@XmlTitle@'><span>@XmlTitle@</span>"_s,
                    u"<script>var t = '@XmlTitle@'; var a = \"@XmlAuthor@\";</script></li>"_s}}}};
    // A string of the script: no quote, line end or backslash inside but those of "\uXXXX".
    const QString script = uR"py(import html, json, re
string = r'''((?:[^'"\\\n\r\u2028\u2029]|\\u[0-9A-F]{4})*)'''
whole = re.compile("var t = '" + string + "'; var a = \"" + string + "\";")
h1 = t.find('.//h1')
out = {'on': [k for e in t.iter() for k in e.attrib if k.lower().startswith('on')],
       'scripts': len(t.findall('.//script')),
       'show': [h1.get('title'), ''.join(h1.itertext())], 'items': []}
for li in t.iter('li'):
    m = whole.fullmatch(li.find('script').text or '')
    out['items'].append({'alt': [i.get('alt') for i in li.findall('img')],
                         'text': ''.join(li.find('span').itertext()),
                         'script': [json.loads('"' + g + '"') for g in m.groups()] if m else None})
print(json.dumps(out))
)py"_s;
    const PythonResult r =
        html5lib(feed::templatePage(*x, {}, t, kShowColumn, kEpisodeColumn), script);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The results travel as JSON because the values contain quotes, tabs and a line separator that
    // a format of one result per line would garble.
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o[u"on"_s].toArray(), QJsonArray()) << r.out.toStdString();
    // One script per episode comes from the template, six in all; the script tags in the fourth
    // title must not add to them.
    EXPECT_EQ(o[u"scripts"_s].toInt(), static_cast<int>(std::size(kCases)));
    EXPECT_EQ(o[u"show"_s].toArray(), (QJsonArray{x->Titre, x->Titre}));
    const QJsonArray items = o[u"items"_s].toArray();
    // Stops before the loop indexes an array of another size.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(kCases))) << r.out.toStdString();
    for (size_t k = 0; k < std::size(kCases); ++k) {
        SCOPED_TRACE(kCases[k].title.toStdString());
        const QJsonObject item = items[static_cast<qsizetype>(k)].toObject();
        const QString& title = kCases[k].title;
        // The three images in template order: without quotes, double quotes, single quotes.
        EXPECT_EQ(item[u"alt"_s].toArray(), (QJsonArray{title, title, title}));
        EXPECT_EQ(item[u"text"_s].toString(), title);
        EXPECT_EQ(item[u"script"_s].toArray(), (QJsonArray{title, kCases[k].author}));
    }
}

} // namespace
} // namespace feedtest
