/*
 * Shows a fixed-size help window whose labels are built from two constant text tables, a
 * three-column grid on the left and a framed list on the right. showOwnedBy leaves the owner in a
 * static pointer, because the constructor takes no arguments, and the constructor picks it up when
 * instance() creates the window. The button and the title bar's close box both end in unload().
 * Keys pressed here are passed on to the main window's keyboard handling, or to the shared
 * shift-state tracking on release.
 */
#include "sound/frm_liste_formats.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <array>

#include "common/errors.h"
#include "common/key_preview.h"
#include "common/lib_main_systeme.h"
#include "common/lib_public_fenetres.h"
#include "common/twips.h"
#include "look/lib_look.h"
#include "mainwindow/frm_main_access.h"
#include "platform/controls/my_frame.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// The outer size of the window, in twips.
constexpr int kWidth = 10215;
constexpr int kHauteur = 4260;
constexpr double kFontSize = 8.0;

// Every text of the left side with its cell: a bold line spans the three columns and wraps; the
// fields and the examples stand in columns under it.
struct LabelText {
    const char16_t* text;
    int line;
    int column;
    bool bold;
};

// The size must match the number of entries: a missing one would compile and leave an empty entry
// at the end. The last entry must also carry the highest line, since the constructor takes the
// grid's last used row from it.
constexpr std::array<LabelText, 21> kTexts{{
    {u"Le nom du fichier se compose de champ(s) fixe(s) et de champ(s) variant(s)", 0, 0, true},
    {u"Un champ variant est toujours entre < et >", 1, 0, true},
    {u"Un champ variant peut être une date ou l'une des valeurs suivantes:", 2, 0, true},
    {u"<Titre_Emission>", 3, 0, false},
    {u"<Id_Emission>", 3, 1, false},
    {u"<Titre_Article>", 4, 0, false},
    {u"<Id_Article>", 4, 1, false},
    {u"<Ordre_Article>", 5, 0, false},
    {u"<Lib_TK>", 6, 0, false},
    {u"<Lib_Categorie>", 6, 1, false},
    {u"Pour les champs variants date, il faut respecter la notation internationale", 7, 0, true},
    {u"Exemples de champs date", 8, 0, true},
    {u"<yyyy-MM-dd-hh-mm>", 9, 0, false},
    {u"<yyyy-MM-dd-hh>", 9, 1, false},
    {u"<yyyy-MM-dd>", 9, 2, false},
    {u"<yyyyMM>", 10, 0, false},
    {u"<yyyyMMddhh>", 10, 1, false},
    {u"<yyyyMMddhhmm>", 10, 2, false},
    {u"<dd-MM-yyyy>", 11, 0, false},
    {u"<yy-MM-dd>", 11, 1, false},
    {u"<yyyyMMdd>", 11, 2, false},
}};
constexpr int kColumns = 3;
// The fields and the examples stand in from the bold lines.
constexpr int kFieldIndent = 360;

// The lines of the panel "Explications" on the right, from top to bottom.
constexpr std::array<const char16_t*, 8> kExplications{
    u"yyyy: Année sur 4 chiffres (de 2000 à 9999)",
    u"yy: Année sur 2 chiffres (de 00 à 99)",
    u"MM: N° du mois (de 01 à 12)",
    u"dd: N° du jour (de 01 à 31)",
    u"hh: Heures (de 00 à 23)",
    u"mm: Minutes (de 00 à 59)",
    u"Il ne faut pas mettre l'extension du son",
    u"Il faut respecter la casse",
};
// Height of the panel's header strip, in pixels.
constexpr int kFrameHeader = 20;
// In twips like the window's size; toPixels converts it when the button is sized.
constexpr QSize kCloseCommand{1125, 375};

// The owner of the next load.
QPointer<QWidget>& nextOwner() {
    // A QPointer turns null by itself if the owner is destroyed before the load, and the window
    // then opens without an owner instead of with a dangling one.
    static QPointer<QWidget> owner;
    return owner;
}

// A label that shows its text as it stands: a field such as "<Lib_TK>" is no markup.
QLabel* plainLabel(const QString& text, QWidget* parent, bool bold) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (bold) {
        QFont police = label->font();
        police.setBold(true);
        label->setFont(police);
        label->setWordWrap(true);
    }
    return label;
}

} // namespace

// Qt::Window keeps this a window of its own although it may have a parent. Qt::CustomizeWindowHint
// drops the default title-bar parts, so that only the title and the close button named after it
// come back.
FrmListeFormats::FrmListeFormats()
    : QWidget(nextOwner().data(), Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                                      Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint) {
    setObjectName(u"FrmListeFormats"_s);
    setWindowTitle(u"Liste des formats disponibles"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    // The constants give the outer size, while setFixedSize takes the size without the frame, so
    // the frame's share is taken off before the conversion to pixels.
    setFixedSize(toPixels(kWidth - common::twips::kNonClientWidth),
                 toPixels(kHauteur - common::twips::nonClientHeight()));
    common::refuseMaximize(this);

    // Set before any label exists, so that each one takes the 8-point size from its parent on
    // creation; the bold ones start from that font and only change its weight.
    QFont police = font();
    police.setPointSizeF(kFontSize);
    setFont(police);

    auto* gauche = new QGridLayout();
    gauche->setVerticalSpacing(1);
    for (const LabelText& t : kTexts) {
        QLabel* label = plainLabel(QString::fromUtf16(t.text), this, t.bold);
        if (t.bold) {
            gauche->addWidget(label, t.line, 0, 1, kColumns);
        } else {
            // Only the first column is indented, by a quarter of an inch (360 of 1440 twips); the
            // other columns already start at their own grid position.
            label->setIndent(t.column == 0 ? toPixels(kFieldIndent) : 0);
            gauche->addWidget(label, t.line, t.column);
        }
    }
    // The last text stands in row 11, so the empty row 12 takes all spare height and the rows
    // above stay packed at the top.
    gauche->setRowStretch(kTexts.back().line + 1, 1);

    MyFrameExplications = new platform::controls::MyFrame(u"Explications"_s, this);
    MyFrameExplications->setObjectName(u"MyFrameExplications"_s);
    auto* lines = new QVBoxLayout(MyFrameExplications);
    // The top margin comes to 20 + 4 = 24 pixels, which keeps the first line below the frame's
    // header strip.
    lines->setContentsMargins(6, kFrameHeader + 4, 6, 6);
    lines->setSpacing(1);
    for (const char16_t* text : kExplications) {
        lines->addWidget(plainLabel(QString::fromUtf16(text), MyFrameExplications, false));
    }
    CommandFermer = new QPushButton(u"Fermer"_s, this);
    CommandFermer->setObjectName(u"CommandFermer"_s);
    CommandFermer->setFixedSize(toPixels(kCloseCommand));
    auto* right = new QVBoxLayout();
    right->addWidget(MyFrameExplications);
    // The stretch between panel and button absorbs the spare height and holds the button at the
    // bottom.
    right->addStretch(1);
    right->addWidget(CommandFermer, 0, Qt::AlignRight);

    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(6, 6, 6, 6);
    window->addLayout(gauche, 1);
    window->addLayout(right, 0);
    connect(CommandFermer, &QPushButton::clicked, this, &FrmListeFormats::CommandFermer_Click);

    new common::KeyPreview(
        this, [this](int code, int16_t shift) { Form_KeyDown(common::keyCode(code), shift); },
        [this](int code, int16_t shift) { Form_KeyUp(common::keyCode(code), shift); });
}

void FrmListeFormats::showOwnedBy(QWidget* owner) {
    // The owner matters only to the constructor, so a window already loaded keeps the owner it was
    // created with, whatever is passed now.
    if (!isLoaded()) {
        nextOwner() = owner;
    }
    FrmListeFormats* window = instance();
    // Cleared once the constructor has read it, so that a later load by another way does not
    // inherit this owner.
    nextOwner().clear();
    window->show();
    window->raise();
}

void FrmListeFormats::Form_Load() {
    common::ErrorScope scope(u"FrmListeFormats:Form_Load"_s, -1);
    scope.step([&] { Lib_Public::PositionFeuille(this, QString()); });
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
}

void FrmListeFormats::Form_Unload() {
    common::ErrorScope scope(u"FrmListeFormats:Form_Unload"_s, -1);
    // A minimized or maximized window does not stand at its normal place, so the position saved
    // earlier is kept.
    if (!isMinimized() && !isMaximized()) {
        scope.step([&] { Lib_Public::PositionFeuilleSauvegarde(this, QString()); });
    }
}

void FrmListeFormats::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void FrmListeFormats::CommandFermer_Click() {
    unload();
}

void FrmListeFormats::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
    common::ErrorScope scope(u"FrmListeFormats:Form_KeyDown"_s, -1);
    // Without a main window there is nothing to handle the key, and it is dropped.
    if (!mainwindow::mainWindowLoaded()) {
        return;
    }
    // GestionClavier takes both variables, but their values are not read after the call.
    int16_t usedKeys = 0;
    bool send = false;
    scope.step([&] { mainwindow::GestionClavier(KeyCode, Shift, usedKeys, send); });
}

void FrmListeFormats::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    Q_UNUSED(KeyCode);
    Lib_Main::TouchesEnfoncees(Shift);
}
