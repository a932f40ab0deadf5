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
#include "mainwindow/frm_main_access.h"
#include "platform/audio/audio_component.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "sound/lib_directx.h"
#include "tags/interrupted_tag_changes.h"

using namespace Qt::StringLiterals;

namespace {

using mainwindow::kMainWindowModule;
// Every stop of the preview fades out over this long.
constexpr int32_t kStopFadeMs = 250;
// The second and fourth numbers are the busy forms of play and stop, which ImageListButton draws
// in colour.
constexpr int kImagePlay = 1;
constexpr int kImagePlaying = 2;
constexpr int kImageStop = 3;
constexpr int kImageStopping = 4;
// The cursor line, as tall as the waveform can be.
constexpr int kCursorHeight = 2040;
constexpr double kTimeFontSize = 15.75;

// Passes the mouse events of the preview's controls to the window's handlers.
class PreviewEventFilter : public QObject {
public:
    explicit PreviewEventFilter(Frm_Main* window)
        : QObject(window)
        , m_window(window) {}

    // One filter serves the waveform and both buttons, and tells them apart by comparing pointers.
    // It returns false on every path, so the controls still get their own events.
    bool eventFilter(QObject* watched, QEvent* received) override {
        const QEvent::Type type = received->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(received);
        auto* image = qobject_cast<platform::controls::PictureBox*>(watched);
        if (image == m_window->PictureBMPCartouche[0]) {
            // A double-click passes here too, before PictureBMPCartouche_DblClick below. That
            // order matters: the double-click handler receives no coordinates and works from the x
            // stored by the mouse-down handler.
            if (type != QEvent::MouseButtonRelease) {
                // The point is counted from inside the frame, the same origin that the cursor line
                // and scaleWidth use.
                const QPointF point = mouse->position() - image->contentsRect().topLeft();
                // Qt keeps Shift, Control and Alt in bits 25, 26 and 27, so the shift by 25 turns
                // them into 1, 2 and 4. Shift with Control gives 3.
                m_window->PictureBMPCartouche_MouseDown(
                    0, static_cast<int16_t>(mouse->button()),
                    static_cast<int16_t>(mouse->modifiers() >> 25), static_cast<float>(point.x()),
                    static_cast<float>(point.y()));
            }
            if (type == QEvent::MouseButtonDblClick) {
                m_window->PictureBMPCartouche_DblClick(0);
            }
            return false;
        }
        // A click counts on the release of the left button, and only while the pointer is still
        // over the image, so dragging off the button before letting go cancels it.
        for (int16_t i = 0; i < 2; ++i) {
            if (image == m_window->ImageBtnMenu[static_cast<std::size_t>(i)] &&
                type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                image->rect().contains(mouse->position().toPoint())) {
                m_window->ImageBtnMenu_Click(i);
            }
        }
        return false;
    }

private:
    Frm_Main* m_window;
};

// The width without the frame. PictureBMPCartouche_DblClick uses it to turn x into a time and
// TimerMain_Timer to turn a time into x, so both must keep the same measure.
int scaleWidth(const platform::controls::PictureBox* image) {
    return image->contentsRect().width();
}

} // namespace

// Paints the button images instead of loading them: a triangle for play, a square for stop, dark
// grey when idle, green while playing and red while stopping. A number outside the four constants
// gives the idle square.
QPixmap Frm_MainSound::ImageListButton(int Picture) {
    constexpr int kSide = 24;
    QPixmap image(kSide, kSide);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool busy = Picture == kImagePlaying || Picture == kImageStopping;
    const bool play = Picture == kImagePlay || Picture == kImagePlaying;
    painter.setBrush(!busy ? QColor(0x40, 0x40, 0x40)
                           : (play ? QColor(0x00, 0xA0, 0x00) : QColor(0xC0, 0x00, 0x00)));
    if (play) {
        painter.drawPolygon(QPolygon({QPoint(5, 3), QPoint(21, 12), QPoint(5, 21)}));
    } else {
        painter.drawRect(5, 5, 14, 14);
    }
    return image;
}

// Creates the cursor line and the two time labels as children of the waveform, so Qt places them
// relative to it and deletes them with it. Without a waveform nothing is created and the timer is
// not connected, so the preview has no tick.
void Frm_MainSound::buildPreview() {
    platform::controls::PictureBox* waveform = self().PictureBMPCartouche[0];
    if (waveform == nullptr) {
        return;
    }
    auto* cursor = new QFrame(waveform);
    cursor->setObjectName(u"LineCurrentPos_0"_s);
    cursor->setFrameShape(QFrame::NoFrame);
    cursor->setAutoFillBackground(true);
    QPalette red = cursor->palette();
    red.setColor(QPalette::Window, QColor(0xFF, 0x00, 0x00));
    cursor->setPalette(red);
    // One pixel wide; whatever part of the height exceeds the waveform is clipped, because a child
    // widget is drawn only inside its parent.
    cursor->setGeometry(waveform->contentsRect().left(), waveform->contentsRect().top(), 1,
                        kCursorHeight);
    // Clicks on the line must reach the waveform underneath, or a double-click on the current
    // position would be lost. The time labels get the same attribute for the same reason.
    cursor->setAttribute(Qt::WA_TransparentForMouseEvents);
    cursor->hide();
    LineCurrentPos[0] = cursor;
    for (int i = 0; i < 2; ++i) {
        auto* timeLabel = new QLabel(u"0:00"_s, waveform);
        timeLabel->setObjectName(u"LabelTpsRestantZone_"_s + QString::number(i));
        QFont font(u"Arial"_s);
        font.setPointSizeF(kTimeFontSize);
        timeLabel->setFont(font);
        timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        timeLabel->setFrameShape(QFrame::Box);
        // The waveform under the times takes any colour: the times keep the style's own text
        // on its own window colour so they read on all of them.
        timeLabel->setAutoFillBackground(true);
        timeLabel->setStyleSheet(u"color: palette(window-text); background: palette(window);"_s);
        // The box is sized once for a long text with a sign, plus 8 by 4 pixels for the frame, so
        // it keeps its size while the times change.
        const QSize labelSize = timeLabel->fontMetrics().size(0, u"-000:00"_s) + QSize(8, 4);
        timeLabel->resize(labelSize);
        LabelTpsRestantZone[static_cast<std::size_t>(i)] = timeLabel;
    }
    // Elapsed time at the waveform's top left, remaining time at its top right.
    const QRect inside = waveform->contentsRect();
    LabelTpsRestantZone[0]->move(inside.topLeft() + QPoint(2, 2));
    // QRect::right() is the last pixel inside, not the one after it. With contents from 0 to 399
    // and a label 80 wide, x is 399 - 80 - 1 = 318; the label ends at 397 and leaves two pixels
    // free, as on the left.
    LabelTpsRestantZone[1]->move(inside.right() - LabelTpsRestantZone[1]->width() - 1,
                                 inside.top() + 2);

    auto* filter = new PreviewEventFilter(&self());
    waveform->installEventFilter(filter);
    for (platform::controls::PictureBox* image : self().ImageBtnMenu) {
        if (image != nullptr) {
            image->installEventFilter(filter);
        }
    }
    // The connection stays for the window's life; between sounds the handler returns at once
    // because PvBEcouteEnCours is false.
    QObject::connect(self().TimerMain, &QTimer::timeout, &self(), [this] { TimerMain_Timer(); });
}

// Plays the file named on the episode page from Debut, in milliseconds. Each check returns before
// the next step, so the player is loaded only with a file that exists and has a settled tag, and
// PvBEcouteEnCours becomes true only when playback has started.
void Frm_MainSound::PlaySoundFile(int32_t Debut, int32_t FadeIn) {
    common::ErrorScope scope(kMainWindowModule + u"PlaySoundFile"_s);
    // The preview uses a single player, so the sound in progress is stopped before another one is
    // loaded into it.
    if (PvBEcouteEnCours) {
        StopSoundFile(kStopFadeMs);
    }
    QString soundFile;
    scope.step([&] {
        const QString text = self().TexteArticle[article::texte::FichierSon]->text();
        if (!text.trimmed().isEmpty()) {
            // A blank box leaves soundFile empty, which leads to the message below just like an
            // empty one.
            soundFile = text;
        }
    });
    if (soundFile.isEmpty()) {
        platform::win::MsgBox(u"Il n'y a pas de fichier son"_s, platform::win::mb::vbCritical,
                              self().windowTitle());
        return;
    }
    if (!Lib_Main::File_Exist(soundFile, kMainWindowModule + u"PlaySoundFile"_s, false)) {
        platform::win::MsgBox(u"Fichier son non trouvé"_s, platform::win::mb::vbCritical,
                              self().windowTitle());
        return;
    }
    // Never a sound whose tag a killed save left torn (the incident is logged).
    if (!tags::settleBeforeReading(self().PvINoZone, soundFile)) {
        return;
    }
    const int32_t fadeOut = 0;
    const bool loaded = scope.step(
        [&] {
            return Lib_DirectX::DirectXOutLoadSound(self().PvINoLecteur, self().PvINoPiste,
                                                    QString(), soundFile, Debut, FadeIn, 0.0f,
                                                    fadeOut);
        },
        false);
    if (!loaded) {
        return;
    }
    const bool playing = scope.step(
        [&] { return Lib_DirectX::DirectXOutPlaySound(self().PvINoLecteur, self().PvINoPiste); },
        false);
    if (!playing) {
        return;
    }
    // The line starts at the left edge even when Debut is not 0; the next tick of TimerMain_Timer
    // moves it to the real position.
    scope.step([&] {
        QFrame* cursor = LineCurrentPos.at(static_cast<std::size_t>(self().PvINoLecteur));
        cursor->move(self().PictureBMPCartouche[0]->contentsRect().left(), cursor->y());
        cursor->show();
    });
    // Set last, since from here on TimerMain_Timer polls the player and a click on the play image
    // stops instead of starting.
    PvBEcouteEnCours = true;
    self().ImageBtnMenu[0]->setPixmap(ImageListButton(kImagePlaying));
}

// Shows the red stop image during the stop and the grey one afterwards, whether or not something
// was playing. The play image, the times and the cursor are reset only when the player confirms
// the stop.
void Frm_MainSound::StopSoundFile(int32_t FadeOut) {
    common::ErrorScope scope(kMainWindowModule + u"StopSoundFile"_s);
    self().ImageBtnMenu[1]->setPixmap(ImageListButton(kImageStopping));
    // Lets the red image be painted before the stop call. Other pending events may run here too, a
    // click or a tick among them, so PvBEcouteEnCours is tested after this call and not before.
    Lib_Main::DoEvents();
    if (PvBEcouteEnCours) {
        const bool stopped = scope.step(
            [&] {
                return Lib_DirectX::DirectXOutStopSound(self().PvINoLecteur, self().PvINoPiste,
                                                        FadeOut);
            },
            false);
        // When the stop fails the flag stays true and the play image stays green, so another click
        // or tick can try again.
        if (stopped) {
            self().ImageBtnMenu[0]->setPixmap(ImageListButton(kImagePlay));
            PvBEcouteEnCours = false;
            scope.step([&] {
                // The labels are a pair starting at the output number: for output 0, label 0 holds
                // the elapsed time and label 1 the remaining time, the two that buildPreview
                // makes.
                LabelTpsRestantZone.at(static_cast<std::size_t>(self().PvINoLecteur))->clear();
                LabelTpsRestantZone.at(static_cast<std::size_t>(self().PvINoLecteur) + 1)->clear();
                LineCurrentPos.at(static_cast<std::size_t>(self().PvINoLecteur))->hide();
            });
        }
    }
    self().ImageBtnMenu[1]->setPixmap(ImageListButton(kImageStop));
}

// The play image works as a switch: it starts from the beginning when nothing plays and stops
// otherwise. The stop image stops in both cases, and any other index is ignored.
void Frm_MainSound::ImageBtnMenu_Click(int16_t Index) {
    if (Index == 0 && !PvBEcouteEnCours) {
        PlaySoundFile(0, 0);
    } else if (Index == 0 || Index == 1) {
        StopSoundFile(kStopFadeMs);
    }
}

// Only x is kept, in PvLSourisX, for the double-click that may follow.
void Frm_MainSound::PictureBMPCartouche_MouseDown(int16_t Index, int16_t Button, int16_t Shift,
                                                  float X, float Y) {
    Q_UNUSED(Index);
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(Y);
    common::ErrorScope scope(kMainWindowModule + u"PictureBMPCartouche_MouseDown"_s);
    scope.step([&] { PvLSourisX = common::toInt32(X); });
}

void Frm_MainSound::PictureBMPCartouche_DblClick(int16_t Index) {
    Q_UNUSED(Index);
    common::ErrorScope scope(kMainWindowModule + u"PictureBMPCartouche_DblClick"_s);
    int32_t start = 0;
    scope.step([&] {
        const int width = scaleWidth(
            self().PictureBMPCartouche.at(static_cast<std::size_t>(self().PvINoLecteur)));
        // The share of the width becomes the same share of the duration: x = 100 on a width of 400
        // with a 60000 ms sound gives 15000 ms. The cast to double comes first, as an integer
        // division would give 0 for every point left of the right edge.
        start = common::toInt32(static_cast<double>(PvLSourisX) / width * PvLDureeSon);
    });
    PlaySoundFile(start, 0);
}

// Follows the player while the preview runs: it reads the state, then the position, then refreshes
// both times and the cursor. Each display has its own step, separate from the others.
void Frm_MainSound::TimerMain_Timer() {
    if (!PvBEcouteEnCours) {
        return;
    }
    common::ErrorScope scope(kMainWindowModule + u"TimerMain_Timer"_s);
    platform::audio::AudioComponent* component = nullptr;
    int32_t state = -1;
    scope.step([&] {
        component = &Frm_Main::Amp3dj1(self().PvINoLecteur);
        int16_t player = self().PvINoPiste;
        state = component->playerState(player);
    });
    // This is how the natural end of a sound is noticed: the player is empty or stopped while the
    // flag is still true, and StopSoundFile brings the buttons, times and flag back to idle.
    if (state == platform::audio::kStateEmpty || state == platform::audio::kStateStopped) {
        StopSoundFile(kStopFadeMs);
        return;
    }
    // In any other state the times and the cursor stay as they are.
    if (state != platform::audio::kStatePlaying) {
        return;
    }
    int32_t position = 0;
    scope.step([&] {
        int16_t player = self().PvINoPiste;
        // From version 7 the position is read as a fractional number of milliseconds and
        // converted; below it, the whole-number call is used. Both branches leave milliseconds in
        // position.
        if (Lib_DirectX::PbFVersionVEDeride >= 7.0f) {
            double ms = 0.0;
            (void)component->position(player, ms, 0);
            position = common::toInt32(ms);
        } else {
            position = component->positionMs(player);
        }
    });
    const auto output = static_cast<std::size_t>(self().PvINoLecteur);
    scope.step([&] {
        LabelTpsRestantZone.at(output)->setText(
            Lib_Public::Tps2MinSec(common::toInt32(position / 1000.0), 3, QString(),
                                   kMainWindowModule + u"TimerMain_Timer"_s));
    });
    scope.step([&] {
        // The remaining time depends on PvLDureeSon, set when the episode's sound facts were read:
        // 60000 ms at position 15000 leaves 45 seconds.
        LabelTpsRestantZone.at(output + 1)
            ->setText(Lib_Public::Tps2MinSec(common::toInt32((PvLDureeSon - position) / 1000.0), 3,
                                             QString(), kMainWindowModule + u"TimerMain_Timer"_s));
    });
    scope.step([&] {
        platform::controls::PictureBox* waveform = self().PictureBMPCartouche.at(output);
        // The reverse of the double-click calculation: 400 pixels / 60000 ms * 15000 ms gives x =
        // 100. A duration of 0 would mean dividing by zero, so the line then stays at the left
        // edge.
        const int32_t x = PvLDureeSon > 0
                              ? common::toInt32(static_cast<double>(scaleWidth(waveform)) /
                                                PvLDureeSon * position)
                              : 0;
        QFrame* cursor = LineCurrentPos.at(output);
        cursor->move(waveform->contentsRect().left() + x, cursor->y());
    });
}
