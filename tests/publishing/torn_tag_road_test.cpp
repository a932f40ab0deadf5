// A tag save killed in the middle leaves its sound torn: the program's start, and the publication
// road before it sends a sound, set it right first, so that the server receives the old tag or
// the new one whole, and never undo a file that someone wrote since.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/log_lists.h"
#include "feed/flux.h"
#include "ftp_server.h"
#include "log_capture.h"
#include "logged_lines.h"
#include "mainwindow/frm_main.h"
#include "outside_tool.h"
#include "platform/controls/control_error.h"
#include "platform/tags/tag_component.h"
#include "platform/tags/tag_file_writes.h"
#include "platform/tags/tag_journal.h"
#include "platform/win/paths.h"
#include "started_program.h"

using namespace Qt::StringLiterals;
using platform::tags::ChangeStep;
using platform::tags::TagComponent;
using testsupport::FtpServer;

namespace {

const QString kTornTagSound = u"D:\\Sons\\ep1.mp3"_s;

QByteArray bytesOf(const QString& native) {
    QFile f(native);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 tagEnd(const QByteArray& b) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.constData());
    return b.startsWith("ID3") ? 10 + ((u[6] & 0x7F) << 21 | (u[7] & 0x7F) << 14 |
                                       (u[8] & 0x7F) << 7 | (u[9] & 0x7F))
                               : 0;
}

// The ID3v2 title and the ID3v1 title as mutagen reads them, "TIT2|v1".
QString tagTitles(const QString& native) {
    const testsupport::ToolRun r = testsupport::runToolApart(
        u"/usr/bin/python3"_s,
        {u"-c"_s,
         u"import sys\nfrom mutagen.id3 import ID3\nd = open(sys.argv[1], 'rb').read()\n"
         "print(str(ID3(sys.argv[1])['TIT2']) + '|' + "
         "d[-125:-95].rstrip(b'\\0 ').decode('latin-1'))"_s,
         native});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.trimmed();
}

// A save of both tags (a new title and a new cover of the same size) killed once the ID3v2 tag
// is written, then its tag left torn after the first page, as a write cut short leaves it.
void killedSave(const QString& native, const QByteArray& old) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // In place under a journal, as earlier versions saved (and as a save still does where the
        // folder takes no new file): the journal such a kill leaves is put back.
        platform::tags::setSavesInPlace(true);
        platform::tags::setChangeStepWatcher([seen = 0](ChangeStep step) mutable {
            if (step == ChangeStep::RangeWritten && ++seen == 2) {
                ::raise(SIGKILL);
            }
        });
        try {
            TagComponent tag;
            tag.ReadFile(native, true);
            tag.setV1Title(u"Nouveau"_s);
            tag.WriteID3v1(native);
            tag.SetFrame(u"TIT2"_s, u"Nouveau"_s);
            tag.Pictures().Item(1).ReplaceImage(native + u".nouvelle.jpg"_s, QString());
            tag.WriteID3v2(native);
        } catch (const platform::controls::ControlError&) {
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended by itself: " << status;
    const qint64 end = tagEnd(old);
    QFile f(native);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(4096));
    ASSERT_EQ(f.write(old.mid(4096, end - 4096)), end - 4096);
    f.close();
    const QByteArray torn = bytesOf(native);
    ASSERT_NE(torn, old);
    ASSERT_NE(torn.left(4096), old.left(4096));
}

class TornTagRoad : public testsupport::StartedProgram {
protected:
    void SetUp() override {
        native = site.native(kTornTagSound);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(native).path()));
        testsupport::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                           u"-i"_s, u"sine=frequency=440:duration=3"_s, u"-c:a"_s,
                                           u"libmp3lame"_s, u"-id3v2_version"_s, u"0"_s, native});
        for (const auto& [suffix, fill] :
             {std::pair{u".ancienne.jpg"_s, 'a'}, std::pair{u".nouvelle.jpg"_s, 'n'}}) {
            QFile cover(native + suffix);
            ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
            cover.write("\xFF\xD8\xFF\xE0" + QByteArray(200 * 1024, fill));
        }
        {
            TagComponent first;
            first.setV1Title(u"Ancien"_s);
            first.WriteID3v1(native);
            first.SetFrame(u"TIT2"_s, u"Ancien"_s);
            first.Pictures().Add(native + u".ancienne.jpg"_s, u"Pochette"_s);
            first.WriteID3v2(native);
        }
        old = bytesOf(native);
        // Killed before this start of the program.
        ASSERT_NO_FATAL_FAILURE(killedSave(native, old));
        StartedProgram::SetUp();
        PbTFlux = TFlux{};
    }
    void TearDown() override {
        PbTFlux = TFlux{};
        if (Frm_Main::isLoaded() && main->PvBConnecteFTP) {
            main->LaunchUpLoad(3, {});
        }
        StartedProgram::TearDown();
    }

    void useServer(const FtpServer& server) {
        ASSERT_TRUE(QDir(server.home()).mkpath(u"podcast"_s));
        PbTFlux.FTPServeur = u"127.0.0.1"_s;
        PbTFlux.FTPNoPort = static_cast<int16_t>(server.port());
        PbTFlux.FTPUser = FtpServer::user();
        PbTFlux.FTPPW = FtpServer::password();
        PbTFlux.FTPDossier = u"/podcast/"_s;
        ASSERT_TRUE(main->LaunchUpLoad(0, {}));
    }
    // How many lines logged so far start with `start`.
    static int logged(const QString& start) {
        int n = 0;
        for (const QString& line : testsupport::loggedSoFar()) {
            n += testsupport::logText(line).startsWith(start) ? 1 : 0;
        }
        return n;
    }

    QString native;
    QByteArray old;
};

TEST_F(TornTagRoad, TheStartSetsRightASaveKilledBeforeIt) {
    EXPECT_TRUE(bytesOf(native) == old);
    EXPECT_EQ(logged(u"Tag mp3: Interrupted save undone: "_s + kTornTagSound), 1)
        << testsupport::loggedSoFar().join(u'\n').toStdString();
    EXPECT_EQ(tagTitles(native), u"Ancien|Ancien"_s);
}

// Saves killed after the start: the road itself settles the sound before it sends it.
TEST_F(TornTagRoad, ThePublicationRoadSendsTheOldTagWholeAndNeverUndoesANewerFile) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    ASSERT_NO_FATAL_FAILURE(useServer(server));
    const QString sent = server.home() + u"/podcast/ep1.mp3"_s;
    const struct {
        const char* name;
        bool writtenSince; // another program writes the file after the kill (same inode)
        bool saveUnderWay; // a save of the file still holds its journal
        const char* logged;
    } kCases[] = {
        {"a save killed", false, false, "Tag mp3: Interrupted save undone: "},
        {"a save killed, then the file written by another program", true, false,
         "Tag mp3: Err: Interrupted save not undone, the file changed since: "},
        {"a save under way in another process", false, true, "Tag mp3: Err: Sound not read"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(sent);
        ASSERT_NO_FATAL_FAILURE(killedSave(native, old));
        QByteArray expected = old;
        if (c.writtenSince) {
            testsupport::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                               u"-i"_s, u"sine=frequency=880:duration=2"_s,
                                               u"-metadata"_s, u"title=Autre"_s, native});
            expected = bytesOf(native);
        }
        std::unique_ptr<platform::tags::InPlaceChange> underWay;
        if (c.saveUnderWay) {
            // Set right first; then a change of this process holds the journal, as a save in
            // another process would.
            TagComponent reader;
            reader.ReadFile(native, true);
            underWay = std::make_unique<platform::tags::InPlaceChange>(native, native);
            underWay->write(20, "XYZ");
        }
        const int linesBefore = logged(QLatin1String(c.logged));
        const bool result = main->LaunchUpLoad(2, kTornTagSound);
        EXPECT_EQ(logged(QLatin1String(c.logged)), linesBefore + 1)
            << testsupport::loggedSoFar().join(u'\n').toStdString();
        if (c.saveUnderWay) {
            EXPECT_FALSE(result);
            EXPECT_FALSE(QFile::exists(sent)) << "nothing torn is sent";
            underWay->rollBack();
            underWay.reset();
            EXPECT_TRUE(bytesOf(native) == old);
            continue;
        }
        EXPECT_TRUE(result);
        EXPECT_TRUE(bytesOf(sent) == expected);
        EXPECT_TRUE(bytesOf(native) == expected);
        EXPECT_EQ(tagTitles(sent).section(u'|', 0, 0), c.writtenSince ? u"Autre"_s : u"Ancien"_s);
        if (c.writtenSince) {
            // The next case starts from the tagged sound again.
            QFile f(native);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
    }
}

} // namespace
