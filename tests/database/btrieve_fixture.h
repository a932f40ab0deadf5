#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "database/lib_data_btrieve.h"
#include "platform/win/msgbox.h"
#include "scripted_engine.h"
#include "seam_guard.h"
#include "test_site.h"

namespace testsupport {

// The call layer's world for one test: the layer's tables and call block cleared, file `44` of
// zone 0 wanted for station 1, boxes, waits and the end of the program recorded instead of done.
class BtrieveTest : public TestSiteFixture {
protected:
    testsupport::SeamGuards seams;
    void SetUp() override;

    // Marks a file wanted for zone 0, station 1, with its label and data length.
    static void wantFile(int16_t fileNo, int16_t dataLength = 4000);
    // Creates an empty podcast-like file (key 0 the eight-character code) through the engine,
    // opens it and fills the layer's tables as the opening does.
    void createAndOpen(int16_t fileNo);
    // Inserts one record of `fileNo` whose key 0 is `code`, through the call layer.
    static void insertCode(int16_t fileNo, const QString& code);
    // Calls the layer on zone 0 with `key`, returning the status.
    static int16_t call(int16_t operation, int16_t fileNo, QString key, int32_t station = 1,
                        const QString& source = QStringLiteral("Test:Appel"));

    std::vector<platform::win::MsgBoxRequest> boxes;
    std::deque<int32_t> answers; // vbIgnore once used up
    std::vector<int> waits;
    int programEnds = 0;
    ScriptedEngine engine;
};

} // namespace testsupport
