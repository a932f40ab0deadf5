/*
 * Drives the real input box while its call is blocked waiting for an answer, and compares the
 * string that comes back. The helper `ask` queues a callback before it opens the box; the box's
 * own wait runs that callback, which inspects the window and then must answer it, or the call
 * would not return. The two tables also check that an answer unloads the box. The last test puts a
 * function in place of the window and looks at the request it is given.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include <gtest/gtest.h>

#include "common/frm_input_box.h"
#include "common/lib_main_systeme.h"
#include "qt_print.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;

namespace {

class FrmInputBoxTest : public ::testing::Test {
protected:
    void TearDown() override {
        FrmInputBox::unload();
        // Destruction posted with deleteLater waits for an event loop, and none runs between
        // tests, so it is delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the input box; `whileShown` drives the real window during the wait.
    static QString ask(const QString& text, const QString& title, const QString& prompt,
                       const QString& mask, std::function<void(FrmInputBox*)> whileShown) {
        bool seen = false;
        // A zero timer fires only once events are processed, which here is inside InputBox below.
        // The locals captured by reference are still alive then, and `seen` proves that the
        // callback ran.
        QTimer::singleShot(0, qApp, [&] {
            seen = true;
            whileShown(FrmInputBox::instance());
        });
        const QString r = FrmInputBox::InputBox(text, title, prompt, mask);
        EXPECT_TRUE(seen);
        return r;
    }

    static void key(QWidget* w, QEvent::Type type, int k,
                    Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(type, k, m);
        QApplication::sendEvent(w, &e);
    }

    // A close asked through the window system, as the close box does.
    static void closeBox(QWidget* w) {
        // The event goes to the window's handle, not to the widget, so it takes the route of a
        // real close request through Qt's window layer.
        QCloseEvent e;
        QCoreApplication::sendEvent(w->windowHandle(), &e);
    }
};

TEST_F(FrmInputBoxTest, PromptLinesAndCaption) {
    struct Case {
        const char* name;
        QString title;
        QString prompt;
        QString caption;
        std::array<QString, 3> labels;
    };
    // Three labels take the prompt, split at carriage return plus line feed only: of a, b, c, d
    // the last is dropped. An empty title becomes a default caption that ends in two spaces.
    const Case kCases[] = {
        {"empty title", {}, u"Une ligne"_s, u"Saisie  "_s, {u"Une ligne"_s, {}, {}}},
        {"four lines", u"Image"_s, u"a\r\nb\r\nc\r\nd"_s, u"Image"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {"empty prompt", u"T"_s, {}, u"T"_s, {}},
        {"line feed alone is no break", u"T"_s, u"a\nb"_s, u"T"_s, {u"a\nb"_s, {}, {}}},
        {"empty middle line", u"T"_s, u"a\r\n\r\nc"_s, u"T"_s, {u"a"_s, {}, u"c"_s}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ask(u"x"_s, c.title, c.prompt, {}, [&](FrmInputBox* box) {
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->windowTitle(), c.caption);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(box->LabelInputBox[i]->text(), c.labels[i]) << i;
            }
            EXPECT_EQ(box->TexteSaisie->text(), u"x"_s);
            box->CmdAbandonner->click();
        });
        EXPECT_FALSE(FrmInputBox::isLoaded());
    }
}

TEST_F(FrmInputBoxTest, AnswersTable) {
    struct Case {
        const char* name;
        std::function<void(FrmInputBox*)> action;
        QString expected;
    };
    const Case kCases[] = {
        {"OK gives the text", [](FrmInputBox* b) { b->CmdValider->click(); }, u"Légende"_s},
        {"Enter in the field answers OK",
         [](FrmInputBox* b) { key(b->TexteSaisie, QEvent::KeyPress, Qt::Key_Return); },
         u"Légende"_s},
        {"Annuler gives empty", [](FrmInputBox* b) { b->CmdAbandonner->click(); }, QString()},
        {"OK on an empty field",
         [](FrmInputBox* b) {
             b->TexteSaisie->clear();
             b->CmdValider->click();
         },
         QString()},
        {"close box gives empty", [](FrmInputBox* b) { closeBox(b); }, QString()},
        {"Escape does nothing",
         [](FrmInputBox* b) {
             key(b->TexteSaisie, QEvent::KeyPress, Qt::Key_Escape);
             EXPECT_TRUE(b->isVisible());
             EXPECT_TRUE(FrmInputBox::isLoaded());
             // The text is changed after Escape, so the answer can only come from the later click,
             // not from a box that closed on the key.
             b->TexteSaisie->setText(u"après Échap"_s);
             b->CmdValider->click();
         },
         u"après Échap"_s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ask(u"Légende"_s, u"Commentaire"_s, u"Description ?"_s, {}, c.action),
                  c.expected);
        EXPECT_FALSE(FrmInputBox::isLoaded());
    }
}

TEST_F(FrmInputBoxTest, MaskShowsTheCharacterAndReturnsTheTypedText) {
    const QString r = ask({}, u"Mot de passe"_s, u"Mot de passe FTP"_s, u"*"_s, [](FrmInputBox* b) {
        b->TexteSaisie->insert(u"s3cret"_s);
        EXPECT_EQ(b->TexteSaisie->echoMode(), QLineEdit::Password);
        EXPECT_EQ(b->TexteSaisie->displayText(), u"******"_s);
        b->CmdValider->click();
    });
    EXPECT_EQ(r, u"s3cret"_s);
    // The next box without a mask shows plain text again.
    ask(u"clair"_s, {}, {}, {}, [](FrmInputBox* b) {
        EXPECT_EQ(b->TexteSaisie->displayText(), u"clair"_s);
        b->CmdAbandonner->click();
    });
}

TEST_F(FrmInputBoxTest, ProgramTimersKeepFiringWhileTheBoxWaits) {
    int ticks = 0;
    QTimer clock;
    clock.setInterval(0);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++ticks;
        // The clock starts before the box opens, but ticks only while events are processed. The
        // fifth tick presses OK, so the call returns only if the wait lets other timers fire.
        if (ticks == 5 && FrmInputBox::isLoaded()) {
            FrmInputBox::instance()->CmdValider->click();
        }
    });
    clock.start();
    EXPECT_EQ(FrmInputBox::InputBox(u"fin"_s, {}, {}, {}), u"fin"_s);
    EXPECT_GE(ticks, 5);
}

TEST_F(FrmInputBoxTest, KeyReleaseRecordsHeldKeys) {
    ask({}, {}, {}, {}, [](FrmInputBox* b) {
        // The released key is A, so the Ctrl and Alt flags must come from the event's modifiers,
        // not from its key code.
        key(b->TexteSaisie, QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(Lib_Main::PbBToucheCtrl);
        EXPECT_TRUE(Lib_Main::PbBToucheAlt);
        EXPECT_FALSE(Lib_Main::PbBToucheShift);
        b->CmdAbandonner->click();
    });
}

TEST_F(FrmInputBoxTest, AnswererRepliesWithoutAWindow) {
    InputBoxRequest seen;
    const testsupport::SeamGuard inputBoxSeam(&FrmInputBox::setAnswerer,
                                              [&](const InputBoxRequest& r) {
                                                  seen = r;
                                                  return u"réponse"_s;
                                              });
    // No callback is queued here: the replacement's string comes back as the answer, and the mask
    // reaches it as a mere yes or no.
    EXPECT_EQ(FrmInputBox::InputBox(u"a"_s, u"b"_s, u"c"_s, u"*"_s), u"réponse"_s);
    EXPECT_FALSE(FrmInputBox::isLoaded());
    EXPECT_EQ(seen.initialText, u"a"_s);
    EXPECT_EQ(seen.prompt, u"c"_s);
    EXPECT_TRUE(seen.masked);
}

} // namespace
