#include "sound/frm_liste_formats.h"

#include <QCloseEvent>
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
#include "mainwindow/frm_main.h"
#include "platform/controls/my_frame.h"

using namespace Qt::StringLiterals;

namespace {

using common::twips::toPixels;

// Design of the window, in twips: the outer size, then each text at its top left corner.
constexpr int kLargeur = 10215;
constexpr int kHauteur = 4260;

struct Texte {
    const char16_t* texte;
    QPoint position;
    bool gras;
};

constexpr std::array<Texte, 21> kTextes{{
    {u"Le nom du fichier se compose de champ(s) fixe(s) et de champ(s) variant(s)",
     {120, 120},
     true},
    {u"Un champ variant est toujours entre < et >", {120, 360}, true},
    {u"Un champ variant peut être une date ou l'une des valeurs suivantes:", {120, 600}, true},
    {u"<Titre_Emission>", {480, 900}, false},
    {u"<Id_Emission>", {2520, 900}, false},
    {u"<Titre_Article>", {480, 1140}, false},
    {u"<Id_Article>", {2520, 1140}, false},
    {u"<Ordre_Article>", {480, 1380}, false},
    {u"<Lib_TK>", {480, 1620}, false},
    {u"<Lib_Categorie>", {2520, 1620}, false},
    {u"Pour les champs variants date, il faut respecter la notation internationale",
     {120, 1980},
     true},
    {u"Exemples de champs date", {120, 2280}, true},
    {u"<yyyy-MM-dd-hh-mm>", {480, 2580}, false},
    {u"<yyyy-MM-dd-hh>", {2400, 2580}, false},
    {u"<yyyy-MM-dd>", {4320, 2580}, false},
    {u"<yyyyMM>", {480, 2820}, false},
    {u"<yyyyMMddhh>", {2400, 2820}, false},
    {u"<yyyyMMddhhmm>", {4320, 2820}, false},
    {u"<dd-MM-yyyy>", {480, 3060}, false},
    {u"<yy-MM-dd>", {2400, 3060}, false},
    {u"<yyyyMMdd>", {4320, 3060}, false},
}};

// The panel "Explications" on the right and its lines, from its top left corner.
constexpr QRect kMyFrameExplications{6360, 120, 3645, 3000};
constexpr int kExplicationGauche = 120;
constexpr int kExplicationHaut = 420;
constexpr int kExplicationPas = 300;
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
constexpr QRect kCommandFermer{8880, 3300, 1125, 375};

// The owner of the next load.
QPointer<QWidget>& nextOwner() {
    static QPointer<QWidget> owner;
    return owner;
}

// A label that shows its text as it stands: a field such as "<Lib_TK>" is no markup.
QLabel* plainLabel(const QString& texte, QWidget* parent, QPoint positionTwips, bool gras) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(texte);
    if (gras) {
        QFont police = label->font();
        police.setBold(true);
        label->setFont(police);
    }
    label->move(toPixels(positionTwips));
    label->adjustSize();
    return label;
}

} // namespace

FrmListeFormats::FrmListeFormats()
    : QWidget(nextOwner().data(), Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                                      Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint) {
    setObjectName(u"FrmListeFormats"_s);
    setWindowTitle(u"Liste des formats disponibles"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    setFixedSize(toPixels(kLargeur - common::twips::kNonClientWidth),
                 toPixels(kHauteur - common::twips::nonClientHeight()));

    for (const Texte& t : kTextes) {
        plainLabel(QString::fromUtf16(t.texte), this, t.position, t.gras);
    }
    MyFrameExplications = new platform::controls::MyFrame(u"Explications"_s, this);
    MyFrameExplications->setObjectName(u"MyFrameExplications"_s);
    MyFrameExplications->setGeometry(toPixels(kMyFrameExplications));
    for (std::size_t i = 0; i < kExplications.size(); ++i) {
        plainLabel(QString::fromUtf16(kExplications[i]), MyFrameExplications,
                   {kExplicationGauche, kExplicationHaut + static_cast<int>(i) * kExplicationPas},
                   false);
    }
    CommandFermer = new QPushButton(u"Fermer"_s, this);
    CommandFermer->setObjectName(u"CommandFermer"_s);
    CommandFermer->setGeometry(toPixels(kCommandFermer));
    connect(CommandFermer, &QPushButton::clicked, this, &FrmListeFormats::CommandFermer_Click);

    new common::KeyPreview(
        this, [this](int code, int16_t shift) { Form_KeyDown(common::keyCode(code), shift); },
        [this](int code, int16_t shift) { Form_KeyUp(common::keyCode(code), shift); });
}

void FrmListeFormats::showOwnedBy(QWidget* owner) {
    if (!isLoaded()) {
        nextOwner() = owner;
    }
    FrmListeFormats* fenetre = instance();
    nextOwner().clear();
    fenetre->show();
    fenetre->raise();
}

void FrmListeFormats::Form_Load() {
    common::ErrorScope scope(u"FrmListeFormats:Form_Load"_s, -1);
    scope.step([&] { Lib_Public::PositionFeuille(this, QString()); });
    scope.step([&] { Lib_Look::LookFenetre(this, 1); });
}

void FrmListeFormats::Form_Unload() {
    common::ErrorScope scope(u"FrmListeFormats:Form_Unload"_s, -1);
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
    if (!Frm_Main::isLoaded()) {
        return;
    }
    int16_t touchesUtilisees = 0;
    bool envoi = false;
    scope.step(
        [&] { Frm_Main::instance()->GestionClavier(KeyCode, Shift, touchesUtilisees, envoi); });
}

void FrmListeFormats::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    Q_UNUSED(KeyCode);
    Lib_Main::TouchesEnfoncees(Shift);
}
