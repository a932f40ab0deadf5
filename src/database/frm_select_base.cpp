/*
 * Builds the base chooser and turns the person's choice into Lib_Site::PbINoBase. showModal resets
 * that answer to -1, then hands the window to an installed answerer or runs the modal loop. The
 * buttons, the end of the session and a dismissal such as Escape all go through
 * CommandFermer_Click, which writes the answer and ends the dialog. A position in ComboBase is an
 * index into baseByPosition, so both must be filled in the same order.
 */
#include "database/frm_select_base.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "common/errors.h"
#include "common/twips.h"
#include "database/lib_site.h"
#include "platform/win/session_end.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// Design of the window, in twips.
constexpr QSize kWindowSize{7560, 5895};
constexpr QRect kLabelBase{600, 2700, 900, 360};
constexpr QRect kComboBase{1500, 2640, 5400, 390};
constexpr QRect kTitleLabel{600, 450, 6360, 720};
constexpr QRect kSubtitleLabel{600, 1350, 6360, 540};
constexpr QRect kOkButton{1500, 4650, 2100, 510};
constexpr QRect kCancelButton{3960, 4650, 2100, 510};
// Colours of the design: labels &H00B2EFFF on the background, buttons &H00B19080.
const auto kLabelColour = u"#FFEFB2"_s;
// The design's numbers run blue, green, red from the high byte down, Qt's text red first: B1, 90,
// 80 becomes #8090B1.
const auto kButtonColour = u"#8090B1"_s;
const auto kBackgroundColour = u"#202838"_s;

FrmSelectBase::Answerer& answerer() {
    static FrmSelectBase::Answerer a;
    return a;
}

FrmSelectBase::Look& look() {
    static FrmSelectBase::Look l;
    return l;
}

} // namespace

FrmSelectBase::FrmSelectBase()
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(u"Choix de la base"_s);
    setFixedSize(toPixels(kWindowSize));
    setObjectName(u"FrmSelectBase"_s);
    // The background rule selects by object name, so it must match the name set above; child
    // widgets do not take it.
    setStyleSheet(u"QDialog#FrmSelectBase { background: "_s + kBackgroundColour +
                  u"; } QLabel { color: "_s + kLabelColour +
                  u"; background: transparent; } QPushButton { background: "_s + kButtonColour +
                  u"; }"_s);

    Label[0] = new QLabel(u"Base:"_s, this);
    Label[0]->setGeometry(toPixels(kLabelBase));
    Label[1] = new QLabel(u"Tarvik"_s, this);
    Label[1]->setGeometry(toPixels(kTitleLabel));
    Label[1]->setFont(QFont(u"Arial"_s, 24, QFont::Bold));
    Label[2] = new QLabel(u"Sélectionnez la base"_s, this);
    Label[2]->setGeometry(toPixels(kSubtitleLabel));
    Label[2]->setFont(QFont(u"Arial"_s, 16, QFont::Bold));

    ComboBase = new QComboBox(this);
    ComboBase->setGeometry(toPixels(kComboBase));
    ComboBase->setEditable(false);

    CommandFermer[0] = new QPushButton(u"Valider"_s, this);
    CommandFermer[0]->setGeometry(toPixels(kOkButton));
    CommandFermer[0]->setDefault(true);
    CommandFermer[1] = new QPushButton(u"Abandonner"_s, this);
    CommandFermer[1]->setGeometry(toPixels(kCancelButton));

    connect(CommandFermer[0], &QPushButton::clicked, this, [this] { CommandFermer_Click(0); });
    connect(CommandFermer[1], &QPushButton::clicked, this, [this] { CommandFermer_Click(1); });
    // activated fires on a person's choice, not when code changes the current entry.
    connect(ComboBase, &QComboBox::activated, this, [this] { ComboBase_Click(); });
}

void FrmSelectBase::Form_Load() {
    common::ErrorScope scope(u"FrmSelectBase:Form_Load"_s, -1);
    scope.step([&] {
        if (look()) {
            look()(this, 1);
        }
        // Centred after the look has run, so that a size it changes counts. A 504 by 393 window in
        // a 1920 by 1040 area goes to 959-251 = 708, 519-196 = 323.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    });
}

void FrmSelectBase::setAnswererForTests(Answerer a) {
    answerer() = std::move(a);
}

void FrmSelectBase::setWindowLook(Look l) {
    look() = std::move(l);
}

void FrmSelectBase::showModal(QWidget* owner) {
    Lib_Site::PbINoBase = -1;
    m_closedByButton = false;
    // Once the program is ending nobody chooses: no base.
    if (platform::win::SessionEnd::ending()) {
        return;
    }
    if (answerer()) {
        answerer()(*this);
        return;
    }
    // The flags are passed again because setParent without them would make the dialog a child
    // widget inside its owner.
    if (owner != nullptr) {
        setParent(owner, windowFlags());
    }
    // Connected for this showing alone: left in place, the connection would add up with each call
    // of showModal.
    const QMetaObject::Connection onEnd =
        connect(platform::win::SessionEnd::notifier(), &platform::win::SessionEnd::sessionEnding,
                this, [this] { CommandFermer_Click(1); });
    exec();
    disconnect(onEnd);
}

void FrmSelectBase::CommandFermer_Click(int16_t index) {
    Lib_Site::PbINoBase = -1;
    const int position = ComboBase->currentIndex();
    // With baseByPosition {1, 3}, position 1 gives 3 - 1 = 2. An empty list has position -1, so
    // "Valider" then leaves the answer at -1.
    if (index == 0 && position >= 0 && position < static_cast<int>(baseByPosition.size())) {
        Lib_Site::PbINoBase =
            static_cast<int16_t>(baseByPosition[static_cast<std::size_t>(position)] - 1);
    }
    // Set before done(), so that a close event or a reject() that follows keeps the answer just
    // written.
    m_closedByButton = true;
    done(index == 0 ? Accepted : Rejected);
}

void FrmSelectBase::ComboBase_Click() {
    // The clicked base's label: nothing of it is used afterwards.
    static_cast<void>(ComboBase->currentText());
}

void FrmSelectBase::closeEvent(QCloseEvent* event) {
    if (!m_closedByButton) {
        Lib_Site::PbINoBase = -1;
    }
    QDialog::closeEvent(event);
}

// Escape arrives here. The first call takes the path of "Abandonner"; once an answer is given,
// QDialog's own handling is enough.
void FrmSelectBase::reject() {
    if (!m_closedByButton) {
        CommandFermer_Click(1);
        return;
    }
    QDialog::reject();
}
