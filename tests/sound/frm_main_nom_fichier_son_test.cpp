/*
 * Checks how DetermineNomFichierSon turns a naming pattern into a sound file name. The fixture
 * starts the program, selects mp3 as the podcast format and puts a code in the article's text box;
 * nom() then calls the function with a fixed date and fixed codes, and a table of patterns is
 * compared with the exact names expected. Format and text box must be set before the call, since
 * the extension and the fallback article code come from them.
 */
#include <gtest/gtest.h>

#include "../records/started_program.h"
#include "common/date_vb.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/text_box.h"

namespace {

using namespace Qt::StringLiterals;

class NomFichierSon : public recordstest::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        auto* format = FrmSetup::instance()->ComboPodcastSonFormat;
        format->setListIndex(format->findText(u"mp3"_s));
        // Used for the article code when the caller passes an empty one; a single space counts as
        // a code and is kept, so that case gives a name made of a space and the extension.
        main->TexteArticle[0]->setText(u"ART00007"_s);
    }
    QString nom(const QString& motif, const QString& articleId = QString(),
                const QString& articleLib = QString(), const QString& libTK = QString()) const {
        // Day 31 cannot pass for a month, and the one-digit month and minute show the zero
        // padding, as in 31012024 and 14-05.
        const common::DateVb quand = *common::DateVb::fromParts(2024, 1, 31, 14, 5, 9);
        return main->DetermineNomFichierSon(motif, quand, libTK, QString(), u"POD00012"_s,
                                            QString(), articleId, articleLib, u"00003"_s);
    }
};

TEST_F(NomFichierSon, PatternsGiveTheirNames) {
    const struct {
        QString motif;
        QString articleId;
        QString articleLib;
        QString libTK;
        QString out;
    } kCases[] = {
        {u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s,
         u"ART00345"_s,
         {},
         {},
         u"POD00012_ART00345_20240131.mp3"_s},
        {u"<ddMMYYYY>_<Lib_TK>"_s, {}, {}, u"Journal de 7h"_s, u"31012024_Journal de 7h.mp3"_s},
        {u"<ddMMYYYY>_<Lib_TK>"_s, {}, {}, {}, u"31012024_.mp3"_s},
        {u"<yyyy-MM-dd-hh-mm>"_s, {}, {}, {}, u"2024-01-31-14-05.mp3"_s},
        {u"<dd-MM-yyyy>_<ordre_article>"_s, {}, {}, {}, u"31-01-2024_00003.mp3"_s},
        {u"<ID_ARTICLE>-<id_article>"_s, {}, {}, {}, u"ART00007-ART00007.mp3"_s},
        {u"<Id_Article>"_s, u" "_s, {}, {}, u" .mp3"_s},
        {u"Chronique.MP3"_s, {}, {}, {}, u"Chronique.MP3"_s},
        {u"Chronique.wav"_s, {}, {}, {}, u"Chronique.wav.mp3"_s},
        {u"Chronique<yyyy"_s, {}, {}, {}, u"Chronique<yyyy.mp3"_s},
        {u"a>b<yyyy>"_s, {}, {}, {}, u"a>b2024.mp3"_s},
        {QString(), {}, {}, {}, u".mp3"_s},
        // Inserted values are cleaned of what a file name cannot hold and never read again.
        {u"<Titre_Article>"_s, {}, u"Rock & Roll"_s, {}, u"Rock & Roll.mp3"_s},
        {u"<Titre_Article>"_s,
         {},
         u"..\\..\\a/b:c*d?e\"f<Id_Article>|g"_s,
         {},
         u".abcdefId_Articleg.mp3"_s},
        {u"<Titre_Article>_<Id_Article>"_s,
         {},
         u"<Titre_Article>"_s,
         {},
         u"Titre_Article_ART00007.mp3"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.motif.toStdString());
        EXPECT_EQ(nom(c.motif, c.articleId, c.articleLib, c.libTK), c.out);
    }
}

} // namespace
