#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "event_loops.h"
#include "file_dialog_probe.h"
#include "tag_window_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using PictureDialogTest = tagtest::TagWindowTest;

// "Images", "Ajouter" asks for a picture beside the sound: the dialog, the real one included,
// opens on the sound's folder, by its drive path, never on the machine's list of its places.
TEST_F(PictureDialogTest, ThePictureDialogOpensOnTheSoundsFolder) {
    const QString sound = u"C:\\Sons perso\\Été\\son.mp3"_s;
    ASSERT_TRUE(QDir().mkpath(site.native(u"C:\\Sons perso\\Été"_s)));
    ASSERT_TRUE(QFile::copy(mp3, site.native(sound)));
    w->TxtMp3File.setText(sound);

    chosen = std::nullopt;
    w->cmdAddPicture->click();
    ASSERT_EQ(dialogs.size(), 1U);
    EXPECT_EQ(dialogs[0].initialFolder, u"C:\\Sons perso\\Été\\"_s);

    // The real dialog, cancelled once it shows.
    testsupport::clearEndedLoops();
    seams.set(&platform::win::setFileDialogAnswerer, platform::win::FileDialogAnswerer{});
    const testsupport::ShownFileDialog seen =
        testsupport::cancelRealFileDialog([&] { w->cmdAddPicture_Click(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(QDir::cleanPath(seen.folder), QDir::cleanPath(site.native(u"C:\\Sons perso\\Été"_s)));
    EXPECT_EQ(seen.nameFilter, u"Fichiers JPEG (*.jpg *.jpeg)"_s);
}

} // namespace
