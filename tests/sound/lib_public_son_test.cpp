// The converter detection: the App Paths keys of the registry store, then the program-files
// fallback, the command-line converter before the older one.
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/lib_main_ini.h"
#include "converter_site.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "seam_guard.h"
#include "sound/lib_public_son.h"
#include "test_site.h"

using namespace Qt::StringLiterals;

namespace {

using soundtest::kAppPaths;
using soundtest::kFallback;
using soundtest::kMessage;

// Each test runs on the fixture's own site: keys go through the registry store, converters are
// small files written into the site, and message boxes are recorded instead of shown.
class ConvertSonDetermineVersionTest : public testsupport::TestSiteFixture {
protected:
    // The value name is "Path" under the executable's own App Paths key. A failed ASSERT leaves
    // only this helper, so the calling test goes on and fails again on its own checks.
    void registerFolder(const QString& executable, const QString& folder) {
        ASSERT_EQ(Lib_Main::SetRegValue(Lib_Main::HKEY_LOCAL_MACHINE, kAppPaths + executable,
                                        u"Path"_s, folder, 1),
                  0);
    }
    void install(const QString& path) { site.writeFile(path, "MZ"); }
    // No key and no converter, as on a machine that never had one.
    void clearWorld() {
        // The registry store goes along with the program folders, so no key of an earlier case
        // stays.
        for (const QString& folder :
             {u"C:\\Windows\\Registry"_s, u"C:\\Program Files"_s, u"D:\\"_s}) {
            QDir(site.native(folder)).removeRecursively();
        }
        // The folders were removed without going through the profile code, so its cache must be
        // dropped too, or a key of the case before could still be answered.
        platform::win::profile::resetCache();
    }

    QList<platform::win::MsgBoxRequest> boxes;
    // Declared after boxes because the lambda writes to it: boxes is built first and destroyed
    // last.
    testsupport::SeamGuard<platform::win::MsgBoxAnswerer> answerer{
        &platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes << r;
            return platform::win::mb::vbOK;
        }};
};

} // namespace

TEST_F(ConvertSonDetermineVersionTest, LooksInTheKeysFolderThenTheFallback) {
    struct Case {
        const char* name;
        QString coreKey, musicKey; // empty: no key
        QStringList installed;
        bool found;
        // True for CoreConverter.exe, false for MusicConverter.exe.
        bool isNew;
        QString path;
    };
    const Case cases[] = {
        {"command-line converter in its key's folder",
         u"D:\\Conv\\"_s,
         {},
         {u"D:\\Conv\\CoreConverter.exe"_s},
         true,
         true,
         u"D:\\Conv\\CoreConverter.exe"_s},
        {"key's folder without a trailing backslash",
         u"D:\\Conv"_s,
         {},
         {u"D:\\Conv\\CoreConverter.exe"_s},
         true,
         true,
         u"D:\\Conv\\CoreConverter.exe"_s},
        {"key's folder without the executable falls to the older key",
         u"D:\\Vide\\"_s,
         u"D:\\Ancien\\"_s,
         {u"D:\\Ancien\\MusicConverter.exe"_s, kFallback + u"CoreConverter.exe"_s},
         true,
         false,
         u"D:\\Ancien\\MusicConverter.exe"_s},
        {"no key: both in the fallback, the command-line one wins",
         {},
         {},
         {kFallback + u"MusicConverter.exe"_s, kFallback + u"CoreConverter.exe"_s},
         true,
         true,
         kFallback + u"CoreConverter.exe"_s},
        {"no key: only the older one in the fallback",
         {},
         {},
         {kFallback + u"MusicConverter.exe"_s},
         true,
         false,
         kFallback + u"MusicConverter.exe"_s},
        {"none: the path holds the last one tried",
         {},
         {},
         {},
         false,
         true,
         kFallback + u"MusicConverter.exe"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one site, so each starts by emptying it.
        clearWorld();
        if (!c.coreKey.isEmpty()) {
            registerFolder(u"CoreConverter.exe"_s, c.coreKey);
        }
        if (!c.musicKey.isEmpty()) {
            registerFolder(u"MusicConverter.exe"_s, c.musicKey);
        }
        for (const QString& file : c.installed) {
            install(file);
        }
        bool isNew = true; // left as it was when nothing is found
        // A value that no case expects, so the last case shows that the path is written even when
        // nothing is found.
        QString path = u"avant"_s;
        EXPECT_EQ(Lib_Public::ConvertSonDetermineVersion(isNew, path, false), c.found);
        EXPECT_EQ(isNew, c.isNew);
        EXPECT_EQ(path, c.path);
    }
    EXPECT_TRUE(boxes.isEmpty()) << "no message asked for";
}

TEST_F(ConvertSonDetermineVersionTest, NoConverterTellsTheUserWhenAsked) {
    bool isNew = false;
    QString path;
    EXPECT_FALSE(Lib_Public::ConvertSonDetermineVersion(isNew, path, true));
    // ASSERT rather than EXPECT, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].prompt, kMessage);
    // The mask keeps the icon bits and leaves the button choice in the low four bits unchecked.
    EXPECT_EQ(boxes[0].buttons & 0xF0, platform::win::mb::vbCritical);

    // The question is still allowed in the second call, so the count staying at 1 shows that
    // finding the older converter is enough to keep quiet.
    install(kFallback + u"MusicConverter.exe"_s);
    EXPECT_TRUE(Lib_Public::ConvertSonDetermineVersion(isNew, path, true));
    EXPECT_EQ(boxes.size(), 1) << "a converter found asks nothing";
}
