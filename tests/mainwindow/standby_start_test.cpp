// The start in standby that the command line asks for, in a real run of the program.
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "child_protocol.h"
#include "demo_site_copy.h"
#include "program.h"
#include "tray_fixture.h"

namespace traytest {
namespace {

constexpr char kChildMode[] = "FEEDMILL_STANDBY_CHILD";

// Notes whether the main window was ever shown.
class ShownWatch : public QObject {
public:
    bool mainShown = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == u"Frm_Main"_s) {
            mainShown = true;
        }
        return false;
    }
};

TEST(StandbyStart, ALowerCaseRequestStartsInStandbyOnceTheWindowWasShown) {
    testsupport::TestSite site;
    ASSERT_EQ(testsupport::buildDemoSite(), QString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIK_AUDIO_NULL_ONLY"_s, u"1"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(QString::fromLatin1(kChildMode), u"1"_s);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=StandbyChild.Run"_s, u"/veille=true"_s});
    ASSERT_TRUE(child.waitForStarted());
    // The options window stays loaded but hidden: only the main window is listed.
    EXPECT_EQ(testsupport::nextProtocolLine(child),
              QByteArray("standby shown-first hidden Frm_Main|Tarvik: Feedmill [Frm_Main]"));
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    // The start-up entry was not touched.
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                   u"/autostart/Tarvik - Feedmill.desktop"_s));
}

} // namespace

// Runs only as the child of the test above: the program, with a notification area of ours.
TEST(StandbyChild, Run) {
    if (qgetenv(kChildMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    auto area = std::make_shared<FakeNotificationArea>();
    controls::setNotificationAreaForTests(area);
    ShownWatch watch;
    qApp->installEventFilter(&watch);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!Systeme_SysTray::PbBEnVeille) {
            return;
        }
        poll.stop();
        Frm_Main* main = Frm_Main::instance();
        QByteArray line = "standby";
        line += watch.mainShown ? " shown-first" : " never-shown";
        line += main->isVisible() ? " visible " : " hidden ";
        line += area->events.join(u' ').toUtf8();
        for (const QString& name : FrmSysTray::instance()->ListeFrm) {
            line += " [" + name.toUtf8() + "]";
        }
        testsupport::sayToParent(line);
        main->Unload(2);
    });
    poll.start(20);
    const int code = runProgram();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace traytest
