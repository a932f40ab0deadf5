// "Visualiser..." on the started program: the feed page opens in the desktop's browser, and a
// machine without one says so in a box.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "mainwindow/frm_main.h"
#include "platform/controls/text_box.h"
#include "platform/win/document_opener.h"
#include "platform/win/paths.h"
#include "records/frm_detail_donnees.h"
#include "scoped_env.h"
#include "settings/frm_setup.h"
#include "started_program.h"

using namespace Qt::StringLiterals;

namespace {

class FeedViewWithoutBrowser : public testsupport::StartedProgram {
protected:
    void TearDown() override {
        FrmSetup::unload();
        FrmDetailDonnees::unload();
        testsupport::StartedProgram::TearDown();
    }
    // An opener named xdg-open first on the PATH: it records the document it was given, writes
    // what xdg-open writes when no program opens it, and ends with `status`.
    QString opener(int status) {
        const QString record = site.root() + u"/opened.txt"_s;
        QFile::remove(record);
        const QString path = site.root() + u"/bin/xdg-open"_s;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + "\"\n");
        if (status == 3) {
            f.write("echo \"xdg-open: no method available for opening '$1'\" >&2\n");
        }
        f.write("exit " + QByteArray::number(status) + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return record;
    }
    // Lets the event loop run until every opener has ended.
    static bool openersEnded() {
        QDeadlineTimer deadline(30000);
        while (platform::win::runningOpeners() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
        return platform::win::runningOpeners() == 0;
    }
};

TEST_F(FeedViewWithoutBrowser, SaysSoInABoxAndOnlyThen) {
    const testsupport::ScopedEnv path("PATH",
                                      (site.root() + u"/bin:"_s).toUtf8() + qgetenv("PATH"));
    main->TexteEmission[emission::texte::Code]->setText(u"POD00001"_s);
    const struct {
        const char* name;
        int status;
        bool box;
    } kOpeners[] = {
        {"no program opens the page", 3, true},
        {"a browser opened it", 0, false},
        {"the page is missing", 2, false},
    };
    for (const auto& c : kOpeners) {
        SCOPED_TRACE(c.name);
        const QString record = opener(c.status);
        questions.clear();
        main->CommandVisualiser_Click();
        ASSERT_TRUE(openersEnded());
        QFile opened(record);
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << "the opener ran";
        const QString page = QString::fromUtf8(opened.readAll());
        EXPECT_TRUE(page.startsWith(u'/')) << "a native path: " << page.toStdString();
        if (!c.box) {
            EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(questions.size(), 1);
        const QString said = u"Aucun navigateur n'est installé pour afficher le fichier :\r\n"_s;
        ASSERT_TRUE(questions[0].startsWith(said)) << questions[0].toStdString();
        // The box names the page as the suite does, the opener was given its native path.
        const QString named = questions[0].mid(said.size());
        EXPECT_TRUE(named.startsWith(u"C:\\"_s)) << named.toStdString();
        EXPECT_EQ(platform::win::toNativePath(named), page);
        EXPECT_EQ(titles.last(), main->windowTitle());
    }
}

} // namespace
