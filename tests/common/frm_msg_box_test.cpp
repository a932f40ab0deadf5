/*
 * Checks the message box with a choice of buttons in two halves. The layout tests pass widths in
 * twips to a function and compare the positions it gives, without opening a window. The others
 * open the real box: `ask` queues a callback that runs inside the box's wait, looks at the window
 * and ends the wait by a click, a key, a close request or the timer. The value returned is the
 * number of the button, counted from 1. A call that does not wait, or comes while another box
 * waits, returns 0.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>

#include <gtest/gtest.h>

#include "common/frm_msg_box.h"
#include "common/lib_public_globals.h"
#include "common/log_lists.h"
#include "log_capture.h"
#include "platform/win/clock.h"
#include "qt_print.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;

namespace {

// A line as the log writes it, columns 2 and 3 blank.
QString line(int16_t col1, const QString& text) {
    return testsupport::logColumns(col1) + text;
}

class FrmMsgBoxTest : public ::testing::Test {
protected:
    void TearDown() override {
        Lib_Public::PbLThemesActifs = 0;
        FrmMsgBox::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Asks a waiting box; `pendant` drives the real window during the wait.
    static int32_t ask(const QString& message, const QStringList& buttons,
                       std::function<void(FrmMsgBox*)> pendant, int32_t fallback = 1,
                       int32_t duration = 0, int32_t withIcon = 0, int16_t zone = 0) {
        bool vu = false;
        // Queued before the call that blocks: the box's wait runs it, and by then instance() gives
        // the window on screen.
        QTimer::singleShot(0, qApp, [&] {
            vu = true;
            pendant(FrmMsgBox::instance());
        });
        const int32_t r = FrmMsgBox::ChoiceBox(message, buttons, nullptr, u"Essai"_s, -1, -1, 0,
                                               fallback, duration, withIcon, false, zone);
        EXPECT_TRUE(vu);
        return r;
    }

    static void closeBox(QWidget* w) {
        QCloseEvent e;
        QCoreApplication::sendEvent(w->windowHandle(), &e);
    }
};

// Sizes are in twips. Lines of 600 and captions of 500 are short enough for the minimum sizes to
// decide, so a test enlarges only the value it is about.
ChoiceBoxLayoutInput shortText(int buttons, bool withIcon = false, int lineCount = 1) {
    ChoiceBoxLayoutInput in;
    in.labelWidths.assign(static_cast<std::size_t>(lineCount), 600);
    in.lineCount = lineCount;
    in.hasIcon = withIcon;
    in.captionWidths.assign(static_cast<std::size_t>(buttons), 500);
    in.presentWidth = FrmMsgBox::kDesignWidth;
    in.screenWidth = 12000;
    in.screenHeight = 9000;
    return in;
}

TEST(FrmMsgBoxLayout, VerticalLayoutTable) {
    struct Case {
        const char* name;
        ChoiceBoxLayoutInput in;
        std::vector<QPoint> labels;
        QPoint icon;
        int buttonTop;
        int height;
    };
    ChoiceBoxLayoutInput themes = shortText(1);
    themes.themes = true;
    // The button row starts 720 below the last label's top, but not above 1200. Two lines: 540 +
    // 720 = 1260; three with an icon: 905 + 720 = 1625; one line: 300 + 720 = 1020, so 1200. The
    // height adds 345 for the button and 580 beneath it, 680 with themes.
    const Case kCases[] = {
        {"one line, no icon", shortText(1), {{120, 300}}, {180, 240}, 1200, 1200 + 345 + 580},
        {"themes active", themes, {{120, 300}}, {180, 240}, 1200, 1200 + 345 + 680},
        {"one line with icon", shortText(1, true), {{840, 425}}, {120, 240}, 1200, 2125},
        {"three lines with icon",
         shortText(1, true, 3),
         {{840, 425}, {840, 665}, {840, 905}},
         {120, 665 - 240},
         1625,
         1625 + 345 + 580},
        {"two lines, no icon",
         shortText(1, false, 2),
         {{120, 300}, {120, 540}},
         {180, 240},
         1260,
         1260 + 345 + 580},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChoiceBoxLayout l = layoutChoiceBox(c.in);
        EXPECT_EQ(l.labels, c.labels);
        EXPECT_EQ(l.icon, c.icon);
        EXPECT_EQ(l.buttonTop, c.buttonTop);
        EXPECT_EQ(l.height, c.height);
    }
}

TEST(FrmMsgBoxLayout, WidthsAndButtonsTable) {
    struct Case {
        const char* name;
        ChoiceBoxLayoutInput in;
        int buttonWidth;
        int width;
        std::vector<int> lefts;
    };
    ChoiceBoxLayoutInput large = shortText(1);
    large.captionWidths = {3500};
    ChoiceBoxLayoutInput longText = shortText(2);
    longText.labelWidths = {6000, 200};
    ChoiceBoxLayoutInput longTitle = shortText(1);
    longTitle.titleWidth = 4000;
    ChoiceBoxLayoutInput reused = shortText(3);
    reused.presentWidth = 6000;
    // Buttons end 360 from the right edge and stand 120 apart: in 4700 the lefts are 3240, 2020
    // and 800. Their width stays between 1100 and 3000, so the 3500 caption gets 3000. The widest
    // need sets the window: three buttons take 800 + 3540 + 360 = 4700, the longest line adds 120
    // and 800, and a title counts 1000 more than its own width. A window already wider is not
    // narrowed.
    const Case kCases[] = {
        {"one short button", shortText(1), 1100, 4500, {3040}},
        {"three short buttons", shortText(3), 1100, 4700, {800, 2020, 3240}},
        {"a caption of 3500 twips", large, 3000, 4500, {1140}},
        {"a long line", longText, 1100, 120 + 6000 + 800, {4240, 5460}},
        {"a long title", longTitle, 1100, 120 + 5000 + 800, {4460}},
        {"a wider window keeps its width", reused, 1100, 6000, {2100, 3320, 4540}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ChoiceBoxLayout l = layoutChoiceBox(c.in);
        EXPECT_EQ(l.buttonWidth, c.buttonWidth);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.buttonLefts, c.lefts);
    }
}

TEST(FrmMsgBoxLayout, CentresWithTheWidthBeforeTheCall) {
    ChoiceBoxLayoutInput in = shortText(3);
    ChoiceBoxLayout l = layoutChoiceBox(in);
    // Three buttons widen the box to 4700, but left comes from the 4500 it had before: 3750, not
    // 3650. Top uses the new height: (9000 - 2125) / 2 = 3437.5, which is why the division is by
    // 2.0.
    EXPECT_EQ(l.left, (12000 - 4500) / 2.0);
    EXPECT_EQ(l.top, (9000 - l.height) / 2.0);
    in.xPos = 150;
    in.yPos = 0;
    l = layoutChoiceBox(in);
    EXPECT_EQ(l.left, 150);
    EXPECT_EQ(l.top, 0);
}

TEST_F(FrmMsgBoxTest, ThreeButtonBoxLaysOutLogsAndAnswers) {
    testsupport::LogCapture log;
    const int32_t before = FrmMsgBox::PbLNoMsgBox;
    const int32_t r = ask(
        u"Publier l'épisode ?"_s, {u"Oui"_s, u"Non"_s, u"Aide"_s},
        [&](FrmMsgBox* box) {
            const ChoiceBoxLayout& l = box->layout();
            EXPECT_EQ(l.width, 4700);
            EXPECT_EQ(l.buttonLefts, (std::vector<int>{800, 2020, 3240}));
            ASSERT_EQ(box->BtnMsgBox.size(), 3u);
            // Twips become pixels at 15 to one, fractions dropped: 800 / 15 is 53, 1200 / 15 is
            // 80, 1100 / 15 is 73 and 345 / 15 is 23.
            EXPECT_EQ(box->BtnMsgBox[0]->geometry(), QRect(53, 80, 73, 23));
            EXPECT_EQ(box->BtnMsgBox[2]->x(), 216);
            EXPECT_EQ(box->BtnMsgBox[2]->text(), u"Aide"_s);
            EXPECT_TRUE(box->BtnMsgBox[0]->isDefault());
            EXPECT_EQ(box->windowTitle(), u"Essai"_s);
            EXPECT_TRUE(box->LabelMsg[0]->isVisible());
            EXPECT_TRUE(box->LabelMsg[1]->isHidden());

            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(u"choix.png"_s);
            ASSERT_TRUE(box->grab().save(file));
            EXPECT_EQ(QImage(file).size(), box->size());
            // The window's inner width is 90 twips less than the laid-out width: 4610 / 15 gives
            // 307 pixels.
            EXPECT_EQ(box->width(), (4700 - 90) / 15);
            box->BtnMsgBox[2]->click();
        },
        1, 0, 0, 3);
    EXPECT_EQ(r, 3);
    EXPECT_FALSE(FrmMsgBox::isLoaded());
    const int32_t id = FrmMsgBox::PbLNoMsgBox;
    EXPECT_EQ(id, before + 1);
    const QString text = u"MsgBox: Publier l'épisode ? |Id:%1"_s.arg(id);
    const QStringList lineCount = log.lines();
    const auto at = lineCount.indexOf(line(3, text));
    // The message is framed by rows of stars as long as its text. An index of at least 1 is
    // required so that the row before it exists.
    ASSERT_GE(at, 1) << lineCount.join(u'\n').toStdString();
    EXPECT_EQ(lineCount[at - 1], line(3, QString(text.size(), u'*')));
    EXPECT_EQ(lineCount[at + 1], lineCount[at - 1]);
    EXPECT_TRUE(lineCount.contains(line(3, u"MsgBox: Id:%1 closed"_s.arg(id))));
}

TEST_F(FrmMsgBoxTest, MessageLinesTable) {
    struct Case {
        const char* name;
        QString message;
        QStringList shown;
    };
    QStringList eleven;
    for (int i = 1; i <= 11; ++i) {
        eleven << QString::number(i);
    }
    // Only a line feed splits the message, so a carriage return stays in the text and a final line
    // feed adds an empty line. Ten lines are the most shown, so the eleventh is left out.
    const Case kCases[] = {
        {"eleven lines show ten", eleven.join(u'\n'), eleven.mid(0, 10)},
        {"ending with a line feed", u"a\nb\n"_s, {u"a"_s, u"b"_s, QString()}},
        {"two line feeds in a row", u"a\n\nb"_s, {u"a"_s, QString(), u"b"_s}},
        {"carriage return kept on its line", u"a\r\nb"_s, {u"a\r"_s, u"b"_s}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ask(c.message, {u"OK"_s}, [&](FrmMsgBox* box) {
            for (qsizetype k = 0; k < 10; ++k) {
                const bool shown = k < c.shown.size();
                EXPECT_EQ(!box->LabelMsg[k]->isHidden(), shown) << k;
                if (shown) {
                    EXPECT_EQ(box->LabelMsg[k]->text(), c.shown[k]) << k;
                    EXPECT_EQ(box->LabelMsg[k]->font().family(), u"Arial"_s);
                }
            }
            EXPECT_EQ(box->layout().labels.size(), static_cast<std::size_t>(c.shown.size()));
            box->BtnMsgBox[0]->click();
        });
    }
}

TEST_F(FrmMsgBoxTest, TimeOutAnswersTheDefaultButton) {
    uint32_t tick = 1'000'000;
    const testsupport::SeamGuard tickSeam(&platform::win::clock::setTickSource,
                                          [&] { return tick; });
    const int32_t r = ask(
        u"Arrêt ?"_s, {u"Oui"_s, u"Non"_s},
        [&](FrmMsgBox* box) {
            EXPECT_TRUE(box->Timer1->isActive());
            EXPECT_EQ(box->Timer1->interval(), 1000);
            // The timer's handler is called by hand under a false clock: at 4999 ms of 5000 the
            // box stays, and one more closes it with the default, button 2.
            tick += 4999;
            box->Timer1_Timer();
            EXPECT_TRUE(FrmMsgBox::isLoaded());
            tick += 1;
            box->Timer1_Timer();
        },
        2, 5000);
    EXPECT_EQ(r, 2);
    EXPECT_FALSE(FrmMsgBox::isLoaded());
}

TEST_F(FrmMsgBoxTest, ClickBeforeTheTimeOutWins) {
    uint32_t tick = 50;
    const testsupport::SeamGuard tickSeam(&platform::win::clock::setTickSource,
                                          [&] { return tick; });
    // The clock stands still, so the time-out cannot come. Button 1 is clicked while 2 is the
    // default, so the result tells them apart.
    EXPECT_EQ(
        ask(
            u"?"_s, {u"A"_s, u"B"_s}, [](FrmMsgBox* box) { box->BtnMsgBox[0]->click(); }, 2, 5000),
        1);
}

TEST_F(FrmMsgBoxTest, CloseBoxRuleTable) {
    struct Case {
        const char* name;
        QStringList buttons;
        int32_t expected;
    };
    // Closing answers with a button chosen by caption, not by place: Annuler wins over Abandonner
    // though it comes second. Case counts, so a box with only OK has no match and stays open until
    // the callback clicks its button, which gives 1.
    const Case kCases[] = {
        {"Non", {u"Publier"_s, u"Non"_s}, 2},
        {"Annuler before Abandonner", {u"Abandonner"_s, u"Annuler"_s}, 2},
        {"Non before Ok", {u"Ok"_s, u"Non"_s}, 2},
        {"Ok", {u"Publier"_s, u"Ok"_s}, 2},
        {"OK is not Ok: refused", {u"OK"_s}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int32_t r = ask(u"?"_s, c.buttons, [&](FrmMsgBox* box) {
            closeBox(box);
            if (c.expected == 0) {
                EXPECT_TRUE(FrmMsgBox::isLoaded());
                EXPECT_TRUE(box->isVisible());
                box->BtnMsgBox[0]->click();
            }
        });
        EXPECT_EQ(r, c.expected == 0 ? 1 : c.expected);
    }
}

TEST_F(FrmMsgBoxTest, EnterPressesTheDefaultAndEscapeDoesNothing) {
    const int32_t r = ask(
        u"?"_s, {u"Un"_s, u"Deux"_s},
        [](FrmMsgBox* box) {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &echap);
            EXPECT_TRUE(FrmMsgBox::isLoaded());
            EXPECT_TRUE(box->BtnMsgBox[1]->isDefault());
            QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Enter goes to the box, not to a button, so it is the default mark that picks button
            // 2.
            QApplication::sendEvent(box, &entree);
        },
        2);
    EXPECT_EQ(r, 2);
}

TEST_F(FrmMsgBoxTest, NowaitAndBusyCalls) {
    const int32_t before = FrmMsgBox::PbLNoMsgBox;
    EXPECT_EQ(FrmMsgBox::ChoiceBox(u"Info"_s, {u"OK"_s}, nullptr, {}, -1, -1, 0, 1, 0, 64, true, 0),
              0);
    EXPECT_TRUE(FrmMsgBox::isLoaded());
    EXPECT_TRUE(FrmMsgBox::instance()->isVisible());
    EXPECT_EQ(FrmMsgBox::instance()->windowTitle(), u"TK7_Feedmill"_s);
    EXPECT_EQ(FrmMsgBox::PbLNoMsgBox, before + 1);

    // A call while another box waits is refused and shows nothing.
    int32_t refuse = -1;
    // The box opened without waiting is still loaded, yet it does not bar this call; a box that
    // waits does. The call made inside the wait must return 0 and leave the counter and the shown
    // text alone.
    const int32_t r = ask(u"Attente"_s, {u"A"_s, u"B"_s}, [&](FrmMsgBox* box) {
        const int32_t counter = FrmMsgBox::PbLNoMsgBox;
        refuse =
            FrmMsgBox::ChoiceBox(u"Autre"_s, {u"X"_s}, nullptr, {}, -1, -1, 0, 1, 0, 0, false, 0);
        EXPECT_EQ(FrmMsgBox::PbLNoMsgBox, counter);
        EXPECT_EQ(box->LabelMsg[0]->text(), u"Attente"_s);
        box->BtnMsgBox[1]->click();
    });
    EXPECT_EQ(refuse, 0);
    EXPECT_EQ(r, 2);
}

} // namespace
