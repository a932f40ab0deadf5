/*
 * Shows grid rows on the detail pages of the started main window and reads the controls back; page
 * 0 is the show, page 1 the episode. A typical test writes cells into a grid, has
 * AfficherDetailDonnees fill the page, then compares controls, modified flags, current row and
 * error log. Filling the show page also loads that show's episodes into the second grid and fills
 * the episode page, so tests that need a given episode show its show first. The stopped clock
 * gives a known result where a picker takes the current day.
 */
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <map>
#include <vector>

#include "common/cls_time.h"
#include "common/date_vb.h"
#include "common/lib_public_globals.h"
#include "local_clock.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_commandes.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/carte_detail.h"
#include "records/page_controls.h"
#include "started_program.h"
#include "test_moment.h"

using namespace Qt::StringLiterals;
using platform::controls::CheckBox;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::RichTextBox;
using platform::controls::TextBox;
using records::ControlKind;
using records::Conversion;
namespace mb = platform::win::mb;

namespace {

using recordstest::kNow;
using recordstest::kToday;

// The demo site, started, with the clock stopped at a known moment.
class RecordDisplayTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // The clock is set before the program starts, because the start itself already fills both
        // pages.
        clock.set(kToday, kNow);
        StartedProgram::SetUp();
    }

    // The grid row holding record `code`, 0 when none.
    static int32_t rowOf(const platform::controls::FpSpread& grid, const QString& code) {
        for (int32_t r = 1; r <= grid.rowCount(); ++r) {
            if (grid.cellText(1, r).trimmed() == code) {
                return r;
            }
        }
        // Rows count from 1 and 0 is the header, for which showRow fills nothing: a test that went
        // on with a missing code would read the page as it stood before.
        return 0;
    }
    void showRow(int16_t idx, int32_t row) {
        // The last argument opens the chain of sources that the called methods extend and that an
        // error entry shows, as in "Essai:Clic:Frm_Main:AfficherDetailDonnees".
        main->AfficherDetailDonnees(idx, row, u"Essai:Clic"_s);
    }
    QString showText(int i) const { return main->TexteEmission.at(size_t(i))->Text(); }
    // The GMT text that the show page's pickers give.
    QString showGmtText() const {
        Cls_Time clockTime;
        // Worked out from what the two pickers hold at this moment, so comparing it with the text
        // box tells whether the box was rebuilt after the last picker was set.
        return commands::gmtText(clockTime,
                                 main->DTPickerEmissionPublicationDate[publication::Date],
                                 main->DTPickerEmissionPublicationDate[publication::Heure]);
    }
    QString episodeText(int i) const { return main->TexteArticle.at(size_t(i))->Text(); }

    testsupport::LocalClock clock;
};

// The cell written for each column of the show row in the map test.
QString sampleCell(const records::PageMapLine& l) {
    switch (l.conversion) {
    case Conversion::Tick:
        return l.column == 31 ? u"O"_s : u"1"_s; // a record flag "O" is not a ticked cell
    case Conversion::ListOrDefault:
        // One more than the list's own index, so list 0 gets 1 and list 1 gets 2: lists filled
        // from each other's cell would show a wrong choice.
        return QString::number(l.index + 1);
    case Conversion::Number:
        // Option 2 is the free size. 250.5 and 99.5 both end on a half, one next to an even number
        // below it and one next to an even number above it, so together they tell rounding to even
        // from rounding always up or always down.
        return l.control == ControlKind::Option           ? u"2"_s
               : l.control == ControlKind::CheckBox       ? u"0"_s
               : l.control == ControlKind::SliderVertical ? u"250.5"_s
                                                          : u"99.5"_s;
    case Conversion::DateOrNow:
        return u"20261213"_s;
    case Conversion::TimeOfDay:
        // 8 hours and 70 minutes, which the fill must carry over to 09:10.
        return u"087000"_s;
    case Conversion::DefaultPattern:
        // An empty cell is what makes the box take its default pattern.
        return QString();
    default: {
        // Within the field's width, as the grid's cells come from the record.
        const QString text = u"Valeur %1 «é»"_s.arg(l.column);
        return records::textFieldWidth(l) > 0 ? text.left(records::textFieldWidth(l)) : text;
    }
    }
}

// Goes through the map twice, with a single fill between: all cells are written first, then each
// control is compared with its own. The sample texts carry their column number, so a control
// filled from a neighbour's column is noticed.
TEST_F(RecordDisplayTest, AShowRowFillsEveryControlOfTheMapFromItsCell) {
    const int32_t row = rowOf(*shows, u"POD00002"_s);
    ASSERT_GT(row, 0);
    for (const records::PageMapLine& l : records::pageMap(0)) {
        // Column 1 keeps the code, since the fill uses it to find the episodes, and lines with
        // column 0 have no cell to write.
        if (l.column > 1) {
            shows->setCellText(l.column, row, sampleCell(l));
        }
    }
    showRow(0, row);

    for (const records::PageMapLine& l : records::pageMap(0)) {
        SCOPED_TRACE(l.order);
        const QString cell = l.column == 1 ? u"POD00002"_s : sampleCell(l);
        QWidget* w = records::controlOf(*main, 0, l);
        switch (l.conversion) {
        case Conversion::Text:
            if (l.control == ControlKind::RichText) {
                EXPECT_EQ(static_cast<RichTextBox*>(w)->Text(), cell);
            } else {
                EXPECT_EQ(static_cast<TextBox*>(w)->Text().trimmed(), cell);
            }
            break;
        case Conversion::Tick:
            // Only "1" ticks the box, so the "O" written in column 31 must leave its box unticked.
            EXPECT_EQ(static_cast<CheckBox*>(w)->Value(), cell == u"1"_s ? 1 : 0);
            break;
        case Conversion::ListOrDefault:
            EXPECT_EQ(static_cast<ComboBox*>(w)->ListIndex(), l.index + 1);
            break;
        case Conversion::Number:
            if (l.control == ControlKind::Option) {
                // The line stands for a group of buttons and the cell's number picks the one to
                // check, so the button of the free size is read here instead of w.
                EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
            } else if (l.control == ControlKind::CheckBox) {
                EXPECT_EQ(static_cast<CheckBox*>(w)->Value(), 0);
            } else {
                // Halves go to the even neighbour.
                EXPECT_EQ(static_cast<Slider*>(w)->Value(),
                          l.control == ControlKind::SliderVertical ? 250 : 100);
            }
            break;
        case Conversion::DateOrNow:
            EXPECT_EQ(static_cast<DTPicker*>(w)->Value()->date(), QDate(2026, 12, 13));
            break;
        case Conversion::TimeOfDay:
            // The time picker holds a whole moment: the cell's time on the clock's day, not on the
            // publication day that the date picker shows.
            EXPECT_EQ(static_cast<DTPicker*>(w)->Value(), QDateTime(kToday, QTime(9, 10)));
            break;
        case Conversion::DefaultPattern:
            EXPECT_EQ(static_cast<TextBox*>(w)->Text(), u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
            break;
        case Conversion::DateGmt:
            // Rebuilt once both pickers held the row's values.
            EXPECT_FALSE(showText(4).isEmpty());
            EXPECT_EQ(showText(4), showGmtText());
            break;
        default:
            break;
        }
    }
    // Setting the controls can raise these flags just as typing does. They must be down after the
    // fill, or the next row click would ask to save changes nobody made.
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[0], row);
    EXPECT_FALSE(Frm_Main::PbTInitDetail[0].EnCours);
    EXPECT_EQ(Frm_Main::PbTInitDetail[0].NoLigne, row);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
    // The cells of the row shown are kept for the save, code included.
    EXPECT_EQ(records::shownCells(0).value(0), shows->cellText(1, row));
    // The kept cells count from 0 and the columns from 1, so value 4 is the cell of column 5.
    EXPECT_EQ(records::shownCells(0).value(4), u"Valeur 5 «é»"_s);
}

// The outcome depends on what the list showed before the fill. A number outside the list is
// refused and leaves the choice alone; the default is taken only when nothing is chosen after
// that. So with 200 in the cell, a list on item 1 stays on 1, and a list on -1 goes to its
// default.
TEST_F(RecordDisplayTest, ListsKeepTheirChoiceOrTakeTheirDefaultForANumberOutsideThem) {
    const int32_t row = rowOf(*shows, u"POD00003"_s);
    struct Case {
        size_t list;
        int16_t column;
        int defaultItem;
    };
    for (const Case c : {Case{0, 13, 0}, Case{1, 19, 33}, Case{2, 20, 108}}) {
        SCOPED_TRACE(c.list);
        ComboBox* list = main->ComboEmission[c.list];
        // The default must itself be an item of the list, or the list would refuse it too and the
        // checks below would fail for another reason.
        ASSERT_GT(list->ListCount(), c.defaultItem);
        shows->setCellText(c.column, row, u"200"_s);
        list->setListIndex(1);
        showRow(0, row);
        EXPECT_EQ(list->ListIndex(), 1);
        list->setListIndex(-1);
        showRow(0, row);
        EXPECT_EQ(list->ListIndex(), c.defaultItem);
        // A negative number is refused in the same way as one past the end, and must not be taken
        // for "no choice".
        shows->setCellText(c.column, row, u"-3"_s);
        list->setListIndex(-1);
        showRow(0, row);
        EXPECT_EQ(list->ListIndex(), c.defaultItem);
    }
    // Lists ignore what they refuse without an error entry.
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(RecordDisplayTest, ImageOptionsEnableTheLockAndSlidersAndTheLockKeepsProportions) {
    const int32_t row = rowOf(*shows, u"POD00001"_s);
    std::vector<int16_t> resizes;
    // Records the slider index of each resize while the guard lives, that is, to the end of the
    // test.
    const Frm_Main::ScrollTailleImageObserver::Guard guard(
        [&](int16_t index) { resizes.push_back(index); });
    struct Case {
        QString option;
        QString lock;
        bool enabled;
        std::vector<int16_t> resizes;
    };
    // Only option 2, the free size, enables the lock and the sliders. The third case shows that
    // the lock still takes its tick from the cell, and still resizes, while it is disabled.
    for (const Case& c : {Case{u"2"_s, u"1"_s, true, {2, 1}}, Case{u"0"_s, u"0"_s, false, {}},
                          Case{u"1"_s, u"1"_s, false, {2, 1}}, Case{u"2"_s, u"0"_s, true, {}}}) {
        SCOPED_TRACE(c.option.toStdString() + c.lock.toStdString());
        shows->setCellText(27, row, c.option);
        shows->setCellText(28, row, c.lock);
        // Cleared just before the fill, so that only the resizes of this case are looked at.
        resizes.clear();
        showRow(0, row);
        EXPECT_TRUE(main->OptionEmissionImageTaille.at(size_t(c.option.toInt()))->isChecked());
        EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->isEnabled(), c.enabled);
        EXPECT_EQ(main->SliderEmissionImageHorizontal->Enabled(), c.enabled);
        EXPECT_EQ(main->SliderEmissionImageVertical->Enabled(), c.enabled);
        EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->Value(), c.lock.toInt());
        // The image's own handlers may resize too; the fill ends with the vertical then the
        // horizontal slider when the lock is ticked.
        if (!c.resizes.empty()) {
            // Without two entries, the iterator two before the end would point outside the vector.
            ASSERT_GE(resizes.size(), 2U);
            EXPECT_EQ(std::vector<int16_t>(resizes.end() - 2, resizes.end()), c.resizes);
        }
    }

    // An option that does not exist is logged under the whole chain and changes no option.
    testsupport::clearLog();
    // The last case left the page on option 2 with the lock enabled and unticked. The checks below
    // expect that same state, since the refused number changes no option.
    shows->setCellText(27, row, u"7"_s);
    showRow(0, row);
    const QStringList errors = testsupport::errorEntries();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(
        u"Source:Essai:Clic:Frm_Main:AfficherDetailDonnees:Frm_Main:InitDetailDonnees:"_s))
        << errors[0].toStdString();
    EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
    EXPECT_TRUE(main->CheckEmission[emission::coche::ProportionsImage]->isEnabled());
    EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->Value(), 0);
}

TEST_F(RecordDisplayTest, AnEpisodeRowKeepsItsDescriptionAfterTheLinkedTrackIsLookedUp) {
    // The episodes of the show that links an episode to a track.
    showRow(0, rowOf(*shows, u"POD00001"_s));
    const int32_t row = rowOf(*episodes, u"ART00001"_s);
    ASSERT_GT(row, 0);
    // Another episode first, so that the linked track's code really changes.
    showRow(1, row == 1 ? 2 : 1);
    std::vector<std::pair<int32_t, QString>> sounds;
    std::vector<bool> inProgress;
    // Collects the row and the source chain of each sound fill. The comparison below is with a
    // list of one entry, so a second call in the same fill would fail the test.
    const Frm_Main::InitDetailDonneesSonObserver::Guard guard(
        [&](int16_t, int32_t noLig, const QString& source) { sounds.emplace_back(noLig, source); });
    // The box changes while the fill runs, so this notes whether the fill was marked as in
    // progress at that moment. The single true expected below also means that the box changed
    // exactly once.
    QObject::connect(main->TexteArticle[article::texte::CodeMorceau], &TextBox::Change, main,
                     [&] { inProgress.push_back(Frm_Main::PbTInitDetail[1].EnCours); });
    episodes->setCellText(7, row, u"La description de la ligne"_s);
    episodes->setCellText(32, row, u"20260301"_s);
    episodes->setCellText(33, row, u"143000"_s);

    showRow(1, row);

    // The linked track is looked up during the same fill, and what it brings must not replace the
    // description read from the row's cell.
    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(),
              u"La description de la ligne"_s);
    EXPECT_EQ(episodeText(5).trimmed(), u"00000001"_s);
    EXPECT_EQ(episodeText(18), u"La vie en rose"_s);
    EXPECT_EQ(episodeText(20), u"01/03/2026 14:30:00"_s) << "the last publication";
    EXPECT_EQ(
        sounds,
        (std::vector<std::pair<int32_t, QString>>{
            {row, u"Essai:Clic:Frm_Main:AfficherDetailDonnees:Frm_Main:InitDetailDonnees"_s}}));
    EXPECT_EQ(inProgress, std::vector<bool>{true});
    EXPECT_FALSE(Frm_Main::PbTInitDetail[1].EnCours);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[1], row);
}

// A link to a track changed on the episode page, then given up with "Non" at the next row
// click: the page shows the record again, the track's title with its code.
TEST_F(RecordDisplayTest, ALinkGivenUpShowsTheRecordsOwnTrackAndTitle) {
    showRow(0, rowOf(*shows, u"POD00001"_s));
    const int32_t linked = rowOf(*episodes, u"ART00001"_s);
    ASSERT_GT(linked, 0);
    // Any row other than the linked one; its expected code and title are empty, so it must be an
    // episode without a track.
    const int32_t plain = linked == 1 ? 2 : 1;
    ASSERT_LE(plain, episodes->rowCount());
    const struct {
        const char* name;
        int32_t row;
        // The code typed or picked, then given up.
        QString given;
        QString code;
        QString title;
    } kCases[] = {
        {"a track linked to an episode without one", plain, u"00000001"_s, QString(), QString()},
        {"the link of an episode taken away", linked, QString(), u"00000001"_s,
         u"La vie en rose"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        showRow(1, c.row);
        main->TexteArticle[article::texte::CodeMorceau]->setText(c.given);
        // The question is asked only for a modified episode, so without this flag the click below
        // would prove nothing.
        ASSERT_TRUE(Frm_Main::PbBArticleModifie);
        questions.clear();
        // The answer is set before the click because the question is put and answered inside it.
        answer = mb::vbNo;
        // The click is on the row already shown: even then, giving up the changes must fill the
        // page again from the record.
        main->fpSpreadArticle_Click(1, c.row);
        EXPECT_EQ(questions,
                  QStringList{u"Voulez-vous enregistrer les changements sur l'article ?"_s});
        EXPECT_EQ(episodeText(article::texte::CodeMorceau).trimmed(), c.code);
        EXPECT_EQ(episodeText(article::texte::TitreMorceau), c.title);
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    }
}

TEST_F(RecordDisplayTest, ShowingAShowBringsItsEpisodesAndItsFirstEpisode) {
    // The last two codes are the same, so showing a show again when its code does not change is
    // covered as well.
    for (const QString& code : {u"POD00001"_s, u"POD00002"_s, u"POD00001"_s, u"POD00001"_s}) {
        SCOPED_TRACE(code.toStdString());
        // Raised on purpose: the check below then proves that the fill lowers the flag, not that
        // it was down all along.
        Frm_Main::PbBArticleModifie = true;
        showRow(0, rowOf(*shows, code));
        ASSERT_GT(episodes->rowCount(), 0);
        for (int32_t r = 1; r <= episodes->rowCount(); ++r) {
            // Column 5 of the episode grid holds the code of the show, so no row of the show
            // before may remain.
            EXPECT_EQ(episodes->cellText(5, r).trimmed(), code);
        }
        EXPECT_EQ(episodeText(0), episodes->cellText(1, 1));
        EXPECT_EQ(episodeText(3).trimmed(), code);
        EXPECT_EQ(main->LabelArticleLibEmission->text(), showText(1));
        // The inner fill runs inside the show code's change: the track is not looked up.
        EXPECT_TRUE(episodeText(18).isEmpty());
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
        EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
        EXPECT_EQ(Frm_Main::PbLNoLigneCourante[1], 1);
        EXPECT_FALSE(Frm_Main::PbTInitDetail[1].EnCours);
    }

    // A show without episodes clears the episode page.
    const int32_t row = rowOf(*shows, u"POD00003"_s);
    // Only the grid cell is changed, to a code that no episode carries; the fill reads the grid,
    // so it looks for the episodes of that code.
    shows->setCellText(1, row, u"POD09999"_s);
    showRow(0, row);
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_EQ(episodeText(3), u"POD09999"_s);
    EXPECT_TRUE(episodeText(0).isEmpty());
    EXPECT_TRUE(episodeText(1).isEmpty());
    EXPECT_TRUE(main->TexteArticleFichierTaille->Text().isEmpty());
    EXPECT_EQ(main->ComboArticle[article::combo::Type]->ListIndex(), -1);

    // A show without a code empties the episode page's show code, and with it the grid.
    showRow(0, rowOf(*shows, u"POD00001"_s));
    // POD00001 has just filled the episode page, so the empty boxes below come from this row and
    // not from the one shown earlier.
    shows->setCellText(1, row, QString());
    showRow(0, row);
    EXPECT_TRUE(episodeText(3).isEmpty());
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_TRUE(episodeText(0).isEmpty());
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(RecordDisplayTest, TheHeaderRowFillsNothingAndARowPastTheGridReadsEmpty) {
    showRow(0, 1);
    const QString title = showText(1);
    ASSERT_FALSE(title.isEmpty());
    // A fill lowers this flag, so finding it still up after rows 0 and -2 shows that no fill took
    // place.
    Frm_Main::PbBEmissionModifiee = true;
    showRow(0, 0);
    showRow(1, -2);
    EXPECT_EQ(showText(1), title);
    EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);

    testsupport::clearLog();
    // A row past the end is filled like any other, with empty cells: the boxes are emptied, the
    // sound format takes its default pattern, and the row number becomes the current one.
    showRow(0, shows->rowCount() + 2);
    EXPECT_TRUE(showText(0).isEmpty());
    EXPECT_TRUE(showText(1).isEmpty());
    EXPECT_EQ(main->TexteEmission[emission::texte::FormatSon]->Text(),
              u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[0], shows->rowCount() + 2);
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_TRUE(episodeText(3).isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(RecordDisplayTest, ThePasswordShowsOnlyStars) {
    const int32_t row = rowOf(*shows, u"POD00002"_s);
    shows->setCellText(11, row, u"s3cr€t pw"_s);
    showRow(0, row);
    EXPECT_EQ(showText(7), u"s3cr€t pw"_s);
    // The box keeps the real text and draws one star per character: the text has nine, the euro
    // sign counting as one.
    EXPECT_EQ(main->TexteEmission[emission::texte::MotDePasse]->displayText(), QString(9, u'*'));
}

TEST_F(RecordDisplayTest, TheStartUpShowsTheFirstShowAndItsFirstEpisode) {
    ASSERT_GE(shows->rowCount(), 1);
    // No row is shown by the test itself; what the pages hold here comes from the start of the
    // program alone.
    EXPECT_EQ(showText(0), shows->cellText(1, 1));
    EXPECT_EQ(episodeText(0), episodes->cellText(1, 1));
    EXPECT_EQ(episodeText(3), showText(0));
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);

    // Each page, drawn offscreen, shows its record: its picture is not one plain colour, and
    // it changes when the page is emptied.
    main->show();
    for (const int tab : {0, 1}) {
        // The page is laid out when its tab comes to the front.
        main->SftTabsMain->setCurrentPage(tab);
        QCoreApplication::processEvents();
        QWidget* page = tab == 0 ? main->TexteEmission[emission::texte::Code]->parentWidget()
                                 : main->TexteArticle[article::texte::Code]->parentWidget();
        SCOPED_TRACE(tab);
        page->show();
        const QImage full = page->grab().toImage();
        ASSERT_FALSE(full.isNull());
        QSet<QRgb> colours;
        // One pixel in four, every second one each way, is enough to count colours.
        for (int y = 0; y < full.height(); y += 2) {
            for (int x = 0; x < full.width(); x += 2) {
                colours.insert(full.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 4);
        const QList<TextBox*> boxes = page->findChildren<TextBox*>();
        for (TextBox* b : boxes) {
            b->clear();
        }
        // The page is drawn again at the same size, so a difference comes from the emptied boxes
        // and not from the layout.
        EXPECT_NE(page->grab().toImage(), full);
    }
}

} // namespace

namespace {

TEST_F(RecordDisplayTest, BoxesHoldNoMoreThanTheirFieldAndRefuseAPasteThatDoesNotFit) {
    // Each text box and rich text box of the map holds its field's width.
    for (const int16_t page : {int16_t{0}, int16_t{1}}) {
        for (const records::PageMapLine& l : records::pageMap(page)) {
            const int32_t width = records::textFieldWidth(l);
            QWidget* w = records::controlOf(*main, page, l);
            // A line of the map may have another kind of control, or a box without a text width;
            // the casts and the width test pass over these.
            if (auto* box = qobject_cast<TextBox*>(w); box && width > 0) {
                EXPECT_EQ(box->maxLength(), width) << box->objectName().toStdString();
            } else if (auto* richBox = qobject_cast<RichTextBox*>(w)) {
                EXPECT_EQ(richBox->lengthLimit(), width) << richBox->objectName().toStdString();
            }
        }
    }

    // Typing stops at the limit.
    TextBox* title = main->TexteEmission[emission::texte::Titre];
    title->clear();
    // The title holds 60 characters, so the last 10 of the 70 typed are dropped.
    QTest::keyClicks(title, QString(70, u'a'));
    EXPECT_EQ(title->Text(), QString(60, u'a'));
    TextBox* port = main->TexteEmission[emission::texte::Port];
    port->clear();
    QTest::keyClicks(port, u"1234567"_s);
    EXPECT_EQ(port->Text(), u"12345"_s);
    RichTextBox* description = main->RTFArticle[article::riche::Description];
    // Two characters short of the limit of 2048: of the three typed next, x and y go in and z is
    // refused.
    description->setText(QString(2046, u'd'));
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, u"xyz"_s);
    EXPECT_EQ(description->Text(), QString(2046, u'd') + u"xy"_s);

    // A paste that does not fit is refused whole with a message, a paste that fits goes in.
    const QString message = u"Texte trop long pour ce champ : %1 caractères au plus."_s;
    RichTextBox* rtf = main->RTFEmission[emission::riche::Description];
    rtf->setText(u"Avant"_s);
    rtf->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(3000, u'x'));
    questions.clear();
    titles.clear();
    QTest::keySequence(rtf, QKeySequence::Paste);
    EXPECT_EQ(rtf->Text(), u"Avant"_s);
    EXPECT_EQ(questions, QStringList{message.arg(2048)});
    EXPECT_EQ(titles, QStringList{main->windowTitle()});

    title->setText(u"Un titre"_s);
    title->end(false);
    // The title already holds 8 characters, and 8 + 53 = 61 is one more than the 60 allowed, so
    // this paste just fails to fit.
    QGuiApplication::clipboard()->setText(QString(53, u'y'));
    questions.clear();
    QTest::keySequence(title, QKeySequence::Paste);
    EXPECT_EQ(title->Text(), u"Un titre"_s);
    EXPECT_EQ(questions, QStringList{message.arg(60)});
    // Replacing the selection leaves room for it.
    title->selectAll();
    // The 8 selected characters make way first, so the 53 pasted ones fit. The count of one
    // message below is the one left from the refused paste.
    QTest::keySequence(title, QKeySequence::Paste);
    EXPECT_EQ(title->Text(), QString(53, u'y'));
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
