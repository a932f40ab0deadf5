#include "sound/frm_liste_formats.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

// TODO(sound): the explanations and examples of the date fields.
FrmListeFormats::FrmListeFormats()
    : QWidget(nullptr, Qt::Window) {
    setObjectName(u"FrmListeFormats"_s);
    setWindowTitle(u"Liste des formats disponibles"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        u"<Lib_TK>\n<Lib_Categorie>\n<Id_Emission>\n<Titre_Emission>\n<Id_Article>\n"
        "<Titre_Article>\n<Ordre_Article>\n<yyyymmdd>, <hhnnss>... : date et heure"_s,
        this));
    CommandFermer = new QPushButton(u"Fermer"_s, this);
    CommandFermer->setObjectName(u"CommandFermer"_s);
    layout->addWidget(CommandFermer);
    connect(CommandFermer, &QPushButton::clicked, this, &QWidget::close);
}

void FrmListeFormats::showOwnedBy(QWidget* owner) {
    FrmListeFormats* fenetre = instance();
    fenetre->winId();
    owner->winId();
    fenetre->windowHandle()->setTransientParent(owner->windowHandle());
    fenetre->show();
    fenetre->raise();
}
