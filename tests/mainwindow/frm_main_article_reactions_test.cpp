// What the episode page does when its fields change, on a whole start of the program on the
// demo site (show POD00001 with three episodes, track 00000001 "La vie en rose").
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;

namespace {

// Runs on the started program and notes each detail display the window announces, as "index row
// caller", so a test can check which displays a field change set off and from where.
class ReactionsTest : public testsupport::StartedProgram {
protected:
    // A fatal failure in the base start ends this set-up too. The observer is added only after the
    // start and the boxes are cleared last, so displays and messages of the start-up do not count
    // in a test.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        shown.emplace([this](int16_t idx, int32_t row, const QString& caller) {
            affichages << u"%1 %2 %3"_s.arg(idx).arg(row).arg(caller);
        });
        questions.clear();
    }
    void TearDown() override {
        // The callback holds this fixture and writes to its list, so the guard is given up before
        // the base class tears the program down.
        shown.reset();
        testsupport::StartedProgram::TearDown();
    }
    QString texte(size_t i) const { return main->TexteArticle[i]->Text(); }
    // Whether the run of the document's first block is bold.
    static bool premierBlocGras(const QTextDocument* doc) {
        // QTextCursor::charFormat() gives the format of the character before the position, so the
        // cursor is first moved past the first character of the block.
        QTextCursor c(doc->firstBlock());
        c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat().fontWeight() == QFont::Bold;
    }

    QStringList affichages;
    std::optional<Frm_Main::AfficherDetailDonneesObserver::Guard> shown;
};

TEST_F(ReactionsTest, ShowCodeListsItsEpisodesOrEmptiesThePage) {
    // The label is expected to hold this title, typed in the show page, once the episode page is
    // given the show's code.
    main->TexteEmission[emission::texte::Titre]->setText(u"Le Journal de l'Été"_s);
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
    EXPECT_EQ(main->LabelArticleLibEmission->text(), u"Le Journal de l'Été"_s);
    EXPECT_EQ(episodes->rowCount(), 3);
    // Comparing the whole list proves that the change sets off exactly one display: index 1, row
    // 1, asked for by the text handler.
    EXPECT_EQ(affichages, QStringList{u"1 1 Frm_Main:TexteArticle_Change"_s});

    // A show without episodes: the page is emptied but for the show code.
    for (size_t i = 0; i < 4; ++i) {
        // The combos, texts and size are filled first, so that finding them empty after the change
        // of show proves they were cleared.
        main->ComboArticle[i]->setListIndex(0);
    }
    main->TexteArticle[article::texte::Code]->setText(u"ART00001"_s);
    main->TexteArticle[article::texte::TitreMorceau]->setText(u"un titre"_s);
    main->TexteArticleFichierTaille->setText(u"12 Ko"_s);
    affichages.clear();
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00099"_s);
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_TRUE(affichages.isEmpty());
    // Position 3 is the show code itself, the one text that must survive: clearing it too would
    // wipe what was just typed.
    for (size_t i = 0; i < main->TexteArticle.size(); ++i) {
        EXPECT_EQ(texte(i), i == 3 ? u"POD00099"_s : QString()) << i;
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(main->ComboArticle[i]->ListIndex(), -1) << i;
    }
    EXPECT_EQ(main->TexteArticleFichierTaille->Text(), QString());

    // A blank show code: no label, no rows.
    main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00001"_s);
    // The known show is put back just before, so there are a label and three rows for the blanks
    // to remove. Three blanks count as no code.
    main->TexteArticle[article::texte::CodeEmission]->setText(u"   "_s);
    EXPECT_EQ(main->LabelArticleLibEmission->text(), QString());
    EXPECT_EQ(episodes->rowCount(), 0);
}

// The rows run in order on the same page and each starts from the values the one before left, so
// each change must give a value that differs. During a fill only texts are exempt from marking: a
// check box marks the page even then.
TEST_F(ReactionsTest, ChangesMarkThePageButNotDuringARowFill) {
    struct Cas {
        const char* name;
        bool running;
        std::function<void()> change;
        bool marque;
    } const kCases[] = {
        {"text typed", false,
         [&] { main->TexteArticle[article::texte::Titre]->setText(u"titre"_s); }, true},
        {"text set by a row fill", true,
         [&] { main->TexteArticle[article::texte::Titre]->setText(u"autre"_s); }, false},
        {"linked title alone", false,
         [&] { main->TexteArticle[article::texte::TitreMorceau]->setText(u"t"_s); }, true},
        {"check box during a fill", true,
         [&] {
             // The episode shown at start-up may have it ticked already: the value changes.
             platform::controls::CheckBox* boite =
                 main->CheckArticle[article::coche::LienPermanent];
             boite->setValue(boite->Value() == 1 ? 0 : 1);
         },
         true},
        {"description", false,
         [&] { main->RTFArticle[article::riche::Description]->setText(u"notes"_s); }, true},
        {"combo gets a selection", false,
         [&] {
             // Picks an index other than the current one whatever the start-up left: -1 becomes 0,
             // 0 becomes 1. The next row relies on this selection when it takes it away.
             platform::controls::ComboBox* list = main->ComboArticle[article::combo::Frequence];
             list->setListIndex(list->ListIndex() == 0 ? 1 : 0);
         },
         true},
        {"combo loses its selection", false,
         [&] { main->ComboArticle[article::combo::Frequence]->setListIndex(-1); }, false},
    };
    for (const Cas& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both flags are static members, so each row sets them afresh. The mark read after the
        // change then stems from that change alone.
        Frm_Main::PbTInitDetail[1].EnCours = c.running;
        Frm_Main::PbBArticleModifie = false;
        c.change();
        EXPECT_EQ(Frm_Main::PbBArticleModifie, c.marque);
    }
    Frm_Main::PbTInitDetail[1].EnCours = false;

    // The guard: a change made while the handler runs does nothing.
    Frm_Main::PbBArticleModifie = false;
    main->PvBTexteArticleEnCours = true;
    // The fill flag is off and the text differs from the "autre" set earlier, so only the raised
    // guard can account for the missing mark.
    main->TexteArticle[article::texte::Titre]->setText(u"pendant"_s);
    main->PvBTexteArticleEnCours = false;
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
}

TEST_F(ReactionsTest, LinkedTitleBringsItsTitleAndNotes) {
    const QString notes = Lib_Public::PbSDossierBlocNotes[0];
    // The demo's track, with its notes in "Disque".
    main->TexteArticle[article::texte::CodeMorceau]->setText(u"00000001"_s);
    EXPECT_EQ(texte(article::texte::TitreMorceau), u"La vie en rose"_s);
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(),
              u"La vie en rose\nChanson d'été à la française.\n"_s);
    EXPECT_TRUE(premierBlocGras(main->RTFArticle[article::riche::Description]->document()));

    // A code of five characters is looked up with three trailing blanks, "Disque" before
    // "Artiste".
    auto& b = btr::PbTBtrBuf022;
    // The record buffer is shared, so it is blanked before the fields are set: otherwise the
    // inserted record could carry leftovers of an earlier one.
    b.image().fill(' ');
    b.setText(btr::TBtrBuf022::Code, u"JIN07   "_s);
    // The blanks around the title are there on purpose: the page is expected to show it trimmed,
    // as "Générique".
    b.setText(btr::TBtrBuf022::Titre, u"  Générique  "_s);
    QString key(64, u' ');
    btr::BTRieve(0, platform::btrieve::op::Insert, key, 0, 22, 1, u"test"_s);
    ASSERT_EQ(btr::PbIBtrStatus, 0);
    site.writeFile(notes + u"Artiste\\JIN07   .Rtf"_s, "{\\rtf1 de l'artiste}");
    main->TexteArticle[article::texte::CodeMorceau]->setText(u"JIN07"_s);
    EXPECT_EQ(texte(article::texte::TitreMorceau), u"Générique"_s);
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(), u"de l'artiste"_s);
    // This file has no RTF header and holds é as the single byte E9, so it also checks that plain
    // notes are read in the Windows character set.
    site.writeFile(notes + u"Disque\\JIN07   .Rtf"_s, "du disque \xe9t\xe9");
    // The field already holds JIN07, so another code is set in between to make the second JIN07 a
    // real change. With a file in both folders, the one in "Disque" must win.
    main->TexteArticle[article::texte::CodeMorceau]->setText(u"00000001"_s);
    main->TexteArticle[article::texte::CodeMorceau]->setText(u"JIN07"_s);
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(), u"du disque été"_s);

    // An emptied code keeps the title and the description.
    main->TexteArticle[article::texte::CodeMorceau]->setText(QString());
    EXPECT_EQ(texte(article::texte::TitreMorceau), u"Générique"_s);
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(), u"du disque été"_s);
    EXPECT_EQ(main->PvSFichierSonMorceau, QString());

    // A code that the titles do not know: no title, no notes, no message.
    main->TexteArticle[article::texte::CodeMorceau]->setText(u"99999999"_s);
    EXPECT_EQ(texte(article::texte::TitreMorceau), QString());
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(), QString());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(ReactionsTest, PublicationModeShowsTheDateControlsOnlyForAGivenDate) {
    QWidget* controles[] = {main->DTPickerArticlePublicationDate[publication::Date],
                            main->DTPickerArticlePublicationDate[publication::Heure],
                            main->TexteArticle[article::texte::PublicationGMT],
                            main->CommandArticle[article::commande::DateGMT]};
    // Counts with isHidden(), which tells whether the control itself was hidden. isVisible() would
    // also be false for a control on a tab page that is not in front.
    const auto visibles = [&] {
        int n = 0;
        for (QWidget* w : controles) {
            n += w->isHidden() ? 0 : 1;
        }
        return n;
    };
    EXPECT_EQ(visibles(),
              main->ComboArticle[article::combo::ModePublication]->ListIndex() == 0 ? 4 : 0);
    // Index 0 is reached once from 1 and once from -1, so the controls must come back after a
    // hiding by another mode as well as after a lost selection.
    for (const auto& [index, attendu] :
         {std::pair{1, 0}, std::pair{0, 4}, std::pair{2, 0}, std::pair{-1, 0}, std::pair{0, 4}}) {
        main->ComboArticle[article::combo::ModePublication]->setListIndex(index);
        EXPECT_EQ(visibles(), attendu) << index;
    }
}

} // namespace
