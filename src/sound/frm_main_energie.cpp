// The waveform of the episode page: a level profile drawn as vertical lines in XOR over the
// picture's persistent image, and a dotted time grid over it.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>
#include <optional>

#include "common/errors.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/picture_box.h"
#include "sound/lib_public_son.h"

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"Frm_Main:"_s;
constexpr int32_t kErreurImage = 480;
constexpr int32_t kIntervalleJournal = 100;
// One twip in 650 of the picture's height adds to the height gain.
constexpr double kTwipsParGain = 650.0;
constexpr std::size_t kLissage = 3;
constexpr int32_t kCouleurGrille = 0xFFFF;

// A Windows colour (&HBBGGRR, the high byte meaningless) as the pen's red, green and blue.
QColor couleurPlume(int32_t couleur) {
    const auto c = static_cast<uint32_t>(couleur);
    return {static_cast<int>(c & 0xFFU), static_cast<int>((c >> 8) & 0xFFU),
            static_cast<int>((c >> 16) & 0xFFU)};
}

// Draws onto an image in XOR: a pixel drawn twice gets its colour back.
class PlumeXor {
public:
    PlumeXor(QImage& image, const QColor& couleur)
        : m_peintre(&image)
        , m_couleur(couleur) {
        m_peintre.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    // A solid vertical line, both ends drawn.
    void ligne(int x, int y1, int y2) {
        m_peintre.fillRect(QRect(x, std::min(y1, y2), 1, std::abs(y2 - y1) + 1), m_couleur);
    }
    // A dotted vertical line, both ends drawn.
    void pointilles(int x, int y1, int y2) {
        QPen plume(m_couleur, 0, Qt::DotLine);
        m_peintre.setPen(plume);
        m_peintre.drawLine(QPoint(x, y1), QPoint(x, y2));
    }

private:
    QPainter m_peintre;
    QColor m_couleur;
};

int arrondi(double valeur) {
    return static_cast<int>(common::roundHalfEven(valeur));
}

} // namespace

void Frm_Main::EnergieAffiche(platform::controls::PictureBox* PictureGlobal, int32_t NbEchantillon,
                              float& ZoomGlobal, int32_t NoEchAffDeb,
                              const QByteArray& TableEnergie, const int32_t& CouleurSpectre,
                              const float& CorrectionNiveau) {
    common::ErrorScope scope(kModule + u"EnergieAffiche"_s);
    // A picture that does not exist draws nothing and is not reported.
    if (PictureGlobal == nullptr) {
        return;
    }
    float k = 1.0f;
    if (CorrectionNiveau != 0.0f) {
        k = Lib_Public::EnergieCoefCorrectionLevel(CorrectionNiveau);
    }
    if (NbEchantillon >= 1) {
        const int largeur = PictureGlobal->ScaleWidth();
        const int hauteur = PictureGlobal->ScaleHeight();
        const int milieu = arrondi(hauteur / 2.0);
        ZoomGlobal = static_cast<float>(largeur) / static_cast<float>(NbEchantillon);
        PictureGlobal->Cls();
        QImage* image = PictureGlobal->AutoRedraw() ? PictureGlobal->persistentImage() : nullptr;
        if (image == nullptr && PictureGlobal->AutoRedraw()) {
            // The drawing then goes to the screen only, where nothing keeps it.
            if (PvLErreursImage % kIntervalleJournal == 0) {
                scope.report(kErreurImage, u"Can't create AutoRedraw image"_s);
                PvLErreursImage = 0;
            }
            PictureGlobal->setAutoRedraw(false);
            ++PvLErreursImage;
        }

        int premiere = 1;
        int derniere = arrondi(static_cast<double>(largeur) + NoEchAffDeb);
        if (derniere > NbEchantillon) {
            premiere = std::max(1, arrondi(static_cast<double>(derniere) - largeur));
            derniere = std::max(derniere, premiere);
        }
        if (ZoomGlobal == 0.0f) {
            ZoomGlobal = 1.0f;
        }
        const auto g = common::toInt16(PictureGlobal->HeightTwips() / kTwipsParGain);
        const float f = 1.0f + 0.15f * static_cast<float>(g - 1);
        const auto borne = static_cast<int32_t>(TableEnergie.size()) - 1;

        std::deque<int16_t> fenetre;
        std::optional<PlumeXor> plume;
        if (image != nullptr) {
            plume.emplace(*image, couleurPlume(CouleurSpectre));
        }
        int x = 0;
        for (int p = premiere; p <= derniere; ++p) {
            const int32_t i = arrondi(static_cast<double>(p) / static_cast<double>(ZoomGlobal));
            if (i > NbEchantillon || i > borne) {
                break;
            }
            int32_t v = static_cast<uint8_t>(TableEnergie.at(i));
            if (v != 1) {
                if (f > 0.0f) {
                    v = arrondi(static_cast<float>(hauteur) * static_cast<float>(v) / (100.0f / f));
                    v = static_cast<int32_t>(std::floor(k * static_cast<float>(v)));
                } else {
                    v = 0;
                }
            }
            if (fenetre.size() == kLissage) {
                fenetre.pop_front();
            }
            fenetre.push_back(static_cast<int16_t>(v));
            const int h = std::accumulate(fenetre.begin(), fenetre.end(), 0) /
                          static_cast<int>(fenetre.size());
            ++x;
            if (plume) {
                plume->ligne(x, milieu + h, milieu - h);
            }
        }
        PictureGlobal->update();
    }
    if (!PictureGlobal->AutoRedraw()) {
        PictureGlobal->setAutoRedraw(true);
    }
}

void Frm_Main::EnergieAfficheQuadrillage(platform::controls::PictureBox* BMPGlobal,
                                         int32_t NbEchantillon, int32_t DureeMorceau) {
    common::ErrorScope scope(kModule + u"EnergieAfficheQuadrillage"_s);
    if (NbEchantillon <= 0 || BMPGlobal == nullptr) {
        return;
    }
    scope.step([&] {
        const int16_t s = common::toInt16(std::floor(DureeMorceau / 1000.0));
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
        // Without a persistent image the grid would only reach the screen, where nothing keeps it.
        QImage* image = BMPGlobal->AutoRedraw() ? BMPGlobal->persistentImage() : nullptr;
        if (image == nullptr) {
            return;
        }
        PlumeXor plume(*image, couleurPlume(kCouleurGrille));
        const double h = BMPGlobal->HeightTwips() / 15.0;
        const int largeur = BMPGlobal->ScaleWidth();
        for (int t = 1; t <= s; ++t) {
            const int x = arrondi(static_cast<double>(t) / s * largeur);
            if (t % majeur == 0) {
                plume.pointilles(x, 0, arrondi(h));
            } else if (t % mineur == 0) {
                plume.pointilles(x, 0, arrondi(0.04 * h));
                plume.pointilles(x, arrondi(0.94 * h), arrondi(h));
            }
        }
        BMPGlobal->update();
    });
}
