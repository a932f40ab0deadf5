/*
 * Writes one recorder row through the program's own BTRieve call, looking the code up first to
 * choose between update and insert. The shared buffer PbTBtrBuf026 and PbIBtrStatus are
 * overwritten.
 */
#include "recorder_rows.h"

#include <gtest/gtest.h>

#include "database/lib_data_btrieve.h"
#include "database/lib_data_btrieve_buffers.h"
#include "platform/btrieve/btr_constants.h"

using namespace Qt::StringLiterals;
namespace btr = Lib_Data_BTRieve;

namespace testsupport {

void putRecorderRow(const QString& code, const QString& recorder) {
    QString key = code;
    btr::BTRieve(0, platform::btrieve::op::GetEqual, key, 0, 26, 1, u"test"_s);
    // Read now, because the write below sets the status again.
    const bool exists = btr::PbIBtrStatus == 0;
    auto& b = btr::PbTBtrBuf026;
    // Clears what the lookup loaded, so an updated row keeps none of its old fields.
    b.image().fill(' ');
    b.setText(btr::TBtrBuf026::Code, code);
    b.setText(btr::TBtrBuf026::Lecteur, recorder);
    key = code;
    btr::BTRieve(0, exists ? platform::btrieve::op::Update : platform::btrieve::op::Insert, key, 0,
                 26, 1, u"test"_s);
    ASSERT_EQ(btr::PbIBtrStatus, 0);
}

} // namespace testsupport
