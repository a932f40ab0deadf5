/*
 * Keeps window positions in an INI file, manages which windows stay on top, and wraps the pointer,
 * tooltip, message box and open-file dialog calls. Positions are held in twips under keys built
 * from the window's name, so saving and restoring must use the same prefix. The topmost state
 * travels in each window's "Tag" property: it is suspended while a box is open and brought back
 * when the box closes, so the opening and closing calls go in pairs. Failures in the Lib_Public
 * functions that open an error scope go through that scope, most of them with a neutral result.
 */
#include "common/lib_public_fenetres.h"

#include <QApplication>
#include <QEvent>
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
#include "common/window_place.h"
#include "platform/win/msgbox.h"

using namespace Qt::StringLiterals;

namespace common {

// The theme flag is read at each call, so the height follows a later change: 495 twips when it is
// not 0, otherwise 360.
int twips::nonClientHeight() {
    return Lib_Public::PbLThemesActifs != 0 ? kNonClientHeightThemes : kNonClientHeight;
}

int twips::outerHeight(const QWidget* window) {
    return fromPixels(window->height()) + nonClientHeight();
}

// A null window reads as an empty tag, the same as a window that was never marked; setTag has no
// such check and needs a real window.
QString tag(const QWidget* window) {
    return window != nullptr ? window->property("Tag").toString() : QString();
}

void setTag(QWidget* window, const QString& value) {
    window->setProperty("Tag", value);
}

// The result becomes part of the INI keys, so changing a window's object name makes it lose its
// saved position. Two windows of one class without object names share one entry.
QString windowName(const QWidget* window) {
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

void setTopmost(QWidget* window, bool onTop) {
    // Leaving early when nothing changes spares a visible window the hide and show that a flag
    // change brings.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        return;
    }
    // Changing a window's flags hides it; a shown window is shown again where it was.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        window->show();
    }
}

namespace {

// Watches one window for state changes and takes the maximised and full-screen flags off again.
// The correction raises a state change of its own, which finds neither flag set and so ends the
// cycle.
class MaximizeRefusal : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
            if ((window->windowState() & grown) != 0) {
                // Undone once the state change is over: the window system is still applying it.
                QMetaObject::invokeMethod(
                    window,
                    [window, grown] { window->setWindowState(window->windowState() & ~grown); },
                    Qt::QueuedConnection);
            }
        }
        // The event is only observed: returning true would keep the window from handling its own
        // state change.
        return false;
    }
};

} // namespace

void refuseMaximize(QWidget* window) {
    // The window is the filter's parent, so the filter is destroyed with it. Each call adds
    // another filter, so one call per window is enough.
    window->installEventFilter(new MaximizeRefusal(window));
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

// A blank prefix is dropped, any other is used untrimmed: "A" with window "Frm_Main" gives
// "A_Frm_Main", to which the callers add "_Left" or "_Top".
QString keyPrefix(const QWidget* window, const QString& prefix) {
    const QString p = prefix.trimmed().isEmpty() ? QString() : prefix + u'_';
    return p + common::windowName(window);
}

QRect screenOf(const QWidget* window) {
    const QScreen* s = window->screen();
    if (s == nullptr) {
        s = QGuiApplication::primaryScreen();
    }
    // With no screen at all the rectangle is empty and its height is 0.
    return s != nullptr ? s->geometry() : QRect();
}

} // namespace

void restoreOrCenterPosition(QWidget* window, const QString& prefix) {
    // Runs before the null test so that PositionFeuille reports a missing window.
    PositionFeuille(window, prefix);
    if (window == nullptr) {
        return;
    }
    const QString file = positionsFile();
    const QString key = keyPrefix(window, prefix);
    // An empty default tells a missing key from a stored "0"; either key alone counts as a saved
    // position.
    const bool saved =
        !Lib_Main::LectureIni(file, kSectionPositions, key + u"_Left"_s, QString()).isEmpty() ||
        !Lib_Main::LectureIni(file, kSectionPositions, key + u"_Top"_s, QString()).isEmpty();
    if (!saved) {
        common::centerAtFirstShow(window);
    }
}

void PositionFeuille(QWidget* window, const QString& prefix) {
    common::ErrorScope scope(u"Lib_Public:PositionFeuille"_s, -1);
    if (window == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    const QString file = positionsFile();
    const QString key = keyPrefix(window, prefix);
    // A value too large for a number is reported and reads as 0.
    const auto lire = [&](const QString& suffix) {
        const QString text = Lib_Main::LectureIni(file, kSectionPositions, key + suffix, u"0"_s);
        return scope.step([&] { return common::leadingNumber(text); }, 0.0);
    };
    double left = lire(u"_Left"_s);
    double top = lire(u"_Top"_s);
    // The corrections work on the twips as stored, before any rounding to whole pixels.
    const double screenHeight = common::twips::fromPixels(screenOf(window).height());
    const double hauteur = common::twips::fromPixels(window->frameGeometry().height());
    // On a screen 16200 twips high, a stored top of 20000 becomes 8100. A window 4000 high stored
    // at -5000 would end at -1000, below the limit of 100, and goes to 0.
    if (top > screenHeight) {
        top = screenHeight / 2;
    } else if (top + hauteur < 100) {
        top = 0;
    }
    // Moderately negative values are kept, so a left of -15000 stays as stored.
    if (left < -20000) {
        left = 0;
    }
    window->move(common::twips::toPixels(left), common::twips::toPixels(top));
}

void PositionFeuilleSauvegarde(QWidget* window, const QString& prefix) {
    common::ErrorScope scope(u"Lib_Public:PositionFeuilleSauvegarde"_s, -1);
    if (window == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    const QString file = positionsFile();
    const QString key = keyPrefix(window, prefix);
    // pos() includes the window frame, as move() does in PositionFeuille, so saving and restoring
    // do not shift the window by its borders.
    const QPoint p = window->pos();
    static_cast<void>(Lib_Main::EcritureIni(file, kSectionPositions, key + u"_Left"_s,
                                            QString::number(common::twips::fromPixels(p.x()))));
    static_cast<void>(Lib_Main::EcritureIni(file, kSectionPositions, key + u"_Top"_s,
                                            QString::number(common::twips::fromPixels(p.y()))));
}

void AfficherAuDessus(QWidget* window, bool onTop) {
    common::ErrorScope scope(u"Lib_Public:AfficherAuDessus"_s, -1);
    if (window == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    scope.step([&] { common::setTopmost(window, onTop); });
    common::setTag(window, onTop ? u"1"_s : u"0"_s);
}

void AfficherMessageBoxOuInputBox(bool opening) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The list is a copy, so changing window flags inside the loop does not disturb the iteration.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* f = *it;
        const QString mark = common::tag(f);
        if (opening && mark == u"1"_s && f->isVisible()) {
            AfficherAuDessus(f, false);
            // Must follow AfficherAuDessus, which has just written "0"; without the "-1" the
            // closing call would not find this window.
            common::setTag(f, u"-1"_s);
        } else if (!opening && mark == u"-1"_s) {
            // Also sets the tag back to "1", ready for the next box.
            AfficherAuDessus(f, true);
        }
    }
}

int32_t Question(const QString& message, QWidget* window, int32_t style, const QString& title) {
    common::ErrorScope scope(u"Lib_Public:Question"_s, -1);
    // The caller's window owns the box, which opens on it: the active window may be none (no
    // window manager, or a box that has just closed).
    return scope.step(
        [&] {
            return platform::win::MsgBox(common::trimBlanks(message), style,
                                         common::trimBlanks(title), window);
        },
        int32_t{0});
}

void SablierOn(QWidget* window) {
    common::ErrorScope scope(u"Lib_Public:SablierOn"_s, -1);
    if (window == nullptr) {
        scope.report(common::err::ObjectRequired);
    } else {
        window->setCursor(Qt::WaitCursor);
    }
    // Runs for a null window too, after the report.
    Lib_Main::DoEvents();
}

void SablierOff(QWidget* window) {
    common::ErrorScope scope(u"Lib_Public:SablierOff"_s, -1);
    if (window == nullptr) {
        scope.report(common::err::ObjectRequired);
        return;
    }
    window->unsetCursor();
}

void AfficherBarreDeTache(bool show) {
    Q_UNUSED(show);
}

void AfficherBureau(bool show) {
    Q_UNUSED(show);
}

void SettingsPointer(std::span<QWidget* const> members, const QString& infobulle, bool main,
                     int16_t index) {
    // Counts the members that are not null. Four members and index -1 give the range 0 to 3, index
    // 2 gives just 2 to 2, and an empty array gives 0 to -1, so the loop does not run.
    const auto count = std::count_if(members.begin(), members.end(),
                                     [](const QWidget* w) { return w != nullptr; });
    const qsizetype first = index == -1 ? 0 : index;
    const qsizetype last = index == -1 ? count - 1 : index;
    for (qsizetype i = first; i <= last; ++i) {
        // A member missing from the array is skipped without a report.
        if (i < 0 || i >= std::ssize(members) || members[i] == nullptr) {
            continue;
        }
        if (main) {
            members[i]->setCursor(Qt::PointingHandCursor);
        }
        members[i]->setToolTip(infobulle);
    }
}

QString SelectionFichier(const QString& file, const QString& filter, QWidget* window,
                         platform::win::FileDialogRequest& dialogue) {
    Q_UNUSED(window);
    common::ErrorScope scope(u"Lib_Public:SelectionFichier"_s, -1);
    return scope.step(
        [&] {
            dialogue.kind = platform::win::FileDialogRequest::Kind::OpenFile;
            // The default is one "description|pattern" pair that matches all files.
            dialogue.filter = filter.isEmpty() ? u"*.*|*.*"_s : filter;
            dialogue.filterIndex = 1;
            if (!file.isEmpty()) {
                EclateRepFicExt(file);
                // EclateRepFicExt leaves its result in the shared PbTRepFicExt; the copy keeps the
                // parts steady for the lines below.
                const TRepFicExt parts = PbTRepFicExt;
                dialogue.initialFolder = parts.Rep;
                // The + 1 makes the position one-based, so 0 means that the extension is not in
                // the filter and index 1 stays.
                const qsizetype p = dialogue.filter.indexOf(parts.Ext, 0, Qt::CaseInsensitive) + 1;
                if (p > 0) {
                    // With "description|pattern" pairs, the k-th pattern has 2k - 1 bars before it.
                    const auto n = dialogue.filter.left(p).count(u'|');
                    if (n > 1) {
                        // For "Wave|*.wav|Mpeg|*.mp3" and ".mp3", three bars come before the match
                        // and (3 + 1) / 2 selects pair 2. With no bar or one bar the match is in
                        // the first pair.
                        dialogue.filterIndex = static_cast<int>(
                            common::roundHalfEven((static_cast<double>(n) + 1) / 2));
                    }
                }
                dialogue.fileName = parts.Fic + parts.Ext;
            } else {
                dialogue.initialFolder = PbSDossierLocal[0];
                dialogue.fileName.clear();
            }
            dialogue.title = Libelle(u"Internet"_s, 8, 0);
            const std::optional<QString> chosen =
                platform::win::showFileDialog(dialogue, common::mainWindow());
            if (!chosen) {
                // Leaves before fileName is updated, so after a cancel the request still holds the
                // name it was opened with.
                return u"*"_s;
            }
            dialogue.fileName = *chosen;
            return *chosen;
        },
        QString());
}

} // namespace Lib_Public
