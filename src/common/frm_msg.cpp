#include "common/frm_msg.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "common/errors.h"
#include "common/twips.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// Design of the window, in twips.
constexpr int kMsgClientWidth = 5400;
constexpr int kMsgClientHeight = 1125;
constexpr QRect kPleaseWaitLabel{630, 60, 4170, 660};
constexpr int kShadowOffset = 45;
constexpr QPoint kLabelMsgInit{2280, 900};
// The corners are cut to ellipses of this size, in pixels.
constexpr int kCornerEllipse = 24;
// The step label keeps clear of the rounded corners on either side, in pixels.
constexpr int kStepSideMargin = kCornerEllipse;

// The title font is drawn with whatever stands in for Arial here; a wider stand-in is brought
// down until the words fit their design box.
QFont titleFont(const QString& text, int width) {
    QFont f(u"Arial"_s);
    f.setPointSizeF(27.75);
    f.setBold(true);
    while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(text) > width) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
    }
    return f;
}

} // namespace

SplashStepLabel::SplashStepLabel(QWidget* parent)
    : QLabel(parent) {}

void SplashStepLabel::setText(const QString& text) {
    QLabel::setText(text);
    const int room = parentWidget() != nullptr ? parentWidget()->width() - 2 * kStepSideMargin
                                               : QLabel::sizeHint().width();
    const QSize whole = QLabel::sizeHint();
    resize(std::min(whole.width(), room), whole.height());
    if (parentWidget() != nullptr) {
        move((parentWidget()->width() - width()) / 2, y());
    }
}

QString SplashStepLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void SplashStepLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

FrmMsg::FrmMsg()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(u"FrmMsg"_s);
    setWindowTitle(u"Tarvik"_s);
    setFixedSize(toPixels(kMsgClientWidth), toPixels(kMsgClientHeight));

    const QString pleaseWait = u"Patientez S.V.P."_s;
    const QRect box = toPixels(kPleaseWaitLabel);
    const QFont font = titleFont(pleaseWait, box.width());
    // Label 1, in black, is drawn over label 0, in white, a little to the right and below.
    for (std::size_t i = 0; i < LabelPatientez.size(); ++i) {
        auto* l = new QLabel(pleaseWait, this);
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(i == 0 ? u"color: white"_s : u"color: black"_s);
        l->setGeometry(
            box.translated(i == 0 ? QPoint() : toPixels(QPoint(kShadowOffset, kShadowOffset))));
        LabelPatientez[i] = l;
    }
    LabelMsgInit = new SplashStepLabel(this);
    QFont small(u"Arial"_s);
    small.setPointSizeF(8.25);
    LabelMsgInit->setFont(small);
    LabelMsgInit->setAlignment(Qt::AlignCenter);
    LabelMsgInit->setStyleSheet(u"color: white"_s);
    LabelMsgInit->move(toPixels(kLabelMsgInit));
    LabelMsgInit->setText(u"Tarvik"_s);
}

void FrmMsg::Form_Load() {
    common::ErrorScope scope(u"FrmMsg:Form_Load"_s, -1);
    scope.step([&] {
        const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        const QRect screen = s != nullptr ? s->geometry() : QRect();
        move(screen.x() + screen.width() / 2 - width() / 2, screen.y());
    });
    scope.step([&] {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, width(), height()), kCornerEllipse / 2.0,
                               kCornerEllipse / 2.0);
        setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    });
}

void FrmMsg::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    // The background picture: a deep blue band fading to a lighter one.
    QPainter p(this);
    QLinearGradient fond(0, 0, 0, height());
    fond.setColorAt(0, QColor(0x1c, 0x3f, 0x78));
    fond.setColorAt(1, QColor(0x4f, 0x86, 0xc6));
    p.fillRect(rect(), fond);
}
