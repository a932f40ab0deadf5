/*
 * Tests the Lib_Public window helpers: saved positions, topmost marks, message box, pointers and
 * file choice. The tests share a fixture that resets the global folders and the error number,
 * because the helpers report a failure through PbLErreurNumero instead of letting an exception
 * out. Positions travel through an ini file in twips, 15 to the pixel, and are compared as pixels
 * on the widget. The message box and most file choice tests put an answerer in place of the
 * dialog, copy the request it receives and check that copy after the call; one test drives the
 * real dialog.
 */
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <array>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/frm_input_box.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_erreurs.h"
#include "common/lib_public_fenetres.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_settings.h"
#include "file_dialog_probe.h"
#include "platform/win/msgbox.h"
#include "platform/win/paths.h"
#include "seam_guard.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

class WindowPositionsTest : public testsupport::TestSiteFixture {
protected:
    // These globals outlive a test. The error number must start at 0, since several tests read it
    // afterwards to tell a handled value from a reported failure.
    void SetUp() override {
        Lib_Public::PbSDossierProgramme = platform::win::programFolder();
        Lib_Public::PbSDossierSettings.clear();
        Lib_Public::PbLErreurNumero = 0;
    }
    void TearDown() override {
        // Objects given to deleteLater normally wait for an event loop to come round. Sending
        // their deletion here keeps them from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The path is built from the globals at each call, so it is only meaningful once SetUp has set
    // them.
    static QString positions() {
        return Lib_Public::NomFichierSettings(u"_Positions"_s, u".Ini"_s);
    }
};

// The screen height in the unit of the ini file, so that the limit cases hold whatever the size of
// the primary screen.
int screenHeightTwips() {
    return common::twips::fromPixels(QGuiApplication::primaryScreen()->geometry().height());
}

TEST_F(WindowPositionsTest, PositionFileIsTheSettingsPositionsFile) {
    EXPECT_EQ(positions(), u"C:\\Tarvik\\Settings\\TK7_Feedmill\\TK7_Feedmill_Positions.Ini"_s);
}

TEST_F(WindowPositionsTest, RestoresPositionsAndPullsBackThoseOffTheScreen) {
    // The window is 3000 twips high; the screen's height comes from the offscreen platform.
    const double screen = screenHeightTwips();
    // An empty optional means the key is not written at all, which differs from a key holding a
    // bad value. The expected values are in twips.
    struct Case {
        const char* name;
        std::optional<QString> left;
        std::optional<QString> top;
        double expectLeft;
        double expectTop;
    };
    // The limits are tested on both sides. A top equal to the screen height stays, while 15 twips
    // more gives half the screen height. With a window 3000 twips high, a top of -2910 leaves 90
    // twips on the screen and is reset to 0, but -2895 leaves 105 and stays. A left of -20000
    // stays and -20001 becomes 0. Text is read up to the end of its leading number, so " 750twips"
    // gives 750 and "abc" gives 0.
    const Case kCases[] = {
        {"never saved", std::nullopt, std::nullopt, 0, 0},
        {"plain values", u"1500"_s, u"3000"_s, 1500, 3000},
        {"top beyond the screen", u"300"_s, QString::number(screen + 15), 300, screen / 2.0},
        {"top at the screen height stays", u"0"_s, QString::number(screen), 0, screen},
        {"far above the screen", u"0"_s, u"-2910"_s, 0, 0},
        {"partly above the screen stays", u"0"_s, u"-2895"_s, 0, -2895},
        {"left of -20001", u"-20001"_s, u"600"_s, 0, 600},
        {"left of -20000 stays", u"-20000"_s, u"600"_s, -20000, 600},
        {"minimised", u"-32000"_s, u"-32000"_s, 0, 0},
        {"not a number", u"abc"_s, u"x12"_s, 0, 0},
        {"number then text", u" 750twips"_s, u"1500.4"_s, 750, 1500.4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for the whole table, so without this a case that writes no
        // key would read the values of the case before.
        QFile::remove(site.native(positions()));
        if (c.left) {
            ASSERT_TRUE(
                Lib_Main::EcritureIni(positions(), u"FrmPos"_s, u"FrmEssai_Left"_s, *c.left));
        }
        if (c.top) {
            ASSERT_TRUE(Lib_Main::EcritureIni(positions(), u"FrmPos"_s, u"FrmEssai_Top"_s, *c.top));
        }
        QWidget w;
        // The object name forms the ini key: FrmEssai gives FrmEssai_Left and FrmEssai_Top, the
        // keys written above.
        w.setObjectName(u"FrmEssai"_s);
        w.resize(300, 200);
        Lib_Public::PositionFeuille(&w, QString());
        EXPECT_EQ(w.pos(), QPoint(common::twips::toPixels(c.expectLeft),
                                  common::twips::toPixels(c.expectTop)));
    }
    // Checked after the whole table: missing keys and text that is not a number read as 0 without
    // counting as errors.
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 0);
}

TEST_F(WindowPositionsTest, ValueTooLargeIsReportedAndReadsZero) {
    // 1e400 is beyond the range of a double, whose largest value is about 1.8e308, so the
    // conversion overflows instead of giving a number.
    ASSERT_TRUE(Lib_Main::EcritureIni(positions(), u"FrmPos"_s, u"FrmEssai_Left"_s, u"1e400"_s));
    ASSERT_TRUE(Lib_Main::EcritureIni(positions(), u"FrmPos"_s, u"FrmEssai_Top"_s, u"1500"_s));
    QWidget w;
    w.setObjectName(u"FrmEssai"_s);
    Lib_Public::PositionFeuille(&w, QString());
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 6);
    // The failure on the left does not stop the top from being restored: 1500 twips / 15 = 100
    // pixels.
    EXPECT_EQ(w.pos(), QPoint(0, 100));
}

// Saves one window without and with a prefix, then restores a second window of the same name. 100
// pixels become 1500 twips and 50 become 750, and reading turns them back without loss.
TEST_F(WindowPositionsTest, WritesPositionsBackAndReadsThemAgain) {
    QWidget w;
    w.setObjectName(u"FrmSetup"_s);
    w.resize(200, 100);
    w.move(100, 50);
    Lib_Public::PositionFeuilleSauvegarde(&w, QString());
    Lib_Public::PositionFeuilleSauvegarde(&w, u"Grand"_s);
    const QString text = QString::fromLatin1(site.readFile(positions()));
    EXPECT_TRUE(text.contains(u"[FrmPos]"_s));
    // The two keys may come in either order, but they must be adjacent lines ended by CR LF.
    EXPECT_TRUE(text.contains(u"FrmSetup_Left=1500\r\nFrmSetup_Top=750"_s) ||
                text.contains(u"FrmSetup_Top=750\r\nFrmSetup_Left=1500"_s))
        << text.toStdString();
    EXPECT_EQ(Lib_Main::LectureIni(positions(), u"FrmPos"_s, u"FrmSetup_Top"_s, u"?"_s), u"750"_s);
    // The prefix goes before the window name with an underscore, so both saved positions live side
    // by side in the same section.
    EXPECT_EQ(Lib_Main::LectureIni(positions(), u"FrmPos"_s, u"Grand_FrmSetup_Left"_s, u"?"_s),
              u"1500"_s);
    // A blank prefix is no prefix.
    QWidget other;
    other.setObjectName(u"FrmSetup"_s);
    other.resize(200, 100);
    Lib_Public::PositionFeuille(&other, u"  "_s);
    EXPECT_EQ(other.pos(), QPoint(100, 50));
}

// The tag records the topmost state: "1" for topmost, "0" for explicitly not, and "-1" for a
// visible topmost window lowered while the input box is open. The "-1" is what tells the windows
// to raise again from those that were never topmost.
TEST_F(WindowPositionsTest, TopmostMarksAroundAnOpenInputBox) {
    QWidget premiere;
    premiere.setObjectName(u"FrmPremiere"_s);
    premiere.show();
    QWidget hidden;
    QWidget never;
    never.show();
    QWidget below;
    below.show();
    Lib_Public::AfficherAuDessus(&premiere, true);
    Lib_Public::AfficherAuDessus(&hidden, true);
    Lib_Public::AfficherAuDessus(&below, false);
    EXPECT_EQ(common::tag(&premiere), u"1"_s);
    EXPECT_TRUE(premiere.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(premiere.isVisible());
    EXPECT_EQ(common::tag(&below), u"0"_s);

    bool vu = false;
    // Queued before the box opens, because InputBox blocks until it is answered. The lambda
    // therefore runs inside that call, while the box is up.
    QTimer::singleShot(0, qApp, [&] {
        vu = true;
        EXPECT_EQ(common::tag(&premiere), u"-1"_s);
        EXPECT_FALSE(premiere.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a widget when its window flags change, so the helper has to show it again; the
        // same check follows the return to topmost.
        EXPECT_TRUE(premiere.isVisible());
        // A hidden window cannot cover the box, so it keeps both its mark and its flag.
        EXPECT_EQ(common::tag(&hidden), u"1"_s);
        EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(common::tag(&below), u"0"_s);
        EXPECT_EQ(common::tag(&never), QString());
        // The box makes itself topmost without the mark.
        FrmInputBox* box = FrmInputBox::instance();
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(common::tag(box), QString());
        // Ends the wait in InputBox; without an answer the test would hang.
        box->CmdAbandonner->click();
    });
    static_cast<void>(FrmInputBox::InputBox(QString(), QString(), u"Question"_s, QString()));
    // Proves that the checks in the lambda ran; had it never been called, they would have been
    // skipped in silence.
    EXPECT_TRUE(vu);
    EXPECT_EQ(common::tag(&premiere), u"1"_s);
    EXPECT_TRUE(premiere.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(premiere.isVisible());
    EXPECT_EQ(common::tag(&hidden), u"1"_s);
    EXPECT_EQ(common::tag(&below), u"0"_s);
}

TEST_F(WindowPositionsTest, QuestionTrimsAndAnswersThroughTheMessageBoxService) {
    platform::win::MsgBoxRequest vu;
    // Copies the request and answers Yes, so no box appears and the texts can be checked as the
    // service received them.
    const testsupport::SeamGuard msgBoxSeam(&platform::win::setMsgBoxAnswerer,
                                            [&](const platform::win::MsgBoxRequest& r) {
                                                vu = r;
                                                return platform::win::mb::vbYes;
                                            });
    EXPECT_EQ(Lib_Public::Question(u"  Voulez-vous quitter le programme ?  "_s, nullptr, 36,
                                   u" Feedmill 7 "_s),
              platform::win::mb::vbYes);
    EXPECT_EQ(vu.prompt, u"Voulez-vous quitter le programme ?"_s);
    EXPECT_EQ(vu.title, u"Feedmill 7"_s);
    EXPECT_EQ(vu.buttons, 36);
    // Only blanks are trimmed.
    static_cast<void>(Lib_Public::Question(u"\tA ?\n"_s, nullptr, 36, u"\tT "_s));
    EXPECT_EQ(vu.prompt, u"\tA ?\n"_s);
    // The trailing blank is cut and the leading tab kept.
    EXPECT_EQ(vu.title, u"\tT"_s);

    // A box that cannot be shown is reported and answers 0, never Yes.
    const testsupport::SeamGuard msgBoxSeam2(
        &platform::win::setMsgBoxAnswerer,
        [](const platform::win::MsgBoxRequest&) -> int32_t { throw std::runtime_error("no box"); });
    EXPECT_EQ(Lib_Public::Question(u"?"_s, nullptr, 36, u"T"_s), 0);
    EXPECT_NE(Lib_Public::PbLErreurNumero, 0);
}

TEST_F(WindowPositionsTest, HourglassProcessesPendingEventsOnceAndComesOff) {
    QWidget w;
    bool ran = false;
    // A queued call runs only when events are processed, so ran becomes true only if SablierOn
    // processes them itself.
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    Lib_Public::SablierOn(&w);
    EXPECT_TRUE(ran);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    Lib_Public::SablierOff(&w);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowPositionsTest, HandPointerSkipsMissingMembersAndStopsAtTheCount) {
    QLabel a, b, d;
    // Members 0, 1 and 3: the count is 3, so index 2 is missing and 3 lies beyond.
    const std::array<QLabel*, 4> images{&a, &b, nullptr, &d};
    // An index of -1 addresses the whole array, walking the indices below the count and passing
    // over the null one.
    Lib_Public::SettingsPointer(images, u"Créer"_s, true, -1);
    for (QLabel* l : {&a, &b}) {
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(l->toolTip(), u"Créer"_s);
    }
    // The attribute tells a label whose cursor was never set from one set back to an arrow; the
    // shape alone would not.
    EXPECT_FALSE(d.testAttribute(Qt::WA_SetCursor));
    EXPECT_TRUE(d.toolTip().isEmpty());
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 0);

    // An index of 0 or more addresses that one member, even beyond the count. With false the
    // tooltip is set and the cursor left alone.
    Lib_Public::SettingsPointer(images, u"Stop"_s, false, 3);
    EXPECT_FALSE(d.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(d.toolTip(), u"Stop"_s);
    // Index 2 holds the null pointer: the call does nothing and reports no error.
    Lib_Public::SettingsPointer(images, u"Rien"_s, true, 2);
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 0);
}

TEST_F(WindowPositionsTest, FileChoiceStartsOnTheFileAndItsFilter) {
    // The folder expected when no file is given.
    Lib_Public::PbSDossierLocal[0] = u"D:\\Tarvik\\Local\\"_s;
    struct Case {
        const char* name;
        QString file;
        QString filter;
        QString expectFilter;
        int expectIndex;
        QString expectFolder;
        QString expectName;
    };
    const QString three = u"Sons|*.mp3|Images|*.jpg;*.png|Tous|*.*"_s;
    // The expected index fits (bars before the extension + 1) / 2, with halves going to the even
    // number. In the list named three, jpg comes after 3 bars, giving 2. Four bars give 2.5 and so
    // 2; six give 3.5 and so 4. An extension that is not found gives 1.
    const Case kCases[] = {
        {"nothing given", {}, {}, u"*.*|*.*"_s, 1, u"D:\\Tarvik\\Local\\"_s, {}},
        {"second pair, any case", u"C:\\Images\\Emission\\Logo.JPG"_s, three, three, 2,
         u"C:\\Images\\Emission\\"_s, u"Logo.JPG"_s},
        {"first pair", u"C:\\Sons\\a.mp3"_s, three, three, 1, u"C:\\Sons\\"_s, u"a.mp3"_s},
        {"extension not in the filter", u"C:\\Sons\\a.wav"_s, three, three, 1, u"C:\\Sons\\"_s,
         u"a.wav"_s},
        {"four bars give 2", u"C:\\a.ogg"_s, u"A|B|C|D|*.ogg"_s, u"A|B|C|D|*.ogg"_s, 2, u"C:\\"_s,
         u"a.ogg"_s},
        {"six bars give 4", u"C:\\a.ogg"_s, u"A|B|C|D|E|F|*.ogg"_s, u"A|B|C|D|E|F|*.ogg"_s, 4,
         u"C:\\"_s, u"a.ogg"_s},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::win::FileDialogRequest vu;
        const testsupport::SeamGuard fileDialogSeam(
            &platform::win::setFileDialogAnswerer, [&](const platform::win::FileDialogRequest& r) {
                vu = r;
                return std::optional<QString>(u"C:\\Choisi\\b.mp3"_s);
            });
        platform::win::FileDialogRequest dialogue;
        EXPECT_EQ(Lib_Public::SelectionFichier(c.file, c.filter, nullptr, dialogue),
                  u"C:\\Choisi\\b.mp3"_s);
        EXPECT_EQ(vu.kind, platform::win::FileDialogRequest::Kind::OpenFile);
        EXPECT_EQ(vu.filter, c.expectFilter);
        EXPECT_EQ(vu.filterIndex, c.expectIndex);
        EXPECT_EQ(vu.initialFolder, c.expectFolder);
        EXPECT_EQ(vu.fileName, c.expectName);
        EXPECT_EQ(vu.title, u"Fichier"_s);
        // The caller's request object also receives the chosen path, besides the return value.
        EXPECT_EQ(dialogue.fileName, u"C:\\Choisi\\b.mp3"_s);
    }
}

// The real dialog, with no answerer, opens on the filter of the file's extension, in its folder,
// with its name in the name box.
TEST_F(WindowPositionsTest, RealFileChoiceDialogShowsTheFilterAndTheName) {
    // The folder must exist on disk for the real dialog to open in it.
    QDir().mkpath(site.native(u"C:\\Images"_s));
    platform::win::FileDialogRequest dialogue;
    QString chosen;
    const testsupport::ShownFileDialog seen = testsupport::cancelRealFileDialog([&] {
        chosen = Lib_Public::SelectionFichier(u"C:\\Images\\Logo.jpg"_s,
                                              u"Sons|*.mp3|Images|*.jpg;*.png|Tous|*.*"_s, nullptr,
                                              dialogue);
    });
    ASSERT_TRUE(seen.shown);
    // The Windows pair "Images|*.jpg;*.png" reaches Qt as one name filter, with blanks between the
    // patterns instead of semicolons.
    EXPECT_EQ(seen.nameFilter, u"Images (*.jpg *.png)"_s);
    EXPECT_EQ(seen.fileName, u"Logo.jpg"_s);
    EXPECT_EQ(seen.folder, site.native(u"C:\\Images"_s));
    EXPECT_EQ(chosen, u"*"_s);
}

// Callers can tell the two outcomes apart: "*" is a cancel, which is no error, while an empty
// string comes with an error number.
TEST_F(WindowPositionsTest, FileChoiceCancelGivesStarAndOtherFailuresEmpty) {
    platform::win::FileDialogRequest dialogue;
    const testsupport::SeamGuard fileDialogSeam(
        &platform::win::setFileDialogAnswerer,
        [](const platform::win::FileDialogRequest&) { return std::optional<QString>(); });
    EXPECT_EQ(Lib_Public::SelectionFichier(u"C:\\a.mp3"_s, QString(), nullptr, dialogue), u"*"_s);
    EXPECT_EQ(Lib_Public::PbLErreurNumero, 0);

    // Takes over from the first answerer for the rest of the test, this time failing with an
    // exception.
    const testsupport::SeamGuard fileDialogSeam2(
        &platform::win::setFileDialogAnswerer,
        [](const platform::win::FileDialogRequest&) -> std::optional<QString> {
            throw std::runtime_error("dialog failed");
        });
    EXPECT_EQ(Lib_Public::SelectionFichier(u"C:\\a.mp3"_s, QString(), nullptr, dialogue),
              QString());
    EXPECT_NE(Lib_Public::PbLErreurNumero, 0);
}

} // namespace
