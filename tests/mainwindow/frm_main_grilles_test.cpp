/*
 * Checks what the main window does when a row is clicked in its show or episode grid while that
 * grid's page may hold unsaved changes. The fixture scripts the answer to the question, stubs the
 * save and watches the row display; each adds a line to events, so a test compares one ordered
 * list. Index 0 stands for the show grid and its flag, index 1 for the episode grid and its own.
 * Both flags are static members of Frm_Main and outlive a test, so the fixture resets them before
 * each one.
 */
#include <QCoreApplication>
#include <optional>

#include <gtest/gtest.h>

#include "common/lib_public_globals.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// Used as the window title and again in ask(), because the question must carry the window's
// caption as its own title.
const QString kCaption = u"Tarvik: Feedmill - essai"_s;

// The questions, saves and row displays of the two grids, in order. The save stands in for the
// record window's: when it succeeds it clears the flag of the page it saved.
class RowChoiceTest : public testsupport::TestSiteFixture {
protected:
    testsupport::SeamGuards seams;

    void SetUp() override {
        // Windows that read their folders start from a program folder of this site.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        main = Frm_Main::instance();
        main->setWindowTitle(kCaption);
        // With three shows and two episodes, rows 3 and 2 are the last valid ones, so clicks on
        // rows 4 and 3 fall below the data.
        main->fpSpreadEmission->setRowCount(3);
        main->fpSpreadArticle->setRowCount(2);
        // Rows of empty cells: a row shown empties the page's code box.
        main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
        main->TexteArticle[article::texte::Code]->setText(u"ART00007"_s);
        // Filling the pages marks them; the tests start from unmarked pages.
        Frm_Main::PbBEmissionModifiee = false;
        Frm_Main::PbBArticleModifie = false;
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            events << u"ask %1 %2: %3"_s.arg(r.buttons).arg(r.title, r.prompt);
            return answer;
        });
        // The line is added before the outcome is applied, so a failed save is recorded too. A
        // failure leaves the flag set, and the click must then stop without showing the row.
        saves.emplace([this](int16_t zone, int16_t idx, const QString& code) {
            events << u"save %1 %2 [%3]"_s.arg(zone).arg(idx).arg(code);
            if (saveSucceeds) {
                flag(idx) = false;
            }
            return saveSucceeds;
        });
        // Reads the grid's own flag at the moment of display. A row shown while its page is still
        // marked gives modifiée=1, which does not match shown().
        shows.emplace([this](int16_t idx, int32_t row, const QString& caller) {
            events << show(idx, row, caller, flag(idx));
        });
    }
    void TearDown() override {
        shows.reset();
        saves.reset();
    }

    // Returns a reference, so the save stub can clear the flag through it. An index other than 0
    // selects the episode flag.
    static bool& flag(int16_t idx) {
        return idx == 0 ? Frm_Main::PbBEmissionModifiee : Frm_Main::PbBArticleModifie;
    }
    void click(int16_t grille, int32_t row) {
        if (grille == 0) {
            main->fpSpreadEmission_Click(1, row);
        } else {
            main->fpSpreadArticle_Click(1, row);
        }
    }
    static QString ask(int16_t idx) {
        return u"ask 35 "_s + kCaption + u": Voulez-vous enregistrer les changements sur "_s +
               (idx == 0 ? u"l'émission ?"_s : u"l'article ?"_s);
    }
    static QString show(int16_t idx, int32_t row, const QString& caller, bool changed) {
        return u"show %1 %2 %3 modifiée=%4"_s.arg(idx).arg(row).arg(caller).arg(changed);
    }
    // The line expected for a display caused by a click: shown(0, 2) gives "show 0 2
    // Frm_Main:fpSpreadEmission_Click modifiée=0".
    static QString shown(int16_t idx, int32_t row) {
        return show(idx, row,
                    idx == 0 ? u"Frm_Main:fpSpreadEmission_Click"_s
                             : u"Frm_Main:fpSpreadArticle_Click"_s,
                    false);
    }
    static QString saved(int16_t idx, const QString& code) {
        return u"save 0 %1 [%2]"_s.arg(idx).arg(code);
    }

    Frm_Main* main = nullptr;
    QStringList events;
    // Cancel is the default, so a question that a test did not expect keeps the row from being
    // shown and appears in events.
    int32_t answer = mb::vbCancel;
    bool saveSucceeds = true;
    std::optional<FrmDetailDonnees::MenuSaveStub::Guard> saves;
    std::optional<Frm_Main::AfficherDetailDonneesObserver::Guard> shows;
};

TEST_F(RowChoiceTest, EachAnswerAndEachKindOfRow) {
    struct Case {
        const char* name;
        int16_t grille;
        bool showModified;
        bool episodeModified;
        QString code; // the page's record code
        int32_t answer;
        bool saveSucceeds;
        int32_t row;
        QStringList expected;
        bool showAfter;
        bool episodeAfter;
    };
    // The answers are picked so that a wrong path shows. Where the clicked grid's flag is clear
    // the answer is cancel, so a needless question would also stop the display. Where the row is
    // invalid the page is marked and the answer is no, so accepting the click would add a question
    // and a display and clear the flag. After a no the display must still report modifiée=0,
    // although no save ran to clear the flag: the click has to clear it first.
    const Case kCases[] = {
        {"flag clear",
         0,
         false,
         false,
         u"POD00001"_s,
         mb::vbCancel,
         true,
         2,
         {shown(0, 2)},
         false,
         false},
        {"yes with a code",
         0,
         true,
         false,
         u"POD00001"_s,
         mb::vbYes,
         true,
         2,
         {ask(0), saved(0, u"POD00001"_s), shown(0, 2)},
         false,
         false},
        {"yes with an empty code",
         1,
         false,
         true,
         QString(),
         mb::vbYes,
         true,
         1,
         {ask(1), saved(1, QString()), shown(1, 1)},
         false,
         false},
        {"no on shows",
         0,
         true,
         false,
         u"POD00001"_s,
         mb::vbNo,
         true,
         3,
         {ask(0), shown(0, 3)},
         false,
         false},
        {"no on episodes",
         1,
         false,
         true,
         u"ART00007"_s,
         mb::vbNo,
         true,
         2,
         {ask(1), shown(1, 2)},
         false,
         false},
        {"cancel", 1, false, true, u"ART00007"_s, mb::vbCancel, true, 1, {ask(1)}, false, true},
        {"failed save",
         0,
         true,
         false,
         u"POD00001"_s,
         mb::vbYes,
         false,
         2,
         {ask(0), saved(0, u"POD00001"_s)},
         true,
         false},
        {"header row", 0, true, false, u"POD00001"_s, mb::vbNo, true, 0, {}, true, false},
        {"below the last show", 0, true, false, u"POD00001"_s, mb::vbNo, true, 4, {}, true, false},
        {"below the last episode",
         1,
         false,
         true,
         u"ART00007"_s,
         mb::vbNo,
         true,
         3,
         {},
         false,
         true},
        {"show grid leaves episode changes alone",
         0,
         false,
         true,
         u"POD00001"_s,
         mb::vbCancel,
         true,
         1,
         {shown(0, 1)},
         false,
         true},
        {"episode grid leaves show changes alone",
         1,
         true,
         false,
         u"ART00007"_s,
         mb::vbCancel,
         true,
         2,
         {shown(1, 2)},
         true,
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        events.clear();
        (c.grille == 0 ? main->TexteEmission[emission::texte::Code]
                       : main->TexteArticle[article::texte::Code])
            ->setText(c.code);
        // Set after the code box, because changing its text marks the page and would overwrite a
        // flag meant to start as false.
        Frm_Main::PbBEmissionModifiee = c.showModified;
        Frm_Main::PbBArticleModifie = c.episodeModified;
        answer = c.answer;
        saveSucceeds = c.saveSucceeds;
        click(c.grille, c.row);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(Frm_Main::PbBEmissionModifiee, c.showAfter);
        EXPECT_EQ(Frm_Main::PbBArticleModifie, c.episodeAfter);
        // The page keeps its record code until a row is shown, which brings the row's (empty)
        // code: the save does not write the page's code box.
        const bool rowShown = !c.expected.isEmpty() && c.expected.last().startsWith(u"show"_s);
        // rowShown tests isEmpty() before last(), which needs a non-empty list. A click that was
        // refused ends with a question or a save, or leaves no event.
        EXPECT_EQ((c.grille == 0 ? main->TexteEmission[emission::texte::Code]
                                 : main->TexteArticle[article::texte::Code])
                      ->text(),
                  rowShown ? QString() : c.code);
    }
}

TEST_F(RowChoiceTest, TheQuestionComesBackAtEveryClickWhileChangesArePending) {
    // A click in the grid itself reaches the row choice.
    emit main->fpSpreadEmission->clicked(3, 2);
    EXPECT_EQ(events, QStringList{shown(0, 2)});

    // The page is edited; the row already shown asks too, and a cancel changes nothing.
    events.clear();
    Frm_Main::PbBEmissionModifiee = true;
    answer = mb::vbCancel;
    emit main->fpSpreadEmission->clicked(1, 2);
    emit main->fpSpreadEmission->clicked(1, 2);
    // No gives up the pending changes, so the third click asks once more and then displays row 2
    // again, although it was already the current row.
    answer = mb::vbNo;
    emit main->fpSpreadEmission->clicked(1, 2);
    EXPECT_EQ(events, (QStringList{ask(0), ask(0), ask(0), shown(0, 2)}));

    // The episode grid is wired the same way, header row ignored.
    events.clear();
    // Row 0 adds nothing, so the single expected line comes from the second click, which shows its
    // row without a question because the episode flag is clear.
    emit main->fpSpreadArticle->clicked(2, 0);
    emit main->fpSpreadArticle->clicked(2, 2);
    EXPECT_EQ(events, QStringList{shown(1, 2)});
}

} // namespace
