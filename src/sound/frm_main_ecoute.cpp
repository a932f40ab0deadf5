// The episode sound preview of the main window: the play and stop images, a double-click on the
// waveform to play from that point, and the 100 ms tick that follows the playing sound.
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_texte.h"
#include "common/numbers.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "sound/lib_directx.h"

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"Frm_Main:"_s;
// Every stop of the preview fades out over this long.
constexpr int32_t kFonduArret = 250;
constexpr int kImageLecture = 1;
constexpr int kImageLectureEnCours = 2;
constexpr int kImageArret = 3;
constexpr int kImageArretEnCours = 4;
// The cursor line, as tall as the waveform can be.
constexpr int kHauteurCurseur = 2040;
constexpr double kTaillePolice = 15.75;

// Passes the mouse events of the preview's controls to the window's handlers.
class EcouteFiltre : public QObject {
public:
    explicit EcouteFiltre(Frm_Main* fenetre)
        : QObject(fenetre)
        , m_fenetre(fenetre) {}

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        const QEvent::Type type = evenement->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease) {
            return false;
        }
        const auto* souris = static_cast<QMouseEvent*>(evenement);
        auto* image = qobject_cast<platform::controls::PictureBox*>(objet);
        if (image == m_fenetre->PictureBMPCartouche[0]) {
            if (type != QEvent::MouseButtonRelease) {
                const QPointF point = souris->position() - image->contentsRect().topLeft();
                m_fenetre->PictureBMPCartouche_MouseDown(
                    0, static_cast<int16_t>(souris->button()),
                    static_cast<int16_t>(souris->modifiers() >> 25), static_cast<float>(point.x()),
                    static_cast<float>(point.y()));
            }
            if (type == QEvent::MouseButtonDblClick) {
                m_fenetre->PictureBMPCartouche_DblClick(0);
            }
            return false;
        }
        for (int16_t i = 0; i < 2; ++i) {
            if (image == m_fenetre->ImageBtnMenu[static_cast<std::size_t>(i)] &&
                type == QEvent::MouseButtonRelease && souris->button() == Qt::LeftButton &&
                image->rect().contains(souris->position().toPoint())) {
                m_fenetre->ImageBtnMenu_Click(i);
            }
        }
        return false;
    }

private:
    Frm_Main* m_fenetre;
};

int largeurEchelle(const platform::controls::PictureBox* image) {
    return image->contentsRect().width();
}

} // namespace

QPixmap Frm_MainSound::ImageListButton(int Picture) {
    constexpr int kCote = 24;
    QPixmap image(kCote, kCote);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    const bool enCours = Picture == kImageLectureEnCours || Picture == kImageArretEnCours;
    const bool lecture = Picture == kImageLecture || Picture == kImageLectureEnCours;
    peintre.setBrush(!enCours ? QColor(0x40, 0x40, 0x40)
                              : (lecture ? QColor(0x00, 0xA0, 0x00) : QColor(0xC0, 0x00, 0x00)));
    if (lecture) {
        peintre.drawPolygon(QPolygon({QPoint(5, 3), QPoint(21, 12), QPoint(5, 21)}));
    } else {
        peintre.drawRect(5, 5, 14, 14);
    }
    return image;
}

void Frm_MainSound::buildPreview() {
    platform::controls::PictureBox* forme = self().PictureBMPCartouche[0];
    if (forme == nullptr) {
        return;
    }
    auto* ligne = new QFrame(forme);
    ligne->setObjectName(u"LineCurrentPos_0"_s);
    ligne->setFrameShape(QFrame::NoFrame);
    ligne->setAutoFillBackground(true);
    QPalette rouge = ligne->palette();
    rouge.setColor(QPalette::Window, QColor(0xFF, 0x00, 0x00));
    ligne->setPalette(rouge);
    ligne->setGeometry(forme->contentsRect().left(), forme->contentsRect().top(), 1,
                       kHauteurCurseur);
    ligne->setAttribute(Qt::WA_TransparentForMouseEvents);
    ligne->hide();
    LineCurrentPos[0] = ligne;
    for (int i = 0; i < 2; ++i) {
        auto* temps = new QLabel(u"0:00"_s, forme);
        temps->setObjectName(u"LabelTpsRestantZone_"_s + QString::number(i));
        QFont police(u"Arial"_s);
        police.setPointSizeF(kTaillePolice);
        temps->setFont(police);
        temps->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        temps->setAttribute(Qt::WA_TransparentForMouseEvents);
        temps->setFrameShape(QFrame::Box);
        // The waveform under the times takes any colour: the times keep the style's own text
        // on its own window colour so they read on all of them.
        temps->setAutoFillBackground(true);
        temps->setStyleSheet(u"color: palette(window-text); background: palette(window);"_s);
        const QSize taille = temps->fontMetrics().size(0, u"-000:00"_s) + QSize(8, 4);
        temps->resize(taille);
        LabelTpsRestantZone[static_cast<std::size_t>(i)] = temps;
    }
    // Elapsed time at the waveform's top left, remaining time at its top right.
    const QRect dedans = forme->contentsRect();
    LabelTpsRestantZone[0]->move(dedans.topLeft() + QPoint(2, 2));
    LabelTpsRestantZone[1]->move(dedans.right() - LabelTpsRestantZone[1]->width() - 1,
                                 dedans.top() + 2);

    auto* filtre = new EcouteFiltre(&self());
    forme->installEventFilter(filtre);
    for (platform::controls::PictureBox* image : self().ImageBtnMenu) {
        if (image != nullptr) {
            image->installEventFilter(filtre);
        }
    }
    QObject::connect(self().TimerMain, &QTimer::timeout, &self(), [this] { TimerMain_Timer(); });
}

void Frm_MainSound::PlaySoundFile(int32_t Debut, int32_t FadeIn) {
    common::ErrorScope scope(kModule + u"PlaySoundFile"_s);
    if (PvBEcouteEnCours) {
        StopSoundFile(kFonduArret);
    }
    QString fichier;
    scope.step([&] {
        const QString texte = self().TexteArticle[article::texte::FichierSon]->text();
        if (!texte.trimmed().isEmpty()) {
            fichier = texte;
        }
    });
    if (fichier.isEmpty()) {
        platform::win::MsgBox(u"Il n'y a pas de fichier son"_s, platform::win::mb::vbCritical,
                              self().windowTitle());
        return;
    }
    if (!Lib_Main::File_Exist(fichier, kModule + u"PlaySoundFile"_s, false)) {
        platform::win::MsgBox(u"Fichier son non trouvé"_s, platform::win::mb::vbCritical,
                              self().windowTitle());
        return;
    }
    const int32_t fonduSortie = 0;
    const bool charge = scope.step(
        [&] {
            return Lib_DirectX::DirectXOutLoadSound(self().PvINoLecteur, self().PvINoPiste,
                                                    QString(), fichier, Debut, FadeIn, 0.0f,
                                                    fonduSortie);
        },
        false);
    if (!charge) {
        return;
    }
    const bool joue = scope.step(
        [&] { return Lib_DirectX::DirectXOutPlaySound(self().PvINoLecteur, self().PvINoPiste); },
        false);
    if (!joue) {
        return;
    }
    scope.step([&] {
        QFrame* ligne = LineCurrentPos.at(static_cast<std::size_t>(self().PvINoLecteur));
        ligne->move(self().PictureBMPCartouche[0]->contentsRect().left(), ligne->y());
        ligne->show();
    });
    PvBEcouteEnCours = true;
    self().ImageBtnMenu[0]->setPixmap(ImageListButton(kImageLectureEnCours));
}

void Frm_MainSound::StopSoundFile(int32_t FadeOut) {
    common::ErrorScope scope(kModule + u"StopSoundFile"_s);
    self().ImageBtnMenu[1]->setPixmap(ImageListButton(kImageArretEnCours));
    Lib_Main::DoEvents();
    if (PvBEcouteEnCours) {
        const bool arrete = scope.step(
            [&] {
                return Lib_DirectX::DirectXOutStopSound(self().PvINoLecteur, self().PvINoPiste,
                                                        FadeOut);
            },
            false);
        if (arrete) {
            self().ImageBtnMenu[0]->setPixmap(ImageListButton(kImageLecture));
            PvBEcouteEnCours = false;
            scope.step([&] {
                LabelTpsRestantZone.at(static_cast<std::size_t>(self().PvINoLecteur))->clear();
                LabelTpsRestantZone.at(static_cast<std::size_t>(self().PvINoLecteur) + 1)->clear();
                LineCurrentPos.at(static_cast<std::size_t>(self().PvINoLecteur))->hide();
            });
        }
    }
    self().ImageBtnMenu[1]->setPixmap(ImageListButton(kImageArret));
}

void Frm_MainSound::ImageBtnMenu_Click(int16_t Index) {
    if (Index == 0 && !PvBEcouteEnCours) {
        PlaySoundFile(0, 0);
    } else if (Index == 0 || Index == 1) {
        StopSoundFile(kFonduArret);
    }
}

void Frm_MainSound::PictureBMPCartouche_MouseDown(int16_t Index, int16_t Button, int16_t Shift,
                                                  float X, float Y) {
    Q_UNUSED(Index);
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(Y);
    common::ErrorScope scope(kModule + u"PictureBMPCartouche_MouseDown"_s);
    scope.step([&] { PvLSourisX = common::toInt32(X); });
}

void Frm_MainSound::PictureBMPCartouche_DblClick(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(kModule + u"PictureBMPCartouche_DblClick"_s);
    int32_t debut = 0;
    scope.step([&] {
        const int largeur = largeurEchelle(
            self().PictureBMPCartouche.at(static_cast<std::size_t>(self().PvINoLecteur)));
        debut = common::toInt32(static_cast<double>(PvLSourisX) / largeur * PvLDureeSon);
    });
    PlaySoundFile(debut, 0);
}

void Frm_MainSound::TimerMain_Timer() {
    if (!PvBEcouteEnCours) {
        return;
    }
    common::ErrorScope scope(kModule + u"TimerMain_Timer"_s);
    platform::audio::AudioComponent* composant = nullptr;
    int32_t etat = -1;
    scope.step([&] {
        composant = &Frm_Main::Amp3dj1(self().PvINoLecteur);
        int16_t player = self().PvINoPiste;
        etat = composant->playerState(player);
    });
    if (etat == platform::audio::kStateEmpty || etat == platform::audio::kStateStopped) {
        StopSoundFile(kFonduArret);
        return;
    }
    if (etat != platform::audio::kStatePlaying) {
        return;
    }
    int32_t position = 0;
    scope.step([&] {
        int16_t player = self().PvINoPiste;
        if (Lib_DirectX::PbFVersionVEDeride >= 7.0f) {
            double ms = 0.0;
            (void)composant->position(player, ms, 0);
            position = common::toInt32(ms);
        } else {
            position = composant->positionMs(player);
        }
    });
    const auto sortie = static_cast<std::size_t>(self().PvINoLecteur);
    scope.step([&] {
        LabelTpsRestantZone.at(sortie)->setText(Lib_Public::Tps2MinSec(
            common::toInt32(position / 1000.0), 3, QString(), kModule + u"TimerMain_Timer"_s));
    });
    scope.step([&] {
        LabelTpsRestantZone.at(sortie + 1)
            ->setText(Lib_Public::Tps2MinSec(common::toInt32((PvLDureeSon - position) / 1000.0), 3,
                                             QString(), kModule + u"TimerMain_Timer"_s));
    });
    scope.step([&] {
        platform::controls::PictureBox* forme = self().PictureBMPCartouche.at(sortie);
        const int32_t x = PvLDureeSon > 0
                              ? common::toInt32(static_cast<double>(largeurEchelle(forme)) /
                                                PvLDureeSon * position)
                              : 0;
        QFrame* ligne = LineCurrentPos.at(sortie);
        ligne->move(forme->contentsRect().left() + x, ligne->y());
    });
}
