#pragma once

#include <cstdint>
#include <optional>

// The colour models that the colour picker shows side by side. A colour value is red + 256 *
// green + 65536 * blue, or a system colour (top bit set), which is translated on entry.
namespace colourpicker {

struct THsb {
    double H = 0; // degrees, 0 up to below 360
    double S = 0; // percent
    double B = 0; // percent
};

// The memory layout of a colour value.
struct TRgb {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t Reserved = 0;
};
static_assert(sizeof(TRgb) == 4);

// Whole percentages.
struct TCmyk {
    uint8_t C = 0;
    uint8_t M = 0;
    uint8_t Y = 0;
    uint8_t K = 0;
};
static_assert(sizeof(TCmyk) == 4);

struct TXyz {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// a and b are on half the usual CIE scale: the dialog has always shown them so.
struct TLab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// A colour value as plain red, green and blue: high byte 0 gives the value, 0x80 a system colour
// of the look; other high bytes (no colour, palette references) and unknown indexes give nothing.
std::optional<int32_t> translateColour(int32_t colour);

// The colour value read as bytes after translation; what cannot be translated is black.
TRgb translatedRgb(int32_t colour);

int32_t PvHSBToRGB(const THsb& hsb);
THsb PvRGBToHSB(int32_t colour);
TCmyk PvRGBToCMYK(int32_t colour);
TXyz PvRGBToXYZ(int32_t colour);
TLab PvXYZToLAB(const TXyz& xyz);
double PvRGBToXYZHelper(double x);
double PvRGBToLABHelper(double x);
// a when smaller than b, b otherwise.
int32_t PvMin(int32_t a, int32_t b);

} // namespace colourpicker
