// A name from the per-track file that the file system refuses is never cut to fit: the copy
// fails with its line, and nothing is converted, sent or armed.
#include "podcast_run.h"

using namespace podcasttest;

namespace {

TEST_F(PodcastRun, ANameTooLongForTheFileSystemFailsTheCopyUncut) {
    FrmSetup::instance()->TextUploadFormatSon->setText(QString());
    const QString name(300, u'a');
    run(mainCase({{u"Son"_s, u"NomExport"_s, name}}));
    EXPECT_EQ(runTexts(),
              (QStringList{u"======================="_s, u"UDP: Upload Auto: Start"_s,
                           u"======================="_s,
                           u"UDP: Upload Auto: Server: 127.0.0.1 |User: podcaster |Folder: /auto/ "
                           u"|SoundFile: "_s +
                               name,
                           u"Err: UDP: Upload Auto: Unable to find: "_s + kTrackSound}));
    // No file of a shortened name either.
    const QStringList left =
        QDir(native(sounds())).entryList({u"aaaa*"_s}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    EXPECT_FALSE(server.log().contains(u"USER"_s));
    EXPECT_TRUE(page().PvDeletions.empty());
    EXPECT_FALSE(main->TimerDelete->isActive());
    EXPECT_TRUE(exists(kTrackSound)) << "the track's own sound is only read";
}

} // namespace
