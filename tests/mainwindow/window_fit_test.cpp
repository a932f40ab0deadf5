#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <functional>

#include <gtest/gtest.h>

#include "colourpicker/frm_color_picker.h"
#include "common/frm_input_box.h"
#include "common/frm_msg_box.h"
#include "common/lib_main_fichiers.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/lib_public_settings.h"
#include "common/log_lists.h"
#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_ouverture.h"
#include "event_loops.h"
#include "mainwindow/frm_about.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/system_fonts.h"
#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_ftp_test.h"
#include "records/frm_detail_donnees.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "size_unlocked.h"
#include "sound/frm_liste_formats.h"
#include "started_program.h"
#include "tags/frm_tag_mp3.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::SftTabs;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
QT_END_NAMESPACE

namespace {

QString nameOf(const QWidget* w) {
    QString path;
    for (const QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        const QString n = p->objectName().isEmpty()
                              ? QString::fromLatin1(p->metaObject()->className())
                              : p->objectName();
        path = path.isEmpty() ? n : n + u'/' + path;
    }
    return path;
}

QString plain(QString text) {
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // A single "&" marks the access key and is not drawn.
    text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    return text;
}

// The widest line of a caption in the control's font.
int textWidth(const QWidget* w, const QString& text) {
    int widest = 0;
    for (const QString& line : plain(text).split(u'\n')) {
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    }
    return widest;
}

// Whether a control drawn by Qt itself from parts (a list, a combo, a spin box) is looked into:
// its inner parts are Qt's and lie where Qt puts them.
bool looksInside(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) == nullptr &&
           qobject_cast<const QComboBox*>(w) == nullptr &&
           qobject_cast<const QAbstractSpinBox*>(w) == nullptr &&
           qobject_cast<const QMenuBar*>(w) == nullptr &&
           qobject_cast<const QTabBar*>(w) == nullptr &&
           qobject_cast<const platform::controls::FpSpread*>(w) == nullptr;
}

void checkHeader(const QHeaderView* header, const QString& where, QStringList& misfits) {
    if (header == nullptr || !header->isVisible()) {
        return;
    }
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // A header that marks the selection draws the titles of selected sections bold.
    QFont font = header->font();
    font.setBold(header->highlightSections());
    const QFontMetrics metrics(font);
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s) || header->sectionSize(s) == 0) {
            continue;
        }
        const QString title = header->model()->headerData(s, header->orientation()).toString();
        const int needed = metrics.horizontalAdvance(title) + margin;
        if (needed > header->sectionSize(s)) {
            misfits << u"%1: column title \"%2\" needs %3 px, has %4"_s.arg(where, title)
                           .arg(needed)
                           .arg(header->sectionSize(s));
        }
    }
}

// Codes, order numbers and dates (texts without a space) are what tells rows apart: they are
// never cut. Free texts (titles) may be.
void checkCells(const QTableWidget* table, const QString& where, QStringList& misfits) {
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (int c = 0; c < table->columnCount(); ++c) {
        if (table->isColumnHidden(c) || table->columnWidth(c) == 0) {
            continue;
        }
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem* item = table->item(r, c);
            if (item == nullptr || item->text().isEmpty() || item->text().contains(u' ')) {
                continue;
            }
            const int needed = QFontMetrics(item->font()).horizontalAdvance(item->text()) + margin;
            if (needed > table->columnWidth(c)) {
                misfits << u"%1: cell \"%2\" of column %3 needs %4 px, has %5"_s.arg(where)
                               .arg(item->text())
                               .arg(c + 1)
                               .arg(needed)
                               .arg(table->columnWidth(c));
            }
        }
    }
}

void checkCaption(QWidget* w, const QString& where, QStringList& misfits) {
    const auto report = [&](const QString& text, int needed, int has) {
        misfits << u"%1: \"%2\" needs %3 px, has %4"_s.arg(where, plain(text)).arg(needed).arg(has);
    };
    if (auto* check = qobject_cast<QCheckBox*>(w); check != nullptr) {
        // A check box that wraps its caption says how tall it needs to be.
        if (check->hasHeightForWidth()) {
            const int needed = check->heightForWidth(check->width());
            if (needed > check->height()) {
                misfits << u"%1: \"%2\" wrapped needs %3 px of height, has %4"_s
                               .arg(where, plain(check->text()))
                               .arg(needed)
                               .arg(check->height());
            }
        } else if (!check->text().isEmpty() && check->sizeHint().width() > check->width()) {
            report(check->text(), check->sizeHint().width(), check->width());
        }
    } else if (auto* radio = qobject_cast<QRadioButton*>(w); radio != nullptr) {
        if (!radio->text().isEmpty() && radio->sizeHint().width() > radio->width()) {
            report(radio->text(), radio->sizeHint().width(), radio->width());
        }
    } else if (auto* button = qobject_cast<QPushButton*>(w); button != nullptr) {
        const int margin =
            2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                 button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        const int needed = textWidth(button, button->text()) + margin;
        if (!button->text().isEmpty() && needed > button->width()) {
            report(button->text(), needed, button->width());
        }
    } else if (auto* label = qobject_cast<QLabel*>(w); label != nullptr) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) {
            return;
        }
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height()) {
                misfits << u"%1: \"%2\" wrapped needs %3 px of height, has %4"_s
                               .arg(where, plain(label->text()))
                               .arg(needed)
                               .arg(label->height());
            }
        } else {
            const int needed = textWidth(label, label->text()) + 2 * label->margin();
            if (needed > room.width()) {
                report(label->text(), needed, room.width());
            }
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w); group != nullptr) {
        const int needed = textWidth(group, group->title()) + 2 * group->fontMetrics().height();
        if (!group->title().isEmpty() && needed > group->width()) {
            report(group->title(), needed, group->width());
        }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w); tabs != nullptr) {
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            const int needed = textWidth(tabs, tabs->tabText(i)) + space;
            if (tabs->isTabVisible(i) && tabs->tabRect(i).width() < needed) {
                report(tabs->tabText(i), needed, tabs->tabRect(i).width());
            }
        }
    }
    if (auto* view = qobject_cast<QTableView*>(w); view != nullptr) {
        checkHeader(view->horizontalHeader(), where, misfits);
    }
    if (auto* tree = qobject_cast<QTreeView*>(w); tree != nullptr) {
        checkHeader(tree->header(), where, misfits);
    }
    if (auto* table = qobject_cast<QTableWidget*>(w); table != nullptr) {
        checkCells(table, where, misfits);
    }
    // A grid is drawn by its table: its column titles are looked at there.
    if (qobject_cast<platform::controls::FpSpread*>(w) != nullptr) {
        for (auto* table : w->findChildren<QTableWidget*>(Qt::FindDirectChildrenOnly)) {
            checkHeader(table->horizontalHeader(), where, misfits);
        }
    }
}

// Every visible control lies inside its parent's visible area, and its caption fits it.

void checkFit(QWidget* parent, const QString& state, QStringList& misfits) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) {
            continue;
        }
        const QString where = state + u": "_s + nameOf(child);
        // A framed panel's controls stay inside its line.
        const QRect inside = parent->inherits("platform::controls::MyFrame")
                                 ? parent->contentsRect()
                                 : parent->rect();
        // A control left with no area by a smaller window shows nothing that could stick out.
        if (!child->geometry().isEmpty() && !inside.contains(child->geometry())) {
            const QRect g = child->geometry();
            misfits << u"%1: at %2,%3 %4x%5 leaves its parent's %6x%7"_s.arg(where)
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(inside.width())
                           .arg(inside.height());
        }
        checkCaption(child, where, misfits);
        if (looksInside(child)) {
            checkFit(child, state, misfits);
        }
        for (auto* inner : child->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
            if (inner->isVisible()) {
                checkCaption(inner, where, misfits);
            }
        }
    }
}

// Every page of every tab control of the window in turn: `visit` runs once per page shown.
void eachPage(QWidget* window, const std::function<void(const QString&)>& visit,
              const QString& state = QString(), int depth = 0) {
    QList<SftTabs*> tabs;
    for (SftTabs* t : window->findChildren<SftTabs*>()) {
        if (t->isVisible() && t->property("fitVisited").isNull()) {
            tabs << t;
        }
    }
    if (tabs.isEmpty() || depth > 4) {
        visit(state.isEmpty() ? window->objectName() : state);
        return;
    }
    SftTabs* t = tabs.constFirst();
    t->setProperty("fitVisited", true);
    const int current = t->currentIndex();
    for (int i = 0; i < t->count(); ++i) {
        t->setCurrentIndex(i);
        QCoreApplication::processEvents();
        eachPage(window, visit,
                 (state.isEmpty() ? window->objectName() : state) + u" > "_s + t->tabText(i),
                 depth + 1);
        // The tab controls of this page are looked at again on the next page.
        for (SftTabs* inner : window->findChildren<SftTabs*>()) {
            if (inner != t && inner->isAncestorOf(t) == false && t->isAncestorOf(inner)) {
                inner->setProperty("fitVisited", QVariant());
            }
        }
    }
    t->setCurrentIndex(current);
    t->setProperty("fitVisited", QVariant());
}

QStringList misfitsOfEveryPage(QWidget* window) {
    QStringList misfits;
    eachPage(window, [&](const QString& state) { checkFit(window, state, misfits); });
    misfits.removeDuplicates();
    return misfits;
}

// The program started on the demo site with the design fonts, its main window shown.
class WindowFitTest : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        platform::controls::installDesignFonts();
        StartedProgram::SetUp();
        main->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        FrmSetupFTPTest::unload();
        FrmColorPicker::unload();
        FrmInputBox::unload();
        FrmMsgBox::unload();
        FrmAbout::unload();
        FrmListeFormats::unload();
        FrmTagMP3::unload();
        FrmSetup::unload();
        StartedProgram::TearDown();
    }
};

// Whether a control lies wholly inside `window`, through every parent.
bool insideWindow(const QWidget* control, const QWidget* window) {
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    for (const QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (!QRect(p->mapTo(window, QPoint(0, 0)), p->size()).contains(area)) {
            return false;
        }
        if (p == window) {
            break;
        }
    }
    return true;
}

TEST_F(WindowFitTest, MainWindowOnEveryTabAndAfterAnIncident) {
    // An incident shows the blinking label over the bottom of the window.
    main->LabelIncidents->show();
    const QStringList misfits = misfitsOfEveryPage(main);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    EXPECT_TRUE(insideWindow(main->LabelIncidents, main->centralWidget())) << "an incident is seen";
}

// The geometry of every control shown, on every page of the window.
QMap<QString, QRect> placesOnEveryPage(QWidget* window) {
    QMap<QString, QRect> places;
    eachPage(window, [&](const QString& state) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->window() == window) {
                places.insert(state + u": "_s + nameOf(w), w->geometry());
            }
        }
    });
    return places;
}

// The controls that the window and its tab pages hold, outside their parent on any page. (What
// a frame holds is cut with the frame when a smaller window cuts it.)
QStringList pageControlsOutside(QWidget* window, QWidget* area) {
    QStringList outside;
    eachPage(window, [&](const QString& state) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->window() == window && !w->geometry().isEmpty() &&
                (w->parentWidget() == area || SftTabs::pageOwner(w) != nullptr) &&
                !w->parentWidget()->rect().contains(w->geometry())) {
                outside << state + u": "_s + nameOf(w);
            }
        }
    });
    return outside;
}

// A window made smaller keeps the controls of its client area and of its pages inside them,
// made larger it passes the whole check, and back at its own size every control has its own
// place and size again.
void checkResized(QWidget* window, QWidget* area) {
    // The window's border is fixed; its layout still follows its client area (a themed caption
    // leaves a shorter one).
    const testsupport::SizeUnlocked unlocked(window);
    const QSize own = window->size();
    const QMap<QString, QRect> ownPlaces = placesOnEveryPage(window);
    window->resize(own - QSize(60, 80));
    QCoreApplication::processEvents();
    const QStringList outside = pageControlsOutside(window, area);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
    window->resize(own + QSize(16, 10));
    QCoreApplication::processEvents();
    const QStringList misfits = misfitsOfEveryPage(window);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    window->resize(own);
    QCoreApplication::processEvents();
    const QMap<QString, QRect> places = placesOnEveryPage(window);
    ASSERT_EQ(places.keys(), ownPlaces.keys());
    for (auto it = ownPlaces.cbegin(); it != ownPlaces.cend(); ++it) {
        EXPECT_EQ(places.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(WindowFitTest, MainWindowMadeSmallerAndLarger) {
    checkResized(main, main->centralWidget());
}

// "Purger" stays on the incidents page, under the list, at the window's own height and when the
// window is made shorter: the list gives up the height.
TEST_F(WindowFitTest, PurgeStaysReachableWhenTheWindowIsShorter) {
    SftTabs* tabs = main->SftTabsMain;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == u"Incidents"_s) {
            tabs->setCurrentIndex(i);
        }
    }
    QCoreApplication::processEvents();
    QWidget* purge = main->CommandIncidentsPurge[0];
    QWidget* list = main->ListeIncidents[0];
    const testsupport::SizeUnlocked unlocked(main);
    const int fullHeight = main->height();
    for (const int height : {fullHeight, fullHeight * 3 / 4, fullHeight / 2}) {
        SCOPED_TRACE(height);
        main->resize(main->width(), height);
        QCoreApplication::processEvents();
        ASSERT_TRUE(purge->isVisible());
        EXPECT_TRUE(insideWindow(purge, main->centralWidget()));
        EXPECT_LE(list->geometry().bottom(), purge->y()) << "the list stays above the button";
        EXPECT_GT(list->height(), 0);
    }
}

TEST_F(WindowFitTest, TagWindowOnEveryPage) {
    FrmTagMP3* tags = FrmTagMP3::instance();
    tags->show();
    QCoreApplication::processEvents();
    const QStringList misfits = misfitsOfEveryPage(tags);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

TEST_F(WindowFitTest, OptionsOnEveryPage) {
    FrmSetup* options = FrmSetup::instance();
    options->show();
    QCoreApplication::processEvents();
    const QStringList misfits = misfitsOfEveryPage(options);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

TEST_F(WindowFitTest, OptionsMadeSmallerAndLarger) {
    FrmSetup* options = FrmSetup::instance();
    options->show();
    QCoreApplication::processEvents();
    checkResized(options, options);
}

TEST_F(WindowFitTest, AboutBox) {
    FrmAbout::showModeless();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FrmAbout::isLoaded());
    const QStringList misfits = misfitsOfEveryPage(FrmAbout::instance());
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

// The help window of the file-name patterns, as the options window's "..." opens it.
TEST_F(WindowFitTest, HelpWindowOfThePatterns) {
    FrmListeFormats::showOwnedBy(FrmSetup::instance());
    QCoreApplication::processEvents();
    ASSERT_TRUE(FrmListeFormats::isLoaded());
    const QStringList misfits = misfitsOfEveryPage(FrmListeFormats::instance());
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

// "Test FTP" as the options' "..." opens it: the two buttons under the list lie inside it.
TEST_F(WindowFitTest, FtpTestWindow) {
    FrmSetupFTPTest* window = FrmSetupFTPTest::showOver(FrmSetup::instance());
    // A blank server fills the fields and connects nowhere.
    window->TesterCnx(u" "_s, 21, u"user"_s, u"secret"_s, u"/"_s, 0);
    QCoreApplication::processEvents();
    const QStringList misfits = misfitsOfEveryPage(window);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    for (const QWidget* button : {static_cast<QWidget*>(window->CommandTransferer),
                                  static_cast<QWidget*>(window->CommandFermer)}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(insideWindow(button, window)) << button->objectName().toStdString();
    }
}

TEST_F(WindowFitTest, ColourPicker) {
    FrmColorPicker* picker = FrmColorPicker::instance();
    picker->show();
    QCoreApplication::processEvents();
    const QStringList misfits = misfitsOfEveryPage(picker);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

// The program's own boxes, with their design texts, and the standard message box with the
// longest question the program asks.
TEST_F(WindowFitTest, Boxes) {
    FrmInputBox* input = FrmInputBox::instance();
    input->show();
    QCoreApplication::processEvents();
    QStringList misfits = misfitsOfEveryPage(input);
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    FrmInputBox::unload();

    EXPECT_EQ(FrmMsgBox::ChoiceBox(u"Première ligne\nSeconde ligne du message"_s,
                                   {u"Oui"_s, u"Non"_s, u"Annuler"_s}, main, u"Tarvik"_s, -1, -1, 0,
                                   1, 0, 32, true, 0),
              0);
    ASSERT_TRUE(FrmMsgBox::isLoaded());
    misfits = misfitsOfEveryPage(FrmMsgBox::instance());
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    FrmMsgBox::unload();

    // A real standard box: whatever the fixture answers is put back for the test's end.
    testsupport::clearEndedLoops();
    platform::win::setMsgBoxAnswerer({});
    const auto answerAgain = qScopeGuard([this] {
        platform::win::setMsgBoxAnswerer(
            [this](const platform::win::MsgBoxRequest&) { return answer; });
    });
    QStringList boxMisfits;
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || seen) {
            return;
        }
        seen = true;
        boxMisfits = misfitsOfEveryPage(box);
        box->button(QMessageBox::Cancel)->click();
    });
    look.start(5);
    platform::win::MsgBox(u"Voulez-vous enregistrer les changements sur l'émission ?"_s,
                          platform::win::mb::vbYesNoCancel + platform::win::mb::vbQuestion,
                          main->windowTitle(), main);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(boxMisfits.isEmpty()) << boxMisfits.join(u'\n').toStdString();
}

// The windows of a fixed border keep their size whatever is asked of them, and none offers a
// maximise box.
TEST_F(WindowFitTest, FixedWindowsKeepTheirSizeAndHaveNoMaximizeButton) {
    FrmListeFormats::showOwnedBy(FrmSetup::instance());
    FrmAbout::showModeless();
    const QList<QWidget*> windows{main,
                                  FrmSetup::instance(),
                                  FrmTagMP3::instance(),
                                  FrmSetupFTPTest::showOver(FrmSetup::instance()),
                                  FrmListeFormats::instance(),
                                  FrmColorPicker::instance(),
                                  FrmAbout::instance(),
                                  FrmInputBox::instance()};
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QCoreApplication::processEvents();
        const QSize own = window->size();
        EXPECT_EQ(window->minimumSize(), own);
        EXPECT_EQ(window->maximumSize(), own);
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        for (const QSize asked : {own + QSize(120, 90), own - QSize(120, 90)}) {
            window->resize(asked);
            QCoreApplication::processEvents();
            EXPECT_EQ(window->size(), own);
        }
        window->showMaximized();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->size(), own);
        window->showNormal();
        QCoreApplication::processEvents();
    }
}

} // namespace
