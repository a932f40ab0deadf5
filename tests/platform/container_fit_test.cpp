#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/controls/container_fit.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;
using platform::controls::fitChildrenInside;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
QT_END_NAMESPACE

namespace {

// A shown 200 × 100 container that fits its children, and one child in it.
class ContainerFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 600);
        container.setGeometry(0, 0, 200, 100);
        child = new QPushButton(u"Fermer"_s, &container);
        fitChildrenInside(&container);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QWidget container{&window};
    QPushButton* child = nullptr;
};

TEST_F(ContainerFitTest, AChildKeepsThePartOfItThatLiesInside) {
    struct Case {
        QRect own;
        QRect fitted;
    };
    const Case cases[] = {
        {{10, 10, 50, 20}, {10, 10, 50, 20}},     // inside: untouched
        {{-4, 30, 100, 20}, {0, 30, 96, 20}},     // past the left edge
        {{150, 30, 60, 20}, {150, 30, 50, 20}},   // past the right edge
        {{20, 80, 60, 30}, {20, 80, 60, 20}},     // past the bottom
        {{-10, -10, 220, 120}, {0, 0, 200, 100}}, // larger on every side
        {{250, 30, 60, 20}, {200, 30, 0, 20}},    // wholly beyond the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.own));
        child->setGeometry(c.own);
        EXPECT_EQ(child->geometry(), c.fitted);
    }
}

TEST_F(ContainerFitTest, AChildTakesBackItsOwnSizeAsTheContainerGrows) {
    child->setGeometry(20, 60, 250, 60);
    EXPECT_EQ(child->geometry(), QRect(20, 60, 180, 40));
    container.resize(150, 80);
    EXPECT_EQ(child->geometry(), QRect(20, 60, 130, 20));
    container.resize(400, 300);
    EXPECT_EQ(child->geometry(), QRect(20, 60, 250, 60));
}

// An edge that the program moves is the child's own from then on; one that it leaves where the
// fit put it keeps the child's own place, as when a window reads a size and writes it back.
TEST_F(ContainerFitTest, TheProgramsEdgesAreTheChildsOwn) {
    child->setGeometry(0, 50, 250, 80);
    ASSERT_EQ(child->geometry(), QRect(0, 50, 200, 50));
    child->setGeometry(0, 50, 120, child->height());
    EXPECT_EQ(child->geometry(), QRect(0, 50, 120, 50));
    container.resize(400, 300);
    EXPECT_EQ(child->geometry(), QRect(0, 50, 120, 80)) << "its own height comes back";
    child->resize(child->width(), 30);
    container.resize(400, 310);
    EXPECT_EQ(child->geometry(), QRect(0, 50, 120, 30));
}

// A window that lays its buttons out after its client area shrank moves a button cut at the
// bottom: the button keeps its own height at its new place.
TEST_F(ContainerFitTest, AChildMovedKeepsItsOwnSize) {
    child->setGeometry(150, 70, 80, 25);
    container.resize(200, 80);
    ASSERT_EQ(child->geometry(), QRect(150, 70, 50, 10));
    child->setGeometry(100, 40, child->width(), child->height());
    EXPECT_EQ(child->geometry(), QRect(100, 40, 80, 25));
}

TEST_F(ContainerFitTest, AHiddenContainerFitsItsChildrenWhenShown) {
    container.hide();
    child->setGeometry(150, 10, 100, 20);
    EXPECT_EQ(child->width(), 100) << "not laid out while hidden";
    auto* added = new QWidget(&container);
    added->setGeometry(-5, 0, 20, 20);
    container.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(child->geometry(), QRect(150, 10, 50, 20));
    EXPECT_EQ(added->geometry(), QRect(0, 0, 15, 20)) << "a child added later is fitted too";
}

} // namespace
