// The FTP test window against a server whose listing never ends: the listing fails with its own
// text once it is longer than any folder, and the memory it took stays bounded.
#include <QFile>

#include <gtest/gtest.h>

#include "ftp_server.h"
#include "ftp_test_window_fixture.h"

using namespace Qt::StringLiterals;
using testsupport::FtpServer;

namespace {

// Resident memory of this process, in bytes.
qint64 residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

using FtpTestWindowFaults = testsupport::FtpTestWindow;

TEST_F(FtpTestWindowFaults, AnEndlessListingFailsWithItsTextWithinBoundedMemory) {
    FtpServer server;
    ASSERT_TRUE(server.started());
    server.setFaults({{u"endless_listing"_s, true}});
    const qint64 before = residentBytes();
    open();
    test(server, u"/"_s);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().prompt,
              u"Erreur à la lacture du dossier. Erreur:\r\nLa liste du dossier est trop longue"_s);
    // Far below what an unbounded listing takes (gigabytes within seconds), with room for the
    // sanitizers' own memory.
    EXPECT_LT(residentBytes() - before, 1024LL * 1024 * 1024);
}

} // namespace
