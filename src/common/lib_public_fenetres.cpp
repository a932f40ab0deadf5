#include "common/lib_public_fenetres.h"

#include <QApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "common/errors.h"
#include "common/lib_main_doevents.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_chemins.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_libelle.h"
#include "common/lib_public_settings.h"
#include "common/numbers.h"
#include "common/vb_text.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace common {

int twips::nonClientHeight() {
    return Lib_Public::PbLThemesActifs != 0 ? kNonClientHeightThemes : kNonClientHeight;
}

int twips::outerHeight(const QWidget* fenetre) {
    return fromPixels(fenetre->height()) + nonClientHeight();
}

QString tag(const QWidget* fenetre) {
    return fenetre != nullptr ? fenetre->property("Tag").toString() : QString();
}

void setTag(QWidget* fenetre, const QString& valeur) {
    fenetre->setProperty("Tag", valeur);
}

QString windowName(const QWidget* fenetre) {
    return fenetre->objectName().isEmpty() ? QString::fromLatin1(fenetre->metaObject()->className())
                                           : fenetre->objectName();
}

void setTopmost(QWidget* fenetre, bool dessus) {
    if (fenetre->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == dessus) {
        return;
    }
    // Changing a window's flags hides it; a shown window is shown again where it was.
    const bool visible = fenetre->isVisible();
    fenetre->setWindowFlag(Qt::WindowStaysOnTopHint, dessus);
    if (visible) {
        fenetre->show();
    }
}

QWidget* mainWindow() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == u"Frm_Main"_s) {
            return w;
        }
    }
    return nullptr;
}

} // namespace common

namespace Lib_Public {
namespace {

const QString kSectionPositions = u"FrmPos"_s;

QString positionsFile() {
    return NomFichierSettings(u"_Positions"_s, u".Ini"_s);
}

QString keyPrefix(const QWidget* fenetre, const QString& prefixe) {
    const QString p = prefixe.trimmed().isEmpty() ? QString() : prefixe + u'_';
    return p + common::windowName(fenetre);
}

QRect screenOf(const QWidget* fenetre) {
    const QScreen* s = fenetre->screen();
    if (s == nullptr) {
        s = QGuiApplication::primaryScreen();
    }
    return s != nullptr ? s->geometry() : QRect();
}

} // namespace

void PositionFeuille(QWidget* fenetre, const QString& prefixe) {
    common::ErrorScope scope(u"Lib_Public:PositionFeuille"_s, -1);
    if (fenetre == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    const QString fichier = positionsFile();
    const QString cle = keyPrefix(fenetre, prefixe);
    // A value too large for a number is reported and reads as 0.
    const auto lire = [&](const QString& suffixe) {
        const QString texte =
            Lib_Main::LectureIni(fichier, kSectionPositions, cle + suffixe, u"0"_s);
        return scope.step([&] { return common::leadingNumber(texte); }, 0.0);
    };
    double left = lire(u"_Left"_s);
    double top = lire(u"_Top"_s);
    // The corrections work on the twips as stored, before any rounding to whole pixels.
    const double hauteurEcran = common::twips::fromPixels(screenOf(fenetre).height());
    const double hauteur = common::twips::fromPixels(fenetre->frameGeometry().height());
    if (top > hauteurEcran) {
        top = hauteurEcran / 2;
    } else if (top + hauteur < 100) {
        top = 0;
    }
    if (left < -20000) {
        left = 0;
    }
    fenetre->move(common::twips::toPixels(left), common::twips::toPixels(top));
}

void PositionFeuilleSauvegarde(QWidget* fenetre, const QString& prefixe) {
    common::ErrorScope scope(u"Lib_Public:PositionFeuilleSauvegarde"_s, -1);
    if (fenetre == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    const QString fichier = positionsFile();
    const QString cle = keyPrefix(fenetre, prefixe);
    const QPoint p = fenetre->pos();
    static_cast<void>(Lib_Main::EcritureIni(fichier, kSectionPositions, cle + u"_Left"_s,
                                            QString::number(common::twips::fromPixels(p.x()))));
    static_cast<void>(Lib_Main::EcritureIni(fichier, kSectionPositions, cle + u"_Top"_s,
                                            QString::number(common::twips::fromPixels(p.y()))));
}

void AfficherAuDessus(QWidget* fenetre, bool dessus) {
    common::ErrorScope scope(u"Lib_Public:AfficherAuDessus"_s, -1);
    if (fenetre == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    scope.step([&] { common::setTopmost(fenetre, dessus); });
    common::setTag(fenetre, dessus ? u"1"_s : u"0"_s);
}

void AfficherMessageBoxOuInputBox(bool ouverture) {
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it) {
        QWidget* f = *it;
        const QString marque = common::tag(f);
        if (ouverture && marque == u"1"_s && f->isVisible()) {
            AfficherAuDessus(f, false);
            common::setTag(f, u"-1"_s);
        } else if (!ouverture && marque == u"-1"_s) {
            AfficherAuDessus(f, true);
        }
    }
}

int32_t Question(const QString& message, QWidget* fenetre, int32_t style, const QString& titre) {
    Q_UNUSED(fenetre);
    common::ErrorScope scope(u"Lib_Public:Question"_s, -1);
    return scope.step(
        [&] {
            return platform::win::MsgBox(common::trimBlanks(message), style,
                                         common::trimBlanks(titre));
        },
        int32_t{0});
}

void SablierOn(QWidget* fenetre) {
    common::ErrorScope scope(u"Lib_Public:SablierOn"_s, -1);
    if (fenetre == nullptr) {
        scope.report(common::err::ObjectRequired);
    } else {
        fenetre->setCursor(Qt::WaitCursor);
    }
    Lib_Main::DoEvents();
}

void SablierOff(QWidget* fenetre) {
    common::ErrorScope scope(u"Lib_Public:SablierOff"_s, -1);
    if (fenetre == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    fenetre->unsetCursor();
}

void AfficherBarreDeTache(bool afficher) {
    Q_UNUSED(afficher);
}

void AfficherBureau(bool afficher) {
    Q_UNUSED(afficher);
}

void SettingsPointer(std::span<QWidget* const> membres, const QString& infobulle, bool main,
                     int16_t index) {
    const auto count = std::count_if(membres.begin(), membres.end(),
                                     [](const QWidget* w) { return w != nullptr; });
    const qsizetype premier = index == -1 ? 0 : index;
    const qsizetype dernier = index == -1 ? count - 1 : index;
    for (qsizetype i = premier; i <= dernier; ++i) {
        // A member missing from the array is skipped without a report.
        if (i < 0 || i >= std::ssize(membres) || membres[i] == nullptr) {
            continue;
        }
        if (main) {
            membres[i]->setCursor(Qt::PointingHandCursor);
        }
        membres[i]->setToolTip(infobulle);
    }
}

QString SelectionFichier(const QString& fichier, const QString& filtre, QWidget* fenetre,
                         platform::win::FileDialogRequest& dialogue) {
    Q_UNUSED(fenetre);
    common::ErrorScope scope(u"Lib_Public:SelectionFichier"_s, -1);
    return scope.step(
        [&] {
            dialogue.kind = platform::win::FileDialogRequest::Kind::OpenFile;
            dialogue.filter = filtre.isEmpty() ? u"*.*|*.*"_s : filtre;
            dialogue.filterIndex = 1;
            if (!fichier.isEmpty()) {
                EclateRepFicExt(fichier);
                const TRepFicExt morceaux = PbTRepFicExt;
                dialogue.initialFolder = morceaux.Rep;
                const qsizetype p =
                    dialogue.filter.indexOf(morceaux.Ext, 0, Qt::CaseInsensitive) + 1;
                if (p > 0) {
                    // With "description|pattern" pairs, the k-th pattern has 2k - 1 bars before it.
                    const auto n = dialogue.filter.left(p).count(u'|');
                    if (n > 1) {
                        dialogue.filterIndex = static_cast<int>(
                            common::roundHalfEven((static_cast<double>(n) + 1) / 2));
                    }
                }
                dialogue.fileName = morceaux.Fic + morceaux.Ext;
            } else {
                dialogue.initialFolder = PbSDossierLocal[0];
                dialogue.fileName.clear();
            }
            dialogue.title = Libelle(u"Internet"_s, 8, 0);
            const std::optional<QString> choisi =
                platform::win::showFileDialog(dialogue, common::mainWindow());
            if (!choisi) {
                return u"*"_s;
            }
            dialogue.fileName = *choisi;
            return *choisi;
        },
        QString());
}

} // namespace Lib_Public
