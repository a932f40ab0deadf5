/*
 * Drives the track picker the way the episode page uses it, on a database filled with a small
 * fixture. SetUp starts the program, replaces the categories and tracks, then loads the picker
 * again, because it must read the new categories. A test passes its user actions to openPicker,
 * which presses the page's button and runs them through a hook while the dialog is up. The results
 * are then read from PbIUserResponse, where 1 means a track was taken and 2 means none, and from
 * the code and title on the episode page.
 */
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/twips.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "demo_site.h"
#include "error_entries.h"
#include "grid_texts.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btr_constants.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/text_box.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "qt_print.h"
#include "records/frm_detail_donnees.h"
#include "records/frm_select_data.h"
#include "scripted_engine.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::FpSpread;
namespace btr = Lib_Data_BTRieve;
namespace mb = platform::win::mb;
namespace op = platform::btrieve::op;

namespace {

// Handed to the database calls made here as the name of their caller.
const QString kSource = u"FrmSelectDataTest"_s;

struct Category {
    const char16_t* code;
    const char16_t* label;
};
// The first three letters of a code decide the nature it is listed under: MUS under Musique, JIN
// under Jingle. PRE belongs to none of the five. Label order differs from code order, Chanson
// (MUS02) coming before Rock (MUS01), so the tests can tell which one sorts the list.
constexpr Category kCategories[] = {
    {u"JIN01", u"Jingles horaires"},
    {u"MUS01", u"Rock"},
    {u"MUS02", u"Chanson"},
    {u"PRE01", u"Prêt"},
};

struct Track {
    QString code;
    QString title;
    QString category;
    QString version;
};

// Rock holds more titles than the list shows at once, so a search has somewhere to scroll.
std::vector<Track> fixtureTracks() {
    // JIN00013 has no title, to see what the list puts in its place. The MUS02 titles mix accents
    // and a lower-case initial: plain character order would give "Zéro", "bal", "Âme", the reverse
    // of the order expected.
    std::vector<Track> t = {
        {u"JIN00012"_s, u"Top horaire"_s, u"JIN01"_s, u"Court"_s},
        {u"JIN00013"_s, QString(), u"JIN01"_s, QString()},
        {u"00000101"_s, u"Zéro de conduite"_s, u"MUS02"_s, u"Album"_s},
        {u"00000102"_s, u"Âme sœur"_s, u"MUS02"_s, QString()},
        {u"00000103"_s, u"bal du samedi"_s, u"MUS02"_s, u"Live"_s},
        {u"PRE00001"_s, u"Prêté"_s, u"PRE01"_s, QString()},
    };
    // Gives codes 00000200 to 00000239 and titles "Rock n°00" to "Rock n°39". The two-digit
    // padding keeps title order equal to number order, so "Rock n°05" is row 6 of the list.
    for (int i = 0; i < 40; ++i) {
        t.push_back({u"00000%1"_s.arg(200 + i), u"Rock n°%1"_s.arg(i, 2, 10, QChar(u'0')),
                     u"MUS01"_s, QString()});
    }
    // Sorts after the Rock titles and so becomes row 41, the last one.
    t.push_back({u"00000300"_s, u"Wonderwall"_s, u"MUS01"_s, u"Single"_s});
    return t;
}

// Takes the first record and deletes it until no first record is left. Delete acts on the record
// just read, so the two calls must stay paired. A status other than 0 from GetFirst ends the loop
// and counts as empty.
void emptySelectionFile(int16_t file) {
    for (;;) {
        QString key(64, u' ');
        btr::BTRieve(0, op::GetFirst, key, 0, file, 1, kSource);
        if (btr::PbIBtrStatus != 0) {
            return;
        }
        btr::BTRieve(0, op::Delete, key, 0, file, 1, kSource);
        // Stops this file's loop at a failed delete; going on would read the same first record for
        // ever.
        ASSERT_EQ(btr::PbIBtrStatus, 0);
    }
}

void writeFixture() {
    emptySelectionFile(22);
    emptySelectionFile(21);
    for (const Category& c : kCategories) {
        auto& b = btr::PbTBtrBuf021;
        // The buffer is shared by the whole program and still holds the last record used. Blanking
        // it first keeps old text out of the fields that are not set here.
        b.image().fill(' ');
        // The categories are stored in file 21 under the type "CATEG", with the category code
        // beside it.
        b.setText(btr::TBtrBuf021::Type, u"CATEG"_s);
        b.setText(btr::TBtrBuf021::Code, QString::fromUtf16(c.code));
        b.setText(btr::TBtrBuf021::Libelle, QString::fromUtf16(c.label));
        QString key(64, u' ');
        btr::BTRieve(0, op::Insert, key, 0, 21, 1, kSource);
        ASSERT_EQ(btr::PbIBtrStatus, 0);
    }
    for (const Track& t : fixtureTracks()) {
        auto& b = btr::PbTBtrBuf022;
        b.image().fill(' ');
        b.setText(btr::TBtrBuf022::Code, t.code);
        b.setText(btr::TBtrBuf022::Titre, t.title);
        b.setText(btr::TBtrBuf022::CodeCategorie, t.category);
        b.setText(btr::TBtrBuf022::Version, t.version);
        QString key(64, u' ');
        btr::BTRieve(0, op::Insert, key, 0, 22, 1, kSource);
        // An ASSERT leaves only the function it stands in. SetUp wraps the call in
        // ASSERT_NO_FATAL_FAILURE, which is what stops the test when an insert or a delete fails.
        ASSERT_EQ(btr::PbIBtrStatus, 0);
    }
}

QStringList items(const platform::controls::ComboBox* combo) {
    QStringList l;
    for (int i = 0; i < combo->ListCount(); ++i) {
        l << combo->List(i);
    }
    return l;
}

using recordstest::column;

// The selection of the list, one "row:first column-last column" per selected row.
QStringList selection(const FpSpread* grid) {
    QStringList l;
    // Qt reports ranges counted from 0 and may join neighbouring rows in one range. Each row is
    // written out separately and counted from 1, as the grid wrapper does: the second row selected
    // over three columns gives "2:1-3".
    for (const QTableWidgetSelectionRange& r : grid->findChild<QTableWidget*>()->selectedRanges()) {
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            l << u"%1:%2-%3"_s.arg(row + 1).arg(r.leftColumn() + 1).arg(r.rightColumn() + 1);
        }
    }
    return l;
}

QString storedPosition(const QString& suffix) {
    // The default "absent" makes a missing entry differ from a stored position, so a test can also
    // notice an entry that was newly written.
    return Lib_Main::LectureIni(Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s),
                                u"FrmPos"_s, u"FrmSelectData"_s + suffix, u"absent"_s);
}

// A whole start of the program on the demo site, with the fixture's categories and tracks in
// place of the demo's, and the picker loaded afresh on them.
class FrmSelectDataTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // Set before the start, so that a message box raised during it already gets this reply.
        answer = mb::vbIgnore;
        // The hook member is looked up at each showing and not copied here, so openPicker can
        // change the actions from one opening to the next. While it is empty, showing the picker
        // does nothing more.
        seams.set(&FrmSelectData::setShownHookForTests,
                  [this](FrmSelectData& d) { hook ? hook(d) : void(); });
        ASSERT_NO_FATAL_FAILURE(testsupport::StartedProgram::SetUp());
        ASSERT_NO_FATAL_FAILURE(writeFixture());
        // The start may have loaded a picker on the demo's categories. It is unloaded once the
        // fixture is written, and the pending deferred deletions are carried out at once, so that
        // instance() builds a new form that reads the new records.
        FrmSelectData::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        picker = FrmSelectData::instance();
        grid = picker->fpSpreadSelection;
        // The show code first: a show code empties the page of a show without episodes.
        main->TexteArticle[article::texte::CodeEmission]->setText(u"EMI00001"_s);
        main->TexteArticle[article::texte::Code]->setText(u"ART00001"_s);
        // Messages from the start are dropped; what the tests find afterwards comes from their own
        // actions.
        questions.clear();
        titles.clear();
        positionBefore = storedPosition(u"_Left"_s);
    }

    void TearDown() override {
        // The picker goes first, while the program it works with is still up.
        FrmSelectData::unload();
        testsupport::StartedProgram::TearDown();
    }

    // Links the episode page's track code, then presses "..." with `act` in place of the user.
    void openPicker(const QString& linkedCode, std::function<void(FrmSelectData&)> act) {
        main->TexteArticle[article::texte::CodeMorceau]->setText(linkedCode);
        // A title no track has. Finding it unchanged afterwards proves that the picker wrote
        // nothing back.
        main->TexteArticle[article::texte::TitreMorceau]->setText(u"titre d'avant"_s);
        hook = std::move(act);
        // The actions run inside this call. When it returns, the picker has answered and the page
        // holds the result.
        main->CommandArticle_Click(0);
        // The actions usually capture the test's locals by reference, so they must not remain in
        // place for a later showing.
        hook = {};
    }

    QString positionBefore;
    std::function<void(FrmSelectData&)> hook;
    FrmSelectData* picker = nullptr;
    FpSpread* grid = nullptr;
};

TEST_F(FrmSelectDataTest, LoadsWithTheNaturesAndNoCategoryChosen) {
    EXPECT_EQ(picker->windowTitle(), u"Sélection d'un titre"_s);
    EXPECT_FALSE(picker->isVisible());
    // Entry 0, Musique, is the nature chosen at load, which is why the categories checked below
    // are the two MUS ones.
    EXPECT_EQ(items(picker->ComboNature), (QStringList{u"Musique"_s, u"Jingle"_s, u"Liner"_s,
                                                       u"Rubrique"_s, u"Information"_s}));
    EXPECT_EQ(picker->ComboNature->ListIndex(), 0);
    // Label order, inactive categories included, no choice made.
    EXPECT_EQ(items(picker->ComboCategorie[0]), (QStringList{u"Chanson"_s, u"Rock"_s}));
    // The second combo holds the codes in the same order as the labels of the first, so one index
    // serves both. Sorting one without the other would pair a label with a wrong code.
    EXPECT_EQ(items(picker->ComboCategorie[1]), (QStringList{u"MUS02"_s, u"MUS01"_s}));
    EXPECT_EQ(picker->ComboCategorie[0]->ListIndex(), -1);
    // The picker itself is not shown at this point, which would make isVisible false for any
    // child. isVisibleTo asks whether the combo would appear along with its parent.
    EXPECT_FALSE(picker->ComboCategorie[1]->isVisibleTo(picker));
    EXPECT_EQ(grid->backgroundColor(), QColor(255, 204, 128));
    EXPECT_TRUE(picker->CommandFermer[0]->isDefault());
}

// Nature and category come from the linked track, not from what the combos held before. Its row is
// selected on opening and that counts as a choice, so Valider answers 1 although no row was
// clicked.
TEST_F(FrmSelectDataTest, LinkedJingleOpensOnItsRowAndValidatesWithoutAClick) {
    openPicker(u"JIN00012"_s, [&](FrmSelectData& d) {
        EXPECT_EQ(d.windowTitle(), u"Liste des titres"_s);
        EXPECT_EQ(d.ComboNature->Text(), u"Jingle"_s);
        EXPECT_EQ(d.ComboCategorie[0]->Text(), u"Jingles horaires"_s);
        EXPECT_EQ(grid->cellText(1, 0), u"Titre"_s);
        EXPECT_EQ(grid->cellText(2, 0), u"Version"_s);
        EXPECT_EQ(grid->cellText(3, 0), u"IdMorceau"_s);
        EXPECT_EQ(grid->columnWidth(1), 68);
        EXPECT_EQ(grid->columnWidth(2), 18);
        EXPECT_EQ(grid->columnWidth(3), 8);
        // A track without a title is listed as "Morceau: " and its code, and is sorted by that
        // text: M comes before T, which puts the linked track on row 2.
        EXPECT_EQ(column(grid, 1), (QStringList{u"Morceau: JIN00013"_s, u"Top horaire"_s}));
        EXPECT_EQ(column(grid, 2), (QStringList{QString(), u"Court"_s}));
        EXPECT_EQ(selection(grid), QStringList{u"2:1-3"_s});
        d.CommandFermer[0]->click();
    });
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->PbIUserResponse, 1);
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), u"JIN00012"_s);
    EXPECT_EQ(main->TexteArticle[article::texte::TitreMorceau]->Text(), u"Top horaire"_s);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
}

// With no link the picker falls back on Musique and its first category by label, Chanson. The
// titles sort without regard to case or accents, and the codes in column 3 must move with them.
// Nothing is selected, so Valider answers 2 and the page stays as it was.
TEST_F(FrmSelectDataTest, NoLinkedTrackListsTheFirstMusicCategorySortedAndValidatesNothing) {
    openPicker(QString(), [&](FrmSelectData& d) {
        EXPECT_EQ(d.ComboNature->Text(), u"Musique"_s);
        EXPECT_EQ(d.ComboCategorie[0]->Text(), u"Chanson"_s);
        EXPECT_EQ(column(grid, 1),
                  (QStringList{u"Âme sœur"_s, u"bal du samedi"_s, u"Zéro de conduite"_s}));
        EXPECT_EQ(column(grid, 3), (QStringList{u"00000102"_s, u"00000103"_s, u"00000101"_s}));
        EXPECT_TRUE(selection(grid).isEmpty());
        d.CommandFermer[0]->click();
    });
    EXPECT_EQ(picker->PbIUserResponse, 2);
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), QString());
    EXPECT_EQ(main->TexteArticle[article::texte::TitreMorceau]->Text(), u"titre d'avant"_s);
}

TEST_F(FrmSelectDataTest, PreCategoriesAreNeverListedButTheirTracksAre) {
    for (int nature = 0; nature < 5; ++nature) {
        picker->ComboNature->setListIndex(nature);
        EXPECT_FALSE(items(picker->ComboCategorie[1]).contains(u"PRE01"_s)) << nature;
    }
    // Leaves the combos on Jingle and its one category before the opening. PRE01 has no entry to
    // move them to, so they must still show this choice while the grid lists the track of PRE01.
    picker->ComboNature->setListIndex(1);
    picker->ComboCategorie[0]->setListIndex(0);
    openPicker(u"PRE00001"_s, [&](FrmSelectData& d) {
        EXPECT_EQ(d.ComboNature->Text(), u"Jingle"_s);
        EXPECT_EQ(items(d.ComboCategorie[0]), QStringList{u"Jingles horaires"_s});
        EXPECT_EQ(d.ComboCategorie[0]->ListIndex(), 0);
        EXPECT_EQ(column(grid, 3), QStringList{u"PRE00001"_s});
        EXPECT_EQ(selection(grid), QStringList{u"1:1-3"_s});
        d.CommandFermer[0]->click();
    });
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), u"PRE00001"_s);
}

// JIN00011 is not in the file. The next code in key order, JIN00012, supplies the category JIN01
// and its two tracks. That neighbour must not be selected, or Valider would silently replace the
// user's link; the answer is 2 and the old code stays.
TEST_F(FrmSelectDataTest, AVanishedCodeListsTheNextCodesCategoryWithNoRowSelected) {
    openPicker(u"JIN00011"_s, [&](FrmSelectData& d) {
        EXPECT_EQ(d.ComboCategorie[0]->Text(), u"Jingles horaires"_s);
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_TRUE(selection(grid).isEmpty());
        d.CommandFermer[0]->click();
    });
    EXPECT_EQ(picker->PbIUserResponse, 2);
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), u"JIN00011"_s);
}

TEST_F(FrmSelectDataTest, ACodeAboveEveryTrackWithNoCategoryAsksForOneAndKeepsTheList) {
    picker->InitMorceau(QString(), u"MUS02"_s, 0);
    const QStringList before = column(grid, 1);
    ASSERT_EQ(before.size(), 3);
    // Changing the nature clears the category but leaves the grid filled. The next call therefore
    // has neither a category nor a track at or after ZZZ99999 to take one from, and it must ask
    // before it touches the rows.
    picker->ComboNature->setListIndex(1);
    ASSERT_EQ(picker->ComboCategorie[0]->ListIndex(), -1);
    picker->InitMorceau(u"ZZZ99999"_s, QString(), 0);
    EXPECT_EQ(questions, QStringList{u"Vous devez sélectionner une catégorie"_s});
    EXPECT_EQ(column(grid, 1), before);
}

// Search and choice are independent: typing moves the view and drops the highlight, but the row
// clicked earlier is still the one Valider returns. Row 1 is clicked, the searches go to rows 41
// and 6, and the result is row 1, "Rock n°00".
TEST_F(FrmSelectDataTest, SearchScrollsWithoutSelectingAndValiderTakesTheClickedRow) {
    openPicker(QString(), [&](FrmSelectData& d) {
        d.ComboCategorie[0]->setListIndex(1);
        d.CommandAfficherMorceau->click();
        ASSERT_EQ(grid->rowCount(), 41);
        const QTableWidget* table = grid->findChild<QTableWidget*>();
        const auto inView = [&](int32_t row) {
            // The position is relative to the viewport and negative for a row scrolled off the
            // top. A row cut by the bottom edge does not count as in view.
            const int y = table->rowViewportPosition(row - 1);
            return y >= 0 && y + table->rowHeight(row - 1) <= table->viewport()->height();
        };
        // Needed for the search to prove anything: were the last row already in view, no scrolling
        // would be required.
        ASSERT_FALSE(inView(41));
        emit grid->clicked(1, 1);
        // The blanks around the text and its case are ignored, so this finds "Wonderwall" on row
        // 41.
        d.TexteRecherche->setText(u"  WONDER "_s);
        EXPECT_TRUE(inView(41));
        EXPECT_GT(grid->topRow(), 1);
        EXPECT_TRUE(selection(grid).isEmpty());
        d.TexteRecherche->setText(u"rock n°05"_s);
        // The match is brought to the top of the view. A last row cannot get there, which is why
        // the search before this one is checked with inView.
        EXPECT_EQ(grid->topRow(), 6);
        d.TexteRecherche->setText(u"nothing like it"_s);
        // A text that matches nothing leaves the view where the previous search put it.
        EXPECT_EQ(grid->topRow(), 6);
        d.CommandFermer[0]->click();
    });
    EXPECT_EQ(picker->PbIUserResponse, 1);
    EXPECT_EQ(main->TexteArticle[article::texte::TitreMorceau]->Text(), u"Rock n°00"_s);
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), u"00000200"_s);
}

// The cases share one picker and run in turn, so a row taken in one must not survive into the
// next. They open on the three Chanson tracks. The signals carry the column first and then the
// row, and row 0 is the header, which is never a choice.
TEST_F(FrmSelectDataTest, EveryWayOutAnswers) {
    const struct {
        const char* name;
        std::function<void(FrmSelectData&)> act;
        int32_t response;
        QString title;
    } kCases[] = {
        {"header click then Valider",
         [&](FrmSelectData& d) {
             emit grid->clicked(1, 0);
             d.CommandFermer[0]->click();
         },
         2, u"titre d'avant"_s},
        {"double-click on a row", [&](FrmSelectData&) { emit grid->doubleClicked(2, 3); }, 1,
         u"Zéro de conduite"_s},
        {"double-click on the header row", [&](FrmSelectData&) { emit grid->doubleClicked(1, 0); },
         2, u"titre d'avant"_s},
        {"Abandonner after a click",
         [&](FrmSelectData& d) {
             emit grid->clicked(1, 2);
             d.CommandFermer[1]->click();
         },
         2, u"titre d'avant"_s},
        {"Enter in the search box",
         [&](FrmSelectData& d) {
             emit grid->clicked(1, 1);
             QTest::keyClick(d.TexteRecherche, Qt::Key_Return);
         },
         1, u"Âme sœur"_s},
        {"the close box",
         [&](FrmSelectData& d) {
             emit grid->clicked(1, 1);
             // The close is refused so that the form stays loaded for the next opening, yet it
             // disappears and answers 2 even though a row was clicked.
             EXPECT_FALSE(d.close());
         },
         2, u"titre d'avant"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        openPicker(QString(), c.act);
        EXPECT_EQ(picker->PbIUserResponse, c.response);
        EXPECT_EQ(main->TexteArticle[article::texte::TitreMorceau]->Text(), c.title);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(FrmSelectData::isLoaded());
    }
    // None of these ways out may write the position.
    EXPECT_EQ(storedPosition(u"_Left"_s), positionBefore);
}

TEST_F(FrmSelectDataTest, AfficherWithNoCategoryListsTheFirstAndARefillForgetsTheClickedRow) {
    openPicker(u"JIN00012"_s, [&](FrmSelectData& d) {
        d.ComboNature->setListIndex(0);
        ASSERT_EQ(d.ComboCategorie[0]->ListIndex(), -1);
        d.CommandAfficherMorceau->click();
        EXPECT_EQ(d.ComboCategorie[0]->Text(), u"Chanson"_s);
        EXPECT_EQ(column(grid, 3), (QStringList{u"00000102"_s, u"00000103"_s, u"00000101"_s}));
        emit grid->clicked(1, 3);
        // Row 3 was clicked in the Chanson list. After the refill the same number would mean "Rock
        // n°02", so the click has to be forgotten and Valider answers 2, leaving the linked jingle
        // in place.
        d.ComboCategorie[0]->setListIndex(1);
        d.CommandAfficherMorceau->click();
        EXPECT_EQ(grid->rowCount(), 41);
        d.CommandFermer[0]->click();
    });
    EXPECT_EQ(picker->PbIUserResponse, 2);
    EXPECT_EQ(main->TexteArticle[article::texte::CodeMorceau]->Text(), u"JIN00012"_s);
}

TEST_F(FrmSelectDataTest, FocusGoesToTheSearchBoxAtTheFirstDisplayOnly) {
    const auto waitForTimer = [&] {
        // Waits at most 50 times 10 ms. A timer that never stops ends the wait too, and the check
        // after the call then fails instead of hanging.
        for (int i = 0; i < 50 && picker->TimerSelectData->isActive(); ++i) {
            QTest::qWait(10);
        }
    };
    // Hidden, the timer goes to sleep at its first tick instead of ticking every 10 ms.
    QTest::qWait(50);
    EXPECT_FALSE(picker->TimerSelectData->isActive());
    openPicker(QString(), [&](FrmSelectData& d) {
        waitForTimer();
        EXPECT_FALSE(d.TimerSelectData->isActive());
        EXPECT_EQ(d.focusWidget(), d.TexteRecherche);
        // Moves the focus off the search box so that the second opening can show whether something
        // brings it back.
        d.CommandFermer[1]->setFocus();
    });
    openPicker(QString(), [&](FrmSelectData& d) {
        QTest::qWait(50);
        EXPECT_FALSE(d.TimerSelectData->isActive());
        EXPECT_NE(d.focusWidget(), d.TexteRecherche);
    });
}

// Closing the picker merely hides it, and the stored position must not change. The main window's
// unload is what unloads the form and writes its place, converted from pixels to twips.
TEST_F(FrmSelectDataTest, ThePositionIsSavedAtTheProgramsUnloadOnly) {
    picker->move(120, 90);
    openPicker(QString(), [&](FrmSelectData& d) { d.close(); });
    EXPECT_EQ(storedPosition(u"_Left"_s), positionBefore);
    // The place is read back instead of assumed to be 120, 90, since showing the dialog may move
    // it. It is read before the unload because the picker pointer is no longer usable afterwards.
    const QPoint place = picker->pos();
    answer = mb::vbYes;
    main->Unload(1);
    EXPECT_FALSE(FrmSelectData::isLoaded());
    EXPECT_EQ(storedPosition(u"_Left"_s), QString::number(common::twips::fromPixels(place.x())));
    EXPECT_EQ(storedPosition(u"_Top"_s), QString::number(common::twips::fromPixels(place.y())));
}

TEST_F(FrmSelectDataTest, TwoFailuresInARowEndTheCategoryScanAfterTwoReports) {
    testsupport::ScriptedEngine engine;
    // One success, then two failures in a row. The two zeros after them are spare: exactly three
    // calls shows that the scan stopped by its own rule and not because the script ran out.
    engine.statuses = {0, 2, 2, 0, 0};
    engine.install();
    picker->ComboNature->setListIndex(1);
    // Drops the spare statuses before the form does anything else with the engine.
    engine.statuses.clear();
    EXPECT_EQ(engine.calls.size(), 3U);
    EXPECT_EQ(titles.count(u"FrmelectData:ComboNature_Change"_s), 2)
        << titles.join(u'\n').toStdString();
}

TEST_F(FrmSelectDataTest, ThePreparedDialogDrawsAtItsSize) {
    picker->InitMorceau(u"JIN00012"_s, QString(), 0);
    const QPixmap image = picker->grab();
    const QString path = site.root() + u"/frm_select_data.png"_s;
    ASSERT_TRUE(image.save(path));
    const QImage readBack(path);
    // The image is read back from the disk, so the check covers the saved picture as well. The
    // sizes agree when one widget point is one image pixel.
    EXPECT_EQ(readBack.size(), picker->size());
}

} // namespace

namespace {

// Blank fields count as empty. The show is checked before the episode, so with neither present one
// message about the show appears and nothing about the episode.
TEST_F(FrmSelectDataTest, TheButtonNeedsAShowAndAnEpisodeFirst) {
    const struct {
        const char* name;
        QString emission;
        QString article;
        QString message;
    } kCases[] = {
        {"no show", u"  "_s, u"ART00001"_s, u"Vous devez d'abord sélectionner une émission"_s},
        {"neither", QString(), QString(), u"Vous devez d'abord sélectionner une émission"_s},
        {"no episode", u"EMI00001"_s, u" "_s, u"Vous devez d'abord sélectionner un article"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        // The show code is set before the episode code, as in SetUp, since changing the show can
        // empty the episode page.
        main->TexteArticle[article::texte::CodeEmission]->setText(c.emission);
        main->TexteArticle[article::texte::Code]->setText(c.article);
        // Stays false when the click is refused, because the hook runs only if the picker is
        // shown.
        bool shown = false;
        openPicker(u"JIN00012"_s, [&](FrmSelectData&) { shown = true; });
        EXPECT_FALSE(shown);
        EXPECT_EQ(questions, QStringList{c.message});
        EXPECT_EQ(main->TexteArticle[article::texte::TitreMorceau]->Text(), u"titre d'avant"_s);
    }
}

// The picker on the demo site as it is built, with no category or track of a test's own.
class FrmSelectDataDemoTest : public testsupport::StartedProgram {
protected:
    void TearDown() override {
        FrmSelectData::unload();
        testsupport::StartedProgram::TearDown();
    }
};

// Runs on the records the site is built with, not on the fixture, to show that the demo's own
// category carries a code the Jingle nature accepts. Label and code must again share an index.
TEST_F(FrmSelectDataDemoTest, ListsTheDemoJingleCategoryUnderJingle) {
    FrmSelectData* picker = FrmSelectData::instance();
    picker->ComboNature->setListIndex(1);
    EXPECT_EQ(picker->ComboNature->Text(), u"Jingle"_s);
    EXPECT_EQ(items(picker->ComboCategorie[0]), QStringList{u"Jingles de l'antenne"_s});
    EXPECT_EQ(items(picker->ComboCategorie[1]), QStringList{u"JIN01"_s});
}

} // namespace
