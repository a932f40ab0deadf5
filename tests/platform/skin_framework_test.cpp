/*
 * Drives SkinFramework with a small skin file that holds one complete section and one broken one.
 * The tests follow a skin from loading, through the style sheet of a window or of the whole
 * application, to its removal. They also check that a refused load leaves the current skin as it
 * was.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/controls/control_error.h"
#include "platform/controls/skin_framework.h"
#include "raised_by.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using platform::controls::SkinFramework;
using testsupport::refusedBy;

namespace {

const QString kSkin = u"C:\\Skins\\Essai.cjstyles"_s;

class PlatformSkinFramework : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        site.writeFile(kSkin, "; test skin\n[Normal.ini]\nFace=10,20,30\nText=1,2,3\n"
                              "Border=4,5,6\nAccent=7,8,9\n[Broken.ini]\nFace=10,20\n");
    }
    // qApp outlives each test, so a sheet left on it would skin the windows of later tests.
    void TearDown() override { EXPECT_TRUE(qApp->styleSheet().isEmpty()); }
};

TEST_F(PlatformSkinFramework, LoadsAppliesAndRemoves) {
    SkinFramework skin;
    QWidget window;
    auto* button = new QPushButton(u"Fermer"_s, &window);
    // The window is registered before a skin is loaded, so LoadSkin itself has to reach it. The
    // section name is given in another case than in the file.
    skin.ApplyWindow(&window);
    EXPECT_EQ(refusedBy([&] { skin.LoadSkin(kSkin, u"normal.ini"_s); }), 0);
    EXPECT_TRUE(window.styleSheet().contains(u"rgb(10, 20, 30)"_s));
    EXPECT_EQ(skin.EnumerateSkins(u"C:\\Skins"_s, true), QStringList{kSkin});

    window.resize(200, 100);
    button->setGeometry(10, 10, 100, 30);
    window.show();
    // The button covers x 10 to 109 and y 10 to 39, so this point is its middle, painted in the
    // Face colour.
    EXPECT_EQ(window.grab().toImage().pixelColor(60, 25), QColor(10, 20, 30));

    skin.LoadSkin(QString(), QString());
    EXPECT_TRUE(window.styleSheet().isEmpty());
    EXPECT_EQ(skin.skinPath(), QString());
}

TEST_F(PlatformSkinFramework, RefusedSkinsLeaveTheCurrentOne) {
    SkinFramework skin;
    ASSERT_EQ(refusedBy([&] { skin.LoadSkin(kSkin, u"Normal.ini"_s); }), 0);
    const QString sheet = skin.styleSheet();
    EXPECT_EQ(refusedBy([&] { skin.LoadSkin(u"C:\\Skins\\Absent.cjstyles"_s, u"Normal.ini"_s); }),
              53);
    EXPECT_EQ(refusedBy([&] { skin.LoadSkin(kSkin, u"Absent.ini"_s); }), 53);
    // Unlike the absent section, this one is found, but its Face has two numbers instead of three.
    EXPECT_EQ(refusedBy([&] { skin.LoadSkin(kSkin, u"Broken.ini"_s); }), 380);
    EXPECT_EQ(skin.styleSheet(), sheet);
    EXPECT_EQ(skin.skinPath(), kSkin);
}

TEST_F(PlatformSkinFramework, OptionBitOneSkinsEveryWindow) {
    {
        SkinFramework skin;
        skin.LoadSkin(kSkin, u"Normal.ini"_s);
        skin.setApplyOptions(1);
        EXPECT_EQ(qApp->styleSheet(), skin.styleSheet());
        skin.setApplyOptions(0);
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        // The bit is left set on purpose: the destructor must clear the application's sheet, which
        // TearDown then checks.
        skin.setApplyOptions(1);
    }
    // The control takes its skin away with it.
}

} // namespace
