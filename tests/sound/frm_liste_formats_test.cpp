// The buttons beside the two pattern settings of the options window: the pattern test, which
// shows the name a pattern gives now, and the help window of the fields.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/text_box.h"
#include "sound_fixture.h"

using namespace Qt::StringLiterals;
using soundtest::SoundTest;

namespace {

namespace mb = platform::win::mb;

// Drives the buttons beside the two file name patterns and checks what the user sees. Buttons 1
// and 13 test a pattern and answer with one message box, which the fixture records in boxes;
// buttons 0 and 12 open the help window on the possible fields. That window exists at most once,
// stays open beside the options window and is unloaded on closing, so tests ask isLoaded() before
// they use instance(). The text helper also finds labels nested deeper in the given widget.
QStringList labelTexts(const QWidget* w) {
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        texts << l->text();
    }
    return texts;
}

} // namespace

// The two buttons accept different fields: button 1 fills the labels of the track and its
// category, button 13 the identifiers from the page's boxes. A label field under button 13 just
// disappears, so "x<Lib_TK>" becomes "x". Spaces around a pattern are kept in the name, yet a
// pattern of nothing but spaces counts as missing.
TEST_F(SoundTest, PatternTestShowsTheNameOrAsksForAPattern) {
    main->TexteArticle[article::texte::Code]->setText(u"ART00345"_s);
    {
        // No database here: the show code goes in without its reaction, the episode list.
        const QSignalBlocker sansReaction(main->TexteArticle[article::texte::CodeEmission]);
        main->TexteArticle[article::texte::CodeEmission]->setText(u"POD00012"_s);
    }
    struct Case {
        const char* name;
        int16_t index;
        QString pattern;
        QString prompt;
        int32_t buttons;
    };
    const QString shape = u"Le nom du fichier sera sous cette forme:\r\n\r\n"_s;
    // The expected names need the program's current date to be 31 January 2024. The year is
    // accepted in capitals too: <ddMMYYYY> gives 31012024.
    const Case cases[] = {
        {"direct upload, default pattern", 1, u"<ddMMYYYY>_<Lib_TK>"_s,
         shape + u"31012024_Libellé Tarvik.mp3"_s, mb::vbInformation},
        {"direct upload, both labels", 1, u"<Lib_Categorie>"_s, shape + u"Libellé Catégorie.mp3"_s,
         mb::vbInformation},
        {"show default from the page boxes", 13, u"<Id_Emission>_<Id_Article>_<yyyyMMdd>"_s,
         shape + u"POD00012_ART00345_20240131.mp3"_s, mb::vbInformation},
        {"show default has no labels", 13, u"x<Lib_TK>"_s, shape + u"x.mp3"_s, mb::vbInformation},
        {"untrimmed pattern", 13, u" a "_s, shape + u" a .mp3"_s, mb::vbInformation},
        {"blank upload pattern", 1, u"  "_s, u"Vous devez saisir un format de fichier"_s,
         mb::vbCritical},
        {"empty show pattern", 13, QString(), u"Vous devez saisir un format de fichier"_s,
         mb::vbCritical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (c.index == 1 ? setup->TextUploadFormatSon : setup->TexteEmissionFormatSon)
            ->setText(c.pattern);
        // Emptied before each click, so that exactly one box per click can be required and
        // boxes[0] belongs to this case.
        boxes.clear();
        setup->CommandEmission[static_cast<std::size_t>(c.index)]->click();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].prompt, c.prompt);
        EXPECT_EQ(boxes[0].buttons, c.buttons | mb::vbOKOnly);
        EXPECT_EQ(boxes[0].title, soundtest::kWindowTitle);
    }
}

TEST_F(SoundTest, OtherIndexesDoNothing) {
    // The handler is called directly because -1 has no button to click.
    for (const int16_t index : {2, 5, 11, 14, -1}) {
        setup->CommandEmission_Click(index);
    }
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(FrmListeFormats::isLoaded());
}

TEST_F(SoundTest, HelpWindowOpensModelessOverTheOptionsWindow) {
    for (const std::size_t index : {0U, 12U}) {
        SCOPED_TRACE(index);
        setup->CommandEmission[index]->click();
        ASSERT_TRUE(FrmListeFormats::isLoaded());
        FrmListeFormats* aide = FrmListeFormats::instance();
        EXPECT_TRUE(aide->isVisible());
        EXPECT_EQ(aide->parentWidget(), setup);
        EXPECT_TRUE(aide->isWindow());
        EXPECT_EQ(aide->windowModality(), Qt::NonModal);
        // A second click on the same button must find the open window again, not make another.
        setup->CommandEmission[index]->click();
        EXPECT_EQ(FrmListeFormats::instance(), aide) << "one instance";
        // Without this, the second round would start with the window loaded and prove nothing
        // about button 12.
        FrmListeFormats::unload();
    }
}

TEST_F(SoundTest, HelpWindowShowsEveryFieldAndExample) {
    FrmListeFormats::showOwnedBy(setup);
    FrmListeFormats* aide = FrmListeFormats::instance();
    EXPECT_EQ(aide->windowTitle(), u"Liste des formats disponibles"_s);
    EXPECT_FALSE(aide->windowIcon().isNull());
    // The expected size is that of the whole window in twips. width() leaves out the frame, so its
    // share is added here, while outerHeight() already covers it.
    EXPECT_EQ(common::twips::fromPixels(aide->width()) + common::twips::kNonClientWidth, 10215);
    EXPECT_EQ(common::twips::outerHeight(aide), 4260);
    // Equal minimum and maximum sizes prevent resizing by the user.
    EXPECT_EQ(aide->minimumSize(), aide->maximumSize()) << "fixed size";
    EXPECT_FALSE(aide->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(aide->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const QStringList gauche{
        u"Le nom du fichier se compose de champ(s) fixe(s) et de champ(s) variant(s)"_s,
        u"Un champ variant est toujours entre < et >"_s,
        u"Un champ variant peut être une date ou l'une des valeurs suivantes:"_s,
        u"<Titre_Emission>"_s,
        u"<Id_Emission>"_s,
        u"<Titre_Article>"_s,
        u"<Id_Article>"_s,
        u"<Ordre_Article>"_s,
        u"<Lib_TK>"_s,
        u"<Lib_Categorie>"_s,
        u"Pour les champs variants date, il faut respecter la notation internationale"_s,
        u"Exemples de champs date"_s,
        u"<yyyy-MM-dd-hh-mm>"_s,
        u"<yyyy-MM-dd-hh>"_s,
        u"<yyyy-MM-dd>"_s,
        u"<yyyyMM>"_s,
        u"<yyyyMMddhh>"_s,
        u"<yyyyMMddhhmm>"_s,
        u"<dd-MM-yyyy>"_s,
        u"<yy-MM-dd>"_s,
        u"<yyyyMMdd>"_s,
    };
    const QStringList explications{
        u"yyyy: Année sur 4 chiffres (de 2000 à 9999)"_s,
        u"yy: Année sur 2 chiffres (de 00 à 99)"_s,
        u"MM: N° du mois (de 01 à 12)"_s,
        u"dd: N° du jour (de 01 à 31)"_s,
        u"hh: Heures (de 00 à 23)"_s,
        u"mm: Minutes (de 00 à 59)"_s,
        u"Il ne faut pas mettre l'extension du son"_s,
        u"Il faut respecter la casse"_s,
    };
    // The search goes down into the frame as well, so the texts of both lists are found in one
    // pass; their order is not checked.
    const QStringList shown = labelTexts(aide);
    for (const QString& t : gauche + explications) {
        EXPECT_TRUE(shown.contains(t)) << t.toStdString();
    }
    // The fields read as text, not markup; every text shows whole, inside the window, over no
    // other.
    const QList<QLabel*> labels = aide->findChildren<QLabel*>();
    for (const QLabel* l : labels) {
        SCOPED_TRACE(l->text().toStdString());
        if (l->text().startsWith(u'<')) {
            // Left to guess the format, a label could take "<Lib_TK>" for a tag and show nothing.
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
        // Labels inside the frame have positions relative to the frame. Mapping them to the window
        // makes them comparable with its area and with each other.
        const QRect place(l->mapTo(aide, QPoint(0, 0)), l->size());
        EXPECT_TRUE(aide->rect().contains(place));
        // A wrapping label may be narrower than its one-line hint, so its width passes here and
        // the next check asks for enough height at that width instead.
        EXPECT_GE(l->width(), l->wordWrap() ? 0 : l->sizeHint().width());
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
        for (const QLabel* autre : labels) {
            // A label is not compared with itself or with one that contains it, since those
            // overlap by nature.
            if (autre != l && !l->isAncestorOf(autre) && !autre->isAncestorOf(l)) {
                EXPECT_FALSE(
                    place.intersects(QRect(autre->mapTo(aide, QPoint(0, 0)), autre->size())))
                    << autre->text().toStdString();
            }
        }
    }
    EXPECT_EQ(aide->MyFrameExplications->caption(), u"Explications"_s);
    EXPECT_TRUE(aide->MyFrameExplications->geometry().left() > aide->width() / 2);
    // Searching from the frame down shows that the explanations really are its children and not
    // just drawn near it.
    const QStringList insideFrame = labelTexts(aide->MyFrameExplications);
    for (const QString& t : explications) {
        EXPECT_TRUE(insideFrame.contains(t)) << t.toStdString();
    }
    // Bottom right.
    EXPECT_EQ(aide->CommandFermer->text(), u"Fermer"_s);
    EXPECT_GT(aide->CommandFermer->geometry().center().x(), aide->width() * 3 / 4);
    EXPECT_GT(aide->CommandFermer->geometry().center().y(), aide->height() * 3 / 4);

    const QImage image = aide->grab().toImage();
    // The picture stays in the site folder, and the failure message below names it.
    const QString file = site.root() + u"/FrmListeFormats.png"_s;
    ASSERT_TRUE(image.save(file));
    // Every second pixel in both directions is enough: a window that drew its texts has
    // background, text and blended edge colours, a blank one has hardly any.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 4) << "the grab in " << file.toStdString() << " is blank";
}

TEST_F(SoundTest, HelpWindowKeepsItsPositionAndClosesWithFermer) {
    FrmListeFormats::showOwnedBy(setup);
    FrmListeFormats* aide = FrmListeFormats::instance();
    EXPECT_EQ(aide->pos(), QPoint(0, 0)) << "top left when no position is stored";
    // The position must be set before closing, because the next opening has to restore it from
    // what was stored then.
    aide->move(common::twips::toPixels(QPoint(1500, 900)));
    aide->CommandFermer->click();
    EXPECT_FALSE(FrmListeFormats::isLoaded());
    // Runs the deletions still waiting in the event queue, so the old window is gone before the
    // new one is shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FrmListeFormats::showOwnedBy(setup);
    EXPECT_EQ(FrmListeFormats::instance()->pos(), common::twips::toPixels(QPoint(1500, 900)));
    FrmListeFormats::instance()->close();
    EXPECT_FALSE(FrmListeFormats::isLoaded()) << "the close box unloads too";
}

TEST_F(SoundTest, HelpWindowPassesItsKeysOn) {
    std::vector<std::pair<int16_t, int16_t>> touches;
    // The observer is held by a guard object, which has to live until the keys have been sent.
    Frm_Main::KeyboardObserver::Guard observer(
        [&](int16_t code, int16_t shift) { touches.emplace_back(code, shift); });
    FrmListeFormats::showOwnedBy(setup);
    FrmListeFormats* aide = FrmListeFormats::instance();
    QApplication::setActiveWindow(aide);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier);
    // The keys go to the button, not to the window, as they would with the focus on it; the window
    // must pass them on all the same.
    QApplication::sendEvent(aide->CommandFermer, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, u"A"_s);
    QApplication::sendEvent(aide->CommandFermer, &release);
    // The press arrives as key code 116, which is F5, with shift state 2, which is Ctrl. The
    // release adds no second entry.
    EXPECT_EQ(touches, (std::vector<std::pair<int16_t, int16_t>>{{116, 2}}));
    // The flags follow the last key event: the release carries Shift alone, so Shift is set and
    // the Ctrl of the earlier press is cleared.
    EXPECT_TRUE(Lib_Main::PbBToucheShift);
    EXPECT_FALSE(Lib_Main::PbBToucheCtrl);
    EXPECT_TRUE(FrmListeFormats::isLoaded()) << "keys have no visible effect";
}
