/*
 * Drives the control classes directly, by method calls and by key events sent to them, and checks
 * both the state they report and the signals they raise. A QSignalSpy counts the signals, and
 * where it is attached matters: what happened before does not count. Refused values are caught as
 * error numbers by refusal, and the tests then check that the old state stayed and that no signal
 * went out. Positions and sizes on tab pages are in twips, 15 to the pixel.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control_error.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/text_box.h"
#include "qt_print.h"

using namespace Qt::StringLiterals;
using namespace platform::controls;

namespace {

// The number a control raises for `f`, 0 when it accepts.
void keyClick(QWidget* w, Qt::Key key, const QString& text = QString()) {
    // sendEvent delivers at once and returns when the widget has handled the event, so a caller
    // may read its spies on the next line without running the event loop.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

template <typename F> int32_t refusal(F&& f) {
    // Only ControlError is turned into a number; an exception of another type leaves the function
    // and fails the test.
    try {
        f();
    } catch (const ControlError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(PlatformControls, EachStandInReportsItsTypeName) {
    EXPECT_EQ(SftTabs::typeName(), u"SftTabs"_s);
    EXPECT_EQ(MyFrame::typeName(), u"MyFrame"_s);
    EXPECT_EQ(Shape::typeName(), u"Shape"_s);
    EXPECT_EQ(ComboBox::typeName(), u"ComboBox"_s);
    EXPECT_EQ(CheckBox::typeName(), u"CheckBox"_s);
    EXPECT_EQ(TextBox::typeName(), u"TextBox"_s);
}

TEST(PlatformComboBox, HoldsNoChoiceUntilOneIsMade) {
    ComboBox list;
    QSignalSpy clicks(&list, &ComboBox::Click);
    // Qt's own QComboBox makes the first entry current as soon as it is added to an empty list;
    // this control must stay at -1.
    for (const QString& s : {u"mp3"_s, u"ogg"_s, u"wma"_s}) {
        list.AddItem(s);
    }
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), QString());
    EXPECT_EQ(clicks.count(), 0) << "filling chooses nothing";

    list.setListIndex(1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.Text(), u"ogg"_s);
    EXPECT_EQ(clicks.count(), 1);
    list.setListIndex(1);
    EXPECT_EQ(clicks.count(), 1) << "the same choice again is no change";

    // A choice made before more entries are added stays.
    list.AddItem(u"wav"_s);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);

    // Taking the choice back is a change like any other and raises Click; Clear below also ends at
    // -1 but raises none.
    list.setListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks.count(), 2);

    list.setListIndex(2);
    // Counted after the choice of entry 2, so that only a Click raised by Clear itself would show.
    const int before = static_cast<int>(clicks.count());
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks.count(), before) << "emptying is no choice";
    list.AddItem(u"x"_s);
    EXPECT_EQ(list.ListIndex(), -1);
}

TEST(PlatformComboBox, IndexOutsideTheListIsRefusedAndKeepsTheChoice) {
    ComboBox list;
    list.AddItem(u"44100"_s);
    list.AddItem(u"48000"_s);
    list.setListIndex(0);
    QSignalSpy clicks(&list, &ComboBox::Click);
    // Two entries allow 0 and 1, and -1 for no choice; the values tried lie just past both ends
    // and far beyond.
    for (const int bad : {2, -2, 70000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(refusal([&] { list.setListIndex(bad); }), kInvalidPropertyValue);
        EXPECT_EQ(list.ListIndex(), 0);
    }
    EXPECT_EQ(refusal([&] { (void)list.List(5); }), kInvalidPropertyValue);
    EXPECT_EQ(list.List(1), u"48000"_s);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(PlatformComboBox, UserChoiceRaisesClickOnce) {
    ComboBox list;
    list.AddItem(u"Active"_s);
    list.AddItem(u"Passive"_s);
    list.show();
    QSignalSpy clicks(&list, &ComboBox::Click);
    list.setFocus();
    keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_GE(list.ListIndex(), 0);
}

TEST(PlatformCheckBox, TakesZeroOneOrTwoAndRefusesOtherValues) {
    CheckBox box(u"Mono"_s);
    QSignalSpy clicks(&box, &CheckBox::Click);
    EXPECT_EQ(box.Value(), 0);
    // One row is one setValue: the value given, the error expected (0 for none), the value read
    // afterwards and the clicks counted since the start, not per row.
    struct Case {
        int32_t value;
        int32_t refused;
        int16_t after;
        int clicks;
    };
    // The rows share one box, so their order matters: 1 raises the first click, 1 again none, 2
    // the second and 0 the third. The three refused values then leave both the 0 and the count of
    // 3 alone.
    const Case cases[] = {
        {1, 0, 1, 1},   {1, 0, 1, 1},    {2, 0, 2, 2},       {0, 0, 0, 3},
        {3, 380, 0, 3}, {-1, 380, 0, 3}, {70000, 380, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(refusal([&] { box.setValue(c.value); }), c.refused);
        EXPECT_EQ(box.Value(), c.after);
        EXPECT_EQ(clicks.count(), c.clicks);
    }
}

TEST(PlatformCheckBox, UserClickTogglesBetweenClearAndTicked) {
    CheckBox box(u"Retry"_s);
    box.show();
    // Set before the spy is attached, so that only the user's clicks are counted. From 2 a click
    // leads to 1, and from then on only 1 and 0 alternate: 2 can be set by the program but is not
    // reached by clicking here.
    box.setValue(2);
    QSignalSpy clicks(&box, &CheckBox::Click);
    box.click();
    EXPECT_EQ(box.Value(), 1);
    box.click();
    EXPECT_EQ(box.Value(), 0);
    box.click();
    EXPECT_EQ(box.Value(), 1);
    EXPECT_EQ(clicks.count(), 3);
}

TEST(PlatformTextBox, ChangeOnlyOnARealChange) {
    TextBox box;
    QSignalSpy changes(&box, &TextBox::Change);
    box.setText(u""_s);
    EXPECT_EQ(changes.count(), 0);
    box.setText(u"10000"_s);
    box.setText(u"10000"_s);
    EXPECT_EQ(changes.count(), 1);
    box.show();
    box.setFocus();
    // Backspace makes the text 1000, the second change, and the typed 0 makes it 10000 again, the
    // third.
    keyClick(&box, Qt::Key_Backspace);
    keyClick(&box, Qt::Key_0, u"0"_s);
    EXPECT_EQ(box.Text(), u"10000"_s);
    EXPECT_EQ(changes.count(), 3) << "typing the old text back is two changes";
    box.setText(QString());
    EXPECT_EQ(changes.count(), 4);
}

TEST(PlatformTextBox, PasswordShowsOnlyStars) {
    TextBox box;
    box.setPasswordMask(true);
    box.setText(u"s3cret!"_s);
    EXPECT_EQ(box.Text(), u"s3cret!"_s);
    EXPECT_EQ(box.displayText(), u"*******"_s);
    // In Qt the style chooses the password character, and a style sheet puts another style in
    // place, so the mask is checked again after it.
    box.setStyleSheet(u"QLineEdit { background: white; }"_s);
    EXPECT_EQ(box.displayText(), u"*******"_s) << "a style sheet keeps the mask";
}

TEST(PlatformSftTabs, PagesInOrderWithTheirSwitchedSignal) {
    SftTabs tabs;
    for (const QString& t : {u"Général"_s, u"Son"_s, u"Réseau"_s}) {
        tabs.addPage(t);
    }
    // Attached once the pages are there, so that nothing raised while they are added is counted.
    QSignalSpy switched(&tabs, &SftTabs::switched);
    EXPECT_EQ(tabs.pageCount(), 3);
    EXPECT_EQ(tabs.tabText(2), u"Réseau"_s);
    EXPECT_EQ(tabs.currentPage(), 0);
    tabs.setCurrentPage(2);
    EXPECT_EQ(tabs.currentPage(), 2);
    EXPECT_EQ(switched.count(), 1);
    // Three pages are numbered 0 to 2, so 3 is the first number refused.
    EXPECT_EQ(refusal([&] { tabs.setCurrentPage(3); }), kInvalidPropertyValue);
    EXPECT_EQ(tabs.currentPage(), 2);
    EXPECT_EQ(switched.count(), 1);
}

TEST(PlatformSftTabs, ControlOnAHiddenPageReadsBelowZero) {
    QWidget window;
    window.resize(600, 400);
    SftTabs outer(&window);
    outer.setGeometry(0, 0, 600, 400);
    QWidget* first = outer.addPage(u"Général"_s);
    QWidget* second = outer.addPage(u"Son"_s);
    // The inner control and the labels are locals with a parent. They must be declared after the
    // window and the outer control: locals end in reverse order, so each leaves its parent before
    // the parent ends and would delete it.
    SftTabs inner(first);
    inner.setGeometry(4, 24, 500, 300);
    QWidget* innerFirst = inner.addPage(u"Radio"_s);
    inner.addPage(u"Emission"_s);
    QLabel onSecond(u"x"_s, second);
    onSecond.move(20, 30);
    QLabel onInner(u"y"_s, innerFirst);
    onInner.move(8, 16);
    window.show();

    // Positions count from the tab control, as the system places a page's controls.
    EXPECT_EQ(SftTabs::left(&onInner), 120 + SftTabs::kPageLeft);
    // The label's 8 and 16 pixels within its page are 120 and 240 twips; the page's own offset in
    // the tab control is added to them.
    EXPECT_EQ(SftTabs::top(&onInner), 240 + SftTabs::kPageTop);
    EXPECT_LT(SftTabs::left(&onSecond), 0);
    EXPECT_LT(SftTabs::top(&onSecond), 0);

    outer.setCurrentPage(1);
    EXPECT_EQ(SftTabs::left(&onSecond), 300 + SftTabs::kPageLeft);
    EXPECT_EQ(SftTabs::top(&onSecond), 450 + SftTabs::kPageTop);
    // Takes the same coordinates that left and top report, page offset included, so 720 and 1080
    // read back unchanged. The width of 1500 twips is 100 pixels.
    SftTabs::setGeometryTwips(&onSecond, 720, 1080, 1500, 300);
    EXPECT_EQ(SftTabs::left(&onSecond), 720);
    EXPECT_EQ(SftTabs::top(&onSecond), 1080);
    EXPECT_EQ(onSecond.width(), 100);
    EXPECT_LT(SftTabs::top(&onInner), 0) << "its outer page is hidden";

    // Now the outer page shows again and the inner control hides the label's page: a hidden page
    // at either level is enough to make the position negative.
    outer.setCurrentPage(0);
    inner.setCurrentPage(1);
    EXPECT_LT(SftTabs::top(&onInner), 0);
}

TEST(PlatformSftTabs, RepaintHoldDefersDrawing) {
    SftTabs tabs;
    tabs.addPage(u"a"_s);
    tabs.setRedraw(false);
    EXPECT_FALSE(tabs.redraw());
    EXPECT_FALSE(tabs.updatesEnabled());
    tabs.setRedraw(true);
    EXPECT_TRUE(tabs.updatesEnabled());
}

TEST(PlatformMyFrame, CarriesItsHeaderCaption) {
    MyFrame frame(u"Radio"_s);
    frame.resize(300, 200);
    // Qt holds back the resize event of a hidden widget until it is shown, so the header's width
    // is read only after this.
    frame.show();
    EXPECT_EQ(frame.caption(), u"Radio"_s);
    EXPECT_EQ(frame.header()->text(), u"Radio"_s);
    EXPECT_EQ(frame.header()->width(), 298);
    frame.setCaption(u"Upload"_s);
    EXPECT_EQ(frame.caption(), u"Upload"_s);
}

TEST(PlatformShape, FillsItsRectangleAndLetsClicksThrough) {
    QWidget parent;
    parent.resize(100, 100);
    Shape shape(&parent);
    shape.setGeometry(10, 10, 50, 40);
    shape.setFillColor(QColor(12, 34, 56));
    // grab paints the widget into a pixmap without showing it. The pixels count from the shape's
    // own corner, not the parent's, so 0,0 is where a border would be.
    const QImage image = shape.grab().toImage();
    EXPECT_EQ(image.pixelColor(25, 20), QColor(12, 34, 56));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(12, 34, 56)) << "no border";
    EXPECT_TRUE(shape.testAttribute(Qt::WA_TransparentForMouseEvents));
}
