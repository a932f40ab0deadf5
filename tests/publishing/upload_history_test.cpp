// The rules under the upload stage: the history of the suite sounds sent, the upload names that
// stay in the upload folder, and the queue read from its three lists.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/log_lists.h"
#include "ini_file.h"
#include "outside_tool.h"
#include "publishing/upload_history.h"
#include "publishing/upload_name.h"
#include "publishing/upload_queue.h"
#include "test_site.h"

using namespace Qt::StringLiterals;
using publishing::SoundDates;
using publishing::UploadHistory;

namespace {

// Exercises the record of what was sent through the INI file that backs it: a test seeds the file
// or lets the history create it, calls the history, then checks its answers and, in places, the
// raw bytes on disk. Sound dates and failed feed sends live in that one file, the dates under a
// section per sound code and the failures under a section of their own. The fixture's site maps
// Windows-style paths to native ones, so external tools and Qt calls need the native form. The
// file name rule and the queue lists touch no file, so their tests run without the fixture.
const QString kShared = u"C:\\Tarvik\\Shared\\"_s;
const QString kHistoryFile = u"C:\\Tarvik\\Shared\\TK7_PodCast_Sons_Uploades.ini"_s;

using UploadHistoryTest = testsupport::TestSiteFixture;

TEST_F(UploadHistoryTest, MissingFileReadsEmptyAndTheFirstRecordCreatesIt) {
    const UploadHistory history(kShared);
    EXPECT_EQ(history.path(), kHistoryFile);
    EXPECT_EQ(history.stored(u"00001234"_s), SoundDates{});
    // Absent history gives an empty stored date, which differs from the current one, so the sound
    // still counts as unsent.
    EXPECT_FALSE(history.alreadySent(u"00001234"_s, {u"20261213055624"_s, u"20261213055624"_s}));

    // The creation date comes first and the modification date second. They differ here so that a
    // swap between the two keys would fail the checks below.
    ASSERT_TRUE(history.record(u"00001234"_s, {u"20261201080000"_s, u"20261213055624"_s}));
    const QByteArray bytes = site.readFile(kHistoryFile);
    EXPECT_EQ(testsupport::iniValue(bytes, u"00001234"_s, u"DateCreation"_s), u"20261201080000"_s);
    EXPECT_EQ(testsupport::iniValue(bytes, u"00001234"_s, u"DateModification"_s),
              u"20261213055624"_s);
    EXPECT_EQ(history.stored(u"00001234"_s),
              (SoundDates{u"20261201080000"_s, u"20261213055624"_s}));
}

// The decision is an equality test on the modification date, not a comparison of which is newer.
// Row two has another creation date and is still sent, while row three is one second later (055625
// against 055624) and is not. Two empty modification dates are equal too, which is why the ABC
// rows with an empty current date expect true, even for the code that has no section.
TEST_F(UploadHistoryTest, OnlyTheModificationDateDecides) {
    site.writeFile(kHistoryFile,
                   testsupport::iniBytes({{u"00001234"_s,
                                           {{u"DateCreation"_s, u"20261201080000"_s},
                                            {u"DateModification"_s, u"20261213055624"_s}}},
                                          {u"ABC 0001"_s, {{u"DateCreation"_s, u"1"_s}}}}));
    const UploadHistory history(kShared);
    struct Case {
        QString code;
        SoundDates current;
        bool sent;
    };
    const Case cases[] = {
        {u"00001234"_s, {u"20261201080000"_s, u"20261213055624"_s}, true},
        {u"00001234"_s, {u"20250101000000"_s, u"20261213055624"_s}, true},
        {u"00001234"_s, {u"20261201080000"_s, u"20261213055625"_s}, false},
        {u"00009999"_s, {u"20261201080000"_s, u"20261213055624"_s}, false},
        // Keyed by the code as the queue holds it, blanks included; a section without its
        // modification date has never been sent.
        {u"ABC 0001"_s, {u"1"_s, QString()}, true},
        {u"ABC 0001"_s, {u"1"_s, u"20261213055624"_s}, false},
        {u"ABC0001"_s, {u"1"_s, QString()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.code + u' ' + c.current.modification).toStdString());
        EXPECT_EQ(history.alreadySent(c.code, c.current), c.sent);
    }
}

// The history holds other sounds as well, so recording one must neither drop nor alter its
// neighbours.
TEST_F(UploadHistoryTest, RecordRewritesOneSectionAndKeepsTheOthers) {
    const QByteArray before = testsupport::iniBytes(
        {{u"00000001"_s,
          {{u"DateCreation"_s, u"20200101000000"_s}, {u"DateModification"_s, u"20200101000000"_s}}},
         {u"00001234"_s,
          {{u"DateCreation"_s, u"20210101000000"_s},
           {u"DateModification"_s, u"20210101000000"_s}}}});
    site.writeFile(kHistoryFile, before);
    const UploadHistory history(kShared);
    ASSERT_TRUE(history.record(u"00001234"_s, {u"20261201080000"_s, u"20261213055624"_s}));
    const QByteArray after = site.readFile(kHistoryFile);
    EXPECT_EQ(testsupport::iniValue(after, u"00000001"_s, u"DateModification"_s),
              u"20200101000000"_s);
    EXPECT_EQ(testsupport::iniValue(after, u"00001234"_s, u"DateCreation"_s), u"20261201080000"_s);
    EXPECT_EQ(testsupport::iniValue(after, u"00001234"_s, u"DateModification"_s),
              u"20261213055624"_s);
    // Each new value has 14 digits like the one it replaces, so an equal size shows that no second
    // section or duplicate key was appended.
    EXPECT_EQ(after.size(), before.size()) << "two values of the same width replaced in place";
}

TEST_F(UploadHistoryTest, HistoryThatCannotBeWrittenSaysSo) {
    // The history's name is taken by a folder: no save can replace it.
    ASSERT_TRUE(QDir().mkpath(site.native(kHistoryFile)));
    const UploadHistory history(kShared);
    // A failed save is reported through the return value, and the caller has no other sign of it
    // here. The folder must also survive the attempt.
    EXPECT_FALSE(history.record(u"00001234"_s, {u"20261201080000"_s, u"20261213055624"_s}));
    EXPECT_TRUE(QFileInfo(site.native(kHistoryFile)).isDir());
}

TEST_F(UploadHistoryTest, FileDatesAreTheModificationAndTheBirthTime) {
    const QString sound = u"C:\\TK_Sons\\Musique\\00001234.s48"_s;
    site.writeFile(sound, QByteArray(4096, 'x'));
    const QString native = site.native(sound);
    // Sets the modification time and leaves the birth time alone, so the two dates normally differ
    // and cannot be mistaken for each other.
    testsupport::runTool(u"/usr/bin/touch"_s, {u"-d"_s, u"2026-12-13 05:56:24"_s, native});
    const SoundDates dates = publishing::datesOfFile(sound);
    // The expected text comes from a separate tool, in local time, so the check does not depend on
    // the date code under test.
    const QString modification =
        testsupport::runTool(u"/usr/bin/date"_s, {u"-r"_s, native, u"+%Y%m%d%H%M%S"_s}).trimmed();
    EXPECT_EQ(dates.modification, modification);
    EXPECT_EQ(dates.modification.size(), 14);
    // stat prints 0 when the file system does not know the birth time. The creation date is then
    // expected to equal the modification date.
    const qint64 birth =
        testsupport::runTool(u"/usr/bin/stat"_s, {u"-c"_s, u"%W"_s, native}).trimmed().toLongLong();
    const QString creation =
        birth == 0 ? modification
                   : QDateTime::fromSecsSinceEpoch(birth).toString(u"yyyyMMddHHmmss"_s);
    EXPECT_EQ(dates.creation, creation);
}

// One folder has one failure record however it is written: its final "/", a run of separators or
// backslashes; another folder, or a folder relative to the login one, keeps its own.
TEST_F(UploadHistoryTest, AFailedSendIsKeptWhateverTheFolderIsWritten) {
    const UploadHistory history(kShared);
    // Server, port, user and show stay fixed, so a different answer can come from the folder
    // alone.
    const auto target = [](const QString& folder) {
        return UploadHistory::SendTarget{u"ftp.example.org"_s, 21, u"station"_s, folder,
                                         u"POD00001"_s};
    };
    // The last argument tells whether the send succeeded; false stores a failure.
    ASSERT_TRUE(
        history.recordSend(target(u"/podcast/journal/"_s), UploadHistory::FeedFile::Data, false));
    struct Case {
        QString folder;
        bool sameTarget;
    };
    // Matching folders reduce to the same path once backslashes become slashes, runs collapse,
    // lone "." segments go and the final separator is ignored: "\podcast\.\journal\.\" becomes
    // "/podcast/journal". A ".." is not resolved, so "/podcast/journal/../journal/" stays a
    // different target. The leading slash counts, and ".journal" is an ordinary name because its
    // dot is not a whole segment.
    const Case cases[] = {
        {u"/podcast/journal/"_s, true},      {u"/podcast/journal"_s, true},
        {u"/podcast//journal/"_s, true},     {u"//podcast///journal//"_s, true},
        {u"\\podcast\\journal\\"_s, true},   {u"/podcast\\\\journal"_s, true},
        {u"/podcast/./journal/"_s, true},    {u"/podcast/journal/."_s, true},
        {u"/./podcast/journal"_s, true},     {u"\\podcast\\.\\journal\\.\\"_s, true},
        {u"/podcast/journal/old/"_s, false}, {u"podcast/journal/"_s, false},
        {u"/podcast/journ al/"_s, false},    {u"/podcast/.journal/"_s, false},
        {u"/podcast/journal/.."_s, false},   {u"/podcast/journal/../journal/"_s, false},
        {u"./podcast/journal/"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(history.lastSendFailed(target(c.folder), UploadHistory::FeedFile::Data),
                  c.sameTarget);
        // Data and image failures are kept apart, so a failed data file must not make the image
        // look failed.
        EXPECT_FALSE(history.lastSendFailed(target(c.folder), UploadHistory::FeedFile::Image));
    }
    // Cleared under another spelling, the one record is cleared.
    ASSERT_TRUE(
        history.recordSend(target(u"\\podcast//journal"_s), UploadHistory::FeedFile::Data, true));
    EXPECT_FALSE(
        history.lastSendFailed(target(u"/podcast/journal/"_s), UploadHistory::FeedFile::Data));
}

TEST_F(UploadHistoryTest, AFailureRecordedUnderTheFolderAsWrittenStillCounts) {
    const auto target = [](const QString& folder) {
        return UploadHistory::SendTarget{u"ftp.example.org"_s, 21, u"station"_s, folder,
                                         u"POD00001"_s};
    };
    // The folders as an earlier version keyed them: as written, with a final "/" added.
    struct Case {
        QString folder;
        QString writtenKey;
    };
    // The key joins server and port, user, folder, then show and file kind. The second row shows
    // the final "/" added even after a folder written with backslashes.
    const Case cases[] = {
        {u"/podcast//journal/"_s, u"ftp.example.org:21|station|/podcast//journal/|POD00001 data"_s},
        {u"\\podcast\\journal"_s,
         u"ftp.example.org:21|station|\\podcast\\journal/|POD00001 data"_s},
        {u"//podcast/journal"_s, u"ftp.example.org:21|station|//podcast/journal/|POD00001 data"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Rewrites the whole file, so each case starts with a single failure and nothing left from
        // the previous one.
        site.writeFile(kHistoryFile, testsupport::iniBytes(
                                         {{u"Feedmill failed sends"_s, {{c.writtenKey, u"1"_s}}}}));
        const UploadHistory history(kShared);
        // None of these keys is in the reduced spelling, so the lookup must also try the folder as
        // written.
        EXPECT_TRUE(history.lastSendFailed(target(c.folder), UploadHistory::FeedFile::Data));
        EXPECT_FALSE(history.lastSendFailed(target(c.folder), UploadHistory::FeedFile::Image));
        // Once a send reaches the server, the earlier record no longer asks for another.
        ASSERT_TRUE(history.recordSend(target(c.folder), UploadHistory::FeedFile::Data, true));
        EXPECT_FALSE(history.lastSendFailed(target(c.folder), UploadHistory::FeedFile::Data));
        // All three folders reduce to this one, so the success must leave no failure under the
        // reduced spelling either.
        EXPECT_FALSE(
            history.lastSendFailed(target(u"/podcast/journal/"_s), UploadHistory::FeedFile::Data));
    }
}

TEST(UploadName, OnlyAPlainFileNameStaysInTheUploadFolder) {
    struct Case {
        QString name;
        bool plain;
    };
    // Both separators are refused, and so is a colon, since "C:x.mp3" names a drive without
    // containing a separator. Dots are refused when they are the whole name, so "..mp3" passes and
    // ".." does not. An empty name is refused as well.
    const Case cases[] = {
        {u"POD00001_ART00001_20261213.mp3"_s, true},
        {u"épisode d'été.mp3"_s, true},
        {u".hidden.mp3"_s, true},
        {u"..mp3"_s, true},
        {u"sub/x.mp3"_s, false},
        {u"sub\\x.mp3"_s, false},
        {u"C:x.mp3"_s, false},
        {u"/tmp/x.mp3"_s, false},
        {u"C:\\TK_Sons\\x.mp3"_s, false},
        {u".."_s, false},
        {u"."_s, false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(publishing::isPlainFileName(c.name), c.plain);
    }
}

TEST(UploadQueue, ReadsTheListsRowByRow) {
    common::HiddenListBox names;
    common::HiddenListBox files;
    common::HiddenListBox codes;
    common::HiddenListBox episodes;
    // Holds pointers to the four boxes, which must outlive it. One queue entry is the same row
    // index read across all four.
    const publishing::UploadLists lists{&names, &files, &codes, &episodes};
    EXPECT_TRUE(publishing::uploadListOf(lists).empty());
    // The blank inside "0000 002" must survive the round trip, because the history is keyed by the
    // code with its blanks.
    const publishing::UploadList rows{
        {u"a.mp3"_s, u"C:\\Sons\\a.mp3"_s, u"00000001"_s, u"ART00001"_s},
        {u"b.mp3"_s, u"C:\\Sons\\b.mp3"_s, u"0000 002"_s, u"ART00002"_s},
    };
    publishing::appendToUploadLists(rows, lists);
    EXPECT_EQ(publishing::uploadListOf(lists), rows);
    // A row short of its other cells reads them as empty.
    names.AddItem(u"c.mp3"_s);
    // The names list sets the number of rows: it now has three items while the others have two.
    const publishing::UploadList read = publishing::uploadListOf(lists);
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[2], (publishing::UploadEntry{u"c.mp3"_s, QString(), QString()}));
}

} // namespace
