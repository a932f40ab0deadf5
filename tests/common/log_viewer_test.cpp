/*
 * Checks how Lib_Public::LectureLog brings a log file to its reader: pending lines go to the day
 * file, a dialog asks which file to open, and the choice is handed to an external viewer. Two
 * tests put an answerer in the dialog's place, one choosing and one cancelling; the last drives
 * the real dialog. Paths that reach the host are compared through site.native.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "file_dialog_probe.h"
#include "log_fixture.h"
#include "seam_guard.h"

using namespace Qt::StringLiterals;
using testsupport::LogTest;

TEST_F(LogTest, LogViewerWritesTheDayFileThenOpensTheChosenFile) {
    // A viewer that records the argument it was given.
    const QString opened = site.root() + u"/opened.txt"_s;
    const QString script = site.root() + u"/viewer.sh"_s;
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The record is written under a temporary name and then moved, so `opened` never exists
        // half-filled and the wait below can rely on its existence alone. printf adds no line end,
        // which keeps the final comparison exact.
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + opened.toUtf8() +
                "\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("TARVIK_TEXT_VIEWER", script.toUtf8());

    Lib_Public::TraceLog(-1, -1, -1, u"before viewer"_s);
    // The blank, semicolon and quotes would break the name up in an unquoted shell command; the
    // viewer must get it as one argument.
    const QString chosen = kLogFolder + u"20240301 copie; \"a\".Log"_s;
    site.writeFile(chosen, "x");
    std::optional<platform::win::FileDialogRequest> asked;
    QStringList fileWhenAsked;
    const testsupport::SeamGuard fileDialogSeam(&platform::win::setFileDialogAnswerer,
                                                [&](const platform::win::FileDialogRequest& r) {
                                                    asked = r;
                                                    // Read while the dialog is being asked, which shows
                                                    // that the line was written before it and not after.
                                                    fileWhenAsked = loggedLines();
                                                    return std::optional<QString>(chosen);
                                                });
    Lib_Public::LectureLog(kLogFolder, u"Pre_"_s);

    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->kind, platform::win::FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(asked->initialFolder, kLogFolder);
    EXPECT_EQ(asked->filter, u"Logs|*.log"_s);
    EXPECT_EQ(asked->filterIndex, 1);
    EXPECT_EQ(asked->fileName, kLogFolder + u"Pre_20240315.Log"_s);
    EXPECT_EQ(fileWhenAsked, QStringList{u"14:03:07:042 : : : :before viewer"_s});

    // The viewer runs on its own; wait for its record rather than for a fixed time.
    QElapsedTimer waited;
    waited.start();
    // After 20 seconds without a record the loop gives up, and the open below fails the test.
    while (!QFile::exists(opened) && waited.elapsed() < 20'000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), site.native(chosen));
}

TEST_F(LogTest, CancelledLogViewerLogsNothing) {
    const testsupport::SeamGuard fileDialogSeam(
        &platform::win::setFileDialogAnswerer,
        [](const platform::win::FileDialogRequest&) { return std::optional<QString>(); });
    Lib_Public::LectureLog(kLogFolder, QString());
    EXPECT_TRUE(common::logControls().ListeLog.isEmpty());
    EXPECT_EQ(common::logControls().ListeIncidents.ListCount(), 0);
}

// The real dialog, with no answerer, proposes today's file of the log folder.
TEST_F(LogTest, RealLogViewerDialogProposesTodaysFile) {
    const testsupport::ShownFileDialog seen =
        testsupport::cancelRealFileDialog([&] { Lib_Public::LectureLog(kLogFolder, QString()); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.nameFilter, u"Logs (*.log)"_s);
    EXPECT_EQ(seen.fileName, u"20240315.Log"_s);
    EXPECT_EQ(seen.folder, site.native(kLogFolder));
}
