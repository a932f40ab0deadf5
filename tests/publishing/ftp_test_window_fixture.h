#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidgetItem>
#include <vector>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "platform/controls/list_view.h"
#include "platform/controls/text_box.h"
#include "platform/ftp/ftp_session.h"
#include "platform/win/msgbox.h"
#include "publishing/frm_setup_ftp_test.h"
#include "seam_guard.h"
#include "test_site.h"

namespace testsupport {

using namespace Qt::StringLiterals;

// The FTP test window alone, its messages answered and recorded, with helpers to lay out the
// test server's folders and to read the listing and the server's log.
class FtpTestWindow : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        // An earlier program's unload in this binary asked the application to end: every event
        // loop started since then would return at once. One short run of the loop forgets it.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            boxes.push_back(r);
            return platform::win::mb::vbOK;
        });
    }
    void TearDown() override {
        FrmSetupFTPTest::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ftp::setExtraTrustedAuthority({});
    }

    FrmSetupFTPTest* open() {
        window = FrmSetupFTPTest::instance();
        window->show();
        return window;
    }
    // A fresh window for the next request.
    FrmSetupFTPTest* reopen() {
        FrmSetupFTPTest::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.clear();
        return open();
    }
    void test(const FtpServer& s, const QString& folder, int16_t index = 3) {
        window->TesterCnx(u"127.0.0.1"_s, s.port(), FtpServer::user(), FtpServer::password(),
                          folder, index);
    }
    static void makeFolder(const FtpServer& s, const QString& path) {
        ASSERT_TRUE(QDir().mkpath(s.home() + path));
    }
    static void makeFile(const FtpServer& s, const QString& path, qint64 size = 3) {
        QFile f(s.home() + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A sparse file: a size of ten digits costs no disk.
        ASSERT_TRUE(f.resize(size));
    }
    // The names of the listing, top to bottom.
    QStringList names() const { return column(0); }
    QStringList column(int c) const {
        QStringList texts;
        for (int row = 0; row < window->listFiles->topLevelItemCount(); ++row) {
            texts << window->listFiles->topLevelItem(row)->text(c);
        }
        return texts;
    }
    QTreeWidgetItem* row(const QString& name) const {
        for (int r = 0; r < window->listFiles->topLevelItemCount(); ++r) {
            if (window->listFiles->topLevelItem(r)->text(0) == name) {
                return window->listFiles->topLevelItem(r);
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    // The folders the server was asked to enter, in order.
    static QStringList cwds(const FtpServer& s) {
        static const QRegularExpression kCwd(u"<- CWD (.*)$"_s,
                                             QRegularExpression::MultilineOption);
        QStringList folders;
        for (auto it = kCwd.globalMatch(s.log()); it.hasNext();) {
            folders << it.next().captured(1).trimmed();
        }
        return folders;
    }
    void pressEnter(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(target, &press);
    }
    // The one message shown since the last check, as the window's convention wants it.
    QString lastMessage() {
        if (boxes.size() != 1) {
            ADD_FAILURE() << boxes.size() << " messages"
                          << (boxes.empty() ? std::string() : boxes.front().prompt.toStdString());
            boxes.clear();
            return {};
        }
        const platform::win::MsgBoxRequest r = boxes.front();
        boxes.clear();
        EXPECT_EQ(r.buttons, platform::win::mb::vbCritical + platform::win::mb::vbOKOnly);
        EXPECT_EQ(r.title, QString());
        return r.prompt;
    }

    testsupport::SeamGuards seams;
    std::vector<platform::win::MsgBoxRequest> boxes;
    FrmSetupFTPTest* window = nullptr;
};

} // namespace testsupport
