/*
 * Drives the image sub-tab of the main window's show page and compares the preview, its size
 * boxes, its sliders and the facts about the file with expected values. Pictures are generated
 * inside the test site, and setting the path text box is what makes the window load one. The
 * fixture makes the sub-tab at index 3 current, because the preview frame can be visible only
 * there. A test usually picks a size mode, shows a picture and then reads the outcome through one
 * shared check. Message boxes are answered by a lambda that records them, so a test can also prove
 * that none appeared.
 */
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "common/lib_main_fichiers.h"
#include "common/log_lists.h"
#include "look/slider.h"
#include "mainwindow/frm_main.h"
#include "platform/controls/check_box.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/sft_tabs.h"
#include "platform/controls/text_box.h"
#include "platform/win/msgbox.h"
#include "qt_print.h"
#include "seam_guard.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
namespace mb = platform::win::mb;

namespace {

// What the preview should look like after a change of path, mode or slider. The size also applies
// without a picture: the image control then goes back to 88 × 31 while its two text boxes stay
// empty.
struct ControlState {
    int width;
    int hauteur;
    bool active; // the lock and both sliders enabled
};

class FrmMainImageTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        // The incident list is shared between tests, so lines left by an earlier one would be
        // counted here.
        common::logControls().ListeIncidents.Clear();
        // Title and prompt go in through a single arg call, so a percent sign in the title cannot
        // be taken for the prompt's place. The lambda captures this and must not be called once
        // the fixture is gone.
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            messages << u"%1 %2: %3"_s.arg(r.buttons).arg(r.title, r.prompt);
            return mb::vbOK;
        });
        main = Frm_Main::instance();
        main->setWindowTitle(u"Tarvik: Feedmill - essai"_s);
        // isVisible() depends on all ancestors, so the window and both tab levels must be set
        // before the frame's visibility can tell whether there is a picture.
        main->show();
        main->SftTabsMain->setCurrentPage(0);
        main->SftTabsSsMenu[0]->setCurrentPage(3);
    }
    void TearDown() override {
        common::logControls().ListeIncidents.Clear();
        common::logControls().CheckIncidents.setValue(false);
    }
    // A picture of the given size at a Windows path of the site.
    QString picture(const QString& name, int w, int h, const char* format = "PNG") {
        const QString path = u"C:\\Images\\"_s + name;
        // QImage::save creates no folder, so the directory has to exist first. The file is written
        // at the native path, while the caller gets the Windows path that goes into the text box.
        QDir().mkpath(site.native(u"C:\\Images"_s));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(site.native(path), format));
        return path;
    }
    // Tests call this before show(), so that the load already works with the chosen size option
    // and lock. With k = 2 the size comes from the sliders.
    void mode(int k, bool lock) {
        main->OptionEmissionImageTaille[static_cast<size_t>(k)]->setChecked(true);
        main->CheckEmission[emission::coche::ProportionsImage]->setValue(lock ? 1 : 0);
    }
    // Shows the picture with the sliders at the given values (an emptied path first, so the box
    // really changes; the empty path puts the sliders at 88 and 31).
    void show(const QString& path, int width = 88, int hauteur = 31) {
        main->TexteEmission[emission::texte::FichierImage]->setText(QString());
        sliders(width, hauteur);
        main->TexteEmission[emission::texte::FichierImage]->setText(path);
    }
    void expectPreview(const ControlState& e) {
        EXPECT_EQ(main->ImageImage->width(), e.width);
        EXPECT_EQ(main->ImageImage->height(), e.hauteur);
        EXPECT_EQ(main->FrameEmissionImage->size(), main->ImageImage->size());
        // The boxes hold numbers only while a picture is shown, so the expected text follows the
        // frame's visibility. A test that depends on a picture being there has to check that
        // visibility itself.
        const bool image = main->FrameEmissionImage->isVisible();
        EXPECT_EQ(main->TexteEmission[emission::texte::LargeurImage]->Text(),
                  image ? QString::number(e.width) : QString());
        EXPECT_EQ(main->TexteEmission[emission::texte::HauteurImage]->Text(),
                  image ? QString::number(e.hauteur) : QString());
        EXPECT_EQ(main->CheckEmission[emission::coche::ProportionsImage]->isEnabled(), e.active);
        EXPECT_EQ(main->SliderEmissionImageHorizontal->Enabled(), e.active);
        EXPECT_EQ(main->SliderEmissionImageVertical->Enabled(), e.active);
    }
    // Changes the stored values only; the preview takes them at the next path change or Scroll
    // signal.
    void sliders(int width, int hauteur) {
        main->SliderEmissionImageHorizontal->LetValue(width);
        main->SliderEmissionImageVertical->LetValue(hauteur);
    }

    testsupport::SeamGuards seams;
    QStringList messages;
    Frm_Main* main = nullptr;
};

TEST_F(FrmMainImageTest, EmptyAndMissingPathsLeaveNoPicture) {
    const QString logo = picture(u"logo.png"_s, 200, 100);
    for (const QString& path : {QString(), u"C:\\Images\\absent.jpg"_s}) {
        SCOPED_TRACE(path.toStdString());
        mode(2, true);
        show(logo);
        ASSERT_TRUE(main->FrameEmissionImage->isVisible());
        // Only messages caused by the next assignment should count, not those of the setup above.
        messages.clear();
        main->TexteEmission[emission::texte::FichierImage]->setText(path);
        if (path.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            EXPECT_EQ(messages, QStringList{u"64 Tarvik: Feedmill - essai: Fichier '"_s + path +
                                            u"' non trouvé"_s});
        }
        // A missing path stays in the box although nothing was loaded from it.
        EXPECT_EQ(main->TexteEmission[emission::texte::FichierImage]->Text(), path);
        EXPECT_FALSE(main->FrameEmissionImage->isVisible());
        expectPreview({88, 31, true});
        EXPECT_EQ(main->SliderEmissionImageHorizontal->Value(), 88);
        EXPECT_EQ(main->SliderEmissionImageVertical->Value(), 31);
        for (platform::controls::TextBox* box :
             {main->TexteEmissionImageFormat, main->TexteEmissionImageTaille,
              main->TexteEmissionImageLargeurDefault, main->TexteEmissionImageHauteurDefault}) {
            EXPECT_TRUE(box->Text().isEmpty()) << box->objectName().toStdString();
        }
        EXPECT_EQ(main->PvFRatioImage, 0.0F);
        EXPECT_TRUE(main->ImageImage->pixmap().isNull());
    }
}

// The lock keeps width / height equal to the picture's ratio as far as the limits 88 to 144 and 31
// to 400 allow. Ratio 2 at 88 wide gives 88 / 2 = 44. Ratio 10 cannot fit: 88 wide would need a
// height of 8.8 and 31 high a width of 310, so the result is 144 × 31. Ratio 0.1 is the mirror
// case: 88 wide would need a height of 880, so it ends at 88 × 400.
TEST_F(FrmMainImageTest, SizeModesAndTheLockedProportions) {
    struct Case {
        const char* name;
        int imageWidth, imageHeight;
        int mode;
        bool lock;
        ControlState expected;
    };
    const Case cases[] = {
        {"mode 0 unlocked", 200, 100, 0, false, {88, 31, false}},
        {"mode 1 unlocked", 200, 100, 1, false, {144, 400, false}},
        {"mode 2 unlocked takes the sliders", 200, 100, 2, false, {120, 200, true}},
        {"mode 0 locked, ratio 2", 200, 100, 0, true, {88, 44, false}},
        {"mode 1 locked, ratio 2", 200, 100, 1, true, {144, 72, false}},
        {"mode 0 locked, square", 50, 50, 0, true, {88, 88, false}},
        {"ratio 10 ends at the wide corner", 400, 40, 0, true, {144, 31, false}},
        {"ratio 0.1 ends at the tall corner", 40, 400, 0, true, {88, 400, false}},
        // The height is adjusted first: 200 would need a width of 400.
        {"mode 2 locked, ratio 2, from the sliders", 200, 100, 2, true, {144, 72, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = picture(u"%1x%2.png"_s.arg(c.imageWidth).arg(c.imageHeight),
                                     c.imageWidth, c.imageHeight);
        mode(c.mode, c.lock);
        // 120 × 200 is within both ranges and differs from the fixed sizes, so a mode that took
        // the sliders by mistake would show.
        show(path, 120, 200);
        expectPreview(c.expected);
        // The sliders follow the preview even in modes 0 and 1, where they are disabled.
        EXPECT_EQ(main->SliderEmissionImageHorizontal->Value(), c.expected.width);
        if (c.expected.hauteur >= 31) {
            EXPECT_EQ(main->SliderEmissionImageVertical->Value(), c.expected.hauteur);
        }
        EXPECT_EQ(main->TexteEmissionImageLargeurDefault->Text(), QString::number(c.imageWidth));
        EXPECT_EQ(main->TexteEmissionImageHauteurDefault->Text(), QString::number(c.imageHeight));
        EXPECT_FLOAT_EQ(main->PvFRatioImage,
                        static_cast<float>(c.imageWidth) / static_cast<float>(c.imageHeight));
        EXPECT_TRUE(main->FrameEmissionImage->isVisible());
        EXPECT_FALSE(main->ImageImage->pixmap().isNull());
        // Null means that any override cursor set during the load was restored.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FrmMainImageTest, SlidersAdjustThePreview) {
    const QString path = picture(u"logo.png"_s, 200, 100);
    // Locked, ratio 2: a width of 100 gives 100 × 50 on both sliders and boxes.
    mode(2, true);
    show(path, 120, 60);
    main->SliderEmissionImageHorizontal->LetValue(100);
    // LetValue sends no change to the preview, so the test emits Scroll itself, as a user's drag
    // would.
    emit main->SliderEmissionImageHorizontal->Scroll();
    expectPreview({100, 50, true});
    EXPECT_EQ(main->SliderEmissionImageVertical->Value(), 50);
    // The height slider adjusts the same way.
    main->SliderEmissionImageVertical->LetValue(70);
    emit main->SliderEmissionImageVertical->Scroll();
    // 70 × 2 = 140 still fits under the width limit of 144, so the height keeps its value.
    expectPreview({140, 70, true});

    // Unlocked, each slider changes only its own dimension and box.
    mode(2, false);
    show(path, 100, 50);
    expectPreview({100, 50, true});
    main->SliderEmissionImageHorizontal->LetValue(130);
    emit main->SliderEmissionImageHorizontal->Scroll();
    expectPreview({130, 50, true});
    main->SliderEmissionImageVertical->LetValue(300);
    emit main->SliderEmissionImageVertical->Scroll();
    expectPreview({130, 300, true});
    // Setting a value from code moves nothing by itself.
    main->SliderEmissionImageHorizontal->LetValue(90);
    expectPreview({130, 300, true});
}

// The format text follows the file name, not the content: PNG data saved as logo.gif still reads
// GIF. A png name keeps its dot in the text, and a name without an extension gives an empty text.
TEST_F(FrmMainImageTest, FormatAndSizeTexts) {
    struct Case {
        QString name;
        const char* format;
        QString text;
    };
    const Case cases[] = {{u"photo.JPG"_s, "JPG", u"JPEG"_s},
                          {u"logo.gif"_s, "PNG", u"GIF"_s},
                          {u"logo.png"_s, "PNG", u".PNG"_s},
                          {u"logo.bmp"_s, "BMP", u"BMP"_s},
                          {u"logo"_s, "PNG", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = picture(c.name, 60, 30, c.format);
        show(path);
        EXPECT_EQ(main->TexteEmissionImageFormat->Text(), c.text);
        EXPECT_EQ(main->TexteEmissionImageTaille->Text(),
                  Lib_Main::LibSize(static_cast<double>(QFileInfo(site.native(path)).size())));
    }
}

TEST_F(FrmMainImageTest, AnUnreadableFileLeavesAnEmptyPreviewAndOneErrorEntry) {
    mode(0, true);
    show(picture(u"logo.png"_s, 200, 100));
    ASSERT_FALSE(main->ImageImage->pixmap().isNull());
    // The good picture was loaded first so that leftovers would show; clearing the list now leaves
    // only the entries of the failing load.
    common::logControls().ListeIncidents.Clear();
    const QString notPicture = u"C:\\Images\\faux.jpg"_s;
    site.writeFile(notPicture, "not a picture");
    main->TexteEmission[emission::texte::FichierImage]->setText(notPicture);
    EXPECT_TRUE(main->ImageImage->pixmap().isNull()) << "nothing of the previous picture stays";
    EXPECT_TRUE(main->PictureDefault->pixmap().isNull());
    EXPECT_EQ(main->PvFRatioImage, 0.0F);
    EXPECT_EQ(main->TexteEmissionImageLargeurDefault->Text(), u"0"_s);
    // Format and size need no decoding, so they are filled even here: the name ends in jpg and the
    // text written is 13 bytes long.
    EXPECT_EQ(main->TexteEmissionImageFormat->Text(), u"JPEG"_s);
    EXPECT_EQ(main->TexteEmissionImageTaille->Text(), Lib_Main::LibSize(13));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    int errors = 0;
    for (const QString& line : common::logControls().ListeIncidents.lines()) {
        errors += line.contains(u"Frm_Main:FichierImageChange"_s) ? 1 : 0;
    }
    EXPECT_EQ(errors, 1) << common::logControls().ListeIncidents.lines().join(u'\n').toStdString();
}

TEST_F(FrmMainImageTest, EveryShowTextMarksThePageAndOnlyTheImagePathRefreshes) {
    const QString path = picture(u"logo.png"_s, 60, 30);
    for (size_t i = 0; i < main->TexteEmission.size(); ++i) {
        SCOPED_TRACE(i);
        Frm_Main::PbBEmissionModifiee = false;
        // The emptied format box serves as a marker: a refresh for logo.png fills it again, so a
        // box still empty proves that none took place.
        main->TexteEmissionImageFormat->setText(QString());
        main->TexteEmission[i]->setText(i == emission::texte::FichierImage ? path
                                                                           : u"x%1"_s.arg(i));
        EXPECT_TRUE(Frm_Main::PbBEmissionModifiee);
        EXPECT_EQ(main->TexteEmissionImageFormat->Text().isEmpty(),
                  i != emission::texte::FichierImage);
    }
}

TEST_F(FrmMainImageTest, TheFrameMovesUpOnlyWhileItsPageIsShown) {
    const QString path = picture(u"logo.png"_s, 60, 30);
    // Positions are in twips. The frame starts at a top of 3000, so the 1200 read after show() can
    // only come from the load.
    platform::controls::SftTabs::setGeometryTwips(main->FrameEmissionImage, 9240, 3000, 2055, 2055);
    show(path);
    EXPECT_EQ(platform::controls::SftTabs::top(main->FrameEmissionImage), 1200);
    // On a hidden page the frame lies at a negative place and stays there.
    main->SftTabsSsMenu[0]->setCurrentPage(0);
    const int top = platform::controls::SftTabs::top(main->FrameEmissionImage);
    // Confirms the premise before the second load; with a positive top the last comparison would
    // say nothing about a hidden page.
    ASSERT_LE(top, 0);
    show(picture(u"autre.png"_s, 60, 30));
    EXPECT_EQ(platform::controls::SftTabs::top(main->FrameEmissionImage), top);
}

} // namespace
