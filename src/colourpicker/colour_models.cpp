/*
 * Converts one colour between red-green-blue, HSB, CMYK, XYZ and Lab. The functions keep no state.
 * A colour value handed in goes through translatedRgb first, so system colours are resolved and
 * what cannot be translated counts as black. HSB goes both ways, CMYK is taken straight from the
 * bytes, and Lab is reached by feeding the result of PvRGBToXYZ to PvXYZToLAB.
 */
#include "colourpicker/colour_models.h"

#include <QColor>
#include <QString>
#include <cmath>

#include "common/errors.h"
#include "common/numbers.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;

namespace colourpicker {

namespace {

// Exponents as the dialog computes them, in doubles: not the sRGB or CIE piecewise curves.
constexpr double kGammaExponent = 1 / 0.45;
constexpr double kCubeRootExponent = 1.0 / 3.0;

// These equal the row sums of the matrix in PvRGBToXYZ (0.412453 + 0.35758 + 0.180423 = 0.950456),
// so white divides to 1 on each axis and gets a and b of 0. Change them together with the matrix.
constexpr double kWhiteX = 0.950456;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.088754;

} // namespace

std::optional<int32_t> translateColour(int32_t colour) {
    const auto value = static_cast<uint32_t>(colour);
    switch (value >> 24) {
    case 0x00:
        return colour;
    case 0x80: {
        if (!platform::controls::isKnownSystemColour(colour)) {
            return std::nullopt;
        }
        const QColor c = platform::controls::toQColor(colour);
        return platform::controls::RGB(c.red(), c.green(), c.blue());
    }
    default:
        return std::nullopt;
    }
}

TRgb translatedRgb(int32_t colour) {
    // Red is the low byte: 0xFF8000 gives R 0, G 128 and B 255.
    const auto value = static_cast<uint32_t>(translateColour(colour).value_or(0));
    return TRgb{.R = static_cast<uint8_t>(value & 0xFFu),
                .G = static_cast<uint8_t>((value >> 8) & 0xFFu),
                .B = static_cast<uint8_t>((value >> 16) & 0xFFu)};
}

int32_t PvHSBToRGB(const THsb& hsb) {
    common::ErrorScope scope(u"FrmColorPicker:PvHSBToRGB"_s, -1);
    // Each channel is one step: an overflowing one is logged and keeps 0, the others still run.
    const auto channel = [&scope](double value) {
        return scope.step([value] { return common::toByte(value * 255); }, uint8_t{0});
    };
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    // Without saturation the hue plays no part, so even an H out of range gives a grey.
    if (hsb.S > 0) {
        // The hue is cut into six sectors of 60 degrees. H 210, S 50, B 80 gives i = 3 and f =
        // 0.5, so p = 0.4 and q = 0.6, and the channels 0.4, 0.6 and 0.8 become 102, 153 and 204.
        const double h = hsb.H / 60;
        const double b = hsb.B / 100;
        const double s = hsb.S / 100;
        const double i = std::floor(h);
        const double f = h - i;
        const double p = (1 - s) * b;
        const double q = (1 - s * f) * b;
        const double t = (1 - (1 - f) * s) * b;
        double r = 0;
        double g = 0;
        double bl = 0;
        bool inRange = true;
        if (i == 0) {
            r = b, g = t, bl = p;
        } else if (i == 1) {
            r = q, g = b, bl = p;
        } else if (i == 2) {
            r = p, g = b, bl = t;
        } else if (i == 3) {
            r = p, g = q, bl = b;
        } else if (i == 4) {
            r = t, g = p, bl = b;
        } else if (i == 5) {
            r = b, g = p, bl = q;
        } else {
            inRange = false; // a hue below 0 or from 360 on leaves black
        }
        if (inRange) {
            red = channel(r);
            green = channel(g);
            blue = channel(bl);
        }
    } else {
        // The grey path multiplies before it divides.
        red = scope.step([&hsb] { return common::toByte(hsb.B * 255 / 100); }, uint8_t{0});
        green = red;
        blue = red;
    }
    return red + 256 * green + 65536 * blue;
}

THsb PvRGBToHSB(int32_t colour) {
    const TRgb rgb = translatedRgb(colour);
    const int32_t r = rgb.R;
    const int32_t g = rgb.G;
    const int32_t b = rgb.B;
    const int32_t max = g < r ? (b < r ? r : b) : (b < g ? g : b);
    const int32_t min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int32_t d = max - min;
    THsb hsb;
    hsb.B = max * 100.0 / 255;
    // Black leaves here with all three values 0, as the division by max below needs a max above 0.
    if (max == 0) {
        return THsb{};
    }
    hsb.S = static_cast<double>(d) / max * 100;
    // A grey has no hue, and d is the divisor below, so it must not be 0 there.
    if (d == 0) {
        hsb.H = 0;
        return hsb;
    }
    double h = 0;
    if (r == max) {
        h = static_cast<double>(g - b) / d;
    } else if (g == max) {
        h = 2 + static_cast<double>(b - r) / d;
    } else {
        h = 4 + static_cast<double>(r - g) / d;
    }
    hsb.H = h * 60;
    // Only the red case can go negative, when blue exceeds green: 255, 0, 128 gives about -30.1,
    // which becomes 329.9.
    if (hsb.H < 0) {
        hsb.H += 360;
    }
    return hsb;
}

int32_t PvMin(int32_t a, int32_t b) {
    return a < b ? a : b;
}

TCmyk PvRGBToCMYK(int32_t colour) {
    const TRgb rgb = translatedRgb(colour);
    // Whole-number division cuts the fraction: 200, 100, 50 gives 21, 60 and 80, so K is 21 and
    // the rest 0, 39 and 59. K is the smallest of the three, so no difference is negative.
    const int32_t c = (255 - rgb.R) * 100 / 255;
    const int32_t m = (255 - rgb.G) * 100 / 255;
    const int32_t y = (255 - rgb.B) * 100 / 255;
    const int32_t k = PvMin(PvMin(c, m), y);
    // Plain differences, with no division by 100 - K: the dialog's own percentages.
    return TCmyk{.C = static_cast<uint8_t>(c - k),
                 .M = static_cast<uint8_t>(m - k),
                 .Y = static_cast<uint8_t>(y - k),
                 .K = static_cast<uint8_t>(k)};
}

double PvRGBToXYZHelper(double x) {
    return std::pow(x, kGammaExponent);
}

double PvRGBToLABHelper(double x) {
    return std::pow(x, kCubeRootExponent);
}

TXyz PvRGBToXYZ(int32_t colour) {
    const TRgb rgb = translatedRgb(colour);
    const double r = PvRGBToXYZHelper(rgb.R / 255.0);
    const double g = PvRGBToXYZHelper(rgb.G / 255.0);
    const double b = PvRGBToXYZHelper(rgb.B / 255.0);
    return TXyz{.X = 0.412453 * r + 0.35758 * g + 0.180423 * b,
                .Y = 0.212671 * r + 0.71516 * g + 0.072169 * b,
                .Z = 0.019334 * r + 0.119193 * g + 0.950227 * b};
}

TLab PvXYZToLAB(const TXyz& xyz) {
    const double fx = PvRGBToLABHelper(xyz.X / kWhiteX);
    const double fy = PvRGBToLABHelper(xyz.Y / kWhiteY);
    const double fz = PvRGBToLABHelper(xyz.Z / kWhiteZ);
    TLab lab;
    // Both branches meet near L = 8 at the threshold. Only L switches; a and b use the cube root
    // over the whole range.
    lab.L = xyz.Y >= 0.008856 ? 116 * fy - 16 : 903.3 * xyz.Y;
    lab.a = (fx - fy) * 500 / 2;
    lab.b = (fy - fz) * 200 / 2;
    return lab;
}

} // namespace colourpicker
