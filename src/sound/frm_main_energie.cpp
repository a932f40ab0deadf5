// The waveform of the episode page: a level profile drawn as vertical lines in XOR over the
// picture's persistent image, and a dotted time grid over it.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/errors.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/picture_box.h"
#include "sound/frm_main_sound.h"
#include "sound/lib_public_son.h"
#include "sound/waveform.h"

using namespace Qt::StringLiterals;

namespace {

using mainwindow::kMainWindowModule;
constexpr int32_t kImageErrorNumber = 480;
constexpr int32_t kLogInterval = 100;
constexpr int32_t kGridColour = 0xFFFF;

// A Windows colour (&HBBGGRR, the high byte meaningless) as the pen's red, green and blue.
QColor penColour(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return {static_cast<int>(c & 0xFFU), static_cast<int>((c >> 8) & 0xFFU),
            static_cast<int>((c >> 16) & 0xFFU)};
}

// Draws onto an image in XOR: a pixel drawn twice gets its colour back.
class XorPen {
public:
    XorPen(QImage& image, const QColor& colour)
        : m_painter(&image)
        , m_colour(colour) {
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    // A solid vertical line, both ends drawn.
    void line(int x, int y1, int y2) {
        m_painter.fillRect(QRect(x, std::min(y1, y2), 1, std::abs(y2 - y1) + 1), m_colour);
    }
    // A dotted vertical line, both ends drawn.
    void dottedLine(int x, int y1, int y2) {
        QPen pen(m_colour, 0, Qt::DotLine);
        m_painter.setPen(pen);
        m_painter.drawLine(QPoint(x, y1), QPoint(x, y2));
    }

private:
    QPainter m_painter;
    QColor m_colour;
};

sound::waveform::Picture measures(const platform::controls::PictureBox* picture) {
    return {picture->ScaleWidth(), picture->ScaleHeight(), picture->HeightTwips()};
}

} // namespace

// Besides drawing the lines it clears the picture, reports (once in a hundred) an image that
// cannot be made and gives the picture its AutoRedraw back: hence the length.
void Frm_MainSound::EnergieAffiche(platform::controls::PictureBox* PictureGlobal,
                                   int32_t NbEchantillon, float& ZoomGlobal, int32_t NoEchAffDeb,
                                   const QByteArray& TableEnergie, const int32_t& CouleurSpectre,
                                   const float& CorrectionNiveau) {
    common::ErrorScope scope(kMainWindowModule + u"EnergieAffiche"_s);
    // A picture that does not exist draws nothing and is not reported.
    if (PictureGlobal == nullptr) {
        return;
    }
    float k = 1.0f;
    if (CorrectionNiveau != 0.0f) {
        k = Lib_Public::EnergieCoefCorrectionLevel(CorrectionNiveau);
    }
    if (NbEchantillon >= 1) {
        PictureGlobal->Cls();
        QImage* image = PictureGlobal->AutoRedraw() ? PictureGlobal->persistentImage() : nullptr;
        if (image == nullptr && PictureGlobal->AutoRedraw()) {
            // The drawing then goes to the screen only, where nothing keeps it.
            if (failedImageCount % kLogInterval == 0) {
                scope.report(kImageErrorNumber, u"Can't create AutoRedraw image"_s);
                failedImageCount = 0;
            }
            PictureGlobal->setAutoRedraw(false);
            ++failedImageCount;
        }
        const sound::waveform::Drawing drawing = sound::waveform::levelLines(
            {TableEnergie, NbEchantillon, NoEchAffDeb, k}, measures(PictureGlobal));
        ZoomGlobal = drawing.zoom;
        if (image != nullptr) {
            XorPen pen(*image, penColour(CouleurSpectre));
            for (const sound::waveform::Line& l : drawing.lines) {
                pen.line(l.x, l.y1, l.y2);
            }
        }
        PictureGlobal->update();
    }
    if (!PictureGlobal->AutoRedraw()) {
        PictureGlobal->setAutoRedraw(true);
    }
}

void Frm_MainSound::EnergieAfficheQuadrillage(platform::controls::PictureBox* BMPGlobal,
                                              int32_t NbEchantillon, int32_t DureeMorceau) {
    common::ErrorScope scope(kMainWindowModule + u"EnergieAfficheQuadrillage"_s);
    if (NbEchantillon <= 0 || BMPGlobal == nullptr) {
        return;
    }
    scope.step([&] {
        const std::vector<sound::waveform::Line> grid =
            sound::waveform::gridLines(DureeMorceau, measures(BMPGlobal));
        // Without a persistent image the grid would only reach the screen, where nothing keeps it.
        QImage* image = BMPGlobal->AutoRedraw() ? BMPGlobal->persistentImage() : nullptr;
        if (image == nullptr) {
            return;
        }
        XorPen pen(*image, penColour(kGridColour));
        for (const sound::waveform::Line& l : grid) {
            pen.dottedLine(l.x, l.y1, l.y2);
        }
        BMPGlobal->update();
    });
}
