#include "sound/waveform.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "common/numbers.h"

namespace sound::waveform {

namespace {

// One twip in 650 of the picture's height adds to the height gain.
constexpr double kTwipsParGain = 650.0;
constexpr std::size_t kLissage = 3;

int arrondi(double valeur) {
    return static_cast<int>(common::roundHalfEven(valeur));
}

} // namespace

Drawing levelLines(const Levels& levels, const Picture& picture) {
    Drawing d;
    if (levels.count < 1) {
        return d;
    }
    const int milieu = arrondi(picture.height / 2.0);
    d.zoom = static_cast<float>(picture.width) / static_cast<float>(levels.count);
    int premiere = 1;
    int derniere = arrondi(static_cast<double>(picture.width) + levels.firstShown);
    if (derniere > levels.count) {
        premiere = std::max(1, arrondi(static_cast<double>(derniere) - picture.width));
        derniere = std::max(derniere, premiere);
    }
    if (d.zoom == 0.0f) {
        d.zoom = 1.0f;
    }
    const auto g = common::toInt16(picture.heightTwips / kTwipsParGain);
    const float f = 1.0f + 0.15f * static_cast<float>(g - 1);
    const auto borne = static_cast<int32_t>(levels.table.size()) - 1;

    std::deque<int16_t> fenetre;
    int x = 0;
    for (int p = premiere; p <= derniere; ++p) {
        const int32_t i = arrondi(static_cast<double>(p) / static_cast<double>(d.zoom));
        if (i > levels.count || i > borne) {
            break;
        }
        int32_t v = static_cast<uint8_t>(levels.table.at(i));
        if (v != 1) {
            if (f > 0.0f) {
                v = arrondi(static_cast<float>(picture.height) * static_cast<float>(v) /
                            (100.0f / f));
                v = static_cast<int32_t>(std::floor(levels.correction * static_cast<float>(v)));
            } else {
                v = 0;
            }
        }
        if (fenetre.size() == kLissage) {
            fenetre.pop_front();
        }
        fenetre.push_back(static_cast<int16_t>(v));
        const int h =
            std::accumulate(fenetre.begin(), fenetre.end(), 0) / static_cast<int>(fenetre.size());
        ++x;
        d.lines.push_back({x, milieu + h, milieu - h});
    }
    return d;
}

std::vector<Line> gridLines(int32_t duration, const Picture& picture) {
    const int16_t s = common::toInt16(std::floor(duration / 1000.0));
    int majeur = 600;
    int mineur = 60;
    if (s >= 0 && s <= 20) {
        majeur = 5;
        mineur = 1;
    } else if (s >= 21 && s <= 60) {
        majeur = 20;
        mineur = 5;
    } else if (s >= 61 && s <= 600) {
        majeur = 60;
        mineur = 15;
    }
    const double h = picture.heightTwips / 15.0;
    std::vector<Line> lines;
    for (int t = 1; t <= s; ++t) {
        const int x = arrondi(static_cast<double>(t) / s * picture.width);
        if (t % majeur == 0) {
            lines.push_back({x, 0, arrondi(h)});
        } else if (t % mineur == 0) {
            lines.push_back({x, 0, arrondi(0.04 * h)});
            lines.push_back({x, arrondi(0.94 * h), arrondi(h)});
        }
    }
    return lines;
}

} // namespace sound::waveform
