#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <memory>

#include <gtest/gtest.h>

#include "common/form_instance.h"
#include "common/lib_public_globals.h"
#include "common/lib_public_log.h"
#include "common/log_lists.h"
#include "mainwindow/frm_about.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/frm_sys_tray.h"
#include "mainwindow/systeme_systray.h"
#include "platform/controls/notify_icon.h"
#include "platform/win/msgbox.h"
#include "seam_guard.h"
#include "settings/frm_setup.h"
#include "test_site.h"

namespace traytest {

using namespace Qt::StringLiterals;
namespace controls = platform::controls;

// A notification area that a test controls: present or not, and what it was asked to show.
class FakeNotificationArea : public controls::NotificationArea {
public:
    bool present = true;
    // Each icon shown, as "window name|tip", and each icon hidden, as "-window name".
    QStringList events;
    bool available() const override { return present; }
    void show(const controls::NotifyIconData& d) override {
        events << d.window->objectName() + u"|"_s + d.tip;
    }
    void hide(const controls::NotifyIconData& d) override {
        events << u"-"_s + (d.window.isNull() ? QString() : d.window->objectName());
    }
};

// The main window shown, a fake notification area, boxes answered by the test, and the log and
// standby state as at start.
class TrayTest : public testsupport::TestSiteFixture {
protected:
    void SetUp() override {
        clearState();
        // Windows that read their folders start from a program folder of this site.
        Lib_Public::PbSDossierProgramme = u"C:\\Tarvik\\"_s;
        QDir().mkpath(site.native(u"C:\\Log\\"_s));
        Lib_Public::PbSDossierLog = u"C:\\Log\\"_s;
        seams.set(&controls::setNotificationAreaForTests, area);
        seams.set(&platform::win::setMsgBoxAnswerer, [this](const platform::win::MsgBoxRequest& r) {
            questions << r.prompt;
            styles << r.buttons;
            titles << r.title;
            return answer;
        });
        main = Frm_Main::instance();
        main->setWindowTitle(u"Tarvik: Feedmill - essai"_s);
        main->show();
    }
    void TearDown() override {
        // The standby menu and windows go before the main window, as at the end of the program.
        FrmAbout::unload();
        FrmSysTray::unload();
        FrmError::unload();
        FrmSetup::unload();
        Frm_Main::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearState();
    }
    static void clearState() {
        controls::resetNotifyIcons();
        common::LogControls& c = common::logControls();
        c.ListeLog.clear();
        c.ListeLogTemp.clear();
        c.ListeIncidents.Clear();
        c.CheckIncidents.setValue(false);
        common::resetLogState();
    }
    // The options window loaded and shown, as the program keeps it.
    FrmSetup* showSetup() {
        FrmSetup* setup = FrmSetup::instance();
        setup->show();
        return setup;
    }
    static void incident(const QString& text) {
        Lib_Public::TraceLog(-1, -1, -1, text, true, true);
    }
    // The one icon in the notification area.
    static controls::NotifyIconData theIcon() {
        const QList<controls::NotifyIconData> icons = controls::notifyIcons();
        EXPECT_EQ(icons.size(), 1);
        return icons.value(0);
    }
    static void press(uint32_t mouse) {
        const controls::NotifyIconData icon = theIcon();
        controls::mouseOnIcon(icon.window, icon.id, mouse);
    }
    static bool menuShown() {
        return FrmSysTray::isLoaded() && FrmSysTray::instance()->MnuFlottant->isVisible();
    }

    testsupport::SeamGuards seams;
    std::shared_ptr<FakeNotificationArea> area = std::make_shared<FakeNotificationArea>();
    QStringList questions;
    QList<int32_t> styles;
    QStringList titles;
    int32_t answer = platform::win::mb::vbNo;
    Frm_Main* main = nullptr;
};

} // namespace traytest
