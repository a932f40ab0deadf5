/*
 * Exercises the slider through its handlers, its setters, real Qt events and the pixels it draws.
 * place() loads a slider from a property bag into a shown host window, and record() lists its
 * signals in `events` so that their order can be compared. handleEdge() finds the handle in a
 * grabbed image, which lets tests set the value against the drawing. Two states run through the
 * cases: a handle placed from the value, and one that follows the pointer after a drag until a
 * setter is called.
 */
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "look/slider.h"
#include "look_fixture.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/property_bag.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using platform::controls::PropertyBag;
using platform::controls::RGB;

namespace {

// handleEdge() looks for exactly this colour, so it has to match the outline that the slider
// draws.
const QColor kHandleOutline(48, 56, 72);

class SliderTest : public looktest::LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(400, 400);
        host->show();
    }
    // Deleting the host deletes the sliders and drops the connections that use it as context. No
    // lambda can then write to `events` after the fixture is gone.
    void TearDown() override {
        host.reset();
        LookTest::TearDown();
    }

    // A slider loaded as a window's load places it: saved properties, then saved size.
    Slider* place(QSize size, int32_t min, int32_t max, int32_t style = 0) {
        PropertyBag bag;
        // The last argument is the default for the property. These defaults match the range and
        // style of a new slider.
        bag.WriteProperty(u"Min"_s, min, -100);
        bag.WriteProperty(u"Max"_s, max, 100);
        bag.WriteProperty(u"Style"_s, style, 0);
        bag.setExtent(size);
        auto* slider = new Slider(host.get());
        slider->show();
        slider->loadSaved(bag);
        // Connected after loading, so the signals raised by the load itself are not recorded.
        record(slider);
        return slider;
    }

    void record(Slider* s) {
        QObject::connect(s, &Slider::Change, host.get(), [this] { events << u"Change"_s; });
        QObject::connect(s, &Slider::Scroll, host.get(), [this] { events << u"Scroll"_s; });
        QObject::connect(s, &Slider::Click, host.get(), [this] { events << u"Click"_s; });
        // DblClick hands over the value by reference. This lambda reads it and leaves it
        // unchanged.
        QObject::connect(s, &Slider::DblClick, host.get(),
                         [this](int32_t& v) { events << u"DblClick %1"_s.arg(v); });
        QObject::connect(s, &Slider::MouseUp, host.get(), [this](int16_t b, int16_t, float, float) {
            events << u"MouseUp %1"_s.arg(b);
        });
    }

    static QImage shot(Slider* s) { return s->grab().toImage(); }

    // Left edge of the handle (horizontal) or its top edge (vertical), read from the drawing.
    static int handleEdge(Slider* s) {
        const QImage img = shot(s);
        const bool vertical = s->Style() != 0;
        const int length = vertical ? img.height() : img.width();
        for (int i = 0; i < length; ++i) {
            const QColor c = vertical ? img.pixelColor(9, i) : img.pixelColor(i, 9);
            if (c == kHandleOutline) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<QWidget> host;
    QStringList events;
};

TEST_F(SliderTest, NewSliderHoldsItsDefaultsAndPaintsItsFilledGrooveBlack) {
    Slider* s = place(QSize(100, 20), -100, 100);
    EXPECT_EQ(s->Value(), 50);
    EXPECT_EQ(s->Max(), 100);
    EXPECT_EQ(s->Min(), -100);
    EXPECT_EQ(s->ForeColor(), RGB(200, 200, 0));
    EXPECT_EQ(s->ForeColor2(), RGB(200, 0, 0));
    EXPECT_TRUE(s->Enabled());
    EXPECT_FALSE(s->Snap());

    // Never loaded: the colours of the fill are still 0 and the empty groove keeps its own.
    Slider fresh;
    fresh.resize(100, 20);
    fresh.UserControl_Resize();
    const QImage img = fresh.image();
    // On a slider 100 wide the handle runs from 10 to 66, so 56 pixels stand for 200 units. Value
    // 50 is three quarters of the way: 10 + 42 = 52. Pixel 20 is thus on the filled side and p +
    // 25 = 77 on the empty one.
    const int p = 52; // handle at Value 50 of -100..100
    EXPECT_EQ(img.pixelColor(20, 9), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(p + 25, 9), QColor(24, 24, 24));
    fresh.LetForeColor(RGB(200, 200, 0));
    fresh.LetForeColor2(RGB(200, 0, 0));
    EXPECT_NE(fresh.image().pixelColor(20, 9), QColor(0, 0, 0));
}

TEST_F(SliderTest, SettersClampAndRaiseOneChange) {
    struct Case {
        const char* name;
        void (Slider::*setter)(int32_t);
        int32_t value;
        int32_t min, max, v;
    };
    // Max and Min cannot meet: a Max of -200 against a Min of -100 becomes -99, one above Min, and
    // pulls the value 50 down with it. A Min of 150 becomes 99 in the same way and pushes the
    // value up. Such a double move still raises a single Change.
    const Case cases[] = {
        {"Max below Min", &Slider::LetMax, -200, -100, -99, -99},
        {"Min above Max", &Slider::LetMin, 150, 99, 100, 99},
        {"Value above Max", &Slider::LetValue, 300, -100, 100, 100},
        {"Value below Min", &Slider::LetValue, -300, -100, 100, -100},
        {"Max at Min", &Slider::LetMax, -100, -100, -99, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* s = place(QSize(100, 20), -100, 100);
        events.clear();
        (s->*c.setter)(c.value);
        EXPECT_EQ(s->Min(), c.min);
        EXPECT_EQ(s->Max(), c.max);
        EXPECT_EQ(s->Value(), c.v);
        EXPECT_EQ(events, QStringList{u"Change"_s});
    }
}

TEST_F(SliderTest, LoadingAppliesValueBeforeTheSavedRange) {
    struct Case {
        const char* name;
        QList<QPair<QString, int32_t>> saved;
        int32_t value, max, min;
    };
    // Properties are applied in the order Value, Max, Min. In the second row Max -200 meets the
    // initial Min of -100 and becomes -99, taking the value along. Min then drops to -300, but Max
    // is not revisited.
    const Case cases[] = {
        {"value first", {{u"Value"_s, 150}, {u"Max"_s, 200}}, 100, 200, -100},
        {"range below", {{u"Max"_s, -200}, {u"Min"_s, -300}}, -99, -99, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyBag bag;
        for (const auto& [key, v] : c.saved) {
            bag.WriteProperty(key, v, 0);
        }
        Slider s;
        s.UserControl_ReadProperties(bag);
        EXPECT_EQ(s.Value(), c.value);
        EXPECT_EQ(s.Max(), c.max);
        EXPECT_EQ(s.Min(), c.min);
    }
}

TEST_F(SliderTest, SavesOnlyWhatDiffersFromTheDefaults) {
    Slider* s = place(QSize(20, 191), 31, 400, 1);
    s->LetValue(200);
    s->LetEnabled(false);
    PropertyBag bag;
    s->UserControl_WriteProperties(bag);
    EXPECT_EQ(bag.keys(), (QStringList{u"Enabled"_s, u"Max"_s, u"Min"_s, u"Style"_s, u"Value"_s}));
    // The default passed here differs from the stored value, so reading 200 proves that the entry
    // is in the bag.
    EXPECT_EQ(bag.ReadProperty(u"Value"_s, 50).toInt(), 200);
    EXPECT_FALSE(bag.ReadProperty(u"Enabled"_s, true).toBool());

    // The saved value meets the initial range first: 200 comes back as 100.
    Slider copy;
    copy.UserControl_ReadProperties(bag);
    EXPECT_EQ(copy.Value(), 100);
    EXPECT_EQ(copy.Max(), 400);
    EXPECT_EQ(copy.Style(), 1);
    EXPECT_FALSE(copy.Enabled());
}

TEST_F(SliderTest, PointerGivesTheValue) {
    struct Case {
        const char* name;
        QSize size;
        int32_t min, max, style;
        float at;
        int32_t value;
    };
    // The rows fit a track that starts at 19 and is 44 pixels shorter than the slider. At width
    // 108 that is 64 pixels for 32 units: 24 gives 2.5 and 26 gives 3.5, which round to the even 2
    // and 4. Upright sliders count from the top, so y 20 gives 400 - 369 / 147, or 397.
    const Case cases[] = {
        {"left of track", {145, 20}, 88, 144, 0, 19, 88},
        {"far left", {145, 20}, 88, 144, 0, -30, 88},
        {"x 70", {145, 20}, 88, 144, 0, 70, 116},
        {"x 100", {145, 20}, 88, 144, 0, 100, 133},
        {"right end", {145, 20}, 88, 144, 0, 145, 144},
        {"past the end", {145, 20}, 88, 144, 0, 200, 144},
        {"tie down to even", {108, 20}, 0, 32, 0, 24, 2},
        {"no tie", {108, 20}, 0, 32, 0, 25, 3},
        {"tie up to even", {108, 20}, 0, 32, 0, 26, 4},
        {"top", {20, 191}, 31, 400, 1, 19, 400},
        {"y 20", {20, 191}, 31, 400, 1, 20, 397},
        {"y 100", {20, 191}, 31, 400, 1, 100, 197},
        {"bottom", {20, 191}, 31, 400, 1, 166, 31},
        {"below", {20, 191}, 31, 400, 1, 300, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* s = place(c.size, c.min, c.max, c.style);
        // The expected values depend on the exact length, so a size altered by the slider's own
        // size rule must stop the test.
        ASSERT_EQ(s->size(), c.size);
        if (c.style == 0) {
            // Button 1 is the left one. The 10 is the position across the track and does not
            // affect the value.
            s->UserControl_MouseMove(1, 0, c.at, 10);
        } else {
            s->UserControl_MouseMove(1, 0, 10, c.at);
        }
        EXPECT_EQ(s->Value(), c.value);
    }
}

TEST_F(SliderTest, DraggedHandleStaysUnderThePointerUntilASetter) {
    Slider* s = place(QSize(145, 20), 88, 144);
    s->UserControl_MouseMove(1, 0, 200, 10);
    EXPECT_TRUE(s->followMouse());
    // The pointer is far past the end, so the handle stops at 112 and not at 200 - 9.5. Drawn from
    // the value 144, it would stand at 111.
    EXPECT_FLOAT_EQ(s->handlePos(), 112);
    EXPECT_EQ(handleEdge(s), 112);

    s->UserControl_MouseMove(1, 0, 70, 10);
    EXPECT_EQ(handleEdge(s), 60); // 70 - 9.5 = 60.5, drawn at the even 60
    // Assigning the same value changes no number, but it ends the drag state, and the handle is
    // drawn from 116 again.
    s->LetValue(s->Value());
    EXPECT_FALSE(s->followMouse());
    EXPECT_EQ(handleEdge(s), 61);
}

TEST_F(SliderTest, OnlyTheLeftButtonAloneDrags) {
    // 3 is left and right together. It holds the left bit too, so the slider must compare with 1
    // and not just test that bit.
    for (const int16_t buttons : {0, 2, 3, 4}) {
        SCOPED_TRACE(buttons);
        Slider* s = place(QSize(145, 20), 88, 144);
        events.clear();
        s->UserControl_MouseMove(buttons, 0, 100, 10);
        // 88 is where loading left the value: the default 50 was raised to Min.
        EXPECT_EQ(s->Value(), 88);
        EXPECT_TRUE(events.isEmpty());
    }
    Slider* disabled = place(QSize(145, 20), 88, 144);
    disabled->LetEnabled(false);
    events.clear();
    disabled->UserControl_MouseMove(1, 0, 100, 10);
    EXPECT_EQ(disabled->Value(), 88);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SliderTest, EventOrders) {
    Slider* s = place(QSize(145, 20), 88, 144);
    events.clear();
    s->UserControl_MouseMove(1, 0, 70, 10);
    // A drag raises Scroll before Change, and a key press raises them the other way round.
    EXPECT_EQ(events, (QStringList{u"Scroll"_s, u"Change"_s}));

    // A double-click jumps to where the pointer last moved, then reports the new value.
    events.clear();
    // A move without a button changes no value, but its position is remembered for the
    // double-click.
    s->UserControl_MouseMove(0, 0, 100, 10);
    s->UserControl_DblClick();
    EXPECT_EQ(s->Value(), 133);
    EXPECT_EQ(events, (QStringList{u"Scroll"_s, u"Change"_s, u"DblClick 133"_s}));

    s->LetEnabled(false);
    // Position 19 would give 88. As the slider is disabled, the value stays at 133 and the
    // double-click is merely reported.
    s->UserControl_MouseMove(0, 0, 19, 10);
    events.clear();
    s->UserControl_DblClick();
    EXPECT_EQ(s->Value(), 133);
    EXPECT_EQ(events, QStringList{u"DblClick 133"_s});

    // Keys work whatever Enabled says; every key redraws and reports.
    for (const int16_t key : {37, 39, 38, 65}) {
        SCOPED_TRACE(key);
        const int32_t before = s->Value();
        events.clear();
        s->UserControl_KeyDown(key, 0);
        EXPECT_EQ(s->Value(), before + (key == 37 ? -1 : key == 39 ? 1 : 0));
        EXPECT_EQ(events, (QStringList{u"Change"_s, u"Scroll"_s}));
    }
    s->LetValue(88);
    events.clear();
    // The value is already at Min, so the step down is held there, yet both signals are raised.
    s->UserControl_KeyDown(37, 0);
    EXPECT_EQ(s->Value(), 88);
    EXPECT_EQ(events, (QStringList{u"Change"_s, u"Scroll"_s}));
}

TEST_F(SliderTest, DblClickHandlerChangesValueThroughItsReference) {
    Slider* s = place(QSize(145, 20), 88, 144);
    // Slots run in the order they were connected, so the one from record() logs the old value
    // before this one overwrites it.
    QObject::connect(s, &Slider::DblClick, host.get(), [](int32_t& v) { v = 1000; });
    s->UserControl_DblClick();
    EXPECT_EQ(s->Value(), 1000); // no clamping: the host wrote the field itself
}

TEST_F(SliderTest, QtInputReachesTheHandlers) {
    Slider* s = place(QSize(145, 20), 88, 144);
    events.clear();
    // During a move Qt names no button that caused the event. The held left button is in the next
    // argument, the set of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 10), s->mapToGlobal(QPointF(70, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s, &move);
    EXPECT_EQ(s->Value(), 116);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(70, 10),
                        s->mapToGlobal(QPointF(70, 10)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(s, &release);
    EXPECT_EQ(events, (QStringList{u"Scroll"_s, u"Change"_s, u"MouseUp 1"_s, u"Click"_s}));

    events.clear();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(s, &right);
    // Qt::Key_Percent is 37, the number the handler uses for the left arrow. It must not pass for
    // that key, so the value stays at 117 after the right arrow, though the signals still come.
    QKeyEvent percent(QEvent::KeyPress, Qt::Key_Percent, Qt::NoModifier, u"%"_s);
    QCoreApplication::sendEvent(s, &percent);
    EXPECT_EQ(s->Value(), 117);
    EXPECT_EQ(events, (QStringList{u"Change"_s, u"Scroll"_s, u"Change"_s, u"Scroll"_s}));
}

TEST_F(SliderTest, SizeRule) {
    struct Case {
        const char* name;
        int32_t style;
        QSize given, kept;
    };
    // The length is kept but raised to at least 63, and the thickness is always brought to 20,
    // whichever way the slider lies.
    const Case cases[] = {
        {"short horizontal", 0, {40, 50}, {63, 20}},
        {"short vertical", 1, {50, 40}, {20, 63}},
        {"long horizontal", 0, {200, 35}, {200, 20}},
        {"long vertical", 1, {8, 200}, {20, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* s = place(QSize(100, 20), -100, 100, c.style);
        s->resize(c.given);
        EXPECT_EQ(s->size(), c.kept);
        EXPECT_FALSE(s->followMouse());
    }
    // Assigning the style it has still turns it: the length becomes the thickness, then 63.
    Slider* s = place(QSize(145, 20), 88, 144);
    s->LetStyle(0);
    EXPECT_EQ(s->size(), QSize(63, 20));
    // Turned upright it keeps its length.
    Slider* v = place(QSize(145, 20), 88, 144);
    v->LetStyle(1);
    EXPECT_EQ(v->size(), QSize(20, 145));
}

TEST_F(SliderTest, HandleDrawnFromValue) {
    struct Case {
        const char* name;
        QSize size;
        int32_t min, max, style, value, edge;
    };
    // An upright slider has its maximum at the top, so the edge falls from 161 to 15 as the value
    // rises from 31 to 400.
    const Case cases[] = {
        {"min", {145, 20}, 88, 144, 0, 88, 11},
        {"100", {145, 20}, 88, 144, 0, 100, 31},
        {"116", {145, 20}, 88, 144, 0, 116, 61},
        {"max", {145, 20}, 88, 144, 0, 144, 111},
        {"v min", {20, 191}, 31, 400, 1, 31, 161},
        {"v max", {20, 191}, 31, 400, 1, 400, 15},
        {"v 100", {20, 191}, 31, 400, 1, 100, 133},
        {"v 197", {20, 191}, 31, 400, 1, 197, 95},
        {"-100", {100, 20}, -100, 100, 0, -100, 10},
        {"0", {100, 20}, -100, 100, 0, 0, 38},
        {"50", {100, 20}, -100, 100, 0, 50, 52},
        {"100 of 200", {100, 20}, -100, 100, 0, 100, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* s = place(c.size, c.min, c.max, c.style);
        s->LetValue(c.value);
        EXPECT_EQ(handleEdge(s), c.edge);
    }
}

TEST_F(SliderTest, FillColourFollowsValueOrTheFreeHandle) {
    Slider* s = place(QSize(145, 20), 88, 144);
    s->LetValue(116);
    // 116 is halfway from 88 to 144, so green is halfway between 200 and 0. Pixel 30 lies before
    // the handle, which starts at 61.
    EXPECT_EQ(shot(s).pixelColor(30, 9), QColor(200, 100, 0));
    // The empty groove keeps the background colour.
    EXPECT_EQ(shot(s).pixelColor(100, 9), QColor(0, 0, 0));

    struct Case {
        const char* name;
        bool snap;
        float x;
        int green;
    };
    // A free handle colours the fill by its own place, which stops short of both ends, hence 183
    // and 13. With Snap on, the value decides, and the ends give the full 200 and 0.
    const Case cases[] = {
        {"free left end", false, 0, 183},
        {"free right end", false, 145, 13},
        {"snapped left end", true, 0, 200},
        {"snapped right end", true, 145, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* d = place(QSize(145, 20), 88, 144);
        d->LetSnap(c.snap);
        d->UserControl_MouseMove(1, 0, c.x, 10);
        // At the left end the cap hides the fill: read the strip itself.
        EXPECT_EQ(d->fillColour(), QColor(200, c.green, 0));
    }
}

TEST_F(SliderTest, FreeVerticalDragPastOneClampsEachChannel) {
    Slider* s = place(QSize(20, 191), 31, 400, 1);
    // Above the top of the track the share of the second colour passes one. Green would fall below
    // 0 here, and in the black-to-white slider every channel would pass 255.
    s->UserControl_MouseMove(1, 0, 10, 0);
    EXPECT_EQ(shot(s).pixelColor(9, 100), QColor(200, 0, 0));

    Slider* bw = place(QSize(20, 191), 31, 400, 1);
    bw->LetForeColor(RGB(0, 0, 0));
    bw->LetForeColor2(RGB(255, 255, 255));
    bw->UserControl_MouseMove(1, 0, 10, 0);
    EXPECT_EQ(shot(bw).pixelColor(9, 100), QColor(255, 255, 255));
}

TEST_F(SliderTest, FreeHandleMovesInStepsOfTwoPixels) {
    // The handle lies at the pointer minus 9.5 and is drawn at the nearest even pixel for halves:
    // 14.5, 15.5, 16.5 and 17.5 become 14, 16, 16 and 18.
    const int expected[] = {14, 16, 16, 18};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(24 + i);
        Slider* s = place(QSize(145, 20), 88, 144);
        s->UserControl_MouseMove(1, 0, static_cast<float>(24 + i), 10);
        EXPECT_EQ(handleEdge(s), expected[i]);
    }
}

TEST_F(SliderTest, OverflowIsLoggedAndSkipsOnlyItsStatement) {
    Slider* s = place(QSize(145, 20), 0, 100);
    s->LetMax(INT32_MAX);
    s->LetValue(INT32_MAX);
    // Clears what setting up the huge range may have logged, so that the counts below concern the
    // key press alone.
    looktest::clearLog();
    events.clear();
    // One more than INT32_MAX does not fit. The addition is skipped and logged, while the redraw
    // and both signals still follow.
    s->UserControl_KeyDown(39, 0);
    EXPECT_EQ(s->Value(), INT32_MAX);
    EXPECT_EQ(events, (QStringList{u"Change"_s, u"Scroll"_s}));
    const QStringList entries = looktest::errorEntries(u"XP_Slider:UserControl_KeyDown"_s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(u"Err:6 (Overflow)"_s));
    EXPECT_EQ(looktest::allErrorEntries().size(), 1);

    // A range beyond 32 bits: the drag's value statement fails, the handle still follows.
    Slider* wide = place(QSize(145, 20), 0, 100);
    wide->LetMax(INT32_MAX);
    // The range is now 4294967295, more than a signed 32-bit number can hold.
    wide->LetMin(INT32_MIN);
    looktest::clearLog();
    const int32_t before = wide->Value();
    wide->UserControl_MouseMove(1, 0, 70, 10);
    EXPECT_EQ(wide->Value(), before);
    // 70 - 9.5: the handle's place needs no range and so survives the failed calculation.
    EXPECT_FLOAT_EQ(wide->handlePos(), 60.5f);
    EXPECT_FALSE(looktest::errorEntries(u"XP_Slider:UserControl_MouseMove"_s).isEmpty());
}

TEST_F(SliderTest, HostReachesPropertiesByName) {
    Slider* s = place(QSize(145, 20), 88, 144);
    EXPECT_EQ(platform::controls::typeName(s), u"Slider"_s);
    platform::controls::setProperty(s, u"Value", 120);
    platform::controls::setProperty(s, u"Enabled", false);
    EXPECT_EQ(s->Value(), 120);
    EXPECT_FALSE(s->Enabled());
    // Enabled is the slider's own flag and is not passed on to QWidget, since a disabled widget
    // receives no key events and the keys are meant to keep working.
    EXPECT_TRUE(s->isEnabled()); // the keyboard still reaches it
    EXPECT_EQ(platform::controls::getProperty(s, u"Min").toInt(), 88);
}

} // namespace
