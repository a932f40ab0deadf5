/*
 * Drives the look module from a stored style number to painted pixels. InitGeneralLook picks the
 * style and skin, and LookFenetre then applies the style held in PbLStyleLook to the controls of a
 * window. The fixture supplies the skin files and the main window that carries the skin control,
 * while TestWindow supplies a window with many kinds of control. Most colour tests set
 * PbLStyleLook directly and so need no skin. Since that style is shared global state, each table
 * row sets it before it calls LookFenetre.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "bare_controls.h"
#include "common/lib_main_ini.h"
#include "common/lib_public_globals.h"
#include "demo_site.h"
#include "look/lib_look.h"
#include "look/slider.h"
#include "look_fixture.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control_properties.h"
#include "platform/controls/fp_spread.h"
#include "platform/controls/my_frame.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/shape.h"
#include "platform/controls/skin_framework.h"
#include "platform/controls/text_box.h"
#include "platform/controls/win_colour.h"

using namespace Qt::StringLiterals;
using namespace platform::controls;

namespace {

const QString kLookKey = u"Software\\Brennick\\Tarvik\\Look"_s;
const QString kStyles = u"C:\\Tarvik\\Settings\\Skins\\Styles"_s;
constexpr int32_t kEntry = RGB(255, 239, 178);
// This colour appears in none of the expected tables, so a shape that still shows it was left
// alone.
constexpr int32_t kUntouched = RGB(1, 2, 3);

class LibLookTest : public looktest::LookTest {
protected:
    // The program folder is set before the skins are installed and the main window is created. A
    // failed assertion here ends SetUp, and the test body is then not run.
    void SetUp() override {
        LookTest::SetUp();
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        ASSERT_EQ(demosite::installSkins(), QString());
        skin = Frm_Main::instance()->SkinFramework;
    }
    // The main window has to go first: the style sheet check holds once its skin control has
    // withdrawn the skin from the application. The base class clears the log last.
    void TearDown() override {
        unloadMain();
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        Lib_Public::PbSDossierProgramme.clear();
        LookTest::TearDown();
    }

    // The return code is dropped on purpose of the callers: with nothing stored they expect an
    // empty string, not a failure.
    static QString stored() {
        QString value;
        (void)Lib_Main::GetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kLookKey, u"Style"_s, value);
        return value;
    }
    // A failed assertion leaves this helper but not the calling test, which would carry on with
    // the old registry value.
    static void store(const QString& value) {
        ASSERT_EQ(Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kLookKey, u"Style"_s, value,
                                        Lib_Main::REG_SZ),
                  0);
    }

    // The main window goes with its skin control, which takes its skin away from the
    // application.
    static void unloadMain() {
        // Deferred deletions normally wait for an event loop, which these tests do not run.
        // Sending them by hand destroys what is pending before the next line of the caller.
        Frm_Main::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Belongs to the main window, so it dangles after unloadMain() and must be fetched again from
    // the new instance.
    SkinFramework* skin = nullptr;
};

// Covers how the stored text becomes a style. Missing or blank text gives 17 and writes it back,
// while other text is kept as stored and read by its leading number, so "12abc" gives 12 and "abc"
// gives 0. Style 20 drops the skin, and 21 and -5 leave the loaded one in place.
TEST_F(LibLookTest, StyleFromTheRegistry) {
    struct Case {
        const char* name;
        std::optional<QString> value;
        int32_t style, cadre;
        QString skinFile, settings, storedAfter;
    };
    // Loaded before each case, so that keeping the old skin, loading another and removing it give
    // three different results.
    const QString untouchedSkin = kStyles + u"\\Tiger.cjstyles"_s;
    const Case cases[] = {
        {"none", std::nullopt, 17, 1, u"\\Thallos.cjstyles"_s, u"NormalThallos.ini"_s, u"17"_s},
        {"blank", u"   "_s, 17, 1, u"\\Thallos.cjstyles"_s, u"NormalThallos.ini"_s, u"17"_s},
        {"3", u"3"_s, 3, 0, u"\\Vista.cjstyles"_s, u"NormalSilver.ini"_s, u"3"_s},
        {"12abc", u"12abc"_s, 12, 1, u"\\Office2007.cjstyles"_s, u"NormalAqua.ini"_s, u"12abc"_s},
        {"abc", u"abc"_s, 0, 0, u"\\Vista.cjstyles"_s, u"NormalBlack.ini"_s, u"abc"_s},
        {"15", u"15"_s, 15, 0, u"\\iTunes"_s, u"Normalitunes.ini"_s, u"15"_s},
        {"20 removes the skin", u"20"_s, 20, 1, QString(), QString(), u"20"_s},
        {"21 loads nothing", u"21"_s, 0, 0, u"\\Tiger.cjstyles"_s, u"NormalAppleB.ini"_s, u"21"_s},
        {"-5 loads nothing", u"-5"_s, 0, 0, u"\\Tiger.cjstyles"_s, u"NormalAppleB.ini"_s, u"-5"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestSite world; // a fresh registry store
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        ASSERT_EQ(demosite::installSkins(), QString());
        // The window made in the previous world must go before a new one is created in this one.
        // The skin pointer is then renewed, since the old control went with its window.
        unloadMain();
        skin = Frm_Main::instance()->SkinFramework;
        skin->LoadSkin(untouchedSkin, u"NormalAppleB.ini"_s);
        // Both globals outlive a case, so they are put back to 0. That is also the value the rows
        // for 21 and -5 expect afterwards.
        Lib_Look::PbLStyleLook = 0;
        Lib_Look::PbLCadreLook = 0;
        if (c.value) {
            store(*c.value);
        }
        // -1 asks for the style in the registry, whereas a style number such as 4 is taken as
        // given.
        Lib_Look::InitGeneralLook(-1);
        EXPECT_EQ(Lib_Look::PbLStyleLook, c.style);
        EXPECT_EQ(Lib_Look::PbLCadreLook, c.cadre);
        // An empty skinFile stands for no skin at all, so the expected path is then empty and not
        // the bare folder.
        EXPECT_EQ(skin->skinPath(), c.skinFile.isEmpty() ? QString() : kStyles + c.skinFile);
        EXPECT_EQ(skin->settingsName(), c.settings);
        EXPECT_EQ(skin->styleSheet().isEmpty(), c.skinFile.isEmpty());
        EXPECT_EQ(stored(), c.storedAfter);
        // The main window takes the skin and the option bit whatever the style.
        EXPECT_EQ(skin->windows(), QList<QWidget*>{Frm_Main::instance()});
        EXPECT_EQ(skin->ApplyOptions() & 1, 1);
        EXPECT_EQ(Frm_Main::instance()->styleSheet(), skin->styleSheet());
        EXPECT_TRUE(looktest::allErrorEntries().isEmpty())
            << looktest::allErrorEntries().join(u'\n').toStdString();
    }
}

TEST_F(LibLookTest, GivenStyleLeavesTheRegistryAlone) {
    Lib_Look::InitGeneralLook(4);
    EXPECT_EQ(Lib_Look::PbLStyleLook, 4);
    EXPECT_EQ(Lib_Look::PbLCadreLook, 1);
    EXPECT_EQ(skin->skinPath(), kStyles + u"\\WinXP.Royale.cjstyles"_s);
    // With -1 an empty registry would have received "17" here. A style passed in by the caller
    // writes nothing.
    EXPECT_EQ(stored(), QString());
}

TEST_F(LibLookTest, MissingSkinFileIsOneErrorAndTheStyleStillHolds) {
    // Style 17 is what an empty registry leads to, so its skin file is the one to remove. The
    // assertion also proves that the file was there, without which the test would show nothing.
    ASSERT_TRUE(QFile::remove(site.native(kStyles + u"\\Thallos.cjstyles"_s)));
    Lib_Look::InitGeneralLook(-1);
    const QStringList entries = looktest::errorEntries(u"Lib_Look:InitGeneralLook"_s);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(u"Err:53"_s)) << entries[0].toStdString();
    // Together with the count above, this shows that the failed load sets off no second error
    // under another procedure.
    EXPECT_EQ(looktest::allErrorEntries().size(), 1);
    EXPECT_EQ(Lib_Look::PbLStyleLook, 17);
    EXPECT_EQ(Lib_Look::PbLCadreLook, 1);
    EXPECT_EQ(skin->windows(), QList<QWidget*>{Frm_Main::instance()});
    EXPECT_EQ(skin->ApplyOptions() & 1, 1);
}

// A window holding one control of each kind the look knows.
struct TestWindow {
    // Controls sit directly on the window, inside the frame and on a tab page, so the look has to
    // reach nested children too. Qt parents own them all, and the raw pointers stay valid as long
    // as `window` does.
    TestWindow() {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        shapeFond = named(new Shape(window.get()), u"ShapeFond7"_s);
        shapeFond->setBackColor(kUntouched);
        shapeFon = named(new Shape(window.get()), u"ShapeFon"_s);
        shapeFon->setBackColor(kUntouched);
        frame = named(new MyFrame(u"Radio"_s, window.get()), u"Cadre"_s);
        check = named(new CheckBox(u"Actif"_s, frame), u"CheckActif"_s);
        option = named(new QRadioButton(u"Oui"_s, frame), u"OptionOui"_s);
        textBox = named(new TextBox(frame), u"TexteNom"_s);
        shadowTextBox = named(new TextBox(frame), u"TexteOmbre"_s);
        // Set before the look runs: this text box is expected to keep its colour, while its
        // neighbour takes the one for entry fields.
        setProperty(shadowTextBox, u"BackColor", kButtonShadow);
        picture = named(new PictureBox(frame), u"PictureLogo"_s);
        backgroundPicture = named(new PictureBox(frame), u"PictureFond"_s);
        backgroundPicture->setBackColor(kWindowBackground);
        tabs = named(new SftTabs(window.get()), u"SftTabsDonnees"_s);
        QWidget* first = tabs->addPage(u"Un"_s);
        QWidget* second = tabs->addPage(u"Deux"_s);
        (void)first;
        // Leaves the second page in front, so that ColoursByStyle can see the look bring the first
        // page back.
        tabs->setCurrentPage(1);
        list = named(new QListWidget(second), u"ListeFormats"_s);
        combo = named(new ComboBox(second), u"ComboFormat"_s);
        richText = named(new RichTextBox(second), u"RichNotes"_s);
        // A label reading "..." is expected to end up empty, while the title label beside it keeps
        // its text.
        points = named(new QLabel(u"..."_s, second), u"LabelPoints"_s);
        titleLabel = named(new QLabel(u"Titre"_s, second), u"LabelTitre"_s);
        progress = named(new QProgressBar(second), u"ProgressUpload"_s);
        slider = named(new Slider(second), u"SliderLargeur"_s);
        date = named(new QDateTimeEdit(second), u"DTPickerDate"_s);
        qtSlider = named(new QSlider(second), u"SliderVolume"_s);
        // A grid is a control of its own: nothing inside it is one of the window's.
        grid = named(new FpSpread(second), u"fpSpreadEmission"_s);
    }

    template <typename W> static W* named(W* w, const QString& name) {
        w->setObjectName(name);
        return w;
    }
    // Goes through the property name, so that it also works for plain Qt classes without a
    // BackColor() method. toInt() turns an invalid variant into 0.
    static int32_t back(QObject* ctl) { return getProperty(ctl, u"BackColor").toInt(); }

    std::unique_ptr<QWidget> window;
    Shape* shapeFond;
    Shape* shapeFon;
    MyFrame* frame;
    CheckBox* check;
    QRadioButton* option;
    TextBox* textBox;
    TextBox* shadowTextBox;
    PictureBox* picture;
    PictureBox* backgroundPicture;
    SftTabs* tabs;
    QListWidget* list;
    ComboBox* combo;
    RichTextBox* richText;
    QLabel* points;
    QLabel* titleLabel;
    QProgressBar* progress;
    Slider* slider;
    QDateTimeEdit* date;
    QSlider* qtSlider;
    FpSpread* grid;
};

TEST_F(LibLookTest, ColoursByStyle) {
    struct Case {
        int32_t style, control, panel;
    };
    // Styles 0 to 3 part the two columns: controls stay at the button face while panels take 240,
    // 240, 240. In the other rows both share one colour, which for style 20 is the button face.
    const Case cases[] = {
        {0, kButtonFace, RGB(240, 240, 240)},         {1, kButtonFace, RGB(240, 240, 240)},
        {2, kButtonFace, RGB(240, 240, 240)},         {3, kButtonFace, RGB(240, 240, 240)},
        {4, RGB(240, 240, 240), RGB(240, 240, 240)},  {6, RGB(236, 233, 216), RGB(236, 233, 216)},
        {7, RGB(224, 223, 227), RGB(224, 223, 227)},  {10, RGB(191, 219, 255), RGB(191, 219, 255)},
        {15, RGB(182, 182, 182), RGB(182, 182, 182)}, {17, RGB(238, 242, 245), RGB(238, 242, 245)},
        {19, RGB(240, 240, 240), RGB(240, 240, 240)}, {20, kButtonFace, kButtonFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestWindow w;
        // The style is read from this global, so it must be in place before the call. No registry
        // value or skin file is involved.
        Lib_Look::PbLStyleLook = c.style;
        Lib_Look::LookFenetre(w.window.get(), 1);
        // Under styles 15 and 17 entry fields take kEntry. Under the other listed styles they take
        // the window background.
        const bool entry = c.style == 15 || c.style == 17;
        EXPECT_EQ(TestWindow::back(w.frame), c.panel);
        EXPECT_EQ(TestWindow::back(w.check), c.control);
        EXPECT_EQ(TestWindow::back(w.option), c.control);
        EXPECT_EQ(TestWindow::back(w.shapeFond), c.control);
        EXPECT_EQ(TestWindow::back(w.shapeFon), kUntouched);
        EXPECT_EQ(TestWindow::back(w.picture), kButtonFace);
        EXPECT_EQ(TestWindow::back(w.backgroundPicture), c.control);
        EXPECT_EQ(TestWindow::back(w.textBox), entry ? kEntry : kWindowBackground);
        EXPECT_EQ(TestWindow::back(w.shadowTextBox), kButtonShadow);
        EXPECT_EQ(TestWindow::back(w.list), entry ? kEntry : kWindowBackground);
        EXPECT_EQ(TestWindow::back(w.combo), entry ? kEntry : kWindowBackground);
        EXPECT_EQ(TestWindow::back(w.richText), entry ? kEntry : kWindowBackground);
        EXPECT_EQ(getProperty(w.textBox, u"Appearance").toInt(), 0);
        EXPECT_EQ(getProperty(w.list, u"Appearance").toInt(), 0);
        EXPECT_EQ(getProperty(w.progress, u"BorderStyle").toInt(), 0);
        EXPECT_EQ(getProperty(w.points, u"BackStyle").toInt(), 0);
        EXPECT_EQ(w.points->text(), QString());
        EXPECT_EQ(w.titleLabel->text(), u"Titre"_s);
        EXPECT_EQ(w.tabs->currentPage(), 0);
        // Style 15 is the one row in which the tabs change their style and take the control
        // colour.
        EXPECT_EQ(getProperty(w.tabs, u"Style").toInt(), c.style == 15 ? 36 : 0);
        EXPECT_EQ(w.tabs->BackColor(), c.style == 15 ? c.control : kButtonFace);
        EXPECT_EQ(w.slider->Value(), 50);
        EXPECT_TRUE(looktest::allErrorEntries().isEmpty())
            << looktest::allErrorEntries().join(u'\n').toStdString();
    }
}

TEST_F(LibLookTest, PanelsTakeTheirHeaderAndFrame) {
    struct Case {
        int32_t style, top, bottom, border;
    };
    // The two upper header corners share one colour and the two lower ones another. The border
    // repeats the lower colour for 17, 4 and 3, but is 80, 80, 80 for 10 and 11.
    const Case cases[] = {
        {17, RGB(197, 206, 217), RGB(154, 170, 187), RGB(154, 170, 187)},
        {4, RGB(242, 247, 255), RGB(190, 210, 234), RGB(190, 210, 234)},
        {10, RGB(242, 247, 255), RGB(190, 210, 234), RGB(80, 80, 80)},
        {11, RGB(242, 247, 255), RGB(190, 210, 234), RGB(80, 80, 80)},
        {3, RGB(252, 252, 254), RGB(80, 80, 80), RGB(80, 80, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestWindow w;
        // Moves the frame away from the appearance it starts with, since a frame left at 4 would
        // not be changed to 0.
        setProperty(w.frame, u"Appearance", 2);
        Lib_Look::PbLStyleLook = c.style;
        Lib_Look::LookFenetre(w.window.get(), 1);
        MyFrame* f = w.frame;
        EXPECT_EQ(f->HeaderColorTopLeft(), c.top);
        EXPECT_EQ(f->HeaderColorTopRight(), c.top);
        EXPECT_EQ(f->HeaderColorBottomLeft(), c.bottom);
        EXPECT_EQ(f->HeaderColorBottomRight(), c.bottom);
        EXPECT_EQ(f->BorderColor(), c.border);
        EXPECT_EQ(getProperty(f, u"Appearance").toInt(), 0);
        EXPECT_EQ(getProperty(f, u"AppearanceThemes").toInt(), 3);
        EXPECT_FALSE(getProperty(f, u"CornerTopLeft").toBool());
        EXPECT_FALSE(getProperty(f, u"CornerTopRight").toBool());
        EXPECT_EQ(f->ForeColor(), 0);
        EXPECT_EQ(f->Font().family(), u"Arial"_s);
        EXPECT_TRUE(f->Font().bold());
        EXPECT_EQ(f->Font().pointSize(), 8);
        EXPECT_EQ(f->BorderWidth(), 1);
        EXPECT_EQ(f->BorderStyle(), 1);
        // The header of the panel is a part of it, not a label of the window.
        EXPECT_EQ(f->header()->text(), u"Radio"_s);
    }
    // A panel already in appearance 4 with themes 3 keeps it.
    TestWindow w;
    // The style is still 3 here, left over from the last row of the table.
    Lib_Look::LookFenetre(w.window.get(), 1);
    EXPECT_EQ(getProperty(w.frame, u"Appearance").toInt(), 4);
}

TEST_F(LibLookTest, TabsOfTheSpecialNamesAndStyle15) {
    for (const int32_t style : {15, 3}) {
        SCOPED_TRACE(style);
        TestWindow w;
        auto* import = TestWindow::named(new SftTabs(w.window.get()), u"SftTabsImport"_s);
        auto* otherTabs = TestWindow::named(new SftTabs(w.window.get()), u"SftTabsAutre"_s);
        Lib_Look::PbLStyleLook = style;
        Lib_Look::LookFenetre(w.window.get(), 1);
        // SftTabsImport gets styles of its own, 38 or 22, where other tabs get 36 or 0. Tabs are
        // therefore told apart by object name as well as by the look style.
        EXPECT_EQ(import->tabsStyle(), style == 15 ? 38 : 22);
        EXPECT_EQ(otherTabs->tabsStyle(), style == 15 ? 36 : 0);
        EXPECT_EQ(getProperty(otherTabs, u"UseThemes").toBool(), style != 15);
        EXPECT_EQ(getProperty(otherTabs, u"Tabs.BoldActive").toBool(), style == 15);
    }
}

TEST_F(LibLookTest, OtherModes) {
    struct Case {
        int32_t mode, style, colour;
    };
    // Mode 0 still colours by style, giving 252, 252, 254 for style 5 and the button face for
    // style 20. Modes 2 and -1 leave 0 in both controls for the styles tried here.
    const Case cases[] = {{0, 5, RGB(252, 252, 254)}, {0, 20, kButtonFace}, {2, 5, 0}, {-1, 17, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestWindow w;
        Lib_Look::PbLStyleLook = c.style;
        Lib_Look::LookFenetre(w.window.get(), c.mode);
        EXPECT_EQ(TestWindow::back(w.check), c.colour);
        EXPECT_EQ(TestWindow::back(w.frame), c.colour);
    }
}

TEST_F(LibLookTest, EmptyWindowAndAControlLackingAProperty) {
    QWidget empty;
    Lib_Look::LookFenetre(&empty, 1);
    EXPECT_TRUE(looktest::allErrorEntries().isEmpty());

    TestWindow w;
    // Its class info calls it a CheckBox, so the look handles it as one and meets a property it
    // does not have. The window owns it.
    new BareCheckBox(w.window.get());
    Lib_Look::PbLStyleLook = 17;
    Lib_Look::LookFenetre(w.window.get(), 1);
    const QStringList entries = looktest::errorEntries(u"Lib_Look:LookFenetre"_s);
    // One entry for the whole control, not one for each property it lacks.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(u"Err:438"_s)) << entries[0].toStdString();
    // The rest of the window still takes the look.
    EXPECT_EQ(TestWindow::back(w.textBox), kEntry);
}

TEST_F(LibLookTest, SkinnedWindowShowsTheLookColours) {
    store(u"17"_s);
    // The skin comes first and the window's look second, so the pixels below show both at work
    // together.
    Lib_Look::InitGeneralLook(-1);
    TestWindow w;
    Lib_Look::LookFenetre(w.window.get(), 1);
    w.textBox->setGeometry(10, 30, 120, 24);
    w.check->setGeometry(10, 60, 120, 24);
    w.frame->setGeometry(10, 10, 300, 200);
    w.window->show();
    const QImage image = w.window->grab().toImage();
    // mapTo adds up the offsets of the parents: the frame at 10, 10 and the box at 10, 30 turn the
    // point 60, 12 into 80, 52 in the image. This takes one image pixel for each widget pixel.
    EXPECT_EQ(image.pixelColor(w.textBox->mapTo(w.window.get(), QPoint(60, 12))),
              QColor(255, 239, 178));
    // 110 of 120 pixels across lies beyond the short caption, so the point shows the background of
    // the check box.
    EXPECT_EQ(image.pixelColor(w.check->mapTo(w.window.get(), QPoint(110, 12))),
              QColor(238, 242, 245));
}

} // namespace
