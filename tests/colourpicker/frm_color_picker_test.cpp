/*
 * Drives the colour dialog through its modal Init, through direct calls and through simulated
 * input, and checks the answers, the text boxes and the painted pixels. The dialog is one shared
 * instance: its mode, web-safe tick and cached pictures outlive an Init, and the fixture unloads
 * it after each test. Typed text is not applied at once but waits for a keyboard timer, whose tag
 * tells whether an RGB or an HSB entry is pending. Tests that read pixels therefore show the
 * dialog, refresh and repaint it first, and tests that type wait for the timer before they look at
 * the colour.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "colourpicker/frm_color_picker.h"
#include "colourpicker/gradient_renderers.h"
#include "common/numbers.h"
#include "log_capture.h"
#include "picker_checks.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;
using platform::controls::RGB;

namespace {

using pickertest::at;

// Resolves a system colour code to the plain RGB value it is displayed with, so that expected
// pixels follow the palette of the machine running the test.
int32_t lookColour(int32_t colour) {
    const QColor c = platform::controls::toQColor(colour);
    return RGB(c.red(), c.green(), c.blue());
}

// A system colour code rather than an RGB value; it has to pass through lookColour before it is
// compared with a pixel or with Color().
const int32_t kFace = platform::controls::kButtonFace;

class FrmColorPickerTest : public testing::Test {
protected:
    void TearDown() override {
        if (FrmColorPicker::isLoaded()) {
            FrmColorPicker::unload();
        }
        // No event loop runs between tests, so deletions that were only posted are carried out
        // here. Otherwise an old dialog could linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Init, with `during` run once the dialog is shown; a dialog still open after 10 s is
    // cancelled so that a failing test cannot hang.
    static bool runInit(int32_t value, int32_t& result,
                        const std::function<void(FrmColorPicker&)>& during,
                        QWidget* owner = nullptr) {
        // The guarded pointer turns null if the dialog is destroyed during Init, as can happen
        // when its owner is deleted, so the callbacks below can test for that.
        QPointer<FrmColorPicker> w = FrmColorPicker::instance();
        // Init blocks in its own event loop, so the steps must be queued beforehand; a zero
        // timeout fires as soon as that loop runs.
        QTimer::singleShot(0, qApp, [w, during] {
            if (!w.isNull()) {
                during(*w);
            }
        });
        // Nothing stops this timer when Init returns. It therefore holds its own copy of the
        // guarded pointer and acts only on a dialog that is still alive and visible.
        QTimer::singleShot(10000, qApp, [w] {
            if (!w.isNull() && w->isVisible()) {
                ADD_FAILURE() << "the dialog was still open";
                w->cmdCancel->click();
            }
        });
        return w->Init(value, result, owner);
    }

    // The dialog shown without its modal wait, painted.
    static FrmColorPicker* shown() {
        FrmColorPicker* w = FrmColorPicker::instance();
        w->show();
        // Lets the pending show and layout events arrive before the explicit repaint, so the
        // persistent image is filled when the caller reads it.
        QApplication::processEvents();
        w->repaint();
        return w;
    }

    static void waitForTimer(FrmColorPicker* w) {
        // Keeps processing events until the timer has stopped, and returns at once if none is
        // running. Two seconds without that counts as a failure.
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->TmrKeyboard->isActive(); }, 2000));
    }
};

TEST_F(FrmColorPickerTest, InitAnswers) {
    struct Case {
        const char* name;
        int32_t value;
        std::function<void(FrmColorPicker&)> during;
        bool result;
        int32_t colour;
    };
    const Case kCases[] = {
        {"none, cancelled", -1, [](FrmColorPicker& w) { w.cmdCancel->click(); }, false, 0},
        {"button face, cancelled", kFace,
         [](FrmColorPicker& w) {
             // The system colour is resolved when the dialog opens: the boxes, both swatches and
             // Color() hold the plain value, and so does the result after a cancel.
             const int32_t c = lookColour(kFace);
             EXPECT_EQ(w.Color(), c);
             EXPECT_EQ(w.txtRed->text().toInt(), c & 0xFF);
             EXPECT_EQ(w.txtBlue->text().toInt(), (c >> 16) & 0xFF);
             EXPECT_EQ(w.labOld->palette().color(w.labOld->backgroundRole()),
                       platform::controls::toQColor(c));
             EXPECT_EQ(w.labNew->palette().color(w.labNew->backgroundRole()),
                       platform::controls::toQColor(c));
             w.cmdCancel->click();
         },
         false, lookColour(kFace)},
        {"ok, web-safe", RGB(100, 200, 30),
         [](FrmColorPicker& w) {
             // Each channel goes to the nearest multiple of 51: 100 becomes 102, 200 becomes 204,
             // and 30, being nearer to 51 than to 0, becomes 51.
             w.chkWebSafe->click();
             w.cmdOk->click();
         },
         true, RGB(102, 204, 51)},
        {"close box", RGB(1, 2, 3),
         [](FrmColorPicker& w) {
             // A colour chosen before the window is closed is discarded, and the answer is the
             // starting colour.
             w.setColor(RGB(9, 9, 9));
             w.close();
         },
         false, RGB(1, 2, 3)},
        {"escape does nothing", RGB(4, 5, 6),
         [](FrmColorPicker& w) {
             QTest::keyClick(&w, Qt::Key_Escape);
             EXPECT_TRUE(w.isVisible());
             w.cmdOk->click();
         },
         true, RGB(4, 5, 6)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, which shows that Init writes the result on a cancel too.
        int32_t result = 12345;
        EXPECT_EQ(runInit(c.value, result, c.during), c.result);
        EXPECT_EQ(result, c.colour);
        ASSERT_TRUE(FrmColorPicker::isLoaded());
        EXPECT_FALSE(FrmColorPicker::instance()->isVisible());
        // The dialog is only hidden between cases and keeps its tick, which would snap the
        // starting colour of the next case.
        if (FrmColorPicker::instance()->chkWebSafe->isChecked()) {
            FrmColorPicker::instance()->chkWebSafe->click();
        }
    }
}

TEST_F(FrmColorPickerTest, SecondInitKeepsModeAndWebSafe) {
    int32_t result = 0;
    runInit(RGB(10, 20, 30), result, [](FrmColorPicker& w) {
        w.optRed->click();
        w.chkWebSafe->click();
        w.cmdCancel->click();
    });
    runInit(RGB(10, 20, 30), result, [](FrmColorPicker& w) {
        EXPECT_TRUE(w.optRed->isChecked());
        EXPECT_TRUE(w.chkWebSafe->isChecked());
        EXPECT_TRUE(w.state.PvBWebSafe);
        // The tick left by the first Init already applies to the colour given to the second: 10
        // and 20 go down to 0, and 30 goes up to 51.
        EXPECT_EQ(w.Color(), RGB(0, 0, 51));
        w.cmdCancel->click();
    });
}

TEST_F(FrmColorPickerTest, UnloadingTheOwnerEndsInit) {
    // Allocated on the heap because the callback deletes it while Init is still waiting. Init must
    // then return as if cancelled, with the resolved starting colour.
    auto* owner = new QWidget;
    owner->show();
    int32_t result = 0;
    const bool ok = runInit(
        kFace, result, [owner](FrmColorPicker&) { delete owner; }, owner);
    EXPECT_FALSE(ok);
    EXPECT_EQ(result, lookColour(kFace));
}

TEST_F(FrmColorPickerTest, ColorShowsEveryNotation) {
    FrmColorPicker* w = FrmColorPicker::instance();
    // Three different bytes expose the order: the first box reads red, green, blue, and the second
    // reads the same bytes backwards.
    w->setColor(RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(w->txtNewColor->text(), u"ABCDEF"_s);
    EXPECT_EQ(w->txtNewHexColor->text(), u"EFCDAB"_s);

    w->setColor(RGB(200, 100, 50));
    EXPECT_EQ(w->txtCyan->text(), u"0"_s);
    EXPECT_EQ(w->txtMagenta->text(), u"39"_s);
    EXPECT_EQ(w->txtYellow->text(), u"59"_s);
    EXPECT_EQ(w->txtBlack->text(), u"21"_s);

    // The Lab boxes show one decimal after a comma and keep the leading zero, so a lightness of
    // 53.2406 reads 53,2.
    const struct {
        int32_t colour;
        QString L, a, b;
    } kLab[] = {{RGB(255, 0, 0), u"53,2"_s, u"40,0"_s, u"33,6"_s},
                {RGB(6, 6, 6), u"0,2"_s, u"0,0"_s, u"0,0"_s}};
    for (const auto& c : kLab) {
        w->setColor(c.colour);
        EXPECT_EQ(w->txtLabLuminance->text(), c.L);
        EXPECT_EQ(w->txtLabA->text(), c.a);
        EXPECT_EQ(w->txtLabB->text(), c.b);
    }

    // Halves go to the even neighbour. The second case also shows that setColor keeps the stored
    // hue: 13.5 gives the bytes 128, 78 and 64, whose own hue is 60 * 14 / 64 = 13.125 and would
    // be shown as 13.
    const std::pair<double, QString> kHue[] = {{12.5, u"12"_s}, {13.5, u"14"_s}};
    for (const auto& [h, text] : kHue) {
        w->state.PvTHsb = PvInitHsb(h, 50, 50);
        w->setColor(PvHSBToRGB(w->state.PvTHsb));
        EXPECT_EQ(w->txtHue->text(), text);
    }
}

TEST_F(FrmColorPickerTest, WebSafeSnapsAndUntickingKeeps) {
    FrmColorPicker* w = FrmColorPicker::instance();
    w->setColor(RGB(100, 200, 30));
    w->chkWebSafe->click();
    EXPECT_EQ(w->Color(), RGB(102, 204, 51));
    w->chkWebSafe->click();
    // Unticking does not bring back the colour from before the snap.
    EXPECT_EQ(w->Color(), RGB(102, 204, 51));
    EXPECT_EQ(w->txtGreen->text(), u"204"_s);
}

TEST_F(FrmColorPickerTest, RepeatedSettingDoesNoWork) {
    FrmColorPicker* w = FrmColorPicker::instance();
    const int32_t c = RGB(30, 60, 90);
    // Stores the hue that belongs to the colour, so that setColor has nothing to derive and the
    // later identical call can be skipped.
    w->state.PvTHsb = PvRGBToHSB(c);
    w->setColor(c);
    QSignalSpy red(w->txtRed, &QLineEdit::textChanged);
    QSignalSpy hue(w->txtHue, &QLineEdit::textChanged);
    // The letter is a marker: as long as it stays in the box, setColor has written nothing. Typing
    // it starts the keyboard timer, so timer and tag are reset to keep the marker from being
    // applied, and the spy is emptied of the marker's own signal.
    w->txtRed->setText(u"x"_s);
    w->TmrKeyboard->stop();
    w->TmrKeyboardTag.clear();
    red.clear();
    // Identical setting with the hue untouched: nothing is written.
    w->setColor(c);
    EXPECT_EQ(w->txtRed->text(), u"x"_s);
    EXPECT_TRUE(red.isEmpty());
    // After a setting that derived the hue, the next identical setting works once.
    w->state.PvTHsb.H = -1;
    w->setColor(RGB(31, 60, 90));
    const auto typeInRed = [w](const QString& text) {
        w->txtRed->setText(text);
        w->TmrKeyboard->stop();
        w->TmrKeyboardTag.clear();
    };
    typeInRed(u"y"_s);
    // The colour is the same as before, yet this call still writes and replaces the marker by 31.
    // Only the call after it finds nothing to do.
    w->setColor(RGB(31, 60, 90));
    EXPECT_EQ(w->txtRed->text(), u"31"_s);
    typeInRed(u"z"_s);
    w->setColor(RGB(31, 60, 90));
    EXPECT_EQ(w->txtRed->text(), u"z"_s);
    EXPECT_FALSE(w->TmrKeyboard->isActive());
}

TEST_F(FrmColorPickerTest, OptionsAndOldSwatchAlwaysRecompute) {
    int32_t result = 0;
    runInit(RGB(200, 100, 50), result, [](FrmColorPicker& w) {
        w.setColor(RGB(10, 20, 30));
        // A hue that the colour does not have: a click derives it again.
        w.state.PvTHsb = PvInitHsb(300, 1, 1);
        w.optHue->click();
        EXPECT_TRUE(PvIsEqualHsb(w.state.PvTHsb, PvRGBToHSB(RGB(10, 20, 30))));
        // The old swatch still holds the colour given to Init, and clicking it makes that the
        // current colour again.
        QTest::mouseClick(w.labOld, Qt::LeftButton);
        EXPECT_EQ(w.Color(), RGB(200, 100, 50));
        EXPECT_TRUE(PvIsEqualHsb(w.state.PvTHsb, PvRGBToHSB(RGB(200, 100, 50))));
        w.cmdCancel->click();
    });
}

TEST_F(FrmColorPickerTest, LoadPlacesTheSwatchesAndDrawsTheirFrame) {
    FrmColorPicker* w = FrmColorPicker::instance();
    // The box is 86 by 76 with a frame 2 pixels wide, which leaves 82 by 72, shared as two
    // swatches of 36 rows that touch at row 38.
    EXPECT_EQ(w->labOld->geometry(), QRect(2, 2, 82, 36));
    EXPECT_EQ(w->labNew->geometry(), QRect(2, 38, 82, 36));
    const QImage& ref = *w->picReference->persistentImage();
    ASSERT_EQ(ref.size(), QSize(86, 76));
    // The frame has two layers: shadow on the left edge and highlight on the right edge, with a
    // black line just inside each.
    EXPECT_EQ(at(ref, 0, 30), lookColour(platform::controls::kButtonShadow));
    EXPECT_EQ(at(ref, 85, 30), lookColour(static_cast<int32_t>(0x80000014u)));
    EXPECT_EQ(at(ref, 1, 30), 0);
    EXPECT_EQ(at(ref, 84, 30), 0);
    EXPECT_EQ(at(ref, 40, 74), 0);
    const Picture& arrow = w->state.PvPicArrow;
    ASSERT_EQ(arrow.kind, PictureKind::Icon);
    EXPECT_EQ(arrow.image.size(), QSize(29, 7));
    // The middle of the arrow picture is transparent, so the bar shows through, and only its tips
    // at the two ends are drawn.
    EXPECT_EQ(qAlpha(arrow.image.pixel(14, 3)), 0);
    EXPECT_EQ(qAlpha(arrow.image.pixel(0, 3)), 255);
    // The table snaps a channel to its web-safe value. 26 is the first one nearer to 51 than to 0.
    EXPECT_EQ(w->state.PvAWebSafe[26], 51);
    // Sizes wait for the first display.
    EXPECT_EQ(w->state.PvLRectWidth, 0);
    shown();
    EXPECT_EQ(w->state.PvLRectWidth, 300);
    EXPECT_EQ(w->state.PvLRectHeight, 302);
    EXPECT_EQ(w->state.PvLBarHeight, 302);
    EXPECT_EQ(w->state.PvLSectorWidth, 50);
    EXPECT_EQ(w->size(), QSize(686, 327));
    EXPECT_EQ(w->windowTitle(), u"Gestion des couleurs"_s);
}

TEST(FrmColorPickerSwatches, LayoutFollowsTheBoxsInnerSize) {
    const struct {
        int w;
        double h;
        QRect old, current;
    } kCases[] = {
        {86, 76, QRect(2, 2, 82, 36), QRect(2, 38, 82, 36)},
        {86, 77, QRect(2, 2, 82, 36), QRect(2, 38, 82, 37)},
        {50, 40.5, QRect(2, 2, 46, 18), QRect(2, 20, 46, 18)}, // 40.5 is 40: halves to even
        {50, 41.5, QRect(2, 2, 46, 19), QRect(2, 21, 46, 18)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const SwatchLayout l = swatchLayout(c.w, c.h);
        EXPECT_EQ(l.old, c.old);
        EXPECT_EQ(l.current, c.current);
    }
}

TEST_F(FrmColorPickerTest, ModeRoutinesRebuildOnlyWhatChanged) {
    FrmColorPicker* w = shown();
    RendererCallCount calls;
    // Returns how often the saturation field and bar were drawn since the last call, then resets
    // the counts so that each step below is judged alone.
    const auto built = [&] {
        const int field = calls[Renderer::RectSaturation];
        const int bar = calls[Renderer::BarSaturation];
        resetRendererCalls();
        return std::pair{field, bar};
    };
    w->PvSetSaturationCurrent(PvInitHsb(10, 50, 50), false);
    EXPECT_EQ(built(), std::pair(1, 1));
    w->PvSetSaturationCurrent(PvInitHsb(10, 50, 50), false);
    EXPECT_EQ(built(), std::pair(0, 0));
    // In saturation mode the bar depends on the hue but the field does not. In the next step only
    // the saturation changes, and the reverse holds: the field is drawn anew and the bar is kept.
    w->PvSetSaturationCurrent(PvInitHsb(20, 50, 50), false);
    EXPECT_EQ(built(), std::pair(0, 1));
    w->PvSetSaturationCurrent(PvInitHsb(20, 60, 50), false);
    EXPECT_EQ(built(), std::pair(1, 0));
    // The web-safe flag changes how both pictures look, so both must be drawn again although the
    // HSB value is the same.
    w->state.PvBWebSafe = true;
    w->PvSetSaturationCurrent(PvInitHsb(20, 60, 50), true);
    EXPECT_EQ(built(), std::pair(1, 1));
    // Another mode, then this one again: its pictures are kept.
    w->PvSetRedCurrent(TRgb{1, 2, 3, 0}, true);
    EXPECT_EQ(calls[Renderer::RectRGB], 1);
    resetRendererCalls();
    w->PvSetSaturationCurrent(PvInitHsb(20, 60, 50), true);
    EXPECT_EQ(built(), std::pair(0, 0));
    // The picture on show is the one held in the cache entry of this mode, which is why coming
    // back to it costs no drawing.
    EXPECT_EQ(w->PvPicRect.image, w->PvACache[1].Rect.image);
}

TEST_F(FrmColorPickerTest, PaintingPlacesFramesPicturesMarkerAndArrow) {
    FrmColorPicker* w = shown();
    const int32_t face = lookColour(kFace);
    const int32_t shadow = lookColour(platform::controls::kButtonShadow);
    const int32_t highlight = lookColour(static_cast<int32_t>(0x80000014u));
    struct Case {
        const char* name;
        QRadioButton* option;
        int32_t colour;
        QPoint centre;
        int arrowTop;
    };
    // The field picture starts at (8, 4) and is 300 by 302. Pure red in hue mode has full
    // saturation and brightness, so its marker is at (8 + 299, 4). In red mode green and blue are
    // 0, which puts it at the bottom left, (8, 4 + 301). The arrow is 7 rows high and centred on
    // the bar row: hue 0 is row 301, so its top is 4 + 301 - 3 = 302, and red 255 is row 0, so its
    // top is 1.
    const Case kCases[] = {{"hue", w->optHue, RGB(255, 0, 0), {307, 4}, 302},
                           {"red", w->optRed, RGB(255, 0, 0), {8, 305}, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.option->click();
        w->setColor(c.colour);
        w->PvRefresh();
        w->repaint();
        const QImage& img = w->persistentImage();
        // Field: edge, frame, picture, away from the marker and the arrow.
        EXPECT_EQ(at(img, 6, 150), shadow);
        EXPECT_EQ(at(img, 150, 2), shadow);
        EXPECT_EQ(at(img, 309, 150), highlight);
        EXPECT_EQ(at(img, 150, 307), highlight);
        EXPECT_EQ(at(img, 7, 150), 0);
        EXPECT_EQ(at(img, 308, 150), 0);
        EXPECT_EQ(at(img, 150, 3), 0);
        EXPECT_EQ(at(img, 150, 306), 0);
        // Window pixel (20, 20) is picture pixel (12, 16) because of the picture's origin at (8,
        // 4). The copied area keeps clear of both marker positions.
        EXPECT_EQ(img.copy(20, 20, 250, 250), w->PvPicRect.image.copy(12, 16, 250, 250));
        // Bar.
        EXPECT_EQ(at(img, 312, 150), shadow);
        EXPECT_EQ(at(img, 331, 150), highlight);
        EXPECT_EQ(at(img, 313, 150), 0);
        EXPECT_EQ(at(img, 330, 150), 0);
        // The bar picture starts at (314, 4), so window row 20 is again picture row 16.
        EXPECT_EQ(img.copy(314, 20, 16, 250), w->PvPicBar.image.copy(0, 16, 16, 250));
        // Marker on red: the middle ring white, reaching 4 pixels left of the centre, the outer
        // ring black, 5 pixels left.
        EXPECT_EQ(at(img, c.centre.x() - 4, c.centre.y() - 1), 0xFFFFFF);
        EXPECT_EQ(at(img, c.centre.x() - 5, c.centre.y() - 1), 0);
        // Arrow: its right tip, 28 pixels right of its left edge at 307, on its top row.
        EXPECT_EQ(at(img, 335, c.arrowTop), 0);
        if (c.arrowTop > 0) {
            EXPECT_EQ(at(img, 335, c.arrowTop - 1), face);
        }
        // Seven rows below its top the arrow has ended and the dialog's face shows again.
        EXPECT_EQ(at(img, 335, c.arrowTop + 7), face);
    }
}

TEST_F(FrmColorPickerTest, MiddleRingContrastsWithTheColour) {
    FrmColorPicker* w = shown();
    w->optRed->click();
    // The two greys pin the switch between 127 and 128. Pure red and pure blue still count as dark
    // despite a channel of 255, while yellow counts as light.
    const struct {
        int32_t colour;
        int32_t middle;
    } kCases[] = {{RGB(255, 255, 255), 0},   {RGB(255, 255, 0), 0},
                  {RGB(128, 128, 128), 0},   {RGB(127, 127, 127), 0xFFFFFF},
                  {RGB(0, 0, 0), 0xFFFFFF},  {RGB(255, 0, 0), 0xFFFFFF},
                  {RGB(0, 0, 255), 0xFFFFFF}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.colour);
        w->setColor(c.colour);
        w->PvRefresh();
        w->repaint();
        // The marker's centre is computed from the channels with integer division. For the grey of
        // 128 that gives x = 8 + 150 = 158 and y = 4 + 149 = 153.
        const TRgb rgb = translatedRgb(c.colour);
        // Red mode: green along x, blue up the field.
        const QPoint centre(8 + rgb.G * 299 / 255, 4 + (255 - rgb.B) * 301 / 255);
        // Left of the centre, on the row above it: the middle ring, then the outer one.
        EXPECT_EQ(at(w->persistentImage(), centre.x() - 4, centre.y() - 1), c.middle);
        // The outer ring is the opposite of the middle one, so the marker stands out whatever
        // surrounds it.
        EXPECT_EQ(at(w->persistentImage(), centre.x() - 5, centre.y() - 1), 0xFFFFFF - c.middle);
    }
}

TEST_F(FrmColorPickerTest, PointerOnTheBarAndTheField) {
    FrmColorPicker* w = shown();
    w->optHue->click();
    w->setColor(RGB(255, 0, 0));
    // The bar's 302 rows run from hue 359 at the top, row 0, to hue 0 at row 301. Positions beyond
    // either end are held at that end.
    const std::pair<double, double> kBarHue[] = {{0, 359}, {301, 0}, {-7, 359}, {400, 0}};
    for (const auto& [py, hue] : kBarHue) {
        w->imgBar_MouseDown(3, py);
        w->imgBar_MouseUp(3, py);
        EXPECT_DOUBLE_EQ(w->state.PvTHsb.H, hue) << py;
    }
    // Saturation grows from column 0 to 299, and brightness falls from row 0 to 301. A -1 marks
    // the value that the case leaves unchecked.
    const struct {
        double px, py;
        double s, b;
    } kFieldHue[] = {{0, 150, 0, -1}, {299, 150, 100, -1}, {100, 0, -1, 100}, {100, 301, -1, 0}};
    for (const auto& c : kFieldHue) {
        w->ImgRect_MouseDown(c.px, c.py);
        w->ImgRect_MouseUp(c.px, c.py);
        if (c.s >= 0) {
            EXPECT_DOUBLE_EQ(w->state.PvTHsb.S, c.s) << c.px;
        }
        if (c.b >= 0) {
            EXPECT_DOUBLE_EQ(w->state.PvTHsb.B, c.b) << c.py;
        }
    }

    w->optRed->click();
    w->setColor(RGB(77, 10, 10));
    // In red mode the field sets green across and blue upwards, so the top right corner gives 255
    // for both, while red keeps the 77 that belongs to the bar.
    w->ImgRect_MouseDown(299, 0);
    w->ImgRect_MouseUp(299, 0);
    EXPECT_EQ(w->Color(), RGB(77, 255, 255));
    // Row 150.5 is exactly halfway between 0 and 301, which is half of 255.
    w->imgBar_MouseDown(3, 150.5);
    w->imgBar_MouseUp(3, 150.5);
    EXPECT_EQ(w->Color() & 0xFF, 128); // 127.5, halves to even

    // A move without a press does nothing; a drag past the edge holds the edge; the release
    // applies once more and clears the flag.
    w->setColor(RGB(77, 10, 10));
    w->ImgRect_MouseMove(0, 0);
    EXPECT_EQ(w->Color(), RGB(77, 10, 10));
    w->ImgRect_MouseDown(10, 10);
    // Held at the edges, this is column 0 and row 301, so green and blue both become 0. The
    // release at column 299 then gives green 255, with the row still held at the bottom.
    w->ImgRect_MouseMove(-50, 500);
    EXPECT_EQ(w->Color(), RGB(77, 0, 0));
    EXPECT_TRUE(w->state.PvBRectDown);
    w->ImgRect_MouseUp(299, 500);
    EXPECT_EQ(w->Color(), RGB(77, 255, 0));
    EXPECT_FALSE(w->state.PvBRectDown);
    w->ImgRect_MouseMove(0, 0);
    EXPECT_EQ(w->Color(), RGB(77, 255, 0));
}

TEST_F(FrmColorPickerTest, DoubleClickOnTheFieldChoosesTheColourUnderThePointer) {
    int32_t result = 0;
    const bool ok = runInit(RGB(10, 10, 10), result, [](FrmColorPicker& w) {
        w.optRed->click();
        QTest::mouseClick(w.ImgRect, Qt::LeftButton, {}, QPoint(299, 0));
        // The double click ends Init as the OK button would; no button is pressed here. The
        // position is relative to the field, whose top right corner stands for full green and
        // blue.
        QTest::mouseDClick(w.ImgRect, Qt::LeftButton, {}, QPoint(299, 0));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, RGB(10, 255, 255));
}

TEST_F(FrmColorPickerTest, TypedValuesApplyWhenTheTimerFires) {
    FrmColorPicker* w = shown();
    // Values out of range are held to 0 and 255, an empty box counts as 0, text is read as far as
    // it is a number, and the &H prefix marks a hexadecimal one.
    const std::pair<QString, int> kTypedRed[] = {
        {u"300"_s, 255}, {u"-5"_s, 0}, {u""_s, 0}, {u"12abc"_s, 12}, {u"&HFF"_s, 255}};
    for (const auto& [typed, red] : kTypedRed) {
        SCOPED_TRACE(typed.toStdString());
        w->setColor(RGB(50, 60, 70));
        // Two changes in quick succession, as in fast typing: only the text present when the timer
        // fires is applied.
        w->txtRed->setText(u"1"_s);
        w->txtRed->setText(typed);
        EXPECT_TRUE(w->TmrKeyboard->isActive());
        EXPECT_EQ(w->TmrKeyboardTag, u"rgb"_s);
        waitForTimer(w);
        EXPECT_EQ(w->Color(), RGB(red, 60, 70));
        // The box is rewritten with the value that was really used, so 300 turns into 255 on
        // screen.
        EXPECT_EQ(w->txtRed->text(), QString::number(red));
        EXPECT_TRUE(w->TmrKeyboardTag.isEmpty());
    }
    // Hue is held to 359 rather than 360, which the conversion to RGB would turn into black.
    w->txtHue->setText(u"400"_s);
    waitForTimer(w);
    EXPECT_DOUBLE_EQ(w->state.PvTHsb.H, 359);
    EXPECT_EQ(w->txtHue->text(), u"359"_s);

    // Colour's own writes never start the timer.
    w->setColor(RGB(1, 2, 3));
    EXPECT_FALSE(w->TmrKeyboard->isActive());
}

TEST_F(FrmColorPickerTest, AnEntryOfTheOtherKindIsAppliedAtOnce) {
    FrmColorPicker* w = shown();
    w->activateWindow();
    // Clears the stored hue so that the next line derives 0 for red. Only the typed 120 can then
    // account for the green further down.
    w->state.PvTHsb.H = -1;
    w->setColor(RGB(255, 0, 0));
    w->txtHue->setFocus();
    w->txtHue->setText(u"120"_s);
    EXPECT_EQ(w->TmrKeyboardTag, u"hsb"_s);
    // The focus has to be in the red box before its text changes, because the box being typed in
    // is the one that keeps its text when the pending hue is applied.
    w->txtRed->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->txtRed);
    w->txtRed->setText(u"77"_s);
    // The hue is applied: green; the red box keeps what was typed and waits.
    EXPECT_DOUBLE_EQ(w->state.PvTHsb.H, 120);
    EXPECT_EQ(w->Color(), RGB(0, 255, 0));
    EXPECT_EQ(w->txtRed->text(), u"77"_s);
    EXPECT_EQ(w->TmrKeyboardTag, u"rgb"_s);
    EXPECT_TRUE(w->TmrKeyboard->isActive());
    waitForTimer(w);
    // The delayed red entry builds on the colour the hue produced, which is why green stays at
    // 255.
    EXPECT_EQ(w->Color(), RGB(77, 255, 0));
}

TEST_F(FrmColorPickerTest, AWaitingEntryWithNoFocusedTextBoxIsAppliedAndLogged) {
    FrmColorPicker* w = shown();
    w->activateWindow();
    w->txtHue->setText(u"240"_s);
    // With the focus on a button, no text box is marked as being typed in when the waiting hue has
    // to be applied. That path must log once and still apply it.
    w->cmdOk->setFocus();
    testsupport::LogCapture log;
    w->txtRed->setText(u"9"_s);
    int entries = 0;
    for (const QString& t : log.texts()) {
        entries += t.contains(u"FrmColorPicker:PvResetTimer"_s) ? 1 : 0;
    }
    EXPECT_EQ(entries, 1) << log.texts().join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(w->state.PvTHsb.H, 240);
    EXPECT_EQ(w->TmrKeyboardTag, u"rgb"_s);
    // Lets the red entry run out, so that no timer is pending when the dialog is unloaded.
    waitForTimer(w);
}

TEST_F(FrmColorPickerTest, GrabOfEachModeShowsTheModesField) {
    FrmColorPicker* w = shown();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRadioButton* options[] = {w->optHue, w->optSat, w->optBri, w->optRed, w->optGreen, w->optBlue};
    const char* names[] = {"hue", "saturation", "brightness", "red", "green", "blue"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        options[i]->click();
        w->setColor(RGB(40, 160, 220));
        w->PvRefresh();
        // Brings the grab to the pixel format that is compared with the field picture, without any
        // transparency.
        const QImage grab = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString file = dir.filePath(QString::fromLatin1(names[i]) + u".png"_s);
        ASSERT_TRUE(grab.save(file));
        ASSERT_EQ(QImage(file).size(), QSize(686, 327));
        // The field area equals the field picture outside the marker's 11 x 11 square.
        const QImage& field = w->PvPicRect.image;
        ASSERT_EQ(field.size(), QSize(300, 302));
        const QImage& img = w->persistentImage();
        // Stays negative if no pixel differs, and then no area is excluded below.
        int markerX = -1;
        int markerY = -1;
        for (int y = 0; y < 302 && markerX < 0; ++y) {
            // Stops before the last column, where the arrow's tip would be taken for the marker.
            for (int x = 0; x < 299; ++x) {
                if (grab.pixel(8 + x, 4 + y) != field.pixel(x, y)) {
                    markerX = x;
                    markerY = y;
                    break;
                }
            }
        }
        int differing = 0;
        for (int y = 0; y < 302; ++y) {
            for (int x = 0; x < 300; ++x) {
                // The first difference found lies on the marker's top row, but not necessarily at
                // its left end. Ten pixels to each side cover the 11 by 11 square in every case.
                const bool inMarker =
                    markerX >= 0 && std::abs(x - markerX) <= 10 && std::abs(y - markerY) <= 10;
                // The arrow's left tip stands on the field's last column.
                const bool arrowTip = x == 299 && grab.pixel(8 + x, 4 + y) == qRgb(0, 0, 0);
                if (!inMarker && !arrowTip && grab.pixel(8 + x, 4 + y) != field.pixel(x, y)) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // What the widget shows over the field is exactly its persistent image, so no child
        // control paints over it.
        EXPECT_EQ(grab.copy(8, 4, 300, 302), img.copy(8, 4, 300, 302));
    }
}

} // namespace

namespace {

// The six typed boxes and the notations the colour writes, against the colour itself.
void expectBoxesShowTheColour(const FrmColorPicker& w) {
    const TRgb rgb = translatedRgb(w.Color());
    EXPECT_EQ(w.txtRed->text(), QString::number(rgb.R));
    EXPECT_EQ(w.txtGreen->text(), QString::number(rgb.G));
    EXPECT_EQ(w.txtBlue->text(), QString::number(rgb.B));
    // Rounds to the even neighbour before formatting, as the boxes do, so that 12.5 is expected as
    // 12.
    const auto whole = [](double v) { return QString::number(common::roundHalfEven(v), 'f', 0); };
    // Compared with the stored HSB and not with one derived from the colour, since several hues
    // can round to the same bytes.
    EXPECT_EQ(w.txtHue->text(), whole(w.state.PvTHsb.H));
    EXPECT_EQ(w.txtSat->text(), whole(w.state.PvTHsb.S));
    EXPECT_EQ(w.txtBri->text(), whole(w.state.PvTHsb.B));
    EXPECT_EQ(w.txtNewColor->text(), PvHex(rgb.R, 2) + PvHex(rgb.G, 2) + PvHex(rgb.B, 2));
    EXPECT_EQ(w.txtMagenta->text(), QString::number(PvRGBToCMYK(w.Color()).M));
    EXPECT_EQ(w.labNew->palette().color(w.labNew->backgroundRole()),
              platform::controls::toQColor(w.Color()));
}

} // namespace

TEST_F(FrmColorPickerTest, ATypedChannelThatCannotBeReadKeepsItsValueAlone) {
    FrmColorPicker* w = shown();
    const struct {
        const char* name;
        QString red, green, blue; // typed in this order; empty: not typed
        QString hue, sat, bri;
        int32_t colour; // the colour afterwards; -1: checked by hsb
        THsb hsb;
    } kCases[] = {
        {"red too large for a number",
         u"1e400"_s,
         u"50"_s,
         u"60"_s,
         {},
         {},
         {},
         RGB(10, 50, 60),
         {}},
        {"blue too large", u"70"_s, u"80"_s, u"-1e999"_s, {}, {}, {}, RGB(70, 80, 30), {}},
        {"hue too large for a number",
         {},
         {},
         {},
         u"9e9999"_s,
         u"50"_s,
         u"40"_s,
         -1,
         PvInitHsb(200, 50, 40)},
        {"saturation too large",
         {},
         {},
         {},
         u"120"_s,
         u"1e309"_s,
         u"90"_s,
         -1,
         PvInitHsb(120, 75, 90)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        w->optRed->click();
        w->state.PvTHsb = PvInitHsb(200, 75, 25);
        w->setColor(PvHSBToRGB(w->state.PvTHsb));
        // The colour and the HSB stored below do not match: (10, 20, 30) has a hue of 210, not
        // 200. An unreadable channel therefore shows which value it fell back to, for example red
        // 10 or hue 200.
        w->setColor(RGB(10, 20, 30));
        w->state.PvTHsb = PvInitHsb(200, 75, 25);
        w->PvSetText(w->txtHue, u"200"_s);
        testsupport::LogCapture log;
        const std::pair<QLineEdit*, QString> typed[] = {
            {w->txtRed, c.red}, {w->txtGreen, c.green}, {w->txtBlue, c.blue},
            {w->txtHue, c.hue}, {w->txtSat, c.sat},     {w->txtBri, c.bri}};
        // All entries of a case are of one kind, RGB or HSB, so none of them forces an early
        // application and a single timer run handles them together.
        for (const auto& [box, text] : typed) {
            if (!text.isEmpty()) {
                box->setText(text);
            }
        }
        ASSERT_TRUE(w->TmrKeyboard->isActive());
        waitForTimer(w);
        int entries = 0;
        for (const QString& t : log.texts()) {
            entries += t.contains(u"FrmColorPicker:TmrKeyboard_Timer"_s) ? 1 : 0;
        }
        // One unreadable channel is logged once, and the readable ones typed with it still take
        // effect: for "1e400", 50, 60 the colour becomes (10, 50, 60).
        EXPECT_EQ(entries, 1) << log.texts().join(u'\n').toStdString();
        if (c.colour >= 0) {
            EXPECT_EQ(w->Color(), c.colour);
        } else {
            EXPECT_TRUE(PvIsEqualHsb(w->state.PvTHsb, c.hsb));
            EXPECT_EQ(w->Color(), PvHSBToRGB(c.hsb));
        }
        expectBoxesShowTheColour(*w);
        // The next entry is read afresh: nothing of the failed one is left to fail again.
        testsupport::LogCapture next;
        w->txtGreen->setText(u"99"_s);
        waitForTimer(w);
        EXPECT_FALSE(next.errorLogged()) << next.texts().join(u'\n').toStdString();
        EXPECT_EQ(translatedRgb(w->Color()).G, 99);
        expectBoxesShowTheColour(*w);
    }
}

TEST_F(FrmColorPickerTest, CaptionsTakeTheDialogsOwnFontAndTheCheckBoxWraps) {
    FrmColorPicker* w = shown();
    QFont plain = w->font();
    // The casts give the list a single element type, which the mix of buttons and labels would not
    // have by itself.
    for (QWidget* c : {static_cast<QWidget*>(w->optHue), static_cast<QWidget*>(w->optSat),
                       static_cast<QWidget*>(w->optBri), static_cast<QWidget*>(w->optRed),
                       static_cast<QWidget*>(w->optGreen), static_cast<QWidget*>(w->optBlue),
                       static_cast<QWidget*>(w->Label4), static_cast<QWidget*>(w->Label7),
                       static_cast<QWidget*>(w->Label8), static_cast<QWidget*>(w->Label9),
                       static_cast<QWidget*>(w->Label10), static_cast<QWidget*>(w->Label3[0]),
                       static_cast<QWidget*>(w->Label3[1]), static_cast<QWidget*>(w->chkWebSafe),
                       static_cast<QWidget*>(w->labOld)}) {
        SCOPED_TRACE(c->objectName().isEmpty() ? c->metaObject()->className()
                                               : qPrintable(c->objectName()));
        EXPECT_EQ(c->font().bold(), plain.bold());
        EXPECT_EQ(c->font().weight(), plain.weight());
        EXPECT_EQ(c->font().family(), plain.family());
        // The mode options are brought down, where the font here is wider than the design's,
        // until their captions fit their design width.
        if (auto* option = qobject_cast<QRadioButton*>(c); option != nullptr) {
            // The options may be made smaller than the dialog's font but never larger, and their
            // captions must then fit without being cut off.
            EXPECT_LE(c->font().pointSizeF(), plain.pointSizeF());
            EXPECT_LE(option->sizeHint().width(), option->width());
        } else {
            EXPECT_EQ(c->font().pointSizeF(), plain.pointSizeF());
        }
    }
    EXPECT_EQ(w->optHue->font(), w->optSat->font()) << "the options share one size";
    // The check box's caption wraps within its width: no word runs past the text area.
    const QFontMetrics metrics(w->chkWebSafe->font());
    QStyleOptionButton option;
    // This fills in the rectangle, state and font metrics only; the caption has to be added before
    // the style can work out the text area.
    option.initFrom(w->chkWebSafe);
    option.text = w->chkWebSafe->text();
    const QRect text =
        w->chkWebSafe->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, w->chkWebSafe);
    // The generous height leaves the width as the only limit, so the result shows how the caption
    // breaks into lines.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, text.width(), 1000), Qt::TextWordWrap,
                                               w->chkWebSafe->text());
    EXPECT_LE(wrapped.width(), text.width());
    EXPECT_GT(wrapped.height(), metrics.height()) << "one line: nothing to wrap";
    // The wrapped caption still takes the click, on either line.
    const bool before = w->chkWebSafe->isChecked();
    // Four pixels from the bottom right corner is far from the tick mark and on the lower line of
    // the caption.
    QTest::mouseClick(w->chkWebSafe, Qt::LeftButton, {},
                      QPoint(w->chkWebSafe->width() - 4, w->chkWebSafe->height() - 4));
    EXPECT_NE(w->chkWebSafe->isChecked(), before);
    w->chkWebSafe->click();
}

TEST_F(FrmColorPickerTest, OnlyTheFocusedBoxShowsASelection) {
    FrmColorPicker* w = shown();
    w->activateWindow();
    w->setColor(RGB(12, 34, 56));
    const QLineEdit* boxes[] = {w->txtHue, w->txtSat,   w->txtBri,
                                w->txtRed, w->txtGreen, w->txtBlue};
    for (const QLineEdit* b : boxes) {
        EXPECT_FALSE(b->hasSelectedText()) << b->text().toStdString();
    }
    // Entering a box selects its whole text, ready to be typed over.
    w->txtGreen->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w->txtGreen);
    EXPECT_EQ(w->txtGreen->selectedText(), u"34"_s);
    // QLineEdit selects its text by itself when entered with Tab. Another focus reason shows that
    // the dialog selects it in the other cases too, and that leaving a box drops its selection.
    w->txtBlue->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(w->txtBlue->selectedText(), u"56"_s);
    EXPECT_FALSE(w->txtGreen->hasSelectedText());
    // While the red box is typed in, the colour's writes leave it its caret and select nothing
    // elsewhere.
    w->txtRed->setFocus();
    // Replacing the text also removes the selection made on entering the box. Once the timer has
    // applied the value, none of the six boxes may have gained one.
    w->txtRed->setText(u"200"_s);
    waitForTimer(w);
    EXPECT_EQ(w->Color(), RGB(200, 34, 56));
    EXPECT_FALSE(w->txtRed->hasSelectedText());
    for (const QLineEdit* b : boxes) {
        EXPECT_FALSE(b->hasSelectedText()) << b->text().toStdString();
    }
}
