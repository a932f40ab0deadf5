#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <csignal>
#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "event_loops.h"
#include "file_dialog_probe.h"
#include "outside_tool.h"
#include "platform/win/box_owner.h"
#include "platform/win/msgbox.h"
#include "platform/win/session_end.h"
#include "test_site.h"
#include "typed_file_dialog.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

class MsgBoxTest : public testsupport::TestSiteFixture {
protected:
    // Shows a real box (no answerer), lets `act` work on it once it is open, and returns the
    // answer. `stayed` tells whether the box was still open after `act`; if so, `fallback` is
    // pressed to end it.
    static int32_t showAndAct(int32_t buttons, const std::function<void(QMessageBox*)>& act,
                              QMessageBox::StandardButton fallback, bool& stayed,
                              QWidget* owner = nullptr) {
        stayed = false;
        // A timer of this call only: it can never fire in a later test.
        QTimer opened;
        opened.setSingleShot(true);
        QObject::connect(&opened, &QTimer::timeout, [&] {
            QPointer<QMessageBox> box =
                qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_FALSE(box.isNull());
            act(box);
            QCoreApplication::processEvents();
            stayed = !box.isNull() && box->isVisible();
            if (stayed) {
                box->button(fallback)->click();
            }
        });
        opened.start(0);
        return platform::win::MsgBox(u"Question"_s, buttons, u"Titre"_s, owner);
    }
};

void pressEscape(QMessageBox* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

void closeBox(QMessageBox* box) {
    box->close();
}

// The file dialog's detail list once a thread of the dialog listed `rows` entries in it, else
// null; a dialog without one fails the test and is closed.
const QTreeView* listedDetails(QFileDialog* dialog, int rows) {
    const auto* details = dialog->findChild<QTreeView*>(u"treeView"_s);
    if (details == nullptr) {
        ADD_FAILURE() << "the file dialog shows no detail list";
        dialog->reject();
        return nullptr;
    }
    return details->model()->rowCount(details->rootIndex()) >= rows ? details : nullptr;
}

// The box of a background road that is open: it is not modal, so found by its title.
QMessageBox* openRequestBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box != nullptr && box->isVisible() &&
            box->windowTitle().startsWith(u"Demande de publication"_s)) {
            return box;
        }
    }
    return nullptr;
}

bool pumpUntilShown(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::pumpUntil(done, timeoutMs);
}

// Under a real display the keys go in as a person's do: through the X server, to the window
// that has the keyboard.
bool underX() {
    return QGuiApplication::platformName() == u"xcb"_s;
}
void typeAsAPerson(const QStringList& xdotoolArguments) {
    testsupport::runTool(u"xdotool"_s, xdotoolArguments);
}

// The call layer's box for a record file that another station holds, as a request raises it.
int32_t lockedFileBoxOfARequest(const std::function<void(QMessageBox*)>& whileOpen) {
    const platform::win::RoadBoxes road(u"Demande de publication"_s);
    QTimer open;
    open.setSingleShot(true);
    QObject::connect(&open, &QTimer::timeout, [&] {
        QMessageBox* box = openRequestBox();
        ASSERT_NE(box, nullptr);
        whileOpen(box);
    });
    open.start(0);
    return platform::win::MsgBox(u"Err:85 VediA44.bt6 (File locked)"_s,
                                 mb::vbAbortRetryIgnore + mb::vbCritical,
                                 u"Lib_Data_Pervasive:BTRieve"_s);
}

// A person's window with the field they type an episode's title in, active with the keyboard.
struct PersonsWindow {
    PersonsWindow() {
        window.setGeometry(150, 120, 500, 300);
        title = new QLineEdit(&window);
        title->setGeometry(20, 20, 300, 30);
        QObject::connect(title, &QLineEdit::returnPressed, [this] { ++returns; });
        window.show();
        window.activateWindow();
        title->setFocus();
        platform::win::setMainBoxOwner(&window);
    }
    ~PersonsWindow() { platform::win::resetMsgBoxOwner(); }
    PersonsWindow(const PersonsWindow&) = delete;
    PersonsWindow& operator=(const PersonsWindow&) = delete;

    QWidget window;
    QLineEdit* title = nullptr;
    int returns = 0;
};

// What a request's box must be for the person who works meanwhile: shown without taking the
// keyboard, stopping none of their windows, and "Abandonner", which ends the program, not the
// button that Return presses.
void expectLeavesTheKeyboard(const QMessageBox* box) {
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), u"Réessayer"_s);
}

} // namespace

// Escape and the close box answer Cancel where there is one, else OK where there is one, else
// nothing: Abort in particular is never answered by them.
TEST_F(MsgBoxTest, EscapeAndCloseBoxFollowTheStandardBox) {
    struct Case {
        const char* name;
        int32_t buttons;
        int32_t answer; // 0: no answer, the box stays
        QMessageBox::StandardButton fallback;
        int32_t fallbackAnswer;
    };
    const Case cases[] = {
        {"OK", mb::vbOKOnly, mb::vbOK, QMessageBox::Ok, mb::vbOK},
        {"OK, Cancel", mb::vbOKCancel, mb::vbCancel, QMessageBox::Ok, mb::vbOK},
        {"Yes, No", mb::vbYesNo + mb::vbQuestion, 0, QMessageBox::Yes, mb::vbYes},
        {"Abort, Retry, Ignore", mb::vbAbortRetryIgnore + mb::vbCritical, 0, QMessageBox::Retry,
         mb::vbRetry},
        {"Retry, Cancel", mb::vbRetryCancel, mb::vbCancel, QMessageBox::Retry, mb::vbRetry},
        {"Yes, No, Cancel", mb::vbYesNoCancel, mb::vbCancel, QMessageBox::Yes, mb::vbYes},
    };
    for (const Case& c : cases) {
        for (const auto& [how, act] :
             {std::pair{"Escape", &pressEscape}, std::pair{"close box", &closeBox}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            bool stayed = false;
            const int32_t answer = showAndAct(c.buttons, act, c.fallback, stayed);
            if (c.answer == 0) {
                EXPECT_TRUE(stayed);
                EXPECT_EQ(answer, c.fallbackAnswer);
            } else {
                EXPECT_FALSE(stayed);
                EXPECT_EQ(answer, c.answer);
            }
        }
    }
}

// A box raised without an owner (from a menu, the quit question) sits on the window the user
// works in, even when that window lies far from the middle of the screen.
TEST_F(MsgBoxTest, BoxWithoutOwnerIsCentredOnTheActiveWindow) {
    QWidget window;
    window.setGeometry(10, 10, 300, 200);
    window.show();
    window.activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != &window; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(QApplication::activeWindow(), &window);

    bool stayed = false;
    QRect boxFrame;
    showAndAct(
        mb::vbOKOnly,
        [&](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), &window);
            boxFrame = box->frameGeometry();
        },
        QMessageBox::Ok, stayed);
    const QRect owner = window.frameGeometry();
    EXPECT_TRUE(owner.contains(boxFrame.center()))
        << "box centre " << boxFrame.center().x() << "," << boxFrame.center().y();
    EXPECT_LE((boxFrame.center() - owner.center()).manhattanLength(), 4);
}

// A box whose owner is closed but still loaded (hidden where it was) opens on the main window
// while that is shown; a shown owner keeps its box, and with nothing shown the owner keeps it.
TEST_F(MsgBoxTest, ABoxOfAHiddenWindowOpensOnTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(420, 300, 360, 260);
    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    platform::win::setMainBoxOwner(&mainWindow);
    const struct {
        const char* name;
        bool mainShown;
        bool ownerShown;
        QWidget* expected;
    } kCases[] = {
        {"owner hidden, main shown", true, false, &mainWindow},
        {"owner shown, main shown", true, true, &owner},
        {"owner hidden, main hidden", false, false, &owner},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        mainWindow.setVisible(c.mainShown);
        // Shown once, then hidden: a window closed by its user.
        owner.show();
        owner.setVisible(c.ownerShown);
        QCoreApplication::processEvents();
        QWidget* parent = nullptr;
        QRect boxFrame;
        bool stayed = false;
        showAndAct(
            mb::vbOKOnly,
            [&](QMessageBox* box) {
                parent = box->parentWidget();
                boxFrame = box->frameGeometry();
            },
            QMessageBox::Ok, stayed, &owner);
        EXPECT_EQ(parent, c.expected);
        if (c.expected->isVisible()) {
            EXPECT_LE((boxFrame.center() - c.expected->frameGeometry().center()).manhattanLength(),
                      4)
                << "box centre " << boxFrame.center().x() << "," << boxFrame.center().y();
        }
    }
}

// Where a road's box goes beside a box of the person's: where it is when it covers none; else
// below, right, above or left of the newest, the first side with the room; else down and right of
// it, so that its title and a corner show.
TEST(RoadBoxPlace, ABoxNeverCoversThePersonsBox) {
    const QRect room(0, 0, 800, 600);
    const QSize size(300, 120);
    const struct Case {
        const char* name;
        QRect person;
        QPoint from;
        QPoint expected;
    } kCases[] = {
        {"apart already", {0, 0, 300, 120}, {400, 300}, {400, 300}},
        {"on it, room below", {250, 200, 300, 120}, {250, 200}, {250, 330}},
        {"near the bottom, room to the right", {100, 400, 300, 150}, {100, 400}, {410, 400}},
        {"bottom right corner, room above", {490, 400, 310, 200}, {490, 400}, {490, 270}},
        {"a box as large as the screen", {0, 0, 800, 600}, {250, 240}, {40, 40}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QPoint at = platform::win::placedApart(QRect(c.from, size), {c.person}, room, 40);
        EXPECT_EQ(at, c.expected) << at.x() << "," << at.y();
        EXPECT_TRUE(room.contains(QRect(at, size)));
    }
    // Several boxes of the person's: it covers none of them.
    const QList<QRect> two{{250, 0, 300, 300}, {250, 200, 300, 120}};
    const QPoint at = platform::win::placedApart(QRect({250, 200}, size), two, room, 40);
    for (const QRect& other : two) {
        EXPECT_FALSE(other.intersects(QRect(at, size))) << at.x() << "," << at.y();
    }
}

// A question of the person's is open on the main window; a background road raises its own box
// from that question's loop: the road's box says whose it is in its title, belongs to the main
// window and not to the person's box, and covers none of it. A box that a handler raises in the
// road's box's own loop (the person's click) is the person's again.
TEST_F(MsgBoxTest, ARoadsBoxStandsApartFromThePersonsOpenBoxAndSaysWhoseItIs) {
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 400, 300);
    mainWindow.show();
    platform::win::setMainBoxOwner(&mainWindow);
    const QString kPersons = u"Voulez-vous supprimer cet épisode ?"_s;
    const QString kRoads = u"Fichier spécifique non renseigné"_s;
    QPointer<QMessageBox> persons;
    QPointer<QMessageBox> roads;
    QString nestedTitle;
    QString roadsTitle;
    QString roadsText;
    const QWidget* roadsOwner = nullptr;
    QTimer roadStarts;
    roadStarts.setSingleShot(true);
    QObject::connect(&roadStarts, &QTimer::timeout, [&] {
        persons = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_FALSE(persons.isNull());
        const platform::win::RoadBoxes road(u"Demande de publication"_s);
        QTimer inRoadsBox;
        inRoadsBox.setSingleShot(true);
        QObject::connect(&inRoadsBox, &QTimer::timeout, [&] {
            roads = openRequestBox();
            ASSERT_FALSE(roads.isNull());
            QTimer nested;
            nested.setSingleShot(true);
            QObject::connect(&nested, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                nestedTitle = box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            });
            nested.start(0);
            platform::win::MsgBox(u"Une autre question"_s, mb::vbOKOnly, u"Titre"_s);
            // Looked at while both are open.
            ASSERT_FALSE(persons.isNull());
            EXPECT_FALSE(roads->frameGeometry().intersects(persons->frameGeometry()))
                << "road's box " << roads->frameGeometry().x() << "," << roads->frameGeometry().y()
                << ", the person's " << persons->frameGeometry().x() << ","
                << persons->frameGeometry().y();
            EXPECT_TRUE(persons->isVisible());
            roadsTitle = roads->windowTitle();
            roadsText = roads->text();
            roadsOwner = roads->parentWidget();
            roads->button(QMessageBox::Ok)->click();
        });
        inRoadsBox.start(0);
        EXPECT_EQ(platform::win::MsgBox(kRoads, mb::vbCritical, u"Feedmill"_s), mb::vbOK);
        persons->button(QMessageBox::No)->click();
    });
    roadStarts.start(0);
    EXPECT_EQ(
        platform::win::MsgBox(kPersons, mb::vbYesNo + mb::vbQuestion, u"Feedmill"_s, &mainWindow),
        mb::vbNo);
    EXPECT_EQ(roadsTitle, u"Demande de publication - Feedmill"_s);
    EXPECT_EQ(roadsText, kRoads);
    EXPECT_EQ(roadsOwner, &mainWindow) << "never a child of the person's box";
    EXPECT_EQ(nestedTitle, u"Titre"_s) << "a box raised in the road's box's loop is the person's";
    platform::win::resetMsgBoxOwner();
}

// At the end of the program an open box closes without an answer, and no further box shows.
TEST_F(MsgBoxTest, SessionEndClosesTheBoxWithoutAnAnswer) {
    bool stayed = true;
    const int32_t answer = showAndAct(
        mb::vbAbortRetryIgnore + mb::vbCritical,
        [](QMessageBox*) { platform::win::SessionEnd::requestEnd(SIGTERM); }, QMessageBox::Abort,
        stayed);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(answer, platform::win::kNoAnswer);

    // Were a box shown, this would answer it and fail the test; it dies with the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a box was shown";
            box->button(QMessageBox::Yes)->click();
        }
    });
    guard.start(0);
    EXPECT_EQ(platform::win::MsgBox(u"Encore ?"_s, mb::vbYesNo, u"Titre"_s),
              platform::win::kNoAnswer);
}

// Both real dialogs open on the requested filter, folder and name.
TEST_F(MsgBoxTest, RealFileDialogsShowTheRequestedFilterAndName) {
    QDir().mkpath(site.native(u"C:\\Exports"_s));
    using Kind = platform::win::FileDialogRequest::Kind;
    for (const Kind kind : {Kind::OpenFile, Kind::SaveFile}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const platform::win::FileDialogRequest request{.kind = kind,
                                                       .title = u"Fichier"_s,
                                                       .initialFolder = u"C:\\"_s,
                                                       .filter = u"Texte|*.txt|Flux|*.xml"_s,
                                                       .filterIndex = 2,
                                                       .fileName = u"C:\\Exports\\flux.xml"_s};
        std::optional<QString> chosen = u"?"_s;
        const testsupport::ShownFileDialog seen = testsupport::cancelRealFileDialog(
            [&] { chosen = platform::win::showFileDialog(request); });
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.nameFilter, u"Flux (*.xml)"_s);
        EXPECT_EQ(seen.fileName, u"flux.xml"_s);
        EXPECT_EQ(seen.folder, site.native(u"C:\\Exports"_s));
        EXPECT_FALSE(chosen.has_value());
    }
}

// The dialog's detail list is French and whole: the type of a folder and of a file, the date
// with its seconds, each column as wide as its widest text.
TEST_F(MsgBoxTest, TheFileDialogsDetailsAreFrenchAndWhole) {
    const QString folder = site.native(u"C:\\Sons"_s);
    ASSERT_TRUE(QDir().mkpath(folder + u"/Archives"_s));
    QFile sound(folder + u"/matin.mp3"_s);
    ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
    sound.write("ID3");
    sound.close();
    const QDateTime stamp(QDate(2026, 12, 15), QTime(9, 55, 28));
    ASSERT_TRUE(sound.open(QIODevice::ReadWrite));
    ASSERT_TRUE(sound.setFileTime(stamp, QFileDevice::FileModificationTime));
    sound.close();

    QStringList types;
    QStringList dates;
    QStringList titles;
    QStringList cut;
    platform::win::FileDialogRequest request;
    request.kind = platform::win::FileDialogRequest::Kind::OpenFile;
    request.title = u"Fichier"_s;
    request.initialFolder = u"C:\\Sons\\"_s;
    request.filter = u"Tous|*.*"_s;
    std::optional<QString> chosen;
    testsupport::lookAtRealFileDialog(
        [&] { chosen = platform::win::showFileDialog(request); },
        [&](QFileDialog* dialog) {
            const QTreeView* details = listedDetails(dialog, 2);
            if (details == nullptr) {
                return;
            }
            const QModelIndex root = details->rootIndex();
            QCoreApplication::processEvents();
            const QAbstractItemModel* model = details->model();
            const QFontMetrics metrics(details->font());
            for (int c = 0; c < 4; ++c) {
                titles << model->headerData(c, Qt::Horizontal).toString();
            }
            for (int r = 0; r < model->rowCount(root); ++r) {
                types << model->index(r, 2, root).data().toString();
                dates << model->index(r, 3, root).data().toString();
                for (int c = 1; c < 4; ++c) {
                    const QString text = model->index(r, c, root).data().toString();
                    if (metrics.horizontalAdvance(text) > details->header()->sectionSize(c)) {
                        cut << text;
                    }
                }
            }
            dialog->reject();
        });
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(titles, (QStringList{u"Nom"_s, u"Taille"_s, u"Type"_s, u"Modifié le"_s}));
    types.sort();
    EXPECT_EQ(types, (QStringList{u"Dossier"_s, u"Fichier MP3"_s}));
    EXPECT_TRUE(dates.contains(u"15/12/2026 09:55:28"_s)) << dates.join(u", "_s).toStdString();
    EXPECT_EQ(cut, QStringList());
}

// A drive path typed in the name box reaches its file, whatever folder the dialog shows: the
// answer is that path as the suite writes it. A bare name stays in the folder shown.
TEST_F(MsgBoxTest, ADrivePathTypedInTheNameBoxReachesItsFile) {
    const QString shown = u"C:\\Sons perso\\Été\\"_s;
    ASSERT_TRUE(QDir().mkpath(site.native(shown)));
    site.writeFile(u"C:\\Sons perso\\plain.wav"_s, "RIFF");
    using Kind = platform::win::FileDialogRequest::Kind;
    const struct {
        const char* name;
        Kind kind;
        QString typed;
        QString chosen;
    } kCases[] = {
        {"an existing file to open", Kind::OpenFile, u"C:\\Sons perso\\plain.wav"_s,
         u"C:\\Sons perso\\plain.wav"_s},
        {"written in another case, with slashes", Kind::OpenFile, u"c:/sons PERSO/Plain.wav"_s,
         u"C:\\Sons perso\\plain.wav"_s},
        {"a new file to save", Kind::SaveFile, u"C:\\Sons perso\\converti.mp3"_s,
         u"C:\\Sons perso\\converti.mp3"_s},
        {"a bare name to save", Kind::SaveFile, u"nouveau.mp3"_s, shown + u"nouveau.mp3"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto [seen, chosen] = platformtest::answerTyped(c.kind, shown, c.typed);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.refusal, QString());
        EXPECT_EQ(chosen.value_or(u"<cancelled>"_s), c.chosen);
    }
}

// "Enregistrer sous" in the suite's world: the folder box names the folder by its drive path,
// its list and the side list name drives and folders so, and sizes read in Ko.
TEST_F(MsgBoxTest, TheFileDialogShowsDrivePathsAndSizesInKo) {
    const QString folder = site.native(u"C:\\Serveur_Sons\\Feedmill\\00"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        qint64 bytes;
        QString shown;
    } kFiles[] = {
        {"vide.mp3", 0, u"0 Ko"_s},
        {"court.mp3", 3, u"1 Ko"_s},
        {"juste.mp3", 2048, u"2 Ko"_s},
        {"long.mp3", 1234567, u"1\u00A0206 Ko"_s},
    };
    for (const auto& f : kFiles) {
        QFile file(folder + u'/' + QString::fromLatin1(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(f.bytes));
    }
    QString folderBox;
    QString folderTip;
    QStringList folderList;
    QStringList sides;
    QMap<QString, QString> sizes;
    platform::win::FileDialogRequest request;
    request.kind = platform::win::FileDialogRequest::Kind::SaveFile;
    request.title = u"Enregistrer sous"_s;
    request.fileName = u"C:\\Serveur_Sons\\Feedmill\\00\\nouveau.mp3"_s;
    request.filter = u"Fichier MP3|*.mp3"_s;
    std::optional<QString> chosen;
    testsupport::lookAtRealFileDialog(
        [&] { chosen = platform::win::showFileDialog(request); },
        [&](QFileDialog* dialog) {
            const QTreeView* details = listedDetails(dialog, static_cast<int>(std::size(kFiles)));
            if (details == nullptr) {
                return;
            }
            const QModelIndex root = details->rootIndex();
            QCoreApplication::processEvents();
            const QAbstractItemModel* model = details->model();
            for (int r = 0; r < model->rowCount(root); ++r) {
                sizes[model->index(r, 0, root).data().toString()] =
                    model->index(r, 1, root).data().toString();
            }
            auto* box = dialog->findChild<QComboBox*>(u"lookInCombo"_s);
            ASSERT_NE(box, nullptr);
            folderBox = box->currentText();
            folderTip = box->toolTip();
            // The box's list: the folder and those above it.
            box->showPopup();
            QCoreApplication::processEvents();
            for (int r = 0; r < box->count(); ++r) {
                folderList << box->itemText(r);
            }
            box->hidePopup();
            auto* sideList = dialog->findChild<QAbstractItemView*>(u"sidebar"_s);
            ASSERT_NE(sideList, nullptr);
            for (int r = 0; r < sideList->model()->rowCount(); ++r) {
                sides << sideList->model()->index(r, 0).data().toString();
            }
            dialog->reject();
        });
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(folderBox, u"C:\\Serveur_Sons\\Feedmill\\00"_s);
    EXPECT_EQ(folderTip, folderBox);
    EXPECT_TRUE(folderList.contains(u"C:\\Serveur_Sons\\Feedmill\\00"_s))
        << folderList.join(u" | "_s).toStdString();
    EXPECT_TRUE(folderList.contains(u"C:\\"_s)) << folderList.join(u" | "_s).toStdString();
    for (const QString& entry : folderList) {
        EXPECT_FALSE(entry.contains(u'/')) << entry.toStdString();
    }
    // The drives of the site, and nothing of the machine's own places.
    EXPECT_TRUE(sides.contains(u"C:\\"_s)) << sides.join(u" | "_s).toStdString();
    for (const QString& side : sides) {
        EXPECT_TRUE(QRegularExpression(u"^[A-Y]:\\\\$"_s).match(side).hasMatch())
            << side.toStdString();
    }
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(sizes.value(QString::fromLatin1(f.name)), f.shown);
    }
}

// A request's box ("Réessayer / Ignorer / Abandonner" for a record file another station holds)
// opens while the person types an episode's title: what they type, space and Return included,
// goes on into their field, the box waits for them, and once they move to it, Return answers it
// "Réessayer", never "Abandonner", which would end the program with their title unsaved.
TEST_F(MsgBoxTest, ARequestsBoxLeavesTheKeysWhereThePersonTypes) {
    PersonsWindow person;
    ASSERT_TRUE(pumpUntilShown([&] { return QApplication::activeWindow() == &person.window; }));
    person.title->setText(u"Le journal"_s);
    person.title->end(false);
    bool boxWaited = false;
    const int32_t answer = lockedFileBoxOfARequest([&](QMessageBox* box) {
        expectLeavesTheKeyboard(box);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the person's windows stay open";
        if (!underX()) {
            // Without a window system nothing types; what Qt was told must do.
            box->button(QMessageBox::Retry)->click();
            return;
        }
        ASSERT_TRUE(pumpUntilShown([&] { return box->windowHandle()->isExposed(); }));
        typeAsAPerson({u"type"_s, u"--delay"_s, u"0"_s, u" du soir"_s});
        typeAsAPerson({u"key"_s, u"--delay"_s, u"0"_s, u"space"_s, u"Return"_s});
        EXPECT_TRUE(pumpUntilShown([&] {
            return person.title->text() == u"Le journal du soir "_s && person.returns == 1;
        })) << person.title->text().toStdString();
        boxWaited = box->isVisible();
        EXPECT_EQ(QApplication::activeWindow(), &person.window);
        // The person moves to the box and presses Return.
        box->activateWindow();
        ASSERT_TRUE(pumpUntilShown([&] { return QApplication::activeWindow() == box; }));
        typeAsAPerson({u"key"_s, u"Return"_s});
        if (!pumpUntilShown([&] { return !box->isVisible(); })) {
            ADD_FAILURE() << "Return did not answer the box the person moved to";
            box->button(QMessageBox::Ignore)->click();
        }
    });
    EXPECT_EQ(answer, mb::vbRetry);
    if (underX()) {
        EXPECT_TRUE(boxWaited) << "space and Return went to the field, not to the box";
    }
}

// The person's own question is open ("Voulez-vous supprimer l'article ?") when a request's box
// comes: the person's Return answers their question, and the request's box still waits for its
// click.
TEST_F(MsgBoxTest, APersonsOwnQuestionKeepsItsReturnWhenARequestsBoxComes) {
    PersonsWindow person;
    ASSERT_TRUE(pumpUntilShown([&] { return QApplication::activeWindow() == &person.window; }));
    int32_t requestsAnswer = -1;
    bool requestsBoxWaited = false;
    QTimer inTheQuestion;
    inTheQuestion.setSingleShot(true);
    QObject::connect(&inTheQuestion, &QTimer::timeout, [&] {
        const QPointer<QMessageBox> question =
            qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_FALSE(question.isNull());
        requestsAnswer = lockedFileBoxOfARequest([&](QMessageBox* box) {
            expectLeavesTheKeyboard(box);
            EXPECT_EQ(QApplication::activeModalWidget(), question.data());
            if (underX()) {
                ASSERT_TRUE(pumpUntilShown([&] { return box->windowHandle()->isExposed(); }));
                ASSERT_TRUE(
                    pumpUntilShown([&] { return QApplication::activeWindow() == question; }));
                typeAsAPerson({u"key"_s, u"Return"_s});
            } else {
                question->button(QMessageBox::Yes)->click();
            }
            EXPECT_TRUE(pumpUntilShown([&] { return question.isNull() || !question->isVisible(); }))
                << "Return went to the person's question";
            requestsBoxWaited = box->isVisible();
            // The person's click.
            box->button(QMessageBox::Retry)->click();
        });
    });
    inTheQuestion.start(0);
    EXPECT_EQ(platform::win::MsgBox(u"Voulez-vous supprimer l'article ?"_s,
                                    mb::vbYesNo + mb::vbQuestion, u"Feedmill"_s, &person.window),
              mb::vbYes);
    EXPECT_TRUE(requestsBoxWaited);
    EXPECT_EQ(requestsAnswer, mb::vbRetry);
}

// A request's box never has "Abandonner" for its default, whatever default its caller asks for;
// a person's own box keeps the one asked.
TEST_F(MsgBoxTest, TheAbortButtonIsNeverTheDefaultOfARequestsBox) {
    const struct Case {
        const char* name;
        int32_t buttons;
        bool request;
        QString expected;
    } kCases[] = {
        {"request, no default asked", mb::vbAbortRetryIgnore, true, u"Réessayer"_s},
        {"request, third asked", mb::vbAbortRetryIgnore + mb::vbDefaultButton3, true, u"Ignorer"_s},
        {"request, a default out of the set", mb::vbAbortRetryIgnore + 768, true, u"Réessayer"_s},
        {"request, Yes No", mb::vbYesNo + mb::vbDefaultButton2, true, u"Non"_s},
        {"person, no default asked", mb::vbAbortRetryIgnore, false, u"Abandonner"_s},
    };
    PersonsWindow person;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QString shownDefault;
        QTimer look;
        look.setSingleShot(true);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QMessageBox* box = c.request
                                   ? openRequestBox()
                                   : qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (box->defaultButton() != nullptr) {
                shownDefault = box->defaultButton()->text();
            }
            // Any of its buttons ends it.
            box->buttons().constLast()->click();
        });
        std::optional<platform::win::RoadBoxes> road;
        if (c.request) {
            road.emplace(u"Demande de publication"_s);
        }
        look.start(0);
        platform::win::MsgBox(u"Question"_s, c.buttons, u"Titre"_s);
        EXPECT_EQ(shownDefault, c.expected);
    }
}
