// Texts the program puts into the page boxes show from their first character; what the user
// types keeps the caret where the typing is.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using platform::controls::TextBox;

namespace {

class TextStartTest : public testsupport::StartedProgram {};

TEST_F(TextStartTest, LongTextsSetByTheProgramShowTheirStart) {
    main->show();
    QCoreApplication::processEvents();
    const QString pattern = u"<Id_Emission>_<Id_Article>_<yyyyMMdd>_<Titre_Article>_fin"_s;
    // As long as the title fields hold (60 characters), longer than their boxes show.
    const QString title =
        u"Une émission pour les garçons et les filles, et tous les amis"_s.left(60);
    const struct {
        const char* name;
        TextBox* box;
        QString text;
    } kCases[] = {
        {"show pattern", main->TexteEmission[emission::texte::FormatSon], pattern},
        {"episode title", main->TexteArticle[article::texte::Titre], title},
        {"show title", main->TexteEmission[emission::texte::Titre], title},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.box->setText(c.text);
        QCoreApplication::processEvents();
        ASSERT_EQ(c.box->text(), c.text);
        ASSERT_GT(c.box->fontMetrics().horizontalAdvance(c.text), c.box->width())
            << "the text is longer than its box";
        EXPECT_EQ(c.box->cursorPosition(), 0);
        // The first character is drawn at the box's left, not scrolled out of it.
        EXPECT_LT(c.box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                  c.box->width() / 4);
    }

    // Typing in a box: the caret follows the typing.
    TextBox* box = main->TexteArticle[article::texte::Titre];
    box->setText(u"Les garçons"_s);
    QApplication::setActiveWindow(main);
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    box->end(false);
    QTest::keyClicks(box, u"xyz"_s);
    EXPECT_EQ(box->text(), u"Les garçonsxyz"_s);
    EXPECT_EQ(box->cursorPosition(), box->text().size());
}

} // namespace
