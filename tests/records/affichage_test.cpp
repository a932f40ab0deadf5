/*
 * Shows records of a started demo site on the show page (index 0) and the episode page (index 1),
 * then checks what the fill left in the controls. Most tests write cells straight into a grid row,
 * display that row through one helper and compare the page with the cells. The record map ties a
 * column to its control and conversion, so one walk over it can write a row and another can check
 * it. The current row, the fill in progress and the modified flags are static in Frm_Main. Showing
 * a show also refills the episode grid, so a show comes before its episodes.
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
#include "mainwindow/frm_main_commandes.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dt_picker.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "records/carte_detail.h"
#include "records/page_controls.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using platform::controls::CheckBox;
using platform::controls::ComboBox;
using platform::controls::DTPicker;
using platform::controls::RichTextBox;
using platform::controls::TextBox;
using records::Controle;
using records::Conversion;

namespace {

const QDate kAujourdhui(2026, 12, 14);
const QTime kMaintenant(10, 15, 20);

// The demo site, started, with the clock stopped at a known moment.
class AffichageTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        // The clock stops before the base start-up, not after: starting already shows the first
        // show and its first episode, and a picker filled from a time cell takes its date from
        // this clock.
        clock.set(kAujourdhui, kMaintenant);
        StartedProgram::SetUp();
    }

    // The grid row holding record `code`, 0 when none.
    static int32_t rangDe(const platform::controls::FpSpread& grille, const QString& code) {
        // Grid rows count from 1 and row 0 is the header, which leaves 0 free to mean not found.
        // Passed on to afficher(), that 0 would fill nothing and leave the previous record on the
        // page.
        for (int32_t r = 1; r <= grille.rowCount(); ++r) {
            if (grille.cellText(1, r).trimmed() == code) {
                return r;
            }
        }
        return 0;
    }
    void afficher(int16_t idx, int32_t row) {
        // The last argument starts the source chain. The fill adds its own method names to it, and
        // the tests find the longer chain again in the error log and in the track lookup's
        // observer.
        main->AfficherDetailDonnees(idx, row, u"Essai:Clic"_s);
    }
    QString texteEmission(int i) const { return main->TexteEmission.at(size_t(i))->Text(); }
    // The GMT text that the show page's pickers give.
    QString texteGmtEmission() const {
        Cls_Time temps;
        return commandes::texteGMT(temps, main->DTPickerEmissionPublicationDate[publication::Date],
                                   main->DTPickerEmissionPublicationDate[publication::Heure]);
    }
    QString texteArticle(int i) const { return main->TexteArticle.at(size_t(i))->Text(); }

    testsupport::LocalClock clock;
};

// The cell written for each column of the show row in the map test.
QString celluleEssai(const records::LigneCarte& l) {
    switch (l.conversion) {
    case Conversion::Coche:
        return l.colonne == 31 ? u"O"_s : u"1"_s; // a record flag "O" is not a ticked cell
    case Conversion::ListeDefaut:
        // One past the map's index, so lists with different indexes expect different choices.
        return QString::number(l.index + 1);
    case Conversion::Nombre:
        // Option 2 is Libre and 0 unticks a box. The two fractions end in a half: 250.5 must go
        // down to 250 and 99.5 up to 100, which tells half-to-even rounding from plain half-up.
        return l.controle == Controle::Option           ? u"2"_s
               : l.controle == Controle::Case           ? u"0"_s
               : l.controle == Controle::SliderVertical ? u"250.5"_s
                                                        : u"99.5"_s;
    case Conversion::DateOuMaintenant:
        // The day before the stopped clock's date, so a picker that fell back to the current
        // moment would fail the check.
        return u"20261213"_s;
    case Conversion::HeureDuJour:
        // The minutes are 70: 08:70:00 carries into the hour and must read 09:10, not be refused.
        return u"087000"_s;
    case Conversion::ModeleParDefaut:
        return QString();
    default: {
        // Within the field's width, as the grid's cells come from the record.
        const QString texte = u"Valeur %1 «é»"_s.arg(l.colonne);
        // A width of 0 or less means no cut. With a width of 8, column 5 would give "Valeur 5" and
        // lose the accented end.
        return records::largeurTexte(l) > 0 ? texte.left(records::largeurTexte(l)) : texte;
    }
    }
}

TEST_F(AffichageTest, AShowRowFillsEveryControlOfTheMapFromItsCell) {
    const int32_t row = rangDe(*shows, u"POD00002"_s);
    ASSERT_GT(row, 0);
    for (const records::LigneCarte& l : records::carte(0)) {
        // Column 1 keeps its code, so the row still stands for POD00002 and its episodes can still
        // be found.
        if (l.colonne > 1) {
            shows->setCellText(l.colonne, row, celluleEssai(l));
        }
    }
    afficher(0, row);

    for (const records::LigneCarte& l : records::carte(0)) {
        SCOPED_TRACE(l.ordre);
        const QString cellule = l.colonne == 1 ? u"POD00002"_s : celluleEssai(l);
        QWidget* w = records::controleDe(*main, 0, l);
        // The casts below are unchecked: a branch relies on the map pairing its conversion with
        // the kind of control that it casts to.
        switch (l.conversion) {
        case Conversion::Texte:
            if (l.controle == Controle::TexteRiche) {
                EXPECT_EQ(static_cast<RichTextBox*>(w)->Text(), cellule);
            } else {
                EXPECT_EQ(static_cast<TextBox*>(w)->Text().trimmed(), cellule);
            }
            break;
        case Conversion::Coche:
            EXPECT_EQ(static_cast<CheckBox*>(w)->Value(), cellule == u"1"_s ? 1 : 0);
            break;
        case Conversion::ListeDefaut:
            EXPECT_EQ(static_cast<ComboBox*>(w)->ListIndex(), l.index + 1);
            break;
        case Conversion::Nombre:
            // Looks straight at Libre, the button that cell "2" must select, and not at the
            // control the map returned.
            if (l.controle == Controle::Option) {
                EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
            } else if (l.controle == Controle::Case) {
                EXPECT_EQ(static_cast<CheckBox*>(w)->Value(), 0);
            } else {
                // Halves go to the even neighbour.
                EXPECT_EQ(static_cast<Slider*>(w)->Value(),
                          l.controle == Controle::SliderVertical ? 250 : 100);
            }
            break;
        case Conversion::DateOuMaintenant:
            EXPECT_EQ(static_cast<DTPicker*>(w)->Value()->date(), QDate(2026, 12, 13));
            break;
        case Conversion::HeureDuJour:
            EXPECT_EQ(static_cast<DTPicker*>(w)->Value(), QDateTime(kAujourdhui, QTime(9, 10)));
            break;
        case Conversion::ModeleParDefaut:
            EXPECT_EQ(static_cast<TextBox*>(w)->Text(), u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
            break;
        case Conversion::DateGmt:
            // Rebuilt once both pickers held the row's values.
            EXPECT_FALSE(texteEmission(4).isEmpty());
            // Two empty texts would also be equal, hence the check just above that there is a text
            // at all.
            EXPECT_EQ(texteEmission(4), texteGmtEmission());
            break;
        default:
            break;
        }
    }
    // The fill changes many controls, yet a page just shown must count as unmodified. This holds
    // for the episode page too, which is filled along with the show.
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[0], row);
    EXPECT_FALSE(Frm_Main::PbTInitDetail[0].EnCours);
    EXPECT_EQ(Frm_Main::PbTInitDetail[0].NoLigne, row);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
    // The cells of the row shown are kept for the save, code included.
    EXPECT_EQ(records::cellulesAffichees(0).value(0), shows->cellText(1, row));
    // This list counts from 0 and the grid's columns from 1, so entry 4 is column 5.
    EXPECT_EQ(records::cellulesAffichees(0).value(4), u"Valeur 5 «é»"_s);
}

TEST_F(AffichageTest, ListsKeepTheirChoiceOrTakeTheirDefaultForANumberOutsideThem) {
    const int32_t row = rangDe(*shows, u"POD00003"_s);
    struct Cas {
        size_t liste;
        int16_t colonne;
        int defaut;
    };
    // Columns 13, 19 and 20 feed lists 0, 1 and 2, whose defaults are entries 0, 33 and 108. For
    // list 1, cell "200" leaves an existing choice of 1 alone, but with no choice (-1) it gives
    // 33; "-3" with no choice gives 33 as well.
    for (const Cas c : {Cas{0, 13, 0}, Cas{1, 19, 33}, Cas{2, 20, 108}}) {
        SCOPED_TRACE(c.liste);
        ComboBox* liste = main->ComboEmission[c.liste];
        // Entries count from 0, so the list must be longer than the default's number for that
        // default to be selectable.
        ASSERT_GT(liste->ListCount(), c.defaut);
        shows->setCellText(c.colonne, row, u"200"_s);
        // The choice is set by hand before the fill, since the result depends on what the list
        // held until then.
        liste->setListIndex(1);
        afficher(0, row);
        EXPECT_EQ(liste->ListIndex(), 1);
        liste->setListIndex(-1);
        afficher(0, row);
        EXPECT_EQ(liste->ListIndex(), c.defaut);
        shows->setCellText(c.colonne, row, u"-3"_s);
        liste->setListIndex(-1);
        afficher(0, row);
        EXPECT_EQ(liste->ListIndex(), c.defaut);
    }
    // Lists ignore what they refuse without an error entry.
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(AffichageTest, ImageOptionsEnableTheLockAndSlidersAndTheLockKeepsProportions) {
    const int32_t row = rangDe(*shows, u"POD00001"_s);
    std::vector<int16_t> redimensions;
    // Declared after the vector that its callback writes to, so the guard is destroyed first.
    const Frm_Main::ScrollTailleImageObserver::Guard guard(
        [&](int16_t index) { redimensions.push_back(index); });
    struct Cas {
        QString option;
        QString verrou;
        bool actif;
        std::vector<int16_t> redimensions;
    };
    // Enabling follows the option alone: only option 2 frees the lock box and the sliders.
    // Resizing follows the lock alone: option 1 with lock 1 resizes although the controls are
    // disabled. The last case must stay last, because the checks after the loop expect option 2,
    // an enabled lock box and no tick.
    for (const Cas& c : {Cas{u"2"_s, u"1"_s, true, {2, 1}}, Cas{u"0"_s, u"0"_s, false, {}},
                         Cas{u"1"_s, u"1"_s, false, {2, 1}}, Cas{u"2"_s, u"0"_s, true, {}}}) {
        SCOPED_TRACE(c.option.toStdString() + c.verrou.toStdString());
        shows->setCellText(27, row, c.option);
        shows->setCellText(28, row, c.verrou);
        redimensions.clear();
        afficher(0, row);
        // The cell's number is used directly as the option button's index.
        EXPECT_TRUE(main->OptionEmissionImageTaille.at(size_t(c.option.toInt()))->isChecked());
        EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->isEnabled(), c.actif);
        EXPECT_EQ(main->SliderEmissionImageHorizontal->Enabled(), c.actif);
        EXPECT_EQ(main->SliderEmissionImageVertical->Enabled(), c.actif);
        EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->Value(),
                  c.verrou.toInt());
        // The image's own handlers may resize too; the fill ends with the vertical then the
        // horizontal slider when the lock is ticked.
        if (!c.redimensions.empty()) {
            // Stops the test before end() - 2 is formed, which would lie before the start of a
            // vector with fewer than two entries.
            ASSERT_GE(redimensions.size(), 2U);
            EXPECT_EQ(std::vector<int16_t>(redimensions.end() - 2, redimensions.end()),
                      c.redimensions);
        }
    }

    // An option that does not exist is logged under the whole chain and changes no option.
    testsupport::clearLog();
    // Only the option's cell changes. The lock's cell still holds "0" from the last case, which is
    // why the lock is expected unticked below.
    shows->setCellText(27, row, u"7"_s);
    afficher(0, row);
    const QStringList erreurs = testsupport::errorEntries();
    ASSERT_EQ(erreurs.size(), 1) << erreurs.join(u'\n').toStdString();
    EXPECT_TRUE(erreurs[0].contains(
        u"Source:Essai:Clic:Frm_Main:AfficherDetailDonnees:Frm_Main:InitDetailDonnees:"_s))
        << erreurs[0].toStdString();
    EXPECT_TRUE(main->OptionEmissionImageTaille[emission::taille::Libre]->isChecked());
    EXPECT_TRUE(main->CheckEmission[emission::coche::ProportionsImage]->isEnabled());
    EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->Value(), 0);
}

TEST_F(AffichageTest, AnEpisodeRowKeepsItsDescriptionAfterTheLinkedTrackIsLookedUp) {
    // The episodes of the show that links an episode to a track.
    afficher(0, rangDe(*shows, u"POD00001"_s));
    const int32_t row = rangDe(*episodes, u"ART00001"_s);
    ASSERT_GT(row, 0);
    // Another episode first, so that the linked track's code really changes.
    afficher(1, row == 1 ? 2 : 1);
    std::vector<std::pair<int32_t, QString>> sons;
    std::vector<bool> enCours;
    const Frm_Main::InitDetailDonneesSonObserver::Guard guard(
        [&](int16_t, int32_t noLig, const QString& chaine) { sons.emplace_back(noLig, chaine); });
    // Reads the fill flag at the instant the track's code changes, since it is false again after
    // the call. A single entry, true, shows that the code changed once and while the fill was
    // still running.
    QObject::connect(main->TexteArticle[article::texte::CodeMorceau], &TextBox::Change, main,
                     [&] { enCours.push_back(Frm_Main::PbTInitDetail[1].EnCours); });
    // The track lookup runs in the middle of the fill and brings texts of its own, such as "La vie
    // en rose"; it must not replace this description.
    episodes->setCellText(7, row, u"La description de la ligne"_s);
    episodes->setCellText(32, row, u"20260301"_s);
    episodes->setCellText(33, row, u"143000"_s);

    afficher(1, row);

    EXPECT_EQ(main->RTFArticle[article::riche::Description]->Text(),
              u"La description de la ligne"_s);
    EXPECT_EQ(texteArticle(5).trimmed(), u"00000001"_s);
    EXPECT_EQ(texteArticle(18), u"La vie en rose"_s);
    EXPECT_EQ(texteArticle(20), u"01/03/2026 14:30:00"_s) << "the last publication";
    // Exactly one lookup, for this row and with the chain extended by the two fill methods. A
    // second lookup would add an entry and fail.
    EXPECT_EQ(
        sons,
        (std::vector<std::pair<int32_t, QString>>{
            {row, u"Essai:Clic:Frm_Main:AfficherDetailDonnees:Frm_Main:InitDetailDonnees"_s}}));
    EXPECT_EQ(enCours, std::vector<bool>{true});
    EXPECT_FALSE(Frm_Main::PbTInitDetail[1].EnCours);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[1], row);
}

TEST_F(AffichageTest, ShowingAShowBringsItsEpisodesAndItsFirstEpisode) {
    // Goes to another show, comes back, then repeats the same one. On the repeat the show's code
    // does not change, yet the episode page must still be refilled from the first episode.
    for (const QString& code : {u"POD00001"_s, u"POD00002"_s, u"POD00001"_s, u"POD00001"_s}) {
        SCOPED_TRACE(code.toStdString());
        // Set beforehand, so that finding it false below proves that showing the show cleared it.
        Frm_Main::PbBArticleModifie = true;
        afficher(0, rangDe(*shows, code));
        ASSERT_GT(episodes->rowCount(), 0);
        for (int32_t r = 1; r <= episodes->rowCount(); ++r) {
            EXPECT_EQ(episodes->cellText(5, r).trimmed(), code);
        }
        EXPECT_EQ(texteArticle(0), episodes->cellText(1, 1));
        EXPECT_EQ(texteArticle(3).trimmed(), code);
        EXPECT_EQ(main->LabelArticleLibEmission->text(), texteEmission(1));
        // The inner fill runs inside the show code's change: the track is not looked up.
        EXPECT_TRUE(texteArticle(18).isEmpty());
        EXPECT_FALSE(Frm_Main::PbBArticleModifie);
        EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
        EXPECT_EQ(Frm_Main::PbLNoLigneCourante[1], 1);
        EXPECT_FALSE(Frm_Main::PbTInitDetail[1].EnCours);
    }

    // A show without episodes clears the episode page.
    const int32_t row = rangDe(*shows, u"POD00003"_s);
    // Only the grid's cell changes. No episode carries POD09999, so the episode grid empties while
    // the episode page still receives the show's code. The row number is kept because the old code
    // no longer finds this row.
    shows->setCellText(1, row, u"POD09999"_s);
    afficher(0, row);
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_EQ(texteArticle(3), u"POD09999"_s);
    EXPECT_TRUE(texteArticle(0).isEmpty());
    EXPECT_TRUE(texteArticle(1).isEmpty());
    EXPECT_TRUE(main->TexteArticleFichierTaille->Text().isEmpty());
    EXPECT_EQ(main->ComboArticle[article::combo::Type]->ListIndex(), -1);

    // A show without a code empties the episode page's show code, and with it the grid.
    afficher(0, rangDe(*shows, u"POD00001"_s));
    // The show displayed just before filled the episode page again, so the empty fields checked
    // below come from this empty code and not from the previous step.
    shows->setCellText(1, row, QString());
    afficher(0, row);
    EXPECT_TRUE(texteArticle(3).isEmpty());
    EXPECT_EQ(episodes->rowCount(), 0);
    EXPECT_TRUE(texteArticle(0).isEmpty());
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(AffichageTest, TheHeaderRowFillsNothingAndARowPastTheGridReadsEmpty) {
    afficher(0, 1);
    const QString titre = texteEmission(1);
    ASSERT_FALSE(titre.isEmpty());
    Frm_Main::PbBEmissionModifiee = true;
    // Row 0 is the header and -2 lies below it. Both must return without touching the page: the
    // title stays, and so does the modified flag, so unsaved input is not passed off as saved.
    afficher(0, 0);
    afficher(1, -2);
    EXPECT_EQ(texteEmission(1), titre);
    EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);

    testsupport::clearLog();
    // Unlike a row below 1, a row past the last one is shown: its cells read empty, the default
    // pattern appears, the modified flag is cleared and the row number is stored as given. With 3
    // shows, row 5 would become the current one.
    afficher(0, shows->rowCount() + 2);
    EXPECT_TRUE(texteEmission(0).isEmpty());
    EXPECT_TRUE(texteEmission(1).isEmpty());
    EXPECT_EQ(main->TexteEmission[emission::texte::FormatSon]->Text(),
              u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s);
    EXPECT_EQ(Frm_Main::PbLNoLigneCourante[0], shows->rowCount() + 2);
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_TRUE(texteArticle(3).isEmpty());
    EXPECT_TRUE(testsupport::errorEntries().isEmpty())
        << testsupport::errorEntries().join(u'\n').toStdString();
}

TEST_F(AffichageTest, ThePasswordShowsOnlyStars) {
    const int32_t row = rangDe(*shows, u"POD00002"_s);
    shows->setCellText(11, row, u"s3cr€t pw"_s);
    afficher(0, row);
    EXPECT_EQ(texteEmission(7), u"s3cr€t pw"_s);
    // Only the display is masked; Text() still gives the cell as it is. One star stands for one
    // character, nine here.
    EXPECT_EQ(main->TexteEmission[emission::texte::MotDePasse]->displayText(), QString(9, u'*'));
}

TEST_F(AffichageTest, TheStartUpShowsTheFirstShowAndItsFirstEpisode) {
    ASSERT_GE(shows->rowCount(), 1);
    // No row is displayed by the test first: these are the values that the start itself left on
    // both pages.
    EXPECT_EQ(texteEmission(0), shows->cellText(1, 1));
    EXPECT_EQ(texteArticle(0), episodes->cellText(1, 1));
    EXPECT_EQ(texteArticle(3), texteEmission(0));
    EXPECT_FALSE(Frm_Main::PbBEmissionModifiee);
    EXPECT_FALSE(Frm_Main::PbBArticleModifie);

    // Each page, drawn offscreen, shows its record: its picture is not one plain colour, and
    // it changes when the page is emptied.
    main->show();
    for (const int onglet : {0, 1}) {
        // The page is laid out when its tab comes to the front.
        main->SftTabsMain->setCurrentPage(onglet);
        QCoreApplication::processEvents();
        // The page is reached as the parent of a box that sits on it.
        QWidget* page = onglet == 0 ? main->TexteEmission[emission::texte::Code]->parentWidget()
                                    : main->TexteArticle[article::texte::Code]->parentWidget();
        SCOPED_TRACE(onglet);
        page->show();
        const QImage plein = page->grab().toImage();
        ASSERT_FALSE(plein.isNull());
        QSet<QRgb> couleurs;
        // Reads one pixel in two each way, about a quarter of the picture. A blank page would give
        // a single colour.
        for (int y = 0; y < plein.height(); y += 2) {
            for (int x = 0; x < plein.width(); x += 2) {
                couleurs.insert(plein.pixel(x, y));
            }
        }
        EXPECT_GT(couleurs.size(), 4);
        const QList<TextBox*> boites = page->findChildren<TextBox*>();
        for (TextBox* b : boites) {
            b->clear();
        }
        // Once its boxes are emptied the page must draw differently, so the first picture did show
        // their content and not only their frames.
        EXPECT_NE(page->grab().toImage(), plein);
    }
}

} // namespace

namespace {

TEST_F(AffichageTest, BoxesHoldNoMoreThanTheirFieldAndRefuseAPasteThatDoesNotFit) {
    // Each text box and rich text box of the map holds its field's width.
    for (const int16_t page : {int16_t{0}, int16_t{1}}) {
        for (const records::LigneCarte& l : records::carte(page)) {
            const int32_t largeur = records::largeurTexte(l);
            QWidget* w = records::controleDe(*main, page, l);
            // A text box without a width in the map is skipped, while a rich text box is compared
            // whatever its width.
            if (auto* box = qobject_cast<TextBox*>(w); box && largeur > 0) {
                EXPECT_EQ(box->maxLength(), largeur) << box->objectName().toStdString();
            } else if (auto* riche = qobject_cast<RichTextBox*>(w)) {
                EXPECT_EQ(riche->lengthLimit(), largeur) << riche->objectName().toStdString();
            }
        }
    }

    // Typing stops at the limit.
    TextBox* titre = main->TexteEmission[emission::texte::Titre];
    titre->clear();
    QTest::keyClicks(titre, QString(70, u'a'));
    EXPECT_EQ(titre->Text(), QString(60, u'a'));
    TextBox* port = main->TexteEmission[emission::texte::Port];
    port->clear();
    QTest::keyClicks(port, u"1234567"_s);
    EXPECT_EQ(port->Text(), u"12345"_s);
    RichTextBox* description = main->RTFArticle[article::riche::Description];
    description->setText(QString(2046, u'd'));
    // The keys must land at the end. With 2046 characters in place, the limit of 2048 leaves room
    // for two of the three, so the z is dropped.
    description->moveCursor(QTextCursor::End);
    QTest::keyClicks(description, u"xyz"_s);
    EXPECT_EQ(description->Text(), QString(2046, u'd') + u"xy"_s);

    // A paste that does not fit is refused whole with a message, a paste that fits goes in.
    const QString message = u"Texte trop long pour ce champ : %1 caractères au plus."_s;
    RichTextBox* rtf = main->RTFEmission[emission::riche::Description];
    rtf->setText(u"Avant"_s);
    rtf->moveCursor(QTextCursor::End);
    // 5 characters are in place and 3000 would follow, above 2048. Typing keeps what fits, but a
    // paste must leave the text untouched.
    QGuiApplication::clipboard()->setText(QString(3000, u'x'));
    questions.clear();
    titles.clear();
    QTest::keySequence(rtf, QKeySequence::Paste);
    EXPECT_EQ(rtf->Text(), u"Avant"_s);
    EXPECT_EQ(questions, QStringList{message.arg(2048)});
    EXPECT_EQ(titles, QStringList{main->windowTitle()});

    titre->setText(u"Un titre"_s);
    // Puts the cursor at the end with nothing selected, so the paste can only add: 8 + 53 = 61,
    // one above the limit of 60.
    titre->end(false);
    QGuiApplication::clipboard()->setText(QString(53, u'y'));
    questions.clear();
    QTest::keySequence(titre, QKeySequence::Paste);
    EXPECT_EQ(titre->Text(), u"Un titre"_s);
    EXPECT_EQ(questions, QStringList{message.arg(60)});
    // Replacing the selection leaves room for it.
    titre->selectAll();
    QTest::keySequence(titre, QKeySequence::Paste);
    EXPECT_EQ(titre->Text(), QString(53, u'y'));
    // The list was not cleared after the refused paste, so a size of 1 means that the second paste
    // showed no box.
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
