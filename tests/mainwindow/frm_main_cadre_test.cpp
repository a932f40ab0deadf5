/*
 * Checks the main window's frame: the layout in twips, the tab pages, the menus, the tool pictures
 * and the list columns. The base fixture shows the window on its first page, and its layOut()
 * gives the window an outer height and runs the resize handler, after which tests read positions
 * back from the controls. A derived fixture answers message boxes itself and keeps their texts, so
 * menu commands can run unattended. Several tests set program-wide globals before calling the
 * window, because the handlers read them at that moment, and those that load the options or detail
 * windows unload them at the end.
 */
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <vector>

#include <gtest/gtest.h>

#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "look/lib_look.h"
#include "mainwindow/entry_probe.h"
#include "mainwindow/frm_main.h"
#include "platform/btrieve/btrcall.h"
#include "platform/controls/list_view.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "records/frm_detail_donnees.h"
#include "scripted_engine.h"
#include "settings/frm_setup.h"
#include "size_unlocked.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

namespace {

// Widgets are measured in whole pixels of 15 twips, so a size may not come back as it was set:
// 1000 twips become 67 pixels and are read as 1005, the figure several tests expect.
int widthTwips(const QWidget* w) {
    return common::twips::fromPixels(w->width());
}
int heightTwips(const QWidget* w) {
    return common::twips::fromPixels(w->height());
}

// Gives each test the window shown with page 0 in front, so that going to another page is a real
// switch and sets off its handlers.
class FrmMainCadreTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        main = Frm_Main::instance();
        main->show();
        main->SftTabsMain->setCurrentPage(0);
    }
    // Sizes the window to an outer height in twips and lays it out.
    void layOut(int outerTwips) {
        const testsupport::SizeUnlocked unlocked(main);
        // resize() takes the size without title bar and borders, so their height is taken off the
        // outer height first. The width stays as it is.
        main->resize(main->width(),
                     common::twips::toPixels(outerTwips - common::twips::nonClientHeight()));
        // Called directly because a resize to the size the window already has brings no resize
        // event: a second layOut(9015) would otherwise lay out nothing.
        main->Form_Resize();
        // Holds only for heights that are whole pixels, such as 9015 = 601 x 15. Within this
        // helper a failed ASSERT ends the helper, not the test that called it.
        ASSERT_EQ(common::twips::outerHeight(main), outerTwips);
    }
    Frm_Main* main = nullptr;
};

TEST_F(FrmMainCadreTest, ButtonsAndTabsFollowTheLookFrameFlag) {
    struct Case {
        int32_t cadre;
        int top;
        int tabs;
    };
    // The tabs end 60 twips above the buttons in both cases: 7830 - 60 = 7770 and 7860 - 60 =
    // 7800. With the flag at 1 everything sits 30 twips, or two pixels, higher.
    for (const Case& c : {Case{1, 7830, 7770}, Case{0, 7860, 7800}}) {
        // Must be set before the layout, which is what turns the flag into positions.
        Lib_Look::PbLCadreLook = c.cadre;
        layOut(9015);
        for (QPushButton* b :
             {main->CommandQuitter, main->CommandMiseEnVeille, main->CommandVisualiser}) {
            EXPECT_EQ(SftTabs::top(b), c.top) << b->objectName().toStdString();
        }
        EXPECT_EQ(SftTabs::left(main->CommandVisualiser), 8100);
        EXPECT_EQ(SftTabs::left(main->CommandQuitter), 10560);
        EXPECT_EQ(heightTwips(main->SftTabsMain), c.tabs);
        EXPECT_TRUE(main->CommandQuitter->isDefault());
        const auto* fond = main->ShapeFond[0];
        EXPECT_EQ(SftTabs::left(fond), 60);
        EXPECT_EQ(SftTabs::top(fond), 360);
        // The background keeps 60 twips free on the left and right, hence 120, and 360 above plus
        // 60 below, hence 420: tabs of 7770 give a background of 7350.
        EXPECT_EQ(widthTwips(fond), widthTwips(main->SftTabsMain) - 120);
        EXPECT_EQ(heightTwips(fond), c.tabs - 420);
    }
    for (size_t i = 0; i < 2; ++i) {
        // Each page is brought to the front before its grid and sub-tabs are measured, since a
        // switch lays out the controls of the page it shows.
        main->SftTabsMain->setCurrentPage(static_cast<int>(i));
        for (const QWidget* w : std::initializer_list<const QWidget*>{main->PictureGridMenu[i],
                                                                      main->SftTabsSsMenu[i]}) {
            EXPECT_EQ(SftTabs::left(w), 60);
            EXPECT_EQ(widthTwips(w), widthTwips(main->SftTabsMain) - 120);
        }
    }
}

TEST_F(FrmMainCadreTest, ANegativeHeightGivesZeroAndMinimisedMovesNothing) {
    // Tabs whose top lies below the buttons' top less the gap: height 0, not negative.
    SftTabs::setGeometryTwips(main->SftTabsMain, 0, 8000, 11655, 8535);
    layOut(9015);
    EXPECT_EQ(main->SftTabsMain->height(), 0);
    // Puts the tabs back at the top and lays out again, so the position noted next comes from an
    // ordinary layout.
    SftTabs::setGeometryTwips(main->SftTabsMain, 0, 0, 11655, 8535);
    layOut(9015);
    const int top = SftTabs::top(main->CommandQuitter);
    main->showMinimized();
    const testsupport::SizeUnlocked unlocked(main);
    // Forty pixels are 600 twips, enough to move the buttons visibly if the handler did lay out a
    // minimised window.
    main->resize(main->width(), main->height() - 40);
    main->Form_Resize();
    // Not every platform the tests run on really minimises a window, so the position is compared
    // only when it did.
    if (main->isMinimized()) {
        EXPECT_EQ(SftTabs::top(main->CommandQuitter), top);
    }
}

TEST_F(FrmMainCadreTest, OtherPagesMoveOnlyTheMainBackground) {
    layOut(9015);
    main->SftTabsMain->setCurrentPage(0);
    // Narrow widths that no layout would give, set while page 0 is in front: if pages 2 and 3
    // touched these controls, they would take the width of the tabs less 120 instead of staying at
    // 1005.
    SftTabs::setGeometryTwips(main->PictureGridMenu[1], 30, 390, 1000, 435);
    SftTabs::setGeometryTwips(main->SftTabsSsMenu[1], 30, 3510, 1000, 4935);
    for (int page : {2, 3}) {
        main->SftTabsMain->setCurrentPage(page);
        // Shrunk to one pixel at the corner, so that a top of 360 afterwards can only come from
        // the handler called next.
        main->ShapeFond[0]->setGeometry(0, 0, 1, 1);
        main->SftTabsMain_Switched();
        EXPECT_EQ(widthTwips(main->PictureGridMenu[1]), 1005);
        EXPECT_EQ(widthTwips(main->SftTabsSsMenu[1]), 1005);
        EXPECT_EQ(SftTabs::top(main->ShapeFond[0]), 360);
    }
}

TEST_F(FrmMainCadreTest, OpeningIncidentsAcknowledgesThemEvenWithNonePending) {
    for (bool pending : {true, false}) {
        // Timer and label are set up by hand, and page 0 comes first so that opening page 3 is a
        // switch in both rounds. With nothing pending the timer must still stop.
        main->TimerIncidents->start();
        main->LabelIncidents->setVisible(pending);
        common::logControls().CheckIncidents.setValue(pending);
        main->SftTabsMain->setCurrentPage(0);
        main->SftTabsMain->setCurrentPage(3);
        EXPECT_FALSE(main->TimerIncidents->isActive());
        EXPECT_TRUE(main->LabelIncidents->isHidden());
        EXPECT_FALSE(common::logControls().CheckIncidents.value());
    }
}

TEST_F(FrmMainCadreTest, ImageSubTabPlacesTheFrameOnlyWhereItIsAboveZero) {
    main->SftTabsMain->setCurrentPage(0);
    SftTabs* subMenu = main->SftTabsSsMenu[0];
    struct Case {
        int left, top, expectedLeft, expectedTop;
    };
    // Both starts lie above 0 and must end at the same place, 9240 by 1200: the target is fixed
    // and does not depend on where the frame was.
    for (const Case& c : {Case{300, 450, 9240, 1200}, Case{300, 360, 9240, 1200}}) {
        subMenu->setCurrentPage(0);
        SftTabs::setGeometryTwips(main->FrameEmissionImage, c.left, c.top, 2055, 2055);
        subMenu->setCurrentPage(3);
        EXPECT_EQ(SftTabs::left(main->FrameEmissionImage), c.expectedLeft);
        EXPECT_EQ(SftTabs::top(main->FrameEmissionImage), c.expectedTop);
    }
    // On a page that is not shown the frame lies below 0 and stays there.
    subMenu->setCurrentPage(0);
    const int hiddenTop = SftTabs::top(main->FrameEmissionImage);
    EXPECT_LT(hiddenTop, 0);
    // The handler is called by hand with the frame out of sight. It must leave the frame alone, or
    // the image would appear on the wrong page, yet still lay out the sub-tabs' background.
    main->SftTabsSsMenu_Switched(0);
    EXPECT_EQ(SftTabs::top(main->FrameEmissionImage), hiddenTop);
    EXPECT_EQ(SftTabs::top(main->ShapeFond[1]), 360);
    EXPECT_EQ(widthTwips(main->ShapeFond[1]), widthTwips(subMenu) - 120);
}

TEST_F(FrmMainCadreTest, IndexesComeFromTheTabTexts) {
    main->SftTabsMain->setCurrentPage(1);
    struct Case {
        int subPage;
        int16_t under;
    };
    // The index is not the tab's position: "Image" is fourth but gives 2. The 7 is the value put
    // in beforehand, so "Son" and "Flux", pages 2 and 4, are expected to leave it as it was.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 7}, Case{3, 2}, Case{4, 7}}) {
        main->SftTabsSsMenu[1]->setCurrentPage(c.subPage);
        int16_t tab = -1;
        int16_t under = 7;
        main->TabResizeIdx(tab, under);
        EXPECT_EQ(tab, 1);
        EXPECT_EQ(under, c.under);
    }
    // A tab text outside the table leaves both indexes, and the layout does nothing.
    main->SftTabsMain->setTabText(1, u"Autre"_s);
    int16_t tab = 9;
    int16_t under = 9;
    main->TabResizeIdx(tab, under);
    EXPECT_EQ(tab, 9);
    EXPECT_EQ(under, 9);
    SftTabs::setGeometryTwips(main->PictureGridMenu[1], 60, 390, 1000, 435);
    // With -1 for both indexes no page is chosen, so the grid keeps its 1000 twips, read back as
    // 1005.
    main->TabResize(-1, -1);
    EXPECT_EQ(widthTwips(main->PictureGridMenu[1]), 1005);
}

TEST_F(FrmMainCadreTest, FrameHoldsTheDesignedTabsAndControls) {
    QStringList main4;
    for (int i = 0; i < main->SftTabsMain->count(); ++i) {
        main4 << main->SftTabsMain->tabText(i);
    }
    EXPECT_EQ(main4,
              (QStringList{u"Emissions"_s, u"Articles"_s, u"Publication"_s, u"Incidents"_s}));
    // The two sets differ only in the third tab. The texts matter beyond display: the layout finds
    // its indexes through them, so a renamed tab would no longer be laid out.
    const std::array<QStringList, 2> under{
        QStringList{u"Requis"_s, u"Optionnels"_s, u"FTP"_s, u"Image"_s, u"Flux"_s},
        QStringList{u"Requis"_s, u"Optionnels"_s, u"Son"_s, u"Image"_s, u"Flux"_s}};
    for (size_t i = 0; i < 2; ++i) {
        QStringList texts;
        for (int k = 0; k < main->SftTabsSsMenu[i]->count(); ++k) {
            texts << main->SftTabsSsMenu[i]->tabText(k);
        }
        EXPECT_EQ(texts, under[i]);
    }
    EXPECT_EQ(main->LabelIncidents->text(), u"Incidents..."_s);
    EXPECT_TRUE(main->LabelIncidents->font().bold());
    EXPECT_EQ(main->LabelIncidents->font().pointSize(), 18);
    EXPECT_EQ(main->CommandIncidentsPurge[0]->text(), u"Purger"_s);
    EXPECT_EQ(main->CommandVisualiser->text(), u"Visualiser..."_s);
    EXPECT_EQ(main->CommandMiseEnVeille->text(), u"Mettre en veille"_s);
    EXPECT_TRUE(main->ImageDragAndDrop->isHidden());
}

} // namespace

namespace {

// Answers every message box with OK and keeps it as "buttons title: prompt", so a test neither
// waits for a user nor misses a box.
class FrmMainMenusTest : public FrmMainCadreTest {
protected:
    void SetUp() override {
        FrmMainCadreTest::SetUp();
        platform::win::setMsgBoxAnswerer([this](const platform::win::MsgBoxRequest& r) {
            boxes << QString::number(r.buttons) + u" "_s + r.title + u": "_s + r.prompt;
            return platform::win::mb::vbOK;
        });
    }
    void TearDown() override {
        // The answerer holds this fixture, so it is replaced by an empty one before the fixture
        // goes away.
        platform::win::setMsgBoxAnswerer({});
        FrmMainCadreTest::TearDown();
    }
    QStringList boxes;
};

TEST_F(FrmMainMenusTest, MenuBarFollowsItsTable) {
    QStringList entries;
    for (QAction* menu : main->menuBar()->actions()) {
        entries << menu->text();
        for (QAction* a : menu->menu()->actions()) {
            // Separators become "-" and entries are indented by two blanks, so one flat list still
            // shows which menu an entry belongs to and in what order.
            entries << (a->isSeparator() ? u"-"_s : u"  "_s + a->text());
        }
    }
    EXPECT_EQ(entries,
              (QStringList{u"Fichier"_s, u"  Mise en veille"_s, u"-"_s, u"  Options..."_s, u"-"_s,
                           u"  Log technique..."_s, u"-"_s, u"  Quitter"_s, u"Données"_s,
                           u"  Créer"_s, u"  Suprimer"_s, u"-"_s, u"  Dupliquer"_s,
                           u"  Enregistrer"_s, u"Affichage"_s, u"  Visualiser le contenu du flux"_s,
                           u"  Visualiser le flux"_s, u"?"_s, u"  A propos..."_s}));
    EXPECT_EQ(main->Mnu01Options->shortcut(), QKeySequence(u"Ctrl+O"_s));
    EXPECT_EQ(main->Mnu01Log->shortcut(), QKeySequence(u"Ctrl+F2"_s));
    EXPECT_EQ(main->CommandVisualiser->toolTip(), u"Visualiser le flux"_s);
}

TEST_F(FrmMainMenusTest, FeedViewsNeedAShowAndOpenNothingWithoutAPath) {
    QStringList reached;
    program::EntryProbeGuard probe([&](const QString& p) { reached << p; });
    for (const QString& code : {QString(), u"   "_s}) {
        main->TexteEmission[emission::texte::Code]->setText(code);
        main->Mnu10ContenuFlux_Click();
        main->Mnu10Flux_Click();
        main->CommandVisualiser_Click();
    }
    // Two codes, empty and blank, times three commands. The probe must stay empty as well: the
    // check for a show comes before any loading or writing.
    EXPECT_EQ(boxes.size(), 6);
    for (const QString& box : boxes) {
        EXPECT_EQ(box,
                  u"16 "_s + main->windowTitle() + u": Vous devez sélectionner une émission"_s);
    }
    EXPECT_TRUE(reached.isEmpty());

    // With a show the show is loaded and the writers run; "Visualiser..." does what "Visualiser
    // le flux" does. Here the show is not found and the feed record stays empty: the RSS file's
    // folder is missing and the view has no template, so neither gives a path to open.
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    Lib_Public::PbSDossierSettings.clear();
    FrmSetup::instance()->TexteDossier[1]->setText(u"C:\\Absent"_s);
    // File 43 is marked as open by hand and given a record length, while the forced engine answers
    // each call with "key not found". The show's load thus runs without a real record.
    Lib_Data_BTRieve::PbIBtrFichierDemande[0][43][1] = -1;
    Lib_Data_BTRieve::PbBBtrFichierOuvert[0][43][1] = true;
    Lib_Data_BTRieve::PbIBtrLngEnregistrement[43] = 4000;
    testsupport::ForcingEngine engine;
    engine.force = [](const testsupport::EngineCall&) -> std::optional<int16_t> {
        return platform::btrieve::status::KeyNotFound;
    };
    engine.install();
    boxes.clear();
    main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
    main->Mnu10ContenuFlux_Click();
    main->Mnu10Flux_Click();
    main->CommandVisualiser_Click();
    EXPECT_EQ(boxes, QStringList(2, u"16 "_s + main->windowTitle() +
                                        u": Fichier spécifique non renseigné"_s));
    // The detail window's load is noted only when the window is not loaded yet, so it is dropped
    // to make the list independent of that.
    reached.removeAll(u"FrmDetailDonnees:Form_Load"_s);
    const QString load = u"FrmDetailDonnees:TransfertFile2Structure"_s;
    // Each command must load the show before its writer runs, as the writer works on the loaded
    // record. The last two pairs are alike because both commands give the same view.
    EXPECT_EQ(reached,
              (QStringList{load, u"Frm_Main:FluxGenererContenu"_s, load,
                           u"Frm_Main:FluxGenererHTML"_s, load, u"Frm_Main:FluxGenererHTML"_s}));
    FrmSetup::unload();
    FrmDetailDonnees::unload();
}

} // namespace

namespace {

TEST_F(FrmMainMenusTest, OptionsShowsHidesAndShowsTheOptionsWindow) {
    // The options window's load reads and writes under the test site.
    Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
    Lib_Public::PbSDossierSettings.clear();
    // The same entry toggles the window: it is shown, then hidden but kept loaded, then shown
    // again.
    for (bool visible : {true, false, true}) {
        main->Mnu01Options->trigger();
        ASSERT_TRUE(FrmSetup::isLoaded());
        EXPECT_EQ(FrmSetup::instance()->isVisible(), visible);
    }
    FrmSetup::unload();
}

} // namespace

namespace {

TEST_F(FrmMainCadreTest, ToolImagesOfBothGridsGetTheirTooltipsAndTheHand) {
    main->CreationDesObjets();
    const std::array<std::pair<const std::array<platform::controls::PictureBox*, 2>*, QString>, 4>
        images{{{&main->ImageAdd, u"Créer"_s},
                {&main->ImageDel, u"Supprimer"_s},
                {&main->ImageDuplicate, u"Dupliquer"_s},
                {&main->ImageSave, u"Enregistrer"_s}}};
    for (const auto& [tableau, infobulle] : images) {
        for (const platform::controls::PictureBox* image : *tableau) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->toolTip(), infobulle);
            // cursor() falls back on the parent's cursor when a widget has none, so this attribute
            // is what proves that the image has a cursor of its own.
            EXPECT_TRUE(image->testAttribute(Qt::WA_SetCursor));
            EXPECT_NE(image->cursor().shape(), Qt::ArrowCursor);
        }
    }
}

// How many colours a drawn image holds: a blank tool is one flat grey.
int colourCount(const QImage& image) {
    // A set keeps each pixel value once, so its size is the number of colours; an image without
    // pixels gives 0.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(seen.size());
}

TEST_F(FrmMainCadreTest, ToolImagesOfBothGridsShowFourDifferentPictures) {
    main->CreationDesObjets();
    for (size_t grille = 0; grille < 2; ++grille) {
        const std::array<platform::controls::PictureBox*, 4> tools{
            main->ImageAdd[grille], main->ImageDel[grille], main->ImageDuplicate[grille],
            main->ImageSave[grille]};
        std::vector<QImage> drawings;
        for (platform::controls::PictureBox* outil : tools) {
            ASSERT_NE(outil, nullptr);
            SCOPED_TRACE(outil->objectName().toStdString());
            ASSERT_FALSE(outil->pixmap().isNull());
            // Grabs the control as it is painted rather than its pixmap, so a picture that is set
            // but not drawn is caught too.
            const QImage drawing = outil->grab().toImage();
            EXPECT_GT(colourCount(drawing), 2);
            drawings.push_back(drawing);
        }
        for (size_t a = 0; a < drawings.size(); ++a) {
            // Starting at a + 1 compares each pair once and no picture with itself: six
            // comparisons for the four tools of a grid.
            for (size_t b = a + 1; b < drawings.size(); ++b) {
                EXPECT_NE(drawings[a], drawings[b])
                    << tools[a]->objectName().toStdString() << " looks like "
                    << tools[b]->objectName().toStdString();
            }
        }
    }
}

} // namespace

namespace {

// Gives each row as "label|tag" in the order of the list, so one comparison covers contents and
// order.
QStringList rows(const QTreeWidget* view) {
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        texts << view->topLevelItem(i)->text(0) + u"|"_s + view->topLevelItem(i)->text(1);
    }
    return texts;
}

TEST_F(FrmMainCadreTest, ListViewsTakeTheirColumnsAndThePlaceholders) {
    // 22 show labels and 20 episode labels, one of them blank.
    for (int row = 0; row < Frm_Main::kPlaceholderRows; ++row) {
        main->PvSLibelleBalise[0][row] = row < 22 ? u"Emission %1"_s.arg(row) : QString();
        main->PvSBalise[0][row] = row < 22 ? u"<E%1>"_s.arg(row) : QString();
        // Blank labels are two spaces, not empty texts, and the episode tags are filled for all
        // rows. A row is thus left out for its blank label alone, even when it has a tag.
        main->PvSLibelleBalise[1][row] = row < 20 && row != 5 ? u"Article %1"_s.arg(row) : u"  "_s;
        main->PvSBalise[1][row] = u"<A%1>"_s.arg(row);
    }
    // The width must be set before the lists are initialised, because the second column is worked
    // out from it: 6000 - 3500 - 300 = 2200 twips.
    SftTabs::setGeometryTwips(main->ListViewEmission[0], 120, 480, 6000, 3000);
    main->InitGeneralLV();
    QStringList expected;
    for (int row = 0; row < 22; ++row) {
        expected << u"Emission %1|<E%1>"_s.arg(row);
    }
    EXPECT_EQ(rows(main->ListViewEmission[0]), expected);
    const QStringList articles = rows(main->ListViewArticle[0]);
    // Twenty labels less the blank one at row 5. The gap closes up, so position 5 of the list
    // holds "Article 6".
    ASSERT_EQ(articles.size(), 19);
    EXPECT_EQ(articles[4], u"Article 4|<A4>"_s);
    EXPECT_EQ(articles[5], u"Article 6|<A6>"_s);

    const QTreeWidget* shows = main->ListViewEmission[0];
    EXPECT_EQ(shows->headerItem()->text(0), u"Libellé"_s);
    EXPECT_EQ(shows->headerItem()->text(1), u"Balise"_s);
    EXPECT_EQ(shows->columnWidth(0), common::twips::toPixels(3500));
    EXPECT_EQ(shows->columnWidth(1), common::twips::toPixels(6000 - 3500 - 300));

    const QTreeWidget* publication = main->ListViewPublication[0];
    ASSERT_EQ(publication->columnCount(), 4);
    EXPECT_EQ(publication->headerItem()->text(2), u"Dernier accès"_s);
    EXPECT_EQ(publication->columnWidth(1), common::twips::toPixels(1200));
    EXPECT_EQ(publication->columnWidth(2), common::twips::toPixels(2000));
    EXPECT_EQ(publication->columnWidth(3), common::twips::toPixels(1500));
    // The first column takes what the three fixed ones leave: 1200 + 2000 + 1500 + 300 = 5000
    // twips off the list's width.
    EXPECT_EQ(publication->columnWidth(0),
              common::twips::toPixels(widthTwips(publication) - 1200 - 2000 - 1500 - 300));
    EXPECT_EQ(publication->topLevelItemCount(), 0);
}

} // namespace
