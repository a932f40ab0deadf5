#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "event_loops.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_main_champs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_ftp_test.h"
#include "records/frm_main_records.h"
#include "settings/frm_setup.h"
#include "started_program.h"
#include "tags/frm_tag_mp3.h"

using namespace Qt::StringLiterals;

namespace {

// Where a real box opened, and on which window.
struct ShownBox {
    QString prompt;
    QRect frame;
};

// The program started on the demo site, its questions asked in real message boxes that a timer
// answers "Non" as they come, one after the other.
class BoxPlacementTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        testsupport::clearEndedLoops();
        platform::win::setMsgBoxAnswerer({});
        QObject::connect(&m_answerer, &QTimer::timeout, [this] { answerShownBox(); });
        m_answerer.start(5);
    }
    void TearDown() override {
        m_answerer.stop();
        platform::win::setMsgBoxAnswerer(
            [this](const platform::win::MsgBoxRequest&) { return answer; });
        StartedProgram::TearDown();
    }
    void answerShownBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        shown.push_back({box->text(), box->frameGeometry()});
        box->button(yesTo.contains(box->text()) ? QMessageBox::Yes : QMessageBox::No)->click();
    }
    // Places the main window's frame at a corner of the screen's free area.
    void placeMain(bool bottomRight) {
        main->show();
        QCoreApplication::processEvents();
        const QRect room = main->screen()->availableGeometry();
        const QSize frame = main->frameGeometry().size();
        main->move(bottomRight
                       ? room.bottomRight() - QPoint(frame.width(), frame.height()) + QPoint(1, 1)
                       : room.topLeft());
        QCoreApplication::processEvents();
    }
    QTimer m_answerer;
    std::vector<ShownBox> shown;
    // The questions answered "Oui"; every other one is answered "Non".
    QStringList yesTo;
};

// A box raised right after another opens on its window too: after the save question, the
// question of the command ("Créer") or of the quit, with the window at either corner of the
// screen (so that a box on the screen's centre is told from one on the window's).
TEST_F(BoxPlacementTest, ChainedBoxesAreCentredOnTheirWindow) {
    struct Case {
        const char* name;
        bool bottomRight;
        std::function<void(Frm_Main*)> command;
        QString second;
    };
    const Case cases[] = {
        {"Créer, window bottom right", true, [](Frm_Main* m) { m->ImageAdd_Click(0); },
         u"Voulez-vous créer une nouvelle émission ?"_s},
        {"Quitter, window top left", false, [](Frm_Main* m) { m->Quitter(); },
         u"Voulez-vous quitter le programme ?"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeMain(c.bottomRight);
        const QRect owner = main->frameGeometry();
        const QPoint screenCenter = main->screen()->availableGeometry().center();
        ASSERT_GE(std::max(std::abs(owner.center().x() - screenCenter.x()),
                           std::abs(owner.center().y() - screenCenter.y())),
                  10)
            << "the window's centre must differ from the screen's";
        shown.clear();
        Frm_MainRecords::PbBEmissionModifiee = true;
        c.command(main);
        ASSERT_EQ(shown.size(), 2U);
        EXPECT_EQ(shown[0].prompt, u"Voulez-vous enregistrer les changements sur l'émission ?"_s);
        EXPECT_EQ(shown[1].prompt, c.second);
        for (const ShownBox& box : shown) {
            SCOPED_TRACE(box.prompt.toStdString());
            EXPECT_LE(std::abs(box.frame.center().x() - owner.center().x()), 1)
                << box.frame.center().x() << " / " << owner.center().x();
            EXPECT_LE(std::abs(box.frame.center().y() - owner.center().y()), 1)
                << box.frame.center().y() << " / " << owner.center().y();
        }
        EXPECT_FALSE(main->isUnloaded()) << "Non keeps the program running";
    }
}

// A box without an owner, right after one with its window, opens on that same window even when
// no window is active.
TEST_F(BoxPlacementTest, ABoxWithoutOwnerFollowsTheBoxBefore) {
    placeMain(true);
    const QRect owner = main->frameGeometry();
    shown.clear();
    platform::win::MsgBox(u"Première"_s, platform::win::mb::vbYesNo, main->windowTitle(), main);
    QApplication::setActiveWindow(nullptr);
    platform::win::MsgBox(u"Seconde"_s, platform::win::mb::vbYesNo, main->windowTitle());
    ASSERT_EQ(shown.size(), 2U);
    for (const ShownBox& box : shown) {
        SCOPED_TRACE(box.prompt.toStdString());
        EXPECT_LE((box.frame.center() - owner.center()).manhattanLength(), 2);
    }
}

// The options window changed and closed stays loaded, hidden where it was: the question of its
// unload after "Quitter" opens on the main window, whichever corner that window is in.
TEST_F(BoxPlacementTest, TheSettingsQuestionOfAClosedOptionsWindowIsOnTheMainWindow) {
    const QString settingsQuestion = u"Voulez-vous enregistrer les paramètres ?"_s;
    placeMain(true);
    const QRect owner = main->frameGeometry();
    FrmSetup* setup = FrmSetup::instance();
    setup->show();
    setup->move(0, 0);
    QCoreApplication::processEvents();
    setup->CommandFermer_Click();
    ASSERT_FALSE(setup->isVisible());
    Lib_Public::PbBSetupModifGeneral = true;
    yesTo = QStringList{u"Voulez-vous quitter le programme ?"_s};
    shown.clear();
    main->Quitter();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].prompt, yesTo[0]);
    EXPECT_EQ(shown[1].prompt, settingsQuestion);
    for (const ShownBox& box : shown) {
        SCOPED_TRACE(box.prompt.toStdString());
        EXPECT_LE(std::abs(box.frame.center().x() - owner.center().x()), 2)
            << box.frame.center().x() << " / " << owner.center().x();
        EXPECT_LE(std::abs(box.frame.center().y() - owner.center().y()), 2)
            << box.frame.center().y() << " / " << owner.center().y();
    }
    EXPECT_TRUE(main->isUnloaded());
}

// Where a frame of `size` stands with its centre on `owner`'s centre, moved back onto `room`
// only as far as it would stand off it.
QPoint centredOn(const QRect& owner, QSize size, const QRect& room) {
    QPoint place(owner.left() + (owner.width() - size.width()) / 2,
                 owner.top() + (owner.height() - size.height()) / 2);
    place.setX(std::max(room.left(), std::min(place.x(), room.right() + 1 - size.width())));
    place.setY(std::max(room.top(), std::min(place.y(), room.bottom() + 1 - size.height())));
    return place;
}

// A field's rectangle on the screen.
QRect onScreen(const QWidget* field) {
    return {field->mapToGlobal(QPoint(0, 0)), field->size()};
}

// Takes the window's saved place away: it has never been placed.
void forgetPlace(const QString& key) {
    const QString positions = Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s);
    for (const QString& side : {u"_Left"_s, u"_Top"_s}) {
        ASSERT_TRUE(Lib_Main::EcritureIni(positions, u"FrmPos"_s, key + side, QString()));
    }
}

// "Test FTP" opened by no request, "Options" and "Tag mp3", never placed before, open centred on
// the main window; a place the user moved one to is where it opens next.
TEST_F(BoxPlacementTest, AWindowNeverPlacedOpensCentredOnTheMainWindowAndKeepsAMovedPlace) {
    const struct {
        const char* name;
        QString key;
        std::function<QWidget*()> open;
        std::function<void()> unload;
    } kWindows[] = {
        {"Test FTP", u"FrmSetupFTPTest"_s, [this] { return FrmSetupFTPTest::showOver(main); },
         [] { FrmSetupFTPTest::unload(); }},
        {"Options", u"FrmSetup"_s,
         [] {
             FrmSetup* w = FrmSetup::instance();
             w->show();
             return w;
         },
         [] { FrmSetup::unload(); }},
        {"Tag mp3", u"FrmTagMP3"_s,
         [] {
             FrmTagMP3* w = FrmTagMP3::instance();
             w->show();
             return w;
         },
         [] { FrmTagMP3::unload(); }},
    };
    for (const bool bottomRight : {true, false}) {
        placeMain(bottomRight);
        const QRect room = main->screen()->availableGeometry();
        for (const auto& w : kWindows) {
            SCOPED_TRACE(std::string(w.name) + (bottomRight ? ", bottom right" : ", top left"));
            // Never placed: the unload writes a place, which the test takes away again.
            w.unload();
            QCoreApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(forgetPlace(w.key));
            QWidget* window = w.open();
            QCoreApplication::processEvents();
            const QRect frame = window->frameGeometry();
            EXPECT_EQ(frame.topLeft(), centredOn(main->frameGeometry(), frame.size(), room))
                << "over the main window at " << main->x() << "," << main->y();

            const QPoint moved = main->pos() + QPoint(13, 17);
            window->move(moved);
            QCoreApplication::processEvents();
            w.unload();
            QCoreApplication::processEvents();
            window = w.open();
            QCoreApplication::processEvents();
            EXPECT_EQ(window->pos(), moved);
            w.unload();
            QCoreApplication::processEvents();
        }
    }
    FrmSetup::instance();
}

// How much of the fields a frame hides: each field counts for the share of it that is hidden.
double hiddenShare(const QRect& frame, const QList<const QWidget*>& fields) {
    double hidden = 0.0;
    for (const QWidget* field : fields) {
        const QRect shown = onScreen(field);
        const QRect covered = frame.intersected(shown);
        if (!covered.isEmpty()) {
            hidden += static_cast<double>(covered.width()) * covered.height() /
                      (static_cast<double>(shown.width()) * shown.height());
        }
    }
    return hidden;
}

// "Test FTP" never placed, opened by the show page's "Serveur..." or by an options row's "...",
// on a fresh site: it opens on the screen where it hides none of the fields that called it when
// the screen has room for that (the main window low on the screen leaves room above the show
// page's fields). Where no place hides none (the main window at the top of this 800 pixels high
// screen), the port and the button that called it stay uncovered, and less is hidden than
// centred on the main window. A place the user moved it to is where it opens next, whoever calls.
TEST_F(BoxPlacementTest, TheTestWindowNeverPlacedHidesLeastOfTheFieldsThatCallIt) {
    // Nothing connects: the window only takes the request's fields.
    FrmSetupFTPTest::TesterCnxObserver::Guard quiet(
        [](const QString&, int32_t, const QString&, const QString&, const QString&, int16_t) {});
    FrmSetup* setup = FrmSetup::instance();
    constexpr int16_t kRow = 2;
    const struct {
        const char* name;
        std::function<void()> press;
        std::function<QList<const QWidget*>()> fields;
        // The port box and the button that called.
        std::function<QList<const QWidget*>()> alwaysClear;
    } kCallers[] = {
        {"show page, Serveur...",
         [this] {
             main->SftTabsMain->setCurrentPage(0);
             main->SftTabsSsMenu[0]->setCurrentPage(2);
             main->CommandEmission_Click(emission::commande::ChoisirServeur);
         },
         [this] {
             using namespace emission::texte;
             return QList<const QWidget*>{
                 main->TexteEmission[Serveur],
                 main->TexteEmission[Port],
                 main->TexteEmission[Utilisateur],
                 main->TexteEmission[MotDePasse],
                 main->TexteEmission[Dossier],
                 main->CommandEmission[emission::commande::ChoisirServeur]};
         },
         [this] {
             return QList<const QWidget*>{
                 main->TexteEmission[emission::texte::Port],
                 main->CommandEmission[emission::commande::ChoisirServeur]};
         }},
        {"options, FTP row ...",
         [setup] {
             // At the top of the screen, its rows leave room below them.
             setup->show();
             setup->move(setup->screen()->availableGeometry().topLeft());
             setup->SftTabsOptions->setCurrentPage(4);
             setup->CommandFTPTester[kRow]->click();
         },
         [setup] {
             return QList<const QWidget*>{
                 setup->TexteFTPServeur[kRow], setup->TexteFTPNoPort[kRow],
                 setup->TexteFTPUser[kRow],    setup->TexteFTPPW[kRow],
                 setup->TexteFTPDossier[kRow], setup->CommandFTPTester[kRow]};
         },
         [setup] {
             return QList<const QWidget*>{setup->TexteFTPNoPort[kRow],
                                          setup->CommandFTPTester[kRow]};
         }},
    };
    for (const bool bottomRight : {true, false}) {
        placeMain(bottomRight);
        const QRect room = main->screen()->availableGeometry();
        for (const auto& caller : kCallers) {
            SCOPED_TRACE(std::string(caller.name) +
                         (bottomRight ? ", bottom right" : ", top left"));
            FrmSetupFTPTest::unload();
            QCoreApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(forgetPlace(u"FrmSetupFTPTest"_s));
            caller.press();
            QCoreApplication::processEvents();
            ASSERT_TRUE(FrmSetupFTPTest::isLoaded());
            FrmSetupFTPTest* window = FrmSetupFTPTest::instance();
            ASSERT_TRUE(window->isVisible());
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y();
            const QList<const QWidget*> fields = caller.fields();
            for (const QWidget* field : fields) {
                ASSERT_TRUE(field->isVisible()) << field->objectName().toStdString();
            }
            const double hidden = hiddenShare(frame, fields);
            // The options window at the top of the screen, and the main window low on it, leave
            // room.
            if (bottomRight || caller.name[0] == 'o') {
                EXPECT_EQ(hidden, 0.0) << "at " << frame.x() << "," << frame.y();
            } else {
                EXPECT_EQ(hiddenShare(frame, caller.alwaysClear()), 0.0)
                    << "at " << frame.x() << "," << frame.y();
                const QRect centred(centredOn(main->frameGeometry(), frame.size(), room),
                                    frame.size());
                EXPECT_LT(hidden, hiddenShare(centred, fields));
            }

            // Moved by the user: it opens there again, whoever calls it.
            const QPoint moved = room.topLeft() + QPoint(13, 17);
            window->move(moved);
            QCoreApplication::processEvents();
            FrmSetupFTPTest::unload();
            QCoreApplication::processEvents();
            for (const auto& again : kCallers) {
                again.press();
                QCoreApplication::processEvents();
                EXPECT_EQ(FrmSetupFTPTest::instance()->pos(), moved) << again.name;
            }
            FrmSetupFTPTest::unload();
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
