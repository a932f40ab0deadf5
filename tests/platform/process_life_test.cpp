// A process started for the program's own work ends when the program ends, however it ends; any
// other process started lives on after it, as a process Windows starts does.
#include <QScopeGuard>
#include <QStringList>
#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

#include "child_protocol.h"
#include "platform/win/process.h"
#include "process_tree.h"
#include "signal_child.h"
#include "wait_for.h"

using namespace Qt::StringLiterals;
using platform::win::ProcessLife;

namespace {

constexpr char kProcessLifeChildMode[] = "FEEDMILL_PROCESS_LIFE_CHILD";

} // namespace

// Runs only as the child of the test below: starts one process of each life, says their
// identifiers and waits for its end.
TEST(ProcessLifeChild, Act) {
    if (qgetenv(kProcessLifeChildMode).isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    const int32_t own = platform::win::startProcess(u"sleep"_s, {u"600"_s});
    const int32_t bound =
        platform::win::startProcess(u"sleep"_s, {u"600"_s}, {}, ProcessLife::EndsWithProgram);
    ASSERT_NE(own, 0);
    ASSERT_NE(bound, 0);
    testsupport::sayToParent(QByteArray::number(own) + ' ' + QByteArray::number(bound));
    char line[16];
    static_cast<void>(std::fgets(line, sizeof line, stdin));
}

TEST(ProcessLife, AProcessForTheProgramsWorkEndsWhenTheProgramIsKilled) {
    testsupport::TestChild program(u"ProcessLifeChild.Act"_s,
                                   {{QString::fromLatin1(kProcessLifeChildMode), u"1"_s}});
    const QList<QByteArray> ids = program.next().split(' ');
    ASSERT_EQ(ids.size(), 2);
    const auto own = testsupport::processEntry(ids[0].toInt());
    const auto bound = testsupport::processEntry(ids[1].toInt());
    ASSERT_TRUE(own && bound);
    // Whatever happens below, the test leaves none of them running.
    const auto cleanUp = qScopeGuard([&] {
        for (const testsupport::ProcessEntry& e : testsupport::stillRunning({*own, *bound})) {
            ::kill(e.pid, SIGKILL);
        }
    });

    ASSERT_TRUE(
        testsupport::signalChild(static_cast<pid_t>(program.process().processId()), SIGKILL));
    ASSERT_TRUE(program.process().waitForFinished(10000));
    EXPECT_TRUE(testsupport::waitFor([&] { return !testsupport::stillRuns(*bound); }, 10000))
        << "the process for the program's work still runs after it";
    EXPECT_TRUE(testsupport::stillRuns(*own)) << "a process of its own lives on";
}
