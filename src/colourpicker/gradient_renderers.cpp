#include "colourpicker/gradient_renderers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "colourpicker/long_arithmetic.h"
#include "colourpicker/picker_state.h"
#include "colourpicker/surface_pixels.h"
#include "common/errors.h"
#include "common/lib_main_systeme.h"
#include "common/numbers.h"

using namespace Qt::StringLiterals;

namespace colourpicker {

namespace {

std::array<int, 8> g_calls{};

// One call of a renderer: counted, with its error scope.
common::ErrorScope countedScope(Renderer renderer, const QString& name) {
    ++g_calls[static_cast<size_t>(renderer)];
    return common::ErrorScope(u"FrmColorPicker:"_s + name, -1);
}

// A zero-filled bottom-up buffer of 24-bit pixels and the one row buffer that fills it. The row
// buffer is never cleared: a byte not written keeps its earlier value.
class PixelBuffer {
public:
    explicit PixelBuffer(const PickerState& state)
        : m_state(state) {}

    // Makes both buffers. Their sizes are Long products, as the system computes them: one that
    // does not fit raises Overflow (6) and nothing is allocated.
    void allocate(int32_t width, int32_t height) {
        const int32_t w = std::max(width, 0);
        const int32_t rowBytes = times(w, 3);
        const int32_t stride = PvPadScanline(rowBytes);
        if (stride < rowBytes) {
            common::raise(common::err::Overflow);
        }
        const int32_t total = times(stride, std::max(height, 0));
        m_bits = QByteArray(total, '\0');
        m_row = QByteArray(rowBytes, '\0');
        m_rowBytes = m_row.data();
        m_width = w;
        m_stride = stride;
    }

    // A channel level as written: a byte, snapped in web-safe mode.
    uint8_t level(int32_t value) const {
        if (value < 0 || value > 255) {
            common::raise(common::err::Overflow);
        }
        return m_state.PvBWebSafe ? m_state.PvAWebSafe[static_cast<size_t>(value)]
                                  : static_cast<uint8_t>(value);
    }
    // Pixel x of the row buffer, outside the row ignored.
    void set(int64_t x, int32_t red, int32_t green, int32_t blue) {
        if (x < 0 || x >= m_width) {
            return;
        }
        char* p = m_rowBytes + static_cast<qsizetype>(x) * 3;
        p[0] = static_cast<char>(level(blue));
        p[1] = static_cast<char>(level(green));
        p[2] = static_cast<char>(level(red));
    }
    void setByte(qsizetype index, uint8_t value) { m_rowBytes[index] = static_cast<char>(value); }
    // Copies pixel 0 of the row buffer over the whole row.
    void spreadFirstPixel() {
        for (qsizetype x = 1; x < m_width; ++x) {
            std::memcpy(m_rowBytes + x * 3, m_rowBytes, 3);
        }
    }
    // The row buffer into row y of the pixel buffer, in one block copy.
    void commit(int32_t y) {
        std::memcpy(m_bits.data() + static_cast<qsizetype>(y) * m_stride, m_rowBytes,
                    static_cast<size_t>(m_row.size()));
    }
    const QByteArray& bits() const { return m_bits; }

private:
    const PickerState& m_state;
    int32_t m_width = 0;
    int32_t m_stride = 0;
    QByteArray m_bits;
    QByteArray m_row;
    char* m_rowBytes = nullptr; // the row's bytes, taken once
};

// A bar whose rows are colours of the colour models: `at` gives the colour of row y.
Picture hsbBar(const PickerState& state, Renderer renderer, const QString& name,
               const std::function<THsb(int32_t y, int32_t h)>& at) {
    common::ErrorScope scope = countedScope(renderer, name);
    const int32_t h = state.PvLBarHeight;
    PixelBuffer buffer(state);
    // Buffers whose size overflows leave no picture to make.
    if (!scope.step([&] { buffer.allocate(kBarWidth, h); })) {
        return {};
    }
    scope.step([&] {
        for (int32_t y = 0; y < h; ++y) {
            const TRgb c = translatedRgb(PvHSBToRGB(at(y, h)));
            buffer.set(0, c.R, c.G, c.B);
            buffer.spreadFirstPixel();
            buffer.commit(y);
        }
    });
    return PvExtractBar(state, buffer.bits());
}

// The fields along whose width the hue runs through six sectors; the value that runs up the
// field is saturation (brightness field) or brightness (saturation field), on 0 to 2040.
Picture hueRunningField(const PickerState& state, Renderer renderer, const QString& name,
                        double argument, bool brightnessField) {
    common::ErrorScope scope = countedScope(renderer, name);
    const int32_t width = state.PvLRectWidth;
    const int32_t height = state.PvLRectHeight;
    const int32_t w = state.PvLSectorWidth;
    PixelBuffer buffer(state);
    if (!scope.step([&] { buffer.allocate(width, height); })) {
        return {};
    }
    const int32_t fixed = scope.step([&] { return common::toInt32(argument * 2040) / 100; }, 0);
    scope.step([&] {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t r = quotient(times(y, 2040), minus(height, 1));
            const int32_t s = brightnessField ? r : fixed;
            const int32_t b = brightnessField ? fixed : r;
            for (int32_t k = 0; k < w; ++k) {
                const int32_t f = minus(quotient(times(k, 256), w), times(quotient(k, w), 256));
                const int32_t M = b / 8;
                const int32_t T = times(b, minus(522240, times(s, minus(256, f)))) / 4177920;
                const int32_t P = times(b, minus(2040, s)) / 16320;
                // Pixel places in 64 bits: a sector width of any size never wraps them.
                const int64_t sector = w;
                buffer.set(k, M, T, P);
                buffer.set(2 * sector - 1 - k, T, M, P);
                buffer.set(2 * sector + k, P, M, T);
                buffer.set(4 * sector - 1 - k, P, T, M);
                buffer.set(4 * sector + k, T, P, M);
                buffer.set(6 * sector - 1 - k, M, P, T);
            }
            buffer.commit(y);
        }
    });
    return PvExtractRect(state, buffer.bits());
}

Picture extract(int32_t width, int32_t height, const QByteArray& bits) {
    Cls_ColorPicker surface;
    surface.Init(width, height);
    surface.SetDIBits(0, 0, width, height, bits, SRCCOPY);
    return surface.Image();
}

} // namespace

Picture PvCreateBarHue(const PickerState& state) {
    return hsbBar(state, Renderer::BarHue, u"PvCreateBarHue"_s, [](int32_t y, int32_t h) {
        return THsb{.H = ratio(y * 359.0, h - 1), .S = 100, .B = 100};
    });
}

Picture PvCreateBarSaturation(const PickerState& state, double hue, double brightness) {
    return hsbBar(state, Renderer::BarSaturation, u"PvCreateBarSaturation"_s,
                  [hue, brightness](int32_t y, int32_t h) {
                      return THsb{.H = hue, .S = ratio(y * 100.0, h - 1), .B = brightness};
                  });
}

Picture PvCreateBarBrightness(const PickerState& state, double hue, double saturation) {
    return hsbBar(state, Renderer::BarBrightness, u"PvCreateBarBrightness"_s,
                  [hue, saturation](int32_t y, int32_t h) {
                      return THsb{.H = hue, .S = saturation, .B = ratio(y * 100.0, h - 1)};
                  });
}

Picture PvCreateBarRGB(const PickerState& state, int32_t channel) {
    common::ErrorScope scope = countedScope(Renderer::BarRGB, u"PvCreateBarRGB"_s);
    const int32_t h = state.PvLBarHeight;
    PixelBuffer buffer(state);
    if (!scope.step([&] { buffer.allocate(kBarWidth, h); })) {
        return {};
    }
    scope.step([&] {
        for (int32_t y = 0; y < h; ++y) {
            // Blue is the first byte of a pixel, red the third; the other two stay 0.
            if (channel >= 0 && channel <= 2) {
                buffer.setByte(2 - channel, buffer.level(quotient(times(y, 255), minus(h, 1))));
            }
            buffer.spreadFirstPixel();
            buffer.commit(y);
        }
    });
    return PvExtractBar(state, buffer.bits());
}

Picture PvCreateRectHue(const PickerState& state, const THsb& hsb) {
    common::ErrorScope scope = countedScope(Renderer::RectHue, u"PvCreateRectHue"_s);
    const int32_t width = state.PvLRectWidth;
    const int32_t height = state.PvLRectHeight;
    PixelBuffer buffer(state);
    if (!scope.step([&] { buffer.allocate(width, height); })) {
        return {};
    }
    scope.step([&] {
        const TRgb c = translatedRgb(PvHSBToRGB(hsb));
        const int32_t D = times(minus(height, 1), minus(width, 1));
        for (int32_t y = 0; y < height; ++y) {
            const int32_t aR = times(times(c.R, y), minus(width, 1));
            const int32_t aG = times(times(c.G, y), minus(width, 1));
            const int32_t aB = times(times(c.B, y), minus(width, 1));
            const int32_t dR = times(255 - c.R, y);
            const int32_t dG = times(255 - c.G, y);
            const int32_t dB = times(255 - c.B, y);
            // A field one pixel wide or high has no blend: its rows stay as they are.
            if (D != 0) {
                for (int32_t x = 0; x < width; ++x) {
                    buffer.set(width - 1 - x, quotient(plus(times(x, dR), aR), D),
                               quotient(plus(times(x, dG), aG), D),
                               quotient(plus(times(x, dB), aB), D));
                }
            }
            buffer.commit(y);
        }
    });
    return PvExtractRect(state, buffer.bits());
}

Picture PvCreateRectSaturation(const PickerState& state, double saturation) {
    return hueRunningField(state, Renderer::RectSaturation, u"PvCreateRectSaturation"_s, saturation,
                           false);
}

Picture PvCreateRectBrightness(const PickerState& state, double brightness) {
    return hueRunningField(state, Renderer::RectBrightness, u"PvCreateRectBrightness"_s, brightness,
                           true);
}

Picture PvCreateRectRGB(const PickerState& state, int32_t level, int32_t channel) {
    common::ErrorScope scope = countedScope(Renderer::RectRGB, u"PvCreateRectRGB"_s);
    const int32_t width = state.PvLRectWidth;
    const int32_t height = state.PvLRectHeight;
    PixelBuffer buffer(state);
    if (!scope.step([&] { buffer.allocate(width, height); })) {
        return {};
    }
    scope.step([&] {
        for (int32_t y = 0; y < height; ++y) {
            const int32_t alongY = quotient(times(y, 255), minus(height, 1));
            for (int32_t x = 0; x < width; ++x) {
                const int32_t alongX = quotient(times(x, 255), minus(width, 1));
                switch (channel) {
                case 0:
                    buffer.set(x, level, alongX, alongY);
                    break;
                case 1:
                    buffer.set(x, alongX, level, alongY);
                    break;
                case 2:
                    buffer.set(x, alongX, alongY, level);
                    break;
                default:
                    break;
                }
            }
            buffer.commit(y);
        }
    });
    return PvExtractRect(state, buffer.bits());
}

Picture PvExtractBar(const PickerState& state, const QByteArray& bits) {
    return extract(kBarWidth, state.PvLBarHeight, bits);
}

Picture PvExtractRect(const PickerState& state, const QByteArray& bits) {
    return extract(state.PvLRectWidth, state.PvLRectHeight, bits);
}

int32_t PvPadScanline(int32_t n) {
    common::ErrorScope scope(u"FrmColorPicker:PvPadScanline"_s, -1);
    return scope.step([n] { return plus(n, 3) & ~3; }, int32_t{0});
}

bool PvCheckDimensions(const Picture& picture, int32_t width, int32_t height) {
    if (picture.isNothing()) {
        return false;
    }
    return std::abs(width - PvHM2Pix(picture.Width)) < 1 &&
           std::abs(height - PvHM2Pix(picture.Height)) < 1;
}

double PvHM2Pix(double value) {
    return Cls_ColorPicker::PvHM2Pix(value);
}

QString PvHex(int32_t value, int32_t digits) {
    return Lib_Main::FixedHex(value, digits);
}

int rendererCalls(Renderer renderer) {
    return g_calls[static_cast<size_t>(renderer)];
}

void resetRendererCalls() {
    g_calls.fill(0);
}

} // namespace colourpicker
