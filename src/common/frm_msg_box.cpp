/*
 * Puts a question with free button captions on screen and, unless told not to wait, returns the
 * number of the button that answered. ChoiceBox fills the labels, measures texts in twips, has
 * layoutChoiceBox compute all positions without touching a widget, and lets applyLayout turn the
 * result into pixels. A click, the time-out or the close box then emits answered, which a local
 * event loop in ChoiceBox turns into the return value. The static s_busy lets one call at a time
 * through, and m_layout carries the window's width from one call to the next.
 */
#include "common/frm_msg_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "common/errors.h"
#include "common/key_preview.h"
#include "common/lib_main_systeme.h"
#include "common/lib_main_temps.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// Design of the window, in twips.
constexpr int kMsgBoxClientWidth = 4410;
constexpr int kMsgBoxClientHeight = 3660;
// layoutChoiceBox takes only the first of these tops and steps down from it by itself; the
// constructor uses them all to place the labels while they are still hidden.
constexpr std::array<int, 10> kMsgBoxLabelTops{300,  720,  960,  1200, 1440,
                                               1680, 1920, 2160, 2400, 2640};
constexpr int kLabelLeftIcon = 840;
constexpr int kLabelLeftText = 120;
constexpr QRect kBtnMsgBox0{2940, 3180, 1380, FrmMsgBox::kButtonHeight};
constexpr QPoint kIconPlace{180, 240};
// The window's borders and caption around the client area (themed captions are taller).

const QString kApplicationTitle = u"TK7_Feedmill"_s;

// Values outside the four cases, the constructor's 0 included, give the desktop picture. ChoiceBox
// tests the same four values to decide whether the text makes room for an icon, so a new case here
// has to be added there too.
QStyle::StandardPixmap iconPicture(int32_t icon) {
    switch (icon) {
    case 16:
        return QStyle::SP_MessageBoxCritical;
    case 48:
        return QStyle::SP_MessageBoxWarning;
    case 64:
        return QStyle::SP_MessageBoxInformation;
    case 32:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_DesktopIcon;
    }
}

// Values other than 1 and 2 align to the left; the text is centred vertically in each case.
Qt::Alignment alignmentOf(int32_t a) {
    switch (a) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Returns the width in twips the text would take in the given label, whose text is overwritten.
// The size hint is read, so the label can stay hidden. Empty text counts as 0, whatever the
// label's own hint would be.
int measured(common::AutoSizeLabel* measure, const QString& text) {
    measure->setText(text);
    return text.isEmpty() ? 0 : common::twips::fromPixels(measure->sizeHint().width());
}

} // namespace

// Pure computation from twips to twips: the same input gives the same layout, so it can be checked
// without a window. The order matters: the last label fixes the button row, which fixes the
// height, which centres the window vertically; the captions fix the button width, which takes part
// in the window's width, from which the buttons are placed. At least one label is laid out even
// when no width is given.
ChoiceBoxLayout layoutChoiceBox(const ChoiceBoxLayoutInput& in) {
    ChoiceBoxLayout out;
    const auto nbLabels = std::max<std::size_t>(in.labelWidths.size(), 1);
    out.labels.resize(nbLabels);

    // Vertical layout: label 0, then each shown label 240 twips below the one before it, the
    // buttons 720 below the last label and never above 1200.
    out.labels[0] = in.hasIcon ? QPoint(kLabelLeftIcon, kMsgBoxLabelTops[0] + 125)
                               : QPoint(kLabelLeftText, kMsgBoxLabelTops[0]);
    // The floor of 1200 matters for a single line: 300 + 720 gives 1020, raised to 1200. With a
    // second line at 540 the loop below gives 1260, already past the floor.
    out.buttonTop = std::max(out.labels[0].y() + 720, 1200);
    for (std::size_t k = 1; k < nbLabels; ++k) {
        out.labels[k] = QPoint(out.labels[k - 1].x(), out.labels[k - 1].y() + 240);
        out.buttonTop = out.labels[k].y() + 720;
    }
    out.icon = kIconPlace;
    // With an icon and several lines, the icon is centred on the top of the middle label. For
    // three lines the labels lie at 425, 665 and 905; the middle one is index 1, so the icon's top
    // is 665 - 240 = 425.
    if (in.hasIcon) {
        out.icon.setX(120);
        if (in.lineCount > 1) {
            const auto milieu = std::min<std::size_t>(in.lineCount / 2, nbLabels - 1);
            out.icon.setY(std::max(out.labels[milieu].y() - FrmMsgBox::kIconSize / 2, 0));
        }
    }
    out.height = out.buttonTop + FrmMsgBox::kButtonHeight + (in.themes ? 680 : 580);

    // Position, centred with the width the window has before this call.
    out.left = in.xPos < 0 ? (in.screenWidth - in.presentWidth) / 2.0 : in.xPos;
    // A negative coordinate asks for centring on that axis; zero is a real position at the
    // screen's edge.
    out.top = in.yPos < 0 ? (in.screenHeight - out.height) / 2.0 : in.yPos;

    const int plusLarge = in.captionWidths.empty()
                              ? 0
                              : *std::max_element(in.captionWidths.begin(), in.captionWidths.end());
    // One width serves every button: the widest caption plus 400, kept between 1100 and 3000. A
    // widest caption of 500 gives 1100, one of 900 gives 1300.
    out.buttonWidth = std::clamp(plusLarge + 400, 1100, 3000);

    int text = in.labelWidths.empty()
                   ? 0
                   : *std::max_element(in.labelWidths.begin(), in.labelWidths.end());
    text = std::max(text, in.titleWidth + 1000);

    const int buttonCount = static_cast<int>(in.captionWidths.size());
    const int buttonRow = out.buttonWidth * buttonCount + 400;
    // The wider of text and button row decides. Three buttons of 1300 make a row of 4300; text
    // 2000 wide at 120 needs 2520, so the width is 4300 + 1000 = 5300. The result is at least 4500
    // and never less than the present width, so a box used again can grow but does not shrink.
    int width = out.labels[0].x() + text + 400 < buttonRow ? buttonRow + 1000
                                                           : out.labels[0].x() + text + 800;
    width = std::max(width, 4500);
    out.width = width > in.presentWidth ? width : in.presentWidth;

    // Buttons from right to left.
    out.buttonLefts.resize(in.captionWidths.size());
    // Placing from the right edge keeps the last button 360 from it, with gaps of 120. For a width
    // of 5300 and three buttons of 1300, the lefts come out as 3640, 2220 and 800.
    int gauche = out.width - 360;
    for (int i = buttonCount - 1; i >= 0; --i) {
        gauche -= out.buttonWidth;
        out.buttonLefts[i] = gauche;
        gauche -= 120;
    }
    return out;
}

FrmMsgBox::FrmMsgBox()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(u"FrmMsgBox"_s);
    setWindowTitle(u"Tarvik Diffuseurs"_s);
    setFixedSize(toPixels(kMsgBoxClientWidth), toPixels(kMsgBoxClientHeight));
    // Without tracking, mouseMoveEvent would run only while a mouse button is held down.
    setMouseTracking(true);
    for (std::size_t k = 0; k < LabelMsg.size(); ++k) {
        auto* l = new common::AutoSizeLabel(this);
        l->setStyleSheet(u"color: black; background: transparent"_s);
        l->move(toPixels(kLabelLeftIcon), toPixels(kMsgBoxLabelTops[k]));
        l->setText(u"?"_s);
        l->hide();
        LabelMsg[k] = l;
    }
    BtnMsgBox.push_back(newButton());
    BtnMsgBox[0]->setGeometry(toPixels(kBtnMsgBox0));
    ImageIcone = new QLabel(this);
    ImageIcone->setGeometry(toPixels(QRect(kIconPlace, QSize(kIconSize, kIconSize))));
    ImageIcone->setPixmap(style()->standardIcon(iconPicture(0)).pixmap(toPixels(kIconSize)));
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FrmMsgBox::Timer1_Timer);
    LabelTestLargeurBtn = new common::AutoSizeLabel(this);
    LabelTestLargeurBtn->hide();
    LabelTestLargeurTitre = new common::AutoSizeLabel(this);
    LabelTestLargeurTitre->hide();
    LabelNoZone = new QLabel(this);
    LabelNoZone->hide();
    // Gives the first ChoiceBox call a present width to start from; the other fields stay at zero
    // until a layout is stored.
    m_layout.width = kDesignWidth;
    new common::KeyPreview(this, {}, [](int, int16_t shift) { Lib_Main::TouchesEnfoncees(shift); });
}

// The index is the size of BtnMsgBox at this moment, so the caller must append the button before
// asking for another; otherwise two buttons would report the same number.
QPushButton* FrmMsgBox::newButton() {
    auto* b = new QPushButton(this);
    const int index = static_cast<int>(BtnMsgBox.size());
    connect(b, &QPushButton::clicked, this, [this, index] { BtnMsgBox_Click(index); });
    return b;
}

// The zone number comes back from the text of LabelNoZone, where ChoiceBox left it, so that the
// closing line is logged under the same zone as the question.
void FrmMsgBox::Form_Unload() {
    Timer1->stop();
    Lib_Public::TraceLog(static_cast<int16_t>(LabelNoZone->text().toInt()), -1, -1,
                         u"MsgBox: Id:%1 closed"_s.arg(PbLNoMsgBox), false, true);
}

// Answers count from 1, which leaves 0 for no answer. The signal goes out before the unload, so
// that ChoiceBox holds the code before the box can disappear.
void FrmMsgBox::BtnMsgBox_Click(int index) {
    emit answered(index + 1);
    unload();
}

// The deadline is only looked at on each tick of Timer1, so the answer may come up to about a
// second late. The code sent is the default button's number as the caller gave it; ChoiceBox
// checks its range.
void FrmMsgBox::Timer1_Timer() {
    if (Lib_Main::GetTickCount64() >= m_deadline) {
        emit answered(m_timerButton);
        unload();
    }
}

void FrmMsgBox::closeEvent(QCloseEvent* event) {
    // Only a close asked by the user goes to a button; the program's own closes pass.
    if (!event->spontaneous()) {
        event->accept();
        unload();
        return;
    }
    // The captions are tried in this order, and the case must match. With "Oui", "Non" and
    // "Annuler" the close box answers 3; with "Oui" and "Non" it answers 2.
    for (const QString& caption : {u"Annuler"_s, u"Abandonner"_s, u"Non"_s, u"Ok"_s}) {
        for (std::size_t i = 0; i < BtnMsgBox.size(); ++i) {
            if (BtnMsgBox[i]->text() == caption) {
                event->accept();
                BtnMsgBox_Click(static_cast<int>(i));
                return;
            }
        }
    }
    // With none of these captions on a button, the close is refused and the question stays open.
    event->ignore();
}

void FrmMsgBox::keyPressEvent(QKeyEvent* event) {
    // No button is the cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        // Left to QDialog, Escape would reject the dialog and hide it without emitting answered,
        // and ChoiceBox would go on waiting for a box nobody sees.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmMsgBox::mouseMoveEvent(QMouseEvent* event) {
    activateWindow();
    QDialog::mouseMoveEvent(event);
}

void FrmMsgBox::applyLayout(const ChoiceBoxLayout& l) {
    for (std::size_t k = 0; k < l.labels.size() && k < LabelMsg.size(); ++k) {
        LabelMsg[k]->move(toPixels(l.labels[k]));
    }
    ImageIcone->move(toPixels(l.icon));
    for (std::size_t i = 0; i < l.buttonLefts.size() && i < BtnMsgBox.size(); ++i) {
        BtnMsgBox[i]->setGeometry(toPixels(l.buttonLefts[i]), toPixels(l.buttonTop),
                                  toPixels(l.buttonWidth), toPixels(kButtonHeight));
    }
    // With no captions there are no button places; the first button keeps its left and size and
    // only follows the text downwards.
    if (!BtnMsgBox.empty() && l.buttonLefts.empty()) {
        BtnMsgBox[0]->move(BtnMsgBox[0]->x(), toPixels(l.buttonTop));
    }
    // The layout's size is that of the whole window, while Qt sizes the area inside the frame, so
    // borders and caption are taken off.
    setFixedSize(toPixels(l.width - common::twips::kNonClientWidth),
                 toPixels(l.height - common::twips::nonClientHeight()));
    move(toPixels(l.left), toPixels(l.top));
}

int32_t FrmMsgBox::ChoiceBox(const QString& message, const QStringList& TexteBouton,
                             QWidget* FeuillePropritaire, const QString& TitreDeLaFenetre,
                             double xPos, double yPos, int32_t AlignementDuTexte,
                             int32_t defaultButton, int32_t DureeMaximum, int32_t NoIcone,
                             bool nowait, int16_t noZone) {
    // Once the program is ending nobody is asked anything.
    if (s_busy || platform::win::SessionEnd::ending()) {
        return 0;
    }
    s_busy = true;
    ++PbLNoMsgBox;
    common::ErrorScope scope(u"Frm_MsgBox:ChoiceBox"_s, noZone);
    // A guarded pointer, because the box may be deleted while the loop below runs; it then reads
    // as null.
    QPointer<FrmMsgBox> box = instance();
    box->LabelNoZone->setText(QString::number(noZone));

    // One label per line of the message, up to ten.
    int lineCount = 0;
    scope.step([&] {
        QFont arial(u"Arial"_s);
        arial.setPointSize(10);
        qsizetype from = 0;
        // A message without a line feed, even an empty one, fills one label, and an empty line in
        // the middle takes a label of its own. Text after the tenth line is not shown.
        for (common::AutoSizeLabel* l : box->LabelMsg) {
            l->setFont(arial);
            const qsizetype lf = message.indexOf(u'\n', from);
            l->setText(lf < 0 ? message.mid(from) : message.mid(from, lf - from));
            l->setAlignment(alignmentOf(AlignementDuTexte));
            l->show();
            ++lineCount;
            if (lf < 0) {
                break;
            }
            from = lf + 1;
        }
    });
    scope.step([&] {
        box->setWindowTitle(TitreDeLaFenetre.isEmpty() ? kApplicationTitle : TitreDeLaFenetre);
    });

    bool hasIcon = false;
    scope.step([&] {
        box->ImageIcone->hide();
        if (NoIcone != 0) {
            box->ImageIcone->show();
            // Any value but 0 shows the picture, but only these four change it and move the text
            // to the right.
            hasIcon = NoIcone == 16 || NoIcone == 48 || NoIcone == 64 || NoIcone == 32;
            if (hasIcon) {
                box->ImageIcone->setPixmap(
                    box->style()->standardIcon(iconPicture(NoIcone)).pixmap(toPixels(kIconSize)));
            }
        }
    });

    scope.step([&] {
        ChoiceBoxLayoutInput in;
        in.lineCount = lineCount;
        in.hasIcon = hasIcon;
        in.presentWidth = box->m_layout.width;
        in.xPos = xPos;
        in.yPos = yPos;
        in.themes = Lib_Public::PbLThemesActifs != 0;
        for (common::AutoSizeLabel* l : box->LabelMsg) {
            if (l->isHidden()) {
                break;
            }
            in.labelWidths.push_back(common::twips::fromPixels(l->width()));
        }
        for (const QString& caption : TexteBouton) {
            in.captionWidths.push_back(measured(box->LabelTestLargeurBtn, caption));
        }
        in.titleWidth = measured(box->LabelTestLargeurTitre, TitreDeLaFenetre);
        const QScreen* s =
            box->screen() != nullptr ? box->screen() : QGuiApplication::primaryScreen();
        in.screenWidth = common::twips::fromPixels(s->geometry().width());
        in.screenHeight = common::twips::fromPixels(s->geometry().height());

        const ChoiceBoxLayout l = layoutChoiceBox(in);
        // Button 0 exists since the constructor, so growth starts at 1. Buttons added to a box
        // already on screen stay hidden until shown explicitly.
        for (qsizetype i = 1; i < TexteBouton.size(); ++i) {
            if (static_cast<std::size_t>(i) >= box->BtnMsgBox.size()) {
                box->BtnMsgBox.push_back(box->newButton());
            }
            box->BtnMsgBox[i]->show();
        }
        for (qsizetype i = 0; i < TexteBouton.size(); ++i) {
            box->BtnMsgBox[i]->setText(TexteBouton[i]);
        }
        box->applyLayout(l);
        box->m_layout = l;
    });

    scope.step([&] {
        for (std::size_t i = 0; i < box->BtnMsgBox.size(); ++i) {
            // defaultButton counts from 1; 0 or a number beyond the captions marks no button as
            // default.
            box->BtnMsgBox[i]->setDefault(static_cast<int32_t>(i) + 1 == defaultButton &&
                                          defaultButton <= TexteBouton.size());
        }
        if (DureeMaximum > 0) {
            box->m_deadline = Lib_Main::GetTickCount64() + DureeMaximum;
            box->m_timerButton = defaultButton;
            box->Timer1->start();
        }
    });

    Lib_Public::TraceLogEncadre(noZone, -1, -1,
                                u"MsgBox: "_s + message + u" |Id:"_s + QString::number(PbLNoMsgBox),
                                u"*"_s, false);

    scope.step([&] {
        if (box->parentWidget() != FeuillePropritaire) {
            // The flags are passed again because setParent without them would turn the dialog into
            // a plain child widget. Changing the parent also hides the window, so this must come
            // before show.
            box->setParent(FeuillePropritaire, box->windowFlags());
        }
        box->show();
        box->activateWindow();
    });

    // The box stays open after the return, and releasing s_busy lets the next call through. This
    // call no longer listens for the answer.
    if (nowait) {
        s_busy = false;
        return 0;
    }

    Lib_Public::AfficherMessageBoxOuInputBox(true);
    // Wait while every event of the program runs. A box unloaded without an answer (the program
    // ends) ends the wait too, with 0.
    int32_t answer = 0;
    {
        QEventLoop loop;
        bool finished = false;
        // The loop is the context object of these connections, so they end with it and cannot
        // write to the locals after the block is left.
        connect(box, &FrmMsgBox::answered, &loop, [&](int32_t code) {
            answer = code;
            finished = true;
            loop.quit();
        });
        connect(box, &QObject::destroyed, &loop, [&] {
            finished = true;
            loop.quit();
        });
        // The program ends: the box answers nothing, and the unload closes it.
        connect(platform::win::SessionEnd::notifier(), &platform::win::SessionEnd::sessionEnding,
                &loop, [&] {
                    finished = true;
                    loop.quit();
                });
        // The loop may return for other reasons than an answer; it is then entered again, as long
        // as this same box is still the loaded one.
        while (!finished && box != nullptr && isLoaded() && instance() == box) {
            loop.exec();
        }
    }
    Lib_Public::AfficherMessageBoxOuInputBox(false);
    s_busy = false;
    // A time-out whose default names no button answers nothing.
    return answer >= 1 && answer <= TexteBouton.size() ? answer : 0;
}
