#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "colourpicker/frm_color_picker.h"
#include "common/errors.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;
using namespace colourpicker;

namespace {

// The field, the bar and the arrow's right tip lie within these columns.
constexpr int kPaintedWidth = 336;

// The value of offset p along n pixels on a scale of 0 to m, held within the scale.
double scaled(double p, double m, int32_t n) {
    if (n - 1 == 0) {
        common::raise(common::err::DivisionByZero);
    }
    return PvLimit(p * m / (n - 1), 0, m);
}

uint8_t channel(double value) {
    return static_cast<uint8_t>(common::roundHalfEven(value));
}

int32_t colourOf(const TRgb& rgb) {
    return rgb.R + 256 * rgb.G + 65536 * rgb.B;
}

double typedNumber(const QLineEdit* box) {
    return common::leadingNumber(box->text(), common::NumberReading::TypedEntry);
}

} // namespace

void FrmColorPicker::repaintNow() {
    m_stale = true;
    // What the painting changes lies left of the swatches' frame: the field, the bar, the
    // marker and the arrow. The boxes whose texts changed repaint themselves.
    repaint(0, 0, kPaintedWidth, height());
}

void FrmColorPicker::applyBar(double py) {
    const int32_t n = state.PvLBarHeight;
    THsb& hsb = state.PvTHsb;
    TRgb rgb = translatedRgb(Color());
    switch (mode()) {
    case 0:
        hsb.H = 359 - scaled(py, 359, n);
        setColor(PvHSBToRGB(hsb));
        return;
    case 1:
        hsb.S = 100 - scaled(py, 100, n);
        setColor(PvHSBToRGB(hsb));
        return;
    case 2:
        hsb.B = 100 - scaled(py, 100, n);
        setColor(PvHSBToRGB(hsb));
        return;
    case 3:
        rgb.R = channel(255 - scaled(py, 255, n));
        break;
    case 4:
        rgb.G = channel(255 - scaled(py, 255, n));
        break;
    case 5:
        rgb.B = channel(255 - scaled(py, 255, n));
        break;
    default:
        return;
    }
    hsb.H = -1;
    setColor(colourOf(rgb));
}

void FrmColorPicker::applyField(double px, double py) {
    const int32_t w = state.PvLRectWidth;
    const int32_t h = state.PvLRectHeight;
    THsb& hsb = state.PvTHsb;
    TRgb rgb = translatedRgb(Color());
    switch (mode()) {
    case 0:
        hsb.S = scaled(px, 100, w);
        hsb.B = 100 - scaled(py, 100, h);
        setColor(PvHSBToRGB(hsb));
        return;
    case 1:
        hsb.H = scaled(px, 359, w);
        hsb.B = 100 - scaled(py, 100, h);
        setColor(PvHSBToRGB(hsb));
        return;
    case 2:
        hsb.H = scaled(px, 359, w);
        hsb.S = 100 - scaled(py, 100, h);
        setColor(PvHSBToRGB(hsb));
        return;
    case 3:
        rgb.G = channel(scaled(px, 255, w));
        rgb.B = channel(255 - scaled(py, 255, h));
        break;
    case 4:
        rgb.R = channel(scaled(px, 255, w));
        rgb.B = channel(255 - scaled(py, 255, h));
        break;
    case 5:
        rgb.R = channel(scaled(px, 255, w));
        rgb.G = channel(255 - scaled(py, 255, h));
        break;
    default:
        return;
    }
    hsb.H = -1;
    setColor(colourOf(rgb));
}

void FrmColorPicker::imgBar_MouseDown(double px, double py) {
    state.PvBBarDown = true;
    imgBar_MouseMove(px, py);
}

void FrmColorPicker::imgBar_MouseMove(double, double py) {
    common::ErrorScope scope(u"FrmColorPicker:imgBar_MouseMove"_s, -1);
    if (!state.PvBBarDown) {
        return;
    }
    scope.step([&] { applyBar(py); });
    repaintNow();
}

void FrmColorPicker::imgBar_MouseUp(double px, double py) {
    imgBar_MouseMove(px, py);
    state.PvBBarDown = false;
}

void FrmColorPicker::ImgRect_MouseDown(double px, double py) {
    state.PvBRectDown = true;
    ImgRect_MouseMove(px, py);
}

void FrmColorPicker::ImgRect_MouseMove(double px, double py) {
    common::ErrorScope scope(u"FrmColorPicker:ImgRect_MouseMove"_s, -1);
    if (!state.PvBRectDown) {
        return;
    }
    scope.step([&] { applyField(px, py); });
    repaintNow();
}

void FrmColorPicker::ImgRect_MouseUp(double px, double py) {
    ImgRect_MouseMove(px, py);
    state.PvBRectDown = false;
}

void FrmColorPicker::ImgRect_DblClick() {
    cmdOk->click();
}

void FrmColorPicker::typedChange(const QString& procedure, const QString& kind) {
    common::ErrorScope scope(u"FrmColorPicker:"_s + procedure, -1);
    // Texts written by Color are not typed.
    if (!state.PvBUpdating) {
        scope.step([&] { PvResetTimer(kind); });
    }
}

void FrmColorPicker::txtRed_Change() {
    typedChange(u"TxtRed_Change"_s, u"rgb"_s);
}

void FrmColorPicker::txtGreen_Change() {
    typedChange(u"TxtGreen_Change"_s, u"rgb"_s);
}

void FrmColorPicker::txtBlue_Change() {
    typedChange(u"TxtBlue_Change"_s, u"rgb"_s);
}

void FrmColorPicker::txtHue_Change() {
    typedChange(u"TxtHue_Change"_s, u"hsb"_s);
}

void FrmColorPicker::txtSat_Change() {
    typedChange(u"TxtSat_Change"_s, u"hsb"_s);
}

void FrmColorPicker::txtBri_Change() {
    typedChange(u"TxtBri_Change"_s, u"hsb"_s);
}

void FrmColorPicker::PvResetTimer(const QString& kind) {
    common::ErrorScope scope(u"FrmColorPicker:PvResetTimer"_s, -1);
    if (!TmrKeyboardTag.isEmpty() && TmrKeyboardTag != kind) {
        // An entry of the other kind waits: apply it now, keeping what is being typed.
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QString typed;
        const bool setAside = scope.step([&] {
            if (focused == nullptr) {
                common::raise(common::err::ObjectRequired,
                              u"Le contrôle actif n'est pas une zone de texte."_s);
            }
            typed = focused->text();
        });
        TmrKeyboard_Timer();
        if (setAside) {
            focused->setText(typed);
        }
    }
    TmrKeyboardTag = kind;
    TmrKeyboard->stop();
    TmrKeyboard->start();
}

void FrmColorPicker::TmrKeyboard_Timer() {
    common::ErrorScope scope(u"FrmColorPicker:TmrKeyboard_Timer"_s, -1);
    // Each typed channel is its own step: one that cannot be read keeps its value, is logged,
    // and the others are still applied. The boxes are then written back from the colour, so none
    // keeps a text that was not applied.
    if (TmrKeyboardTag == u"rgb"_s) {
        TRgb rgb = translatedRgb(Color());
        scope.step([&] { rgb.R = channel(PvLimit(typedNumber(txtRed), 0, 255)); });
        scope.step([&] { rgb.G = channel(PvLimit(typedNumber(txtGreen), 0, 255)); });
        scope.step([&] { rgb.B = channel(PvLimit(typedNumber(txtBlue), 0, 255)); });
        state.PvTHsb.H = -1;
        scope.step([&] {
            setColor(colourOf(rgb));
            PvRefresh();
        });
    } else if (TmrKeyboardTag == u"hsb"_s) {
        THsb& hsb = state.PvTHsb;
        const int failuresBefore = scope.failures();
        scope.step([&] { hsb.H = PvLimit(typedNumber(txtHue), 0, 359); });
        scope.step([&] { hsb.S = PvLimit(typedNumber(txtSat), 0, 100); });
        scope.step([&] { hsb.B = PvLimit(typedNumber(txtBri), 0, 100); });
        if (scope.failures() > failuresBefore) {
            // The colour may not change, and Color then writes nothing: it is made to write
            // every box again, keeping the components just set.
            state.PvLColor = -1;
        }
        scope.step([&] {
            setColor(PvHSBToRGB(hsb));
            PvInvalidate();
        });
    }
    TmrKeyboard->stop();
    TmrKeyboardTag.clear();
}
