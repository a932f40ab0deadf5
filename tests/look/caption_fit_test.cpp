/*
 * Lays out small windows by hand, runs Lib_Look::widenToCaption on a control and compares the
 * geometry before and after. Row places one check box between optional push buttons, and the table
 * test walks it through free, tight and blocked rows. The other two tests cover a framed parent,
 * whose border limits the growth, and the kinds of control that may grow at all. Sizes come from
 * sizeHint(), so the expectations follow the font in use.
 */
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>

#include <gtest/gtest.h>

#include "look/caption_fit.h"

using namespace Qt::StringLiterals;

namespace {

// A check box of `width` at x = 100 on a 600-pixel row, with a neighbour on each side whose
// inner edges lie `leftFree` and `rightFree` pixels away (none when negative).
struct Row {
    QWidget parent;
    QCheckBox* box;
    Row(const QString& caption, int width, int leftFree, int rightFree) {
        parent.resize(600, 40);
        box = new QCheckBox(caption, &parent);
        box->setGeometry(100, 10, width, 20);
        if (leftFree >= 0) {
            // The new button is the parent's last child, which is how the next line finds it. It
            // ends at 100 - leftFree, and its height of 5 to 35 covers the box's 10 to 30, so it
            // really blocks the row.
            new QPushButton(&parent);
            parent.findChildren<QPushButton*>().last()->setGeometry(0, 5, 100 - leftFree, 30);
        }
        if (rightFree >= 0) {
            auto* b = new QPushButton(&parent);
            b->setGeometry(100 + width + rightFree, 5, 50, 30);
        }
    }
};

} // namespace

TEST(LookCaptionFit, CheckBoxGrowsIntoTheFreeSpaceOfItsRowOnly) {
    const QString caption = u"Uploader directement les informations"_s;
    const int wanted = QCheckBox(caption).sizeHint().width();
    struct Case {
        const char* name;
        int width;
        int leftFree;
        int rightFree;
        int left;  // expected
        int right; // expected, exclusive
    };
    // In the second row the box takes the 10 free pixels on the right first, reaching 150 and a
    // width of 50. The missing wanted - 50 then comes from the left, up to the 60 free there.
    const Case cases[] = {
        {"room on the right", 40, -1, -1, 100, 100 + wanted},
        {"right first, then left", 40, 60, 10, 100 - std::min(wanted - 50, 60), 150},
        {"boxed in: keeps what it has", 40, 0, 0, 100, 140},
        {"short of room on both sides", 40, 5, 5, 95, 145},
        {"already wide enough", wanted + 20, -1, -1, 100, 100 + wanted + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row(caption, c.width, c.leftFree, c.rightFree);
        Lib_Look::widenToCaption(row.box);
        EXPECT_EQ(row.box->x(), c.left);
        EXPECT_EQ(row.box->x() + row.box->width(), c.right);
        EXPECT_EQ(row.box->y(), 10);
        EXPECT_EQ(row.box->height(), 20);
        for (const QPushButton* other : row.parent.findChildren<QPushButton*>()) {
            EXPECT_FALSE(other->geometry().intersects(row.box->geometry()));
        }
    }
}

// A framed panel narrower than the caption: the box grows to the inside of the panel's line on
// both sides and never paints over it.
TEST(LookCaptionFit, CheckBoxStaysInsideItsFramesBorder) {
    QFrame panel;
    panel.setFrameShape(QFrame::Box);
    panel.setLineWidth(2);
    panel.resize(200, 60);
    auto* box =
        new QCheckBox(u"Uploader directement les informations saisies sur la fiche"_s, &panel);
    box->setGeometry(8, 20, 150, 20);
    // The caption must need more than the whole panel, or the box would stop growing before it met
    // both borders.
    ASSERT_GT(box->sizeHint().width(), 200);
    Lib_Look::widenToCaption(box);
    EXPECT_TRUE(panel.contentsRect().contains(box->geometry()))
        << box->x() << " to " << box->x() + box->width();
    EXPECT_EQ(box->x(), 2);
    EXPECT_EQ(box->x() + box->width(), 198);
}

TEST(LookCaptionFit, OnlyCheckBoxesAndOptionButtonsWithACaptionGrow) {
    QWidget parent;
    parent.resize(400, 40);
    auto* option = new QRadioButton(u"Une option au long libellé"_s, &parent);
    option->setGeometry(0, 0, 30, 20);
    // This box has the whole second row free, so a width that stays at 10 is due to the missing
    // caption and not to a lack of room.
    auto* empty = new QCheckBox(&parent);
    empty->setGeometry(0, 20, 10, 20);
    auto* button = new QPushButton(u"Un bouton au long libellé"_s, &parent);
    button->setGeometry(200, 0, 30, 20);
    for (QWidget* w : {static_cast<QWidget*>(option), static_cast<QWidget*>(empty),
                       static_cast<QWidget*>(button)}) {
        Lib_Look::widenToCaption(w);
    }
    EXPECT_EQ(option->width(), std::min(option->sizeHint().width(), 200));
    EXPECT_EQ(empty->width(), 10);
    EXPECT_EQ(button->width(), 30);
}
